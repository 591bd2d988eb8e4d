/*
 * Serves transcripts and minutes from a data directory through two bearer routes that are
 * registered at construction. The lists of refused meetings are read once, at the same time. A
 * request is checked against its list first, then for its own values, and only then is the body
 * read through one of the two callbacks. The handlers change no state.
 */
#include "demo_meeting_records.h"

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Meeting ids choose data files, so they may only be plain names.
bool isPlainId(const QString& value)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

TestResponse refusal(const QString& message, int status)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// A missing or non-array value gives an empty set, so a list absent from the records file refuses
// nobody.
QSet<QString> idsOf(const QJsonValue& list)
{
    QSet<QString> ids;
    for (const QJsonValue& id : list.toArray())
        ids.insert(id.toString());
    return ids;
}

} // namespace

DemoMeetingRecords::DemoMeetingRecords(const QDir& data, TestOrgServer& server, FileBody json, FileBody raw)
    : _data(data)
    , _json(std::move(json))
    , _raw(std::move(raw))
{
    // Read through the member, because `json` has already been moved from.
    const QJsonObject access = QJsonDocument::fromJson(_json(u"meetings/meeting_records.json"_s)).object();
    _transcriptRefused = idsOf(access.value(u"transcriptRefused"_s));
    _minutesRefused = idsOf(access.value(u"minutesRefused"_s));
    const auto bearer = TestOrgServer::Auth::Bearer;
    // The handlers hold `this`, so the object must stay at its address while the server can call
    // them.
    server.route(
        "GET", u"/api/meetings/{id}/transcript"_s,
        [this](const RecordedRequest& r) { return _transcript(r); }, bearer);
    server.route(
        "GET", u"/api/meetings/{id}/minutes/document"_s,
        [this](const RecordedRequest& r) { return _minutes(r); }, bearer);
}

TestResponse DemoMeetingRecords::_transcript(const RecordedRequest& r) const
{
    const QString id = r.params.value(u"id"_s);
    // Tested before the file, so a listed meeting answers 403 even when it has no transcript.
    if (_transcriptRefused.contains(id))
        return refusal(u"Only members of this committee may read its transcripts."_s, 403);
    const QString file = u"meetings/by_id/"_s + id + u"/transcript.json"_s;
    // The id is tested first, so an id with a slash or a dot ends here without a file lookup.
    if (!isPlainId(id) || !_data.exists(file))
        return refusal(u"No transcript for this meeting."_s, 404);
    return TestResponse::bytes(_json(file), "application/json; charset=utf-8");
}

TestResponse DemoMeetingRecords::_minutes(const RecordedRequest& r) const
{
    const QString id = r.params.value(u"id"_s);
    const QString language = r.queryValue(u"language"_s);
    if (_minutesRefused.contains(id))
        return refusal(u"Only members of this committee may read its minutes."_s, 403);
    // Only en and ar pass, so the name below is minutes_en.pdf or minutes_ar.pdf.
    if (r.queryValue(u"format"_s) != u"pdf"_s || (language != u"en"_s && language != u"ar"_s))
        return refusal(u"Unsupported format or language."_s, 400);
    const QString file = u"meetings/by_id/"_s + id + u"/minutes_"_s + language + u".pdf"_s;
    if (!isPlainId(id) || !_data.exists(file))
        return refusal(u"No minutes have been drafted for this meeting."_s, 404);
    return TestResponse::bytes(_raw(file), "application/pdf");
}

} // namespace quorvel
