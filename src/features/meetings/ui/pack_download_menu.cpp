#include "features/meetings/ui/pack_download_menu.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/meetings/pack_variant.h"
#include "features/meetings/ui/pack_variant_screen.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace quorvel {

AppIcon::Glyph packVariantGlyph(PackVariant variant)
{
    switch (variant) {
    case PackVariant::original:
        return AppIcon::description;
    case PackVariant::full:
        return AppIcon::group;
    case PackVariant::mine:
        return AppIcon::person;
    }
    return AppIcon::description;
}

PackDownloadMenu::PackDownloadMenu(ProviderScope& scope, QString meetingId, QString meetingTitle,
                                   QWidget* parent)
    : QToolButton(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _meetingTitle(std::move(meetingTitle))
{
    setObjectName(u"packDownloadMenu"_s);
    setToolTip(L10n::t(u"Open a copy"_s));
    setAccessibleName(toolTip());
    setIcon(AppIcon::icon(AppIcon::download, [] { return KitPalette::current().primary; }));
    setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (PackVariant variant : allPackVariants()) {
        QAction* entry = menu->addAction(
            AppIcon::icon(packVariantGlyph(variant), [] { return KitPalette::current().primary; }),
            packVariantLabel(variant));
        entry->setData(int(variant));
        entry->setObjectName(u"packVariant_"_s + packVariantWord(variant));
    }
    connect(menu, &QMenu::triggered, this, &PackDownloadMenu::_chosen);
    setMenu(menu);
}

QList<QAction*> PackDownloadMenu::entries() const
{
    return menu()->actions();
}

void PackDownloadMenu::_chosen(QAction* action)
{
    openPackVariant(_scope, this, _meetingId, _meetingTitle, PackVariant(action->data().toInt()));
}

} // namespace quorvel
