/*
 * Tags a plain widget with the card role and leaves its painting to the style sheet.
 */
#include "core/widgets/kit_card.h"

#include "core/theme/app_theme_data.h"

using namespace Qt::StringLiterals;

namespace quorvel {

KitCard::KitCard(QWidget* parent) : QWidget(parent)
{
    setProperty(AppThemeData::kRole, u"card"_s);
    // Without this attribute a subclass of QWidget does not paint a style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
}

KitCard::KitCard(const QString& objectName, QWidget* parent) : KitCard(parent)
{
    setObjectName(objectName);
}

} // namespace quorvel
