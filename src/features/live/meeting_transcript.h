#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// One piece of an ended meeting's transcript as the server cut it.
struct TranscriptSegment {
    // Milliseconds from the start of the recording.
    qint64 startMs = 0;
    QString speaker; // trimmed; empty when the track has no speaker labels
    QString text;    // trimmed, never empty
};

// Consecutive segments of one speaker, read as one turn; stamped with its first segment's start.
struct TranscriptTurn {
    qint64 startMs = 0;
    QString speaker;
    QString text;
    // `text` in lower case, made once with the turn so that a search does not lower it again.
    QString searchText;
};

// A meeting's transcript as the server answers it.
struct MeetingTranscript {
    // Speaker-labelled (several tracks merged) rather than a single track.
    bool merged = false;
    QStringList speakers;
    QList<TranscriptSegment> segments;

    // Reads an answer: segments only from objects, those with an empty text dropped; speakers as texts,
    // empty ones dropped. Throws UnreadableAnswer when "segments" or "speakers" is present but not a list,
    // or a segment's "startMs" is present but not a number.
    static MeetingTranscript fromJson(const QJsonObject& j);
};

// The speaker turns of `segments`, in order: a segment whose speaker is exactly the previous one's (two
// empty speakers included) joins the last turn after a blank.
QList<TranscriptTurn> transcriptTurns(const QList<TranscriptSegment>& segments);

// What a typed query is searched as: trimmed and in lower case. Empty: every turn is shown.
QString transcriptSearchKey(const QString& query);

// Whether a turn is shown for `key` (transcriptSearchKey): its text contains the key, whatever the case.
// Speaker names are not searched.
bool turnMatches(const TranscriptTurn& turn, const QString& key);

// "mm:ss" of a start time: whole minutes, not capped at an hour (62:03, 100:00), and seconds.
QString transcriptStamp(qint64 ms);

// A stretch of a turn's text that a search marks.
struct TextMark {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextMark&) const = default;
};

// Where `query` (trimmed, case ignored) occurs in `text`, from the start, without overlaps. Found in the
// text as written, so that every mark lies inside it even where a letter's lower case is longer than
// the letter ("İ").
QList<TextMark> transcriptMarks(const QString& text, const QString& query);

} // namespace quorvel
