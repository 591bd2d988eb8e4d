#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>

namespace quorvel {

// A help page's icon: the glyph in the primary colour inside a circle tinted with it.
class HelpIconCircle : public QWidget {
    Q_OBJECT
public:
    HelpIconCircle(AppGlyph icon, int diameter, double iconSize, QWidget* parent = nullptr);

    AppGlyph icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _icon;
    double _iconSize;
};

} // namespace quorvel
