/*
 * Finds the annotation under a tap, then selects it or opens it, and carries out the moves, edits
 * and deletions asked for by the gizmo, its bar and the sheets. The selection is only an id,
 * looked up in the store again when needed; _dragBox stands in for the saved box during a drag and
 * until the save returns. Edits go to the store from coroutines, which hold a copy of _alive and
 * check it after waiting, before they touch members. After changed or boxMoved, place() has to run
 * for the controls to follow.
 */
#include "features/reviewpack/ui/pack_selection.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_modal_sheet.h"
#include "features/reviewpack/ui/annotation_colour_dialog.h"
#include "features/reviewpack/ui/annotation_sheets.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"
#include "features/reviewpack/ui/pack_annotation_store.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_selection_gizmo.h"
#include "features/reviewpack/ui/text_annotation_dialog.h"

#include <QAbstractButton>
#include <QLineF>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Sizes of tap targets in pixels of the drawn page: a square's side for notes and pointers, a
// radius for pins.
constexpr double kNoteTarget = 30;
constexpr double kPinTarget = 14;
constexpr double kPointerTarget = 26;
constexpr double kPointerDefault = 0.03;
// A stroke's tap area needs a box larger than this on the page, in pixels.
constexpr double kStrokeTargetMin = 2;
constexpr int kChipMaxLabel = 150;

// The dark chip that names the annotation filter and opens the picker.
class FilterChip : public QAbstractButton {
public:
    explicit FilterChip(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(u"packFilterChip"_s);
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setPixelSize(FontSize::label);
        f.setWeight(QFont::Medium);
        setFont(f);
    }

    QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, kChipMaxLabel); }

    QSize sizeHint() const override
    {
        // Margin 10, eye 18, gap 6, label, gap 4, arrow 18, margin 8: a label 100 wide makes a
        // chip of 164. paintEvent() uses the same numbers, so change them together.
        return {10 + 18 + 6 + fontMetrics().horizontalAdvance(shownText()) + 4 + 18 + 8, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.62 * 255)));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF eye(rtl ? width() - 28 : 10, 7, 18, 18);
        const QRectF arrow(rtl ? 8 : width() - 26, 7, 18, 18);
        AppIcon::paint(p, eye, AppIcon::visibility, Qt::white);
        AppIcon::paint(p, arrow, AppIcon::arrowDropDown, Qt::white);
        p.setPen(Qt::white);
        // Left to right, the label starts at 34, after margin, eye and gap. Right to left, the
        // shift by 8 makes it start at 26, where the arrow ends, and stop 6 short of the eye.
        const QRectF label(34, 0, width() - 34 - 26, height());
        p.drawText(label.translated(rtl ? -8 : 0, 0), Qt::AlignVCenter | Qt::AlignLeading, shownText());
    }
};

// A highlight with points was drawn freehand and counts as a stroke; one without is a plain box,
// which tap() handles in its last branch.
bool isStrokeType(const PackAnnotation& a)
{
    if (a.annotationType == u"highlight"_s)
        return !a.data.points.isEmpty();
    return a.annotationType == u"ink"_s || a.annotationType == u"line"_s;
}

} // namespace

PackSelection::PackSelection(PackAnnotationStore& store, PackSelectionHost& host, PackPageView* pageView,
                             QWidget* reader, QWidget* context)
    : QObject(context)
    , _store(store)
    , _host(host)
    , _pageView(pageView)
    , _reader(reader)
    , _context(context)
{
    _gizmo = new PackSelectionGizmo(_pageView);
    connect(_gizmo, &PackSelectionGizmo::dragStarted, this, &PackSelection::_beginBoxDrag);
    connect(_gizmo, &PackSelectionGizmo::dragMoved, this, &PackSelection::_dragMove);
    connect(_gizmo, &PackSelectionGizmo::dragResized, this, &PackSelection::_dragResize);
    // The coroutines take the annotation by value, because the reference given by the signal may
    // be gone by the time they resume.
    connect(_gizmo, &PackSelectionGizmo::dragFinished, this,
            [this](const PackAnnotation& annotation) { spawn(_endBoxDrag(annotation)); });
    _gizmoBar = new PackGizmoBar(_pageView);
    connect(_gizmoBar, &PackGizmoBar::recolourRequested, this,
            [this](const PackAnnotation& annotation) { spawn(_recolorAnnotation(annotation)); });
    connect(_gizmoBar, &PackGizmoBar::editRequested, this, &PackSelection::editAnnotation);
    connect(_gizmoBar, &PackGizmoBar::deleteRequested, this,
            [this](const PackAnnotation& annotation) { spawn(_deleteSelected(annotation)); });
    connect(_gizmoBar, &PackGizmoBar::doneRequested, this, &PackSelection::deselect);
    auto* chip = new FilterChip(_reader);
    connect(chip, &QAbstractButton::clicked, this, &PackSelection::pickFilter);
    chip->hide();
    _filterChip = chip;
}

