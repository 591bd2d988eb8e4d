#pragma once

#include <QToolButton>

namespace quorvel {

// A button that shows only an icon (back, close, help). Its tooltip is also its name to assistive
// tools, so a caller sets the tooltip in the current language and the name follows it.
class KitIconButton : public QToolButton {
    Q_OBJECT
public:
    explicit KitIconButton(QWidget* parent = nullptr);
};

} // namespace quorvel
