#include "core/widgets/app_bar_button.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

namespace quorvel {

KitIconButton* appBarButton(const QString& objectName, AppGlyph glyph, const QString& tooltip,
                            QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcon::icon(glyph, [] { return KitPalette::theme().topBarForeground; }));
    button->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    button->setToolTip(tooltip);
    return button;
}

} // namespace quorvel
