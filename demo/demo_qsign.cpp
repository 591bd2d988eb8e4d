/*
 * Serves signing requests over HTTP routes and keeps them in memory as JSON envelopes. The
 * constructor loads the starting envelopes into two maps, the envelope by its id and the latest
 * envelope id by meeting id. Starting a signing adds to both maps, and posting the browser page
 * changes the stored envelope in place. The latest and status routes read that same object, so a
 * client sees a signature on its next request. Nothing is written back to the data files, so
 * changes last as long as this object.
 */
#include "demo_qsign.h"

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse notFound()
{
    return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
}

// The title is escaped here, while the body goes in as markup, so callers escape any text they put
// into it. One arg() call fills both places: with two chained calls, a "%2" inside the title would
// be taken for the body's place.
TestResponse html(const QString& title, const QString& body)
{
    const QString page =
        u"<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
        u"<style>body{font-family:sans-serif;max-width:32rem;margin:4rem auto;color:#1b2a3a}"
        u"button{background:#00A15A;color:#fff;border:0;border-radius:8px;padding:.8rem 2rem;"
        u"font-size:1rem}</style></head><body>%2</body></html>"_s.arg(title.toHtmlEscaped(), body);
    return TestResponse::bytes(page.toUtf8(), "text/html; charset=utf-8");
}

// The envelope's own status once its signers have acted.
QString envelopeStatus(const QJsonArray& recipients)
{
    // Starting from false for an empty list keeps an envelope without recipients in progress; the
    // loop alone would report it as completed. With one signer "Signed" and another "Pending" the
    // result is InProgress, and Completed once both are signed, in any letter case.
    bool allSigned = !recipients.isEmpty();
    for (const QJsonValue& r : recipients) {
        if (r[u"status"_s].toString().compare("signed"_L1, Qt::CaseInsensitive) != 0)
            allSigned = false;
    }
    return allSigned ? u"Completed"_s : u"InProgress"_s;
}

} // namespace

DemoQsign::DemoQsign(QList<DemoUser> users, TestOrgServer& server, FileReader read)
    : _users(std::move(users))
    , _server(server)
    , _read(std::move(read))
{
    // The parameter has been moved from by now, so the files are read through the member. Text
    // that does not parse gives an empty object: no identities, and a feature that reports itself
    // as off.
    _identities = QJsonDocument::fromJson(_read(u"qsign/identities.json"_s)).object();
    const QJsonArray envelopes =
        QJsonDocument::fromJson(_read(u"qsign/envelopes.json"_s)).object().value(u"envelopes"_s).toArray();
    for (const QJsonValue& v : envelopes) {
        QJsonObject e = v.toObject();
        e.insert(u"exists"_s, true);
        // A later entry replaces an earlier one, so the last envelope the file lists for a meeting
        // counts as its latest. The order in the file matters.
        _latestOf.insert(e.value(u"meetingId"_s).toString(), e.value(u"envelopeId"_s).toString());
        _envelopes.insert(e.value(u"envelopeId"_s).toString(), e);
    }

    // Binds a member function to a route. The stored lambda captures this, so the object must stay
    // at its address for as long as the server may call its routes.
    const auto on = [this](const QByteArray& method, const QString& path,
                           TestResponse (DemoQsign::*handler)(const RecordedRequest&),
                           TestOrgServer::Auth auth) {
        _server.route(
            method, path, [this, handler](const RecordedRequest& r) { return (this->*handler)(r); }, auth);
    };
    const bool enabled = _identities.value(u"enabled"_s).toBool();
    _server.route(
        "GET", u"/api/qsign/enabled"_s,
        [enabled](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"enabled"_s, enabled}});
        },
        TestOrgServer::Auth::Bearer);
    on("GET", u"/api/qsign/my-identity"_s, &DemoQsign::_identity, TestOrgServer::Auth::Bearer);
    on("GET", u"/api/qsign/meeting/{id}/latest"_s, &DemoQsign::_latest, TestOrgServer::Auth::Bearer);
    on("GET", u"/api/qsign/status/{id}"_s, &DemoQsign::_status, TestOrgServer::Auth::Bearer);
    on("POST", u"/api/qsign/meeting/{id}/start"_s, &DemoQsign::_start, TestOrgServer::Auth::Bearer);
    // The signing service's page, opened in the browser without the app's sign-in.
    on("GET", u"/_demo/qsign/{envelope}/{recipient}"_s, &DemoQsign::_page, TestOrgServer::Auth::None);
    on("POST", u"/_demo/qsign/{envelope}/{recipient}"_s, &DemoQsign::_sign, TestOrgServer::Auth::None);
}

