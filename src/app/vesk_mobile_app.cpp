#include "app/vesk_mobile_app.h"

#include "app/deep_link_handler.h"
#include "app/idle_watch.h"
#include "app/session_timeout_dialog.h"
#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/config/theme_mode_provider.h"
#include "core/desktop/desktop_tray.h"
#include "core/device/device_identity_provider.h"
#include "core/errors/system_error_reporter.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/notifications/local_notifications.h"
#include "core/pip/pip_controller.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/json_read.h"
#include "core/util/screen_tracker.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/page_stack.h"
#include "features/auth/auth_providers.h"
#include "features/calling/ui/call_screen.h"
#include "features/calls/busy_screens.h"
#include "features/calls/call_keep_alive.h"
#include "features/calls/calls_providers.h"
#include "features/kit_gallery/ui/kit_gallery_screen.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/ui/notifications_screen.h"
#include "features/offline/ui/offline_aware_shell.h"
#include "features/presence/presence_providers.h"
#include "features/security/security_providers.h"
#include "features/security/ui/device_integrity_gate.h"
#include "router/app_redirect.h"
#include "router/app_router.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "session/dio_provider.h"
#include "session/offline_controller_provider.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/session_clock_provider.h"
#include "session/settings_providers.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The desktop's own preference, as the palette the application found before it applied a theme.
bool systemPrefersDark()
{
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

// The offline store belongs to this pair: the server and the user's e-mail, else the user name.
QString offlineUserKey(const AuthState& session)
{
    if (!session.user)
        return {};
    return session.user->email.isEmpty() ? session.user->userName : session.user->email;
}

bool isActivity(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    // Typing is activity too: a member writing a long note is not idle.
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> askNotificationPermission()
{
    co_await LocalNotifications::instance().requestPermission();
}

QCoro::Task<> resolveDeviceName(std::shared_ptr<DeviceIdentity> identity)
{
    co_await identity->resolveDeviceName();
}

} // namespace

VeskMobileApp* VeskMobileApp::create(std::shared_ptr<PreferenceStore> preferences)
{
    return create(std::move(preferences), {});
}

VeskMobileApp* VeskMobileApp::create(std::shared_ptr<PreferenceStore> preferences,
                                     std::vector<ProviderOverride> overrides)
{
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(std::move(preferences)));
    return new VeskMobileApp(std::make_unique<ProviderScope>(std::move(overrides)));
}

VeskMobileApp::VeskMobileApp(std::unique_ptr<ProviderScope> scope) : _scope(std::move(scope))
{
    setObjectName(u"veskMobileApp"_s);
    setWindowTitle(u"Quorvel"_s);
    _buildFrame();
    _initialise();
}

