#pragma once

#include <QWidget>

class QComboBox;

namespace quorvel {

// The chevron of a drop-down list. The theme draws a drop-down list's field to its edge, with no
// button of the toolkit's own; the style sheet then draws no arrow unless it is given a picture. This
// small piece draws the kit's chevron at the field's end side (the left in Arabic), in the field's
// muted text colour, and lets presses through to the list.
class KitComboChevron : public QWidget {
    Q_OBJECT
public:
    // Gives `combo` its chevron, once.
    static void attach(QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit KitComboChevron(QComboBox* combo);
    void _place();

    QComboBox* _combo;
};

} // namespace quorvel
