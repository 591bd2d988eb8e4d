#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <functional>

class QHBoxLayout;

namespace quorvel {

// A rounded chip for one choice of a set: its label in the primary colour on a tint of it while it is
// the chosen one, muted in an outline otherwise. The owner decides which chip is chosen; a tap only
// asks for it. Enter and Space press it; to assistive tools it is a radio button.
class AppChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    AppChoiceChip(const QString& label, QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}
};

// A row of choice chips, one per value, labelled with the value itself; exactly the chip of the selected
// value is chosen. A tap on a chip calls `onChosen` with its value; the owner then sets the selection.
// Each chip's object name is `objectNamePrefix` followed by its value.
class AppChoiceChips : public QWidget {
    Q_OBJECT
public:
    AppChoiceChips(const QStringList& values, const QString& selected,
                   std::function<void(const QString&)> onChosen, const QString& objectNamePrefix,
                   QWidget* parent = nullptr);

    QString selected() const { return _selected; }
    void setSelected(const QString& value);
    AppChoiceChip* chip(const QString& value) const;

private:
    QList<AppChoiceChip*> _chips;
    QStringList _values;
    QString _selected;
};

} // namespace quorvel
