#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The desktop notifications of the process: permission, the notification that launched the
// application, taps and the incoming-call notification.
//
// Until desktop notifications are built this is the base: permission is granted (the desktop has no
// prompt), no notification launched the application, and there is no incoming-call notification to
// remove. Taps reach the handler through `deliverTap`.
class LocalNotifications {
public:
    using TapHandler = std::function<void(const QJsonObject& payload)>;

    static LocalNotifications& instance();
    // Puts another service in place (the platform's, or a test's); null goes back to the base.
    static void setInstance(std::shared_ptr<LocalNotifications> notifications);

    virtual ~LocalNotifications() = default;

    void setTapHandler(TapHandler handler) { _onTap = std::move(handler); }
    // Decodes a tapped notification's payload and hands it to the tap handler; payloads that do not
    // decode are dropped.
    void deliverTap(const QString& payloadText, const QString& actionId = {});

    // The payload text as a JSON object, with "action" "accept" or "decline" when the incoming-call
    // buttons "call_accept" or "call_decline" were used; nothing for an empty text, one that is not
    // JSON or not an object.
    static std::optional<QJsonObject> decodePayload(const QString& payloadText, const QString& actionId = {});

    virtual QCoro::Task<bool> requestPermission();
    virtual QCoro::Task<std::optional<QJsonObject>> launchPayload();
    // Failures are swallowed.
    virtual QCoro::Task<> cancelIncomingCall();

private:
    TapHandler _onTap;
};

} // namespace quorvel
