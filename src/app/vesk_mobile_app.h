#pragma once

#include "app/app_lifecycle.h"
#include "core/state/async_value.h"
#include "domain/auth_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace quorvel {

class BottomMessageHost;
class Clock;
class IdleWatch;
class PreferenceStore;
class ProviderScope;
class ProviderSubscription;
class RouterView;
struct ProviderOverride;

// The root view of the application and its state for the life of the application. It owns the
// application's provider container, starts the background services when the user signs in and stops
// them when the session ends, reacts to the window coming back to the front, routes taps on desktop
// notifications, owns the idle time-out, and builds the frame: title, theme, language and the router's
// pages.
class VeskMobileApp : public QWidget {
    Q_OBJECT
public:
    // Set to "1", the application shows the shared kit's gallery instead of its pages.
    static constexpr const char* kKitGalleryVariable = "QUORVEL_KIT_GALLERY";

    // The application's container has one override: the preference store opened at start-up.
    static VeskMobileApp* create(std::shared_ptr<PreferenceStore> preferences);
    // With further overrides (fakes and test clocks in tests).
    static VeskMobileApp* create(std::shared_ptr<PreferenceStore> preferences,
                                 std::vector<ProviderOverride> overrides);
    ~VeskMobileApp() override;

    ProviderScope& scope() const { return *_scope; }
    // Null while the kit gallery is shown.
    RouterView* navigator() const { return _navigator; }
    IdleWatch& idleWatch() const { return *_idle; }
    AppLifecycleState lifecycleState() const { return _lifecycle; }

    // A change of the application's lifecycle state; the window's state drives it.
    void setLifecycleState(AppLifecycleState state);
    // A tapped desktop notification (or the one that launched the application), as its decoded JSON.
    void onNotificationTap(const QJsonObject& payload);

    // Grows with every session step, so a step that finds itself overtaken stops.
    quint64 sessionGeneration() const { return _sessionGeneration; }
    // How many session steps are still to finish (the signed-in step waits for the offline store).
    int sessionStepsRunning() const { return _stepsRunning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit VeskMobileApp(std::unique_ptr<ProviderScope> scope);

    void _initialise();
    void _buildFrame();
    void _bindErrorReporter();
    void _onSession(const AsyncValue<AuthState>& session);
    QCoro::Task<> _sessionStep(AsyncValue<AuthState> session);
    QCoro::Task<> _signedInStep(AuthState session, quint64 generation);
    void _signedOutStep();
    QCoro::Task<> _handleLaunchNotification();
    QCoro::Task<> _answerCall(QString callId, QString action, QString threadId, QString caller, bool video);
    void _applyTheme();
    void _applyLanguage();
    void _watchWindow();
    void _noteWindowState();
    bool _signedIn() const;
    Clock& _clock() const;

    std::unique_ptr<ProviderScope> _scope;
    RouterView* _navigator = nullptr;
    BottomMessageHost* _messages = nullptr;
    IdleWatch* _idle = nullptr;
    std::unique_ptr<ProviderSubscription> _sessionSubscription;
    std::unique_ptr<ProviderSubscription> _settingsSubscription;
    QPointer<QWidget> _watchedWindow;
    AppLifecycleState _lifecycle = AppLifecycleState::resumed;
    bool _launchNotificationHandled = false;
    quint64 _sessionGeneration = 0;
    int _stepsRunning = 0;
    std::shared_ptr<bool> _mounted = std::make_shared<bool>(true);
};

} // namespace quorvel