const DemoUser* DemoQsign::_caller(const RecordedRequest& request) const
{
    return demoUserWithToken(_users, request.bearerToken());
}

// Returns null for an unknown id. The pointer leads into the hash: writing through it changes the
// stored envelope, and an insert into _envelopes may invalidate it, so it is not to be kept beyond
// one handler.
QJsonObject* DemoQsign::_envelope(const QString& envelopeId)
{
    auto found = _envelopes.find(envelopeId);
    return found == _envelopes.end() ? nullptr : &found.value();
}

// An unknown token and a member without an identity end in the same 404. The lookup lowers the
// member's e-mail, so the keys in the file must be lower-case.
TestResponse DemoQsign::_identity(const RecordedRequest& r)
{
    const DemoUser* me = _caller(r);
    const QJsonValue identity =
        me ? _identities.value(u"identities"_s).toObject().value(me->email.toLower()) : QJsonValue();
    return identity.isObject() ? TestResponse::json(identity) : notFound();
}

TestResponse DemoQsign::_latest(const RecordedRequest& r)
{
    // A meeting that has no envelope yet is an ordinary case, answered with exists set to false,
    // whereas _status gives 404 for an unknown envelope id.
    const QJsonObject* e = _envelope(_latestOf.value(r.params.value(u"id"_s)));
    return TestResponse::json(e ? *e : QJsonObject{{u"exists"_s, false}});
}

TestResponse DemoQsign::_status(const RecordedRequest& r)
{
    const QJsonObject* e = _envelope(r.params.value(u"id"_s));
    return e ? TestResponse::json(*e) : notFound();
}

TestResponse DemoQsign::_start(const RecordedRequest& r)
{
    const QString meetingId = r.params.value(u"id"_s);
    const QJsonObject body = r.json().toObject();
    const QString mediaId = body.value(u"mediaId"_s).toString();
    // The meeting's pack names the signing places; only plain ids name data files.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    // The id becomes part of a file name below, so slashes and dots are refused before the read.
    // This also keeps "%" out of the id, which the chained arg() calls for the envelope id rely
    // on.
    if (!plain.match(meetingId).hasMatch())
        return notFound();
    const QJsonArray placeholders = QJsonDocument::fromJson(_read(u"packs/"_s + meetingId + u".json"_s))
                                        .object()
                                        .value(u"placeholders"_s)
                                        .toArray();
    // The counter is shared by the meetings: if the third start of the run is for meeting "m7",
    // the id is "env-m7-3". It rises before the recipients are known, so a refused start leaves a
    // gap in the numbers.
    const QString envelopeId = u"env-%1-%2"_s.arg(meetingId).arg(++_started);
    QJsonArray recipients;
    QSet<QString> seen;
    for (const QJsonValue& v : placeholders) {
        const QJsonObject p = v.toObject();
        const QString email = p.value(u"assignedUserEmail"_s).toString();
        if (p.value(u"mediaId"_s).toString() != mediaId ||
            p.value(u"status"_s).toString().compare("pending"_L1, Qt::CaseInsensitive) != 0 ||
            seen.contains(email))
            continue;
        seen.insert(email);
        // Numbered by the signers kept so far, not by the position in the pack: places for A, A
        // again and B give A "r1" and B "r2".
        const QString id = u"r%1"_s.arg(recipients.size() + 1);
        recipients.append(QJsonObject{
            {u"id"_s, id},
            {u"name"_s, p.value(u"assignedUserName"_s)},
            {u"email"_s, email},
            {u"status"_s, u"Pending"_s},
            {u"signingUrl"_s, _server.baseUrl().toString(QUrl::StripTrailingSlash) + u"/_demo/qsign/"_s +
                                  envelopeId + u'/' + id},
            {u"nafathAssuranceLevel"_s, u""_s},
        });
    }
    // Refusing before the maps are touched leaves the meeting's earlier envelope as its latest.
    if (recipients.isEmpty())
        return TestResponse::json(
            QJsonObject{{u"ok"_s, false}, {u"error"_s, u"Nothing is waiting to be signed."_s}}, 409);
    const QJsonObject envelope{{u"exists"_s, true},
                               {u"envelopeId"_s, envelopeId},
                               {u"meetingId"_s, meetingId},
                               {u"status"_s, u"InProgress"_s},
                               {u"documentName"_s, body.value(u"title"_s).toString()},
                               {u"recipients"_s, recipients}};
    _envelopes.insert(envelopeId, envelope);
    _latestOf.insert(meetingId, envelopeId);
    return TestResponse::json(
        QJsonObject{{u"ok"_s, true}, {u"envelopeId"_s, envelopeId}, {u"recipients"_s, recipients}});
}

