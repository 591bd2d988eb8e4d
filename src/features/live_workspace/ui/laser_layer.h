#pragma once

#include "features/live_workspace/laser_service.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

// Where a pointer's name goes: the text's rectangle and the rounded box behind it.
struct LaserLabelPlace {
    QRectF text;
    QRectF box;
};

// Draws laser pointers as glowing dots with name labels. Each colour's blurred glow is drawn once into a
// sprite and kept, so a paint allocates nothing but the label layouts.
class LaserPainter {
public:
    static constexpr double kGlowRadius = 17;
    static constexpr double kGlowOpacity = 0.18;
    static constexpr double kGlowSigma = 6;
    static constexpr double kHaloRadius = 9;
    static constexpr double kHaloOpacity = 0.32;
    static constexpr double kCoreRadius = 5;
    static constexpr double kRimWidth = 1.5;
    static constexpr double kRimOpacity = 0.95;
    static constexpr int kLabelPixelSize = 11;
    static constexpr double kLabelMaxWidth = 160;
    static constexpr double kLabelGap = 12;
    static constexpr double kLabelBoxOpacity = 0.92;
    static constexpr double kLabelBoxRadius = 5;

    // Every remote pointer in map order, then the own dot (no label) above them.
    void paint(QPainter& painter, const QSizeF& size, const QList<std::pair<QString, RemoteLaser>>& remote,
               std::optional<QPointF> own, const QColor& ownColor);
    // One dot at `centre`, labelled with `name` when it is not empty.
    void drawLaser(QPainter& painter, const QSizeF& size, QPointF centre, const QColor& color,
                   const QString& name);

    // The label's place for a text of `textSize` beside a dot at `centre` on a layer `width` wide.
    static LaserLabelPlace labelPlace(QPointF centre, QSizeF textSize, double width);

private:
    const QImage& _glow(const QColor& color);

    QHash<QRgb, QImage> _glows;
};

// The transparent layer over the presented document: it paints every pointer of the meeting and, while
// enabled, turns the user's presses and drags into the own pointer (the document below gets none of
// them); disabled, the document receives every event.
class LaserLayer : public QWidget {
    Q_OBJECT
public:
    LaserLayer(LaserService* service, bool enabled, QWidget* parent = nullptr);

    bool isPointing() const { return _enabled; }
    // The user's pointer mode; switched off while pressing, the pointer hides for everyone.
    void setPointing(bool enabled);
    // The own position (fractions), or none.
    std::optional<QPointF> ownPosition() const { return _own; }
    // A press, drag or release ended by the system: the own pointer hides and is forgotten.
    void cancelPointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _emit(QPointF position, bool visible);

    QPointer<LaserService> _service;
    bool _enabled = false;
    std::optional<QPointF> _own;
    LaserPainter _painter;
};

} // namespace quorvel
