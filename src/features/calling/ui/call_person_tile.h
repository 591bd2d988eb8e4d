#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QVariantAnimation;

namespace quorvel {

class KitText;
class ProviderScope;
class UserAvatar;
class VideoTrackView;
struct RoomParticipant;

// One person of a call: the first camera video covering the tile (the local one mirrored), or the
// person's picture or initials; at the bottom a crossed-out microphone while muted, the name and an
// "External" badge for an outside guest; a border while speaking that fades in and out.
class CallPersonTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 160;

    CallPersonTile(ProviderScope& scope, std::shared_ptr<RoomParticipant> participant, bool compact,
                   QWidget* parent = nullptr);

    // The room changes its participants in place: the tile reads it again.
    void refresh();
    const std::shared_ptr<RoomParticipant>& participant() const { return _participant; }

    QString nameText() const;
    bool showsVideo() const;
    bool showsMicOff() const;
    bool showsExternal() const;
    QString photoPath() const;
    // 0 without the border, 1 with it; in between while it fades.
    double speakingLevel() const { return _speaking; }

    // The name shown: the participant's, else "Guest" for an outside guest or the identity; "{0} (You)"
    // for this user.
    static QString displayNameOf(const RoomParticipant& participant);
    // The picture's server path from the participant's metadata: only a path under "/user-content/".
    static QString photoOf(const QString& metadata);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    ProviderScope& _scope;
    std::shared_ptr<RoomParticipant> _participant;
    bool _compact;
    VideoTrackView* _video;
    UserAvatar* _avatar = nullptr;
    QString _avatarPhoto;
    QWidget* _label;
    QLabel* _micOff;
    KitText* _name;
    QWidget* _external;
    double _speaking = 0;
    bool _speakingTarget = false;
    QVariantAnimation* _fade;
};

} // namespace quorvel
