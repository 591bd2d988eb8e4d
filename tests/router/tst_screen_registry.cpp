/*
 * Checks the application's filled screenRegistry() against a list of routes, then the behaviour of
 * ScreenRegistry on local instances. A route is a small struct: its type is the key for
 * registration and lookup, its fields are the arguments, and kRoute is the name used in messages.
 * Pages are put on a navigator, sheets are opened over a context widget, and questions return a
 * task with the route's Result. The local instances keep the test routes out of the shared
 * registry, which the first test relies on.
 */
#include "core/state/provider_scope.h"
#include "core/widgets/page_stack.h"
#include "features/actions/actions_routes.h"
#include "features/auth/auth_routes.h"
#include "features/calls/calls_routes.h"
#include "features/guest/guest_routes.h"
#include "features/help/help_routes.h"
#include "features/live/live_routes.h"
#include "features/meetings/meetings_routes.h"
#include "features/notifications/notifications_routes.h"
#include "features/organisation/organisation_routes.h"
#include "features/presence/presence_routes.h"
#include "features/qsign/qsign_routes.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "features/security/security_routes.h"
#include "features/settings/settings_routes.h"
#include "router/screen_registry.h"
#include "support/task_wait.h"

#include <QCoroTimer>
#include <QLabel>
#include <QTest>

#include <typeindex>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Has no Result, as it is used for pages and a sheet but not asked as a question.
struct GreetingRoute {
    static constexpr const char* kRoute = "greeting";
    QString name;
};

// Must stay unregistered in this program: one test expects no sheet for it, and another expects
// the empty answer to its question.
struct NeverRegisteredRoute {
    static constexpr const char* kRoute = "never-registered";
    using Result = int;
};

struct CountRoute {
    static constexpr const char* kRoute = "count";
    using Result = int;
    int from = 0;
};

// A page stack with a page on it, and a widget inside that page to open routes from.
struct Navigator {
    // The order of the two members matters: context takes stack.top() as its parent, so the stack
    // has to exist first. The stack starts at depth 1, and context is deleted with its parent
    // page.
    PageStack stack{new QWidget};
    QWidget* context = new QWidget(stack.top());
};

} // namespace

class TestScreenRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRouteTheFeaturesOpenIsRegistered();
    void pushBuildsThePageWithItsArgumentsOnTheNavigator();
    void nothingIsBuiltWithoutANavigatorOrARoute();
    void scopeFreePagesAndSheetsOpenWithTheirArguments();
    void questionsGiveTheAnswerOrAnEmptyOne();
};

