#pragma once

#include <QPushButton>

namespace quorvel {

// The kit's push button. With both an icon and a label it lays them out itself, as one group centred
// in the button: the icon on the reading-start side of the label, kIconLabelSpacing apart, so that
// right to left the pair is mirrored, not split. (The toolkit's own drawing of a styled button keeps
// the label left-aligned when it reads right to left, which pushes it away from its icon.) The
// frame, colours and label text are still drawn by the style and its style sheet.
class KitPushButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kIconLabelSpacing = 8;

    // Where the icon and the label go inside `contents`, for a label `labelWidth` wide. A label too
    // wide for the room is given what is left after the icon.
    struct Face {
        QRect icon;
        QRect label;
    };
    static Face layoutFace(const QRect& contents, const QSize& iconSize, int labelWidth,
                           Qt::LayoutDirection direction);

    explicit KitPushButton(const QString& text, QWidget* parent = nullptr);

    // The face as it is painted now; empty rectangles when the button has no icon or no label.
    Face face() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _hasFace() const;
    // The label without the doubled "&" that keeps it from being read as a shortcut mark.
    QString _plainLabel() const;
    int _spacingBeyondToolkit() const;
};

} // namespace quorvel
