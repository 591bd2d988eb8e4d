#pragma once

#include "core/widgets/app_icon.h"

#include <QList>
#include <QString>

namespace quorvel {

// One page of the guided tour; texts are English and shown through the text lookup.
struct TourStep {
    QString title;
    QString body;
    AppIcon::Glyph icon = AppIcon::info;

    // The eight pages, in order.
    static const QList<TourStep>& all();
};

} // namespace quorvel
