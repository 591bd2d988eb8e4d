/*
 * Turns pointer gestures and taps on a pack page into annotations. Pointer events build a stroke
 * or a drag in screen pixels, paintGesture previews it, and pointerUp hands it to a commit step
 * that stores it as fractions of the page size. Strokes, lines, rectangles, text boxes, notes and
 * single-page signatures go through createTracked, which feeds the undo and redo stacks; action
 * pins and signatures placed on several pages go to the store without an entry there. Coroutines
 * copy the shared _alive flag before they suspend and check it before they touch members again,
 * because the object may be gone by then.
 */
#include "features/reviewpack/ui/pack_annotating.h"

#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_repository.h"
#include "features/actions/actions_routes.h"
#include "features/auth/auth_providers.h"
#include "features/reviewpack/annotation_editing.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/signature_layout.h"
#include "features/reviewpack/ui/annotation_colour_dialog.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"
#include "features/reviewpack/ui/placeholder_painting.h"
#include "features/reviewpack/ui/review_pack_signing.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"
#include "features/reviewpack/ui/text_annotation_dialog.h"
#include "router/screen_registry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Screen pixels: a shorter line, or a rectangle with either side shorter, is dropped as an
// accidental drag.
constexpr double kMinShape = 5;
// Measured in page fractions, unlike the pixel limits beside it.
constexpr double kTinyDivisor = 1e-6;
// Screen pixels, so the reach of a pin under the finger stays the same at any zoom.
constexpr double kPinRadius = 22;
constexpr QRgb kSignatureInk = 0xFF161C26;
constexpr double kSignatureLineWidth = 2.4;

// Tools whose gesture runs through pointerDown, pointerMove and pointerUp. A name added here also
// needs a branch in pointerUp, which otherwise cancels the gesture.
bool drawsOnDrag(const QString& tool)
{
    return tool == u"rectangle"_s || tool == u"highlight"_s || tool == u"line"_s || tool == u"ink"_s ||
           tool == u"sigplaceholder"_s;
}

// Tools that act on a single tap. The names match the branches of handleTap; one without a branch
// there would do nothing.
bool takesTaps(const QString& tool)
{
    return tool == u"note"_s || tool == u"text"_s || tool == u"signature"_s || tool == u"action"_s ||
           tool == u"eraser"_s;
}

using Created = std::shared_ptr<std::optional<PackAnnotation>>;

// A free coroutine with by-value parameters, so its frame owns the creator and the result slot. A
// coroutine lambda would reach its captures through the lambda object, which may be gone when it
// resumes. The slot stays empty if create() throws.
QCoro::Task<> runCreator(AnnotationCreator create, Created result)
{
    *result = co_await create();
}

// Sets done after the deletion has returned, so an exception leaves it false and undo keeps its
// entry.
QCoro::Task<> deleteOne(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString id,
                        std::shared_ptr<bool> done)
{
    co_await repo->deleteAnnotation(meetingId, id);
    *done = true;
}

// The bounding box of page-fraction points and the points as fractions of it; a side below 1e-6 divides
// by 1, so a perfectly straight stroke keeps its points.
std::pair<QRectF, QList<InkPoint>> boxAndPoints(const QList<QPointF>& fractions)
{
    // Needs at least one point; both callers pass two or more.
    double left = fractions.first().x();
    double top = fractions.first().y();
    double right = left;
    double bottom = top;
    for (const QPointF& p : fractions) {
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    const double width = right - left;
    const double height = bottom - top;
    // For the points (0.2, 0.5) and (0.6, 0.5) the box is 0.4 wide and 0 high. dx is 0.4 and dy is
    // 1, so the stored points are (0, 0) and (1, 0) instead of a division by zero.
    const double dx = width < kTinyDivisor ? 1 : width;
    const double dy = height < kTinyDivisor ? 1 : height;
    QList<InkPoint> points;
    points.reserve(fractions.size());
    for (const QPointF& p : fractions)
        points.append({(p.x() - left) / dx, (p.y() - top) / dy});
    // The box keeps its real size, which may be 0 on one side; eraseAt widens such boxes so they
    // can still be hit.
    return {QRectF(left, top, width, height), points};
}

// Creates one signature annotation per page in order; an error stops the loop and the pages done
// keep their signatures.
QCoro::Task<> createOnPages(QList<AnnotationCreator> creators)
{
    for (const AnnotationCreator& create : creators)
        co_await create();
}

QString errorDetail(std::exception_ptr error)
{
    // Text for the diagnostic log: the prefix cut off below is 11 characters long, including the
    // space after the colon.
    QString text = userErrorMessage(error);
    if (text.startsWith(u"Exception: "_s))
        text = text.mid(11);
    return text;
}

} // namespace

