#include "core/widgets/kit_line_edit.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int kGlyphSize = 20;
constexpr int kGlyphInset = 12;

// A field with a glyph painted at its start. Painted rather than added as an action: an action's icon
// is a button of its own, which assistive tools would offer as an unnamed control.
class GlyphLineEdit : public QLineEdit {
public:
    GlyphLineEdit(AppIcon::Glyph glyph, QWidget* parent) : QLineEdit(parent), _glyph(glyph) { _placeText(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        QPainter painter(this);
        const int x = isRightToLeft() ? width() - kGlyphInset - kGlyphSize : kGlyphInset;
        QColor color = KitPalette::current().muted;
        if (!isEnabled())
            color.setAlphaF(0.38f);
        AppIcon::paint(painter, QRectF(x, (height() - kGlyphSize) / 2.0, kGlyphSize, kGlyphSize), _glyph,
                       color, isRightToLeft());
    }

    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            _placeText();
    }

private:
    void _placeText()
    {
        const int room = kGlyphInset + kGlyphSize - 2;
        if (isRightToLeft())
            setTextMargins(0, 0, room, 0);
        else
            setTextMargins(room, 0, 0, 0);
    }

    AppIcon::Glyph _glyph;
};

} // namespace

QLineEdit* kitLineEdit(const QString& objectName, const QString& label, Qt::InputMethodHints hints,
                       QWidget* parent, AppIcon::Glyph leading, int height)
{
    QLineEdit* field = leading == AppIcon::none ? new QLineEdit(parent) : new GlyphLineEdit(leading, parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setInputMethodHints(hints);
    field->setFixedHeight(height);
    return field;
}

} // namespace quorvel
