#pragma once

#include "core/errors/error_display.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <memory>

namespace quorvel {

class PreferenceStore;

// Reports unexpected errors and hands back a reference beginning "ERR-" that the user can quote.
class SystemErrorReporter {
public:
    static SystemErrorReporter& instance();

    void setPreferences(std::shared_ptr<PreferenceStore> preferences);
    std::shared_ptr<PreferenceStore> preferences() const { return _preferences; }

    QCoro::Task<QString> report(std::exception_ptr error, const QString& stack,
                                ErrorDisplay display = ErrorDisplay::none);

    // "ERR-" + local date (yyyyMMdd) + "-T" + five random digits: the reference the client makes itself.
    static QString temporaryReference();

    int reportsMade() const { return _reportsMade; }

private:
    std::shared_ptr<PreferenceStore> _preferences;
    int _reportsMade = 0;
};

} // namespace quorvel
