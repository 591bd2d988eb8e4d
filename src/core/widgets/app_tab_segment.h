#pragma once

#include <QAbstractButton>

namespace quorvel {

struct AppTab;

// One segment of AppSegmentedTabs: a rounded box with its label centred, filled when it is the
// selected tab. It is checkable so that the keyboard and assistive tools see the selection, but a tap
// does not change it: the row's owner keeps the selection and sets it back. Enter and Space press it;
// the arrow keys move the focus to the neighbouring segment on that side.
class AppTabSegment : public QAbstractButton {
    Q_OBJECT
public:
    AppTabSegment(const AppTab& tab, QWidget* parent);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The owner decides what is selected.
    void nextCheckState() override {}
};

} // namespace quorvel
