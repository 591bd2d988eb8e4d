#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>
#include <functional>

namespace quorvel {

// One icon glyph at a fixed size, in a colour asked for at every paint.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    AppIconView(AppGlyph glyph, double size, ColorFn color, QWidget* parent = nullptr);

    AppGlyph glyph() const { return _glyph; }
    void setGlyph(AppGlyph glyph);
    void setColor(ColorFn color);
    QColor color() const { return _color(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _glyph;
    double _size;
    ColorFn _color;
};

} // namespace quorvel
