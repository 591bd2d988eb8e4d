#pragma once

#include "core/widgets/app_icon.h"

#include <QWidget>
#include <functional>

namespace quorvel {

// One icon glyph at a fixed size, in a colour asked for at every paint.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    AppIconView(AppIcon::Glyph glyph, double size, ColorFn color, QWidget* parent = nullptr);

    AppIcon::Glyph glyph() const { return _glyph; }
    void setGlyph(AppIcon::Glyph glyph);
    void setColor(ColorFn color);
    QColor color() const { return _color(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon::Glyph _glyph;
    double _size;
    ColorFn _color;
};

} // namespace quorvel
