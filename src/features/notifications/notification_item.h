#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One notice of the user's notification list (a meeting, resolution or review event).
struct NotificationItem {
    QString notificationId;
    QString meetingTitle;
    QString titleEn;
    QString messageEn;
    // Free text, "Info" when the server gives none; read without regard to case.
    QString severity = QStringLiteral("Info");
    // Local time; null when the server gives none or it does not parse.
    QDateTime createdOn;
    // What the notice refers to; carried with its desktop notification.
    QString navigationTarget;
    bool isRead = false;

    static NotificationItem fromJson(const QJsonObject& j);
};

// The first page of the list, in the server's order.
struct NotificationsResponse {
    QList<NotificationItem> items;

    static NotificationsResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
