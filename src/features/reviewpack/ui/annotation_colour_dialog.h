#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace quorvel {

// "Annotation colour": five colour circles; a tap closes the dialog with that colour.
class AnnotationColourDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr QRgb kPalette[] = {0xFF00B894, 0xFF1E88E5, 0xFFF9A825, 0xFFD81B60, 0xFF6D4C41};

    AnnotationColourDialog(QColor current, QWidget* parent);
    const std::optional<QColor>& chosen() const { return _chosen; }

private:
    std::optional<QColor> _chosen;
};

// The chosen colour, or none when the dialog was closed otherwise.
QCoro::Task<std::optional<QColor>> showAnnotationColourDialog(QWidget* context, QColor current);

// A round colour dot: `selectedWidth` wide in `selectedColor` when it is the current one, else a 1-pixel
// border of black at 26 % opacity. The button's object name is given by the caller.
class ColourDot : public QWidget {
    Q_OBJECT
public:
    ColourDot(QColor color, int diameter, QWidget* parent);
    void setSelected(bool selected, QColor selectedColor, double selectedWidth);
    const QColor& color() const { return _color; }
    bool isSelected() const { return _selected; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor _color;
    bool _selected = false;
    QColor _selectedColor;
    double _selectedWidth = 3;
};

} // namespace quorvel
