#pragma once

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QFont;

namespace quorvel {

// One appearance of the application: its colour scheme and the colours and sizes of the shared
// elements. Screens take colours from here (or from the palette and style sheet made from it), never
// from literals.
//
// The style sheet styles the standard widgets directly (input fields, push buttons as filled buttons,
// dialogs) and the shared kit's parts through the dynamic property "themeRole" (kRole):
//   "page"             page background
//   "topBar"           top bar (labels and tool buttons inside take its text colour)
//   "topBarTitle"      the top bar's title
//   "card"             card: fill, border, corner radius
//   "navigationBar"    bottom navigation bar; its checkable tool buttons show the selection indicator
//   "textButton"       a push button drawn as a text button instead of a filled one
//   "outlinedButton"   a push button drawn with an outline instead of a fill
// A plain QWidget given a role paints the style sheet's background only with Qt::WA_StyledBackground.
struct AppThemeData {
    static constexpr const char* kRole = "themeRole";

    bool dark = false;
    ColorScheme scheme;
    // Empty: the toolkit's default family.
    QString fontFamily;
    int fontPixelSize = 14;

    QColor pageBackground;

    QColor topBarBackground;
    QColor topBarForeground;
    double topBarElevation = 0.5;
    bool topBarCenterTitle = false;
    int topBarHeight = 56;
    int topBarTitlePixelSize = 20;

    QColor inputFill;
    QColor inputBorder;
    int inputRadius = 10;
    int inputBorderWidth = 1;

    QColor filledButtonBackground;
    QColor filledButtonForeground;
    bool filledButtonFullWidth = true;
    int filledButtonMinHeight = 48;
    int filledButtonRadius = 10;

    QColor cardBackground;
    QColor cardBorder;
    int cardRadius = 14;
    int cardBorderWidth = 1;
    double cardElevation = 0;

    QColor navigationBarBackground;
    QColor navigationIndicator;
    int navigationLabelPixelSize = 11;
    int navigationLabelWeight = 600;

    QColor dialogBackground;

    // The ring around the control that has the keyboard focus.
    QColor focusRing;

    QPalette palette() const;
    QString styleSheet() const;
    // `base` with this theme's family (when it sets one) and size.
    QFont font(const QFont& base) const;
};

} // namespace quorvel
