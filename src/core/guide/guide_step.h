#pragma once

#include "core/guide/guide_key.h"
#include "core/widgets/app_icon.h"

#include <QString>
#include <optional>

namespace quorvel {

// One step of a page guide. Title and body are English and shown through the text lookup; without a
// target key the step's card shows centred over a fully dimmed screen.
struct GuideStep {
    QString title;
    QString body;
    std::optional<GuideKey> targetKey;
    AppIcon::Glyph icon = AppIcon::info;
};

} // namespace quorvel
