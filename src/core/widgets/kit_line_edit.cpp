#include "core/widgets/kit_line_edit.h"

#include "core/widgets/kit_palette.h"

#include <QLineEdit>

namespace quorvel {

QLineEdit* kitLineEdit(const QString& objectName, const QString& label, Qt::InputMethodHints hints,
                       QWidget* parent, AppIcon::Glyph leading, int height)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setInputMethodHints(hints);
    field->setFixedHeight(height);
    if (leading != AppIcon::none)
        field->addAction(AppIcon::icon(leading, [] { return KitPalette::current().muted; }),
                         QLineEdit::LeadingPosition);
    return field;
}

} // namespace quorvel