// The context widget is also the QObject parent, so deleting it deletes this object too, and the
// destructor then ends the pending work through stop().
PackAnnotating::PackAnnotating(ProviderScope& scope, PackAnnotationStore& store, PackSigning& signing,
                               bool shared, std::function<QList<int>()> signAllPages, QWidget* context)
    : QObject(context)
    , _scope(scope)
    , _store(store)
    , _signing(signing)
    , _signAllPages(std::move(signAllPages))
    , _context(context)
    , _shared(shared)
{
}

PackAnnotating::~PackAnnotating()
{
    stop();
}

// Pending coroutines hold the same flag and return at their next check. Nothing here sets it back
// to true, so a stopped object does not resume recording undo entries or emitting after a request.
void PackAnnotating::stop()
{
    *_alive = false;
}

// Drops a half-finished gesture, because strokes and drags live in different fields: one begun
// with ink would otherwise be moved and committed under the rules of the new tool.
void PackAnnotating::setTool(const QString& tool)
{
    _tool = tool;
    pointerCancel();
}

void PackAnnotating::setColor(const QColor& color)
{
    _color = color;
    Q_EMIT settingsChanged();
}

// Steps 1.5, 2.5, 4.0 and back to 1.5. The exact comparison works because these values have exact
// binary forms; any other width falls through to 1.5.
void PackAnnotating::cycleStrokeWidth()
{
    if (_strokeWidth == 1.5)
        _strokeWidth = 2.5;
    else if (_strokeWidth == 2.5)
        _strokeWidth = 4.0;
    else
        _strokeWidth = 1.5;
    Q_EMIT settingsChanged();
}

void PackAnnotating::setShared(bool shared)
{
    _shared = shared;
    Q_EMIT settingsChanged();
}

bool PackAnnotating::isDrawTool() const
{
    return drawsOnDrag(_tool);
}

bool PackAnnotating::isRectTool() const
{
    return _tool == u"rectangle"_s;
}

// The highlighter is a freehand stroke, not a box: it fills _strokePoints as ink does and is
// committed by _commitInk.
bool PackAnnotating::isHighlighter() const
{
    return _tool == u"highlight"_s;
}

bool PackAnnotating::isTapTool() const
{
    return takesTaps(_tool);
}

// Draws the unfinished gesture in the page's pixel coordinates. It is called with a page number
// and paints nothing unless the gesture began on that page.
void PackAnnotating::paintGesture(QPainter& painter, int page, const QSizeF& size) const
{
    if (_tool == u"sigplaceholder"_s && _dragPage == page && _dragStart && _dragEnd)
        placeholderpaint::paintDragPreview(painter, QRectF(*_dragStart, *_dragEnd).normalized());
    // A single point is not drawn, in line with _commitInk, which drops strokes of fewer than two
    // points.
    if (_strokePage == page && _strokePoints.size() > 1) {
        const bool highlight = isHighlighter();
        QColor color = _color;
        if (highlight)
            color.setAlphaF(0.30);
        // The highlighter preview takes its width from the page height and ignores _strokeWidth.
        const double width = highlight ? annopaint::highlighterWidth(size.height()) : _strokeWidth;
        SmoothStrokePainter(std::make_shared<const StrokeList>(StrokeList{_strokePoints}), color, width)
            .paint(painter, size);
    }
    // The other tools also fill the drag corners, but just the line and the rectangle draw an
    // outline here.
    if (_dragPage == page && _dragStart && _dragEnd) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (_tool == u"line"_s) {
            SmoothStrokePainter(std::make_shared<const StrokeList>(StrokeList{{*_dragStart, *_dragEnd}}),
                                _color, _strokeWidth)
                .paint(painter, size);
        } else if (isRectTool()) {
            painter.setPen(QPen(_color, _strokeWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(*_dragStart, *_dragEnd).normalized());
        }
        painter.restore();
    }
}

// --- undo history ----------------------------------------------------------------------------------------

