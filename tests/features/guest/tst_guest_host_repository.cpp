/*
 * Drives GuestHostRepository through an HTTP client against a test server and checks both
 * directions: the request that leaves, and the value made from the answer. Operations are known by
 * string names: perform() turns a name into a call with fixed arguments, and endpointOf() turns
 * the same name into the route to serve and the raw path to expect. The outcomes table crosses
 * those names with a shared list of answers, while the requests table pairs them with the exact
 * query and body. A name has to be in both lookups before a row can use it. Request counts rely on
 * init() and cleanup() running around each row.
 */
#include "core/diag/diag.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/guest/guest_host_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "support/repository_table.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The slash is deliberate: an id put into the path must stay one segment, so the expected paths
// hold inv%2F1. Sent raw, it would split into two segments and miss the {id} routes.
const QString kInvite = u"inv/1"_s;

// An empty list gives an empty string, so a list operation that found nothing and one whose answer
// was refused read the same in the tables.
template <class T, class F> QString joined(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out.join(u',');
}

// Shows just the invite id and the screen token. A session without a screen token therefore ends
// in "screen=", which keeps it distinct from "none", the text for no session at all.
QString sessionText(const std::optional<HostSession>& s)
{
    return s ? u"session "_s + s->invite.inviteId + u" screen="_s + s->screenToken : u"none"_s;
}

// Lets yes/no operations share the text column that holds the expected result of the others.
QString flagText(bool ok)
{
    return ok ? u"true"_s : u"false"_s;
}

// The two entries differ in what they leave empty: the first has no language, the second no user
// id. The expected bodies show those empty values left out as keys. The order matters too, because
// addRecipients is tried with mid(1), which keeps just the external invitee.
QList<ScheduledInvitee> twoInvitees()
{
    return {
        {.kind = u"internal"_s,
         .userId = u"u7"_s,
         .email = u"omar@example.org"_s,
         .name = u"Omar"_s,
         .lang = {}},
        {.kind = u"external"_s,
         .userId = u""_s,
         .email = u"lina@example.org"_s,
         .name = u"lina@example.org"_s,
         .lang = u"ar"_s},
    };
}

