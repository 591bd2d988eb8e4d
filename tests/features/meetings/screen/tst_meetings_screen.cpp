/*
 * Runs the meetings screen inside a real window and page stack against a local test server, with a
 * fixed clock and a fixed signed-in user. A harness serves JSON invitations, overrides the
 * providers and shows the window; tests then drive it with clicks, keys and setters and read back
 * tab badges, rail counts, cards, the calendar and opened pages. Loading is asynchronous, so a
 * test first waits until the list shows data. Expected counts follow from one shared feed of eight
 * meetings placed around the fixed time, so changing an invitation there shifts numbers in several
 * tests.
 */
#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meeting_card.h"
#include "features/meetings/ui/meeting_card_list.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "features/meetings/ui/meetings_calendar.h"
#include "features/meetings/ui/meetings_rail.h"
#include "features/meetings/ui/meetings_screen.h"
#include "features/meetings/ui/meetings_tab_bar.h"
#include "features/meetings/ui/pack_download_menu.h"
#include "features/notifications/ui/notifications_screen.h"
#include "org_server/test_org_server.h"
#include "session/selected_workspace.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/fake_secure_store.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The fixed "now" of every test: Tuesday 10 March 2026, 11:00 local time.
const QDateTime kNow(QDate(2026, 3, 10), QTime(11, 0));

// The same constant has to name a route, its fault and its request count: kInvitations is served,
// made to fail and counted in different tests, and a differing spelling would leave them talking
// about different endpoints.
const QString kInvitations = u"/api/meetings/my-invitations"_s;
const QString kOverview = u"/api/meetings/overview"_s;
const QString kAdditional = u"/MeetingManagement/api/my/additional-access-meetings"_s;
const QString kCompanies = u"/api/org-structure/workspace-companies"_s;
const QString kActions = u"/Conversations/Actions/List"_s;

// Replaces the real sign-in: build() returns finished data at once, so the screen starts with an
// authenticated user and no login request or loading phase comes first.
class FixedSession : public AuthController {
public:
    FixedSession() : AuthController(AuthServices{}) {}
    AsyncValue<AuthState> build() override
    {
        AuthState s;
        s.status = AuthStatus::authenticated;
        UserSummary user;
        user.email = u"sofia.lindqvist@northwind.example"_s;
        s.user = user;
        return AsyncValue<AuthState>::data(s);
    }
};

// Local wall-clock time, days away from the fixed date, as ISO text without a zone suffix. For
// example at(-2, 10) gives 2026-03-08T10:00:00, and at(0, 16) is five hours after "now".
QString at(int days, int hour, int minute = 0)
{
    return QDateTime(kNow.date().addDays(days), QTime(hour, minute)).toString(Qt::ISODate);
}

// Short form of one invitation; the defaults describe an accepted board member. Callers use
// designated initializers, which C++ requires in declaration order, so reordering these fields
// breaks the calls below.
struct Invite {
    QString id;
    QString status; // lifecycle word
    QString start;  // empty: no sessions
    QString type = u"Board"_s;
    QString role = u"Member"_s;
    // 1 is sent with the label "Accepted"; other values go out with an empty label. The feed uses
    // 0 for meetings still waiting for a reply.
    int answer = 1;
    // Reaches the JSON just when start is set, because it belongs to the session entry.
    QString sessionWord = u"Scheduled"_s;
    bool live = false;
};

// Builds the server's JSON for one meeting. The title is "Meeting " plus the id, which is what the
// search tests rely on: "over" finds "Meeting overdue", and "meeting" matches the whole feed.
QJsonObject invitation(const Invite& i)
{
    QJsonObject o{{u"meetingId"_s, i.id},
                  {u"meetingTitle"_s, u"Meeting "_s + i.id},
                  {u"meetingCode"_s, i.id.toUpper()},
                  {u"meetingType"_s, i.type},
                  {u"committeeName"_s, u"Board of Directors"_s},
                  {u"organizerName"_s, u"Amira Haddad"_s},
                  {u"workspaceNames"_s, QJsonArray{u"Northwind Board"_s}},
                  {u"lifecycleStatus"_s, i.status},
                  {u"isPublished"_s, i.status == u"Published"_s || i.live},
                  {u"isLive"_s, i.live},
                  {u"participantRole"_s, i.role},
                  {u"participantResponseStatus"_s, i.answer},
                  {u"participantResponseStatusLabel"_s, i.answer == 1 ? u"Accepted"_s : QString()}};
    // Without a start the sessions key is left out altogether, rather than sent as an empty array;
    // that is how the "undated" meeting and the "no sessions" card come about.
    if (!i.start.isEmpty())
        o.insert(u"sessions"_s,
                 QJsonArray{QJsonObject{{u"sessionStart"_s, i.start}, {u"status"_s, i.sessionWord}}});
    return o;
}

