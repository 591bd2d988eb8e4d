#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>
#include <QColor>

namespace quorvel {

// A round button of the call screens: a glyph on a solid fill (red to decline or hang up, green to
// accept). Its label is its name to assistive tools and its tooltip.
class CallActionButton : public QAbstractButton {
    Q_OBJECT
public:
    CallActionButton(AppGlyph glyph, QColor fill, int side, const QString& label, QWidget* parent = nullptr);

    // The glyph turned so that both ends point down, as a receiver put back: hang up, decline.
    void setLaidDown(bool laidDown) { _laidDown = laidDown; }
    bool isLaidDown() const { return _laidDown; }

    QColor fill() const { return _fill; }
    AppGlyph glyph() const { return _glyph; }
    QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _glyph;
    QColor _fill;
    int _side;
    bool _laidDown = false;
};

} // namespace quorvel
