/*
 * Tests the home shell as the bottom page of a PageStack, with its data scripted on a test server.
 * A test first calls _serve() to script settings, unread count, workspaces and companies, then
 * _open() to build and show the shell, and then drives it by clicks, resizing or direct calls.
 * Much of what it checks arrives by request after opening, so such checks are retried until they
 * hold. The member scope is made anew for each row and has to outlive the window, which fixes the
 * order of clean-up.
 */
#include "app/home/content_navigator.h"
#include "app/home/home_bars.h"
#include "app/home/home_drawer.h"
#include "app/home/home_navigation.h"
#include "app/home/home_shell.h"
#include "app/home/home_side_nav.h"
#include "app/home/sign_out_dialog.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_dialog_frame.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/page_stack.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/realtime/settings_realtime_sync.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_watcher.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/ui/notifications_screen.h"
#include "features/organisation/ui/company_switcher.h"
#include "features/profile/ui/brand_user_header.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"
#include "support/text_contrast.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The quick meeting switch stands beside the mobileFeatures object, not in it. A feature left out
// counts as on: with an empty object the chats tile is still shown.
QJsonObject settingsWith(const QJsonObject& features, bool quickMeetings = true)
{
    return {{u"enableQuickMeeting"_s, quickMeetings}, {u"mobileFeatures"_s, features}};
}

// One entry of the companies reply, which is keyed by workspace id. The short name may stay empty,
// and the full name then has to serve.
QJsonObject company(const QString& id, const QString& name, const QString& shortName = {})
{
    return {{u"companyId"_s, id}, {u"nameEn"_s, name}, {u"shortName"_s, shortName}};
}

// Accepts null, so a widget that was never built and one that is hidden both count as not shown.
// Visibility is judged up to the window, whatever the state of the window itself.
bool shown(QWidget* w)
{
    return w && w->isVisibleTo(w->window());
}

} // namespace

