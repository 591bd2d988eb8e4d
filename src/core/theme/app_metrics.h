#pragma once

namespace quorvel {

// The size table of the interface: every font size, spacing, margin, corner radius and fixed size a
// screen uses is one of these named metrics, as every colour is one of the palette's roles. Screens
// write the name, never the number, so that a size changes here for every screen at once:
//
//   column->setContentsMargins(Space::xl, Space::lg, Space::xl, 0);   // 16, 12, 16, 0
//   column->setSpacing(Space::md);                                    // 8
//   new KitText(title, TextStyle::titleBold, titleColour, this);      // 18 px, bold
//   button->setIconSize(IconSize::toolbar);                           // 22 x 22
//
// All values are logical pixels. The steps are kept as the screens were drawn; a value that only one
// screen uses still gets its name here rather than a number there.

// Font sizes (a text style pairs one with a weight: core/widgets/text_style.h).
namespace FontSize {
inline constexpr double badge = 10;
inline constexpr double overline = 11;
inline constexpr double footnote = 11.5;
inline constexpr double caption = 12;
inline constexpr double captionLarge = 12.5;
inline constexpr double label = 13;
inline constexpr double body = 14;
inline constexpr double bodyPlus = 14.5;
inline constexpr double bodyLarge = 15;
inline constexpr double bodyLargePlus = 15.5;
inline constexpr double subtitle = 16;
inline constexpr double subtitlePlus = 16.5;
inline constexpr double titleSmall = 17;
inline constexpr double title = 18;
inline constexpr double titlePlus = 19;
inline constexpr double titleLarge = 20;
inline constexpr double headline = 22;
inline constexpr double headlineLarge = 24;
inline constexpr double display = 26;
} // namespace FontSize

// Spacings between laid-out items and the margins (insets) around them, smallest first.
namespace Space {
inline constexpr int hairline = 1;
inline constexpr int xxs = 2;
inline constexpr int xxsPlus = 3;
inline constexpr int xs = 4;
inline constexpr int sm = 6;
inline constexpr int md = 8;
inline constexpr int mdPlus = 10;
inline constexpr int lg = 12;
inline constexpr int lgPlus = 14;
inline constexpr int xl = 16;
inline constexpr int xlPlus = 18;
inline constexpr int xxl = 20;
inline constexpr int xxlPlus = 22;
inline constexpr int xxxl = 24;
inline constexpr int huge = 28;
inline constexpr int section = 32;
inline constexpr int block = 40;
inline constexpr int blockLarge = 48;
inline constexpr int hero = 64;
inline constexpr int heroLarge = 80;
} // namespace Space

// Corner radii, smallest first. A shape as round as it is high takes half its height instead.
namespace Radius {
inline constexpr int xxs = 2;
inline constexpr int xsPlus = 5;
inline constexpr int sm = 6;
inline constexpr int smPlus = 7;
inline constexpr int md = 8;
inline constexpr int mdPlus = 10;
inline constexpr int lg = 12;
inline constexpr int lgPlus = 14;
inline constexpr int xl = 16;
inline constexpr int xxl = 20;
inline constexpr int xxlPlus = 22;
} // namespace Radius

// The widest a page's column grows, by the kind of page.
namespace ContentWidth {
inline constexpr int signIn = 420;
inline constexpr int form = 480;
inline constexpr int formWide = 560;
inline constexpr int reading = 900;
inline constexpr int page = 1320;
} // namespace ContentWidth

// Icon and glyph sides.
namespace IconSize {
// A glyph inside a chip.
inline constexpr int tiny = 14;
inline constexpr int tinyPlus = 15;
inline constexpr int small = 16;
// A glyph beside a bar's label, and a spinner inside a bar.
inline constexpr int medium = 18;
inline constexpr int action = 20;
inline constexpr int toolbar = 22;
inline constexpr int large = 24;
inline constexpr int largePlus = 26;
// The picture of an empty page or a missing preview.
inline constexpr int heroSmall = 56;
inline constexpr int hero = 64;
// The sign above a failure told in the middle of a page.
inline constexpr int statusSignSmall = 40;
inline constexpr int statusSign = 44;
inline constexpr int statusSignLarge = 48;
} // namespace IconSize

// Fixed sides of controls and marks.
namespace Size {
// A rule between rows or sections, and a thicker one under a header.
inline constexpr int divider = 1;
inline constexpr int rule = 2;
// Round status dots.
inline constexpr int dotSmall = 10;
inline constexpr int dot = 14;
// Round or square badges that hold an initial, a glyph or a number.
inline constexpr int badgeSmall = 32;
inline constexpr int badge = 34;
inline constexpr int badgeLarge = 38;
// Icon-only buttons of bars and composers, and the round action button.
inline constexpr int iconButtonSmall = 36;
inline constexpr int iconButton = 40;
inline constexpr int iconButtonLarge = 44;
// A row that scrolls sideways (chips, a breadcrumb) and a full-width action.
inline constexpr int stripHeight = 48;
// Heights of buttons and one-line fields.
inline constexpr int controlSmall = 40;
inline constexpr int control = 44;
inline constexpr int controlPlus = 46;
inline constexpr int controlLarge = 48;
// Minimum widths of buttons whose label may be short.
inline constexpr int buttonMinWidth = 96;
inline constexpr int buttonMinWidthWide = 120;
inline constexpr int buttonMinWidthWider = 150;
// Heights of pills and chips.
inline constexpr int pill = 32;
inline constexpr int chip = 34;
// A destination of the bottom navigation bar.
inline constexpr int navigationTab = 56;
// The bar at the top of a sheet that shows it can be dragged.
inline constexpr int sheetHandleWidth = 40;
inline constexpr int sheetHandleHeight = 4;
// The upright bar in front of a section heading.
inline constexpr int accentBarWidth = 4;
inline constexpr int accentBarHeight = 20;
// What a multi-line text box adds to the height of its lines: frame and inner padding.
inline constexpr int textBoxChrome = 16;
// The area that holds a spinner while a part of a page loads.
inline constexpr int loadingArea = 120;
inline constexpr int loadingAreaLarge = 160;
// Widths of dialogs, narrowest first.
inline constexpr int dialogSmall = 280;
inline constexpr int dialogNarrow = 380;
inline constexpr int dialog = 420;
inline constexpr int dialogWide = 440;
// A bullet's dot in running text.
inline constexpr int dotTiny = 6;
// The most a list inside a dialog or a sheet grows before it scrolls.
inline constexpr int listMaxHeight = 360;
// The widest column of a message told in the middle of a page, and of a sheet that floats.
inline constexpr int messageColumn = 440;
} // namespace Size

} // namespace quorvel