// 12:30 at UTC+3: 09:30 UTC.
QDateTime riyadhNoon()
{
    // A fixed offset needs no lookup in a time zone database. The zone's name goes to
    // scheduleCall() as a separate text, so a request has to convert this time to UTC by itself.
    return QDateTime(QDate(2025, 3, 4), QTime(12, 30), QTimeZone(3 * 3600));
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(GuestHostRepository* repo, QString op)
{
    // The name is taken by value, so the coroutine keeps its own copy across each co_await; the
    // repository is a bare pointer and must outlive the task. The title is padded on purpose: "
    // Board prep " has to arrive as "Board prep".
    if (op == "startHostSession"_L1)
        co_return sessionText(co_await repo->startHostSession(u" Board prep "_s));
    // Spaces alone count as no title, and the expected body is then an empty object rather than an
    // empty title.
    if (op == "startHostSessionBlank"_L1)
        co_return sessionText(co_await repo->startHostSession(u"   "_s));
    if (op == "startScheduled"_L1)
        co_return sessionText(co_await repo->startScheduled(kInvite));
    // Outer spaces are to be trimmed and the inner ones kept: " a b/c " becomes the path segment
    // a%20b%2Fc.
    if (op == "resumeByCode"_L1)
        co_return sessionText(co_await repo->resumeByCode(u" a b/c "_s));
    // Both names end at the same route; the second passes a fourth argument, which appears in the
    // body as sessionDayId.
    if (op == "createInvite"_L1 || op == "createInviteForDay"_L1) {
        CreateInviteResult r;
        if (op == "createInvite"_L1)
            r = co_await repo->createInvite(u"call"_s, u"c-1"_s, u"Board call"_s);
        else
            r = co_await repo->createInvite(u"demo"_s, u"m-7"_s, u"Budget"_s, u"d-2"_s);
        // Exactly one of the two must be set. The flags are equal both when both are set and when
        // neither is, and the text returned then matches no expected result, so the row fails. The
        // check also makes the dereference of the error below valid.
        if (r.invite.has_value() == r.error.has_value())
            co_return u"invite and error together"_s;
        co_return r.invite ? u"invite "_s + r.invite->inviteId : u"reason "_s + *r.error;
    }
    if (op == "listGuests"_L1) {
        // The parts are split by slashes so that a missing one stays visible: a guest with no name
        // reads g2//admitted.
        co_return joined(co_await repo->listGuests(kInvite), [](const PendingGuest& g) {
            return g.ticketId + u'/' + g.displayName + u'/' + g.status;
        });
    }
    if (op == "decide"_L1 || op == "decideDeny"_L1) {
        // The comparison gives the admit argument: true for "decide", false for "decideDeny".
        const std::optional<QString> status = co_await repo->decide(kInvite, u"t-1"_s, op == "decide"_L1);
        co_return status ? u"status="_s + *status : u"none"_s;
    }
    if (op == "removeGuest"_L1)
        co_return flagText(co_await repo->removeGuest(kInvite, u"t-1"_s));
    if (op == "muteParticipant"_L1)
        co_return flagText(co_await repo->muteParticipant(kInvite, u"guest_t-1"_s));
    // The address is padded to show that it is trimmed, and the final true asks for Arabic, seen
    // in the body as "lang":"ar".
    if (op == "emailInvite"_L1)
        co_return flagText(co_await repo->emailInvite(kInvite, u" lina@example.org "_s, true));
    if (op == "scheduleCall"_L1 || op == "scheduleCallAlone"_L1) {
        const QList<ScheduledInvitee> invitees =
            op == "scheduleCall"_L1 ? twoInvitees() : QList<ScheduledInvitee>();
        // After the zone name come the lobby flag (true) and the Arabic flag (false), which the
        // expected body shows as "lobbyEnabled":true and "lang":"en".
        const std::optional<ScheduledCall> call = co_await repo->scheduleCall(
            u"Audit"_s, riyadhNoon(), 45, u"Asia/Riyadh"_s, true, false, u"1. Scope"_s, invitees);
        co_return call ? u"call "_s + call->inviteId : u"none"_s;
    }
    if (op == "reschedule"_L1) {
        // The 250 milliseconds check that the fraction survives: the body must hold 09:30:00.250Z,
        // not a time cut to whole seconds.
        const QDateTime start(QDate(2025, 3, 4), QTime(9, 30, 0, 250), QTimeZone::utc());
        co_return flagText(
            co_await repo->reschedule(kInvite, u"Audit"_s, start, 30, u""_s, false, true, u""_s));
    }
    if (op == "listScheduled"_L1 || op == "listScheduledPast"_L1) {
        // The comparison becomes the includePast value of the query, so both names read the same
        // route.
        co_return joined(co_await repo->listScheduled(op == "listScheduledPast"_L1),
                         [](const ScheduledCall& c) { return c.inviteId; });
    }
    if (op == "scheduledDetails"_L1) {
        const std::optional<ScheduledCallDetails> d = co_await repo->scheduledDetails(kInvite);
        co_return d
            ? u"details "_s + d->call.inviteId + u" recipients="_s + QString::number(d->recipients.size())
            : u"none"_s;
    }
    // mid(1) drops the internal invitee and leaves a list of one.
    if (op == "addRecipients"_L1)
        co_return flagText(co_await repo->addRecipients(kInvite, twoInvitees().mid(1), true));
    if (op == "removeRecipient"_L1)
        co_return flagText(co_await repo->removeRecipient(kInvite, u"r-1"_s));
    if (op == "resendScheduled"_L1)
        co_return flagText(co_await repo->resendScheduled(kInvite, false));
    if (op == "revoke"_L1)
        co_return flagText(co_await repo->revoke(kInvite));
    if (op == "endScheduled"_L1)
        co_return flagText(co_await repo->endScheduled(kInvite));
    if (op == "listMyCalls"_L1)
        co_return joined(co_await repo->listMyCalls(), [](const HostCall& c) { return c.inviteId; });
    // A misspelt name ends the whole test program here instead of giving a text that a row might
    // compare by mistake. The co_return after it is not reached.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// Each entry holds the method, the route pattern and the raw path. The pattern is what the server
// is told to serve and what requests are counted by; the raw path is compared undecoded, so it
// spells out the encoding: {id} in the pattern stands against inv%2F1 in the path. Names that
// differ just in their arguments, such as decide and decideDeny, repeat the same endpoint.
Endpoint endpointOf(const QString& op)
{
    static const QHash<QString, Endpoint> endpoints{
        {u"startHostSession"_s,
         {"POST", u"/api/call-invite/host-session"_s, "/api/call-invite/host-session"}},
        {u"startHostSessionBlank"_s,
         {"POST", u"/api/call-invite/host-session"_s, "/api/call-invite/host-session"}},
        {u"startScheduled"_s, {"POST", u"/api/call-invite/{id}/start"_s, "/api/call-invite/inv%2F1/start"}},
        {u"resumeByCode"_s,
         {"POST", u"/api/call-invite/by-code/{code}/host"_s, "/api/call-invite/by-code/a%20b%2Fc/host"}},
        {u"createInvite"_s, {"POST", u"/api/call-invite"_s, "/api/call-invite"}},
        {u"createInviteForDay"_s, {"POST", u"/api/call-invite"_s, "/api/call-invite"}},
        {u"listGuests"_s, {"GET", u"/api/call-invite/{id}/guests"_s, "/api/call-invite/inv%2F1/guests"}},
        {u"decide"_s, {"POST", u"/api/call-invite/{id}/decide"_s, "/api/call-invite/inv%2F1/decide"}},
        {u"decideDeny"_s, {"POST", u"/api/call-invite/{id}/decide"_s, "/api/call-invite/inv%2F1/decide"}},
        {u"removeGuest"_s, {"POST", u"/api/call-invite/{id}/remove"_s, "/api/call-invite/inv%2F1/remove"}},
        {u"muteParticipant"_s, {"POST", u"/api/call-invite/{id}/mute"_s, "/api/call-invite/inv%2F1/mute"}},
        {u"emailInvite"_s, {"POST", u"/api/call-invite/{id}/email"_s, "/api/call-invite/inv%2F1/email"}},
        {u"scheduleCall"_s, {"POST", u"/api/call-invite/schedule"_s, "/api/call-invite/schedule"}},
        {u"scheduleCallAlone"_s, {"POST", u"/api/call-invite/schedule"_s, "/api/call-invite/schedule"}},
        {u"reschedule"_s,
         {"POST", u"/api/call-invite/{id}/reschedule"_s, "/api/call-invite/inv%2F1/reschedule"}},
        {u"listScheduled"_s, {"GET", u"/api/call-invite/scheduled"_s, "/api/call-invite/scheduled"}},
        {u"listScheduledPast"_s, {"GET", u"/api/call-invite/scheduled"_s, "/api/call-invite/scheduled"}},
        {u"scheduledDetails"_s,
         {"GET", u"/api/call-invite/{id}/details"_s, "/api/call-invite/inv%2F1/details"}},
        {u"addRecipients"_s,
         {"POST", u"/api/call-invite/{id}/recipients/add"_s, "/api/call-invite/inv%2F1/recipients/add"}},
        {u"removeRecipient"_s,
         {"POST", u"/api/call-invite/{id}/recipients/remove"_s,
          "/api/call-invite/inv%2F1/recipients/remove"}},
        {u"resendScheduled"_s,
         {"POST", u"/api/call-invite/{id}/resend"_s, "/api/call-invite/inv%2F1/resend"}},
        {u"revoke"_s, {"POST", u"/api/call-invite/{id}/revoke"_s, "/api/call-invite/inv%2F1/revoke"}},
        {u"endScheduled"_s, {"POST", u"/api/call-invite/{id}/end"_s, "/api/call-invite/inv%2F1/end"}},
        {u"listMyCalls"_s, {"GET", u"/api/call-invite/mine"_s, "/api/call-invite/mine"}},
    };
    return endpointIn(endpoints, op);
}

// The answers every operation is tried with, by name: the status and the body (null: none).
struct Answer {
    // Becomes the second half of the row's name, after the operation.
    const char* name;
    // Zero for the dropped connection, where no status reaches the client.
    int status;
    QByteArray body; // "good": the operation's own good answer; "drop": the connection closes unanswered
};

// The order is a contract: addRows() matches expected results to answers by index, so an answer
// added or moved here means changing each result list. The 201 and 404 entries carry the good body
// on purpose. They tell an operation that insists on status 200 from one that reads whatever body
// it gets.
const QList<Answer>& answers()
{
    static const QList<Answer> all{
        {"200", 200, "good"},
        {"201", 201, "good"},
        {"204", 204, QByteArray()},
        {"401", 401, R"({"message":"Sign in"})"},
        {"403", 403, R"({"message":"Not yours"})"},
        {"404", 404, "good"},
        {"409", 409, R"({"message":"Busy"})"},
        {"500", 500, R"({"message":"Down"})"},
        {"not JSON", 200, "text:<html>oops</html>"},
        {"dropped", 0, "drop"},
    };
    return all;
}

// The %1 takes the status. The leading "reason " is the prefix perform() puts before an error, not
// part of the repository's own text.
const QString kCannotCreate = u"reason The server couldn’t create the invite (%1)."_s;
const QString kNotAllowed = u"reason You don’t have permission to invite guests (%1)."_s;

} // namespace

// The member's guest-call operations against the test organisation server: what each sends, and what
// it makes of every kind of answer.
class GuestHostRepositoryTest : public QObject, private OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, not once per test function, so one row's routes and
    // faults are not meant to reach the next.
    void init() { startOrg(); }

    // Runs after a failed row as well, since a failing check merely returns from the test
    // function.
    void cleanup() { stopOrg(); }

    // A session needs status 200 together with a non-empty host token and url; the screen token
    // may be missing. The last column says whether a session is expected.
    void resumeByCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("session");
        // Used with 200 and again with 201, so in the second row the status alone is the reason
        // for the refusal.
        const QByteArray full =
            R"({"inviteId":"inv-1","linkCode":"a b/c","title":"Audit prep","hostName":"Amira","lobbyEnabled":true,
                "hostToken":"ht","url":"wss://media.example","screenToken":"st"})";
        QTest::newRow("host session") << 200 << full << true;
        QTest::newRow("no screen token")
            << 200 << R"({"linkCode":"a b/c","hostToken":"ht","url":"u"})"_ba << true;
        QTest::newRow("empty host token")
            << 200 << R"({"linkCode":"x","hostToken":"","url":"u"})"_ba << false;
        QTest::newRow("no url") << 200 << R"({"linkCode":"x","hostToken":"ht"})"_ba << false;
        QTest::newRow("a list") << 200 << "[]"_ba << false;
        QTest::newRow("201 is not 200") << 201 << full << false;
        QTest::newRow("not the host") << 403 << R"({"message":"Not your call"})"_ba << false;
        QTest::newRow("unknown code") << 404 << "{}"_ba << false;
        QTest::newRow("server error") << 500 << "{}"_ba << false;
    }

    // Looks closely at one operation, checking the fields of the session, where the outcomes table
    // compares a short text.
    void resumeByCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, session);
        // The handler copies status and body, so it does not depend on this function's locals.
        _server->route("POST", u"/api/call-invite/by-code/{code}/host"_s,
                       [status, body](const RecordedRequest&) {
                           // The body is parsed and written out again rather than sent as typed,
                           // so lists and objects need a branch each. A body that is no list is
                           // answered as an object.
                           return TestResponse::json(QJsonDocument::fromJson(body).isArray()
                                                         ? QJsonValue(QJsonDocument::fromJson(body).array())
                                                         : QJsonValue(QJsonDocument::fromJson(body).object()),
                                                     status);
                       });
        GuestHostRepository repository(_http);
        const std::optional<HostSession> found = waitTask(repository.resumeByCode(u"a b/c"_s));
        // The code travels as one encoded segment.
        const RecordedRequest sent = _server->lastRequest("POST");
        QCOMPARE(sent.rawPath, "/api/call-invite/by-code/a%20b%2Fc/host"_ba);
        QCOMPARE(found.has_value(), session);
        // These values are common to both rows that expect a session, including the one with the
        // shorter body.
        if (found) {
            QCOMPARE(found->invite.linkCode, u"a b/c"_s);
            QCOMPARE(found->hostToken, u"ht"_s);
            QVERIFY(!found->url.isEmpty());
        }
        // Just the first row passes all three conditions. The 201 row has a screen token in its
        // body too, but expects no session, and reading through the empty optional there would be
        // undefined.
        if (status == 200 && session && body.contains("screenToken")) {
            QCOMPARE(found->screenToken, u"st"_s);
            QCOMPARE(found->invite.title, u"Audit prep"_s);
            QVERIFY(found->invite.lobbyEnabled);
        }
    }

    // Without this rule the request would go out with an empty segment where the code belongs.
    void blankCodeAsksNothing()
    {
        GuestHostRepository repository(_http);
        QVERIFY(!waitTask(repository.resumeByCode(u"  "_s)));
        QVERIFY(_server->requests().isEmpty());
    }

    void noServerGivesNone()
    {
        // Removing the server leaves the client with an address that nobody answers at. The
        // failure has to come back as an empty optional, not as an exception from the awaited
        // task.
        _server.reset();
        GuestHostRepository repository(_http);
        QVERIFY(!waitTask(repository.resumeByCode(u"K1"_s)));
    }

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();

    // Nothing to add counts as done: the result is true although no server was asked.
    void noInviteesAddsWithoutAsking()
    {
        GuestHostRepository repository(_http);
        QVERIFY(waitTask(repository.addRecipients(kInvite, {}, false)));
        QVERIFY(_server->requests().isEmpty());
    }

