/*
 * Drives the workspace selection screen with real widgets and mouse or key events, fed by a local
 * organisation server. Each test sets the server's routes and faults first, then shows the screen,
 * because loading starts from there. Answers arrive through the event loop, so the checks poll
 * until the rows, counts or error appear. Helpers read the screen back through object names and
 * properties, and choices are checked in the selection providers and the router of the same member
 * scope.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_text.h"
#include "features/workspaces/ui/workspace_select_screen.h"
#include "router/app_router.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/workspaces_providers.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The same path serves to set the route, to inject faults and to count requests, so the three stay
// in step.
const QString kMine = u"/api/workspaces/mine"_s;
const QString kCompanies = u"/api/org-structure/workspace-companies"_s;

// An empty display name is left out of the object instead of being sent as empty text.
QJsonObject workspace(const QString& id, const QString& name, const QString& displayName = {})
{
    QJsonObject o{{u"id"_s, id}, {u"name"_s, name}};
    if (!displayName.isEmpty())
        o.insert(u"displayName"_s, displayName);
    return o;
}

// The Arabic name is built from the English one with a prefix, so each language has its own text.
// The headers checked in English come from "nameEn", shown in capitals.
QJsonObject company(const QString& id, const QString& name)
{
    return {{u"companyId"_s, id}, {u"nameEn"_s, name}, {u"nameAr"_s, u"شركة "_s + name}};
}

// Names are given just as the server might spell them; matching them to workspaces is the screen's
// work. The one session's start decides whether the meeting counts as current.
QJsonObject invitation(const QString& id, const QStringList& workspaces, const QString& start)
{
    return {{u"meetingId"_s, id},
            {u"meetingTitle"_s, id},
            {u"isPublished"_s, true},
            {u"workspaceNames"_s, QJsonArray::fromStringList(workspaces)},
            {u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, start}}}}};
}

// The rows and headers as they read, top to bottom ("# " before a header).
QStringList entryLines(WorkspaceSelectScreen& screen)
{
    QStringList lines;
    // While the list is loading, failed or empty, the body is another widget. Returning no lines
    // then lets a polling comparison simply try again.
    QWidget* entries = screen.body();
    if (!entries || entries->objectName() != u"workspaceEntries")
        return lines;
    // Only direct children are read, in the order Qt keeps them, which is the order of creation
    // unless a widget is raised or lowered. The expected lists rely on that matching the order on
    // screen.
    for (QObject* child : entries->children()) {
        // A widget's children can include objects that are not widgets, such as its layout.
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        // The property holds the workspace's name, not its display name: "Board of Directors" is
        // listed as "Board".
        if (widget->objectName() == u"workspaceRow")
            lines << widget->property("workspaceName").toString();
        else if (widget->objectName() == u"companyHeader")
            lines << u"# "_s + widget->findChild<KitText*>(u"companyHeaderTitle"_s)->text();
    }
    return lines;
}

// Searches at any depth and returns the first match, or null while the row is not there yet, so it
// can be polled.
QAbstractButton* rowOf(WorkspaceSelectScreen& screen, const QString& name)
{
    for (auto* row : screen.findChildren<QAbstractButton*>(u"workspaceRow"_s)) {
        if (row->property("workspaceName").toString() == name)
            return row;
    }
    return nullptr;
}

// A row that is absent and a row without a count both give an empty string. Check that the row
// exists before taking an empty result as "no meetings".
QString countOf(WorkspaceSelectScreen& screen, const QString& name)
{
    QAbstractButton* row = rowOf(screen, name);
    auto* count = row ? row->findChild<KitText*>(u"workspaceMeetingCount"_s) : nullptr;
    return count ? count->text() : QString();
}

} // namespace

// The page of "/welcome" against the test organisation server, with the member signed in directly.
class WorkspaceSelectScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MemberScope> _member;
    // "Now" for the counts: meetings from this day on are current.
    ManualClock _clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC)};

    // Companies are keyed by workspace id. With the defaults no workspace has a company and there
    // are no meetings. Call it before _show(); calling it again replaces the answers, which the
    // screenshots depend on.
    void _serve(const QJsonArray& workspaces, const QJsonObject& companies = {},
                const QJsonArray& meetings = {})
    {
        _member->server.routeJson("GET", kMine, workspaces, 200, TestOrgServer::Auth::Bearer);
        _member->server.routeJson("POST", kCompanies, QJsonObject{{u"companies"_s, companies}});
        _member->server.routeJson("GET", u"/api/meetings/my-invitations"_s,
                                  QJsonObject{{u"meetings"_s, meetings}});
        _member->server.routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
    }

    // The screen uses the member's scope and this object's clock, so the returned pointer has to
    // be gone before cleanup() destroys the member. Keeping it in a local variable of the test
    // does that.
    std::unique_ptr<WorkspaceSelectScreen> _show(int width = 720, int height = 900)
    {
        auto screen = std::make_unique<WorkspaceSelectScreen>(*_member->scope, &_clock);
        screen->resize(width, height);
        screen->show();
        return screen;
    }

    // Two workspaces share a company, one has its own, and w4 has none. Against the clock's 14
    // December, m1 and m2 are current and m3 is past. Board therefore has 2 meetings and Audit 1,
    // but the total is 2, since m1 belongs to both. The odd case and spaces in the names must not
    // matter.
    void _grouped()
    {
        _serve(QJsonArray{workspace(u"w1"_s, u"Board"_s, u"Board of Directors"_s),
                          workspace(u"w2"_s, u"Audit"_s), workspace(u"w3"_s, u"Fleet Safety"_s),
                          workspace(u"w4"_s, u"Advisory Council"_s)},
               QJsonObject{{u"w1"_s, company(u"co-n"_s, u"Northwind Holdings"_s)},
                           {u"w2"_s, company(u"co-n"_s, u"Northwind Holdings"_s)},
                           {u"w3"_s, company(u"co-f"_s, u"Fleet Services"_s)}},
               QJsonArray{invitation(u"m1"_s, {u"board"_s, u" Audit "_s}, u"2026-12-20T09:00:00Z"_s),
                          invitation(u"m2"_s, {u"BOARD"_s}, u"2026-12-15T09:00:00Z"_s),
                          invitation(u"m3"_s, {u"Board"_s}, u"2026-11-01T09:00:00Z"_s)});
    }

private Q_SLOTS:
    void init() { _member = std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s)); }

    // Language and theme are set through static calls and outlive the member, so they are put back
    // for the next test.
    void cleanup()
    {
        _member.reset();
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void groupsByCompanyWithCounts()
    {
        _grouped();
        auto screen = _show();
        // Companies come in name order, not in the order of the list, where Northwind's workspace
        // is first. Inside a group the list order stays, and workspaces without a company come
        // last.
        QTRY_COMPARE(entryLines(*screen),
                     (QStringList{u"# FLEET SERVICES"_s, u"Fleet Safety"_s, u"# NORTHWIND HOLDINGS"_s,
                                  u"Board"_s, u"Audit"_s, u"# OTHER WORKSPACES"_s, u"Advisory Council"_s}));
        // Counts come from a request of their own and can arrive after the rows. Once Board's is
        // there, the others can be compared without waiting.
        QTRY_COMPARE(countOf(*screen, u"Board"_s), u"2 upcoming meetings"_s);
        QCOMPARE(countOf(*screen, u"Audit"_s), u"1 upcoming meeting"_s);
        QCOMPARE(countOf(*screen, u"Fleet Safety"_s), QString());
        // 2 and not 3: a meeting shared by two workspaces counts once in the total.
        QCOMPARE(screen->findChild<KitText*>(u"allWorkspacesSubtitle"_s)->text(), u"2 upcoming meetings"_s);
        QCOMPARE(screen->findChild<KitText*>(u"welcomeGreeting"_s)->text(), u"Welcome back, Amira"_s);
        QCOMPARE(screen->findChild<KitText*>(u"workspaceCount"_s)->text(), u"4"_s);
        QCOMPARE(screen->searchField(), nullptr);
    }

    // With no company known at all, even the "other workspaces" header is left out, and the rows
    // keep the server's order.
    void noHeadersWithoutCompanies()
    {
        _serve(QJsonArray{workspace(u"w1"_s, u"Board"_s), workspace(u"w2"_s, u"Audit"_s)});
        auto screen = _show();
        QTRY_COMPARE(entryLines(*screen), (QStringList{u"Board"_s, u"Audit"_s}));
        QTRY_COMPARE(screen->findChild<KitText*>(u"allWorkspacesSubtitle"_s)->text(),
                     u"Meetings from every workspace you can access"_s);
    }

    // The two rows sit on either side of the limit: 8 workspaces show no search field, 9 do.
    void searchFromNineWorkspaces_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("search");
        QTest::newRow("8") << 8 << false;
        QTest::newRow("9") << 9 << true;
    }

    void searchFromNineWorkspaces()
    {
        QFETCH(int, count);
        QJsonArray list;
        for (int i = 1; i <= count; ++i)
            list.append(workspace(u"w%1"_s.arg(i), u"ws-%1"_s.arg(i), u"Committee %1"_s.arg(i)));
        _serve(list);
        auto screen = _show();
        QTRY_COMPARE(entryLines(*screen).size(), count);
        QTEST(screen->searchField() != nullptr, "search");
        // In the row with 8 workspaces there is nothing to type into, so the test ends here.
        if (!screen->searchField())
            return;
        // The display name and the name both match, ignoring case and surrounding spaces.
        QLineEdit* field = screen->searchField()->field();
        // Clears the field first, as typing would otherwise add to the previous search. Key events
        // are used so that the field reacts as it does to a user.
        const auto type = [field](const QString& text) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        };
        // Found through the display name "Committee 9", although the line read back is the name
        // "ws-9".
        type(u"  COMMITTEE 9 "_s);
        QCOMPARE(entryLines(*screen), QStringList{u"ws-9"_s});
        type(u"ws-3"_s);
        QCOMPARE(entryLines(*screen), QStringList{u"ws-3"_s});
        // With no match the whole body is replaced, so its name is checked instead of an empty
        // list of rows.
        type(u"nothing like it"_s);
        QCOMPARE(screen->body()->objectName(), u"workspacesNoMatch"_s);
        // The count is of all workspaces, not of the matching ones.
        QCOMPARE(screen->findChild<KitText*>(u"workspaceCount"_s)->text(), QString::number(count));
    }

    // An empty row name stands for the card of all workspaces; the same empty text is then the
    // expected selection.
    void choosing_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("a workspace") << u"Audit"_s;
        QTest::newRow("all workspaces") << QString();
    }

    void choosing()
    {
        QFETCH(QString, row);
        _grouped();
        ProviderScope& scope = *_member->scope;
        // Both selections start filled, so the test shows that a choice overwrites the workspace
        // and clears the company, and not merely that they were empty from the start.
        scope.read(selectedCompanyProvider.notifier).set(u"co-n"_s);
        scope.read(selectedWorkspaceProvider.notifier).set(u"Board"_s);
        std::shared_ptr<AppRouter> router = scope.read(routerProvider);
        router->go(u"/welcome"_s);
        QCOMPARE(router->location(), u"/welcome"_s);
        auto screen = _show();
        // The click below uses the row's pointer directly, so the row must exist first.
        QTRY_VERIFY(rowOf(*screen, u"Audit"_s));
        QTest::mouseClick(row.isEmpty() ? screen->allWorkspacesCard() : rowOf(*screen, row), Qt::LeftButton);
        QCOMPARE(scope.read(selectedWorkspaceProvider), row);
        QCOMPARE(scope.read(selectedCompanyProvider), std::nullopt);
        QCOMPARE(router->location(), u"/"_s);
        // A stack of one entry means the welcome page was replaced, not left underneath to go back
        // to.
        QCOMPARE(router->stack().size(), 1);
    }

    void allWorkspacesWhileLoading()
    {
        _grouped();
        // The list request stays open, which keeps the screen in its loading state. The card must
        // work all the same, since it needs no list.
        _member->server.setFault("GET", kMine, RouteFault::neverAnswer());
        auto screen = _show();
        QCOMPARE(screen->body()->objectName(), u"workspacesLoading"_s);
        QTest::mouseClick(screen->allWorkspacesCard(), Qt::LeftButton);
        QCOMPARE(_member->scope->read(routerProvider)->location(), u"/"_s);
    }

    void retryFetchesAgain()
    {
        _grouped();
        // The fault is used up by the first request, so the retry reaches the normal route.
        _member->server.setFault("GET", kMine, RouteFault::withStatus(404).times(1));
        auto screen = _show();
        QTRY_COMPARE(screen->body()->objectName(), u"workspacesError"_s);
        auto* retry = screen->findChild<QPushButton*>(u"workspacesRetry"_s);
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        // 7 lines are 4 workspaces and 3 headers.
        QTRY_COMPARE(entryLines(*screen).size(), 7);
        // One request for the first load and one for the click: the screen must not have retried
        // by itself.
        QCOMPARE(_member->server.requests("GET", kMine).size(), 2);
    }

    void screenshots_data() { addAppearanceRows(); }

    // "/welcome" grouped, empty and failed, in English and Arabic, light and dark.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Setting the language is a task, so it is waited for; language and theme are both in
        // place before a screen is built.
        waitTask(_member->scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const QString& state : {u"grouped"_s, u"empty"_s, u"error"_s}) {
            // Each pass starts from the full set of routes and then changes only the workspace
            // list, so the order of states does not matter.
            _grouped();
            if (state == u"empty")
                _member->server.routeJson("GET", kMine, QJsonArray{}, 200, TestOrgServer::Auth::Bearer);
            if (state == u"error")
                _member->server.setFault("GET", kMine, RouteFault::withStatus(404));
            // The scope is shared by the three passes. Without this the provider could still hold
            // the list from the pass before.
            _member->scope->invalidate(myWorkspacesProvider);
            auto screen = _show(760, 860);
            QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
            QCOMPARE(screen->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            const QString expected = state == u"grouped" ? u"workspaceEntries"_s
                                     : state == u"empty" ? u"workspacesEmpty"_s
                                                         : u"workspacesError"_s;
            QTRY_COMPARE(screen->body()->objectName(), expected);
            // The counts arrive separately from the rows; waiting for one keeps them from being
            // absent in the picture.
            if (state == u"grouped")
                QTRY_COMPARE(countOf(*screen, u"Board"_s).isEmpty(), false);
            QTest::qWait(50);
            QVERIFY(screen->grab().save(
                screenshotPath(u"welcome_"_s + state + u'_' + appearanceName(dark, arabic))));
            // Faults stay on the server until cleared, so a failing list must not be left behind
            // for later requests.
            _member->server.clearFaults();
        }
    }
};

QTEST_MAIN(WorkspaceSelectScreenTest)
#include "tst_workspace_select_screen.moc"