QCoro::Task<> PackAnnotating::createTracked(AnnotationCreator create)
{
    const std::shared_ptr<bool> alive = _alive;
    const Created created = std::make_shared<std::optional<PackAnnotation>>();
    const std::function<QCoro::Task<>()> change = [create, created] { return runCreator(create, created); };
    co_await _store.runChange(change, true);
    // The object may have been destroyed during the request. The local copy of the pointer keeps
    // the flag readable, while a member access would not be valid.
    if (!*alive)
        co_return;
    // The slot is empty if the creation failed, and without an id undo could not delete anything,
    // so neither case is recorded. A new annotation empties the redo stack, since it starts a new
    // line of history.
    if (*created && !(*created)->id.isEmpty()) {
        _undoStack.append({create, (*created)->id});
        _redoStack.clear();
    }
    // The buttons show the histories at once, not only after the reload.
    Q_EMIT changed();
    co_await _store.reload();
    if (*alive)
        Q_EMIT changed();
}

// Deletes the newest tracked annotation and moves its creator to the redo stack. Does nothing
// while the store is busy, so a quick second tap does not send the same deletion twice.
QCoro::Task<> PackAnnotating::undo()
{
    if (_undoStack.isEmpty() || _store.isBusy())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const UndoEntry entry = _undoStack.last();
    const auto done = std::make_shared<bool>(false);
    // The repository and ids are copied out so that the change can run to its end without reading
    // this object.
    const std::shared_ptr<ReviewPackRepository> repo = _store.repository();
    const QString meetingId = _store.target().meetingId;
    const QString id = entry.id;
    const std::function<QCoro::Task<>()> change = [repo, meetingId, id, done] {
        return deleteOne(repo, meetingId, id, done);
    };
    co_await _store.runChange(change, false);
    if (!*alive)
        co_return;
    // The entry is looked up by id rather than taken from the end, because the stack may have
    // changed during the request.
    if (*done) {
        // Only a deletion that went through (or waits in the offline queue) moves the entry.
        const auto at = std::find_if(_undoStack.cbegin(), _undoStack.cend(),
                                     [&id](const UndoEntry& e) { return e.id == id; });
        if (at != _undoStack.cend())
            _undoStack.erase(at);
        _redoStack.append(entry.create);
    }
    Q_EMIT changed();
    co_await _store.reload();
    if (*alive)
        Q_EMIT changed();
}

// Runs the last undone creator again and records the id it gets now. For example, an annotation
// with id 7 is undone and redone as id 9; the entry then holds 9, so the next undo deletes the
// annotation that exists.
QCoro::Task<> PackAnnotating::redo()
{
    if (_redoStack.isEmpty() || _store.isBusy())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const AnnotationCreator create = _redoStack.last();
    const Created created = std::make_shared<std::optional<PackAnnotation>>();
    const std::function<QCoro::Task<>()> change = [create, created] { return runCreator(create, created); };
    co_await _store.runChange(change, false);
    if (!*alive)
        co_return;
    // The stack is checked again before removal because createTracked may have cleared it while
    // the request ran.
    if (*created && !(*created)->id.isEmpty()) {
        // A redo that created nothing keeps its creator, so it is never lost nor sent twice.
        if (!_redoStack.isEmpty())
            _redoStack.removeLast();
        _undoStack.append({create, (*created)->id});
    }
    Q_EMIT changed();
    co_await _store.reload();
    if (*alive)
        Q_EMIT changed();
}

// Closing the dialog without a choice keeps the current colour.
QCoro::Task<> PackAnnotating::pickColour()
{
    const std::shared_ptr<bool> alive = _alive;
    const QColor current = _color;
    const std::optional<QColor> chosen = co_await showAnnotationColourDialog(_context, current);
    if (*alive && chosen)
        setColor(*chosen);
}

// --- gestures --------------------------------------------------------------------------------------------

void PackAnnotating::pointerDown(int page, QPointF at)
{
    if (_tool == u"ink"_s || _tool == u"highlight"_s) {
        _strokePage = page;
        _strokePoints = {at};
    } else {
        _dragPage = page;
        _dragStart = at;
        _dragEnd = at;
    }
    Q_EMIT gestureChanged();
}

void PackAnnotating::pointerMove(QPointF at)
{
    if (_tool == u"ink"_s || _tool == u"highlight"_s) {
        // A move with no press before it, or after a cancel, has no stroke to extend.
        if (!_strokePage || _strokePoints.isEmpty())
            return;
        const QPointF d = at - _strokePoints.last();
        // Compares squared distance, so no root is needed: a step of (1, 0) gives 1 and is
        // skipped, (1, 1) gives 2 and is kept. The distance runs from the last kept point, so a
        // slow movement still adds points once it has gone far enough.
        if (d.x() * d.x() + d.y() * d.y() >= 2)
            _strokePoints.append(at);
    } else if (_dragStart) {
        _dragEnd = at;
    }
    Q_EMIT gestureChanged();
}

