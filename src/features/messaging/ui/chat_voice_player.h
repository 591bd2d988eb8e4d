#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

namespace quorvel {

class ProviderScope;

// Plays the conversation's voice notes: one at a time, each fetched once per tap into a playback copy
// in the temporary folder; the copies go when the player does.
class ChatVoicePlayer : public QObject {
    Q_OBJECT
public:
    ChatVoicePlayer(ProviderScope& scope, QObject* parent);
    ~ChatVoicePlayer() override;

    QString playingId() const { return _playingId; }
    bool isPlaying(const QString& messageId) const
    {
        return !_playingId.isEmpty() && _playingId == messageId;
    }
    bool isFetching(const QString& messageId) const { return _fetching.contains(messageId); }
    // Plays a voice note, or stops it when it plays.
    QCoro::Task<> toggle(QString messageId, QString url);

Q_SIGNALS:
    // What plays or is being fetched changed.
    void changed();

private:
    ProviderScope& _scope;
    QString _playingId;
    QSet<QString> _fetching;
    QSet<QString> _playbackFiles;
};

} // namespace quorvel