private:
    // Operations whose errors go to the silent report; every other one drops them.
    static bool reports(const QString& op)
    {
        return op == "startScheduled"_L1 || op == "decide"_L1 || op == "scheduledDetails"_L1;
    }

    // One row per answer of answers() for `op`, expecting `results` in the same order; `good` is the
    // operation's good answer.
    static void addRows(const QString& op, const QByteArray& good, const QStringList& results)
    {
        // A list that is too short or long would pair results with the wrong answers. On a
        // mismatch the check returns from this function, so the operation gets no rows at all.
        QCOMPARE(results.size(), answers().size());
        for (qsizetype i = 0; i < answers().size(); ++i) {
            const Answer& a = answers().at(i);
            // "good" is replaced by the operation's own body; "drop" is passed on as it is,
            // because outcomes() looks for it.
            const QByteArray body = a.body == "good" ? good : a.body;
            // Errors reach the report only as failures of the client: a 403, a status of 500 or more, no
            // answer at all.
            const bool clientFailure = a.status == 403 || a.status >= 500 || a.body == "drop";
            // The name reads like "decide 403". The last column joins both conditions: "decide
            // 403" expects a report, "decide 404" does not because that status is no client
            // failure, and "revoke 500" does not because revoke drops its errors.
            QTest::addRow("%s %s", qPrintable(op), a.name)
                << op << a.status << body << results.at(i) << (reports(op) && clientFailure);
        }
    }
};

void GuestHostRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reported");

    // Answers:         200, 201, 204, 401, 403, 404, 409, 500, not JSON, dropped.
    const QByteArray session = R"({"inviteId":"inv-1","hostToken":"ht","url":"wss://m","screenToken":"st"})";
    const QString none = u"none"_s;
    // Only the first answer gives a session. 201 and 404 bring the same good body and still give
    // none, so the status decides before the body does.
    const QStringList sessionResults{
        u"session inv-1 screen=st"_s, none, none, none, none, none, none, none, none, none};
    for (const char* op : {"startHostSession", "startScheduled", "resumeByCode"})
        addRows(QString::fromLatin1(op), session, sessionResults);

    // Which text wins depends on the status. 401 and 403 give the permission text although the
    // answer holds a message, 404 has its own text, and 409 and 500 pass on the server's message.
    // The rest fall back to the general text with the status in it, even 200 when the body is not
    // JSON.
    addRows(
        u"createInvite"_s, R"({"inviteId":"inv-9","pin":"418203","linkCode":"K9"})",
        {u"invite inv-9"_s, kCannotCreate.arg(201), kCannotCreate.arg(204), kNotAllowed.arg(401),
         kNotAllowed.arg(403),
         u"reason Guest invites aren’t available on this server yet (404). The server needs the latest update."_s,
         u"reason Busy"_s, u"reason Down"_s, kCannotCreate.arg(200),
         u"reason Can’t reach the server — check your connection."_s});

    // The list reads look only at the body.
    const QString guests = u"g1/Lina/pending,g2//admitted"_s;
    // The good body tests tolerance: g1 has no status and reads as pending, g2 uses capitalised
    // keys, and the number 3 is skipped. The same result is expected for 200, 201 and 404, as all
    // three carry this body.
    addRows(u"listGuests"_s,
            R"({"guests":[{"ticketId":"g1","displayName":"Lina"},{"TicketId":"g2","Status":"admitted"},3]})",
            {guests, guests, u""_s, u""_s, u""_s, guests, u""_s, u""_s, u""_s, u""_s});
    addRows(u"listScheduled"_s, R"({"scheduled":[{"inviteId":"s1"},{"inviteId":"s2"}]})",
            {u"s1,s2"_s, u"s1,s2"_s, u""_s, u""_s, u""_s, u"s1,s2"_s, u""_s, u""_s, u""_s, u""_s});
    // This list comes bare, without an object around it, and the text "x" among its entries is
    // skipped without losing c1 or c2.
    addRows(u"listMyCalls"_s, R"([{"inviteId":"c1"},"x",{"inviteId":"c2"}])",
            {u"c1,c2"_s, u"c1,c2"_s, u""_s, u""_s, u""_s, u"c1,c2"_s, u""_s, u""_s, u""_s, u""_s});

    // From here on the pattern is that of the sessions: a result for 200 and none for the nine
    // others.
    addRows(u"decide"_s, R"({"status":"admitted"})",
            {u"status=admitted"_s, none, none, none, none, none, none, none, none, none});
    addRows(u"scheduleCall"_s, R"({"inviteId":"sc-1"})",
            {u"call sc-1"_s, none, none, none, none, none, none, none, none, none});
    addRows(u"scheduledDetails"_s, R"({"inviteId":"sc-1","recipients":[{"id":"r1"},{"id":"r2"}]})",
            {u"details sc-1 recipients=2"_s, none, none, none, none, none, none, none, none, none});

    // The ninth entry is true because these operations judge by the status alone: 200 with a body
    // that is not JSON is still a success. 201 and 204 are failures, so it has to be exactly 200.
    const QStringList onlyOk{u"true"_s,  u"false"_s, u"false"_s, u"false"_s, u"false"_s,
                             u"false"_s, u"false"_s, u"false"_s, u"true"_s,  u"false"_s};
    for (const char* op : {"removeGuest", "muteParticipant", "emailInvite", "reschedule", "addRecipients",
                           "removeRecipient", "resendScheduled", "revoke", "endScheduled"})
        addRows(QString::fromLatin1(op), "{}", onlyOk);

    // Edge cases of single answers.
    QTest::newRow("session without url")
        << u"startHostSession"_s << 200 << R"({"inviteId":"inv-1","hostToken":"ht","url":""})"_ba << none
        << false;
    QTest::newRow("session without host token")
        << u"startScheduled"_s << 200 << R"({"inviteId":"inv-1","url":"wss://m"})"_ba << none << false;
    QTest::newRow("session without screen token")
        << u"startHostSession"_s << 200 << R"({"inviteId":"inv-1","hostToken":"ht","url":"wss://m"})"_ba
        << u"session inv-1 screen="_s << false;
    // The server's own message is not shown for this status.
    QTest::newRow("invite 401 with a message")
        << u"createInvite"_s << 401 << R"({"message":"Log in again"})"_ba << kNotAllowed.arg(401) << false;
    // With no message to pass on, a 409 falls back to the general text with its number.
    QTest::newRow("invite 409 without a body")
        << u"createInvite"_s << 409 << QByteArray() << kCannotCreate.arg(409) << false;
    // A message that is not text is turned into text: 42 becomes "42".
    QTest::newRow("invite 409 with a number as message")
        << u"createInvite"_s << 409 << R"({"message":42})"_ba << u"reason 42"_s << false;
    QTest::newRow("invite 200 as a list")
        << u"createInvite"_s << 200 << R"([{"inviteId":"x"}])"_ba << kCannotCreate.arg(200) << false;
    // A null message counts as no message, unlike the number above.
    QTest::newRow("invite 500 without a message")
        << u"createInvite"_s << 500 << R"({"message":null})"_ba << kCannotCreate.arg(500) << false;
    // A guest needs no more than an id: the name stays empty and the status reads pending.
    QTest::newRow("guests: a ticket id alone, a number")
        << u"listGuests"_s << 200 << R"({"guests":[{"TicketId":"T9"},5]})"_ba << u"T9//pending"_s << false;
    QTest::newRow("guests: object without guests")
        << u"listGuests"_s << 200 << R"({"total":2})"_ba << u""_s << false;
    QTest::newRow("guests: not a list")
        << u"listGuests"_s << 200 << R"({"guests":{"ticketId":"g1"}})"_ba << u""_s << false;
    // The list is accepted without its "guests" object, and even with a 404.
    QTest::newRow("guests: 404 bare list")
        << u"listGuests"_s << 404 << R"([{"ticketId":"g7"}])"_ba << u"g7//pending"_s << false;
    QTest::newRow("scheduled: null list")
        << u"listScheduled"_s << 200 << R"({"scheduled":null})"_ba << u""_s << false;
    // The reverse of the good answer used above: my calls may also come wrapped in an object.
    QTest::newRow("my calls wrapped")
        << u"listMyCalls"_s << 200 << R"({"calls":[{"inviteId":"c3"}]})"_ba << u"c3"_s << false;
    // An empty object still gives a status, an empty one. "none" is kept for a refused answer.
    QTest::newRow("decide: empty object") << u"decide"_s << 200 << "{}"_ba << u"status="_s << false;
    QTest::newRow("decide: status a number")
        << u"decide"_s << 200 << R"({"status":3})"_ba << u"status=3"_s << false;
    // Recipients of the wrong type void the whole answer, whereas the next row shows that leaving
    // them out means zero recipients.
    QTest::newRow("details: recipients not a list")
        << u"scheduledDetails"_s << 200 << R"({"inviteId":"sc-1","recipients":"r1"})"_ba << none << false;
    QTest::newRow("details: recipients missing")
        << u"scheduledDetails"_s << 200 << R"({"inviteId":"sc-1"})"_ba << u"details sc-1 recipients=0"_s
        << false;
    QTest::newRow("schedule: a list") << u"scheduleCall"_s << 200 << "[]"_ba << none << false;
}