// W and H are the page's current size in pixels, used to turn the gesture into page fractions. The
// commits are spawned, so the pointer event does not wait for the request.
void PackAnnotating::pointerUp(double W, double H)
{
    if (_tool == u"ink"_s || _tool == u"highlight"_s) {
        if (_strokePage)
            spawn(_commitInk(*_strokePage, W, H));
    } else if (_tool == u"line"_s) {
        if (_dragPage)
            spawn(_commitLine(*_dragPage, W, H));
    } else if (isRectTool()) {
        if (_dragPage)
            spawn(_commitRect(*_dragPage, W, H));
    } else if (_tool == u"sigplaceholder"_s) {
        if (_dragPage) {
            // Copied first because _takeDrag resets _dragPage.
            const int page = *_dragPage;
            if (const std::optional<std::pair<QPointF, QPointF>> drag = _takeDrag(W, H))
                spawn(_signing.placeFromDrag(page, drag->first, drag->second, W, H));
        }
    } else {
        pointerCancel();
    }
}

// Clears both kinds of gesture whatever the tool is, so setTool can call it after the tool has
// already changed.
void PackAnnotating::pointerCancel()
{
    _strokePoints.clear();
    _strokePage.reset();
    _dragStart.reset();
    _dragEnd.reset();
    _dragPage.reset();
    Q_EMIT gestureChanged();
}

QCoro::Task<> PackAnnotating::_commitInk(int page, double W, double H)
{
    // Takes the stroke out before the first suspension, so the preview disappears at once and a
    // new stroke can begin while this one is being saved.
    const QList<QPointF> pixels = std::exchange(_strokePoints, {});
    _strokePage.reset();
    Q_EMIT gestureChanged();
    // Checked after the stroke is cleared, so a rejected one leaves no preview behind. The size
    // check also prevents a division by zero below.
    if (pixels.size() < 2 || W <= 0 || H <= 0)
        co_return;
    QList<QPointF> fractions;
    for (const QPointF& p : pixels)
        fractions.append({p.x() / W, p.y() / H});
    // The points are stored relative to the box, and the box relative to the page, so the stroke
    // scales with the page at any zoom.
    const auto [box, points] = boxAndPoints(fractions);
    AnnotationData data;
    data.color = _color;
    data.lineWidth = _strokeWidth;
    data.points = points;
    const QString type = isHighlighter() ? u"highlight"_s : u"ink"_s;
    const AnnotationCreator create = _store.creator(page, type, data, _shared, box);
    co_await createTracked(create);
}

// Hands over the two corners in pixels and ends the drag. The result is empty without a started
// drag or a real page size, so callers may divide by W and H.
std::optional<std::pair<QPointF, QPointF>> PackAnnotating::_takeDrag(double W, double H)
{
    // The drag ends here whatever becomes of it: its outline goes from the page.
    const std::optional<QPointF> start = std::exchange(_dragStart, std::nullopt);
    const std::optional<QPointF> end = std::exchange(_dragEnd, std::nullopt);
    _dragPage.reset();
    Q_EMIT gestureChanged();
    if (!start || !end || W <= 0 || H <= 0)
        return std::nullopt;
    return std::pair(*start, *end);
}

QCoro::Task<> PackAnnotating::_commitLine(int page, double W, double H)
{
    const std::optional<std::pair<QPointF, QPointF>> drag = _takeDrag(W, H);
    if (!drag)
        co_return;
    const auto& [startAt, endAt] = *drag;
    const std::optional<QPointF> start = startAt;
    const std::optional<QPointF> end = endAt;
    // Measured in pixels before scaling: a drag of (3, 4) has length 5 and is kept, one of (3, 3)
    // is about 4.2 and is dropped.
    if (QLineF(*start, *end).length() < kMinShape)
        co_return;
    const QList<QPointF> fractions{{start->x() / W, start->y() / H}, {end->x() / W, end->y() / H}};
    const auto [box, points] = boxAndPoints(fractions);
    AnnotationData data;
    data.color = _color;
    data.lineWidth = _strokeWidth;
    data.points = points;
    const AnnotationCreator create = _store.creator(page, u"line"_s, data, _shared, box);
    co_await createTracked(create);
}

