/*
 * Reads a transcript answer, joins its segments into speaker turns and searches them.
 * transcriptTurns takes the segments that fromJson kept and prepares the lower-case text that
 * turnMatches looks in. transcriptMarks searches the text as written instead, so it takes the
 * typed query and not the key.
 */
#include "features/live/meeting_transcript.h"

#include "core/errors/unreadable_answer.h"
#include "core/util/json_read.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A list under `key`; empty when missing, refused when present as anything else.
QJsonArray listOrNothing(const QJsonObject& j, const char* key)
{
    const QJsonValue v = json::value(j, {key});
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        throw UnreadableAnswer(std::string("transcript: \"") + key + "\" is not a list");
    return v.toArray();
}

TranscriptSegment segmentOf(const QJsonObject& s)
{
    const QJsonValue start = json::value(s, {"startMs"});
    if (!start.isUndefined() && !start.isDouble())
        throw UnreadableAnswer("transcript: \"startMs\" is not a number");
    // Truncated toward zero, as a whole number of milliseconds.
    return {.startMs = start.isDouble() ? qint64(start.toDouble()) : 0,
            .speaker = json::text(s, {"speaker"}).trimmed(),
            .text = json::text(s, {"text"}).trimmed()};
}

} // namespace

MeetingTranscript MeetingTranscript::fromJson(const QJsonObject& j)
{
    MeetingTranscript t;
    // Only a JSON true counts; a missing "transcript" object or the text "true" gives false.
    t.merged = json::value(j, {"transcript"}).toObject().value("merged"_L1) == QJsonValue(true);
    for (const QJsonValue& entry : listOrNothing(j, "segments")) {
        if (!entry.isObject())
            continue;
        TranscriptSegment segment = segmentOf(entry.toObject());
        if (!segment.text.isEmpty())
            t.segments.append(std::move(segment));
    }
    for (const QJsonValue& entry : listOrNothing(j, "speakers")) {
        QString name = json::text(entry);
        if (!name.isEmpty())
            t.speakers.append(std::move(name));
    }
    return t;
}

QList<TranscriptTurn> transcriptTurns(const QList<TranscriptSegment>& segments)
{
    QList<TranscriptTurn> turns;
    for (const TranscriptSegment& s : segments) {
        // Only the last turn is compared: speakers A, A, B, A give three turns, the third stamped
        // with its own start.
        if (!turns.isEmpty() && turns.last().speaker == s.speaker) {
            TranscriptTurn& last = turns.last();
            last.text = (last.text + u' ' + s.text).trimmed();
        } else {
            turns.append({.startMs = s.startMs, .speaker = s.speaker, .text = s.text, .searchText = {}});
        }
    }
    // Done after all joining, so that a phrase running across two segments is found.
    for (TranscriptTurn& turn : turns)
        turn.searchText = turn.text.toLower();
    return turns;
}

QString transcriptSearchKey(const QString& query)
{
    return query.trimmed().toLower();
}

bool turnMatches(const TranscriptTurn& turn, const QString& key)
{
    return key.isEmpty() || turn.searchText.contains(key);
}

QString transcriptStamp(qint64 ms)
{
    // Part seconds are dropped: 125900 ms gives 125 seconds, shown as 02:05.
    const qint64 seconds = ms / 1000;
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<TextMark> transcriptMarks(const QString& text, const QString& query)
{
    const QString q = query.trimmed();
    QList<TextMark> marks;
    if (q.isEmpty())
        return marks;
    // The search goes on behind each hit, so "aa" in "aaaa" is marked at 0 and 2. An empty query
    // would never advance, hence the return above.
    for (qsizetype at = text.indexOf(q, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(q, at + q.size(), Qt::CaseInsensitive)) {
        marks.append({at, q.size()});
    }
    return marks;
}

} // namespace quorvel
