#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/kit_icon_button.h"

namespace quorvel {

// An icon action of a page's app bar, in the bar's foreground colour; `tooltip` also names it for
// assistive tools.
KitIconButton* appBarButton(const QString& objectName, AppGlyph glyph, const QString& tooltip,
                            QWidget* parent = nullptr);

} // namespace quorvel