PackSelection::~PackSelection()
{
    stop();
}

// Coroutines that resume after this end without touching the object. A store call already made is
// not taken back.
void PackSelection::stop()
{
    *_alive = false;
}

void PackSelection::place(int shownPage, bool chipShown)
{
    const QRectF page = _pageView->pageRect();
    const std::optional<PackAnnotation> selected = this->selected();
    // pageRect() gives the page's place at rest, so the controls are hidden during a turn, when
    // the page is drawn elsewhere.
    if (_host.selectionActive() && selected && selected->pageNo == shownPage && !_pageView->isAnimating() &&
        !page.isEmpty()) {
        const double W = page.width();
        const double H = page.height();
        const QRectF box = annopaint::annoBoxNorm(*selected, _dragBox);
        const QRectF frame = annoedit::selectionFrame(box);
        // Boxes are fractions of the page. With a page 800 wide starting at 100, a frame at x 0.25
        // lands at 300.
        const QRectF pixels(page.left() + frame.x() * W, page.top() + frame.y() * H, frame.width() * W,
                            frame.height() * H);
        _gizmo->place(*selected, pixels, page.size(),
                      annoedit::isSized(box) && annoedit::typeResizable(selected->annotationType));
        const double top = page.top() + annoedit::barTop(frame.y() * H);
        _gizmoBar->place(*selected, QPoint(int(pixels.left()), int(top)));
    } else {
        _gizmo->hide();
        _gizmoBar->hide();
    }
    auto* chip = static_cast<FilterChip*>(_filterChip);
    // The text comes before resize(), because sizeHint() measures it.
    chip->setText(filterLabel());
    chip->setVisible(!_store.annotations().isEmpty() && chipShown);
    chip->resize(chip->sizeHint());
    chip->move(_reader->layoutDirection() == Qt::RightToLeft ? _reader->width() - Space::md - chip->width()
                                                             : Space::md,
               Space::md);
    chip->raise();
}

// Returns a copy of the annotation as the store has it now. An id whose annotation is gone from
// the store gives nothing, and place() then hides the controls.
std::optional<PackAnnotation> PackSelection::selected() const
{
    if (!_selectedId)
        return std::nullopt;
    for (const PackAnnotation& a : _store.annotations())
        if (a.id == *_selectedId)
            return a;
    return std::nullopt;
}

std::optional<QRectF> PackSelection::dragBoxOf(const PackAnnotation& annotation) const
{
    return _selectedId == annotation.id ? _dragBox : std::nullopt;
}

// Unlike deselect(), emits nothing; the caller has to refresh whatever shows the selection.
void PackSelection::clear()
{
    _selectedId.reset();
    _dragBox.reset();
}

void PackSelection::select(const PackAnnotation& annotation)
{
    if (!_host.selectionActive())
        return;
    _selectedId = annotation.id;
    _dragBox.reset();
    Q_EMIT changed();
}

void PackSelection::deselect()
{
    if (!_selectedId && !_dragBox)
        return;
    _selectedId.reset();
    _dragBox.reset();
    Q_EMIT changed();
}

