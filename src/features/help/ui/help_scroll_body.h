#pragma once

#include "core/widgets/kit_scroll_area.h"

class QVBoxLayout;

namespace quorvel {

// The scrolling body of a help page: one column, centred, no wider than the pages allow.
class HelpScrollBody : public KitScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    explicit HelpScrollBody(QWidget* parent = nullptr);

    // The column the page fills.
    QVBoxLayout* column() const { return _column; }

private:
    QVBoxLayout* _column;
};

} // namespace quorvel
