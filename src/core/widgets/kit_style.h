#pragma once

#include <QProxyStyle>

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

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The alignment a push button's label is drawn with: `flags` unless the painter draws the label of
    // a right-to-left push button with an icon left-aligned against that icon, then aligned right.
    static int labelAlignment(const QPainter* painter, int flags, const QString& text);
};

} // namespace quorvel