QCoro::Task<> PackAnnotating::_commitRect(int page, double W, double H)
{
    const std::optional<std::pair<QPointF, QPointF>> drag = _takeDrag(W, H);
    if (!drag)
        co_return;
    const auto& [startAt, endAt] = *drag;
    const std::optional<QPointF> start = startAt;
    const std::optional<QPointF> end = endAt;
    // Normalized so that a drag up or to the left also gives positive sides for the size check and
    // the stored box.
    const QRectF rect = QRectF(*start, *end).normalized();
    // Both sides must reach the limit: a drag of 100 by 4 pixels is dropped.
    if (rect.width() < kMinShape || rect.height() < kMinShape)
        co_return;
    AnnotationData data;
    data.color = _color;
    data.lineWidth = _strokeWidth;
    const QRectF box(rect.left() / W, rect.top() / H, rect.width() / W, rect.height() / H);
    const AnnotationCreator create = _store.creator(page, _tool, data, _shared, box);
    co_await createTracked(create);
}

// Sends the tap to the action of the current tool; a tool without a branch here ignores it. The
// position is in pixels of a page W by H in size.
QCoro::Task<> PackAnnotating::handleTap(int page, QPointF at, double W, double H)
{
    if (_tool == u"note"_s)
        co_await _placeNote(page, at, W, H);
    else if (_tool == u"text"_s)
        co_await _placeText(page, at, W, H);
    else if (_tool == u"action"_s)
        co_await _placeActionItem(page, at, W, H);
    else if (_tool == u"eraser"_s)
        co_await eraseAt(page, at, W, H);
    else if (_tool == u"signature"_s)
        co_await _placeSignature(page, at, W, H);
}

QCoro::Task<> PackAnnotating::_placeText(int page, QPointF at, double W, double H)
{
    const std::shared_ptr<bool> alive = _alive;
    TextAnnotationResult initial;
    initial.color = _color;
    const QString title = u"Text box"_s;
    const std::optional<TextAnnotationResult> result =
        co_await showTextAnnotationDialog(_context, initial, title);
    if (!*alive || !result || W <= 0 || H <= 0)
        co_return;
    // The limits are 1 minus the box size, so the box stays on the page: a tap at 0.9 of the width
    // puts the left edge at 0.58 and the right edge at 1.
    const QRectF box(std::clamp(at.x() / W, 0.0, 0.58), std::clamp(at.y() / H, 0.0, 0.92), 0.42, 0.08);
    AnnotationData data;
    data.color = result->color;
    data.lineWidth = AnnotationData::kDefaultLineWidth;
    data.fontFamily = result->fontFamily;
    data.fontSize = result->fontSize;
    data.bold = result->bold;
    data.italic = result->italic;
    data.underline = result->underline;
    data.rtl = result->rtl;
    const AnnotationCreator create = _store.creator(page, u"text"_s, data, _shared, box, result->text);
    co_await createTracked(create);
}

QCoro::Task<> PackAnnotating::_placeNote(int page, QPointF at, double W, double H)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<PackAnnotation> none;
    const std::optional<StickyNoteAnswer> answer = co_await openStickyNoteEditor(none);
    if (!*alive || !answer || W <= 0 || H <= 0)
        co_return;
    // A note of blanks alone is not created.
    const QString text = answer->text.trimmed();
    if (text.isEmpty())
        co_return;
    AnnotationData data;
    data.color = QColor::fromRgba(annopaint::kNoteYellow);
    data.lineWidth = AnnotationData::kDefaultLineWidth;
    const QRectF box(at.x() / W, at.y() / H, 0.03, 0.05);
    // The sharing choice comes from the note sheet, which started from _shared but lets the answer
    // differ.
    const AnnotationCreator create = _store.creator(page, u"note"_s, data, answer->shared, box, text);
    co_await createTracked(create);
}

// Opens the sheet for a new note when existing is empty, otherwise for that note, read-only if it
// is not the user's own. It returns the answer without saving it; the caller does that.
QCoro::Task<std::optional<StickyNoteAnswer>>
PackAnnotating::openStickyNoteEditor(std::optional<PackAnnotation> existing)
{
    const QString myName = _store.myName();
    StickyNoteParams params;
    const bool editable = !existing || annoedit::isMine(*existing, myName);
    params.text = existing ? existing->noteText : QString();
    params.shared = existing ? existing->isShared : _shared;
    const QString ownAuthor = existing ? existing->createdByName.trimmed() : QString();
    // The author shown is the note's own author, then the user's name, then a translated "You" if
    // both are empty.
    params.author = !ownAuthor.isEmpty() ? ownAuthor : (!myName.isEmpty() ? myName : L10n::t(u"You"_s));
    if (existing && existing->annotatedOn.isValid())
        params.time = existing->annotatedOn;
    params.isExisting = existing.has_value();
    params.readOnly = !editable;
    co_return co_await showStickyNoteSheet(_context, params);
}