// Eight meetings chosen so that each tab has something to count: two today, two ahead, one
// overdue, one completed, one cancelled and one with no date. Two are of type Committee and six of
// type Board, which the type filter tests depend on.
QJsonArray standardFeed()
{
    return {
        invitation({.id = u"later-today"_s, .status = u"Published"_s, .start = at(0, 16), .answer = 0}),
        invitation({.id = u"live-now"_s, .status = u"Published"_s, .start = at(0, 9), .live = true}),
        invitation(
            {.id = u"next-week"_s, .status = u"Published"_s, .start = at(7, 9), .type = u"Committee"_s}),
        invitation({.id = u"overdue"_s, .status = u"Published"_s, .start = at(-2, 10), .answer = 0}),
        invitation({.id = u"done"_s, .status = u"Completed"_s, .start = at(-5, 9)}),
        invitation(
            {.id = u"called-off"_s, .status = u"Cancelled"_s, .start = at(-1, 9), .type = u"Committee"_s}),
        invitation({.id = u"draft"_s,
                    .status = u"Draft"_s,
                    .start = at(30, 9),
                    .role = u"Organizer"_s,
                    .answer = 0}),
        invitation({.id = u"undated"_s, .status = u"Published"_s, .start = {}}),
    };
}

// The screen in a navigator, as the home shell hosts it, against the test organisation server.
struct Harness {
    // Members are destroyed in reverse order, so the window goes before the scope, and the scope
    // and realtime service before the clock they point to. Keep clock above realtime and scope.
    TestOrgServer server;
    QTemporaryDir folder;
    ManualClock clock{kNow.toUTC()};
    std::shared_ptr<MeetingRealtimeService> realtime;
    std::unique_ptr<ProviderScope> scope;
    QWidget window;
    PageStack* stack = nullptr;
    // A QPointer, so it turns null instead of dangling once the screen is deleted along with its
    // stack.
    QPointer<MeetingsScreen> screen;

    explicit Harness(const QJsonArray& invitations = standardFeed(), const QJsonArray& additional = {},
                     const std::function<void(TestOrgServer&)>& prepare = {})
    {
        // Routes must be in place before the screen is built below, since it starts loading by
        // itself. The prepare hook runs after the invitations are served, so it can replace or
        // break them, but its answers for the overview, companies or actions routes would be
        // replaced by the defaults that follow.
        serve(invitations, additional);
        if (prepare)
            prepare(server);
        server.routeJson("GET", kOverview, QJsonObject{});
        server.routeJson("POST", kCompanies, QJsonObject{{u"companies"_s, QJsonObject{}}});
        // Three items of which two count as open: "Open" itself and the one without a status. The
        // completed one must not be counted, so the rail tile shows 2.
        server.routeJson(
            "GET", kActions,
            QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"status"_s, u"Open"_s}},
                                                QJsonObject{{u"status"_s, u"Completed"_s}}, QJsonObject{}}}});
        // Preferences live in the temporary folder, so nothing is read from or left in the user's
        // own settings. The stored base URL is what directs the application's requests to the test
        // server.
        auto preferences = std::make_shared<PreferenceStore>(folder.filePath(u"preferences.ini"_s));
        preferences->setString(kApiBaseUrlKey, server.baseUrl().toString());
        realtime = std::make_shared<MeetingRealtimeService>(MeetingRealtimeService::Options{
            .apiBaseUrl = server.baseUrl(), .accessToken = {}, .onDeviceCommand = {}, .clock = &clock});
        // The scope replaces what would otherwise reach the machine or the outside: preferences,
        // secure storage, sign-in, time and the realtime connection. The clock is passed as a
        // plain pointer, so the harness has to keep it alive.
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            secureStoreProvider.overrideWithValue(
                std::make_shared<SecureStore>(std::make_shared<testing::FakeSecureStorage>())),
            authControllerProvider.overrideWith([](Ref&) { return std::make_unique<FixedSession>(); }),
            sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
            meetingRealtimeServiceProvider.overrideWithValue(realtime),
        });
        auto* column = new QVBoxLayout(&window);
        // With no margins the screen is exactly as wide as the window, which lets the width tests
        // name the 699 and 700 pixel limits directly.
        column->setContentsMargins(0, 0, 0, 0);
        screen = new MeetingsScreen(*scope);
        stack = new PageStack(screen);
        column->addWidget(stack);
        window.resize(1100, 1000);
        window.show();
    }

    // The destructor body runs before any member is destroyed, so the pages are torn down while
    // the scope, clock and server still exist. Deleting the stack also detaches it from the
    // window, so it is not deleted twice.
    ~Harness() { delete stack; }

    // Can be called again during a test to change what the next refresh receives; the screen does
    // not notice until it asks. Leaving out the second argument also empties the additional
    // meetings.
    void serve(const QJsonArray& invitations, const QJsonArray& additional = {})
    {
        server.routeJson("GET", kInvitations, QJsonObject{{u"meetings"_s, invitations}});
        server.routeJson("GET", kAdditional, additional);
    }

    // Stays true when a later refresh fails but the earlier list is kept, so it cannot tell that a
    // refresh has finished. Tests that refresh wait on the feed size or the provider instead.
    bool loaded() const { return screen->body()->view() == AsyncValueWidget::View::data; }

    // The number on a tab's pill; -1 stands for a tab that shows none, as the calendar does.
    int badge(const QString& tab) const { return screen->tabBar()->pill(tab)->count(); }

    // For comparisons where the order does not matter; use shownIds() where it does.
    QSet<QString> shownSet() const
    {
        const QStringList ids = shownIds();
        return {ids.cbegin(), ids.cend()};
    }

    // Null while the card is not built. The list creates cards just for the rows in view, so
    // callers poll for the result and scroll to the row first when it may lie outside.
    MeetingCard* card(const QString& id) const
    {
        return screen->findChild<MeetingCard*>(u"meetingCard_"_s + id);
    }

    // The listing holds positions in the feed, not meetings, so each one is looked up in the
    // current feed. The ids come out in the order the list shows them.
    QStringList shownIds() const
    {
        QStringList ids;
        for (qsizetype i : screen->listing().shown)
            ids.append(screen->feed().meetings.at(i).meetingId);
        return ids;
    }
};

