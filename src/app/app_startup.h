#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

namespace quorvel {

class Engine;
class PreferenceStore;

struct StartupOptions {
    // Opens the preference store; tests point it elsewhere.
    std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()> openPreferences;
};

// The application's start-up, each step awaited before the next: UI binding, error handlers, the local
// database engine, the window control, the preference store, the error reporter, the proxy settings,
// the HTTP client factory, and finally the root view inside the provider container.
QCoro::Task<> runApplication(Engine& engine, StartupOptions options = {});

// The framework hook, the platform hook (and terminate handler) and the error-view builder.
void installErrorHandlers();

} // namespace quorvel