// The home shell in a window: the layouts on both sides of 600 pixels, the side navigation and its
// content area, the drawer, the bars with their badges, the company switcher and sign-out.
class HomeShellTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MemberScope> _member;
    // Holds the shell as its bottom page. Declared after _member, so that it is destroyed first.
    std::unique_ptr<PageStack> _window;
    // Not owned here: it belongs to _window and is valid only while that exists.
    HomeShell* _shell = nullptr;

    // Scripts the replies the shell needs and has to run before _open(), since the shell begins
    // asking once it is built. The workspace ids w1 and w2 are the keys under which a test hands
    // over companies.
    void _serve(const QJsonObject& settings = settingsWith({}), int unread = 0,
                const QJsonObject& companies = {})
    {
        TestOrgServer& s = _member->server;
        s.routeJson("GET", u"/api/general-settings"_s, settings);
        s.routeJson("GET", u"/api/notifications"_s, QJsonObject{{u"unreadCount"_s, unread}});
        s.routeJson("GET", u"/api/workspaces/mine"_s,
                    QJsonArray{QJsonObject{{u"id"_s, u"w1"_s}, {u"name"_s, u"Board"_s}},
                               QJsonObject{{u"id"_s, u"w2"_s}, {u"name"_s, u"Fleet"_s}}});
        s.routeJson("POST", u"/api/org-structure/workspace-companies"_s,
                    QJsonObject{{u"companies"_s, companies}});
    }

    // The shell at the bottom of a navigator, as the root navigator holds it.
    void _open(int width = 1100, int height = 760)
    {
        _shell = new HomeShell(*_member->scope);
        _window = std::make_unique<PageStack>(_shell);
        _window->resize(width, height);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    // Searches below the shell only and gives null if the current layout has no such widget. The
    // company switcher is therefore looked up through _window instead.
    template <class T = QWidget> T* _find(const QString& name) const { return _shell->findChild<T*>(name); }

    // Sections go by their number, such as "0" or "3", and side screens by name, such as "chats".
    // Usable only in the wide layout, because the narrow one has no side navigation.
    NavTile* _tile(const QString& name) const { return _shell->sideNav()->tile(name); }

    void _settle()
    {
        // The content area reports its depth from the event loop.
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        _member =
            std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s), std::vector<ProviderOverride>{});
    }

    // The window goes first, because the shell in it was built on the member's scope; the other
    // order would leave a living shell with a destroyed scope. The pointer is cleared too, as it
    // would otherwise point at a deleted shell.
    void cleanup()
    {
        _window.reset();
        _shell = nullptr;
        _member.reset();
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two rows sit directly on either side of the limit: 599 is still narrow, 600 already
        // wide.
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
    }

    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        _serve();
        _open(wide ? 900 : 400);
        _shell->goTab(home::resolutionsSection);
        _window->resize(width, 700);
        QTRY_COMPARE(_shell->isWideLayout(), wide);
        // The parts of the other layout must not exist at all, rather than be hidden: side
        // navigation and content area only when wide, the bottom bar only when narrow.
        QCOMPARE(_shell->sideNav() != nullptr, wide);
        QCOMPARE(_shell->contentNavigator() != nullptr, wide);
        QCOMPARE(_find(u"bottomBar"_s) != nullptr, !wide);
        // The section survives the change of layout.
        QCOMPARE(_shell->selectedSection(), int(home::resolutionsSection));
        // The shell keeps the meeting-notification client and the settings refresh alive.
        QVERIFY(_member->scope->container().exists(meetingRealtimeServiceProvider));
        QVERIFY(_member->scope->container().exists(settingsRealtimeSyncProvider));
    }

    void messagingSwitchHidesChatsAndCalls()
    {
        _serve(settingsWith({{u"messaging"_s, false}}));
        _open();
        // Retried because the settings come from the server after the shell is up. Once the chats
        // tile is gone the same reply covers calls, and the actions tile shows that only messaging
        // entries are affected.
        QTRY_VERIFY(!shown(_tile(u"chats"_s)));
        QVERIFY(!shown(_tile(u"calls"_s)));
        QVERIFY(shown(_tile(u"actions"_s)));
        QVERIFY(!shown(_find(u"topBarChats"_s)));
        _window->resize(420, 760);
        QTRY_VERIFY(!_shell->isWideLayout());
        QVERIFY(!shown(_find(u"topBarChats"_s)));
        _shell->openDrawer();
        // In the drawer a switched-off feature has no entry, so the lookup gives null and needs no
        // test for visibility.
        QVERIFY(!_shell->drawer()->entry(u"chats"_s));
        QVERIFY(!_shell->drawer()->entry(u"calls"_s));
        QVERIFY(_shell->drawer()->entry(u"actions"_s));
    }

    // Side screens replace one another instead of piling up: Chats followed by Calls leaves a
    // depth of 2, the section's page and Calls, not 3. Only one tile is highlighted at a time, the
    // side screen's while one is open and otherwise the section's.
    void sideScreensInTheContentArea()
    {
        _serve();
        _open();
        QTRY_VERIFY(shown(_tile(u"chats"_s)));
        QVERIFY(_tile(u"0"_s)->isSelected());
        QTest::mouseClick(_tile(u"chats"_s), Qt::LeftButton);
        QTest::mouseClick(_tile(u"calls"_s), Qt::LeftButton);
        _settle();
        // The section's page and Calls; Calls highlighted.
        QCOMPARE(_shell->contentNavigator()->depth(), 2);
        QCOMPARE(_shell->contentNavigator()->top()->objectName(), u"callsScreen"_s);
        QVERIFY(_tile(u"calls"_s)->isSelected());
        QVERIFY(!_tile(u"chats"_s)->isSelected());
        QVERIFY(!_tile(u"0"_s)->isSelected());

        // A section drops the side screen.
        QTest::mouseClick(_tile(u"3"_s), Qt::LeftButton);
        _settle();
        QCOMPARE(_shell->contentNavigator()->depth(), 1);
        // An empty name means that no side screen is open.
        QCOMPARE(_shell->openSideScreen(), QString());
        QVERIFY(_tile(u"3"_s)->isSelected());
        QVERIFY(!_tile(u"calls"_s)->isSelected());
        QCOMPARE(_shell->contentNavigator()->top()->objectName(), u"tabView_3"_s);
    }

    void backClosesTheSideScreen()
    {
        _serve();
        _open();
        QTest::mouseClick(_tile(u"help"_s), Qt::LeftButton);
        _settle();
        auto* page = qobject_cast<PageScaffold*>(_shell->contentNavigator()->top());
        QVERIFY(page);
        // Waits for the button, since the content area reports its depth only from the event loop.
        QTRY_VERIFY(page->backButton()->isVisible());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        _settle();
        QCOMPARE(_shell->contentNavigator()->depth(), 1);
        QCOMPARE(_shell->openSideScreen(), QString());
        QVERIFY(_tile(u"0"_s)->isSelected());
        QVERIFY(!_tile(u"help"_s)->isSelected());

        // A back request closes a page opened in the content area, and only then.
        _shell->goScreen(u"actions"_s);
        _settle();
        // The result tells whether the request was used up. The first call closes the Actions page
        // and returns true; the second finds a depth of 1, leaves it alone and returns false.
        QVERIFY(_shell->handleBack());
        _settle();
        QCOMPARE(_shell->contentNavigator()->depth(), 1);
        QVERIFY(!_shell->handleBack());
        QVERIFY(_tile(u"0"_s)->isSelected());
    }

    // The section outlives the change to the narrow layout but the side screen does not. A window
    // depth of 1 shows that the document centre was not turned into a full page above the shell
    // either.
    void wideToNarrowDropsTheSideScreen()
    {
        _serve();
        _open();
        _shell->goTab(home::surveysSection);
        _shell->goScreen(u"doccenter"_s);
        _window->resize(500, 760);
        QTRY_VERIFY(!_shell->isWideLayout());
        QCOMPARE(_shell->openSideScreen(), QString());
        QVERIFY(_find(u"surveysScreen"_s));
        QCOMPARE(_window->depth(), 1);
    }

    void floatingButtons_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("ask");
        QTest::newRow("both") << true << true;
        QTest::newRow("quick only") << true << false;
        QTest::newRow("co-pilot only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void floatingButtons()
    {
        QFETCH(bool, quick);
        QFETCH(bool, ask);
        _serve(settingsWith({{u"askQuorvel"_s, ask}}, quick));
        _open();
        // The two switches come from different places in the settings: quick meetings from
        // enableQuickMeeting, the other button from mobileFeatures.
        QTRY_COMPARE(shown(_find(u"quickMeetingButton"_s)), quick);
        QTRY_COMPARE(shown(_find(u"askQuorvelButton"_s)), ask);
        QCOMPARE(shown(_find(u"homeFab"_s)), quick || ask);
        // The order can be compared only when both buttons are there: quick meeting above, so its
        // y is the smaller one.
        if (quick && ask) {
            QVERIFY(_find(u"quickMeetingButton"_s)->mapTo(_shell, QPoint()).y() <
                    _find(u"askQuorvelButton"_s)->mapTo(_shell, QPoint()).y());
        }
        // Only the Meetings section has them.
        _shell->goTab(home::announcementsSection);
        _settle();
        // Accepts both outcomes, the buttons' container being gone or merely hidden.
        QVERIFY(!_find(u"homeFab"_s) || !shown(_find(u"homeFab"_s)));
    }

    // In the drawer, sign-out takes effect with the click and no dialog may appear, unlike the
    // button in the top bar, which asks first.
    void drawerSignsOutWithoutAsking()
    {
        _serve();
        _open(420);
        QVERIFY(!_shell->isWideLayout());
        QTest::mouseClick(_find<QToolButton>(u"appBarMenu"_s), Qt::LeftButton);
        QVERIFY(_shell->drawer()->isOpen());
        QVERIFY(_shell->drawer()->entry(u"notifications"_s));
        QTest::mouseClick(_shell->drawer()->entry(u"signOut"_s), Qt::LeftButton);
        QTRY_VERIFY(!_member->signedIn());
        QVERIFY(!_shell->findChild<SignOutDialog*>());
    }

    // In the narrow layout there is no content area, so an entry opens above the shell on the
    // window's own stack: depth 2, with the drawer closed behind it.
    void drawerEntriesOpenFullPages()
    {
        _serve();
        _open(420);
        _shell->openDrawer();
        QTest::mouseClick(_shell->drawer()->entry(u"doccenter"_s), Qt::LeftButton);
        QVERIFY(!_shell->drawer()->isOpen());
        QCOMPARE(_window->depth(), 2);
        QCOMPARE(_window->top()->objectName(), u"documentCenterScreen"_s);
    }

    void topBarAsksBeforeSigningOut()
    {
        _serve();
        _open();
        QTest::mouseClick(_find<QToolButton>(u"topBarSignOut"_s), Qt::LeftButton);
        auto* dialog = _shell->findChild<SignOutDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // It stands out from the page: outlined, over the dimmed window, its two buttons of one height.
        QVERIFY(KitDialogFrame::outlineOf(dialog));
        QVERIFY(KitDialogFrame::backdropOf(dialog) && KitDialogFrame::backdropOf(dialog)->isVisible());
        QCOMPARE(dialog->signOutButton()->height(), dialog->cancelButton()->height());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Gives a sign-out started by mistake time to show before the session is checked.
        QTest::qWait(50);
        QVERIFY(_member->signedIn());

        QTest::mouseClick(_find<QToolButton>(u"topBarSignOut"_s), Qt::LeftButton);
        // The lookup is part of the retried condition, so a cancelled dialog that is hidden but
        // not yet deleted does not end the wait.
        QTRY_VERIFY((dialog = _shell->findChild<SignOutDialog*>()) && dialog->isVisible());
        QTest::mouseClick(dialog->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(!_member->signedIn());
    }

    // "My Profile" in the top bar is a button that opens the profile, not a toggle that does nothing.
    void profileButtonOpensTheProfile()
    {
        _serve();
        _open();
        auto* profile = _find<QToolButton>(u"topBarProfile"_s);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(profile);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(!iface->state().checkable);
        QCOMPARE(iface->text(QAccessible::Name), u"My Profile"_s);
        // Pressed through the accessibility interface, as a screen reader would do it, and not by
        // a mouse click.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(_shell->selectedSection(), int(home::profileSection));
    }

    void badges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("1") << 1 << u"1"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        // 99 is the last number written out; from 100 on the label stays "99+". A count of 0 gives
        // an empty label and a hidden badge.
        QTest::newRow("100") << 100 << u"99+"_s;
    }

    void badges()
    {
        QFETCH(int, count);
        QFETCH(QString, label);
        _serve(settingsWith({}), count);
        _open();
        auto* bell = _find<NotifBell>(u"notificationBell"_s);
        QVERIFY(bell);
        QTRY_COMPARE(bell->badge()->label(), label);
        QCOMPARE(bell->badge()->isVisible(), !label.isEmpty());
        const std::shared_ptr<MessagingWatcher> watcher = _member->scope->read(messagingWatcherProvider);
        // The two badges have separate sources: the bell's count comes from the server, the chat
        // count from this watcher. The signal is sent by hand, and its effect is there when the
        // call returns, so the label needs no retry.
        emit watcher->unreadCountChanged(count);
        auto* chatBadge = _find<QToolButton>(u"topBarChats"_s)->findChild<CountBadge*>();
        QCOMPARE(chatBadge->label(), label);
    }

    // The count reads on the badge's red in both appearances (the pale red of the dark one included).
    void unreadBadgeReadsInBothAppearances()
    {
        for (const bool dark : {false, true}) {
            AppTheme::setDark(dark);
            QToolButton button;
            button.resize(40, 40);
            auto* badge = new CountBadge(&button);
            const auto drawn = [badge](int count) {
                badge->setCount(count);
                // Fixes the size after the count is set, so both pictures match pixel for pixel
                // whatever size the count asks for. Dropping transparency by the format conversion
                // below keeps the colours comparable.
                badge->resize(QSize(24, 16));
                return badge->grab().toImage().convertToFormat(QImage::Format_RGB32);
            };
            const QImage withCount = drawn(8);
            const QImage fillOnly = drawn(0);
            const double ratio = drawnTextContrast(withCount, fillOnly);
            // On failure the measured ratio is printed, which shows how far off the colours are.
            QVERIFY2(ratio >= KitPalette::kTextContrast, qPrintable(QString::number(ratio)));
        }
        AppTheme::setDark(false);
    }

    void bellRefreshesAfterItsPageCloses()
    {
        _serve(settingsWith({}), 3);
        _open();
        auto* bell = _find<NotifBell>(u"notificationBell"_s);
        QTRY_COMPARE(bell->badge()->label(), u"3"_s);
        QTest::mouseClick(bell, Qt::LeftButton);
        auto* page = qobject_cast<NotificationsScreen*>(_shell->contentNavigator()->top());
        QVERIFY(page);
        // The server's count changes from 3 to 5 while the page is open, so the bell can show 5
        // only if it asks again after the page has closed.
        _member->server.routeJson("GET", u"/api/notifications"_s, QJsonObject{{u"unreadCount"_s, 5}});
        QTest::qWait(30);
        // The page loads its list; the count is not asked for again while it is open.
        const QList<RecordedRequest> reads = _member->server.requests("GET", u"/api/notifications"_s);
        // The page and the bell read the same address. Requests for the count are told apart by a
        // page size of 1, and just the one made at the start may be there.
        QCOMPARE(
            std::count_if(reads.cbegin(), reads.cend(),
                          [](const RecordedRequest& r) { return r.queryValue(u"pageSize"_s) == u"1"_s; }),
            1);
        QTRY_VERIFY(page->backButton()->isVisible());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        bell = _find<NotifBell>(u"notificationBell"_s);
        QTRY_COMPARE(bell->badge()->label(), u"5"_s);
    }

    void switcherSetsTheCompanyOfTheNextRequest()
    {
        // The short name of w1 differs from its full name and that of w2 equals it, which serves
        // the two ways of showing a company tested below.
        _serve(settingsWith({}), 0,
               {{u"w1"_s, company(u"co-n"_s, u"Northwind Holdings"_s, u"NWH"_s)},
                {u"w2"_s, company(u"co-f"_s, u"Fleet Services"_s, u"Fleet Services"_s)}});
        _open();
        ProviderScope& scope = *_member->scope;
        // The workspace is selected by name and leads to the card in steps: "Board" is w1, w1
        // belongs to co-n, and its short name is "NWH". With the selection cleared the card falls
        // back to "All companies".
        scope.read(selectedWorkspaceProvider.notifier).set(u"Board"_s);
        QTRY_VERIFY(_shell->sideNav()->companyCard());
        QCOMPARE(_find<KitText>(u"companyCardName"_s)->text(), u"NWH"_s);
        scope.read(selectedWorkspaceProvider.notifier).set(QString());
        QTRY_COMPARE(_find<KitText>(u"companyCardName"_s)->text(), u"All companies"_s);

        _shell->openCompanySwitcher();
        auto* sheet = _window->findChild<CompanySwitcherSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        // A sheet as the others: over a dimmed window, at most 70 % of its height.
        KitModalSheet* modal = KitModalSheet::of(sheet);
        QVERIFY(modal && modal->geometry() == _window->rect());
        // The limit is cut down to a whole number, and one more pixel is allowed for rounding in
        // the layout.
        QVERIFY(modal->panel()->height() <=
                int(_window->height() * CompanySwitcherSheet::kMaxHeightShare) + 1);
        auto* all = sheet->findChild<QAbstractButton*>(u"companyRowAll"_s);
        // No company has been chosen yet, so the row for all of them carries the check mark.
        QVERIFY(all->isChecked());
        QVERIFY(all->findChild<QWidget*>(u"companyRowCheck"_s));
        // A short name equal to the name is not repeated under it.
        auto* fleet = sheet->findChild<QAbstractButton*>(u"companyRow_co-f"_s);
        QVERIFY(!fleet->findChild<KitText*>(u"companyRowSubtitle"_s));
        QTest::mouseClick(fleet, Qt::LeftButton);
        // Choosing a company sets the company and leaves the workspace selection empty; the card
        // then takes its name from the company.
        QCOMPARE(scope.read(selectedCompanyProvider), std::optional(u"co-f"_s));
        QCOMPARE(scope.read(selectedWorkspaceProvider), QString());
        QTRY_COMPARE(_find<KitText>(u"companyCardName"_s)->text(), u"Fleet Services"_s);

        // Forces the count to be read again. The newest request then has to carry the chosen
        // company's id in its header, which shows that the choice reaches the requests made after
        // it.
        scope.invalidate(unreadCountProvider);
        QVERIFY(_member->server.waitForRequest("GET", u"/api/notifications"_s, 2));
        QCOMPARE(_member->server.lastRequest("GET", u"/api/notifications"_s).header("X-Company-Id"), "co-f");
    }

    // Two workspaces of one company leave nothing to switch between, so neither layout offers the
    // choice: no card in the side navigation and no company line in the narrow bar.
    void oneCompanyHasNoCompanyCard()
    {
        _serve(settingsWith({}), 0,
               {{u"w1"_s, company(u"co-n"_s, u"Northwind Holdings"_s)},
                {u"w2"_s, company(u"co-n"_s, u"Northwind Holdings"_s)}});
        _open();
        // The one company still brands the header.
        QTRY_COMPARE(_find<BrandUserHeader>(u"brandUserHeader"_s)->brandTitle(), u"Northwind Holdings"_s);
        QVERIFY(!_shell->sideNav()->companyCard());
        _window->resize(420, 700);
        QTRY_VERIFY(!_shell->isWideLayout());
        QTRY_VERIFY(_find<NarrowAppBar>(u"narrowAppBar"_s));
        QVERIFY(!_find<NarrowAppBar>(u"narrowAppBar"_s)->companyLine());
    }

    void userHeaderFallbacks()
    {
        // Replaces the member made by init(), which is possible only before _open(), while no
        // shell uses the old scope. With no name, and text of spaces alone, the header falls back
        // to "?" and the product name, and the empty mail line is hidden.
        _member = std::make_unique<MemberScope>(memberSession(QString(), u"  "_s, QString()));
        _serve();
        _open();
        auto* header = _find<BrandUserHeader>(u"brandUserHeader"_s);
        QCOMPARE(header->initial(), u"?"_s);
        QCOMPARE(header->brandTitle(), u"Quorvel"_s);
        QVERIFY(!_find<KitText>(u"userEmail"_s)->isVisibleTo(header));
    }

    void screenshots_data() { addAppearanceRows(); }

    // The wide shell, the narrow one with its drawer, the company switcher and the sign-out question.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Changes the language through the locale provider and waits for it to finish, so the
        // shell is built in the language under test. The layout direction checked below follows
        // from it.
        waitTask(_member->scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        _serve(settingsWith({}), 4,
               {{u"w1"_s, company(u"co-n"_s, u"Northwind Holdings"_s, u"NWH"_s)},
                {u"w2"_s, company(u"co-f"_s, u"Northwind Fleet Services"_s, u"NFS"_s)}});
        const QString look = appearanceName(dark, arabic);
        _open(1180, 760);
        QCOMPARE(_shell->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The badge and the company card both depend on replies from the server; waiting for them
        // keeps a half-filled shell out of the picture.
        QTRY_COMPARE(_find<NotifBell>(u"notificationBell"_s)->badge()->label(), u"4"_s);
        QTRY_VERIFY(_shell->sideNav()->companyCard());
        QTest::qWait(50);
        QVERIFY(_window->grab().save(screenshotPath(u"home_wide_"_s + look)));
        // A side menu entry keeps its label at its icon: everything it draws lies at the start side.
        const QList<NavTile*> tiles = _shell->sideNav()->findChildren<NavTile*>();
        QVERIFY(tiles.size() > 2);
        // Takes a tile that is not selected, which the next line makes sure of.
        NavTile* tile = tiles.at(1);
        QVERIFY(!tile->isSelected());
        // Cut out of the window and not grabbed from the tile alone, so that the picture includes
        // what lies behind the tile.
        const QImage image =
            _window->grab(QRect(tile->mapTo(_window.get(), QPoint()), tile->size())).toImage();
        // One pixel near the left edge at half height stands for the background that all others
        // are compared with.
        const QColor background = image.pixelColor(2, image.height() / 2);
        // Starts as an empty range, with the first column past the end and the last before the
        // beginning. If nothing is found, last stays at -1 and the check after the loops fails.
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // Lightness runs from 0 to 255; a difference of more than 60 counts as drawn, so
                // faint shades are passed over.
                if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY(last >= 0);
        // For a tile 240 pixels wide, right to left must begin beyond column 80 and left to right
        // must end before column 160. A label torn away from its icon to the far side breaks the
        // limit.
        if (arabic)
            QVERIFY2(first > image.width() / 3, qPrintable(QString::number(first)));
        else
            QVERIFY2(last < image.width() * 2 / 3, qPrintable(QString::number(last)));
        QVERIFY(expectAccessible(_window.get()));

        _shell->openCompanySwitcher();
        auto* sheet = _window->findChild<CompanySwitcherSheet*>();
        QTest::qWait(50);
        QVERIFY(_window->grab().save(screenshotPath(u"home_company_switcher_"_s + look)));
        QVERIFY(expectAccessible(KitModalSheet::of(sheet)));
        // Closes the sheet so that it does not cover the pictures that follow.
        sheet->reject();

        _shell->confirmSignOut();
        auto* dialog = _shell->findChild<SignOutDialog*>();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The window as a person sees it: dimmed, with the dialog over it.
        QImage seen = _window->grab().toImage();
        QPainter(&seen).drawPixmap(dialog->geometry().topLeft() - _window->geometry().topLeft(),
                                   dialog->grab());
        QVERIFY(seen.save(screenshotPath(u"home_sign_out_dialog_"_s + look)));
        QVERIFY(expectAccessible(dialog));
        dialog->reject();

        _window->resize(420, 760);
        QTRY_VERIFY(!_shell->isWideLayout());
        _shell->openDrawer();
        QTest::qWait(50);
        QVERIFY(_window->grab().save(screenshotPath(u"home_narrow_drawer_"_s + look)));
        // The drawer is closed before the last picture, which shows the narrow layout by itself.
        _shell->drawer()->close();
        QVERIFY(_window->grab().save(screenshotPath(u"home_narrow_"_s + look)));
    }
};

QTEST_MAIN(HomeShellTest)
#include "tst_home_shell.moc"
