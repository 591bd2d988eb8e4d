#pragma once

#include "core/widgets/kit_palette.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

class ProviderScope;

// The chat accent of rows, pills and group pictures.
inline constexpr QRgb kChatAccent = KitPalette::kOcean;
// The plain "online" dot of a person whose user id is not known.
inline constexpr QRgb kChatOnlineGreen = KitPalette::kOnlineGreen;

// What a chat avatar shows.
struct ChatAvatarSpec {
    QString initials;
    QString photoUrl;
    bool isGroup = false;
    bool online = false;
    // The user whose live presence dot is drawn; none or empty: the plain online dot, if any.
    std::optional<QString> presenceUserId = std::nullopt;
    double radius = 22;

    bool hasPresenceUser() const { return presenceUserId && !presenceUserId->isEmpty(); }
};

namespace chat_avatar {
// Paints the avatar into the square of side 2 × radius at `topLeft`: the group picture, or the photo
// (when loaded) or the letters ("?" without any) of a person; then the dot of a person, in `dot`
// (the live status colour, or the plain green when only `online` is known), ringed in the page colour.
void paint(QPainter& p, QPointF topLeft, const ChatAvatarSpec& spec, const QPixmap& photo,
           std::optional<QColor> dot);
// The colour of the dot of a person without a live status: the green when online, else none.
std::optional<QColor> plainDot(const ChatAvatarSpec& spec);
} // namespace chat_avatar

// The circular avatar of a person or a group in chat: the group picture at 15 % accent, or the
// person's photo or letters through the shared user avatar; for a person, the live presence dot of
// `presenceUserId`, else the green dot when online. A group never shows a dot.
class ChatAvatar : public QWidget {
    Q_OBJECT
public:
    ChatAvatar(ProviderScope& scope, ChatAvatarSpec spec, QWidget* parent = nullptr);

    const ChatAvatarSpec& spec() const { return _spec; }
    // The dot drawn now: "presence" (a live dot), "online" (the plain dot) or "" (none).
    QString dotKind() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatAvatarSpec _spec;
};

} // namespace quorvel
