/*
 * Opens the page guide from a help button: a click calls the stored function for a fresh list of
 * steps and hands it to PageGuide::start, with the button as the context whose window the guide
 * covers.
 */
#include "core/guide/guide_button.h"

#include "core/guide/page_guide.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

} // namespace

GuideButton::GuideButton(std::function<QList<GuideStep>()> steps, QWidget* parent)
    : KitIconButton(parent)
    , _steps(std::move(steps))
{
    setObjectName(u"guideButton"_s);
    // The top bar's foreground is the title colour of each appearance.
    setIcon(AppIcon::icon(AppIcon::help, [] { return KitPalette::current().title; }));
    setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    setToolTip(L10n::t(u"Help on this page"_s));
    connect(this, &QToolButton::clicked, this, &GuideButton::_pressed);
}

void GuideButton::_pressed()
{
    // An unset function counts as an empty list, for which start returns without showing a guide.
    PageGuide::start(this, _steps ? _steps() : QList<GuideStep>());
}

} // namespace quorvel