void TestScreenRegistry::everyRouteTheFeaturesOpenIsRegistered()
{
    // Each route some feature opens, and whether it is a page (or part) rather than a sheet.
    struct Case {
        // Shown when the check fails, so the output says which route is lacking.
        const char* name;
        std::type_index type;
        // Chooses the lookup: true asks hasScreen, false asks hasSheet. A route registered as the
        // other kind fails just as a missing one does.
        bool page;
    };
    const Case cases[] = {
        {ActionItemDialogOptions::kRoute, typeid(ActionItemDialogOptions), false},
        {ActionMeetingsRoute::kRoute, typeid(ActionMeetingsRoute), false},
        {AppLockCardRoute::kRoute, typeid(AppLockCardRoute), true},
        {SignAuthorizationRoute::kRoute, typeid(SignAuthorizationRoute), false},
        {CallRoute::kRoute, typeid(CallRoute), true},
        {GuestJoinRoute::kRoute, typeid(GuestJoinRoute), true},
        {MeetGuestRoute::kRoute, typeid(MeetGuestRoute), true},
        {ScheduledCallsRoute::kRoute, typeid(ScheduledCallsRoute), true},
        {HelpHubRoute::kRoute, typeid(HelpHubRoute), true},
        {GuidedTourRoute::kRoute, typeid(GuidedTourRoute), true},
        {LiveWorkspaceRoute::kRoute, typeid(LiveWorkspaceRoute), true},
        {DraftMinutesRoute::kRoute, typeid(DraftMinutesRoute), true},
        {MeetingTranscriptRoute::kRoute, typeid(MeetingTranscriptRoute), true},
        {DiagnosticsRoute::kRoute, typeid(DiagnosticsRoute), true},
        {MeetingDetailRoute::kRoute, typeid(MeetingDetailRoute), true},
        {NotificationsRoute::kRoute, typeid(NotificationsRoute), true},
        {OrganizationChooserRoute::kRoute, typeid(OrganizationChooserRoute), false},
        {AddOrganizationRoute::kRoute, typeid(AddOrganizationRoute), true},
        {CompanySwitcherRoute::kRoute, typeid(CompanySwitcherRoute), false},
        {PresencePickerRoute::kRoute, typeid(PresencePickerRoute), false},
        {UserPresenceDotRoute::kRoute, typeid(UserPresenceDotRoute), true},
        {QualifiedSigningRoute::kRoute, typeid(QualifiedSigningRoute), false},
        {SigningIdentityCardRoute::kRoute, typeid(SigningIdentityCardRoute), true},
        {ReviewPackParams::kRoute, typeid(ReviewPackParams), true},
        {PdfViewerRoute::kRoute, typeid(PdfViewerRoute), true},
        {DocumentVersionsRoute::kRoute, typeid(DocumentVersionsRoute), true},
        {MeetingPackVersionRoute::kRoute, typeid(MeetingPackVersionRoute), false},
        {MeetingSignersRoute::kRoute, typeid(MeetingSignersRoute), false},
        {SecurityRoute::kRoute, typeid(SecurityRoute), true},
        {ChangePasswordRoute::kRoute, typeid(ChangePasswordRoute), true},
        {ProxySettingsRoute::kRoute, typeid(ProxySettingsRoute), true},
    };
    // Nothing is registered in this test, so the shared registry must come filled. A feature that
    // opens a new route should get a row above.
    const ScreenRegistry& registry = screenRegistry();
    for (const Case& c : cases) {
        const bool registered = c.page ? registry.hasScreen(c.type) : registry.hasSheet(c.type);
        QVERIFY2(registered, c.name);
    }
    // The counterpart to the loop: two types known to be unregistered must give false, so a lookup
    // that answers true for everything cannot pass.
    QVERIFY(!registry.hasScreen(typeid(GreetingRoute)));
    QVERIFY(!registry.hasSheet(typeid(NeverRegisteredRoute)));
}

void TestScreenRegistry::pushBuildsThePageWithItsArgumentsOnTheNavigator()
{
    ProviderScope scope;
    ScreenRegistry registry;
    // Records which scope reached the builder. It starts as null, so the comparison below also
    // fails if the builder did not run.
    ProviderScope* seen = nullptr;
    registry.addScreen<GreetingRoute>([&seen](ProviderScope& s, const GreetingRoute& route) {
        seen = &s;
        return new QLabel(u"Hello "_s + route.name);
    });
    Navigator navigator;
    // The navigator is not passed in; push finds it from the context widget, which sits inside the
    // stack's first page. Depth goes from 1 to 2.
    QWidget* page = registry.push(navigator.context, scope, GreetingRoute{u"Amira"_s});
    QVERIFY(page);
    QCOMPARE(navigator.stack.depth(), 2);
    QCOMPARE(navigator.stack.top(), page);
    QCOMPARE(qobject_cast<QLabel*>(page)->text(), u"Hello Amira"_s);
    QCOMPARE(seen, &scope);

    // On a navigator given directly; a later registration replaces the first.
    registry.addScreen<GreetingRoute>(
        [](ProviderScope&, const GreetingRoute& route) { return new QLabel(u"Hi "_s + route.name); });
    // The page pushed first stays on the stack, so the depth is 3; the new registration affects
    // pages built from now on.
    QWidget* second = registry.pushOn(&navigator.stack, scope, GreetingRoute{u"Omar"_s});
    QCOMPARE(navigator.stack.depth(), 3);
    QCOMPARE(qobject_cast<QLabel*>(second)->text(), u"Hi Omar"_s);
}