// Checks the result, the number of reports and the number of requests for one pair of operation
// and answer.
void GuestHostRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(bool, reported);

    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern,
                   [status, body](const RecordedRequest&) { return tableAnswer(status, body); });
    if (body == "drop")
        _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    // The counter is declared before the repository, whose callback holds a reference to it, so it
    // is destroyed after the repository.
    int reports = 0;
    GuestHostRepository repository(_http, [&reports](std::exception_ptr) { ++reports; });
    QCOMPARE(outcomeOf(perform(&repository, op)), expected);
    // Compares with exactly one, so a failure reported twice fails the row as well.
    QCOMPARE(reports, reported ? 1 : 0);
    // A dropped connection may be tried again below the client; the operation itself asks once.
    const qsizetype asked = _server->requests(e.method, e.pattern).size();
    if (body == "drop")
        QVERIFY(asked >= 1);
    else
        QCOMPARE(asked, 1);
}

// Bodies are compared as text, so key order and spacing count, not just the values. Null marks a
// request without a body; the comparison goes through QString, where null and empty are equal.
void GuestHostRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body"); // as sent; null: none

    QTest::newRow("host session, title trimmed")
        << u"startHostSession"_s << u""_s << R"({"title":"Board prep"})"_ba;
    QTest::newRow("host session, blank title") << u"startHostSessionBlank"_s << u""_s << "{}"_ba;
    QTest::newRow("start scheduled") << u"startScheduled"_s << u""_s << QByteArray();
    QTest::newRow("resume by code") << u"resumeByCode"_s << u""_s << QByteArray();
    // The lobby flag is not among perform()'s arguments: the repository adds it by itself.
    QTest::newRow("invite a call")
        << u"createInvite"_s << u""_s
        << R"({"targetKind":"call","targetId":"c-1","lobbyEnabled":true,"title":"Board call"})"_ba;
    QTest::newRow("invite a meeting's day")
        << u"createInviteForDay"_s << u""_s
        << R"({"targetKind":"demo","targetId":"m-7","lobbyEnabled":true,"sessionDayId":"d-2","title":"Budget"})"_ba;
    QTest::newRow("guests") << u"listGuests"_s << u""_s << QByteArray();
    QTest::newRow("admit") << u"decide"_s << u""_s << R"({"ticketId":"t-1","admit":true})"_ba;
    QTest::newRow("deny") << u"decideDeny"_s << u""_s << R"({"ticketId":"t-1","admit":false})"_ba;
    QTest::newRow("remove") << u"removeGuest"_s << u""_s << R"({"ticketId":"t-1"})"_ba;
    QTest::newRow("mute") << u"muteParticipant"_s << u""_s << R"({"identity":"guest_t-1"})"_ba;
    QTest::newRow("e-mail, trimmed, in Arabic")
        << u"emailInvite"_s << u""_s << R"({"email":"lina@example.org","lang":"ar"})"_ba;
    // 12:30 at UTC+3 is sent as 09:30 with a Z. Omar has no "lang" key and Lina no "userId",
    // because empty invitee fields are left out.
    QTest::newRow("schedule with invitees")
        << u"scheduleCall"_s << u""_s
        << R"({"title":"Audit","scheduledStartUtc":"2025-03-04T09:30:00.000Z","durationMinutes":45,"timeZoneId":"Asia/Riyadh","lobbyEnabled":true,"lang":"en","agenda":"1. Scope","recipients":[{"kind":"internal","userId":"u7","email":"omar@example.org","name":"Omar"},{"kind":"external","email":"lina@example.org","name":"lina@example.org","lang":"ar"}]})"_ba;
    // An empty list is still sent as "recipients":[], not dropped.
    QTest::newRow("schedule without invitees")
        << u"scheduleCallAlone"_s << u""_s
        << R"({"title":"Audit","scheduledStartUtc":"2025-03-04T09:30:00.000Z","durationMinutes":45,"timeZoneId":"Asia/Riyadh","lobbyEnabled":true,"lang":"en","agenda":"1. Scope","recipients":[]})"_ba;
    // The empty zone and agenda are sent as empty strings here, in contrast to the empty fields of
    // an invitee.
    QTest::newRow("reschedule")
        << u"reschedule"_s << u""_s
        << R"({"title":"Audit","scheduledStartUtc":"2025-03-04T09:30:00.250Z","durationMinutes":30,"timeZoneId":"","lobbyEnabled":false,"lang":"ar","agenda":""})"_ba;
    // The query states includePast=false openly rather than leaving the default to the server.
    QTest::newRow("scheduled, upcoming") << u"listScheduled"_s << u"includePast=false"_s << QByteArray();
    QTest::newRow("scheduled, with past") << u"listScheduledPast"_s << u"includePast=true"_s << QByteArray();
    QTest::newRow("details") << u"scheduledDetails"_s << u""_s << QByteArray();
    // The language appears twice: once on the recipient, once for the request as a whole.
    QTest::newRow("add recipients")
        << u"addRecipients"_s << u""_s
        << R"({"recipients":[{"kind":"external","email":"lina@example.org","name":"lina@example.org","lang":"ar"}],"lang":"ar"})"_ba;
    QTest::newRow("remove recipient") << u"removeRecipient"_s << u""_s << R"({"recipientId":"r-1"})"_ba;
    QTest::newRow("resend") << u"resendScheduled"_s << u""_s << R"({"lang":"en"})"_ba;
    QTest::newRow("revoke") << u"revoke"_s << u""_s << QByteArray();
    QTest::newRow("end") << u"endScheduled"_s << u""_s << QByteArray();
    // The operation takes no argument, yet its query asks for past calls too.
    QTest::newRow("my calls") << u"listMyCalls"_s << u"includePast=true"_s << QByteArray();
}

void GuestHostRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    const Endpoint e = endpointOf(op);
    // An empty object is enough for all operations here: the result is ignored and just the
    // request matters.
    _server->route(e.method, e.pattern, [](const RecordedRequest&) { return tableAnswer(200, "{}"); });
    GuestHostRepository repository(_http);
    // Waits for the operation to finish, so its request is recorded before the list is read.
    outcomeOf(perform(&repository, op));
    // Takes the requests of all routes, so an extra call to some other path would break the count.
    // The count is checked before first() is used, which must not be called on an empty list.
    const QList<RecordedRequest> sent = _server->requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, e.method);
    QCOMPARE(sent.first().rawPath, e.rawPath);
    // The query is compared decoded, while the path above is compared raw because its encoding is
    // part of the check.
    QCOMPARE(sent.first().query.toString(QUrl::FullyDecoded), query);
    QCOMPARE(QString::fromUtf8(sent.first().body), QString::fromUtf8(body));
}

// Runs with a core application and no display, as nothing here needs widgets. The generated file
// below is included because the Q_OBJECT class lives in a source file rather than a header.
QTEST_GUILESS_MAIN(GuestHostRepositoryTest)
#include "tst_guest_host_repository.moc"