// A macro rather than a function, because QTRY_VERIFY returns from the function it stands in when
// it fails. In a helper that would end the helper alone and the test would carry on with an
// unloaded screen.
#define WAIT_LOADED(h) QTRY_VERIFY((h).loaded())

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need the whole screen build their own Harness, so no meetings
// or selections carry over between them.
class MeetingsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Called before each test and each data row. Language and theme are global and screenshots()
    // changes both, so they are reset here for the text comparisons to hold.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void badgesCountEachTab();
    void filtersAndSearchChangeBadgesNotRail();
    void staleTypeFilterDisappears();
    void railFromSevenHundredPixels();
    void followsTheShellsSelectionsAndCounts();
    void cardsOpenTheMeetingWithItsGrant();
    void realtimeNoticeRefreshes();
    void unreachableServer_data();
    void unreachableServer();
    void calendarTab();
    void tabReachesEveryCard();
    void cards_data();
    void cards();
    void screenshots_data() { testing::addAppearanceRows(); }
    void screenshots();
};

// Checks the tab counts against the standard feed, then that choosing a tab swaps the list.
// Current holds six of the eight because just the completed and the cancelled meeting drop out;
// last7 holds the two of today plus those two, five and one days back, without the future and
// undated ones.
void MeetingsScreenTest::badgesCountEachTab()
{
    Harness h;
    WAIT_LOADED(h);
    // A published meeting later today counts under Current, Today, Last 7 Days and All, not Upcoming.
    const QList<QPair<QString, int>> expected{{u"current"_s, 6}, {u"today"_s, 2},     {u"upcoming"_s, 2},
                                              {u"pastdue"_s, 1}, {u"completed"_s, 1}, {u"cancelled"_s, 1},
                                              {u"last7"_s, 5},   {u"all"_s, 8}};
    for (const auto& [tab, count] : expected)
        QCOMPARE(h.badge(tab), count);
    QCOMPARE(h.badge(u"calendar"_s), -1);
    // An overdue meeting exists, so its tab is drawn as a warning.
    QVERIFY(h.screen->tabBar()->pill(u"pastdue"_s)->isWarning());
    // In feed order, which the feed decides; the tab only picks.
    QCOMPARE(h.shownSet(), (QSet<QString>{u"later-today"_s, u"live-now"_s, u"next-week"_s, u"overdue"_s,
                                          u"draft"_s, u"undated"_s}));
    QTRY_VERIFY(h.card(u"live-now"_s));

    QTest::mouseClick(h.screen->tabBar()->pill(u"upcoming"_s), Qt::LeftButton);
    QCOMPARE(h.shownSet(), (QSet<QString>{u"next-week"_s, u"draft"_s}));
    // The old card must disappear as well as the new one appear, and the list may take a moment to
    // rebuild, hence the polling.
    QTRY_VERIFY(!h.card(u"live-now"_s));
    QTRY_VERIFY(h.card(u"next-week"_s));
}

