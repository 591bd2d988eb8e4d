#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace quorvel {

// An error the UI framework caught while building, laying out, painting or handling input.
struct FrameworkErrorDetails {
    std::exception_ptr exception;
    QString text;
    QString stack;
    QString context; // where it was caught, e.g. "event handler"
    bool silent = false;
};

// Process-wide error hooks, shared by the host (which catches) and the application (which reports).
namespace ErrorHooks {

using FrameworkHook = std::function<void(const FrameworkErrorDetails&)>;
// Answers whether the error was handled; handled errors never end the process.
using PlatformHook = std::function<bool(std::exception_ptr, const QString& stack)>;
using ErrorViewBuilder = std::function<QWidget*(const FrameworkErrorDetails&)>;

FrameworkHook frameworkHook();
void setFrameworkHook(FrameworkHook hook);
PlatformHook platformHook();
void setPlatformHook(PlatformHook hook);
ErrorViewBuilder errorViewBuilder();
void setErrorViewBuilder(ErrorViewBuilder builder);

// Hands a caught framework error to the installed hook (printing it when there is none).
void presentFrameworkError(const FrameworkErrorDetails& details);
// Hands an error no code caught to the platform hook; true when the hook handled it.
bool reportUncaught(std::exception_ptr error, const QString& stack = {});
// A widget standing in for a part of the screen whose build failed.
QWidget* buildErrorView(const FrameworkErrorDetails& details);

// The text of any exception: what() for std::exception, a fixed text otherwise.
QString describe(std::exception_ptr error);

} // namespace ErrorHooks
} // namespace quorvel
