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
// remove, and nothing can be shown. Taps reach the handler through `deliverTap`.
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

    // One chat notification: under the conversation's title ("Quorvel" when empty), the preview ("New
    // message" when empty) as its text, and a payload that opens the conversation when tapped. A newer
    // one of the same conversation replaces the older. Ends once it is handed to the system; throws
    // when it cannot be shown.
    QCoro::Task<> showChatMessage(QString preview, QString threadId, QString title);
    // 800000 plus the low 16 bits of a hash of the thread id, the same in every run.
    static int chatNotificationId(const QString& threadId);

    // Hands one notification to the system; a notification with the id of one still shown replaces
    // it. Throws when it cannot be shown: the base has no desktop to show it on.
    virtual QCoro::Task<> show(int id, QString title, QString body, QString payload);

    virtual QCoro::Task<bool> requestPermission();
    virtual QCoro::Task<std::optional<QJsonObject>> launchPayload();
    // Failures are swallowed.
    virtual QCoro::Task<> cancelIncomingCall();

private:
    TapHandler _onTap;
};

} // namespace quorvel
