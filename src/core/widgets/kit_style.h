#pragma once

#include <QProxyStyle>
#include <QStyleOptionButton>

#include <optional>

namespace quorvel {

// The application's style: Fusion, with the toolkit's push-button label mended for right to left.
// For a push button with an icon and a label the toolkit places the icon, ends the label's box at the
// icon and draws the label left-aligned in that box: right to left the box runs from the button's far
// (left) edge to the icon, so the label lands at the far edge, away from its icon. Buttons styled
// through a style sheet draw their label the same way and reach the text drawing of this style, so the
// mend serves every push button, the kit's and the screens' own.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    // Drop-down lists get the kit's chevron (see KitComboChevron).
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // The alignment the label `text` of the push button `button` (its style option) is drawn with:
    // `flags`, unless the button reads right to left and has an icon, and the label is left- or
    // right-aligned against that icon: then aligned right on the screen.
    static int labelAlignment(const QStyleOptionButton& button, int flags, const QString& text);

private:
    // The push button whose label is drawn next. The toolkit asks whether to underline the shortcut
    // with the button's style option just before it draws the label, which reaches drawItemText
    // without the option; the first text drawn after the question takes (and clears) it.
    mutable std::optional<QStyleOptionButton> _nextLabel;
};

} // namespace quorvel
