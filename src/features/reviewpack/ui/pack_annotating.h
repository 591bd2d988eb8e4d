#pragma once

#include "core/pack/pack_annotation.h"
#include "features/reviewpack/ui/pack_annotation_store.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QWidget;

namespace quorvel {

class PackSigning;
class ProviderScope;

// The pack reader's annotating: the active tool with its colour, width and sharing, the undo history of
// the annotations created, the gestures that draw and place annotations on a page, the eraser, the
// action-item pins and the signatures drawn on a page.
class PackAnnotating : public QObject {
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFF1E88E5;
    static constexpr double kDefaultStrokeWidth = 2.5;

    // `context` is the reader, over which dialogs open; `signAllPages` gives the pages a signature may be
    // placed on at once.
    PackAnnotating(ProviderScope& scope, PackAnnotationStore& store, PackSigning& signing, bool shared,
                   std::function<QList<int>()> signAllPages, QWidget* context);
    ~PackAnnotating() override;

    // Ends the work under way: what completes later changes nothing.
    void stop();

    // The active annotation tool ("select" lets the pages be swiped).
    const QString& tool() const { return _tool; }
    // Takes `tool` and drops the gesture under way.
    void setTool(const QString& tool);
    // Back to "select" on a page that takes no annotations; the gesture is kept.
    void fallBackToSelect() { _tool = QStringLiteral("select"); }
    bool isDrawTool() const;
    bool isTapTool() const;
    bool isRectTool() const;
    bool isHighlighter() const;

    const QColor& color() const { return _color; }
    void setColor(const QColor& color);
    double strokeWidth() const { return _strokeWidth; }
    // 1.5, 2.5, 4.0 and round again; any other width becomes 1.5.
    void cycleStrokeWidth();
    // New annotations are shared with the meeting.
    bool isShared() const { return _shared; }
    void setShared(bool shared);

    bool canUndo() const { return !_undoStack.isEmpty(); }
    bool canRedo() const { return !_redoStack.isEmpty(); }
    // Runs a creator (after the change running now, never instead of it) and records the creation in the
    // undo history.
    QCoro::Task<> createTracked(AnnotationCreator create);
    QCoro::Task<> undo();
    QCoro::Task<> redo();
    // The colour dialog "Annotation colour" for the colour of new annotations.
    QCoro::Task<> pickColour();

    // Pointer gestures of the draw tools on `page`, in page pixels.
    void pointerDown(int page, QPointF at);
    void pointerMove(QPointF at);
    void pointerUp(double W, double H);
    void pointerCancel();
    // A single tap of a tap tool on `page`, in page pixels.
    QCoro::Task<> handleTap(int page, QPointF at, double W, double H);
    // Deletes the first annotation of `page` under the tap (bounds included).
    QCoro::Task<> eraseAt(int page, QPointF at, double W, double H);
    QCoro::Task<> openActionItem(PackAnnotation marker);
    // The sticky-note sheet for a new note (none) or an existing one; another user's note is read-only.
    QCoro::Task<std::optional<StickyNoteAnswer>> openStickyNoteEditor(std::optional<PackAnnotation> existing);
    // Draws the gesture in progress on `page`, in page pixels.
    void paintGesture(QPainter& painter, int page, const QSizeF& size) const;

    // The gesture in progress, in page pixels.
    const QList<QPointF>& strokePoints() const { return _strokePoints; }
    std::optional<int> strokePage() const { return _strokePage; }
    std::optional<QPointF> dragStart() const { return _dragStart; }
    std::optional<QPointF> dragEnd() const { return _dragEnd; }

Q_SIGNALS:
    // The tool's colour, width or sharing changed: the toolbar shows it.
    void settingsChanged();
    // The history or the annotations changed: the reader shows itself again.
    void changed();
    // The gesture in progress changed: the page draws it.
    void gestureChanged();

private:
    struct UndoEntry {
        AnnotationCreator create;
        QString id;
    };
    QCoro::Task<> _commitInk(int page, double W, double H);
    // Ends the drag under way; its two corners when it has both on a page with a size.
    std::optional<std::pair<QPointF, QPointF>> _takeDrag(double W, double H);
    QCoro::Task<> _commitLine(int page, double W, double H);
    QCoro::Task<> _commitRect(int page, double W, double H);
    QCoro::Task<> _placeText(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeNote(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeActionItem(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeSignature(int page, QPointF at, double W, double H);

    ProviderScope& _scope;
    PackAnnotationStore& _store;
    PackSigning& _signing;
    std::function<QList<int>()> _signAllPages;
    QPointer<QWidget> _context;
    QString _tool = QStringLiteral("select");
    QColor _color = QColor::fromRgba(kDefaultColor);
    double _strokeWidth = kDefaultStrokeWidth;
    bool _shared = false;
    QList<UndoEntry> _undoStack;
    QList<AnnotationCreator> _redoStack;
    QList<QPointF> _strokePoints;
    std::optional<int> _strokePage;
    std::optional<QPointF> _dragStart;
    std::optional<QPointF> _dragEnd;
    std::optional<int> _dragPage;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
