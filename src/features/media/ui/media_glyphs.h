#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace quorvel {

// The meeting media's own icons, drawn as vector shapes on a 24-unit grid like the kit's glyphs, for the
// pictures the kit does not have.
enum class MediaGlyph {
    microphone,
    microphoneOff,
    camera,
    cameraOff,
    sliders,
    hangUp,
    screenShare,
    stopScreenShare,
    presentToAll,
    fullscreen,
    fullscreenExit,
    shrink,
    desktop,
};

// The glyph as an icon for buttons.
QIcon mediaGlyphIcon(MediaGlyph glyph, const QColor& color);

// Paints `glyph` in `color`, fitted into the square centred in `rect`.
void paintMediaGlyph(QPainter& painter, const QRectF& rect, MediaGlyph glyph, const QColor& color);

} // namespace quorvel