void MeetingsScreenTest::filtersAndSearchChangeBadgesNotRail()
{
    Harness h;
    WAIT_LOADED(h);
    MeetingsRail* rail = h.screen->rail();
    // The action count arrives with its own request, so it may come later than the meetings that
    // WAIT_LOADED waited for.
    QTRY_COMPARE(rail->actionsTile()->count(), 2);
    // Current here is still ahead or running: the overdue meeting counts as past.
    QCOMPARE(rail->currentTile()->count(), 5);
    // Overdue, completed and cancelled: 3, which with the 5 above makes the full feed of 8.
    QCOMPARE(rail->pastTile()->count(), 3);
    // Three invitations in the feed carry answer 0, yet two are expected here, so an unanswered
    // invitation is not enough on its own to be counted.
    QCOMPARE(rail->rsvpTile()->count(), 2);
    QVERIFY(rail->rsvpTile()->isWarning());
    // The tiles that open something are buttons; the RSVP count is only read, never offered as a press.
    QCOMPARE(QAccessible::queryAccessibleInterface(rail->currentTile())->role(), QAccessible::Button);
    QAccessibleInterface* rsvps = QAccessible::queryAccessibleInterface(rail->rsvpTile());
    QCOMPARE(rsvps->role(), QAccessible::StaticText);
    QCOMPARE(rsvps->text(QAccessible::Name), u"Pending RSVPs"_s);
    QCOMPARE(rsvps->text(QAccessible::Description), u"2"_s);

    // Typed with spaces and capitals on purpose: the filter must hold the trimmed, lower-case
    // "over". It matches "Meeting overdue" alone, so Current and All both drop to 1.
    QTest::keyClicks(h.screen->searchField()->field(), u"  OVER "_s);
    QCOMPARE(h.screen->filters().search, u"over"_s);
    QCOMPARE(h.badge(u"current"_s), 1);
    QCOMPARE(h.badge(u"all"_s), 1);
    // Select all and delete clears the field by keyboard, so the empty filter comes from the same
    // path as the typed one.
    QTest::keyClick(h.screen->searchField()->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(h.screen->searchField()->field(), Qt::Key_Backspace);
    QCOMPARE(h.screen->filters().search, QString());
    // The two Committee meetings are next-week and called-off, giving 2 under All and 1 under
    // Cancelled.
    h.screen->setTypeFilter(u"Committee"_s);
    QCOMPARE(h.badge(u"all"_s), 2);
    QCOMPARE(h.badge(u"cancelled"_s), 1);
    QCOMPARE(h.screen->typeChip()->value(), u"Committee"_s);
    // The rail counts the whole feed.
    // Current here is still ahead or running: the overdue meeting counts as past.
    QCOMPARE(rail->currentTile()->count(), 5);
    QCOMPARE(rail->pastTile()->count(), 3);
    QCOMPARE(rail->rsvpTile()->count(), 2);

    // The past tile opens the completed tab although its count of 3 also covers the overdue and
    // the cancelled meeting, which have tabs of their own.
    QTest::mouseClick(rail->pastTile(), Qt::LeftButton);
    QCOMPARE(h.screen->filters().tab, u"completed"_s);
    QTest::mouseClick(rail->currentTile(), Qt::LeftButton);
    QCOMPARE(h.screen->filters().tab, u"current"_s);
}

// A type filter whose type no longer occurs in the feed must be dropped, or the list would stay
// empty with no chip value to explain it. The feed goes from two types to one, then to none.
void MeetingsScreenTest::staleTypeFilterDisappears()
{
    Harness h;
    WAIT_LOADED(h);
    h.screen->setTypeFilter(u"Committee"_s);
    QCOMPARE(h.badge(u"all"_s), 2);
    QJsonArray boardOnly;
    for (const QJsonValue& v : standardFeed()) {
        if (v[u"meetingType"_s].toString() == u"Board"_s)
            boardOnly.append(v);
    }
    h.serve(boardOnly);
    QTest::mouseClick(h.screen->refreshButton(), Qt::LeftButton);
    // loaded() is already true from the first load, so the test waits for the new size, 6 instead
    // of 8, before looking at the filter.
    QTRY_COMPARE(h.screen->feed().meetings.size(), boardOnly.size());
    QCOMPARE(h.screen->filters().type, QString());
    QCOMPARE(h.badge(u"all"_s), 6);
    // One type left: its chip stays, with nothing chosen.
    QVERIFY(h.screen->typeChip());
    QVERIFY(!h.screen->typeChip()->isActive());

    // A single meeting with an empty type leaves nothing to choose from, so the chip itself goes
    // away. F5 is used here so that the keyboard refresh is covered as well as the button.
    h.serve({invitation({.id = u"untyped"_s, .status = u"Published"_s, .start = at(1, 9), .type = {}})});
    QTest::keyClick(h.screen, Qt::Key_F5);
    QTRY_COMPARE(h.screen->feed().meetings.size(), 1);
    QVERIFY(!h.screen->typeChip());
}

// The rail appears from 700 pixels of screen width: 699 hides it and 700 shows it at its fixed
// width. The width is polled first because a resize may reach the screen later than the call.
void MeetingsScreenTest::railFromSevenHundredPixels()
{
    Harness h;
    WAIT_LOADED(h);
    h.window.resize(699, 800);
    QTRY_COMPARE(h.screen->width(), 699);
    QVERIFY(h.screen->rail()->isHidden());
    h.window.resize(700, 800);
    QTRY_COMPARE(h.screen->width(), 700);
    QVERIFY(!h.screen->rail()->isHidden());
    QCOMPARE(h.screen->rail()->width(), MeetingsRail::kWidth);
    // At the end side: the right in English.
    QVERIFY(h.screen->rail()->x() > h.screen->body()->x());
}

// Selections and counts shared with the rest of the application: the unread number, the chosen
// workspace and the pages that the rail tiles open.
void MeetingsScreenTest::followsTheShellsSelectionsAndCounts()
{
    Harness h(standardFeed(), {}, [](TestOrgServer& server) {
        server.routeJson("GET", u"/api/notifications"_s, QJsonObject{{u"unreadCount"_s, 12}});
    });
    WAIT_LOADED(h);
    MeetingsRail* rail = h.screen->rail();
    QTRY_COMPARE(rail->unreadTile()->count(), 12);

    // The workspace is the application's: chosen elsewhere, the list follows; chosen here, the
    // application follows.
    h.scope->read(selectedWorkspaceProvider.notifier).set(u"Audit Committee"_s);
    // Compared without polling, so the change must reach the screen before set() returns. No
    // meeting in the feed belongs to this workspace, so the list becomes empty.
    QCOMPARE(h.screen->workspaceChip()->value(), u"Audit Committee"_s);
    QVERIFY(h.shownIds().isEmpty());
    h.screen->setWorkspace(u"Northwind Board"_s);
    QCOMPARE(h.scope->read(selectedWorkspaceProvider), u"Northwind Board"_s);
    // The standard feed belongs to this workspace in full, so the count is back at 6.
    QCOMPARE(h.badge(u"current"_s), 6);

    QTest::mouseClick(rail->actionsTile(), Qt::LeftButton);
    QCOMPARE(h.stack->depth(), 2);
    // Return to the meetings page, since the next click is on a rail tile of that page.
    h.stack->pop();
    QTest::mouseClick(rail->unreadTile(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<NotificationsScreen*>(h.stack->top()));
}

// A meeting from the additional-access feed is merged into the list and opens with its grant,
// while one from the user's own invitations opens without any. Both must be checked, because the
// detail page is the same type for each.
void MeetingsScreenTest::cardsOpenTheMeetingWithItsGrant()
{
    const QJsonArray additional{QJsonObject{{u"boardMeetingId"_s, u"observed"_s},
                                            {u"meetingTitle"_s, u"Partner board"_s},
                                            {u"isPublished"_s, true},
                                            {u"accessType"_s, u"Observer"_s},
                                            {u"fromDateTime"_s, at(1, 10)}}};
    Harness h(standardFeed(), additional);
    WAIT_LOADED(h);
    QVERIFY(h.shownIds().contains(u"observed"_s));
    // The merged meeting may lie below the visible rows, where it would have no card to click.
    h.screen->list()->scrollToRow(h.shownIds().indexOf(u"observed"_s));
    MeetingCard* viewOnly = nullptr;
    // The lookup is repeated at each poll and assigned inside the check, so the pointer is set by
    // the attempt that finds the card.
    QTRY_VERIFY((viewOnly = h.card(u"observed"_s)) != nullptr);
    QCOMPARE(viewOnly->rolePill()->text(), u"View only"_s);
    QVERIFY(!viewOnly->liveButton());
    // Without a point mouseClick aims at the widget's centre; this one goes 20 pixels below the
    // top edge instead.
    QTest::mouseClick(viewOnly, Qt::LeftButton, {}, QPoint(viewOnly->width() / 2, 20));
    QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
    auto* detail = qobject_cast<MeetingDetailScreen*>(h.stack->top());
    QCOMPARE(detail->invitation().meetingId, u"observed"_s);
    QVERIFY(detail->accessGrant());
    QCOMPARE(detail->accessGrant()->accessType, u"Observer"_s);
    h.stack->pop();

    h.screen->list()->scrollToRow(h.shownIds().indexOf(u"later-today"_s));
    MeetingCard* own = nullptr;
    QTRY_VERIFY((own = h.card(u"later-today"_s)) != nullptr);
    QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(own->width() / 2, 20));
    QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
    QVERIFY(!qobject_cast<MeetingDetailScreen*>(h.stack->top())->accessGrant());
}

// One realtime notice must lead to exactly one further request for the invitations and to a list
// showing the new answer.
void MeetingsScreenTest::realtimeNoticeRefreshes()
{
    Harness h;
    WAIT_LOADED(h);
    // Counted before the notice, so the check below does not depend on how many requests the first
    // load made.
    const qsizetype before = h.server.requests("GET", kInvitations).size();
    h.serve(QJsonArray{invitation({.id = u"fresh"_s, .status = u"Published"_s, .start = at(1, 9)})});
    emit h.realtime->changed();
    QTRY_COMPARE(h.screen->feed().meetings.size(), 1);
    QCOMPARE(h.server.requests("GET", kInvitations).size(), before + 1);
    QCOMPARE(h.shownIds(), QStringList{u"fresh"_s});
}

void MeetingsScreenTest::unreachableServer_data()
{
    QTest::addColumn<bool>("loadedBefore");
    QTest::newRow("nothing cached") << false;
    QTest::newRow("cached list") << true;
}

// Covers both outcomes of a dropped connection: with an earlier answer the list stays, and without
// one the error view appears and can be retried.
void MeetingsScreenTest::unreachableServer()
{
    QFETCH(bool, loadedBefore);
    std::unique_ptr<Harness> h;
    if (loadedBefore) {
        h = std::make_unique<Harness>();
        WAIT_LOADED(*h);
        h->server.setFault("GET", kInvitations, RouteFault::dropConnection());
        h->screen->refresh();
        // The first load made one request, so two or more show that the refresh really went out.
        QTRY_VERIFY(h->server.requests("GET", kInvitations).size() >= 2);
        // The request alone is not the end of it. Waiting until the provider stops loading ensures
        // the failure has been handled; otherwise the checks below could pass on the state from
        // before it.
        QTRY_VERIFY(!h->scope->read(allMeetingsFeedProvider).isLoading());
        // The stored answer stands in: the same list, not an error.
        QVERIFY(h->loaded());
        QCOMPARE(h->screen->feed().meetings.size(), standardFeed().size());
        QTRY_VERIFY(h->card(u"live-now"_s));
        return;
    }
    // The fault is set through the prepare hook so that it is active before the screen sends its
    // first request; setting it afterwards could come too late.
    h = std::make_unique<Harness>(standardFeed(), QJsonArray{}, [](TestOrgServer& server) {
        server.setFault("GET", kInvitations, RouteFault::dropConnection());
    });
    QTRY_COMPARE(h->screen->body()->view(), AsyncValueWidget::View::error);
    // The message may sit anywhere in the error view, so its texts are searched rather than one
    // fixed child.
    const QList<KitText*> texts = h->screen->body()->current()->findChildren<KitText*>();
    QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](KitText* t) {
        return t->text() == u"Unable to reach the server. Check your connection and try again."_s;
    }));
    // The bar and rail stay usable on the empty feed.
    QCOMPARE(h->badge(u"all"_s), 0);
    QVERIFY(!h->screen->typeChip());
    // The route served at the start is still there beneath the fault, so removing the fault is
    // enough for the retry to get the eight meetings.
    h->server.clearFault("GET", kInvitations);
    QTest::mouseClick(h->screen->body()->retryButton(), Qt::LeftButton);
    QTRY_VERIFY(h->loaded());
    QCOMPARE(h->badge(u"all"_s), 8);
}