// Deletes the first annotation in list order whose box holds the tap, and at most one per tap. An
// erasure adds no entry to the undo or redo stack.
QCoro::Task<> PackAnnotating::eraseAt(int page, QPointF at, double W, double H)
{
    if (W <= 0 || H <= 0)
        co_return;
    const double tx = at.x() / W;
    const double ty = at.y() / H;
    for (const PackAnnotation& a : _store.annotations()) {
        // Only what the page shows can be erased: an annotation the filter hides is never touched.
        if (a.pageNo != page || !_store.shows(a))
            continue;
        const double x = a.x.value_or(0);
        const double y = a.y.value_or(0);
        const double w = a.width.value_or(0);
        const double h = a.height.value_or(0);
        // A box without area gets a margin on all sides: a horizontal line at y 0.5 with height 0
        // answers taps from 0.47 to 0.53. Boxes with both sides above 0 must be hit exactly.
        const double margin = w > 0 && h > 0 ? 0 : 0.03;
        if (x - margin <= tx && tx <= x + w + margin && y - margin <= ty && ty <= y + h + margin) {
            // Copied because the list that a refers into may change while the deletion runs.
            const PackAnnotation target = a;
            co_await _store.deleteAnnotation(target);
            co_return;
        }
    }
}

// --- action items ------------------------------------------------------------------------------------------

