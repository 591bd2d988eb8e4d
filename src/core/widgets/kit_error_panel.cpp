/*
 * Wraps a text widget in a padded panel that paints its own background and edge. setText() drives
 * everything: it passes the text on, repeats it as the panel's accessible name and derives
 * visibility from it.
 */
#include "core/widgets/kit_error_panel.h"

#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

KitErrorPanel::KitErrorPanel(QWidget* parent)
    : QWidget(parent)
    , _text(new KitText(
          {}, {.pixelSize = 14, .weight = QFont::Medium}, [] { return KitPalette::current().danger; }, this))
{
    setObjectName(u"kitErrorPanel"_s);
    _text->setObjectName(u"kitErrorPanelText"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(_text);
    // The text starts empty, so the panel starts hidden, in keeping with the rule setText()
    // applies.
    hide();
}

QString KitErrorPanel::text() const
{
    return _text->text();
}

void KitErrorPanel::setText(const QString& text)
{
    _text->setText(text);
    setAccessibleName(text);
    setHidden(text.isEmpty());
}

void KitErrorPanel::paintEvent(QPaintEvent*)
{
    // The palette is fetched at each paint, so a repaint after a change of appearance uses the new
    // colours.
    const KitPalette& palette = KitPalette::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.dangerOutline, 1));
    p.setBrush(palette.dangerContainer);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace quorvel
