/*
 * Holds the process-wide notification service and the base behaviour used until another is
 * installed. A chat message is packed as compact JSON and goes through the virtual show, so the
 * installed service decides how it appears. A tap brings that text back through deliverTap, which
 * decodes it and calls the handler if one is set.
 */
#include "core/notifications/local_notifications.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::shared_ptr<LocalNotifications>& slot()
{
    static std::shared_ptr<LocalNotifications> current;
    return current;
}

} // namespace

LocalNotifications& LocalNotifications::instance()
{
    // After setInstance(nullptr) the slot is empty and a new base object is made here, without the
    // earlier object's tap handler. The reference returned does not keep its object alive across
    // setInstance.
    if (!slot())
        slot() = std::make_shared<LocalNotifications>();
    return *slot();
}

void LocalNotifications::setInstance(std::shared_ptr<LocalNotifications> notifications)
{
    slot() = std::move(notifications);
}

std::optional<QJsonObject> LocalNotifications::decodePayload(const QString& payloadText,
                                                             const QString& actionId)
{
    if (payloadText.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payloadText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject payload = document.object();
    // Overwrites any "action" already in the payload; other action ids, the empty default
    // included, leave it as it was.
    if (actionId == u"call_accept"_s)
        payload[u"action"_s] = u"accept"_s;
    else if (actionId == u"call_decline"_s)
        payload[u"action"_s] = u"decline"_s;
    return payload;
}

void LocalNotifications::deliverTap(const QString& payloadText, const QString& actionId)
{
    const std::optional<QJsonObject> payload = decodePayload(payloadText, actionId);
    if (payload && _onTap)
        _onTap(*payload);
}

// Ids run from 800000 to 865535, below the incoming call's 900001.
int LocalNotifications::chatNotificationId(const QString& threadId)
{
    // Seeded with 0: the process-wide seed differs between runs.
    return 800000 + int(qHash(threadId, 0) & 0xFFFF);
}

QCoro::Task<> LocalNotifications::showChatMessage(QString preview, QString threadId, QString title)
{
    const QJsonObject payload{{u"type"_s, u"chat"_s}, {u"threadId"_s, threadId}, {u"title"_s, title}};
    const QString payloadText = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    const int id = chatNotificationId(threadId);
    const QString shownTitle = title.isEmpty() ? u"Quorvel"_s : title;
    const QString body = preview.isEmpty() ? u"New message"_s : preview;
    co_await show(id, shownTitle, body, payloadText);
}

QCoro::Task<> LocalNotifications::show(int, QString, QString, QString)
{
    // The co_return below makes this a coroutine, so the exception reaches the caller at co_await,
    // not at the call.
    throw std::runtime_error("Could not show the notification: this desktop has no notification service");
    co_return;
}

QCoro::Task<bool> LocalNotifications::requestPermission()
{
    co_return true;
}

QCoro::Task<std::optional<QJsonObject>> LocalNotifications::launchPayload()
{
    co_return std::nullopt;
}

QCoro::Task<> LocalNotifications::cancelIncomingCall()
{
    co_return;
}

} // namespace quorvel
