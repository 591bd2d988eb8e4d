/*
 * Keeps the signature boxes of each meeting as JSON objects in one hash, filled from pack files on
 * first use or by seeding, and serves the routes that list, place, delete, decline and sign them.
 * One wrapper resolves the meeting and answers 404 itself, so a handler runs only with an existing
 * list, which it changes in place. Signing and declining both need a pending box and add to its
 * history. Nothing is written back to disk.
 */
#include "demo_signatures.h"

#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse refusal(int status, const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, status);
}

// The pointer leads into the list, so appending or removing boxes can invalidate it.
QJsonObject* byId(QList<QJsonObject>& placeholders, const QString& id)
{
    for (QJsonObject& p : placeholders)
        if (p.value(u"id"_s).toString() == id)
            return &p;
    return nullptr;
}

} // namespace

DemoSignatures::DemoSignatures(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server)
    : _data(data)
    , _users(users)
    , _server(server)
{
    const QString base = u"/api/meetings/{id}/signature-placeholders"_s;
    _route("GET", base, &DemoSignatures::_list);
    _route("POST", base, &DemoSignatures::_create);
    _route("DELETE", base + u"/{placeholder}"_s, &DemoSignatures::_delete);
    _route("POST", base + u"/{placeholder}/decline"_s, &DemoSignatures::_decline);
    _route("POST", base + u"/{placeholder}/sign"_s, &DemoSignatures::_sign);
}

void DemoSignatures::_route(const QByteArray& method, const QString& pattern, Handler handler)
{
    _server.route(
        method, pattern,
        [this, handler](const RecordedRequest& r) {
            // Null covers both a malformed id and a meeting with neither boxes in memory nor a
            // readable pack, so the two look the same to the client.
            QList<QJsonObject>* placeholders = _meeting(r.params.value(u"id"_s));
            return placeholders ? (this->*handler)(r, *placeholders) : refusal(404, u"Not found."_s);
        },
        TestOrgServer::Auth::Bearer);
}

void DemoSignatures::seed(const QString& meetingId, QList<QJsonObject> placeholders)
{
    // Replaces boxes already held under this id. From then on _meeting finds the entry in memory
    // and does not read a pack of the same name.
    _placeholders.insert(meetingId, std::move(placeholders));
}

QStringList DemoSignatures::meetingIds() const
{
    QStringList ids;
    // Packs come first, sorted by file name, whether or not they have been loaded yet;
    // "audit.json" gives the id "audit".
    for (const QString& file :
         QDir(_data.filePath(u"packs"_s)).entryList({u"*.json"_s}, QDir::Files, QDir::Name))
        ids.append(file.section(u'.', 0, 0));
    // The hash holds packs loaded earlier as well as seeded meetings, so the check keeps a pack
    // from being listed twice. Ids added here follow the hash's order, which is not sorted.
    for (auto it = _placeholders.begin(); it != _placeholders.end(); ++it)
        if (!ids.contains(it.key()))
            ids.append(it.key());
    return ids;
}

