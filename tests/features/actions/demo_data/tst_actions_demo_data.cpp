/*
 * Runs the actions repository and the edit helpers against a DemoServer started on the demo data
 * directory, and checks that this data covers the cases the actions feature has to show. QtTest
 * calls init() before and cleanup() after every test function, so each one works with its own
 * server, client and repository. Reads go through _repo->list(), and editOf() turns a listed
 * action into the edit its form would start from. The write test changes data through the
 * repository and then reads it back with new requests, so it checks what the server stored.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "domain/action_status.h"
#include "features/actions/action_editor.h"
#include "features/actions/actions_listing.h"
#include "features/actions/actions_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace quorvel;

class ActionsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listShowsEveryCase();
    void meetingItemsAndDirectory();
    void listAndMeetingItemsAgree();
    void writesChangeWhatIsRead();

private:
    // Fetches the whole list again on each call, so the result reflects writes made just before
    // it.
    ActionItem _action(const QString& id);
    ActionEdit editOf(const QString& id);

    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<ActionsRepository> _repo;
};

void ActionsDemoDataTest::init()
{
    _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
    // The first demo user's token goes into the client's default headers, so all requests act as
    // that user. The locked and editable actions expected below are those this user sees.
    const DemoUser& amira = _demo->users().at(0);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + amira.token.toUtf8()});
    _http = HttpClient::create(options);
    _repo = std::make_unique<ActionsRepository>(_http);
}

void ActionsDemoDataTest::cleanup()
{
    // Torn down in the reverse order of init(): the repository uses the client, and the client
    // talks to the server.
    _repo.reset();
    _http.reset();
    _demo.reset();
}

ActionEdit ActionsDemoDataTest::editOf(const QString& id)
{
    const ActionItem action = _action(id);
    return testing::waitTask(existingActionEdit(*_repo, action));
}

ActionItem ActionsDemoDataTest::_action(const QString& id)
{
    for (const ActionItem& a : testing::waitTask(_repo->list()).items) {
        if (a.id == id)
            return a;
    }
    // An unknown id gives an item made from empty JSON, whose status reads "Open". A check for
    // "Completed" or for a title therefore also fails when the action is not found.
    return ActionItem::fromJson({});
}

void ActionsDemoDataTest::listShowsEveryCase()
{
    const QList<ActionItem> actions = testing::waitTask(_repo->list()).items;
    QSet<QString> statuses;
    bool locked = false;
    bool past = false;
    bool ahead = false;
    // Taken once, so that all due dates are measured against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const ActionItem& a : actions) {
        QVERIFY2(!a.title.isEmpty(), qPrintable(a.id));
        statuses.insert(a.status);
        locked = locked || !a.canEdit;
        // An action without a valid date counts neither as past nor as ahead.
        past = past || (a.dueDate.isValid() && a.dueDate < now);
        ahead = ahead || (a.dueDate.isValid() && a.dueDate > now);
    }
    // Comparing whole sets fails on a missing status as well as on an unexpected one or another
    // spelling.
    QCOMPARE(statuses, (QSet<QString>{u"Open"_s, u"InProgress"_s, u"Completed"_s, u"Cancelled"_s,
                                      u"Overdue"_s, u"Escalated"_s}));
    QVERIFY(locked && past && ahead);
    QVERIFY(actionPriorities(actions).size() >= 3);
    const QList<ActionGroup> groups = groupActions(actions);
    QCOMPARE(std::count_if(groups.cbegin(), groups.cend(), [](const ActionGroup& g) { return g.isMeeting; }),
             3);
    // The count above has already proved that groups is not empty, which last() requires. Actions
    // without a usable meeting form the closing group.
    QVERIFY(!groups.last().isMeeting);
    QVERIFY(groups.last().items.size() >= 3);
}

void ActionsDemoDataTest::meetingItemsAndDirectory()
{
    const QList<MeetingActionItem> board = testing::waitTask(_repo->listMeetingActions(u"brd-2026-12"_s));
    QCOMPARE(board.size(), 2);
    QVERIFY(board.first().reminderDaysBefore.has_value());
    QCOMPARE(testing::waitTask(_repo->listMeetingActions(u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s)).size(),
             3);
    // One of the board's actions has no item: it is edited as a conversation action.
    const ActionEdit loose = editOf(u"3f6b2c10-8d4e-4a7b-9c21-5e0d7a1b2c03"_s);
    QVERIFY(loose.store == ActionEdit::Store::conversationAction);
    const ActionEdit linked = editOf(u"3f6b2c10-8d4e-4a7b-9c21-5e0d7a1b2c01"_s);
    QVERIFY(linked.store == ActionEdit::Store::meetingItem);
    QCOMPARE(linked.start.progressNotes, u"Waiting for the final treasury figures."_s);
    const QList<ActionAssignee> users = testing::waitTask(_repo->activeUsers());
    QVERIFY(users.size() >= 5);
    for (const ActionAssignee& u : users)
        QVERIFY(!u.name.isEmpty() && !u.email.isEmpty());
}

// An action that is a meeting's item shows the same status on its card as in its edit form: the
// statuses only the server sets (overdue, escalated) belong to conversation actions.
void ActionsDemoDataTest::listAndMeetingItemsAgree()
{
    int items = 0;
    for (const ActionItem& a : testing::waitTask(_repo->list()).items) {
        const ActionEdit edit = editOf(a.id);
        // Conversation actions are skipped, since their status may be one that a meeting item does
        // not hold.
        if (edit.store != ActionEdit::Store::meetingItem)
            continue;
        ++items;
        QVERIFY2(edit.start.status == a.status, qPrintable(u"%1: %2 in the list, %3 in the form"_s.arg(
                                                    a.title, a.status, edit.start.status)));
    }
    // Without this minimum the loop could skip every action and the test would pass without
    // comparing anything.
    QVERIFY(items >= 5);
}

void ActionsDemoDataTest::writesChangeWhatIsRead()
{
    const QString open = u"7c1e9a44-2b5d-4f60-8e13-9a7b6c5d4e02"_s;
    testing::waitTask(_repo->updateStatus(open, u"Completed"_s));
    QCOMPARE(_action(open).status, u"Completed"_s);

    // A locked action refuses with the server's message.
    try {
        // waitTask() has to rethrow the task's AppException for the catch below to see the
        // refusal.
        testing::waitTask(_repo->updateStatus(u"b2d4f6a8-1c3e-4b5d-8f70-2a4c6e8b0d02"_s, u"Open"_s));
        QFAIL("a locked action changed");
    } catch (const AppException& e) {
        QVERIFY(e.text().contains(u"owner"_s));
    }

    const ActionEdit edit = editOf(u"3f6b2c10-8d4e-4a7b-9c21-5e0d7a1b2c02"_s);
    // Starting from the form's own values and changing only the notes lets the last check show
    // that the status survived the write.
    ActionItemDraft changed = edit.start;
    changed.progressNotes = u"Venue booked."_s;
    testing::waitTask(storeActionEdit(*_repo, edit, changed));
    const QList<MeetingActionItem> items = testing::waitTask(_repo->listMeetingActions(u"brd-2026-12"_s));
    QCOMPARE(items.at(1).progressNotes, u"Venue booked."_s);
    QCOMPARE(items.at(1).status, u"InProgress"_s);

    MeetingActionFields fields;
    fields.text = u"Draft the 2028 outlook"_s;
    fields.assignedToName = u"Sofia Lindqvist"_s;
    // Only the meeting's id, a text and a name are set here, so the meeting title checked below
    // comes from the server.
    const QString id = testing::waitTask(_repo->createAction(u"fin-2026-12"_s, fields));
    QVERIFY(hasGuid(id));
    const ActionItem created = _action(id);
    QCOMPARE(created.title, u"Draft the 2028 outlook"_s);
    QCOMPARE(created.meetingTitle, u"Finance Committee — Budget 2027"_s);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(ActionsDemoDataTest)
#include "tst_actions_demo_data.moc"
