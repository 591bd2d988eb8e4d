#pragma once

#include <QAbstractButton>

#include <memory>

namespace quorvel {

struct RoomParticipant;
class VideoTrackView;

// One participant of the media room: the camera's video covering the tile (the local camera mirrored),
// or a round avatar with initials; the name on a dark label at the bottom, with a crossed-out microphone
// while muted; a green outline while speaking with the microphone on. Compact tiles (the strip) have
// smaller corners, label and avatar than large ones (the focused view). A tap emits `clicked`.
class ParticipantTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kCompactRadius = 10;
    static constexpr int kLargeRadius = 14;
    static constexpr int kCompactAvatarRadius = 18;
    static constexpr int kLargeAvatarRadius = 34;
    static constexpr double kSpeakingOutline = 2;

    ParticipantTile(std::shared_ptr<RoomParticipant> participant, bool compact, QWidget* parent = nullptr);

    // The room updates its participants in place: the tile reads it again.
    void setParticipant(std::shared_ptr<RoomParticipant> participant);
    void refresh();
    const std::shared_ptr<RoomParticipant>& participant() const { return _participant; }

    // What the tile shows, for tests.
    QString nameText() const;
    bool showsVideo() const;
    bool showsMicOff() const;
    bool showsSpeaking() const;

    // The first character of each of the first two words, in upper case; "?" for an empty name.
    static QString initialsOf(const QString& name);
    // The display name, or the identity when the name is empty; "{0} (You)" for the local participant.
    static QString displayNameOf(const RoomParticipant& participant);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;

    std::shared_ptr<RoomParticipant> _participant;
    bool _compact;
    VideoTrackView* _video;
    Overlay* _overlay;
};

} // namespace quorvel
