/*
 * Downloads a voice note, writes it to a file in the temporary folder and hands that file's path
 * to the platform audio player. toggle() drives it all: _fetching marks the ids on their way,
 * _playingId the one that plays, and changed() tells views to ask again. The destructor stops
 * playback and removes the files.
 */
#include "features/messaging/ui/chat_voice_player.h"

#include "core/l10n/l10n.h"
#include "core/platform/audio_player.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/util/open_file.h"
#include "core/widgets/bottom_message_host.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

ChatVoicePlayer::ChatVoicePlayer(ProviderScope& scope, QObject* parent) : QObject(parent), _scope(scope)
{
    if (auto player = PlatformRegistry::instance().get<AudioPlayer>()) {
        connect(player.get(), &AudioPlayer::finished, this, [this] {
            _playingId.clear();
            Q_EMIT changed();
        });
    }
}

ChatVoicePlayer::~ChatVoicePlayer()
{
    // The audio player is shared through the registry, so it is stopped only when a note started
    // here is playing.
    if (!_playingId.isEmpty()) {
        if (auto player = PlatformRegistry::instance().get<AudioPlayer>())
            player->stop();
    }
    for (const QString& copy : std::as_const(_playbackFiles))
        QFile::remove(copy);
}

QCoro::Task<> ChatVoicePlayer::toggle(QString messageId, QString url)
{
    if (url.isEmpty())
        co_return;
    const std::shared_ptr<AudioPlayer> player = PlatformRegistry::instance().get<AudioPlayer>();
    if (isPlaying(messageId)) {
        if (player)
            player->stop();
        _playingId.clear();
        Q_EMIT changed();
        co_return;
    }
    if (_fetching.contains(messageId))
        co_return;
    _fetching.insert(messageId);
    if (player)
        player->stop();
    _playingId.clear();
    Q_EMIT changed();
    QPointer<ChatVoicePlayer> self(this);
    const std::shared_ptr<MessagingRepository> repository = _scope.read(messagingRepositoryProvider);
    bool played = false;
    try {
        const std::optional<QByteArray> bytes = co_await repository->downloadFile(url);
        // These failures throw into the one handler below; a destroyed object takes the same way
        // out and is caught by the self check after it.
        if (!bytes || bytes->isEmpty() || !player || !self)
            throw std::runtime_error("no voice note");
        // The name depends only on the message id, so playing a note again overwrites its copy
        // instead of adding another.
        const QString path = QDir::tempPath() + u"/dm_play_"_s + cleanFileName(messageId) + u".m4a"_s;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*bytes) != bytes->size() ||
            !file.flush())
            throw std::runtime_error("not written");
        file.close();
        // Noted before play(), so the copy is removed later even when playback fails.
        _playbackFiles.insert(path);
        co_await player->play(path);
        played = true;
    } catch (...) {
        played = false;
    }
    if (!self)
        co_return;
    if (played)
        _playingId = messageId;
    else
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Couldn’t play the voice message."_s));
    _fetching.remove(messageId);
    Q_EMIT changed();
}

} // namespace quorvel
