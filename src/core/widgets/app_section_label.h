#pragma once

#include "core/widgets/kit_text.h"

namespace quorvel {

// The heading of a group of content: bold, muted, slightly spaced letters; a heading to assistive tools.
class AppSectionLabel : public KitText {
    Q_OBJECT
public:
    explicit AppSectionLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace quorvel
