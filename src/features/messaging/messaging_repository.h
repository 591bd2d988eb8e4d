#pragma once

#include "features/messaging/chat_records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The REST client of chat, over the shared HTTP client, for paths under "/api/messaging/". No
// operation throws: a failure becomes one diagnostics line under "chat" (or none, where the operation
// is silent about bad answers) and an empty, false or absent result, so screens only test the result.
// Each operation is one row of the endpoint table in the source: its request, its one success rule
// and the lines it writes.
class MessagingRepository {
public:
    static constexpr std::chrono::seconds kDownloadReceiveTimeout{120};

    struct SendOptions {
        std::optional<QString> attachmentKind;
        std::optional<QString> attachmentUrl;
        std::optional<QString> attachmentName;
        std::optional<qint64> attachmentSize;
        std::optional<qint64> attachmentDurationMs;
        std::optional<QStringList> mentionedUserIds;
    };

    explicit MessagingRepository(std::shared_ptr<HttpClient> http);

    // --- lists -----------------------------------------------------------------------------------------
    // The empty snapshot on failure.
    QCoro::Task<ChatSnapshot> snapshot();
    // As `snapshot`, but none on failure, so a list on screen can stay through a failed reload.
    QCoro::Task<std::optional<ChatSnapshot>> snapshotOrNone();
    QCoro::Task<QList<ChatThread>> threads();
    // As `threads`, but none on failure, so a caller can keep what it showed.
    QCoro::Task<std::optional<QList<ChatThread>>> threadsOrNone();
    // "query" goes only when not empty.
    QCoro::Task<QList<ChatContact>> contacts(QString query, int take);
    QCoro::Task<QList<ChatSearchHit>> searchMessages(QString q);
    QCoro::Task<QList<ChatMessage>> messages(QString threadId);

    // --- writes ----------------------------------------------------------------------------------------
    // The stored message, or none.
    QCoro::Task<std::optional<ChatMessage>> send(QString threadId, QString text, SendOptions options = {});
    QCoro::Task<bool> deleteMessage(QString messageId);
    // The server's answer ("kind", "url", "name", "size"), or none.
    QCoro::Task<std::optional<QJsonObject>> uploadAttachment(QString path, QString fileName);
    QCoro::Task<> appendExternal(QString threadId, QString senderName, QString text);
    // The new thread's id, or none.
    QCoro::Task<std::optional<QString>> createCallThread(QString title);
    QCoro::Task<> markRead(QString threadId);
    QCoro::Task<bool> editMessage(QString messageId, QString text);
    QCoro::Task<bool> react(QString messageId, QString emoji);
    QCoro::Task<bool> renameThread(QString threadId, QString title);
    // "title" goes trimmed and only when not blank; both lists always go.
    QCoro::Task<std::optional<ChatThread>>
    createThread(QStringList participantEmails, std::optional<QString> title, QStringList participantUserIds);
    // An attachment's bytes. A relative address is taken against the API base; only http and https
    // addresses are fetched; the sign-in headers go only to the API's own host.
    QCoro::Task<std::optional<QByteArray>> downloadFile(QString url);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
