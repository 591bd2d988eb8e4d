/*
 * Shows locations as widgets in two ways: a RouterView follows an AppRouter over simple labels,
 * and the pages of appRoutes() are built, checked and saved as pictures. The router holds the
 * locations, while the view adds pages pushed straight onto it, which the router's stack does not
 * list. Each test reads its providers from one ProviderScope, made in init and dropped in cleanup.
 * Screen name, language and theme are reached through static calls and outlive that scope, so init
 * and cleanup also set them back.
 */
#include "core/config/shared_preferences_provider.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/util/app_assets.h"
#include "core/util/screen_tracker.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/placeholder_page.h"
#include "features/auth/ui/login_screen.h"
#include "features/live_workspace/ui/guest_meeting_shell.h"
#include "features/rooms/ui/room_pairing_screen.h"
#include "features/splash/ui/splash_screen.h"
#include "router/app_router.h"
#include "router/app_routes.h"
#include "router/not_found_page.h"
#include "router/route_paths.h"
#include "router/router_view.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Size given to each page before it is shown, so the pictures share one format in all appearances.
constexpr int kWidth = 480;
constexpr int kHeight = 640;

// A page that says which location it stands for.
QList<AppRoute> labelledPages(const QStringList& paths)
{
    // The builder captures path by value because it runs long after the loop variable is gone.
    QList<AppRoute> routes;
    for (const QString& path : paths)
        routes << AppRoute{path, [path](ProviderScope&) -> QWidget* { return new QLabel(path); }};
    return routes;
}

// Gives an empty string for null or for a widget that is no QLabel, so a comparison with a path
// fails cleanly instead of reading through a null pointer.
QString shownPath(const QWidget* page)
{
    auto* label = qobject_cast<const QLabel*>(page);
    return label ? label->text() : QString();
}

AsyncValue<AuthState> signedOut()
{
    return AsyncValue<AuthState>::data(AuthState::signedOut());
}

} // namespace

// The root navigator over the router, and the application's pages as a person sees them.
class RoutePagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    // Declared after _folder, so destruction takes the scope first and the folder with its
    // preferences file after it.
    std::unique_ptr<ProviderScope> _scope;

