#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace quorvel {

// Sound glyphs the icon set does not carry: a microphone (crossed out when off), a speaker and an ear.
// Drawn as vector shapes on the icon set's 24-unit grid.
enum class SoundGlyph { microphone, microphoneOff, speaker, ear };

void paintSoundGlyph(QPainter& painter, const QRectF& rect, SoundGlyph glyph, const QColor& color);

// One sound glyph at a fixed size, in a colour asked for at every paint.
class SoundGlyphView : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    SoundGlyphView(SoundGlyph glyph, int size, ColorFn color, QWidget* parent = nullptr);

    SoundGlyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoundGlyph _glyph;
    int _size;
    ColorFn _color;
};

} // namespace quorvel
