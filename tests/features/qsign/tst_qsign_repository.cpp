/*
 * Checks how the signing repository turns server answers into values, errors and silent reports,
 * and what it sends. Tables name an operation; perform() runs it and writes the result as text,
 * and endpointOf() gives the route that belongs to it. The _outcome() helper joins the two sides:
 * it returns the text and collects in _reported what the repository handed to its reporter, so it
 * has to run before the reports are compared. The reading operations hide failures behind no or
 * none, while start lets them through to the caller.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/qsign/qsign_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;

namespace {

// A blank and a slash show that ids travel as one percent-encoded path segment.
const QString kMeetingId = u"m 1/x"_s;

QString yes(bool b)
{
    return b ? u"y"_s : u"n"_s;
}

// Puts every field the tests care about into one line, so a table row can state the whole identity
// and a mismatch shows all of it.
QString describe(const std::optional<QsignIdentity>& id)
{
    if (!id)
        return u"none"_s;
    const QDateTime last = id->lastVerified();
    // All values are passed as strings in a single arg() call, which fills the places in one pass,
    // so a percent sign in a server value is not taken for a place. The time is written in UTC and
    // does not depend on the machine's time zone.
    return u"provider=%1 sadq=%2 sim=%3 verified=%4 assurance=%5 count=%6 last=%7"_s.arg(
        id->provider, yes(id->isSadq()), yes(id->simulated), yes(id->nafathVerified), id->assurance,
        QString::number(id->signedCount), last.isValid() ? last.toUTC().toString(Qt::ISODate) : u"none"_s);
}

// A recipient ends in two letters, signed and then declined. Status SIGNED with level High and no
// address gives Amira|a@x|SIGNED||High|yn, and status declined ends in ny; the flags do not depend
// on the case of the status.
QString describe(const std::optional<QsignStatus>& s)
{
    if (!s)
        return u"none"_s;
    QStringList people;
    for (const QsignRecipient& r : s->recipients)
        people.append(u"%1|%2|%3|%4|%5|%6%7"_s.arg(r.name, r.email, r.status, r.signingUrl,
                                                   r.nafathAssuranceLevel, yes(r.isSigned()),
                                                   yes(r.isDeclined())));
    return u"exists=%1 status=%2 doc=%3 [%4]"_s.arg(yes(s->exists), s->status, s->documentName,
                                                    people.join(u';'));
}

// The name is taken by value because the coroutine can be suspended and outlive a caller's string.
// The repository is a plain pointer and must live until the task is done, which _outcome() sees
// to.
QCoro::Task<QString> perform(QsignRepository* repo, QString op)
{
    if (op == "enabled"_L1)
        co_return yes(co_await repo->enabled());
    if (op == "myIdentity"_L1)
        co_return describe(co_await repo->myIdentity());
    if (op == "latest"_L1)
        co_return describe(co_await repo->latest(kMeetingId));
    // The slash and the question mark would change the address if sent as they are; they must
    // arrive as env%2F7%3Fx.
    if (op == "status"_L1)
        co_return describe(co_await repo->status(u"env/7?x"_s));
    if (op == "start"_L1) {
        co_await repo->start(kMeetingId, u"media 1"_s, u"Meeting document"_s);
        co_return u"started"_s;
    }
    // Ends the program, so a misspelt operation in a table cannot pass as an empty result.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// Holds the method, the pattern for the server's route, and the path as it must look on the wire.
// The last one belongs to the ids used in perform(): m 1/x becomes m%201%2Fx, so a changed id has
// to be changed here too.
Endpoint endpointOf(const QString& op)
{
    static const QHash<QString, Endpoint> endpoints{
        {u"enabled"_s, {"GET", u"/api/qsign/enabled"_s, "/api/qsign/enabled"}},
        {u"myIdentity"_s, {"GET", u"/api/qsign/my-identity"_s, "/api/qsign/my-identity"}},
        {u"latest"_s, {"GET", u"/api/qsign/meeting/{id}/latest"_s, "/api/qsign/meeting/m%201%2Fx/latest"}},
        {u"status"_s, {"GET", u"/api/qsign/status/{id}"_s, "/api/qsign/status/env%2F7%3Fx"}},
        {u"start"_s, {"POST", u"/api/qsign/meeting/{id}/start"_s, "/api/qsign/meeting/m%201%2Fx/start"}},
    };
    return endpointIn(endpoints, op);
}

// Bodies in the tables count as JSON unless they begin with text:, whose five characters are cut
// off, so text:<html/> is sent as plain text <html/>.
TestResponse answer(int status, const QByteArray& body)
{
    if (body.startsWith("text:"))
        return TestResponse::text(body.mid(5), status);
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

// What was handed to the silent reporter: "read" for a failing reader, "client" for a client error.
QString reportKind(const QList<std::exception_ptr>& reported)
{
    QStringList kinds;
    for (const std::exception_ptr& e : reported) {
        // An exception_ptr does not tell its type, so each one is thrown again and sorted by the
        // handler that catches it. Anything unexpected becomes other and so still shows up in the
        // comparison.
        try {
            std::rethrow_exception(e);
        } catch (const QsignReadError&) {
            kinds.append(u"read"_s);
        } catch (const HttpClientException&) {
            kinds.append(u"client"_s);
        } catch (...) {
            kinds.append(u"other"_s);
        }
    }
    return kinds.join(u',');
}

} // namespace

class QsignRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void unreachableServer_data();
    void unreachableServer();

private:
    QString _outcome(const QString& op);

    // Filled by the reporter that _outcome() gives to the repository, and emptied in init(), so a
    // row never sees the reports of the one before.
    QList<std::exception_ptr> _reported;
};

void QsignRepositoryTest::init()
{
    startOrg();
    _reported.clear();
}

void QsignRepositoryTest::cleanup()
{
    stopOrg();
}

// Most failures come back from outcomeOf() as text, such as access denied or client error. A
// QsignReadError is caught here and gets a text of its own.
QString QsignRepositoryTest::_outcome(const QString& op)
{
    QsignRepository repo(_http, [this](std::exception_ptr e) { _reported.append(e); });
    try {
        return testing::outcomeOf(perform(&repo, op));
    } catch (const QsignReadError&) {
        return u"read error"_s;
    }
}

// Keys are tried in camelCase first and then in PascalCase. A value of a type that does not fit
// moves the search on, while text ends it even when it cannot be used. The expected and reported
// columns together show whether a failure was hidden silently, reported, or passed to the caller.
void QsignRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // "text:..." plain text, else JSON
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("reported"); // what reached the silent reporter

    // --- the feature flag
    QTest::newRow("enabled") << u"enabled"_s << 200 << R"({"enabled":true})"_ba << u"y"_s << u""_s;
    // Text counts as a flag when it says true in any case, here under the PascalCase key.
    QTest::newRow("Enabled text in capitals")
        << u"enabled"_s << 200 << R"({"Enabled":"TRUE"})"_ba << u"y"_s << u""_s;
    // The text yes is not true, but it settles the flag: the second key is not looked at although
    // it holds true.
    QTest::newRow("enabled text other than true")
        << u"enabled"_s << 200 << R"({"enabled":"yes","Enabled":true})"_ba << u"n"_s << u""_s;
    QTest::newRow("enabled number is no flag, next key tried")
        << u"enabled"_s << 200 << R"({"enabled":1,"Enabled":true})"_ba << u"y"_s << u""_s;
    QTest::newRow("enabled number alone") << u"enabled"_s << 200 << R"({"enabled":1})"_ba << u"n"_s << u""_s;
    // A 404 means that there is no such feature and is not reported, while the 500 below gives the
    // same answer and is. The body plays no part in either.
    QTest::newRow("enabled 404") << u"enabled"_s << 404 << R"({"enabled":true})"_ba << u"n"_s << u""_s;
    QTest::newRow("enabled html page")
        << u"enabled"_s << 200 << "text:<html><body>Sign in</body></html>"_ba << u"n"_s << u""_s;
    QTest::newRow("enabled list") << u"enabled"_s << 200 << R"([{"enabled":true}])"_ba << u"n"_s << u""_s;
    QTest::newRow("enabled 500") << u"enabled"_s << 500 << R"({"enabled":true})"_ba << u"n"_s << u"client"_s;

    // --- identity
    QTest::newRow("identity camelCase")
        << u"myIdentity"_s << 200
        << R"({"enabled":true,"provider":"sadq","simulated":true,"nafathVerified":true,"lastVerifiedOn":"2025-03-05T10:00:00Z","assurance":"High","signedCount":3})"_ba
        << u"provider=sadq sadq=y sim=y verified=y assurance=High count=3 last=2025-03-05T10:00:00Z"_s
        << u""_s;
    QTest::newRow("identity PascalCase, provider in capitals")
        << u"myIdentity"_s << 200
        << R"({"Provider":"SADQ","Simulated":"True","NafathVerified":false,"Assurance":"Substantial"})"_ba
        << u"provider=SADQ sadq=y sim=y verified=n assurance=Substantial count=0 last=none"_s << u""_s;
    QTest::newRow("count as text") << u"myIdentity"_s << 200 << R"({"signedCount":"12"})"_ba
                                   << u"provider= sadq=n sim=n verified=n assurance= count=12 last=none"_s
                                   << u""_s;
    // The text x is no number, yet it ends the search with 0, so the 5 under the second key is not
    // used. A flag or null in its place would move on, as two rows below show.
    QTest::newRow("count text ends the search")
        << u"myIdentity"_s << 200 << R"({"signedCount":"x","SignedCount":5})"_ba
        << u"provider= sadq=n sim=n verified=n assurance= count=0 last=none"_s << u""_s;
    QTest::newRow("count fraction truncated")
        << u"myIdentity"_s << 200 << R"({"SignedCount":3.9})"_ba
        << u"provider= sadq=n sim=n verified=n assurance= count=3 last=none"_s << u""_s;
    QTest::newRow("count flag moves on")
        << u"myIdentity"_s << 200 << R"({"signedCount":true,"SignedCount":"7"})"_ba
        << u"provider= sadq=n sim=n verified=n assurance= count=7 last=none"_s << u""_s;
    QTest::newRow("count null moves on")
        << u"myIdentity"_s << 200 << R"({"signedCount":null,"SignedCount":4})"_ba
        << u"provider= sadq=n sim=n verified=n assurance= count=4 last=none"_s << u""_s;
    // A date that cannot be read leaves the time unset; the rest of the identity is kept.
    QTest::newRow("verified on not a date")
        << u"myIdentity"_s << 200 << R"({"nafathVerified":true,"lastVerifiedOn":"soon"})"_ba
        << u"provider= sadq=n sim=n verified=y assurance= count=0 last=none"_s << u""_s;
    QTest::newRow("provider null falls to PascalCase")
        << u"myIdentity"_s << 200 << R"({"provider":null,"Provider":"other"})"_ba
        << u"provider=other sadq=n sim=n verified=n assurance= count=0 last=none"_s << u""_s;
    // Not found, no content and a body that is a list all mean no identity, and none of them is
    // reported.
    QTest::newRow("identity 404") << u"myIdentity"_s << 404 << R"({"provider":"sadq"})"_ba << u"none"_s
                                  << u""_s;
    QTest::newRow("identity 204") << u"myIdentity"_s << 204 << QByteArray() << u"none"_s << u""_s;
    QTest::newRow("identity list") << u"myIdentity"_s << 200 << R"([])"_ba << u"none"_s << u""_s;

    // --- envelopes
    QTest::newRow("latest")
        << u"latest"_s << 200
        << R"({"exists":true,"envelopeId":"e1","status":"InProgress","documentName":"Minutes.pdf","recipients":[{"id":"r1","name":"Amira","email":"a@x","status":"SIGNED","signingUrl":"","nafathAssuranceLevel":"High"},{"Name":"","Email":"d@x","Status":"declined","SigningUrl":"https://s/1"}]})"_ba
        << u"exists=y status=InProgress doc=Minutes.pdf [Amira|a@x|SIGNED||High|yn;|d@x|declined|https://s/1||ny]"_s
        << u""_s;
    // An envelope that does not exist is still an answer, so the status comes back with exists off
    // and not as none.
    QTest::newRow("latest without envelope is still returned")
        << u"latest"_s << 200 << R"({"exists":false})"_ba << u"exists=n status= doc= []"_s << u""_s;
    // An object is not a list, so the search goes on to the second key. Where no key holds a list,
    // as in the next row, the recipients are simply empty.
    QTest::newRow("recipients under PascalCase when camelCase is no list")
        << u"latest"_s << 200 << R"({"Exists":"true","recipients":{},"Recipients":[{"name":"P"}]})"_ba
        << u"exists=y status= doc= [P|||||nn]"_s << u""_s;
    QTest::newRow("recipients not a list")
        << u"latest"_s << 200 << R"({"exists":true,"recipients":"none"})"_ba << u"exists=y status= doc= []"_s
        << u""_s;
    // One entry that is not an object fails the whole read: the valid recipient before it is lost
    // as well, and the failure is reported as read.
    QTest::newRow("recipient number fails the read")
        << u"latest"_s << 200 << R"({"exists":true,"recipients":[{"name":"A"},3]})"_ba << u"none"_s
        << u"read"_s;
    QTest::newRow("latest 404") << u"latest"_s << 404 << R"({"exists":true})"_ba << u"none"_s << u""_s;
    // Only 200 counts as an answer here; a 201 with a usable body is dropped without a report.
    QTest::newRow("latest 201") << u"latest"_s << 201 << R"({"exists":true})"_ba << u"none"_s << u""_s;
    QTest::newRow("latest 403") << u"latest"_s << 403 << R"({"message":"no"})"_ba << u"none"_s << u"client"_s;
    QTest::newRow("status") << u"status"_s << 200 << R"({"Exists":true,"Status":"Completed"})"_ba
                            << u"exists=y status=Completed doc= []"_s << u""_s;
    QTest::newRow("status html") << u"status"_s << 200 << "text:<html/>"_ba << u"none"_s << u""_s;

    // --- starting
    QTest::newRow("start") << u"start"_s << 200 << R"({"ok":true,"envelopeId":"e2","recipients":[]})"_ba
                           << u"started"_s << u""_s;
    // Starting must not fail unnoticed, so the caller gets an error with the status in it and
    // nothing goes to the reporter.
    QTest::newRow("start 409") << u"start"_s << 409 << R"({"message":"Already running"})"_ba
                               << u"error: Could not start signing (409)."_s << u""_s;
    // Status 200 is not enough: the body has to be an object, so a list fails with 200 in the
    // message.
    QTest::newRow("start 200 list") << u"start"_s << 200 << R"([{"ok":true}])"_ba
                                    << u"error: Could not start signing (200)."_s << u""_s;
    QTest::newRow("start 201") << u"start"_s << 201 << R"({"ok":true})"_ba
                               << u"error: Could not start signing (201)."_s << u""_s;
    QTest::newRow("start 500 is the client's")
        << u"start"_s << 500 << R"({"ok":false})"_ba << u"client error: badResponse"_s << u""_s;
    // The same kind of fault that latest hides and reports reaches the caller here, and the
    // reporter stays empty.
    QTest::newRow("start recipient number")
        << u"start"_s << 200 << R"({"Recipients":["x"]})"_ba << u"read error"_s << u""_s;
    QTest::newRow("start 403") << u"start"_s << 403 << R"({"message":"Not yours"})"_ba << u"access denied"_s
                               << u""_s;
}

void QsignRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, reported);
    const Endpoint e = endpointOf(op);
    // The handler refers to the row's own variables, which works because the one request comes
    // from _outcome() below, while they are still alive.
    _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return answer(status, body); });
    // This call fills _reported, so it has to come before the comparison of the reports.
    QCOMPARE(_outcome(op), expected);
    QCOMPARE(reportKind(_reported), reported);
    QCOMPARE(_server->requests(e.method, e.pattern).size(), 1); // no operation retries
}

void QsignRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body"); // JSON the server must receive; null: no body
    QTest::newRow("enabled") << u"enabled"_s << QByteArray();
    QTest::newRow("myIdentity") << u"myIdentity"_s << QByteArray();
    QTest::newRow("latest") << u"latest"_s << QByteArray();
    QTest::newRow("status") << u"status"_s << QByteArray();
    // Both the media id and the title given to start must be in the body; the meeting id is in the
    // path.
    QTest::newRow("start") << u"start"_s << R"({"mediaId":"media 1","title":"Meeting document"})"_ba;
}

// Looks at what is sent and not at what comes back: the reply is an empty object and the outcome
// is ignored.
void QsignRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return TestResponse::json(QJsonObject()); });
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    QCOMPARE(seen.size(), 1);
    // The raw path is compared because a decoded one would not show whether the slash in the id
    // was encoded.
    QCOMPARE(seen.first().rawPath, e.rawPath);
    // Null and empty differ here: a row made with QByteArray() has a null body and expects that
    // nothing is sent.
    if (body.isNull()) {
        QVERIFY(seen.first().body.isEmpty());
    } else {
        // Compared as objects, so the order of the keys and the spacing do not matter.
        QCOMPARE(seen.first().json(), QJsonDocument::fromJson(body).object());
        QVERIFY(seen.first().header("Content-Type").startsWith("application/json"));
    }
}

// With no answer at all the reading operations give their empty result and report the client's
// error, while start passes it on and reports nothing.
void QsignRepositoryTest::unreachableServer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("reported");
    QTest::newRow("enabled") << u"enabled"_s << u"n"_s << u"client"_s;
    QTest::newRow("myIdentity") << u"myIdentity"_s << u"none"_s << u"client"_s;
    QTest::newRow("latest") << u"latest"_s << u"none"_s << u"client"_s;
    QTest::newRow("start passes the error on") << u"start"_s << u"client error: connectionError"_s << u""_s;
}

void QsignRepositoryTest::unreachableServer()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    QFETCH(QString, reported);
    const Endpoint e = endpointOf(op);
    // Drops the connection in place of an answer, so the client sees a connection error and no
    // status.
    _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    QCOMPARE(_outcome(op), expected);
    QCOMPARE(reportKind(_reported), reported);
}

// The repository needs an event loop but no widgets, so a main without a GUI is enough.
QTEST_GUILESS_MAIN(QsignRepositoryTest)
#include "tst_qsign_repository.moc"
