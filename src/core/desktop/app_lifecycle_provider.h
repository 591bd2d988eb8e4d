#pragma once

#include "core/state/providers.h"

#include <QObject>

namespace quorvel {

// Where the application stands with the user: in front (resumed), or out of sight (paused).
enum class AppLifecycleState { resumed, inactive, hidden, paused };

// The application's lifecycle state as the root view last noted it, for parts of the interface that
// react to the application leaving and coming back (the app lock).
extern const StateProvider<AppLifecycleState> appLifecycleProvider;

// The process's lifecycle observers: services that live outside any screen (the presence beat, the
// notification poller) connect to `changed`; the root view reports each new state through `report`.
// A connection ends with its receiver, so an observer that goes stops observing.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle& instance();

    AppLifecycleState state() const { return _state; }
    // Tells every observer of a new state; a repeat of the current one tells nobody.
    void report(AppLifecycleState state);

Q_SIGNALS:
    void changed(AppLifecycleState state);

private:
    AppLifecycle() = default;

    AppLifecycleState _state = AppLifecycleState::resumed;
};

} // namespace quorvel