private Q_SLOTS:
    // Runs before each test and before each data row of pages(). The file path is the same every
    // time, since the folder lives as long as the test object.
    void init()
    {
        ScreenTracker::reset();
        auto preferences = std::make_shared<PreferenceStore>(_folder.filePath(u"prefs.ini"_s));
        std::vector<ProviderOverride> overrides;
        // Puts the store in the temporary folder in place of the provider's own value, so whatever
        // reads this provider in the scope works on the test's file.
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        _scope = std::make_unique<ProviderScope>(std::move(overrides));
    }

    void cleanup()
    {
        _scope.reset();
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    // The list has no page for /, and needs none: signed out, go("/") already ends on /login. The
    // view is made after that and has to show the router's present location at once.
    void navigatorShowsTheRoutersLocations()
    {
        auto router = std::make_shared<AppRouter>(labelledPages({u"/login"_s, u"/room-pairing"_s}));
        router->setSession(signedOut());
        router->go(u"/"_s);
        RouterView view(*_scope, router);
        QCOMPARE(shownPath(view.top()), u"/login"_s);
        QCOMPARE(ScreenTracker::current(), u"/login"_s);
        QVERIFY(!view.canPop());

        router->push(u"/room-pairing"_s);
        QCOMPARE(shownPath(view.top()), u"/room-pairing"_s);
        QCOMPARE(ScreenTracker::current(), u"/room-pairing"_s);
        // widget(0) is the bottom page, sign-in. The QPointer turns null if that page is deleted,
        // so the comparison after the pop fails if the view built a new one.
        QPointer<QWidget> signIn = view.widget(0);
        QVERIFY(view.canPop());
        // The pop is made on the view, yet the router's location changes with it: a page that
        // stands for a location is popped through the router.
        view.pop();
        QCOMPARE(router->location(), u"/login"_s);
        // The page below was kept, not made again.
        QCOMPARE(view.top(), signIn.data());
        QCOMPARE(ScreenTracker::current(), u"/login"_s);
    }

    void pushedPagesSitOnTopUntilTheLocationChanges()
    {
        auto router = std::make_shared<AppRouter>(labelledPages({u"/login"_s, u"/"_s, u"/welcome"_s}));
        // Status is all the redirect needs here. A member may stay on both /welcome and /, so
        // neither go below is turned elsewhere.
        AuthState member;
        member.status = AuthStatus::authenticated;
        router->setSession(AsyncValue<AuthState>::data(member));
        router->go(u"/welcome"_s);
        RouterView view(*_scope, router);

        auto* named = new QLabel(u"call"_s);
        // The property carries the name given to ScreenTracker; a location's page is tracked by
        // its path instead.
        named->setProperty(RouterView::kPageNameProperty, u"CallScreen"_s);
        view.push(named);
        QCOMPARE(view.top(), named);
        QCOMPARE(ScreenTracker::current(), u"CallScreen"_s);
        QPointer<QWidget> unnamed = new QLabel(u"note"_s);
        view.push(unnamed);
        // A page without a name leaves the current screen's name as it is.
        QCOMPARE(ScreenTracker::current(), u"CallScreen"_s);
        view.pop();
        QCOMPARE(view.top(), named);
        // Retried while events run, since the popped page may be deleted later than the pop
        // itself.
        QTRY_VERIFY(!unnamed);
        // A pushed page deleted by anything else goes from the stack at once: the page below shows and
        // a later pop does not reach the deleted one.
        auto* closesItself = new QLabel(u"vote"_s);
        closesItself->setProperty(RouterView::kPageNameProperty, u"LiveVoteScreen"_s);
        view.push(closesItself);
        // The two are named and closesItself. The popped note no longer counts, and neither does
        // the page of /welcome underneath.
        QCOMPARE(view.pushedCount(), 2);
        delete closesItself;
        QCOMPARE(view.pushedCount(), 1);
        QCOMPARE(view.top(), named);
        QCOMPARE(ScreenTracker::current(), u"CallScreen"_s);

        QPointer<QWidget> stays = named;
        // A new location clears what was pushed over the old one, so the call page goes although
        // nobody popped it.
        router->go(u"/"_s);
        QCOMPARE(view.pushedCount(), 0);
        QCOMPARE(shownPath(view.top()), u"/"_s);
        QCOMPARE(ScreenTracker::current(), u"/"_s);
        QTRY_VERIFY(!stays);
    }

    void unknownLocationShowsNotFound()
    {
        auto router = std::make_shared<AppRouter>(labelledPages({u"/"_s}));
        // The session must be a member's: signed out, /nowhere would be redirected to /login and
        // the not-found page would not appear.
        AuthState member;
        member.status = AuthStatus::authenticated;
        router->setSession(AsyncValue<AuthState>::data(member));
        router->go(u"/nowhere"_s);
        RouterView view(*_scope, router);
        auto* page = qobject_cast<NotFoundPage*>(view.top());
        QVERIFY(page);
        QCOMPARE(page->location(), u"/nowhere"_s);
    }

    void roomPairingLeadsBackToSignIn()
    {
        const QList<AppRoute> routes = appRoutes();
        std::shared_ptr<AppRouter> router = _scope->read(routerProvider);
        // Signed out once the restore without a keyring has failed.
        QTRY_COMPARE(router->location(), u"/login"_s);
        // The scope's own router is used, not one made here, because the page's back button has to
        // find the same router through the scope.
        router->push(u"/room-pairing"_s);
        // Built outside any view and owned by the unique_ptr. The click can therefore shorten the
        // stack only by way of the router.
        std::unique_ptr<QWidget> pairing(router->routeFor(u"/room-pairing"_s)->build(*_scope));
        auto* page = qobject_cast<RoomPairingScreen*>(pairing.get());
        QVERIFY(page && page->backButton());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QCOMPARE(router->stack(), QStringList{u"/login"_s});
        // Guards the size of the application's route list, so adding or removing a route means
        // changing this number too.
        QCOMPARE(routes.size(), 7);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // The name reads the same in both languages, so the Arabic column repeats it. An empty
        // Arabic column would ask for the isolated English form instead.
        QTest::newRow("splash") << u"/splash"_s << u"Quorvel"_s << u"Quorvel"_s;
        QTest::newRow("login") << u"/login"_s << u"Sign In"_s << u"تسجيل الدخول"_s;
        QTest::newRow("guest meeting") << u"/guest-meeting"_s << u"Loading"_s << u"جارٍ التحميل"_s;
    }

    // Every route's page in English and Arabic, light and dark, written as pictures to look at.
    void pages()
    {
        // Each row is built four times, light and dark in English and Arabic, which makes twelve
        // pictures for the three rows.
        QFETCH(QString, path);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        // Points into routes, so that list has to stay alive until the loops below are done.
        const AppRoute* route = nullptr;
        const QList<AppRoute> routes = appRoutes();
        for (const AppRoute& r : routes) {
            if (r.path == path)
                route = &r;
        }
        QVERIFY(route);
        for (const bool dark : {false, true}) {
            for (const bool inArabic : {false, true}) {
                // Waited for before the page is built, so its texts and layout direction come from
                // the chosen language. The theme is applied ahead of the build as well.
                waitTask(_scope->read(localeControllerProvider.notifier)
                             .set(inArabic ? AppLanguage::arabic : AppLanguage::english));
                AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
                std::unique_ptr<QWidget> page(route->build(*_scope));
                page->resize(kWidth, kHeight);
                page->show();
                QVERIFY(QTest::qWaitForWindowExposed(page.get()));
                QCOMPARE(page->layoutDirection(), inArabic ? Qt::RightToLeft : Qt::LeftToRight);
                QVERIFY(testing::expectAccessible(page.get()));
                // Qt gives keyboard focus to widgets of the active window, so activation is
                // awaited before the tab order is checked.
                QVERIFY(QTest::qWaitForWindowActive(page.get()));
                QVERIFY(testing::expectTabOrderFollowsLayout(page.get()));
                // English shown on an Arabic page comes isolated, reading left to right there.
                const QString expected = !inArabic          ? english
                                         : arabic.isEmpty() ? ComposedText::isolate(english)
                                                            : arabic;
                // The page's type selects its checks. A page that is none of the three named types
                // must be a placeholder, so a row for another real screen needs its own branch.
                if (auto* splash = qobject_cast<SplashScreen*>(page.get())) {
                    QVERIFY(splash->hasIcon());
                    QCOMPARE(splash->icon()->height(), SplashScreen::kIconHeight);
                    QCOMPARE(splash->icon()->pixmap().height(), SplashScreen::iconDecodeHeight());
                    // Every density step has its copy made: no first frame decodes the large source.
                    for (int h = SplashScreen::kIconHeight; h <= SplashScreen::kIconDecodeHeight;
                         h += SplashScreen::kIconHeight) {
                        const QString copy = AppAssets::path(
                            AppAssets::preparedPngName(QString::fromLatin1(SplashScreen::kIconAsset), h));
                        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
                    }
                    QCOMPARE(splash->title()->text(), expected);
                } else if (auto* login = qobject_cast<LoginScreen*>(page.get())) {
                    // The real sign-in screen, no stand-in.
                    QCOMPARE(login->signInButton()->accessibleName(), expected);
                    QVERIFY(!page->findChild<PlaceholderPage*>());
                } else if (auto* guest = qobject_cast<GuestMeetingShell*>(page.get())) {
                    // Without a guest session there is no meeting: a spinner until the sign-out.
                    QVERIFY(!guest->workspace());
                    // Looked up by object name, so renaming the spinner in the shell breaks this
                    // line.
                    auto* spinner = guest->findChild<QWidget*>(u"guestMeetingSpinner"_s);
                    QVERIFY(spinner);
                    QCOMPARE(spinner->accessibleName(), expected);
                } else {
                    auto* placeholder = qobject_cast<PlaceholderPage*>(page.get());
                    QVERIFY(placeholder);
                    QCOMPARE(placeholder->title(), expected);
                    QVERIFY(!placeholder->note().isEmpty());
                }
                const QImage image = page->grab().toImage();
                // The page's own background, not a transparent or foreign one.
                QCOMPARE(QColor(image.pixel(2, 2)), AppTheme::appBackground());
                // Turns the path into a file name: /guest-meeting loses its slash and becomes
                // guest_meeting, saved under route_guest_meeting_ and the appearance. For /
                // nothing is left, and home stands in.
                QString name = path.mid(1);
                name.replace(u'-', u'_');
                QVERIFY(image.save(screenshotPath(u"route_"_s + (name.isEmpty() ? u"home"_s : name) + u'_' +
                                                  appearanceName(dark, inArabic))));
            }
        }
    }
};

QTEST_MAIN(RoutePagesTest)
#include "tst_route_pages.moc"
