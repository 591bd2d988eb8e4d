/*
 * Drives the actions screen as a user would, against a local test server and a fixed clock. Each
 * test builds a Harness, which prepares the routes, shows the screen in a window and gives access
 * to its cards, sheets and messages. After the first load the tests click or type, then poll until
 * the expected text, sheet or request appears. What was sent is read back from the server's
 * record, and reloads are counted as reads of the list route. A test that needs another answer
 * replaces the route before the request it concerns.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/actions/actions_providers.h"
#include "features/actions/ui/action_card.h"
#include "features/actions/ui/action_item_sheet.h"
#include "features/actions/ui/actions_screen.h"
#include "features/actions/ui/meeting_picker.h"
#include "features/actions/ui/picker_row.h"
#include "features/meetings/meetings_providers.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Tuesday 10 March 2026, 11:00 UTC.
const QDateTime kNow(QDate(2026, 3, 10), QTime(11, 0), Qt::UTC);
// Route patterns shared by the prepared answers and the later look at recorded requests. Both
// sides must use the same pattern, or a request would not be found.
const QString kList = u"/Conversations/Actions/List"_s;
const QString kStatus = u"/Conversations/Actions/UpdateStatus"_s;
const QString kUpdate = u"/Conversations/Actions/Update"_s;
const QString kItems = u"/MeetingManagement/api/meetings/{id}/action-items"_s;
const QString kItem = kItems + u"/{item}"_s;

// Counts from the fixed clock, so due dates do not depend on the real day: day(3) is 13 March 2026
// and day(-2) is 8 March.
QString day(int days)
{
    return kNow.addDays(days).toString(Qt::ISODate);
}

// Builds one action as the server sends it. A dueIn of 0 means no due date, so an action due
// exactly now cannot be made with it. The meetingTitle key is dropped for a null title but kept
// for an empty one.
QJsonObject action(const QString& id, const QString& meetingId, const QString& meetingTitle,
                   const QString& status, const QString& priority = {}, int dueIn = 0, bool canEdit = true)
{
    QJsonObject o{{u"id"_s, id},
                  {u"meetingId"_s, meetingId},
                  {u"title"_s, u"Action "_s + id},
                  {u"description"_s, u""_s},
                  {u"ownerName"_s, u""_s},
                  {u"priority"_s, priority},
                  {u"riskLevel"_s, u"Low"_s},
                  {u"status"_s, status},
                  {u"canEdit"_s, canEdit}};
    if (!meetingTitle.isNull())
        o.insert(u"meetingTitle"_s, meetingTitle);
    if (dueIn != 0)
        o.insert(u"dueDate"_s, day(dueIn));
    return o;
}

// Ids that differ in case and blanks, "-" and the zero GUID, done and open actions, priorities.
QJsonArray fixture()
{
    // Its meeting id differs from a1's "brd-1" in case and outer blanks, so both belong to one
    // group only if ids are compared without regard to these.
    QJsonObject withDescription = action(u"a2"_s, u" BRD-1 "_s, u"Board"_s, u"Open"_s, u"High"_s, 3);
    withDescription.insert(u"description"_s, u"Bring the treasury notes"_s);
    // The empty meeting id makes this action belong to no meeting, which sends its edits to the
    // conversation route.
    QJsonObject withOwner = action(u"a6"_s, u""_s, u"Loose ends"_s, u"InProgress"_s, u"medium"_s, -2);
    withOwner.insert(u"ownerName"_s, u"Sofia Lindqvist"_s);
    // Each entry covers an edge: a1 has a blank in its priority, a3 is marked Overdue with a date
    // still ahead, a4 has the zero GUID, a5 has "-" as its meeting title and no status, and a7 is
    // completed, past due and not editable.
    return {action(u"a1"_s, u"brd-1"_s, u"Board"_s, u"Open"_s, u" High"_s, -1),
            withDescription,
            action(u"a3"_s, u"aud-1"_s, u"audit committee"_s, u"Overdue"_s, u"Low"_s, 5),
            action(u"a4"_s, u"00000000-0000-0000-0000-000000000000"_s, u"Zero"_s, u"Cancelled"_s),
            action(u"a5"_s, u"fin-1"_s, u"-"_s, u""_s),
            withOwner,
            action(u"a7"_s, u"aud-1"_s, u"Audit Committee"_s, u"Completed"_s, QString(), -9, false),
            action(u"a8"_s, u"esg-1"_s, u"Sustainability"_s, u"Open"_s)};
}

// The role decides whether a meeting is offered for a new action: "Member" is, while "Access Only"
// is kept out of the picker.
QJsonObject invitation(const QString& id, const QString& title, const QString& committee,
                       const QString& role = u"Member"_s)
{
    return {{u"meetingId"_s, id},
            {u"meetingTitle"_s, title},
            {u"committeeName"_s, committee},
            {u"participantRole"_s, role},
            {u"lifecycleStatus"_s, u"Published"_s},
            {u"isPublished"_s, true}};
}

// One running screen with its server, session and window. The member order matters: members are
// destroyed in reverse, so the clock outlives the scope that holds its address, and the scope
// outlives the window.
struct Harness {
    ManualClock clock{kNow};
    // The override puts the manual clock in place of the session clock, which makes overdue marks
    // and the default due date predictable.
    testing::MemberScope member{testing::memberSession(u"Amira Haddad"_s),
                                {sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock))}};
    QWidget window;
    PageStack* stack = nullptr;
    BottomMessageHost* messages = nullptr;
    // A QPointer turns null when the screen is deleted along with the stack, instead of dangling.
    QPointer<ActionsScreen> screen;

    // Prepares the routes before the screen is created, so its first reads find answers. A test
    // may register a route again afterwards to replace one of these.
    explicit Harness(const QJsonArray& actions = fixture())
    {
        TestOrgServer& s = member.server;
        s.routeJson("GET", kList, QJsonObject{{u"success"_s, true}, {u"items"_s, actions}});
        s.routeJson("POST", kStatus, QJsonObject{{u"success"_s, true}});
        s.routeJson("POST", kUpdate, QJsonObject{{u"success"_s, true}});
        s.routeJson("POST", kItem, QJsonObject{{u"success"_s, true}});
        // The create answers 201 with an id, because the repository counts a create without an id
        // as failed unless the status is 204.
        s.routeJson("POST", kItems, QJsonObject{{u"id"_s, u"new-1"_s}}, 201);
        // By default a meeting has no stored items. The editor test replaces this answer to supply
        // one.
        s.routeJson("GET", kItems, QJsonArray());
        s.routeJson(
            "GET", u"/api/meetings/my-invitations"_s,
            QJsonObject{
                {u"meetings"_s,
                 QJsonArray{invitation(u"brd-1"_s, u"Board of Directors"_s, u"Board"_s),
                            invitation(u"aud-1"_s, u"Quarterly review"_s, u"Audit Committee"_s),
                            invitation(u"ext-1"_s, u"Subsidiary board"_s, u"Board"_s, u"Access Only"_s)}}});
        // This feed and the two after it hold nothing, so the picker's meetings come from the
        // invitations alone.
        s.routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
        s.routeJson("GET", u"/MeetingManagement/api/my/additional-access-meetings"_s, QJsonArray());
        s.routeJson("POST", u"/api/org-structure/workspace-companies"_s,
                    QJsonObject{{u"companies"_s, QJsonObject{}}});
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        screen = new ActionsScreen(*member.scope);
        stack = new PageStack(screen);
        column->addWidget(stack);
        // Uses the same manual clock, so how long a message stays does not follow real time.
        messages = new BottomMessageHost(&window, &clock);
        // Messages are shown through a global key, so this window's host has to be attached for
        // the tests to read them.
        rootScaffoldMessengerKey.attach(messages);
        window.resize(1000, 900);
        // The window has to be shown for clicks and key presses to reach its widgets.
        window.show();
    }

    ~Harness()
    {
        // Detached first, because the key is global and would otherwise keep pointing at a host
        // that goes away with the window.
        rootScaffoldMessengerKey.attach(nullptr);
        // Deleted while the window, scope and clock still exist. A deleted child leaves its
        // parent's list, so the window does not delete it again.
        delete stack;
    }

    bool loaded() const { return screen->body()->view() == AsyncValueWidget::View::data; }

    ActionCard* card(const QString& id) const
    {
        // In the list on screen; a list drawn before may still wait for its deletion.
        return screen->body()->current()->findChild<ActionCard*>(u"actionCard_"_s + id);
    }

    // Returns the last match in the window's child tree, or null if there is none. A closed sheet
    // may be found until it is deleted, so callers poll for its disappearance.
    template <class W> W* top() const
    {
        const QList<W*> all = window.findChildren<W*>();
        return all.isEmpty() ? nullptr : all.last();
    }

    // Tests compare this with a count taken after loading, so the first read does not matter.
    int listReads() const { return int(member.server.requests("GET", kList).size()); }
};

// A macro and not a function, because QTRY_VERIFY returns from the function it stands in. Inside a
// helper a failed wait would end only the helper, and the test would go on with an unloaded
// screen.
#define WAIT_LOADED(h) QTRY_VERIFY((h).loaded())

} // namespace

class ActionsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test row. The screenshots may leave Arabic set, and the other tests compare
    // English texts.
    void cleanup() { L10n::setLanguage(AppLanguage::english); }
    void groupsByMeeting();
    void filters_data();
    void filters();
    void priorityChoices();
    void emptyTexts();
    void cards();
    void statusChange_data();
    void statusChange();
    void readOnlyCardSendsNothing();
    void editorStoresWhereTheActionLives();
    void failedSaveReopensWithTheValues();
    void newActionForAPickedMeeting();
    void meetingPickerEmptyTexts();
    void screenshots_data();
    void screenshots();
};

void ActionsScreenTest::groupsByMeeting()
{
    Harness h;
    WAIT_LOADED(h);
    // The all tab is needed here, since the open tab hides a4 and a7.
    h.screen->selectTab(u"all"_s);
    // Groups are ordered by title with "Other actions" last, although that title would sort before
    // "Sustainability". It collects a4, a5 and a6: the zero GUID, the "-" title and the empty
    // meeting id.
    QCOMPARE(h.screen->listedGroups(),
             (QStringList{u"Audit Committee: 2 items"_s, u"Board: 2 items"_s, u"Sustainability: 1 item"_s,
                          u"Other actions: 3 items"_s}));
    // Within a group the order of the server's list is kept: a3 stays before a7 although a7 was
    // due two weeks earlier.
    QCOMPARE(h.screen->listedIds(),
             (QStringList{u"a3"_s, u"a7"_s, u"a1"_s, u"a2"_s, u"a8"_s, u"a4"_s, u"a5"_s, u"a6"_s}));
}

// The expected ids are in display order, thus by group and not by number. This is why a7 precedes
// a4 under done.
void ActionsScreenTest::filters_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("open: cancelled and completed hidden, empty status kept")
        << u"open"_s << QString() << QString()
        << QStringList{u"a3"_s, u"a1"_s, u"a2"_s, u"a8"_s, u"a5"_s, u"a6"_s};
    QTest::newRow("done") << u"done"_s << QString() << QString() << QStringList{u"a7"_s, u"a4"_s};
    // The stored " High" of a1 matches the choice "High" as well.
    QTest::newRow("one priority with and without blanks")
        << u"all"_s << u"High"_s << QString() << QStringList{u"a1"_s, u"a2"_s};
    // The search text is trimmed and compared without regard to case, so "  TREASURY " finds
    // "treasury" in a2's description.
    QTest::newRow("search in the description in capitals")
        << u"all"_s << QString() << u"  TREASURY "_s << QStringList{u"a2"_s};
    QTest::newRow("search in the owner") << u"open"_s << QString() << u"lindqvist"_s << QStringList{u"a6"_s};
    // Neither action has "audit" in its own title; the match comes from the meeting title, in both
    // spellings.
    QTest::newRow("search in the meeting title")
        << u"all"_s << QString() << u"audit"_s << QStringList{u"a3"_s, u"a7"_s};
}

void ActionsScreenTest::filters()
{
    QFETCH(QString, tab);
    QFETCH(QString, priority);
    QFETCH(QString, search);
    Harness h;
    WAIT_LOADED(h);
    // Clicks the real segment instead of calling selectTab, so the path from the tab bar to the
    // filter is tested too.
    QTest::mouseClick(h.screen->tabs()->segment(tab), Qt::LeftButton);
    if (!priority.isEmpty())
        h.screen->choosePriority(priority);
    // Types key by key, so the list passes through the result of each partial text before the
    // final one is compared.
    if (!search.isEmpty())
        QTest::keyClicks(h.screen->searchField()->field(), search);
    QTEST(h.screen->listedIds(), "ids");
}

void ActionsScreenTest::priorityChoices()
{
    Harness h;
    WAIT_LOADED(h);
    AppFilterChip* chip = h.screen->priorityChip();
    QVERIFY(chip);
    QCOMPARE(chip->shownText(), u"All priorities"_s);
    QMenu* menu = chip->openMenu();
    QStringList entries;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            entries.append(a->text());
    }
    // " High" and "High" give one entry, and actions without a priority add none.
    QCOMPARE(entries, (QStringList{u"All priorities"_s, u"High"_s, u"Low"_s, u"medium"_s}));
    menu->actions().last()->trigger();
    // The choice may arrive after trigger() returns, hence the polling.
    QTRY_COMPARE(h.screen->filter().priority, u"medium"_s);
    // The chip is asked for again, so the check also holds if the bar was rebuilt after the
    // choice.
    QCOMPARE(h.screen->priorityChip()->shownText(), u"medium"_s);
    QCOMPARE(h.screen->listedIds(), QStringList{u"a6"_s});

    // A reload without that priority clears the choice.
    h.member.server.routeJson(
        "GET", kList,
        QJsonObject{{u"items"_s, QJsonArray{action(u"z"_s, u"m"_s, u"M"_s, u"Open"_s, u"Low"_s)}}});
    // Makes the provider read the list again, now from the replaced route. With "medium" still
    // chosen, the new Low action would stay hidden.
    h.member.scope->invalidate(actionsProvider);
    QTRY_COMPARE(h.screen->listedIds(), QStringList{u"z"_s});
    QCOMPARE(h.screen->filter().priority, QString());
}

void ActionsScreenTest::emptyTexts()
{
    // A single completed action: the first tab is empty although the list is not, and without a
    // priority there is nothing to offer in a chip.
    Harness h(QJsonArray{action(u"a"_s, u"m"_s, u"M"_s, u"Completed"_s)});
    WAIT_LOADED(h);
    QVERIFY(!(h.screen->priorityChip()));
    auto emptyText = [&h] {
        // Searched afresh on each call, because a change of filter may replace the widget on show.
        EmptyState* empty = h.screen->body()->current()->findChild<EmptyState*>(u"actionsEmpty"_s);
        return empty ? empty->message() : QString();
    };
    QCOMPARE(emptyText(), u"No action items here."_s);
    // An active search changes the wording even though the tab was empty before it.
    h.screen->setSearch(u"zzz"_s);
    QCOMPARE(emptyText(), u"No actions match your search."_s);
}

void ActionsScreenTest::cards()
{
    Harness h;
    WAIT_LOADED(h);
    h.screen->selectTab(u"all"_s);
    // Past due and open: red. Done and past due: normal. Status "Overdue" with a date ahead: red.
    QVERIFY(h.card(u"a1"_s)->showsOverdue());
    // a7 was due nine days ago but is completed, so lateness no longer counts.
    QVERIFY(!h.card(u"a7"_s)->showsOverdue());
    QVERIFY(h.card(u"a3"_s)->showsOverdue());
    QVERIFY(!h.card(u"a2"_s)->showsOverdue());
    // The empty owner gives no line, and the risk level is not among the lines either. The due
    // date is day(3).
    QCOMPARE(h.card(u"a2"_s)->lineTexts(),
             (QStringList{u"Bring the treasury notes"_s, u"Due 13 Mar 2026"_s, u"Priority: High"_s}));
    QCOMPARE(h.card(u"a6"_s)->lineTexts(),
             (QStringList{u"Owner: Sofia Lindqvist"_s, u"Due 8 Mar 2026"_s, u"Priority: medium"_s}));
    // Not editable: a plain pill with the label.
    auto* pill = qobject_cast<AppPill*>(h.card(u"a7"_s)->statusWidget());
    QVERIFY(pill);
    QCOMPARE(pill->text(), u"Completed"_s);
    // An empty status is treated as Open, so a5 gets the editable button with that status's label.
    auto* button = qobject_cast<ActionStatusButton*>(h.card(u"a5"_s)->statusWidget());
    QVERIFY(button);
    QCOMPARE(button->label(), u"Outstanding"_s);
    QCOMPARE(button->toolTip(), u"Change status"_s);
    // The second argument picks another shade for the same status. The calls below mix upper and
    // lower case to show that the status is matched without regard to case.
    QCOMPARE(actionStatusColor(u"Cancelled"_s, true), QColor(0x9B, 0xB0, 0xC2));
    QCOMPARE(actionStatusColor(u"cancelled"_s, false), QColor(0x5E, 0x74, 0x86));
    QCOMPARE(actionStatusColor(u"ESCALATED"_s, false), QColor(0xB3, 0x26, 0x1E));
    QCOMPARE(actionStatusColor(u"inprogress"_s, false), QColor(0x00, 0x78, 0xAE));
    QCOMPARE(actionStatusColor(u"Open"_s, false), QColor(0xE0, 0x86, 0x00));
}

// A refusal can come as an error status or as a 200 with success false. Both must show the reason
// and leave the list unread.
void ActionsScreenTest::statusChange_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("set") << 200 << R"({"success":true})"_ba << u"Status set to Completed"_s << true;
    QTest::newRow("refused") << 400 << R"({"message":"Locked by the chair"})"_ba
                             << u"Update failed: Locked by the chair"_s << false;
    QTest::newRow("success false") << 200 << R"({"success":false})"_ba
                                   << u"Update failed: Failed to update the action."_s << false;
}

void ActionsScreenTest::statusChange()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    Harness h;
    // Replaces the default answer of the Harness before the menu sends anything.
    h.member.server.routeJson("POST", kStatus, QJsonDocument::fromJson(body).object(), answer);
    WAIT_LOADED(h);
    const int reads = h.listReads();
    QMenu* menu = h.screen->openStatusMenu(u"a2"_s);
    QVERIFY(menu);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries.append(a->text() + u'=' + a->data().toString());
    // The label is for display and the data is the value sent: "Outstanding" stands for Open.
    // Overdue can be received but is not offered.
    QCOMPARE(entries, (QStringList{u"Outstanding=Open"_s, u"In Progress=InProgress"_s,
                                   u"Completed=Completed"_s, u"Cancelled=Cancelled"_s}));
    // Index 2 is Completed, as the comparison just above has made sure.
    menu->actions().at(2)->trigger();
    QTRY_COMPARE(h.messages->currentMessage(), message);
    // The action belongs to a meeting, yet only the conversation action's status is sent.
    const QList<RecordedRequest> sent = h.member.server.requests("POST", kStatus);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().body, R"({"actionCaptureId":"a2","status":"Completed"})"_ba);
    QCOMPARE(h.member.server.requests("POST", kItem).size(), 0);
    QFETCH(bool, reloads);
    if (reloads)
        QTRY_COMPARE(h.listReads(), reads + 1);
    // Gives a surplus reload time to show itself, so the final count proves one reload after a
    // success and none after a failure.
    QTest::qWait(20);
    QCOMPARE(h.listReads(), reads + (reloads ? 1 : 0));
}

void ActionsScreenTest::readOnlyCardSendsNothing()
{
    Harness h;
    WAIT_LOADED(h);
    // a7 is completed, so its card is not in the open list.
    h.screen->selectTab(u"done"_s);
    h.card(u"a7"_s)->findChild<AppListCard*>()->press();
    ActionItemSheet* sheet = nullptr;
    // The sheet may appear some time after the press. The inner parentheses keep the assignment as
    // the tested value, and the pointer is set once the wait succeeds.
    QTRY_VERIFY((sheet = h.top<ActionItemSheet>()));
    QCOMPARE(sheet->title(), u"Action details"_s);
    // There is no save button at all, not a disabled one, so the sheet offers no way to send.
    QVERIFY(!(sheet->saveButton()));
    QCOMPARE(sheet->dismissButton()->text(), u"Close"_s);
    QTest::mouseClick(sheet->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(!(h.top<ActionItemSheet>()));
    // Checks both routes an edit could take, the conversation's and the meeting item's.
    QCOMPARE(h.member.server.requests("POST", kUpdate).size(), 0);
    QCOMPARE(h.member.server.requests("POST", kItem).size(), 0);
}

void ActionsScreenTest::editorStoresWhereTheActionLives()
{
    Harness h;
    // The stored item has the same id as the list's a2 but another text and status, so the checks
    // can tell which of the two fills the sheet.
    h.member.server.routeJson("GET", kItems,
                              QJsonArray{QJsonObject{{u"id"_s, u"a2"_s},
                                                     {u"text"_s, u"Bring the notes"_s},
                                                     {u"assignedToName"_s, u"Lena Brandt"_s},
                                                     {u"status"_s, u"InProgress"_s},
                                                     {u"reminderDaysBefore"_s, 3}}});
    WAIT_LOADED(h);
    const int reads = h.listReads();
    h.card(u"a2"_s)->findChild<AppListCard*>()->press();
    ActionItemSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = h.top<ActionItemSheet>()));
    QCOMPARE(sheet->title(), u"Edit action"_s);
    // The list has "Bring the treasury notes" for a2, so the shorter text proves that the
    // meeting's item was read.
    QCOMPARE(sheet->detailsField()->toPlainText(), u"Bring the notes"_s);
    QCOMPARE(sheet->assigneeText(), u"Lena Brandt"_s);
    QCOMPARE(sheet->statusBox()->currentText(), u"In Progress"_s);
    // isVisibleTo asks whether the tile itself is hidden, whatever the state of the windows around
    // it.
    QVERIFY(!sheet->asOfTile()->isVisibleTo(sheet));
    QVERIFY(!(sheet->accessChoice()));
    QCOMPARE(sheet->findChild<KitText*>(u"actionSheetMeetingTitle"_s)->text(), u"Board"_s);
    sheet->detailsField()->setPlainText(u"Bring the treasury notes"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(h.messages->currentMessage(), u"Action updated"_s);
    // The meeting's id as the action carries it; the item's id is the action's.
    const QList<RecordedRequest> sent = h.member.server.requests("POST", kItem);
    QCOMPARE(sent.size(), 1);
    // The outer blanks and capitals of " BRD-1 " are kept and encoded as %20. Trimming and case
    // folding serve the grouping, not the address.
    QCOMPARE(sent.first().rawPath, "/MeetingManagement/api/meetings/%20BRD-1%20/action-items/a2"_ba);
    QCOMPARE(sent.first().json().toObject().value(u"text"_s).toString(), u"Bring the treasury notes"_s);
    // The reminder was not touched in the sheet, yet it must be sent again, or saving would drop
    // it.
    QCOMPARE(sent.first().json().toObject().value(u"reminderDaysBefore"_s).toInt(), 3);
    QTRY_COMPARE(h.listReads(), reads + 1);
}

void ActionsScreenTest::failedSaveReopensWithTheValues()
{
    Harness h;
    // The repository passes a 500 of this route on as the client's failure, so the test later asks
    // only for some message and not for this text.
    h.member.server.routeJson("POST", kUpdate, QJsonObject{{u"message"_s, u"The server is busy"_s}}, 500);
    WAIT_LOADED(h);
    const int reads = h.listReads();
    h.card(u"a6"_s)->findChild<AppListCard*>()->press();
    ActionItemSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = h.top<ActionItemSheet>()));
    // No usable meeting id: the conversation action is edited; its meeting title is still shown.
    QCOMPARE(sheet->findChild<KitText*>(u"actionSheetMeetingTitle"_s)->text(), u"Loose ends"_s);
    // Without a meeting id there are no items to look up, so the sheet is filled from the list's
    // action.
    QCOMPARE(h.member.server.requests("GET", kItems).size(), 0);
    // Marks this sheet with a dynamic property. The reopened sheet lacks it, which tells the two
    // apart while the old one may still await deletion.
    sheet->setProperty("first", true);
    sheet->detailsField()->setPlainText(u"Chase the loose ends"_s);
    sheet->notesField()->setPlainText(u"Two left"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!h.messages->currentMessage().isEmpty());
    ActionItemSheet* again = nullptr;
    QTRY_VERIFY((again = h.top<ActionItemSheet>()) && !again->property("first").toBool());
    // The typed values survive the failure, so the user can try again without entering them anew.
    QCOMPARE(again->detailsField()->toPlainText(), u"Chase the loose ends"_s);
    QCOMPARE(again->notesField()->toPlainText(), u"Two left"_s);
    QCOMPARE(again->statusBox()->currentText(), u"In Progress"_s);
    const QList<RecordedRequest> sent = h.member.server.requests("POST", kUpdate);
    QCOMPARE(sent.size(), 1);
    const QJsonObject body = sent.first().json().toObject();
    QCOMPARE(body.value(u"priority"_s).toString(), u"medium"_s);
    // The edited details do not go into the description, which is sent back as the list gave it.
    QCOMPARE(body.value(u"description"_s).toString(), u""_s);
    QCOMPARE(body.value(u"status"_s).toString(), u"InProgress"_s);
    QTest::mouseClick(again->dismissButton(), Qt::LeftButton);
    QTRY_VERIFY(!(h.top<ActionItemSheet>()));
    // Neither the failed save nor the dismissal reads the list again, since nothing was stored.
    QCOMPARE(h.listReads(), reads);
}

void ActionsScreenTest::newActionForAPickedMeeting()
{
    Harness h;
    WAIT_LOADED(h);
    QTest::mouseClick(h.screen->newActionButton(), Qt::LeftButton);
    MeetingPicker* picker = nullptr;
    // If no picker opens, the failure prints the message on screen, which may tell why.
    QTRY_VERIFY2((picker = h.top<MeetingPicker>()), qPrintable(h.messages->currentMessage()));
    // The view-only meeting is not offered.
    QStringList titles;
    for (PickerRow* row : picker->rows())
        titles.append(row->title() + u'/' + row->subtitle());
    // Sorted because the order of the rows is not what is tested here.
    titles.sort();
    QCOMPARE(titles, (QStringList{u"Board of Directors/Board"_s, u"Quarterly review/Audit Committee"_s}));
    // The title "Quarterly review" does not contain the word, so the match comes from the
    // committee, without regard to case.
    QTest::keyClicks(picker->searchField(), u"AUDIT"_s);
    QCOMPARE(picker->rows().size(), 1);
    QTest::mouseClick(picker->rows().first(), Qt::LeftButton);
    ActionItemSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = h.top<ActionItemSheet>()));
    QCOMPARE(sheet->title(), u"New action"_s);
    QCOMPARE(sheet->saveButton()->text(), u"Create action"_s);
    QCOMPARE(sheet->findChild<KitText*>(u"actionSheetMeetingTitle"_s)->text(), u"Quarterly review"_s);
    sheet->detailsField()->setPlainText(u"Book the auditors"_s);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(h.messages->currentMessage(), u"Action created"_s);
    const QList<RecordedRequest> sent = h.member.server.requests("POST", kItems);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().rawPath, "/MeetingManagement/api/meetings/aud-1/action-items"_ba);
    // The default due date is seven days after the fixed clock, 10 to 17 March at the same hour,
    // and the default status is Open. The untouched reminder and notes leave no key.
    QCOMPARE(sent.first().body, R"({"text":"Book the auditors","assignedToName":"","assignedToEmail":"",)"
                                R"("dueDate":"2026-03-17T11:00:00.000Z","status":"Open"})"_ba);
}

void ActionsScreenTest::meetingPickerEmptyTexts()
{
    Harness h;
    WAIT_LOADED(h);
    QTest::mouseClick(h.screen->newActionButton(), Qt::LeftButton);
    MeetingPicker* picker = nullptr;
    QTRY_VERIFY2((picker = h.top<MeetingPicker>()), qPrintable(h.messages->currentMessage()));
    QTest::keyClicks(picker->searchField(), u"nothing like it"_s);
    QCOMPARE(picker->emptyText(), u"No meetings match your search."_s);
    QTest::mouseClick(picker->closeButton(), Qt::LeftButton);
    // Closing the picker must count as no choice. The short wait that follows gives a wrongly
    // opened sheet time to appear.
    QTRY_VERIFY(!(h.top<MeetingPicker>()));
    QTest::qWait(20);
    QVERIFY(!(h.top<ActionItemSheet>()));

    // Built directly with no meetings, because an empty offer has another text than a search
    // without a match.
    MeetingPicker none({});
    QCOMPARE(none.emptyText(), u"No meetings available."_s);

    // The feed cannot be read: its error as a message and no picker.
    h.member.server.routeJson("GET", u"/api/meetings/my-invitations"_s, QJsonObject{{u"message"_s, u"x"_s}},
                              404);
    // Forgets the meetings read for the first picker. Otherwise the button could work from those
    // and never meet the 404.
    h.member.scope->invalidate(meetingsProvider);
    QTest::mouseClick(h.screen->newActionButton(), Qt::LeftButton);
    QTRY_VERIFY(!h.messages->currentMessage().isEmpty());
    QVERIFY(!(h.top<MeetingPicker>()));
}

void ActionsScreenTest::screenshots_data()
{
    testing::addAppearanceRows();
}

void ActionsScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the Harness exists, so the widgets are built with them
    // from the start.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);
    Harness h;
    WAIT_LOADED(h);
    h.screen->selectTab(u"all"_s);
    // Lets pending layout and painting finish before the window is grabbed.
    QTest::qWait(50);
    QVERIFY(h.window.grab().save(testing::screenshotPath(u"actions_grouped_"_s + variant)));
    QVERIFY(testing::expectAccessible(&h.window));
    QMenu* menu = h.screen->openStatusMenu(u"a2"_s);
    QVERIFY(menu);
    QTest::qWait(50);
    // The menu is a window of its own: the page and the menu side by side.
    QPixmap page = h.window.grab();
    const QPixmap popup = menu->grab();
    // Wide enough for both pictures in a row and as high as the taller one. Gray fills what the
    // shorter one leaves free.
    QPixmap both(page.width() + popup.width(), std::max(page.height(), popup.height()));
    both.fill(Qt::gray);
    {
        // The inner block ends the painter before the pixmap is saved, since a pixmap should not
        // be used elsewhere while it is being painted on.
        QPainter p(&both);
        p.drawPixmap(0, 0, page);
        p.drawPixmap(page.width(), 0, popup);
    }
    QVERIFY(both.save(testing::screenshotPath(u"actions_status_menu_"_s + variant)));
    menu->close();
}

} // namespace quorvel

// Widgets need a full QApplication, which this macro creates. The .moc include after it supplies
// the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(quorvel::ActionsScreenTest)
#include "tst_actions_screen.moc"
