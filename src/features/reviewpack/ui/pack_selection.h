#pragma once

#include "core/pack/annotation_data.h"
#include "core/pack/pack_annotation.h"
#include "features/reviewpack/annotation_editing.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class PackAnnotationStore;
class PackGizmoBar;
class PackPageView;
class PackSelectionGizmo;

// What selecting and editing annotations need of the reader.
class PackSelectionHost {
public:
    // The tool is "select", the reader may annotate, and it neither signs nor shows the final pack.
    virtual bool selectionActive() const = 0;
    // The colour of new annotations, offered for an annotation without one.
    virtual QColor annotationColour() const = 0;
    // The sticky-note sheet of an existing note; none when it was closed.
    virtual QCoro::Task<std::optional<StickyNoteAnswer>> editStickyNote(PackAnnotation note) = 0;
    // The action item behind a pin on the page.
    virtual QCoro::Task<> openActionPin(PackAnnotation pin) = 0;

protected:
    ~PackSelectionHost() = default;
};

// The pack reader's work on annotations that exist: the selection with its frame and bar, moving and
// resizing, recolouring, the details sheet with the author's own actions, notes opened from the page,
// and the chip that picks the author filter.
class PackSelection : public QObject {
    Q_OBJECT
public:
    // The frame and its bar lie over `pageView`; the filter chip over `reader`, where sheets open.
    PackSelection(PackAnnotationStore& store, PackSelectionHost& host, PackPageView* pageView,
                  QWidget* reader, QWidget* context);
    ~PackSelection() override;

    // Ends the work under way: what completes later changes nothing.
    void stop();

    const std::optional<QString>& selectedId() const { return _selectedId; }
    std::optional<PackAnnotation> selected() const;
    // The box of the selected annotation while it is moved or resized (page fractions).
    const std::optional<QRectF>& dragBox() const { return _dragBox; }
    // The box `annotation` is drawn in now: the box being dragged while it is the one selected.
    std::optional<QRectF> dragBoxOf(const PackAnnotation& annotation) const;
    PackSelectionGizmo* gizmo() const { return _gizmo; }
    PackGizmoBar* gizmoBar() const { return _gizmoBar; }
    QWidget* filterChip() const { return _filterChip; }

    void select(const PackAnnotation& annotation);
    void deselect();
    // Forgets the selection without showing it (the tool or the page changed).
    void clear();
    // Places the frame and its bar over `page` when it is shown, and the filter chip (shown when
    // `chipShown` and there are annotations).
    void place(int page, bool chipShown);
    // A tap on `page` (drawn at `size`) with the select tool: opens a note, an action pin or a pointer's
    // details, selects a shape, or clears the selection. False when nothing was under the tap.
    bool tap(int page, QPointF at, QSizeF size);

    // The details sheet of an annotation, with the author's own actions.
    void editAnnotation(const PackAnnotation& annotation);
    QCoro::Task<> editTextAnnotation(PackAnnotation annotation);
    // The sheet that picks the author filter.
    void pickFilter();
    QString filterLabel() const;

Q_SIGNALS:
    // The selection changed: the reader shows itself again.
    void changed();
    // The dragged box moved: the frame is placed again and the page drawn.
    void boxMoved();

private:
    void _beginBoxDrag(const PackAnnotation& annotation);
    void _dragMove(QPointF delta, double W, double H);
    void _dragResize(annoedit::Corner corner, QPointF delta, double W, double H);
    QCoro::Task<> _endBoxDrag(PackAnnotation annotation);
    QCoro::Task<> _deleteSelected(PackAnnotation annotation);
    QCoro::Task<> _toggleShared(PackAnnotation annotation);
    QCoro::Task<> _recolorAnnotation(PackAnnotation annotation);
    QCoro::Task<> _editNoteText(PackAnnotation annotation);
    QCoro::Task<> _openNote(PackAnnotation annotation);

    PackAnnotationStore& _store;
    PackSelectionHost& _host;
    PackPageView* _pageView;
    QWidget* _reader;
    QPointer<QWidget> _context;
    std::optional<QString> _selectedId;
    std::optional<QRectF> _dragBox;
    PackSelectionGizmo* _gizmo;
    PackGizmoBar* _gizmoBar;
    QWidget* _filterChip;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
