/*
 * Runs ActionsRepository against a local test server and checks what each operation returns, what
 * it sends and how it fails. The test tables name an operation by a string: endpointOf turns that
 * string into the route to prepare, and perform turns it into the repository call with fixed
 * arguments. Results and failures both come back as one line of text, so a table row can state
 * either as a plain string. A route or fault has to be set before _outcome runs, because the
 * request is sent during that call.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/actions/actions_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;
using testing::tableAnswer;

namespace {

// A blank and a slash show that ids travel as one percent-encoded path segment.
const QString kMeetingId = u"m 1/x"_s;
// The path as it travels: the blank in "m 1/x" becomes %20 and the slash %2F. An unencoded slash
// would split the id into two segments.
const QByteArray kItems = "/MeetingManagement/api/meetings/m%201%2Fx/action-items";
// A GUID that is not all zeros, so it counts as a usable source id and appears in the sent body.
// The zero GUID in createMinimal is the opposite case and is left out.
const QString kGuid = u"6f1c2a9e-3b7d-4c58-9e21-a4d0b8f35c01"_s;
// 9:30 at UTC+3 on 5 March 2026.
const QDateTime kDue(QDate(2026, 3, 5), QTime(9, 30), QTimeZone(3 * 3600));

// Sets the optional fields that createMinimal leaves unset, so the two request rows show between
// them which keys are sent and which are dropped.
MeetingActionFields fullFields()
{
    return {.text = u"Send the minutes"_s,
            .assignedToName = u"Sofia"_s,
            .assignedToEmail = u"sofia@example.org"_s,
            .dueDate = kDue,
            .reminderDaysBefore = 3,
            .status = u"InProgress"_s,
            .progressNotes = u"Draft ready"_s,
            .sourceDocumentArchiveId = kGuid,
            .sourcePageNo = 4};
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(ActionsRepository* repo, QString op)
{
    // Both values are copied into the coroutine: op stays valid after a suspension, while repo is
    // a bare pointer whose target must outlive the task. Failures are not caught here. They leave
    // through the task, and outcomeOf turns them into the "error: ..." and "client error: ..."
    // texts of the tables.
    if (op == "list"_L1) {
        QStringList ids;
        for (const ActionItem& a : (co_await repo->list()).items)
            ids.append(a.id);
        co_return ids.join(u',');
    }
    if (op == "activeUsers"_L1) {
        QStringList users;
        // The brackets stay when a part is missing, so an absent address reads "Bo<>" and an
        // absent name "<d@x>".
        for (const ActionAssignee& a : co_await repo->activeUsers())
            users.append(a.name + u'<' + a.email + u'>');
        co_return users.join(u',');
    }
    if (op == "updateStatus"_L1) {
        // The operation yields no value, so "ok" means that it ended without throwing.
        co_await repo->updateStatus(u"a/1"_s, u"Completed"_s);
        co_return u"ok"_s;
    }
    if (op == "updateAction"_L1) {
        co_await repo->updateAction(u"a/1"_s, u"Title"_s, u"Kept text"_s, u"Sofia"_s, u"s@example.org"_s,
                                    kDue, u"High"_s, u"Low"_s, u"Overdue"_s);
        co_return u"ok"_s;
    }
    if (op == "updateActionUndated"_L1) {
        // Null strings and an invalid QDateTime stand for values the user left empty. The strings
        // are still sent as "", but the dueDate key is missing from the body.
        co_await repo->updateAction(u"a/1"_s, u"Title"_s, QString(), QString(), QString(), QDateTime(),
                                    QString(), QString(), u"Open"_s);
        co_return u"ok"_s;
    }
    if (op == "listMeetingActions"_L1) {
        QStringList items;
        for (const MeetingActionItem& i : co_await repo->listMeetingActions(kMeetingId))
            items.append(i.id + u':' + i.status);
        co_return items.join(u',');
    }
    // The prefix makes an empty id visible: "id=" is a success without an id and differs from an
    // empty result.
    if (op == "createAction"_L1)
        co_return u"id="_s + co_await repo->createAction(kMeetingId, fullFields());
    if (op == "createMinimal"_L1) {
        // An empty status, no notes, no reminder and a source that is no usable id.
        MeetingActionFields fields;
        fields.text = u"T"_s;
        fields.dueDate = kDue;
        fields.sourceDocumentArchiveId = u"00000000-0000-0000-0000-000000000000"_s;
        co_return u"id="_s + co_await repo->createAction(kMeetingId, fields);
    }
    if (op == "updateMeetingAction"_L1) {
        co_await repo->updateMeetingAction(kMeetingId, u"item/1"_s, fullFields());
        co_return u"ok"_s;
    }
    // Ends the test run, so a mistyped operation in a table cannot pass for a result of the
    // repository.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// Gives the method and route pattern for an operation. The patterns hold placeholders such as
// {id}, so they find a request whatever id it carries. The exact path is compared separately in
// requests().
Endpoint endpointOf(const QString& op)
{
    // Has to come before the table, whose meeting entries are built from it.
    static const QString items = u"/MeetingManagement/api/meetings/{id}/action-items"_s;
    static const QHash<QString, Endpoint> endpoints{
        {u"list"_s, {"GET", u"/Conversations/Actions/List"_s}},
        {u"activeUsers"_s, {"GET", u"/api/users/active"_s}},
        {u"updateStatus"_s, {"POST", u"/Conversations/Actions/UpdateStatus"_s}},
        {u"updateAction"_s, {"POST", u"/Conversations/Actions/Update"_s}},
        {u"updateActionUndated"_s, {"POST", u"/Conversations/Actions/Update"_s}},
        {u"listMeetingActions"_s, {"GET", items}},
        {u"createAction"_s, {"POST", items}},
        {u"createMinimal"_s, {"POST", items}},
        {u"updateMeetingAction"_s, {"POST", items + u"/{item}"_s}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

// The fixture base supplies _server and _http. Q_OBJECT and the private slots let Qt Test find the
// test functions and pair each one with its _data table.
class ActionsRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void noResponse_data();
    void noResponse();
    void datesAreUtcWithMilliseconds_data();
    void datesAreUtcWithMilliseconds();

private:
    QString _outcome(const QString& op);
};

// Qt Test calls this before each table row and cleanup() after it, so routes, faults and recorded
// requests do not carry over. The count of one request in requests() depends on that.
void ActionsRepositoryTest::init()
{
    startOrg();
}

void ActionsRepositoryTest::cleanup()
{
    stopOrg();
}

// The repository lives on this stack frame and the task holds its address, so outcomeOf has to see
// the task through before it returns the text.
QString ActionsRepositoryTest::_outcome(const QString& op)
{
    ActionsRepository repo(_http);
    return testing::outcomeOf(perform(&repo, op));
}

// The rows show that operations judge answers differently: which statuses count as success, which
// shape of body is needed and which field supplies the error text. In "items read" the zero GUID
// is read as an empty id and the missing status as Open, which gives ":Open", while the number 7
// is skipped.
void ActionsRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: none; "text:" plain text; "html:" a page
    QTest::addColumn<QString>("expected");

    // --- the user's list
    QTest::newRow("list skips non-objects")
        << u"list"_s << 200 << R"({"success":true,"items":[{"id":"a"},1,{"id":"b"}]})"_ba << u"a,b"_s;
    // An object in place of the array counts as no items, not as a failure.
    QTest::newRow("list without items") << u"list"_s << 200 << R"({"items":{}})"_ba << u""_s;
    // The list must come inside an object. A bare array fails even with status 200, unlike the
    // directory, which expects exactly that.
    QTest::newRow("list as a bare list")
        << u"list"_s << 200 << R"([{"id":"a"}])"_ba << u"error: Failed to load actions (200)."_s;
    QTest::newRow("list 404 ignores the message")
        << u"list"_s << 404 << R"({"message":"No"})"_ba << u"error: Failed to load actions (404)."_s;
    // For this operation a 500 surfaces as the client's own failure, whereas a 404 is worded by
    // the repository.
    QTest::newRow("list 500") << u"list"_s << 500 << QByteArray() << u"client error: badResponse"_s;

    // --- the directory
    QTest::newRow("directory names")
        << u"activeUsers"_s << 200
        << R"([{"fullName":"Ann","name":"x","email":"a@x"},{"fullName":null,"name":"Bo"},"skip",)"
           R"({"displayName":"Cy","email":null},{"email":"d@x"}])"_ba
        << u"Ann<a@x>,Bo<>,Cy<>,<d@x>"_s;
    // The directory is read from a top-level array, so a wrapping object yields no users and no
    // error.
    QTest::newRow("directory as an object")
        << u"activeUsers"_s << 200 << R"({"items":[{"name":"A"}]})"_ba << u""_s;
    QTest::newRow("directory 403 list") << u"activeUsers"_s << 404 << R"([{"name":"A"}])"_ba << u""_s;

    // --- conversation action changes
    QTest::newRow("status 200 empty") << u"updateStatus"_s << 200 << QByteArray() << u"ok"_s;
    QTest::newRow("status 204") << u"updateStatus"_s << 204 << QByteArray() << u"ok"_s;
    // A body that is not a JSON object does not undo a 200. Plain text and an array both pass,
    // even an array holding false.
    QTest::newRow("status 200 plain text") << u"updateStatus"_s << 200 << "text:Saved"_ba << u"ok"_s;
    QTest::newRow("status 200 list") << u"updateStatus"_s << 200 << R"([false])"_ba << u"ok"_s;
    // An object with success false turns a 200 into a failure. The fallback text then carries no
    // status number, unlike the text for a refused status.
    QTest::newRow("status success false without message")
        << u"updateStatus"_s << 200 << R"({"success":false})"_ba << u"error: Failed to update the action."_s;
    QTest::newRow("status success false with message")
        << u"updateStatus"_s << 200 << R"({"success":false,"message":"Locked"})"_ba << u"error: Locked"_s;
    // A message that is a number is still shown, as its decimal text.
    QTest::newRow("status success false with a number")
        << u"updateAction"_s << 200 << R"({"success":false,"message":42})"_ba << u"error: 42"_s;
    // Only the JSON boolean false means failure. The string "false" does not.
    QTest::newRow("status success text false is a success")
        << u"updateStatus"_s << 200 << R"({"success":"false"})"_ba << u"ok"_s;
    QTest::newRow("update 400 reads only the message")
        << u"updateAction"_s << 400 << R"({"title":"Bad request"})"_ba
        << u"error: Failed to update the action (400)."_s;
    QTest::newRow("update 409 message")
        << u"updateAction"_s << 409 << R"({"message":"Closed"})"_ba << u"error: Closed"_s;
    // Another 2xx status is not enough: the update accepts 200 and 204 but treats 201 as failed.
    QTest::newRow("update 201") << u"updateAction"_s << 201 << R"({})"_ba
                                << u"error: Failed to update the action (201)."_s;
    QTest::newRow("update 500 passes through")
        << u"updateAction"_s << 500 << QByteArray() << u"client error: badResponse"_s;

    // --- meeting items
    QTest::newRow("items read")
        << u"listMeetingActions"_s << 200
        << R"([{"id":"i1","status":"in progress"},{"id":"00000000-0000-0000-0000-000000000000"},7])"_ba
        << u"i1:in progress,:Open"_s;
    QTest::newRow("items not a list") << u"listMeetingActions"_s << 200 << R"({"items":[]})"_ba << u""_s;
    // An HTML page never reaches the user as an error text; the fallback with the status stands in
    // for it.
    QTest::newRow("items 404 page") << u"listMeetingActions"_s << 404
                                    << "html:<html><body>Not found</body></html>"_ba
                                    << u"error: Failed to load actions (404)."_s;
    // Unlike the conversation update, this call also takes the error text from the title field.
    QTest::newRow("items 400 title") << u"listMeetingActions"_s << 400 << R"({"title":"Bad id"})"_ba
                                     << u"error: Bad id"_s;
    QTest::newRow("items 403 plain text")
        << u"listMeetingActions"_s << 404 << "text:  Not your meeting  "_ba << u"error: Not your meeting"_s;
    // The meeting calls read the body of a 500 too, where the conversation calls pass the client's
    // failure on.
    QTest::newRow("items 500 message")
        << u"listMeetingActions"_s << 500 << R"({"message":"Database down"})"_ba << u"error: Database down"_s;
    QTest::newRow("items 502 empty") << u"listMeetingActions"_s << 502 << QByteArray()
                                     << u"error: Failed to load actions (502)."_s;
    QTest::newRow("create 201") << u"createAction"_s << 201 << R"({"id":"n-1"})"_ba << u"id=n-1"_s;
    // A 204 has no body to hold an id, so the create succeeds with an empty one.
    QTest::newRow("create 204") << u"createAction"_s << 204 << QByteArray() << u"id="_s;
    // The zero GUID does not count as an id, so even a 201 is reported as failed.
    QTest::newRow("create 201 zero id")
        << u"createAction"_s << 201 << R"({"id":"00000000-0000-0000-0000-000000000000"})"_ba
        << u"error: Failed to create the action (201)."_s;
    // Without an id a 200 is a failure, and the server's message becomes the error text although
    // it reads like a success.
    QTest::newRow("create 200 without id but a message")
        << u"createAction"_s << 200 << R"({"message":"Queued for approval"})"_ba
        << u"error: Queued for approval"_s;
    // The id in the body does not help: 202 is not among the statuses the create accepts.
    QTest::newRow("create 202") << u"createAction"_s << 202 << R"({"id":"n-1"})"_ba
                                << u"error: Failed to create the action (202)."_s;
    QTest::newRow("create 400 message before title")
        << u"createAction"_s << 400 << R"({"message":"Text required","title":"Bad"})"_ba
        << u"error: Text required"_s;
    QTest::newRow("update item 200") << u"updateMeetingAction"_s << 200 << R"({"id":"x"})"_ba << u"ok"_s;
    QTest::newRow("update item success false") << u"updateMeetingAction"_s << 200 << R"({"success":false})"_ba
                                               << u"error: Failed to update the action."_s;
    // The title is ignored at 400 but shown at 500 in the next row, so the two statuses get their
    // texts in different ways.
    QTest::newRow("update item 400 title") << u"updateMeetingAction"_s << 400 << R"({"title":"Bad"})"_ba
                                           << u"error: Failed to update the action (400)."_s;
    QTest::newRow("update item 500") << u"updateMeetingAction"_s << 500 << R"({"title":"Boom"})"_ba
                                     << u"error: Boom"_s;
}

void ActionsRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The handler stays registered after this function returns, until cleanup(), so it captures
    // status and body by value.
    _server->route(e.method, e.pattern, [=](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);
}

// Bodies are compared byte for byte, including key order. A QJsonObject would sort its keys and
// put "description" before "title", so building the body with one would break these rows.
void ActionsRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QByteArray>("body"); // exactly as sent, keys in order; null: none

    QTest::newRow("list") << u"list"_s << "/Conversations/Actions/List"_ba << QByteArray();
    QTest::newRow("activeUsers") << u"activeUsers"_s << "/api/users/active"_ba << QByteArray();
    QTest::newRow("updateStatus") << u"updateStatus"_s << "/Conversations/Actions/UpdateStatus"_ba
                                  << R"({"actionCaptureId":"a/1","status":"Completed"})"_ba;
    QTest::newRow("updateAction keeps the description")
        << u"updateAction"_s << "/Conversations/Actions/Update"_ba
        << R"({"actionCaptureId":"a/1","title":"Title","description":"Kept text","ownerName":"Sofia",)"
           R"("ownerEmail":"s@example.org","dueDate":"2026-03-05T06:30:00.000Z","priority":"High",)"
           R"("riskLevel":"Low","status":"Overdue"})"_ba;
    // The date key is absent, neither null nor "", while the empty texts stay in the body.
    QTest::newRow("updateAction without a date")
        << u"updateActionUndated"_s << "/Conversations/Actions/Update"_ba
        << R"({"actionCaptureId":"a/1","title":"Title","description":"","ownerName":"","ownerEmail":"",)"
           R"("priority":"","riskLevel":"","status":"Open"})"_ba;
    QTest::newRow("listMeetingActions") << u"listMeetingActions"_s << kItems << QByteArray();
    // The date is kDue in UTC: 9:30 at UTC+3 becomes 06:30, with the milliseconds written out.
    QTest::newRow("createAction with every field")
        << u"createAction"_s << kItems
        << R"({"text":"Send the minutes","assignedToName":"Sofia","assignedToEmail":"sofia@example.org",)"
           R"("dueDate":"2026-03-05T06:30:00.000Z","reminderDaysBefore":3,"status":"InProgress",)"
           R"("progressNotes":"Draft ready","sourcePageNo":4,)"
           R"("sourceDocumentArchiveId":"6f1c2a9e-3b7d-4c58-9e21-a4d0b8f35c01"})"_ba;
    // Empty assignee texts are sent, but the unset reminder, status, notes and page and the zero
    // source id leave no key behind.
    QTest::newRow("createAction with the least")
        << u"createMinimal"_s << kItems
        << R"({"text":"T","assignedToName":"","assignedToEmail":"","dueDate":"2026-03-05T06:30:00.000Z"})"_ba;
    // Ties the update to the output of meetingActionBody instead of literal text. The slash in
    // "item/1" is encoded, so the item id stays one path segment.
    QTest::newRow("updateMeetingAction") << u"updateMeetingAction"_s << kItems + "/item%2F1"
                                         << ActionsRepository::meetingActionBody(fullFields());
}

void ActionsRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, rawPath);
    QFETCH(QByteArray, body);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern, [](const RecordedRequest&) { return TestResponse::empty(204); });
    // The result is dropped, because an empty 204 need not suit each operation. Only the recorded
    // request matters here.
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    // Exactly one request also rules out a silent repeat.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().rawPath, rawPath);
    QCOMPARE(seen.first().body, body.isNull() ? QByteArray() : body);
    if (!body.isNull())
        QVERIFY(seen.first().header("Content-Type").startsWith("application/json"));
}

// Without an answer the conversation and directory calls let the client's failure through, while
// the meeting calls replace it with their own text, "no response" taking the place of the status
// number.
void ActionsRepositoryTest::noResponse_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list passes the client's failure") << u"list"_s << u"client error: connectionError"_s;
    QTest::newRow("directory passes it too") << u"activeUsers"_s << u"client error: connectionError"_s;
    QTest::newRow("status passes it") << u"updateStatus"_s << u"client error: connectionError"_s;
    QTest::newRow("items") << u"listMeetingActions"_s << u"error: Failed to load actions (no response)."_s;
    QTest::newRow("create") << u"createAction"_s << u"error: Failed to create the action (no response)."_s;
    QTest::newRow("update item") << u"updateMeetingAction"_s
                                 << u"error: Failed to update the action (no response)."_s;
}

void ActionsRepositoryTest::noResponse()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The route exists but its connection is dropped, so the client gets no status at all.
    _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    QCOMPARE(_outcome(op), expected);
}

void ActionsRepositoryTest::datesAreUtcWithMilliseconds_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole seconds keep their fraction")
        << QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3600)) << u"2025-12-31T23:00:00.000Z"_s;
    // The 42 milliseconds are padded to three digits, giving .042.
    QTest::newRow("milliseconds") << QDateTime(QDate(2026, 6, 1), QTime(12, 5, 7, 42), Qt::UTC)
                                  << u"2026-06-01T12:05:07.042Z"_s;
    // 21:00 at UTC-5 is 02:00 UTC on the next day, so the date changes along with the hour. The
    // first row crosses midnight, and the year, the other way.
    QTest::newRow("west of UTC") << QDateTime(QDate(2026, 3, 5), QTime(21, 0), QTimeZone(-5 * 3600))
                                 << u"2026-03-06T02:00:00.000Z"_s;
}

void ActionsRepositoryTest::datesAreUtcWithMilliseconds()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(ActionsRepository::dateText(time), expected);
}

// The repository needs no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(ActionsRepositoryTest)
#include "tst_actions_repository.moc"