// Walks through the month view: counts per day, the day panel, search, moving between months and
// opening a meeting. The steps build on each other, since the search and the selected day carry
// over to the next one.
void MeetingsScreenTest::calendarTab()
{
    Harness h;
    WAIT_LOADED(h);
    // Matches every title, so the counts stay those of the full feed. It is set first because the
    // search field is hidden on the calendar tab.
    h.screen->setSearchText(u"meeting"_s);
    QTest::mouseClick(h.screen->tabBar()->pill(u"calendar"_s), Qt::LeftButton);
    QVERIFY(h.screen->searchField()->isHidden());
    MeetingsCalendar* calendar = h.screen->calendar();
    QVERIFY(calendar);
    QCOMPARE(calendar->monthTitle(), u"March 2026"_s);
    QCOMPARE(calendar->weekdayTitles().first(), u"Sun"_s);
    QCOMPARE(calendar->selected(), kNow.date());
    CalendarDayCell* today = calendar->cell(kNow.date());
    QCOMPARE(today->meetingCount(), 2);
    QVERIFY(today->isToday() && today->isSelectedDay());
    QCOMPARE(calendar->cell(kNow.date().addDays(-1))->meetingCount(), 1); // the cancelled one counts
    QCOMPARE(calendar->dayTiles().size(), 2);
    QCOMPARE(calendar->dayPanelText(), u"Tuesday, 10 March 2026"_s);

    QTest::mouseClick(calendar->cell(kNow.date().addDays(-1)), Qt::LeftButton);
    // Yesterday holds a single meeting, called-off, so the first tile must be the cancelled
    // Committee meeting at 9:00.
    const QWidget* cancelled = calendar->dayTiles().first();
    QCOMPARE(cancelled->findChild<KitText*>(u"tileStatus"_s)->text(), u"Cancelled"_s);
    QCOMPARE(cancelled->findChild<KitText*>(u"tileSubtitle"_s)->text(), u"9:00 AM \u00B7 Committee"_s);
    QTest::mouseClick(calendar->cell(kNow.date()), Qt::LeftButton);
    QVERIFY(calendar->dayTiles().first()->findChild<QWidget*>(u"tileChevron"_s));

    // The search typed before still filters the calendar.
    h.screen->setSearchText(u"later"_s);
    // Of today's two meetings only later-today matches, so the cell drops from 2 to 1.
    QCOMPARE(calendar->cell(kNow.date())->meetingCount(), 1);
    // A neighbouring month's day is selected without leaving the month.
    QTest::mouseClick(calendar->cells().last(), Qt::LeftButton);
    // 1 March 2026 is a Sunday, so the grid starts on that day; its 42nd and last cell is 41 days
    // later, 11 April. The selection moves there while the month shown stays March.
    QCOMPARE(calendar->month(), QDate(2026, 3, 1));
    QCOMPARE(calendar->selected(), QDate(2026, 4, 11));
    QCOMPARE(calendar->dayPanelText(), u"No meetings on this day"_s);
    // Ten steps from March 2026 cross the year's end and reach January 2027, so the year must roll
    // over with the month.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(calendar->findChild<QAbstractButton*>(u"nextMonth"_s), Qt::LeftButton);
    QCOMPARE(calendar->monthTitle(), u"January 2027"_s);
    // The today button restores both the month and the selected day, which is why a tile for today
    // is available to click next.
    QTest::mouseClick(calendar->findChild<QAbstractButton*>(u"todayButton"_s), Qt::LeftButton);
    QCOMPARE(calendar->month(), QDate(2026, 3, 1));
    QCOMPARE(calendar->selected(), kNow.date());

    // Opening a meeting from the day panel.
    QTest::mouseClick(calendar->dayTiles().first(), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
}

namespace {

// The meeting whose card holds the keyboard focus, or nothing.
QString focusedMeeting()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* card = qobject_cast<MeetingCard*>(w))
            return card->meeting().meetingId;
    }
    return {};
}

} // namespace