void TestScreenRegistry::nothingIsBuiltWithoutANavigatorOrARoute()
{
    ProviderScope scope;
    ScreenRegistry registry;
    // Counts builder calls. A null result alone would not show that a page was made and then
    // dropped.
    int built = 0;
    registry.addScreen<GreetingRoute>([&built](ProviderScope&, const GreetingRoute&) {
        ++built;
        return new QLabel;
    });
    // A widget that no navigator holds: nothing is built, nothing leaks.
    QWidget loose;
    // The route is registered here, so the missing navigator is the one reason for the null
    // result, and the count stays at 0.
    QCOMPARE(registry.push(&loose, scope, GreetingRoute{}), nullptr);
    QCOMPARE(registry.pushOn(nullptr, scope, GreetingRoute{}), nullptr);
    QCOMPARE(built, 0);

    // A route no feature registered: a warning, no page and the navigator as it was.
    Navigator navigator;
    ScreenRegistry empty;
    // Has to come before the call that warns. It covers one message, which is why it is repeated
    // below, and the test fails if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "No screen is registered for the route \"greeting\"");
    QCOMPARE(empty.push(navigator.context, scope, GreetingRoute{}), nullptr);
    QCOMPARE(navigator.stack.depth(), 1);
    QTest::ignoreMessage(QtWarningMsg, "No screen is registered for the route \"greeting\"");
    // Calling build directly needs neither navigator nor scope, and an unregistered route gives
    // the same warning and null.
    QCOMPARE(empty.build(GreetingRoute{}), nullptr);
}

void TestScreenRegistry::scopeFreePagesAndSheetsOpenWithTheirArguments()
{
    ProviderScope scope;
    ScreenRegistry registry;
    // addPage takes a builder without a scope. Such a page opens through both forms of push, and
    // the scope is simply not handed on.
    registry.addPage<GreetingRoute>([](const GreetingRoute& route) { return new QLabel(route.name); });
    Navigator navigator;
    QWidget* page = registry.push(navigator.context, GreetingRoute{u"Board"_s});
    QCOMPARE(navigator.stack.top(), page);
    QCOMPARE(qobject_cast<QLabel*>(page)->text(), u"Board"_s);
    // Opened with a scope too, as the pages that need one are.
    QWidget* scoped = registry.push(navigator.context, scope, GreetingRoute{u"Omar"_s});
    QCOMPARE(navigator.stack.top(), scoped);
    QCOMPARE(qobject_cast<QLabel*>(scoped)->text(), u"Omar"_s);

    QWidget* openedOver = nullptr;
    QString openedFor;
    // The same route type now has a page and a sheet side by side, so push and open each find
    // their own entry. The handler gets the context widget itself and may capture locals by
    // reference, as it has run by the time open returns.
    registry.addSheet<GreetingRoute>([&](QWidget* context, ProviderScope&, const GreetingRoute& route) {
        openedOver = context;
        openedFor = route.name;
    });
    registry.open(navigator.context, scope, GreetingRoute{u"Omar"_s});
    QCOMPARE(openedOver, navigator.context);
    QCOMPARE(openedFor, u"Omar"_s);
    QVERIFY(registry.hasSheet(typeid(GreetingRoute)));
}

void TestScreenRegistry::questionsGiveTheAnswerOrAnEmptyOne()
{
    ProviderScope scope;
    ScreenRegistry registry;
    registry.addQuestion<CountRoute>(
        [](QWidget*, ProviderScope&, const CountRoute& route) -> QCoro::Task<int> {
            // Read before the first suspension: route is a reference, and the coroutine keeps no
            // copy of the object behind it, which might be gone when it resumes.
            const int from = route.from;
            // Makes the coroutine really suspend, so the answer arrives through the event loop and
            // not within the call to ask.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return from + 1;
        });
    QWidget context;
    // The argument 41 travels in the route, the answering side adds 1, and waitTask runs until the
    // task gives 42.
    QCOMPARE(waitTask(registry.ask(&context, scope, CountRoute{41})), 42);

    // The asking side sees the answering side's failure, as it did when it asked the repository itself.
    registry.addQuestion<CountRoute>([](QWidget*, ProviderScope&, const CountRoute&) -> QCoro::Task<int> {
        // The failure is thrown after a suspension, so it has to travel inside the task. It
        // surfaces when waitTask takes the result.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("offline");
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(registry.ask(&context, scope, CountRoute{})));

    QTest::ignoreMessage(QtWarningMsg, "No screen is registered for the route \"never-registered\"");
    // Without a registered answer, ask still returns a task that finishes, with a warning and the
    // empty value of Result, which is 0 for int. A caller that awaits it does not hang, but cannot
    // tell this 0 from a real answer of 0.
    QCOMPARE(waitTask(registry.ask(&context, scope, NeverRegisteredRoute{})), 0);
}

QTEST_MAIN(TestScreenRegistry)
#include "tst_screen_registry.moc"
