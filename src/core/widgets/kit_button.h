#pragma once

#include "core/widgets/app_glyph.h"

class QPushButton;
class QWidget;

namespace quorvel {

// The push buttons of the kit in the theme's three looks. Labels are shown as given: an "&" in a
// looked-up text is not taken as a shortcut mark.
class KitButton {
public:
    // Filled with the primary colour; with an icon in the button's text colour before the label.
    static QPushButton* filled(const QString& label, QWidget* parent, AppGlyph icon = kNoGlyph);
    // Only the label, in the primary colour.
    static QPushButton* text(const QString& label, QWidget* parent);
    // The label in an outline.
    static QPushButton* outlined(const QString& label, QWidget* parent);
    // White on the destructive red in both appearances, as tall as the text buttons beside it in a
    // dialog: the confirming button of a question before something that cannot be undone.
    static QPushButton* destructive(const QString& label, QWidget* parent);
};

} // namespace quorvel