// Only the cards in view exist, yet Tab walks every card of a long list in its order and Shift+Tab
// walks back, each card brought into view as it is reached.
void MeetingsScreenTest::tabReachesEveryCard()
{
    // The day offset rises with the number, and two-digit ids such as m01 and m24 keep failure
    // output easy to read. Twenty-four cards are meant to exceed the visible area, which is
    // checked below.
    QJsonArray many;
    for (int i = 1; i <= 24; ++i)
        many.append(invitation(
            {.id = u"m%1"_s.arg(i, 2, 10, QChar(u'0')), .status = u"Published"_s, .start = at(i, 9)}));
    Harness h(many);
    WAIT_LOADED(h);
    const QStringList order = h.shownIds();
    QCOMPARE(order.size(), 24);
    MeetingCard* first = nullptr;
    QTRY_VERIFY((first = h.card(order.first())) != nullptr);
    // Guards the premise: if all cards fitted in view, the walk would never need the list to
    // create or scroll to one.
    QVERIFY(h.screen->list()->visibleCards().size() < order.size());
    // Keyboard focus goes to widgets of the active window, so the window is activated before the
    // first card asks for it.
    h.window.activateWindow();
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusedMeeting(), order.first());

    QStringList visited{order.first()};
    // A card can hold several focus stops, so there may be more presses than cards. The limit of
    // 24 * 8 = 192 allows eight stops per card and keeps the loop from running forever if the
    // focus gets stuck.
    for (int press = 0; press < 24 * 8 && visited.size() < order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString now = focusedMeeting();
        QVERIFY2(!now.isEmpty(), qPrintable(u"focus left the list after "_s + visited.last()));
        // Several stops within one card count as one visit, so visited gains an id just when the
        // focus moves on to another meeting.
        if (now != visited.last())
            visited.append(now);
        MeetingCard* card = h.card(now);
        QVERIFY(card);
        // The whole card must lie inside the viewport, so one that has focus but is cut off at an
        // edge fails.
        QVERIFY(h.screen->list()->viewport()->rect().contains(card->geometry()));
    }
    QCOMPARE(visited, order);

    // Starts from the last card, where the forward walk ended, and records the way back; reversed,
    // it must equal the list's order.
    QStringList back{visited.last()};
    for (int press = 0; press < 24 * 8 && back.size() < order.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        const QString now = focusedMeeting();
        QVERIFY2(!now.isEmpty(), qPrintable(u"focus left the list after "_s + back.last()));
        if (now != back.last())
            back.append(now);
    }
    std::reverse(back.begin(), back.end());
    QCOMPARE(back, order);
}