void DemoSignatures::addHistory(QJsonObject& placeholder, const QString& action, const QString& actor,
                                const QString& note, const QString& image)
{
    // The array read from a JSON object is a copy, so it is extended and then inserted again. The
    // version is the box's signVersion at the time of the call, or 0 if it has none, so a caller
    // that raises the version must do so first, as _sign does.
    QJsonArray history = placeholder.value(u"history"_s).toArray();
    history.append(QJsonObject{{u"version"_s, placeholder.value(u"signVersion"_s).toInt()},
                               {u"action"_s, action},
                               {u"actorName"_s, actor},
                               {u"note"_s, note},
                               {u"occurredOn"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                               {u"signatureImageBase64"_s, image}});
    placeholder.insert(u"history"_s, history);
}

QList<QJsonObject>* DemoSignatures::_meeting(const QString& meetingId)
{
    // Ids name data files: plain names only.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    // Tested before the path is built, so an id such as "a/b" returns null without a file being
    // opened.
    if (!plain.match(meetingId).hasMatch())
        return nullptr;
    auto found = _placeholders.find(meetingId);
    // Memory comes before the file; reading the pack again would undo the signatures, declines and
    // deletions made during the run.
    if (found != _placeholders.end())
        return &found.value();
    QFile file(_data.filePath(u"packs/"_s + meetingId + u".json"_s));
    // A failed open is not remembered, so the next request for this meeting tries the file again.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QList<QJsonObject> placeholders;
    for (const QJsonValue& p :
         QJsonDocument::fromJson(file.readAll()).object().value(u"placeholders"_s).toArray())
        placeholders.append(p.toObject());
    // A pack without placeholders is stored as an empty list, not null, so boxes can still be
    // placed in it. The pointer leads into the hash, and inserting another meeting can move its
    // entries, so use it before the next lookup.
    return &_placeholders.insert(meetingId, placeholders).value();
}

const DemoUser* DemoSignatures::_caller(const RecordedRequest& request) const
{
    const QString token = request.bearerToken();
    for (const DemoUser& user : _users)
        if (user.token == token)
            return &user;
    return nullptr;
}

TestResponse DemoSignatures::_list(const RecordedRequest& r, QList<QJsonObject>& placeholders)
{
    const QString mediaId = r.queryValue(u"mediaId"_s);
    QJsonArray out;
    // Without a mediaId in the query, the boxes of all the meeting's documents are returned.
    for (const QJsonObject& p : std::as_const(placeholders))
        if (mediaId.isEmpty() || p.value(u"mediaId"_s).toString() == mediaId)
            out.append(p);
    return TestResponse::json(QJsonObject{{u"data"_s, out}});
}

TestResponse DemoSignatures::_create(const RecordedRequest& r, QList<QJsonObject>& placeholders)
{
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    if (body.value(u"assignedUserEmail"_s).toString().trimmed().isEmpty())
        return refusal(400, u"Choose who signs this box."_s);
    // The counter is shared by all meetings: the first new box is ph-new-1 and the next ph-new-2,
    // even in another meeting. No signVersion is set; it reads as 0 until the first signature
    // makes it 1.
    QJsonObject p{{u"id"_s, u"ph-new-%1"_s.arg(_nextId++)},
                  {u"status"_s, u"Pending"_s},
                  {u"declineReason"_s, u""_s},
                  {u"signatureImageBase64"_s, u""_s}};
    // Only these keys are taken from the body, so a client cannot choose the id or status. A key
    // missing from the body reads as undefined, which QJsonObject::insert treats as a removal, so
    // it is simply absent from the box.
    for (const QString& key : {u"mediaId"_s, u"pageNumber"_s, u"xPt"_s, u"yPt"_s, u"widthPt"_s, u"heightPt"_s,
                               u"title"_s, u"assignedUserName"_s, u"assignedUserEmail"_s})
        p.insert(key, body.value(key));
    placeholders.append(p);
    return TestResponse::json(QJsonObject{{u"data"_s, p}}, 201);
}

TestResponse DemoSignatures::_delete(const RecordedRequest& r, QList<QJsonObject>& placeholders)
{
    const QString id = r.params.value(u"placeholder"_s);
    const QJsonObject* p = byId(placeholders, id);
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    if (p->value(u"status"_s).toString().toLower() == u"signed"_s)
        return refusal(409, u"A signed box cannot be deleted."_s);
    // p points into this list and must not be used after the removal.
    placeholders.removeIf([&id](const QJsonObject& o) { return o.value(u"id"_s).toString() == id; });
    return TestResponse::empty(204);
}

TestResponse DemoSignatures::_decline(const RecordedRequest& r, QList<QJsonObject>& placeholders)
{
    QJsonObject* p = byId(placeholders, r.params.value(u"placeholder"_s));
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    if (p->value(u"status"_s).toString().toLower() != u"pending"_s)
        return refusal(409, u"This signature is no longer waiting."_s);
    p->insert(u"status"_s, u"Declined"_s);
    const QString reason = QJsonDocument::fromJson(r.body).object().value(u"reason"_s).toString();
    p->insert(u"declineReason"_s, reason);
    const DemoUser* me = _caller(r);
    // A caller that matches no user is recorded with an empty name. The reason is kept twice: on
    // the box as its current state and in the history as a past step.
    addHistory(*p, u"Declined"_s, me ? me->fullName : QString(), reason);
    return TestResponse::empty(204);
}

TestResponse DemoSignatures::_sign(const RecordedRequest& r, QList<QJsonObject>& placeholders)
{
    QJsonObject* p = byId(placeholders, r.params.value(u"placeholder"_s));
    if (!p)
        return refusal(404, u"This signature box no longer exists."_s);
    const DemoUser* me = _caller(r);
    if (!me || p->value(u"assignedUserEmail"_s).toString().compare(me->email, Qt::CaseInsensitive) != 0)
        return refusal(403, u"This signature is assigned to another user."_s);
    if (p->value(u"status"_s).toString().toLower() != u"pending"_s)
        return refusal(409, u"This signature is no longer waiting."_s);
    const QString image =
        QJsonDocument::fromJson(r.body).object().value(u"signatureImageBase64"_s).toString();
    // All refusals come before the first insert, so a refused request leaves the box as it was.
    if (image.isEmpty())
        return refusal(400, u"The signature image is missing."_s);
    p->insert(u"status"_s, u"Signed"_s);
    p->insert(u"signatureImageBase64"_s, image);
    p->insert(u"signedOn"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // Raised before addHistory, which copies the number into the entry: a first signature is
    // recorded as version 1, and one given after an approved re-opening as version 2.
    p->insert(u"signVersion"_s, p->value(u"signVersion"_s).toInt() + 1);
    addHistory(*p, u"Signed"_s, me->fullName, {}, image);
    return TestResponse::empty(204);
}

} // namespace quorvel
