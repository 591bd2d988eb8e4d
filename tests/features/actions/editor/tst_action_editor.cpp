/*
 * Checks what an action's edit form starts from and where its result is written. An action whose
 * meeting lists an item with the same id is stored as that item; otherwise the write goes to the
 * conversation action. init() starts the test server and accepts the three kinds of write, and the
 * tests that open an existing action add the GET answer for the meeting's items. A test then opens
 * an edit, changes the draft, stores it and inspects the requests the server recorded.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "domain/action_status.h"
#include "features/actions/action_editor.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Serves both as the route to register and as the key for looking up recorded requests, so both
// uses must have the same text. The path actually sent is in rawPath.
const QString kItems = u"/MeetingManagement/api/meetings/{id}/action-items"_s;
// The action and the item have different dates, so a test can tell which of them the form took.
const QDateTime kActionDue(QDate(2026, 4, 1), QTime(10, 0), Qt::UTC);
const QDateTime kItemDue(QDate(2026, 4, 9), QTime(8, 0), Qt::UTC);

// An action with every field the update sends filled in. Its id "act-7" has to match the item in
// the JSON lists below, because that match decides where an edit is stored.
ActionItem conversationAction(const QString& meetingId)
{
    ActionItem a = ActionItem::fromJson({});
    a.id = u"act-7"_s;
    a.meetingId = meetingId;
    a.meetingTitle = u"Board"_s;
    a.title = u"Circulate the budget"_s;
    a.description = u"With the treasury notes"_s;
    a.ownerName = u"Sofia"_s;
    a.ownerEmail = u"sofia@example.org"_s;
    a.priority = u"High"_s;
    a.riskLevel = u"Medium"_s;
    a.status = u"Overdue"_s;
    a.dueDate = kActionDue;
    return a;
}

} // namespace

// The fixture base supplies _server and _http, which is why the class has no fields of its own.
class ActionEditorTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void startsFromTheMeetingItem();
    void newActionGoesToThePickedMeeting();

private:
};

void ActionEditorTest::init()
{
    // Has to come first, because the routes below are registered on the server it starts.
    startOrg();
    _server->route("POST", u"/Conversations/Actions/Update"_s,
                   [](const RecordedRequest&) { return TestResponse::empty(204); });
    // With an item id in the path the POST updates that item; without one, as in the next route,
    // it creates a new item.
    _server->route("POST", kItems + u"/{item}"_s,
                   [](const RecordedRequest&) { return TestResponse::empty(204); });
    _server->route("POST", kItems, [](const RecordedRequest&) { return TestResponse::empty(204); });
}

void ActionEditorTest::cleanup()
{
    stopOrg();
}

void ActionEditorTest::routing_data()
{
    QTest::addColumn<QString>("meetingId");
    QTest::addColumn<int>("itemsStatus"); // 0: the read is not answered at all
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QByteArray>("expectedPath");

    // The wanted item is second on purpose: taking the first entry instead of matching by id would
    // send the write to "other".
    const QByteArray item = R"([{"id":"other"},{"id":"act-7","text":"From the item"}])";
    QTest::newRow("meeting with its item")
        << u"m-1"_s << 200 << item << "/MeetingManagement/api/meetings/m-1/action-items/act-7"_ba;
    QTest::newRow("item missing") << u"m-1"_s << 200 << R"([{"id":"other"}])"_ba
                                  << "/Conversations/Actions/Update"_ba;
    // The body still holds the matching item, so only the status 500 can cause the fallback to the
    // conversation action.
    QTest::newRow("items read fails") << u"m-1"_s << 500 << item << "/Conversations/Actions/Update"_ba;
    QTest::newRow("items read gets no answer") << u"m-1"_s << 0 << item << "/Conversations/Actions/Update"_ba;
    // The items route would answer with a match here too, so the expected path shows that an
    // all-zero meeting id counts as no meeting.
    QTest::newRow("zero meeting id") << u"00000000-0000-0000-0000-000000000000"_s << 200 << item
                                     << "/Conversations/Actions/Update"_ba;
    QTest::newRow("no meeting id") << u""_s << 200 << item << "/Conversations/Actions/Update"_ba;
}

void ActionEditorTest::routing()
{
    QFETCH(QString, meetingId);
    QFETCH(int, itemsStatus);
    QFETCH(QByteArray, items);
    QFETCH(QByteArray, expectedPath);
    if (itemsStatus == 0)
        _server->setFault("GET", kItems, RouteFault::dropConnection());
    else
        _server->route("GET", kItems, [=](const RecordedRequest&) {
            // The handler runs after this statement, when the request arrives, so it captures the
            // row's values by copy.
            return TestResponse::bytes(items, "application/json", itemsStatus);
        });

    ActionsRepository repo(_http);
    const ActionItem action = conversationAction(meetingId);
    const ActionEdit edit = testing::waitTask(existingActionEdit(repo, action));
    // A dropped connection may be tried again; what matters is whether the items were asked for.
    QCOMPARE(!_server->requests("GET", kItems).isEmpty(), hasGuid(meetingId));
    ActionItemDraft result = edit.start;
    result.text = u"Circulate the revised budget"_s;
    testing::waitTask(storeActionEdit(repo, edit, result));

    // Writes to both stores are collected before counting, so a size of 1 also rules out that the
    // edit was stored twice.
    QList<RecordedRequest> writes = _server->requests("POST", u"/Conversations/Actions/Update"_s);
    writes += _server->requests("POST", kItems + u"/{item}"_s);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().rawPath, expectedPath);
    const QJsonObject body = writes.first().json().toObject();
    if (edit.store == ActionEdit::Store::conversationAction) {
        // The action's own description, priority and risk travel unchanged; its status is kept as it was.
        QCOMPARE(body.value("description"_L1).toString(), u"With the treasury notes"_s);
        QCOMPARE(body.value("priority"_L1).toString(), u"High"_s);
        QCOMPARE(body.value("riskLevel"_L1).toString(), u"Medium"_s);
        QCOMPARE(body.value("status"_L1).toString(), u"Overdue"_s);
        QCOMPARE(body.value("title"_L1).toString(), u"Circulate the revised budget"_s);
        QCOMPARE(body.value("ownerEmail"_L1).toString(), u"sofia@example.org"_s);
        // Sent in UTC with milliseconds: 10:00 UTC on 1 April becomes 2026-04-01T10:00:00.000Z.
        QCOMPARE(body.value("dueDate"_L1).toString(), u"2026-04-01T10:00:00.000Z"_s);
    } else {
        QCOMPARE(body.value("text"_L1).toString(), u"Circulate the revised budget"_s);
    }
}

void ActionEditorTest::startsFromTheMeetingItem()
{
    _server->routeJson("GET", kItems,
                       QJsonDocument::fromJson(R"([{"id":"act-7","text":"","assignedToName":"Lena",
                           "assignedToEmail":"lena@example.org","reminderDaysBefore":3,"status":"in progress",
                           "progressNotes":"Half done"}])")
                           .array());
    ActionsRepository repo(_http);
    const ActionItem action = conversationAction(u"m-1"_s);
    const ActionEdit edit = testing::waitTask(existingActionEdit(repo, action));
    QVERIFY(edit.store == ActionEdit::Store::meetingItem);
    // An empty text falls back to the action's title, a missing date to the action's date.
    QCOMPARE(edit.start.text, u"Circulate the budget"_s);
    QCOMPARE(edit.start.assignedToName, u"Lena"_s);
    QCOMPARE(edit.start.assignedToEmail, u"lena@example.org"_s);
    QCOMPARE(edit.start.dueDate, kActionDue);
    // The fallback -1 keeps a missing reminder apart from the expected 3 without reading an empty
    // optional.
    QCOMPARE(edit.start.reminderDaysBefore.value_or(-1), 3);
    // The form keeps the item's own spelling. normalizeMeetingActionStatus() would turn "in
    // progress" into "Open".
    QCOMPARE(edit.start.status, u"in progress"_s);
    QCOMPARE(edit.start.progressNotes, u"Half done"_s);
    // The item's JSON says nothing about sharing or an as-of date, so the draft has to start with
    // sharing off and no date.
    QCOMPARE(edit.start.sharedWithAll, false);
    QVERIFY(!edit.start.asOf.isValid());

    // Routes the same path again, so the next read gets an item with its own text and date. These
    // now win over the action's: 9 April 08:00 instead of 1 April 10:00.
    _server->routeJson("GET", kItems,
                       QJsonArray{QJsonObject{{u"id"_s, u"act-7"_s},
                                              {u"text"_s, u"Item text"_s},
                                              {u"dueDate"_s, kItemDue.toString(Qt::ISODate)}}});
    const ActionEdit dated = testing::waitTask(existingActionEdit(repo, action));
    QCOMPARE(dated.start.text, u"Item text"_s);
    QCOMPARE(dated.start.dueDate.toUTC(), kItemDue);
}

void ActionEditorTest::newActionGoesToThePickedMeeting()
{
    ActionsRepository repo(_http);
    // The blank in the meeting id is there to test escaping: "m 2" has to appear in the path as
    // "m%202".
    const ActionEdit edit = newActionEdit(u"m 2"_s, u"Audit"_s);
    // A new action has nothing to start from, so its draft equals a default-constructed one.
    QVERIFY(edit.start == ActionItemDraft());
    ActionItemDraft result;
    result.text = u"Book the auditors"_s;
    result.asOf = kItemDue;
    result.sharedWithAll = true;
    testing::waitTask(storeActionEdit(repo, edit, result));
    // The body is compared byte for byte below, so the order of the keys counts. An unset due date
    // or reminder leaves its key out, while an empty assignee is sent as an empty string.
    const QList<RecordedRequest> sent = _server->requests("POST", kItems);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().rawPath, "/MeetingManagement/api/meetings/m%202/action-items"_ba);
    // The as-of date and the access choice are not sent.
    QCOMPARE(sent.first().body,
             R"({"text":"Book the auditors","assignedToName":"","assignedToEmail":"","status":"Open"})"_ba);
}

QTEST_GUILESS_MAIN(ActionEditorTest)
#include "tst_action_editor.moc"