// One row per card variant, giving the texts and buttons expected for it. at(2, 9) is Thursday 12
// March at 9:00, ahead of the fixed time, and an empty string means the pill or button must be
// missing.
void MeetingsScreenTest::cards_data()
{
    QTest::addColumn<QJsonObject>("meeting");
    QTest::addColumn<QString>("role");   // role pill, or empty
    QTest::addColumn<QString>("status"); // status pill
    QTest::addColumn<QString>("live");   // live button, or empty
    QTest::addColumn<bool>("packMenu");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("lines");

    const QString date = u"Thu, 12 Mar 2026 \u2022 9:00 AM"_s;
    // insert() replaces the "Member" role already in the object. View-only access removes the live
    // button although the meeting is published and still ahead.
    QJsonObject viewOnly = invitation({.id = u"v"_s, .status = u"Published"_s, .start = at(2, 9)});
    viewOnly.insert(u"participantRole"_s, u"Access Only"_s);
    QTest::newRow("view only, published")
        << viewOnly << u"View only"_s << u"Published"_s << QString() << true << u"Open meeting details"_s
        << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"Accepted"_s};
    // The role is written in lower case here and capitalised in the next row, and both must give
    // "Organiser". The two rows also differ in the session word: a completed session removes the
    // button, a scheduled one offers "Start".
    QTest::newRow("organiser, session ended")
        << invitation({.id = u"o"_s,
                       .status = u"Published"_s,
                       .start = at(2, 9),
                       .role = u"organizer"_s,
                       .sessionWord = u"Completed"_s})
        << u"Organiser"_s << u"Published"_s << QString() << true << u"Open meeting details"_s
        << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"Accepted"_s};
    QTest::newRow("organiser, ahead")
        << invitation({.id = u"s"_s, .status = u"Published"_s, .start = at(2, 9), .role = u"Organizer"_s})
        << u"Organiser"_s << u"Published"_s << u"Start"_s << true << u"Open meeting details"_s
        << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"Accepted"_s};
    // No reply yet, so the "Accepted" line is missing, and a draft has no pack menu.
    QTest::newRow("draft") << invitation({.id = u"d"_s, .status = u"Draft"_s, .start = at(2, 9), .answer = 0})
                           << QString() << u"Draft"_s << QString() << false << u"Details, RSVP & delegate"_s
                           << QStringList{date, u"Board of Directors"_s, u"Board"_s};
    // Replaces the single session by two. The card shows the date of the first and adds a line
    // with the count.
    QJsonObject twoSessions = invitation({.id = u"t"_s, .status = u"Published"_s, .start = at(2, 9)});
    twoSessions.insert(u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, at(2, 9)}},
                                                 QJsonObject{{u"sessionStart"_s, at(3, 9)}}});
    QTest::newRow("two sessions, member")
        << twoSessions << QString() << u"Published"_s << u"Join"_s << true << u"Details, RSVP & delegate"_s
        << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"2 sessions"_s, u"Accepted"_s};
    // A published meeting without a date can still be joined; the date line says so instead of
    // staying empty.
    QTest::newRow("no sessions") << invitation({.id = u"n"_s, .status = u"Published"_s, .start = {}})
                                 << QString() << u"Published"_s << u"Join"_s << true
                                 << u"Details, RSVP & delegate"_s
                                 << QStringList{u"No scheduled session"_s, u"Board of Directors"_s,
                                                u"Board"_s, u"Accepted"_s};
    // The lifecycle status is empty on purpose, so "LIVE" and "Join live" can come from the live
    // flag alone.
    QTest::newRow("live, member") << invitation({.id = u"l"_s, .status = {}, .start = at(2, 9), .live = true})
                                  << QString() << u"LIVE"_s << u"Join live"_s << true
                                  << u"Details, RSVP & delegate"_s
                                  << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"Accepted"_s};
    // invitation() sends isPublished as false for this row, yet the pack menu is expected, so the
    // menu does not depend on that flag alone.
    QTest::newRow("cancelled") << invitation({.id = u"c"_s, .status = u"Cancelled"_s, .start = at(2, 9)})
                               << QString() << u"Cancelled"_s << QString() << true
                               << u"Details, RSVP & delegate"_s
                               << QStringList{date, u"Board of Directors"_s, u"Board"_s, u"Accepted"_s};
}