VeskMobileApp::~VeskMobileApp()
{
    *_mounted = false;
    qApp->removeEventFilter(this);
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    disconnect(&busyScreens(), nullptr, this, nullptr);
    _sessionSubscription.reset();
    _settingsSubscription.reset();
    _idle->cancelIdleWatch();
    LocalNotifications::instance().setTapHandler({});
    SystemErrorReporter& reporter = SystemErrorReporter::instance();
    reporter.setMessageFunction({});
    reporter.connect({}, {}, {});
    // The pages and the container's services go before the container itself. One at a time: a child
    // can take another with it (a dialog that closes removes its scrim), so a list taken up front
    // would hold a deleted widget.
    delete layout();
    while (auto* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

Clock& VeskMobileApp::_clock() const
{
    Clock* clock = _scope->read(sessionClockProvider);
    return clock ? *clock : Clock::system();
}

bool VeskMobileApp::_signedIn() const
{
    return isSignedIn(_scope->read(authControllerProvider));
}

void VeskMobileApp::_buildFrame()
{
    ProviderScope& scope = *_scope;
    // The language and the theme come first, so every page is built in them.
    scope.watch(this, localeControllerProvider, [this](AppLanguage) { _applyLanguage(); });
    scope.watch(this, themeModeProvider, [this](ThemeMode) { _applyTheme(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (qEnvironmentVariable(kKitGalleryVariable) == u"1"_s) {
        // For people to look at the shared kit in the demo build, in place of the application's pages.
        column->addWidget(new PageStack(new KitGalleryScreen));
    } else {
        _navigator = new RouterView(scope, scope.read(routerProvider));
        rootNavigatorKey.attach(_navigator);
        // The offline bar sits above every routed page.
        column->addWidget(
            new OfflineAwareShell(scope, new DeviceIntegrityGate(scope, _navigator), &_clock(), this));
    }

    _messages = new BottomMessageHost(this, &_clock());
    rootScaffoldMessengerKey.attach(_messages);

    _idle = new IdleWatch(
        {
            .clock = &_clock(),
            .session = [&scope] { return scope.read(authControllerProvider); },
            .timeout =
                [&scope] {
                    const AsyncValue<GeneralSettings> settings = scope.read(generalSettingsProvider);
                    const GeneralSettings* loaded = settings.valueOrNull();
                    return IdleTimeoutSetting{
                        .minutes = loaded ? loaded->mobileSessionTimeoutMinutes
                                          : GeneralSettings{}.mobileSessionTimeoutMinutes,
                        .loaded = loaded != nullptr,
                    };
                },
            .liveMeetingActive = [] { return PipController::instance().active(); },
            .busyScreens = [] { return busyScreens().value(); },
            .navigatorContext = [] { return rootNavigatorKey.currentContext(); },
            .showWarning =
                [this](QWidget* context, std::chrono::seconds grace, std::stop_token stop) {
                    return showSessionTimeoutWarning(context, grace, _clock(), stop);
                },
            .signOut = [&scope]() -> QCoro::Task<> {
                co_await scope.read(authControllerProvider.notifier).signOut();
            },
            .showMessage = [](const QString& text) { rootScaffoldMessengerKey.showMessage(text); },
            .checkin = [&scope]() -> QCoro::Task<> {
                co_await scope.read(deviceSecurityProvider)->checkin(false);
            },
        },
        this);
}

void VeskMobileApp::_applyLanguage()
{
    const AppLanguage language = _scope->read(localeControllerProvider);
    L10n::setLanguage(language);
    setLocale(language == AppLanguage::arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
}

void VeskMobileApp::_applyTheme()
{
    const bool prefersDark = systemPrefersDark();
    AppTheme::apply(AppTheme::forMode(_scope->read(themeModeProvider), prefersDark));
}

void VeskMobileApp::_initialise()
{
    ProviderScope& scope = *_scope;
    // 1. The application's lifecycle follows the window; activity anywhere re-arms the idle time-out.
    AppLifecycle::instance().report(_lifecycle);
    _watchWindow();
    qApp->installEventFilter(this);
    // 2.
    connect(&busyScreens(), &BusyScreens::changed, this, [this] { _idle->restartIdleWatch(); });
    // 3.
    scope.read(presenceControllerProvider);
    // 4.
    const std::weak_ptr<bool> mounted = _mounted;
    LocalNotifications::instance().setTapHandler([this, mounted](const QJsonObject& payload) {
        if (!mounted.expired())
            onNotificationTap(payload);
    });
    // 5.
    _bindErrorReporter();
    // 6. Not awaited: a missing tray must not hold up the start.
    spawn(DesktopTray::instance().init());
    // 7.
    spawn(resolveDeviceName(scope.read(deviceIdentityProvider)));
    // 8.
    spawn(scope.read(deepLinkHandlerProvider)->init());
    // 9. and 10.
    _sessionSubscription = scope.container().listen(
        authControllerProvider, [this](const AsyncValue<AuthState>& session) { _onSession(session); }, true);
    _settingsSubscription = scope.container().listen(
        generalSettingsProvider,
        [this](const AsyncValue<GeneralSettings>&) {
            if (!_idle->warningOpen())
                _idle->restartIdleWatch();
        },
        true);
}

void VeskMobileApp::_bindErrorReporter()
{
    ProviderScope* scope = _scope.get();
    std::shared_ptr<DeviceIdentity> identity = scope->read(deviceIdentityProvider);
    SystemErrorReporter& reporter = SystemErrorReporter::instance();
    reporter.setScreenSource(&ScreenTracker::current);
    reporter.connect([identity] { return identity->appVersion(); },
                     [identity] { return identity->deviceName(); },
                     [scope]() -> std::shared_ptr<HttpClient> {
                         try {
                             return scope->read(dioProvider);
                         } catch (...) {
                             return nullptr;
                         }
                     });
    reporter.setMessageFunction([](const QString& text) { rootScaffoldMessengerKey.showMessage(text); });
}

void VeskMobileApp::_onSession(const AsyncValue<AuthState>& session)
{
    // Never inside the notification that brought the change; each change gets its own step, in order.
    // A step waiting for its turn counts as under way already.
    ++_stepsRunning;
    QTimer::singleShot(0, this, [this, session] { spawn(_sessionStep(session)); });
}

QCoro::Task<> VeskMobileApp::_sessionStep(AsyncValue<AuthState> session)
{
    const quint64 generation = ++_sessionGeneration;
    const std::weak_ptr<bool> mounted = _mounted;
    struct Done {
        VeskMobileApp* app;
        std::weak_ptr<bool> mounted;
        ~Done()
        {
            if (!mounted.expired())
                --app->_stepsRunning;
        }
    } done{this, mounted};
    if (isSignedIn(session))
        co_await _signedInStep(session.value(), generation);
    else
        _signedOutStep();
}

QCoro::Task<> VeskMobileApp::_signedInStep(AuthState session, quint64 generation)
{
    ProviderScope& scope = *_scope;
    const std::weak_ptr<bool> mounted = _mounted;
    const std::shared_ptr<PushWatcher> push = scope.read(pushWatcherProvider);
    OfflineController& offline = scope.read(offlineControllerProvider.notifier).controller();

    spawn(askNotificationPermission());
    push->start();
    spawn(scope.read(callServiceProvider)->ensureConnected());
    CallKeepAlive::instance().start();
    CallKeepAlive::instance().setForeground(true);
    if (!std::exchange(_launchNotificationHandled, true))
        QTimer::singleShot(0, this, [this] { spawn(_handleLaunchNotification()); });
    scope.read(messagingWatcherProvider)->start();
    scope.invalidate(generalSettingsProvider);
    scope.invalidate(securitySettingsProvider);
    _idle->recordActivity();
    _idle->restartIdleWatch();
    spawn(scope.read(deviceSecurityProvider)->checkin(false));

    co_await offline.configure(scope.read(apiBaseUrlProvider), offlineUserKey(session));
    if (mounted.expired())
        co_return;
    if (generation != _sessionGeneration) {
        // Overtaken while the store opened: a sign-out meanwhile has already released it, so the
        // store this step opened must not stay configured after it.
        if (!_signedIn())
            offline.deconfigure();
        co_return;
    }

    try {
        const SecuritySettings security = co_await scope.read(securitySettingsProvider.future);
        if (!mounted.expired() && generation == _sessionGeneration && security.autoDeleteOfflineDataEnabled &&
            security.autoDeleteOfflineDataDays > 0)
            co_await offline.purgeExpired(int(security.autoDeleteOfflineDataDays));
    } catch (...) {
    }

    // The general settings may have arrived meanwhile.
    if (!mounted.expired() && generation == _sessionGeneration)
        _idle->restartIdleWatch();
}

void VeskMobileApp::_signedOutStep()
{
    ProviderScope& scope = *_scope;
    scope.read(pushWatcherProvider)->stop();
    scope.read(callServiceProvider)->disconnect();
    CallKeepAlive::instance().stop();
    scope.read(messagingWatcherProvider)->stop();
    scope.read(offlineControllerProvider.notifier).controller().deconfigure();
    _idle->cancelIdleWatch();
    // The next session (a guest, a room display, another organisation's member) must not send the
    // previous member's company; a member's next sign-in chooses again on "/welcome".
    scope.read(selectedWorkspaceProvider.notifier).set(QString());
    scope.read(selectedCompanyProvider.notifier).set(std::nullopt);
}

QCoro::Task<> VeskMobileApp::_handleLaunchNotification()
{
    const std::weak_ptr<bool> mounted = _mounted;
    const std::optional<QJsonObject> payload = co_await LocalNotifications::instance().launchPayload();
    if (payload && !mounted.expired())
        onNotificationTap(*payload);
}

void VeskMobileApp::onNotificationTap(const QJsonObject& payload)
{
    if (!_signedIn())
        return;
    const QString type = json::text(payload, {"type"});
    if (type == u"call"_s) {
        const QString callId = json::text(payload, {"callId"});
        if (callId.isEmpty())
            return;
        spawn(_answerCall(callId, json::text(payload, {"action"}), json::text(payload, {"threadId"}),
                          json::text(payload, {"caller"}), payload.value(u"video"_s) == QJsonValue(true)));
        return;
    }
    RouterView* navigator = rootNavigatorKey.currentState();
    if (type == u"chat"_s) {
        const QString threadId = json::text(payload, {"threadId"});
        if (threadId.isEmpty() || !navigator)
            return;
        // A thread known only by the notification: nothing of its list entry is known yet.
        ChatThread thread;
        thread.threadId = threadId;
        thread.threadType = u"Direct"_s;
        thread.title = json::text(payload, {"title"});
        navigator->push(new ConversationScreen(*_scope, std::move(thread)));
        return;
    }
    if (navigator)
        navigator->push(new NotificationsScreen(*_scope));
}

QCoro::Task<> VeskMobileApp::_answerCall(QString callId, QString action, QString threadId, QString caller,
                                         bool video)
{
    const std::weak_ptr<bool> mounted = _mounted;
    const std::shared_ptr<CallService> calls = _scope->read(callServiceProvider);
    try {
        co_await LocalNotifications::instance().cancelIncomingCall();
    } catch (...) {
    }
    if (action == u"decline"_s) {
        co_await calls->decline(callId);
        co_return;
    }
    co_await calls->accept(callId);
    if (mounted.expired())
        co_return;
    if (RouterView* navigator = rootNavigatorKey.currentState())
        navigator->push(new CallScreen(navigator->scope(), callId, threadId, caller, video));
}

void VeskMobileApp::setLifecycleState(AppLifecycleState state)
{
    if (state == _lifecycle)
        return;
    _lifecycle = state;
    _scope->read(appLifecycleProvider.notifier).set(state);
    AppLifecycle::instance().report(state);
    const bool resumed = state == AppLifecycleState::resumed;
    CallKeepAlive::instance().setForeground(resumed);
    if (!resumed)
        return;
    ProviderScope& scope = *_scope;
    spawn(scope.read(offlineControllerProvider.notifier).controller().triggerSync());
    spawn(scope.read(deviceSecurityProvider)->checkin(true));
    if (_signedIn()) {
        scope.invalidate(generalSettingsProvider);
        spawn(scope.read(callServiceProvider)->ensureConnected());
    }
    _idle->enforceIdleOnResume();
}

void VeskMobileApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _watchWindow();
}

void VeskMobileApp::_watchWindow()
{
    QWidget* top = window();
    if (top == _watchedWindow)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    if (top != this)
        top->setWindowTitle(windowTitle());
    top->installEventFilter(this);
}

void VeskMobileApp::_noteWindowState()
{
    if (_watchedWindow)
        setLifecycleState(lifecycleForWindow(_watchedWindow->isVisible(), _watchedWindow->windowState()));
}

bool VeskMobileApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            _noteWindowState();
            break;
        case QEvent::ParentChange:
            QTimer::singleShot(0, this, [this] { _watchWindow(); });
            break;
        default:
            break;
        }
    }
    if (isActivity(event))
        _idle->onUserInteraction();
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
