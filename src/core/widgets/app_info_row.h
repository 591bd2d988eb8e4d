#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>
#include <optional>

namespace quorvel {

class AppIconView;
class KitText;

// One line group of a card: a small icon and a text that takes the rest of the width and wraps, both
// in the given colour (muted when none is given); the text is bold with `emphasis`.
class AppInfoRow : public QWidget {
    Q_OBJECT
public:
    AppInfoRow(AppGlyph icon, const QString& text, std::optional<QColor> color = std::nullopt,
               bool emphasis = false, QWidget* parent = nullptr);

    QString text() const;
    KitText* label() const { return _text; }
    AppIconView* iconView() const { return _icon; }

private:
    QColor _currentColor() const;
    void _alignIcon();

    std::optional<QColor> _color;
    AppIconView* _icon;
    KitText* _text;
};

} // namespace quorvel