// Builds a card directly, without screen, list or server, and compares it with the row. The plain
// scope has no overrides, so this test must not come to need the network or stored settings.
void MeetingsScreenTest::cards()
{
    QFETCH(QJsonObject, meeting);
    QFETCH(QString, role);
    QFETCH(QString, status);
    QFETCH(QString, live);
    QFETCH(bool, packMenu);
    QFETCH(QString, hint);
    QFETCH(QStringList, lines);
    ProviderScope scope;
    const MeetingInvitation m = MeetingInvitation::fromJson(meeting);
    MeetingCard card(scope, m, {}, {}, {}, true);
    // Changes the width alone and keeps the height the card gave itself, which the comparison with
    // heightFor() below relies on.
    card.resize(600, card.height());
    QCOMPARE(card.rolePill() ? card.rolePill()->text() : QString(), role);
    QCOMPARE(card.statusPill()->text(), status);
    QCOMPARE(card.statusPill()->color(), meetingStatusColor(m.status()));
    QCOMPARE(card.liveButton() ? card.liveButton()->text() : QString(), live);
    QCOMPARE(card.packMenu() != nullptr, packMenu);
    QVERIFY(card.reviewButton()->isEnabled());
    QCOMPARE(card.hint(), hint);
    QCOMPARE(card.lineTexts(), lines);
    // The list places cards by this height; the card's own layout must fit it.
    QCOMPARE(card.height(), MeetingCard::heightFor(m, false, false));
    QVERIFY(card.layout()->minimumSize().height() <= card.height());
}

// Saves pictures of the main layouts for each combination of theme and language, checking
// accessibility on the first and last. The two columns fetched here come from addAppearanceRows().
void MeetingsScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set before the harness builds the screen, so its widgets are created
    // with them from the start.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);
    {
        Harness h;
        WAIT_LOADED(h);
        // Waits for the separate actions request, so the picture does not depend on how fast it is
        // answered.
        QTRY_COMPARE(h.screen->rail()->actionsTile()->count(), 2);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"meetings_wide_"_s + variant)));
        QVERIFY(testing::expectAccessible(&h.window));
        h.screen->selectTab(u"all"_s);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"meetings_all_"_s + variant)));
        h.window.resize(520, 900);
        QTRY_VERIFY(h.screen->rail()->isHidden());
        // Once the rail is hidden the body must take over the full width; waiting for that avoids
        // a picture taken halfway through the layout change.
        QTRY_COMPARE(h.screen->body()->width(), h.screen->width());
        h.screen->selectTab(u"current"_s);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"meetings_narrow_"_s + variant)));
        // 900 pixels is above the rail's limit of 700, so the rail comes back and takes its width
        // from the tab bar.
        h.window.resize(900, 900);
        // Beside the rail the nine tabs do not fit: the scroll bar under them says there are more.
        MeetingsTabBar* tabs = h.screen->tabBar();
        QTRY_VERIFY(h.screen->rail()->isVisible());
        QTRY_VERIFY(tabs->widget()->width() > tabs->viewport()->width());
        QTRY_VERIFY(tabs->horizontalScrollBar()->isVisible());
        // The scroll bar needs room of its own: if it took height from the viewport, the pills
        // would be cut off.
        QVERIFY(tabs->viewport()->height() >= tabs->pill(u"all"_s)->height());
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"meetings_tabs_scroll_"_s + variant)));
        h.screen->selectTab(u"calendar"_s);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"meetings_calendar_"_s + variant)));
        QVERIFY(testing::expectAccessible(&h.window));
    }
}

} // namespace quorvel

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT stands in a
// source file, so the .moc has to be included after it for the test slots to be found.
QTEST_MAIN(quorvel::MeetingsScreenTest)
#include "tst_meetings_screen.moc"