namespace {

// Copies what belongs to the action itself. The draft's sharing flag is left out because it goes
// on the annotation, and the source page and document are set by the callers.
MeetingActionFields fieldsOf(const ActionItemDraft& draft)
{
    MeetingActionFields fields;
    fields.text = draft.text;
    fields.assignedToName = draft.assignedToName;
    fields.assignedToEmail = draft.assignedToEmail;
    fields.dueDate = draft.dueDate;
    fields.reminderDaysBefore = draft.reminderDaysBefore;
    fields.status = draft.status;
    fields.progressNotes = draft.progressNotes;
    return fields;
}

// Holds copies of everything the request needs, so createActionAndPin does not depend on the
// object that started it.
struct PinWork {
    std::shared_ptr<ActionsRepository> actions;
    std::shared_ptr<ReviewPackRepository> packs;
    QString meetingId;
    QString documentId;
    int page = 0;
    // In page fractions, already clamped to the page.
    QRectF box;
    ActionItemDraft draft;
    bool reviewFeedback = false;
};

// Creates the action first, because the pin stores its id.
QCoro::Task<> createActionAndPin(PinWork work)
{
    MeetingActionFields fields = fieldsOf(work.draft);
    fields.sourcePageNo = work.page;
    fields.sourceDocumentArchiveId = work.documentId;
    QString id;
    std::exception_ptr failure;
    try {
        id = co_await work.actions->createAction(work.meetingId, fields);
    } catch (...) {
        // Kept instead of rethrown, so the pin is still created below. It then has no action id
        // but carries the draft text, and opening it later can create the action.
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = userErrorMessage(failure);
        diag(u"action"_s, u"create.FAIL"_s, text);
        BottomMessageStyle style;
        style.showFor = std::chrono::seconds(6);
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not save the action: {0}"_s, {text}), style);
        id.clear();
    } else {
        diag(u"action"_s, u"create.ok"_s,
             u"id=%1 assignee=\"%2\" meeting=%3"_s.arg(id, work.draft.assignedToName, work.meetingId));
        rootScaffoldMessengerKey.showMessage(
            id.isEmpty()
                ? L10n::t(u"Action saved, but the server returned no id — it may not appear in the list."_s)
                : L10n::t(u"Action created"_s));
    }
    AnnotationData data;
    data.color = QColor::fromRgba(annopaint::kAccent);
    data.lineWidth = AnnotationData::kDefaultLineWidth;
    data.actionItemId = id;
    co_await work.packs->createAnnotation(
        work.meetingId, work.documentId, work.page, u"action"_s, data, work.draft.sharedWithAll, work.box.x(),
        work.box.y(), work.box.width(), work.box.height(), work.draft.text, work.reviewFeedback);
}

struct MarkerWork {
    std::shared_ptr<ActionsRepository> actions;
    std::shared_ptr<ReviewPackRepository> packs;
    QString meetingId;
    QString documentId;
    PackAnnotation marker;
    // Empty when no action was found for the marker; saveMarker then creates one instead of
    // updating.
    std::optional<MeetingActionItem> item;
    ActionItemDraft draft;
};

// Saves the action, then rewrites the marker so that both carry the same text and the marker
// points to the action.
QCoro::Task<> saveMarker(MarkerWork work)
{
    QString createdId;
    std::exception_ptr failure;
    try {
        MeetingActionFields fields = fieldsOf(work.draft);
        if (work.item) {
            fields.sourcePageNo = work.marker.pageNo;
            fields.sourceDocumentArchiveId = work.documentId;
            co_await work.actions->updateMeetingAction(work.meetingId, work.item->id, fields);
        } else {
            createdId = co_await work.actions->createAction(work.meetingId, fields);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = userErrorMessage(failure).trimmed();
        if (!text.isEmpty())
            rootScaffoldMessengerKey.showMessage(text);
    }
    AnnotationData data;
    // The marker keeps its colour, with the accent as a fallback.
    data.color = work.marker.data.color.value_or(QColor::fromRgba(annopaint::kAccent));
    data.lineWidth = AnnotationData::kDefaultLineWidth;
    // Prefers the id of the updated action, then that of a newly created one. If the creation
    // failed, both are missing and the marker keeps the id it had.
    data.actionItemId = work.item && !work.item->id.isEmpty() ? work.item->id
                        : !createdId.isEmpty()                ? createdId
                                                              : work.marker.data.actionItemId;
    // Page, type and box are passed back unchanged; text and sharing come from the draft.
    co_await work.packs->updateAnnotation(work.meetingId, work.marker.id, data, work.documentId,
                                          work.marker.pageNo, work.marker.annotationType,
                                          work.draft.sharedWithAll, work.draft.text, work.marker.x,
                                          work.marker.y, work.marker.width, work.marker.height);
}

} // namespace

// A tap on an existing pin opens it for editing; a tap elsewhere asks for a new action and pins it
// there.
QCoro::Task<> PackAnnotating::_placeActionItem(int page, QPointF at, double W, double H)
{
    if (W <= 0 || H <= 0)
        co_return;
    for (const PackAnnotation& a : _store.annotations()) {
        if (a.pageNo != page || a.annotationType != u"action"_s)
            continue;
        // Compares with the box's top left corner, separately in x and y, so the hit area is a
        // square. On a page 800 pixels wide the limit is 22 / 800 = 0.0275, so a pin at x 0.5
        // answers from pixel 378 to 422.
        if (std::abs(at.x() / W - a.x.value_or(0)) <= kPinRadius / W &&
            std::abs(at.y() / H - a.y.value_or(0)) <= kPinRadius / H) {
            const PackAnnotation marker = a;
            co_await openActionItem(marker);
            co_return;
        }
    }
    const std::shared_ptr<bool> alive = _alive;
    PinWork work;
    work.actions = _scope.read(actionsRepositoryProvider);
    // Taken before the dialog opens, so the pin goes to the document in which the tap was made.
    const PackAnnotationTarget target = _store.target();
    work.packs = _store.repository();
    work.meetingId = target.meetingId;
    work.documentId = target.documentId;
    work.page = page;
    work.reviewFeedback = target.reviewFeedback;
    const ActionItemDialogOptions options;
    const std::optional<ActionItemDraft> draft = co_await screenRegistry().ask(_context, _scope, options);
    if (!*alive || !draft)
        co_return;
    work.draft = *draft;
    // The limits leave room for the 0.03 by 0.05 box: a tap at 0.99 of the width moves to 0.97.
    work.box = QRectF(std::clamp(at.x() / W, 0.0, 0.97), std::clamp(at.y() / H, 0.0, 0.95), 0.03, 0.05);
    const std::function<QCoro::Task<>()> change = [work] { return createActionAndPin(work); };
    co_await _store.runAndReload(change);
}

// Finds the action behind a marker, shows it in the dialog and saves both. The list is fetched on
// each call, so the dialog starts from the server's current values rather than the marker's copy.
QCoro::Task<> PackAnnotating::openActionItem(PackAnnotation marker)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ActionsRepository> actions = _scope.read(actionsRepositoryProvider);
    const PackAnnotationTarget target = _store.target();
    const QString meetingId = target.meetingId;
    const QString markerActionId = marker.data.actionItemId;
    std::optional<MeetingActionItem> item;
    QList<MeetingActionItem> items;
    std::exception_ptr failure;
    try {
        items = co_await actions->listMeetingActions(meetingId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diag(u"action"_s, u"edit.list.FAIL"_s, errorDetail(failure));
    } else {
        // The id stored in the marker wins. A marker without a matching id can still be found from
        // the other side, through an action that names this annotation as its source.
        const auto byId = std::find_if(items.cbegin(), items.cend(), [&](const MeetingActionItem& i) {
            return !markerActionId.isEmpty() && i.id == markerActionId;
        });
        if (byId != items.cend()) {
            item = *byId;
        } else if (!marker.id.isEmpty()) {
            const auto bySource = std::find_if(items.cbegin(), items.cend(), [&](const MeetingActionItem& i) {
                return i.sourceAnnotationId == marker.id;
            });
            if (bySource != items.cend())
                item = *bySource;
        }
    }
    diag(u"action"_s, u"edit.lookup"_s,
         u"markerActionId=%1 matched=%2 assignee=\"%3\""_s.arg(markerActionId, item ? u"true"_s : u"false"_s,
                                                               item ? item->assignedToName : QString()));
    // The user may have left the page during the request. The flag is tested first because
    // _context is itself a member.
    if (!*alive || !(_context && _context->isVisible()))
        co_return;
    ActionItemDraft initial;
    // With no action found, or after a failed listing, the dialog starts from the marker's note
    // and the status Open.
    initial.text = item ? item->text : marker.noteText;
    if (item) {
        initial.assignedToName = item->assignedToName;
        initial.assignedToEmail = item->assignedToEmail;
        initial.dueDate = item->dueDate;
        initial.reminderDaysBefore = item->reminderDaysBefore;
        initial.progressNotes = item->progressNotes;
        initial.status = item->status.isEmpty() ? u"Open"_s : item->status;
    } else {
        initial.status = u"Open"_s;
    }
    // Sharing is a property of the marker, so it is read from there even when the action was
    // found.
    initial.sharedWithAll = marker.isShared;
    ActionItemDialogOptions options;
    options.initial = initial;
    options.isEdit = true;
    const std::optional<ActionItemDraft> draft = co_await screenRegistry().ask(_context, _scope, options);
    if (!*alive || !draft || !(_context && _context->isVisible()))
        co_return;
    MarkerWork work{actions, _store.repository(), meetingId, target.documentId, marker, item, *draft};
    const std::function<QCoro::Task<>()> change = [work] { return saveMarker(work); };
    co_await _store.runChange(change, false);
    if (!*alive)
        co_return;
    co_await _store.reload();
    if (*alive)
        Q_EMIT changed();
}

// --- signatures on the page -------------------------------------------------------------------------------

QCoro::Task<> PackAnnotating::_placeSignature(int page, QPointF at, double W, double H)
{
    const std::shared_ptr<bool> alive = _alive;
    const bool authorized = co_await _signing.ensureAuthorized();
    if (!*alive || !authorized || W <= 0 || H <= 0)
        co_return;
    const QList<int> pages = _signAllPages();
    const std::optional<SignatureResult> result = co_await _signing.drawSignature(int(pages.size()));
    if (!*alive || !result)
        co_return;
    // All strokes are joined into one list of points, with the breaks kept beside it so they can
    // be told apart again.
    const signlayout::FlatStrokes flat = signlayout::flatten(result->strokes);
    AnnotationData data;
    data.color = QColor::fromRgba(kSignatureInk);
    data.lineWidth = kSignatureLineWidth;
    data.points = flat.points;
    data.strokeBreaks = flat.breaks;
    data.pointsInBox = true;
    // With fewer than two pages there is nothing to repeat, so the signature goes to the tapped
    // spot even if signing all was chosen. Otherwise the tap position is ignored and each listed
    // page gets the same fixed box.
    if (result->signAll && pages.size() >= 2) {
        QList<AnnotationCreator> creators;
        for (int target : pages)
            creators.append(_store.creator(target, u"signature"_s, data, _shared, signlayout::kSignAllBox,
                                           result->signerName));
        const std::function<QCoro::Task<>()> change = [creators] { return createOnPages(creators); };
        // These signatures do not pass through createTracked, so undo does not remove them.
        co_await _store.runAndReload(change);
        co_return;
    }
    const QRectF box = signlayout::signatureTapBox(at, W, H);
    const AnnotationCreator create =
        _store.creator(page, u"signature"_s, data, _shared, box, result->signerName);
    co_await createTracked(create);
}

} // namespace quorvel
