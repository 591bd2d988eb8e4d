#pragma once

#include "features/media/screen_share_info.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// Starts, stops and reads a meeting's screen share on the organisation server. No operation throws:
// a failed start leaves its reasons in `lastError` (for the diagnostics) and `lastUserMessage` (for the
// user); stop and current write a diagnostics line. The screen token never reaches the log.
class ScreenShareRepository {
public:
    static constexpr qsizetype kShortBodyLimit = 300;

    explicit ScreenShareRepository(std::shared_ptr<HttpClient> http);
    virtual ~ScreenShareRepository() = default;

    // Of the last start call only; cleared when a start begins.
    std::optional<QString> lastError() const { return _lastError; }
    std::optional<QString> lastUserMessage() const { return _lastUserMessage; }

    // An empty session day id is not sent.
    QCoro::Task<std::optional<ScreenShareStartInfo>> start(QString meetingId, QStringList recipientEmails,
                                                           QString scope, QString sessionDayId);
    QCoro::Task<> stop(QString meetingId, QString sessionDayId);
    QCoro::Task<ScreenShareStatus> current(QString meetingId, QString sessionDayId);

    // A body as one line for the diagnostics: "(empty)" for none, cut after kShortBodyLimit characters.
    static QString _short(const QJsonValue& body);
    // The text of a refusal that a person may read: the server's message, or a text carrying a valid
    // error reference; none otherwise.
    static std::optional<QString> _userMessage(const QJsonValue& body);

private:
    static QString _path(const QString& meetingId, const QString& action);
    void _fail(const QString& event, const QString& error, std::optional<QString> userMessage);

    std::shared_ptr<HttpClient> _http;
    std::optional<QString> _lastError;
    std::optional<QString> _lastUserMessage;
};

} // namespace quorvel