// Returns true when an annotation took the tap. at and size are in pixels of the drawn page, while
// stored positions are fractions of it, so these are scaled before testing. The first hit from the
// top wins and the search ends there.
bool PackSelection::tap(int page, QPointF at, QSizeF size)
{
    const double W = size.width();
    const double H = size.height();
    // The last annotation drawn lies on top.
    for (auto it = _store.annotations().crbegin(); it != _store.annotations().crend(); ++it) {
        const PackAnnotation& a = *it;
        if (a.pageNo != page || !_store.shows(a))
            continue;
        const QString& type = a.annotationType;
        // While a drag is unsaved, the selected annotation is tested where it is shown, not where
        // it is stored.
        const QRectF box = annopaint::annoBoxNorm(a, _selectedId == a.id ? _dragBox : std::nullopt);
        const QRectF pixels(box.x() * W, box.y() * H, box.width() * W, box.height() * H);
        const QPointF point(a.x.value_or(0) * W, a.y.value_or(0) * H);
        if (type == u"note"_s) {
            // A note at (0.5, 0.5) on an 800 by 1000 page is hit from 385 to 415 across and 485 to
            // 515 down.
            const QRectF target(point.x() - kNoteTarget / 2, point.y() - kNoteTarget / 2, kNoteTarget,
                                kNoteTarget);
            if (target.contains(at)) {
                spawn(_openNote(a));
                return true;
            }
        } else if (type == u"action"_s) {
            if (QLineF(point, at).length() <= kPinTarget) {
                spawn(_host.openActionPin(a));
                return true;
            }
        } else if (type == u"pointer"_s) {
            // The target sits on the pointer's middle: x 0.4 without a stored width, on a page
            // 1000 wide, gives (0.4 + 0.015) * 1000 = 415.
            const QPointF centre((a.x.value_or(0) + a.width.value_or(kPointerDefault) / 2) * W,
                                 (a.y.value_or(0) + a.height.value_or(kPointerDefault) / 2) * H);
            if (QRectF(centre.x() - kPointerTarget / 2, centre.y() - kPointerTarget / 2, kPointerTarget,
                       kPointerTarget)
                    .contains(at)) {
                editAnnotation(a);
                return true;
            }
        } else if (isStrokeType(a)) {
            // Strokes take no taps themselves; while selecting, a target over their box selects them.
            if (_host.selectionActive() && _selectedId != a.id && pixels.width() > kStrokeTargetMin &&
                pixels.height() > kStrokeTargetMin && pixels.contains(at)) {
                // A stroke already selected fails the test above, so a tap on it can reach what
                // lies beneath or else deselects.
                select(a);
                return true;
            }
        } else if (type == u"text"_s) {
            if (annopaint::textRect(a, box, size).contains(at)) {
                select(a);
                return true;
            }
        } else if (type == u"highlight"_s || type == u"rectangle"_s || type == u"box"_s ||
                   type == u"underline"_s) {
            // A box without area cannot be hit. select() does nothing unless the host is
            // selecting, but the tap still counts as taken.
            if (pixels.width() > 0 && pixels.height() > 0 && pixels.contains(at)) {
                select(a);
                return true;
            }
        }
    }
    // A tap that no annotation took ends the selection, yet false is returned so that the caller
    // can use the tap itself.
    if (_host.selectionActive())
        deselect();
    return false;
}

// --- moving and resizing --------------------------------------------------------------------------------

void PackSelection::_beginBoxDrag(const PackAnnotation& annotation)
{
    // Starts from the box as shown: an unsaved drag box of the selected annotation comes before
    // the stored one.
    _dragBox = annopaint::annoBoxNorm(annotation, _selectedId == annotation.id ? _dragBox : std::nullopt);
}

void PackSelection::_dragMove(QPointF delta, double W, double H)
{
    if (!_dragBox)
        return;
    // delta is applied to the box already moved, so it must be the step since the last signal, not
    // the way since the press.
    _dragBox = annoedit::moved(*_dragBox, delta, W, H);
    Q_EMIT boxMoved();
}

void PackSelection::_dragResize(annoedit::Corner corner, QPointF delta, double W, double H)
{
    if (!_dragBox)
        return;
    // No result means the resize was refused: the box stays as it was and nothing is emitted.
    if (const std::optional<QRectF> box = annoedit::resized(*_dragBox, corner, delta, W, H)) {
        _dragBox = box;
        Q_EMIT boxMoved();
    }
}

QCoro::Task<> PackSelection::_endBoxDrag(PackAnnotation annotation)
{
    if (!_dragBox)
        co_return;
    // A copy of the pointer, since _alive itself goes away if the object is destroyed during the
    // wait.
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<QRectF> box = _dragBox;
    const AnnotationData data = annotation.data;
    const QString noteText = annotation.noteText;
    co_await _store.update(annotation, data, annotation.isShared, noteText, box);
    if (!*alive)
        co_return;
    // Only now, with the saved list in place, so the annotation does not jump back meanwhile.
    _dragBox.reset();
    Q_EMIT changed();
}

QCoro::Task<> PackSelection::_deleteSelected(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    co_await _store.deleteAnnotation(annotation);
    if (*alive)
        deselect();
}

// --- the bar's and the sheet's changes ---------------------------------------------------------------

QCoro::Task<> PackSelection::_recolorAnnotation(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    const QColor current = annotation.data.color.value_or(_host.annotationColour());
    const std::optional<QColor> chosen = co_await showAnnotationColourDialog(_context, current);
    if (!*alive || !chosen)
        co_return;
    AnnotationData data = annotation.data;
    data.color = *chosen;
    const QString noteText = annotation.noteText;
    co_await _store.update(annotation, data, annotation.isShared, noteText);
}

QCoro::Task<> PackSelection::_toggleShared(PackAnnotation annotation)
{
    const AnnotationData data = annotation.data;
    const QString noteText = annotation.noteText;
    co_await _store.update(annotation, data, !annotation.isShared, noteText);
}

