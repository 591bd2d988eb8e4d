#include "core/widgets/kit_line_edit.h"

#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"

#include <QAction>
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
    if (leading != AppIcon::none) {
        QAction* glyph = field->addAction(AppIcon::icon(leading, [] { return KitPalette::current().muted; }),
                                          QLineEdit::LeadingPosition);
        // The glyph only illustrates the field's name: it is no button to assistive tools.
        for (QObject* shown : glyph->associatedObjects()) {
            if (shown != field && shown->isWidgetType())
                KitAccessibility::setDecorative(static_cast<QWidget*>(shown));
        }
    }
    return field;
}

} // namespace quorvel
