#pragma once

#include "core/errors/error_display.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class HttpClient;
class PreferenceStore;

// Posts every unexpected error, with its context and the newest diagnostics lines, to the
// organisation's server and hands back the reference ("ERR-...") a person can quote. When the post
// cannot be made the report waits in a queue in the preferences and the reference is one made here.
// Never fails its caller.
class SystemErrorReporter {
public:
    static constexpr const char* kReportPath = "/api/system-exceptions/client";
    static constexpr const char* kQueueKey = "system_error_report_queue";
    static constexpr int kMaxPostsPerWindow = 10;
    static constexpr std::chrono::seconds kRateWindow{60};
    static constexpr int kMaxQueued = 20;
    static constexpr std::chrono::seconds kNoticeGap{30};
    static constexpr int kBreadcrumbLines = 30;
    static constexpr int kMaxMessage = 4000;
    static constexpr int kMaxStackTrace = 16000;
    static constexpr int kMaxBreadcrumbs = 16000;

    static SystemErrorReporter& instance();

    void setPreferences(std::shared_ptr<PreferenceStore> preferences);
    std::shared_ptr<PreferenceStore> preferences() const { return _preferences; }
    // The version, device name and current shared client; starts a queue flush.
    void connect(std::function<QString()> appVersion, std::function<QString()> deviceName,
                 std::function<std::shared_ptr<HttpClient>()> client);
    // Shows a text as a short bottom message.
    void setMessageFunction(std::function<void(const QString&)> show);
    void setClock(Clock* clock);
    // The name of the page on top, sent as "clientScreen".
    void setScreenSource(std::function<QString()> currentScreen);

    QCoro::Task<QString> report(std::exception_ptr error, QString stackTrace = {},
                                ErrorDisplay display = ErrorDisplay::none);
    // Posts the queued reports, oldest first; those that fail stay queued.
    QCoro::Task<> flushQueue();
    // How many times `report` was called in this process.
    int reportsMade() const { return _reportsMade; }

    // Helpers of the HTTP client's header step.
    static QString newCorrelationId();
    static QString sourceName() { return QStringLiteral("DesktopWindows"); }
    static std::optional<QString> headerSafe(const QString& text);

    static bool isValidReference(const QString& text);
    static QString genericMessage(const QString& reference);
    static QString referenceNotice(const QString& reference);
    static QString messageWithReferenceBelow();
    // "ERR-" + local date yyyyMMdd + "-T" + five random digits.
    QString newTemporaryReference() const;

    // The report body for an error (without "referenceNumber").
    QJsonObject buildReport(std::exception_ptr error, const QString& stackTrace) const;

    // Forgets everything but the preferences (tests).
    void reset();

private:
    SystemErrorReporter() = default;

    QCoro::Task<QString> _send(QJsonObject report);
    QCoro::Task<QString> _post(std::shared_ptr<HttpClient> client, QJsonObject report);
    bool _rateAllows();
    void _enqueue(const QJsonObject& report);
    void _showNotice(const QString& text);
    std::optional<QFuture<QString>> _pendingFor(std::exception_ptr error) const;
    QDateTime _now() const;

    std::shared_ptr<PreferenceStore> _preferences;
    std::function<QString()> _appVersion;
    std::function<QString()> _deviceName;
    std::function<std::shared_ptr<HttpClient>()> _client;
    std::function<void(const QString&)> _show;
    std::function<QString()> _screen;
    Clock* _clock = nullptr;
    QList<std::chrono::milliseconds> _sendTimes;
    std::optional<std::chrono::milliseconds> _lastNotice;
    bool _flushing = false;
    int _reportsMade = 0;
    // Errors already reported, newest last. Kept strongly but bounded: an exception object's address
    // cannot be reused while it is listed.
    QList<QPair<std::exception_ptr, QFuture<QString>>> _reported;
};

} // namespace quorvel
