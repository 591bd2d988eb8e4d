#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace quorvel {

// One message of a live meeting's chat: text, a voice note, or both.
struct LiveChatMessage {
    QString id;
    // The sender as the server names them ("createdByName", else "createdBy"); empty when it names
    // nobody. Screens show `senderName()`.
    QString authorName;
    QString text;
    QString kind; // lower case: "text", "voice" or "mixed"
    QString voiceUrl;
    int voiceDurationSeconds = 0;
    // Local time; the epoch when the server gave none.
    QDateTime sentAt;
    bool isMine = false;

    // `myEmail` is the user's address in lower case.
    static LiveChatMessage fromJson(const QJsonObject& j, const QString& myEmail);

    // The sender to show: the author's name, else "Someone" in the user's language.
    QString senderName() const;
    // Whether the message carries a voice note: a voice URL, or the kind "voice" or "mixed".
    bool isVoice() const;
    // The voice URL's last path part before any query; empty without a voice URL.
    QString voiceFileName() const;
};

} // namespace quorvel
