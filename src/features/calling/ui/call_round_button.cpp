/*
 * Paints and assembles the round controls of a call, and styles the buttons of its header. make()
 * gives the devices and hang-up buttons their looks; microphone, camera, share and chat leave it
 * with no icon, so the owner has to call setLook() on them, as the call screen does when it
 * rebuilds. setLook() only stores the state and asks for a repaint, and paintEvent() turns that
 * state into colour and icon. The struct that make() returns holds plain pointers: the widgets
 * belong to the bar through Qt parentage and live as long as it does.
 */
#include "features/calling/ui/call_round_button.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/media_glyphs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace quorvel {

CallRoundButton::CallRoundButton(const QString& label, int side, QWidget* parent)
    : CallActionButton(AppIcon::none, QColor(kIdle), side, label, parent)
{
}

void CallRoundButton::setLook(const QIcon& icon, bool active, bool danger)
{
    setIcon(icon);
    _active = active;
    _danger = danger;
    update();
}

void CallRoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Danger wins over active, and active over the idle grey given to the base class. Press is
    // tested before hover because the pointer normally rests on a button while it is pressed.
    QColor colour = _danger ? QColor(KitPalette::kRed) : _active ? KitPalette::current().primary : fill();
    if (isDown())
        colour = colour.darker(115);
    else if (underMouse())
        colour = colour.lighter(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(rect()));
    // The icon takes 44% of the width, rounded down, and is centred: a 52 px button gets a 22 px
    // glyph at offset 15, a 64 px one a 28 px glyph at offset 18.
    const int glyph = int(width() * 0.44);
    icon().paint(&painter, QRect((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph));
}

CallControlBar CallControlBar::make(const QString& prefix, const QString& hangUpLabel,
                                    const QString& hangUpName, int side, int hangUpSide, QWidget* parent)
{
    CallControlBar controls;
    controls.bar = new QWidget(parent);
    controls.bar->setObjectName(prefix + QStringLiteral("Controls"));
    auto* row = new QHBoxLayout(controls.bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::xl);
    // This stretch and the equal one after the hang-up button keep the row centred.
    row->addStretch(1);
    const auto button = [&](const QString& label, const char* name) {
        auto* made = new CallRoundButton(label, side, controls.bar);
        made->setObjectName(prefix + QLatin1String(name));
        return made;
    };
    controls.mic = button(L10n::t(QStringLiteral("Microphone")), "Mic");
    row->addWidget(controls.mic);
    controls.devices = button(L10n::t(QStringLiteral("Audio devices")), "Devices");
    controls.devices->setLook(AppIcon::icon(AppIcon::tune, QColor(Qt::white)), false, false);
    row->addWidget(controls.devices);
    controls.cam = button(L10n::t(QStringLiteral("Camera")), "Cam");
    row->addWidget(controls.cam);
    controls.share = button(L10n::t(QStringLiteral("Share screen")), "Share");
    row->addWidget(controls.share);
    controls.chat = button(L10n::t(QStringLiteral("Chat")), "Chat");
    // The badge widget takes the chat button and goes into the row in its place.
    controls.chatBadge = new CallChatBadge(controls.chat, controls.bar);
    row->addWidget(controls.chatBadge);
    controls.hangUp = new CallRoundButton(hangUpLabel, hangUpSide, controls.bar);
    controls.hangUp->setObjectName(hangUpName);
    controls.hangUp->setLook(mediaGlyphIcon(MediaGlyph::hangUp, QColor(Qt::white)), false, true);
    row->addWidget(controls.hangUp);
    row->addStretch(1);
    return controls;
}

QToolButton* callHeaderButton(AppGlyph glyph, const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(glyph, QColor(Qt::white)));
    button->setIconSize(QSize(IconSize::medium + 4, IconSize::medium + 4));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    setCallHeaderButtonLook(button);
    return button;
}

void setCallHeaderButtonLook(QToolButton* button)
{
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; padding: %2px; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 36); }"
                                         "QToolButton:pressed { background: rgba(255, 255, 255, 64); }")
                              .arg(Radius::md)
                              .arg(Space::xs));
}

} // namespace quorvel
