#pragma once

#include <QWidget>

namespace quorvel {

// A flat, rounded progress bar: a pale track and the filled share in the accent colour. To assistive
// tools it is a progress bar reading its share in percent.
class SurveyBar : public QWidget {
    Q_OBJECT
public:
    // fill: 0 to 1 (clamped).
    SurveyBar(double fill, int height, QWidget* parent = nullptr);
    double fill() const { return _fill; }
    void setFill(double fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fill;
};

} // namespace quorvel
