#pragma once

class QDialog;
class QWidget;

namespace quorvel {

// How every dialog of the application stands out from the page it opens over, in both appearances:
// a one-pixel outline round its edge, and while a modal one is open the window under it is dimmed by
// the same scrim as the kit's sheets.
class KitDialogFrame {
public:
    // Frames every dialog shown from now on. Later calls do nothing.
    static void install();

    // The outline drawn over `dialog`'s edge, and the scrim over the window under it while it is
    // open (null when it has none).
    static QWidget* outlineOf(const QDialog* dialog);
    static QWidget* backdropOf(const QDialog* dialog);
};

} // namespace quorvel
