#include "core/platform/error_hooks.h"

#include <QLabel>
#include <cstdio>

namespace quorvel::ErrorHooks {

namespace {
FrameworkHook& frameworkSlot()
{
    static FrameworkHook hook;
    return hook;
}
PlatformHook& platformSlot()
{
    static PlatformHook hook;
    return hook;
}
ErrorViewBuilder& builderSlot()
{
    static ErrorViewBuilder builder;
    return builder;
}
} // namespace

FrameworkHook frameworkHook()
{
    return frameworkSlot();
}

void setFrameworkHook(FrameworkHook hook)
{
    frameworkSlot() = std::move(hook);
}

PlatformHook platformHook()
{
    return platformSlot();
}

void setPlatformHook(PlatformHook hook)
{
    platformSlot() = std::move(hook);
}

ErrorViewBuilder errorViewBuilder()
{
    return builderSlot();
}

void setErrorViewBuilder(ErrorViewBuilder builder)
{
    builderSlot() = std::move(builder);
}

void presentFrameworkError(const FrameworkErrorDetails& details)
{
    if (auto hook = frameworkSlot()) {
        hook(details);
        return;
    }
    std::fprintf(stderr, "Framework error: %s\n", qPrintable(details.text));
}

bool reportUncaught(std::exception_ptr error, const QString& stack)
{
    if (auto hook = platformSlot())
        return hook(error, stack);
    std::fprintf(stderr, "Uncaught error: %s\n", qPrintable(describe(error)));
    return false;
}

QWidget* buildErrorView(const FrameworkErrorDetails& details)
{
    if (auto builder = builderSlot())
        return builder(details);
    return new QLabel(details.text);
}

QString describe(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace quorvel::ErrorHooks
