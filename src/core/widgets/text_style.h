/*
 * Defines compile-time font presets, each a KitText::Style built from a FontSize entry plus, where
 * needed, a weight and letter spacing. Fields left out keep the defaults of KitText::Style. The
 * constants are inline, so all sources that include the header share one object per style, and
 * they hold no colour and no theme state.
 */
#pragma once

#include "core/theme/app_metrics.h"
#include "core/widgets/kit_text.h"

namespace quorvel {

// The text styles of the interface: a font size of the theme's size table with a weight. A style is
// named after its size, then its weight when it is not the regular one (Medium, Semibold, Bold,
// Heavy): TextStyle::body is 14 px regular, TextStyle::titleBold 18 px bold. Screens pass one to
// KitText; a weight that depends on state keeps the size by name:
// {.pixelSize = FontSize::bodyLarge, .weight = unread ? QFont::Bold : QFont::Normal}.
namespace TextStyle {
// Designated initialisers must follow the order in which KitText::Style declares its fields:
// pixelSize, then weight, then letterSpacing. Swapping two of them does not compile. As the
// constants are constexpr, the FontSize entries must be compile-time constants too.
inline constexpr KitText::Style overline{.pixelSize = FontSize::overline};
inline constexpr KitText::Style footnote{.pixelSize = FontSize::footnote};
inline constexpr KitText::Style caption{.pixelSize = FontSize::caption};
inline constexpr KitText::Style captionBold{.pixelSize = FontSize::caption, .weight = QFont::Bold};
// Semibold in a name stands for QFont::DemiBold, weight 600 in Qt 6, between Medium at 500 and
// Bold at 700.
inline constexpr KitText::Style captionSemibold{.pixelSize = FontSize::caption, .weight = QFont::DemiBold};
inline constexpr KitText::Style captionLarge{.pixelSize = FontSize::captionLarge};
inline constexpr KitText::Style captionLargeBold{.pixelSize = FontSize::captionLarge, .weight = QFont::Bold};
inline constexpr KitText::Style captionLargeSemibold{.pixelSize = FontSize::captionLarge,
                                                     .weight = QFont::DemiBold};
// Named by role rather than by size and weight: it equals captionLargeBold plus a letter spacing
// of 0.8. The style does not change the letter case, so text that should appear in capitals has to
// arrive that way.
inline constexpr KitText::Style sectionCaps{
    .pixelSize = FontSize::captionLarge, .weight = QFont::Bold, .letterSpacing = 0.8};
inline constexpr KitText::Style label{.pixelSize = FontSize::label};
inline constexpr KitText::Style labelBold{.pixelSize = FontSize::label, .weight = QFont::Bold};
inline constexpr KitText::Style labelMedium{.pixelSize = FontSize::label, .weight = QFont::Medium};
inline constexpr KitText::Style labelSemibold{.pixelSize = FontSize::label, .weight = QFont::DemiBold};
// The other style with its own letter spacing: labelBold plus 0.6. A change to the label size
// moves it together with the four label styles.
inline constexpr KitText::Style wordmark{
    .pixelSize = FontSize::label, .weight = QFont::Bold, .letterSpacing = 0.6};
inline constexpr KitText::Style body{.pixelSize = FontSize::body};
inline constexpr KitText::Style bodyBold{.pixelSize = FontSize::body, .weight = QFont::Bold};
inline constexpr KitText::Style bodySemibold{.pixelSize = FontSize::body, .weight = QFont::DemiBold};
inline constexpr KitText::Style bodyPlusBold{.pixelSize = FontSize::bodyPlus, .weight = QFont::Bold};
// The one size offered in all five weights: regular, Medium, Semibold, Bold and Heavy. When state
// switches the weight between these, the pixel size stays the same, though the text width can
// still change.
inline constexpr KitText::Style bodyLarge{.pixelSize = FontSize::bodyLarge};
inline constexpr KitText::Style bodyLargeBold{.pixelSize = FontSize::bodyLarge, .weight = QFont::Bold};
// Heavy in a name stands for QFont::ExtraBold, weight 800 in Qt 6, one step above Bold.
inline constexpr KitText::Style bodyLargeHeavy{.pixelSize = FontSize::bodyLarge, .weight = QFont::ExtraBold};
inline constexpr KitText::Style bodyLargeMedium{.pixelSize = FontSize::bodyLarge, .weight = QFont::Medium};
inline constexpr KitText::Style bodyLargeSemibold{.pixelSize = FontSize::bodyLarge,
                                                  .weight = QFont::DemiBold};
inline constexpr KitText::Style bodyLargePlus{.pixelSize = FontSize::bodyLargePlus};
inline constexpr KitText::Style subtitle{.pixelSize = FontSize::subtitle};
inline constexpr KitText::Style subtitleBold{.pixelSize = FontSize::subtitle, .weight = QFont::Bold};
inline constexpr KitText::Style subtitleHeavy{.pixelSize = FontSize::subtitle, .weight = QFont::ExtraBold};
inline constexpr KitText::Style subtitleSemibold{.pixelSize = FontSize::subtitle, .weight = QFont::DemiBold};
// The only style of its size, so there is no lighter constant to fall back on.
inline constexpr KitText::Style subtitlePlusHeavy{.pixelSize = FontSize::subtitlePlus,
                                                  .weight = QFont::ExtraBold};
// From this size upwards no regular weight is defined; each style is Semibold, Bold or Heavy.
inline constexpr KitText::Style titleSmallBold{.pixelSize = FontSize::titleSmall, .weight = QFont::Bold};
inline constexpr KitText::Style titleSmallSemibold{.pixelSize = FontSize::titleSmall,
                                                   .weight = QFont::DemiBold};
inline constexpr KitText::Style titleBold{.pixelSize = FontSize::title, .weight = QFont::Bold};
inline constexpr KitText::Style titleSemibold{.pixelSize = FontSize::title, .weight = QFont::DemiBold};
inline constexpr KitText::Style titlePlusBold{.pixelSize = FontSize::titlePlus, .weight = QFont::Bold};
inline constexpr KitText::Style titleLargeBold{.pixelSize = FontSize::titleLarge, .weight = QFont::Bold};
inline constexpr KitText::Style titleLargeSemibold{.pixelSize = FontSize::titleLarge,
                                                   .weight = QFont::DemiBold};
inline constexpr KitText::Style headlineBold{.pixelSize = FontSize::headline, .weight = QFont::Bold};
inline constexpr KitText::Style headlineHeavy{.pixelSize = FontSize::headline, .weight = QFont::ExtraBold};
inline constexpr KitText::Style headlineLargeBold{.pixelSize = FontSize::headlineLarge,
                                                  .weight = QFont::Bold};
// The display size comes in bold alone; another weight needs a constant of its own or a Style
// written out at the call.
inline constexpr KitText::Style displayBold{.pixelSize = FontSize::display, .weight = QFont::Bold};
} // namespace TextStyle

} // namespace quorvel
