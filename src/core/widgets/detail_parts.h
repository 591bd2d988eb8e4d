#pragma once

#include "core/theme/app_metrics.h"
#include "core/widgets/app_glyph.h"

#include <QColor>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace quorvel {

class KitText;

// The small building blocks of the meeting page's sections.
namespace detail_parts {

// Text in the page's styles.
KitText* bold(const QString& text, QWidget* parent, double size = FontSize::bodyLarge);
KitText* plain(const QString& text, QWidget* parent, double size = FontSize::body);
KitText* muted(const QString& text, QWidget* parent, double size = FontSize::label);
KitText* colored(const QString& text, QColor color, QWidget* parent, QFont::Weight weight = QFont::DemiBold,
                 double size = FontSize::body);
// A bordered card with rounded corners, `objectName` naming it.
QWidget* card(const QString& objectName, QWidget* parent);
// A tinted box with rounded corners.
QWidget* tintedBox(const QString& objectName, QColor tone, QWidget* parent);
// A thin line between sections.
QWidget* divider(QWidget* parent);
// An outlined button whose text and outline take `tone` (the outline at half strength).
QPushButton* tonedOutlined(const QString& label, QColor tone, QWidget* parent,
                           double textSize = FontSize::captionLarge);
// A filled button in `tone` with white text.
QPushButton* tonedFilled(const QString& label, QColor tone, QWidget* parent, AppGlyph icon = kNoGlyph);
// A button tinted with `tone` and labelled in it, with an icon before the label.
QPushButton* tonal(const QString& label, QColor tone, QWidget* parent, AppGlyph icon = kNoGlyph);
// A button that adds the glyph before its label, in the colour of its text.
void setGlyph(QPushButton* button, AppGlyph icon, std::function<QColor()> color);
// The desktop's stand-in for a touch list's pull-down refresh: a round "Refresh" icon button.
QPushButton* refreshButton(QWidget* parent);

} // namespace detail_parts

} // namespace quorvel
