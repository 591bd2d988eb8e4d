#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QVariantAnimation;

namespace quorvel {

class KitText;
class VideoTrackView;
struct RoomParticipant;

// The initials of a person's name: "?" for a blank name, the first character of a single word, else the
// first characters of the first and the last word, upper case. A character is one user-perceived
// character (a letter with its combining marks, an emoji with its modifiers).
QString guestInitials(const QString& name);

// One person of a guest call: the first camera video covering the tile, or a round avatar with the
// name's initials; at the bottom a crossed-out microphone while muted, the name on one line and an
// "External" badge for an outside guest; an accent border while speaking that fades in and out.
class GuestPersonTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;
    static constexpr double kBorderWidth = 2.5;

    // How the tile names the participant when the room gives no name.
    struct Naming {
        // The local participant's name when it has none of its own (the host's name, "You"); empty:
        // named as any other participant.
        QString localFallback;
        // The local participant's label reads "{0} (You)".
        bool markLocal = true;
    };

    GuestPersonTile(std::shared_ptr<RoomParticipant> participant, Naming naming, QWidget* parent = nullptr);

    // The room changes its participants in place: the tile reads it again.
    void refresh();
    const std::shared_ptr<RoomParticipant>& participant() const { return _participant; }

    QString nameText() const;
    QString initialsText() const;
    bool showsVideo() const;
    bool showsMicOff() const;
    bool showsExternal() const;
    // 0 without the border, 1 with it; in between while it fades.
    double speakingLevel() const { return _speaking; }

    // The participant's name; without one "Guest" for an outside guest, the fallback for the local
    // participant, else the identity.
    static QString shownName(const RoomParticipant& participant, const Naming& naming);
    // The label under the picture: the shown name, "{0} (You)" for the local participant when marked.
    static QString labelOf(const RoomParticipant& participant, const Naming& naming);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    std::shared_ptr<RoomParticipant> _participant;
    Naming _naming;
    VideoTrackView* _video;
    QString _initials;
    QWidget* _label;
    QLabel* _micOff;
    KitText* _name;
    QWidget* _external;
    double _speaking = 0;
    bool _speakingTarget = false;
    QVariantAnimation* _fade;
};

} // namespace quorvel