TestResponse DemoQsign::_page(const RecordedRequest& r)
{
    const QJsonObject* e = _envelope(r.params.value(u"envelope"_s));
    if (!e)
        return html(u"Not found"_s, u"<h1>No such signing request</h1>"_s);
    const QString id = r.params.value(u"recipient"_s);
    for (const QJsonValue& v : e->value(u"recipients"_s).toArray()) {
        if (v[u"id"_s].toString() != id)
            continue;
        const QString name = v[u"name"_s].toString().toHtmlEscaped();
        const QString document = e->value(u"documentName"_s).toString().toHtmlEscaped();
        // A signer who has already acted gets the status as text and no button. The form further
        // down has no action, so the browser posts it to the page's own address, where _sign
        // answers.
        if (v[u"status"_s].toString().compare("pending"_L1, Qt::CaseInsensitive) != 0)
            return html(u"Signing"_s, u"<h1>%1</h1><p>This request is %2.</p>"_s.arg(
                                          document, v[u"status"_s].toString().toLower().toHtmlEscaped()));
        return html(
            u"Sign %1"_s.arg(document),
            u"<p>Demo signing service · Nafath sandbox</p><h1>%1</h1><p>Signer: %2</p>"
            u"<form method=\"post\"><button type=\"submit\">Sign</button></form>"_s.arg(document, name));
    }
    return html(u"Not found"_s, u"<h1>No such signer</h1>"_s);
}

TestResponse DemoQsign::_sign(const RecordedRequest& r)
{
    QJsonObject* e = _envelope(r.params.value(u"envelope"_s));
    if (!e)
        return html(u"Not found"_s, u"<h1>No such signing request</h1>"_s);
    QJsonArray recipients = e->value(u"recipients"_s).toArray();
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        QJsonObject one = recipients[i].toObject();
        // The pending check makes a repeated post harmless to the stored signer: the entry is
        // skipped and keeps its values.
        if (one.value(u"id"_s).toString() != r.params.value(u"recipient"_s) ||
            one.value(u"status"_s).toString().compare("pending"_L1, Qt::CaseInsensitive) != 0)
            continue;
        one.insert(u"status"_s, u"Signed"_s);
        one.insert(u"nafathAssuranceLevel"_s, u"High"_s);
        recipients[i] = one;
    }
    // The array is a copy, so it has to be put back into the envelope, and the envelope's status
    // is worked out from the updated copy.
    e->insert(u"recipients"_s, recipients);
    e->insert(u"status"_s, envelopeStatus(recipients));
    return html(u"Signed"_s, u"<h1>Signed</h1><p>You can close this tab and press Refresh in Quorvel.</p>"_s);
}

} // namespace quorvel
