#pragma once

#include "core/pack/pack_annotation.h"
#include "features/reviewpack/annotation_editing.h"

#include <QFrame>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QToolButton;

namespace quorvel {

// The selection frame over the selected annotation: a thin accent border over a faint fill that moves the
// annotation when dragged, with a round handle on each corner that resizes it (resizable types with a
// sized box only). Lies over the page view; presses outside the frame and its handles go to the page.
// It reports the drag in page pixels of a page drawn at the size it was placed with.
class PackSelectionGizmo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHandle = 14;
    static constexpr int kHandleTarget = 24;

    explicit PackSelectionGizmo(QWidget* parent);
    // `frame` in the parent's pixels; `page` is the size the page is drawn at.
    void place(const PackAnnotation& annotation, const QRectF& frame, const QSizeF& page, bool handles);
    bool hasHandles() const { return _handles; }
    // The centre of a handle, in this widget's pixels.
    QPointF handleCentre(annoedit::Corner corner) const;
    // The frame, in this widget's pixels.
    QRectF frameRect() const;

Q_SIGNALS:
    void dragStarted(const PackAnnotation& annotation);
    void dragMoved(QPointF delta, double pageWidth, double pageHeight);
    void dragResized(annoedit::Corner corner, QPointF delta, double pageWidth, double pageHeight);
    void dragFinished(const PackAnnotation& annotation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PackAnnotation _annotation;
    QSizeF _page;
    bool _handles = false;
    // The gesture in progress: the corner being dragged (none: a move), the last pointer position on the
    // screen, and whether the drag has begun.
    std::optional<annoedit::Corner> _corner;
    std::optional<QPointF> _last;
    bool _dragging = false;
};

// The bar above the selection frame: colour (types with a colour only), edit, delete and done.
class PackGizmoBar : public QFrame {
    Q_OBJECT
public:
    explicit PackGizmoBar(QWidget* parent);
    void place(const PackAnnotation& annotation, QPoint topLeft);
    QToolButton* colourButton() const { return _colour; }
    QToolButton* editButton() const { return _edit; }
    QToolButton* deleteButton() const { return _delete; }
    QToolButton* doneButton() const { return _done; }

Q_SIGNALS:
    void recolourRequested(const PackAnnotation& annotation);
    void editRequested(const PackAnnotation& annotation);
    void deleteRequested(const PackAnnotation& annotation);
    void doneRequested();

private:
    PackAnnotation _annotation;
    QToolButton* _colour;
    QToolButton* _edit;
    QToolButton* _delete;
    QToolButton* _done;
};

} // namespace quorvel
