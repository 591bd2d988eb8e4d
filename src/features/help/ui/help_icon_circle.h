#pragma once

#include "core/widgets/app_icon.h"

#include <QWidget>

namespace quorvel {

// A help page's icon: the glyph in the primary colour inside a circle tinted with it.
class HelpIconCircle : public QWidget {
    Q_OBJECT
public:
    HelpIconCircle(AppIcon::Glyph icon, int diameter, double iconSize, QWidget* parent = nullptr);

    AppIcon::Glyph icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIcon::Glyph _icon;
    double _iconSize;
};

} // namespace quorvel
