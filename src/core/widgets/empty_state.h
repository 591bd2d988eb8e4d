#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>

namespace quorvel {

class KitText;

// What a list shows when it has nothing: a large muted icon above a muted message, centred. It has no
// action.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(AppGlyph icon, const QString& message, QWidget* parent = nullptr);

    QString message() const;

private:
    KitText* _message;
};

} // namespace quorvel
