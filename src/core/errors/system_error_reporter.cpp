#include "core/errors/system_error_reporter.h"

#include "core/platform/error_hooks.h"
#include "core/platform/preference_store.h"

#include <QDate>
#include <QRandomGenerator>
#include <cstdio>

namespace quorvel {

SystemErrorReporter& SystemErrorReporter::instance()
{
    static SystemErrorReporter reporter;
    return reporter;
}

void SystemErrorReporter::setPreferences(std::shared_ptr<PreferenceStore> preferences)
{
    _preferences = std::move(preferences);
}

QString SystemErrorReporter::temporaryReference()
{
    const int n = int(QRandomGenerator::system()->bounded(100000));
    return QStringLiteral("ERR-%1-T%2")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(n, 5, 10, QLatin1Char('0'));
}

QCoro::Task<QString> SystemErrorReporter::report(std::exception_ptr error, const QString& stack,
                                                 ErrorDisplay display)
{
    Q_UNUSED(stack);
    Q_UNUSED(display);
    ++_reportsMade;
    const QString reference = temporaryReference();
    std::fprintf(stderr, "Error reported (%s): %s\n", qPrintable(reference),
                 qPrintable(ErrorHooks::describe(error)));
    co_return reference;
}

} // namespace quorvel
