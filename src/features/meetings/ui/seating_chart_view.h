#pragma once

#include "features/meetings/meeting_seating.h"

#include <QPointF>
#include <QWidget>

class QPainter;

namespace quorvel {

// The drawing of a seating plan in its 1000 × 680 design space, scaled to a width: the front bar, the
// table of the plan's shape and a marker per seat (the user's, taken or open).
class SeatingChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDesignWidth = 1000;
    static constexpr double kDesignHeight = 680;
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 4;

    explicit SeatingChart(MeetingSeating seating, QWidget* parent = nullptr);

    // Paints the whole chart, `width` pixels wide and 680/1000 of that high, from the painter's origin.
    static void paint(QPainter& painter, const MeetingSeating& seating, double width);
    // Two letters of a name: the first two of a single word, else the first letters of the first and last
    // words; "?" for a blank name.
    static QString _initials(const QString& name);
    // The first word of the trimmed name.
    static QString _first(const QString& name);

    double zoom() const { return _zoom; }
    QPointF pan() const { return _pan; }
    // Zooms by `factor` around `anchor` (widget pixels), held between 1 and 4 times.
    void zoomBy(double factor, QPointF anchor);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void _paintTable(QPainter& painter, const QString& shape, double s);
    static void _seat(QPainter& painter, const MeetingSeating& seating, const Seat& seat, int number,
                      double s);
    void _clampPan();

    MeetingSeating _seating;
    double _zoom = 1;
    QPointF _pan; // the drawing's offset in widget pixels, never positive
    std::optional<QPointF> _dragFrom;
};

// A seating plan as the meeting page shows it: the user's seat, the room, the chart and its legend.
class SeatingChartView : public QWidget {
    Q_OBJECT
public:
    explicit SeatingChartView(const MeetingSeating& seating, QWidget* parent = nullptr);

    SeatingChart* chart() const { return _chart; }

private:
    SeatingChart* _chart;
};

} // namespace quorvel
