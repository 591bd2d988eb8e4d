#pragma once

#include <QFocusFrame>

namespace quorvel {

// The ring around the control that has the keyboard focus, in the theme's focus colour. It follows
// focus moved by the keyboard (Tab, Shift+Tab, arrows, shortcuts) and goes when a click moves it, so
// people who use a mouse are not shown a ring they did not ask for. Text fields show focus with their
// own border; a widget that draws its own ring opts out with setOwnRing().
class KitFocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // Starts following the keyboard focus in the whole application; later calls do nothing.
    static void install();
    // The ring showing now, or null.
    static KitFocusRing* showing();

    // Marks `widget` as drawing its own focus ring.
    static void setOwnRing(QWidget* widget);
    // The corner radius of the ring around `widget` (default: the theme's button radius).
    static void setRadius(QWidget* widget, double radius);

    // Whether a control focused by the keyboard gets the ring.
    static bool wantsRing(const QWidget* widget);

    KitFocusRing();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
