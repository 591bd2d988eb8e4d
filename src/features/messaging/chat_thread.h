#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// A chat conversation as the conversation list and screen know it.
struct ChatThread {
    QString threadId;
    QString threadType; // "Direct" or a group type
    QString title;
    QString lastMessagePreview;
    std::optional<QDateTime> lastMessageAt;
    int unreadCount = 0;
    QStringList participants;
    int memberCount = 0;

    bool operator==(const ChatThread&) const = default;
};

} // namespace quorvel
