#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One attached file of an announcement.
struct AnnouncementAttachment {
    // Its place among the announcement's files, which the download asks for. None when the server gave
    // no usable number: such a file cannot be asked for, rather than asking for another file's bytes.
    std::optional<qint64> index;
    QString fileName;

    static AnnouncementAttachment fromJson(const QJsonObject& j);
};

// One announcement of the organisation.
struct AnnouncementItem {
    QString id;
    QString groupLabel;
    QString subject;
    QString message;
    // A ready-made label from the server, shown as it is.
    QString publishedLabel;
    bool isNew = false;
    bool isArchived = false;
    QList<AnnouncementAttachment> attachments;

    static AnnouncementItem fromJson(const QJsonObject& j);
};

// The announcement list's answer.
struct AnnouncementsResponse {
    QList<AnnouncementItem> items;

    static AnnouncementsResponse fromJson(const QJsonObject& j);
};

} // namespace quorvel
