#pragma once

#include "core/widgets/kit_text.h"

namespace quorvel {

// The title of a card: bold, in the title colour, cut with an ellipsis after `maxLines` lines.
class AppCardTitle : public KitText {
    Q_OBJECT
public:
    static constexpr int kListCardLines = 2;
    static constexpr int kDetailPageLines = 4;

    explicit AppCardTitle(const QString& text, int maxLines = kListCardLines, QWidget* parent = nullptr);
};

} // namespace quorvel
