#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>

namespace quorvel {

// A rounded square tinted with a colour, holding an icon in that colour. It carries no count.
class AppIconBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultSize = 38;

    AppIconBadge(AppGlyph icon, const QColor& color, double size = kDefaultSize, QWidget* parent = nullptr);

    AppGlyph icon() const { return _icon; }
    QColor color() const { return _color; }
    // The side of the icon inside the badge.
    double iconSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _icon;
    QColor _color;
    double _size;
};

} // namespace quorvel