QCoro::Task<> PackSelection::editTextAnnotation(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // The reference stays valid across the wait, because annotation is a parameter held in the
    // coroutine frame.
    const AnnotationData& d = annotation.data;
    TextAnnotationResult initial;
    initial.text = annotation.noteText;
    initial.fontFamily =
        d.fontFamily.isEmpty() ? QString::fromLatin1(AnnotationData::kDefaultFontFamily) : d.fontFamily;
    // A size of 0 or less opens the dialog at 14.
    initial.fontSize = d.fontSize > 0 ? d.fontSize : 14;
    initial.bold = d.bold;
    initial.italic = d.italic;
    initial.underline = d.underline;
    initial.rtl = d.rtl;
    initial.color = d.color.value_or(_host.annotationColour());
    const QString title = u"Edit text"_s;
    const std::optional<TextAnnotationResult> result =
        co_await showTextAnnotationDialog(_context, initial, title);
    if (!*alive || !result)
        co_return;
    // Built anew and not copied from annotation.data as in _recolorAnnotation(), so a field that
    // is not set below falls back to its default.
    AnnotationData data;
    data.color = result->color;
    data.fontFamily = result->fontFamily;
    data.fontSize = result->fontSize;
    data.bold = result->bold;
    data.italic = result->italic;
    data.underline = result->underline;
    data.rtl = result->rtl;
    data.lineWidth = AnnotationData::kDefaultLineWidth;
    const QString text = result->text;
    co_await _store.update(annotation, data, annotation.isShared, text);
}

QCoro::Task<> PackSelection::_editNoteText(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString initial = annotation.noteText;
    const std::optional<QString> text = co_await showNoteComposer(_context, initial);
    if (!*alive || !text)
        co_return;
    // An empty text is a choice of its own here and is saved.
    const AnnotationData data = annotation.data;
    const QString trimmed = text->trimmed();
    co_await _store.update(annotation, data, annotation.isShared, trimmed);
}

QCoro::Task<> PackSelection::_openNote(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // Another author's note can be opened too, but the answer is acted on here only for the user's
    // own; otherwise the wait ends without a change.
    const bool mine = annoedit::isMine(annotation, _store.myName());
    const std::optional<StickyNoteAnswer> answer = co_await _host.editStickyNote(annotation);
    if (!*alive || !answer || !mine)
        co_return;
    if (answer->remove) {
        co_await _store.deleteAnnotation(annotation);
        co_return;
    }
    const QString text = answer->text.trimmed();
    // Unlike in _editNoteText(), an empty text is no change, and a new sharing choice given with
    // it is dropped too.
    if (text.isEmpty())
        co_return;
    const AnnotationData data = annotation.data;
    co_await _store.update(annotation, data, answer->shared, text);
}

void PackSelection::editAnnotation(const PackAnnotation& annotation)
{
    const bool mine = annoedit::isMine(annotation, _store.myName());
    auto* sheet = new AnnotationDetailsSheet(annotation, mine, QColor::fromRgba(annopaint::kAccent));
    const QPointer<KitModalSheet> modal = KitModalSheet::open(_context, sheet);
    const QPointer<PackSelection> self = this;
    // The handler keeps its own copy of annotation, as the sheet can stay open after the caller's
    // reference is gone. The two QPointers turn null when the sheet or the selection is deleted.
    // An action not named here closes the sheet and changes nothing.
    connect(sheet, &AnnotationDetailsSheet::chosen, this, [self, modal, annotation](const QString& action) {
        if (modal)
            modal->dismiss();
        if (!self)
            return;
        if (action == u"note"_s)
            spawn(self->_editNoteText(annotation));
        else if (action == u"text"_s)
            spawn(self->editTextAnnotation(annotation));
        else if (action == u"share"_s)
            spawn(self->_toggleShared(annotation));
        else if (action == u"delete"_s)
            spawn(self->_store.deleteAnnotation(annotation));
    });
}

// --- the author filter -----------------------------------------------------------------------------------

QString PackSelection::filterLabel() const
{
    if (_store.filter() == u"all"_s)
        return L10n::t(u"All annotations"_s);
    if (_store.filter() == u"mine"_s)
        return L10n::t(u"My annotations"_s);
    // Any other filter value is an author's name and is shown as stored, without translation.
    return _store.filter();
}

void PackSelection::pickFilter()
{
    auto* sheet =
        new AnnotationFilterSheet(_store.filter(), annoedit::sharers(_store.annotations(), _store.myName()));
    const QPointer<KitModalSheet> modal = KitModalSheet::open(_context, sheet);
    const QPointer<PackSelection> self = this;
    connect(sheet, &AnnotationFilterSheet::chosen, this, [self, modal](const QString& filter) {
        if (modal)
            modal->dismiss();
        if (self)
            self->_store.setFilter(filter);
    });
}

} // namespace quorvel
