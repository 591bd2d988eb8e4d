// The pack reader's work on annotations that exist: selecting, moving, resizing, recolouring, the details
// sheet with its own actions, the author filter, and the links inside the pack.
#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "features/auth/auth_providers.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/ui/annotation_sheets.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"
#include "features/reviewpack/ui/pack_page_view.h"
#include "features/reviewpack/ui/pack_selection_gizmo.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/reviewpack/ui/text_annotation_dialog.h"

#include <QAbstractButton>
#include <QLayout>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Tap targets in page pixels, the same at any zoom: the side of a square for notes, a radius for
// pins, the side of a square for pointers.
constexpr double kNoteTarget = 30;
constexpr double kPinTarget = 14;
constexpr double kPointerTarget = 26;
// A share of the page, not pixels: stands in for a pointer's missing width or height.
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
        f.setPixelSize(13);
        f.setWeight(QFont::Medium);
        setFont(f);
    }

    // The label cut to kChipMaxLabel pixels. sizeHint and paintEvent both use it, so the width
    // reserved and the text drawn agree.
    QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, kChipMaxLabel); }

    QSize sizeHint() const override
    {
        // From the leading edge: margin 10, eye 18, gap 6, text, gap 4, arrow 18, margin 8. That
        // is 64 plus the text, so a text of 100 pixels gives a chip 164 wide. paintEvent repeats
        // these distances as 34 before the label and 26 after it; change them together.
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
        // In a right-to-left layout the icons swap sides with the same margins: the eye starts at
        // width minus 28, which is 10 plus 18, and the arrow at 8.
        const QRectF eye(rtl ? width() - 28 : 10, 7, 18, 18);
        const QRectF arrow(rtl ? 8 : width() - 26, 7, 18, 18);
        AppIcon::paint(p, eye, AppIcon::visibility, Qt::white);
        AppIcon::paint(p, arrow, AppIcon::arrowDropDown, Qt::white);
        p.setPen(Qt::white);
        const QRectF label(34, 0, width() - 34 - 26, height());
        // The label rect starts at 34. Mirrored, it must start after the arrow at 26, hence the
        // shift by 8.
        p.drawText(label.translated(rtl ? -8 : 0, 0), Qt::AlignVCenter | Qt::AlignLeading, shownText());
    }
};

// A free function with every argument taken by value, so the request does not depend on the screen
// while it runs. It sends the whole annotation each time, changed or not. Without a box the stored
// position and size go back as they are, including values that are not set.
QCoro::Task<> sendUpdate(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString documentId,
                         PackAnnotation a, AnnotationData data, bool shared, QString noteText,
                         std::optional<QRectF> box)
{
    std::optional<double> x = a.x;
    std::optional<double> y = a.y;
    std::optional<double> w = a.width;
    std::optional<double> h = a.height;
    if (box) {
        x = box->left();
        y = box->top();
        w = box->width();
        h = box->height();
    }
    co_await repo->updateAnnotation(meetingId, a.id, data, documentId, a.pageNo, a.annotationType, shared,
                                    noteText, x, y, w, h);
}

bool isStrokeType(const PackAnnotation& a)
{
    // A highlight comes in two kinds: with points it is a freehand stroke, without them a plain
    // box. _onPageTap relies on this, as its later highlight branch is reached by the plain kind
    // alone.
    if (a.annotationType == u"highlight"_s)
        return !a.data.points.isEmpty();
    return a.annotationType == u"ink"_s || a.annotationType == u"line"_s;
}

} // namespace

// Creates the selection frame, its button bar, the filter chip and the notes button, and connects
// them. It needs _pageView, _reader and _menuButton to exist already. Handlers that talk to the
// server are coroutines and are started through spawn; they take the annotation by value, so the
// signal's reference may end before they do.
void ReviewPackScreen::_buildEditing()
{
    _gizmo = new PackSelectionGizmo(_pageView);
    connect(_gizmo, &PackSelectionGizmo::dragStarted, this, &ReviewPackScreen::_beginBoxDrag);
    connect(_gizmo, &PackSelectionGizmo::dragMoved, this, &ReviewPackScreen::_dragMove);
    connect(_gizmo, &PackSelectionGizmo::dragResized, this, &ReviewPackScreen::_dragResize);
    connect(_gizmo, &PackSelectionGizmo::dragFinished, this,
            [this](const PackAnnotation& annotation) { spawn(_endBoxDrag(annotation)); });
    _gizmoBar = new PackGizmoBar(_pageView);
    connect(_gizmoBar, &PackGizmoBar::recolourRequested, this,
            [this](const PackAnnotation& annotation) { spawn(_recolorAnnotation(annotation)); });
    connect(_gizmoBar, &PackGizmoBar::editRequested, this, &ReviewPackScreen::_editAnnotation);
    connect(_gizmoBar, &PackGizmoBar::deleteRequested, this,
            [this](const PackAnnotation& annotation) { spawn(_deleteSelected(annotation)); });
    connect(_gizmoBar, &PackGizmoBar::doneRequested, this, &ReviewPackScreen::_deselectAnnotation);
    auto* chip = new FilterChip(_reader);
    connect(chip, &QAbstractButton::clicked, this, &ReviewPackScreen::_pickAnnoFilter);
    chip->hide();
    _filterChip = chip;
    if (auto* actions = findChild<QWidget*>(u"packActions"_s)) {
        _notesButton = new KitIconButton(actions);
        _notesButton->setObjectName(u"packNotesButton"_s);
        _notesButton->setIcon(
            AppIcon::icon(AppIcon::eventNote, [] { return KitPalette::theme().topBarForeground; }));
        _notesButton->setIconSize(QSize(22, 22));
        _notesButton->setToolTip(L10n::t(u"My notes"_s));
        _notesButton->setEnabled(false);
        auto* row = static_cast<QBoxLayout*>(actions->layout());
        // Placed directly before the menu button, which must already be in this row. The row's
        // layout has to be a box layout for the cast to hold.
        row->insertWidget(row->indexOf(_menuButton), _notesButton);
        connect(_notesButton, &QToolButton::clicked, this, &ReviewPackScreen::_openMyNotes);
    }
    if (_params.controller) {
        const std::weak_ptr<bool> alive = _alive;
        _params.controller->openAnnotationsList = [alive, this] {
            if (!alive.expired())
                _openAnnotationsList();
        };
        _params.controller->deleteMyPrivateAnnotations = [alive, this] {
            if (!alive.expired())
                spawn(_deleteMyPrivateAnnotations());
        };
        _params.controller->markAsRead = [alive, this] {
            if (!alive.expired())
                spawn(_markAsRead());
        };
    }
}

// Puts the selection frame, bar and filter chip where the present state wants them. It can be
// called at any time, and _dragMove and _dragResize call it at each step. Frame and bar are hidden
// unless the selected annotation is on the shown page, the page is at rest and its rectangle is
// not empty.
void ReviewPackScreen::_placeEditing()
{
    const QRectF page = _pageView->pageRect();
    const std::optional<PackAnnotation> selected = selectedAnnotation();
    if (_selectionActive() && selected && selected->pageNo == _page && !_pageView->isAnimating() &&
        !page.isEmpty()) {
        const double W = page.width();
        const double H = page.height();
        const QRectF box = annopaint::annoBoxNorm(*selected, _dragBox);
        const QRectF frame = annoedit::selectionFrame(box);
        // The frame is in shares of the page. On a page that starts at x 20 and is 600 wide, a
        // frame at 0.25 starts at pixel 170.
        const QRectF pixels(page.left() + frame.x() * W, page.top() + frame.y() * H, frame.width() * W,
                            frame.height() * H);
        // Resizing is offered only when the box has a size and the type allows it; otherwise the
        // frame can just be moved.
        _gizmo->place(*selected, pixels, page.size(),
                      annoedit::isSized(box) && annoedit::typeResizable(selected->annotationType));
        const double top = page.top() + annoedit::barTop(frame.y() * H);
        _gizmoBar->place(*selected, QPoint(int(pixels.left()), int(top)));
    } else {
        _gizmo->hide();
        _gizmoBar->hide();
    }
    auto* chip = static_cast<FilterChip*>(_filterChip);
    // The order matters: the size hint is measured from the text, and the right-to-left position
    // needs the final width. In a reader 800 wide, a chip of 200 is moved to x 592 there and to 8
    // otherwise.
    chip->setText(_annoFilterLabel());
    chip->setVisible(!_annotations.isEmpty() && !_params.preferFinal);
    chip->resize(chip->sizeHint());
    chip->move(layoutDirection() == Qt::RightToLeft ? _reader->width() - 8 - chip->width() : 8, 8);
    chip->raise();
}

// Selecting needs the select tool, the right to annotate, and neither the sign-only nor the final
// view. _selectAnnotation, _placeEditing and the stroke targets in _onPageTap depend on it.
bool ReviewPackScreen::_selectionActive() const
{
    return _tool == u"select"_s && _params.canAnnotate && !_params.signOnly && !_params.preferFinal;
}

// Looks the selection up by id on each call and returns a copy, so after a reload the caller gets
// the new version. An id that is no longer in the list gives none, even though _selectedId is
// still set.
std::optional<PackAnnotation> ReviewPackScreen::selectedAnnotation() const
{
    if (!_selectedId)
        return std::nullopt;
    for (const PackAnnotation& a : _annotations)
        if (a.id == *_selectedId)
            return a;
    return std::nullopt;
}

void ReviewPackScreen::_selectAnnotation(const PackAnnotation& annotation)
{
    if (!_selectionActive())
        return;
    _selectedId = annotation.id;
    // A drag box belongs to the annotation selected before; kept, it would be drawn as the new
    // one's position.
    _dragBox.reset();
    _show();
}

void ReviewPackScreen::_deselectAnnotation()
{
    // Nothing to clear means no _show, so a tap on an empty page does not cause a needless
    // refresh.
    if (!_selectedId && !_dragBox)
        return;
    _selectedId.reset();
    _dragBox.reset();
    _show();
}

bool ReviewPackScreen::_annoMatchesFilter(const PackAnnotation& annotation) const
{
    // The user's name is not needed for "all", so the session is not read in that case.
    return annoedit::matchesFilter(annotation, _annoFilter, _annoFilter == u"all"_s ? QString() : _myName());
}

// Empty while the session has no value or no user.
QString ReviewPackScreen::_myName() const
{
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    return state && state->user ? state->user->fullName.trimmed() : QString();
}

// Finds what lies under a tap and hands it on. The point and size are in page pixels. The order
// follows what lies on top: signature boxes, then links, then annotations from last to first, and
// the first hit ends the search. Annotations the filter hides take no taps. A tap that hits
// nothing clears the selection.
void ReviewPackScreen::_onPageTap(int page, QPointF at, QSizeF size)
{
    if (_tool != u"select"_s)
        return;
    // Signature boxes lie over everything else on the page.
    if (const std::optional<SignaturePlaceholder> p = _signing->placeholderAt(page, at, size)) {
        _signing->tap(*p);
        return;
    }
    if (const std::optional<PdfLink> link = _linkAt(page, at, size)) {
        _onLinkTap(*link);
        return;
    }
    const double W = size.width();
    const double H = size.height();
    // The last annotation drawn lies on top.
    for (auto it = _annotations.crbegin(); it != _annotations.crend(); ++it) {
        const PackAnnotation& a = *it;
        if (a.pageNo != page || !_annoMatchesFilter(a))
            continue;
        const QString& type = a.annotationType;
        // The selected annotation is tested where its drag box shows it, not at its stored place.
        const QRectF box = annopaint::annoBoxNorm(a, _selectedId == a.id ? _dragBox : std::nullopt);
        const QRectF pixels(box.x() * W, box.y() * H, box.width() * W, box.height() * H);
        const QPointF point(a.x.value_or(0) * W, a.y.value_or(0) * H);
        if (type == u"note"_s) {
            // The square is centred on the stored point: a note at pixel 200, 300 answers from 185
            // to 215 across and from 285 to 315 down.
            const QRectF target(point.x() - kNoteTarget / 2, point.y() - kNoteTarget / 2, kNoteTarget,
                                kNoteTarget);
            if (target.contains(at)) {
                spawn(_openNote(a));
                return;
            }
        } else if (type == u"action"_s) {
            // A circle around the point, so kPinTarget is a radius here and not a side.
            if (QLineF(point, at).length() <= kPinTarget) {
                spawn(_openActionItem(a));
                return;
            }
        } else if (type == u"pointer"_s) {
            // The target is centred on the pointer's box. With x at 0.5, no stored width and a
            // page 1000 wide, the centre is at 515 and the target runs from 502 to 528.
            const QPointF centre((a.x.value_or(0) + a.width.value_or(kPointerDefault) / 2) * W,
                                 (a.y.value_or(0) + a.height.value_or(kPointerDefault) / 2) * H);
            if (QRectF(centre.x() - kPointerTarget / 2, centre.y() - kPointerTarget / 2, kPointerTarget,
                       kPointerTarget)
                    .contains(at)) {
                _editAnnotation(a);
                return;
            }
        } else if (isStrokeType(a)) {
            // Strokes take no taps themselves; while selecting, a target over their box selects them.
            if (_selectionActive() && _selectedId != a.id && pixels.width() > kStrokeTargetMin &&
                pixels.height() > kStrokeTargetMin && pixels.contains(at)) {
                _selectAnnotation(a);
                return;
            }
        } else if (type == u"text"_s) {
            // Text is tested against the rectangle textRect gives for it rather than its stored
            // box.
            if (annopaint::textRect(a, box, size).contains(at)) {
                _selectAnnotation(a);
                return;
            }
        } else if (type == u"highlight"_s || type == u"rectangle"_s || type == u"box"_s ||
                   type == u"underline"_s) {
            if (pixels.width() > 0 && pixels.height() > 0 && pixels.contains(at)) {
                _selectAnnotation(a);
                return;
            }
        }
    }
    if (_selectionActive())
        _deselectAnnotation();
}

// --- moving and resizing --------------------------------------------------------------------------------

void ReviewPackScreen::_beginBoxDrag(const PackAnnotation& annotation)
{
    // Starts from the stored box, or from the drag box if this annotation still has one, so a new
    // drag goes on from where the annotation is shown.
    _dragBox = annopaint::annoBoxNorm(annotation, _selectedId == annotation.id ? _dragBox : std::nullopt);
}

// The delta is added to the box as it stands after the step before, so it must be the movement
// since the last signal, not since the drag began. Nothing is saved until _endBoxDrag; here the
// frame, bar and page are just redrawn.
void ReviewPackScreen::_dragMove(QPointF delta, double W, double H)
{
    if (!_dragBox)
        return;
    _dragBox = annoedit::moved(*_dragBox, delta, W, H);
    _placeEditing();
    _pageView->update();
}

void ReviewPackScreen::_dragResize(annoedit::Corner corner, QPointF delta, double W, double H)
{
    if (!_dragBox)
        return;
    // When resized gives no box, the last good one stays and the drag goes on.
    if (const std::optional<QRectF> box = annoedit::resized(*_dragBox, corner, delta, W, H)) {
        _dragBox = box;
        _placeEditing();
        _pageView->update();
    }
}

QCoro::Task<> ReviewPackScreen::_endBoxDrag(PackAnnotation annotation)
{
    if (!_dragBox)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    // Copied now, because _dragBox can change or be cleared while the save is awaited.
    const std::optional<QRectF> box = _dragBox;
    const AnnotationData data = annotation.data;
    const QString noteText = annotation.noteText;
    co_await _updateAnnotation(annotation, data, annotation.isShared, noteText, box);
    if (!*alive)
        co_return;
    // Only now, with the saved list in place, so the annotation does not jump back meanwhile.
    _dragBox.reset();
    _show();
}

// The shared path for changes to an existing annotation: save, reload the list, redraw. Every
// argument is a value kept in the coroutine's frame. Without a box, position and size stay as
// stored. The screen may be destroyed during either wait, so the flag is tested after each before
// a member is used.
QCoro::Task<> ReviewPackScreen::_updateAnnotation(PackAnnotation annotation, AnnotationData data, bool shared,
                                                  QString noteText, std::optional<QRectF> box)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const QString meetingId = _params.meetingId;
    const QString documentId = _bundle ? _bundle->documentId : QString();
    // Captures copies of locals and not the screen, so the call can be made without reaching into
    // members. The document id is empty when there is no bundle.
    const std::function<QCoro::Task<>()> change = [=] {
        return sendUpdate(repo, meetingId, documentId, annotation, data, shared, noteText, box);
    };
    co_await _guard(change);
    if (!*alive)
        co_return;
    // Follows _guard without looking at a result, so the screen shows the list as the reload
    // leaves it and not the values sent.
    co_await _reloadAnnotations();
    if (*alive)
        _show();
}

// Deselects after the delete has ended, which leaves the frame in place while it runs. Deselecting
// also refreshes the screen.
QCoro::Task<> ReviewPackScreen::_deleteSelected(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    co_await _deleteAnnotation(annotation);
    if (*alive)
        _deselectAnnotation();
}

// --- the bar's and the sheet's changes ---------------------------------------------------------------

QCoro::Task<> ReviewPackScreen::_recolorAnnotation(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // An annotation without a colour of its own opens the picker at the present drawing colour.
    const QColor current = annotation.data.color.value_or(_color);
    const std::optional<QColor> chosen = co_await _chooseColour(current);
    if (!*alive || !chosen)
        co_return;
    // Starts from the stored data, so the colour is the one thing that changes; points, font and
    // the rest are sent back as they were.
    AnnotationData data = annotation.data;
    data.color = *chosen;
    const QString noteText = annotation.noteText;
    co_await _updateAnnotation(annotation, data, annotation.isShared, noteText);
}

// Sends the annotation unchanged except for the turned flag. No member is used after the wait, so
// no alive check is needed here.
QCoro::Task<> ReviewPackScreen::_toggleShared(PackAnnotation annotation)
{
    const AnnotationData data = annotation.data;
    const QString noteText = annotation.noteText;
    co_await _updateAnnotation(annotation, data, !annotation.isShared, noteText);
}

QCoro::Task<> ReviewPackScreen::_editTextAnnotation(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // A reference into the by-value parameter, which lives in the coroutine's frame and so stays
    // valid across the waits.
    const AnnotationData& d = annotation.data;
    TextAnnotationResult initial;
    initial.text = annotation.noteText;
    initial.fontFamily =
        d.fontFamily.isEmpty() ? QString::fromLatin1(AnnotationData::kDefaultFontFamily) : d.fontFamily;
    // A missing or zero size opens the dialog at 14; a stored size such as 18 is kept.
    initial.fontSize = d.fontSize > 0 ? d.fontSize : 14;
    initial.bold = d.bold;
    initial.italic = d.italic;
    initial.underline = d.underline;
    initial.rtl = d.rtl;
    initial.color = d.color.value_or(_color);
    const QString title = u"Edit text"_s;
    const std::optional<TextAnnotationResult> result =
        co_await showTextAnnotationDialog(this, initial, title);
    if (!*alive || !result)
        co_return;
    // Built from defaults and not from the stored data, so a text property that is not copied here
    // is not carried over. A new one has to be added both to initial above and to this list.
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
    co_await _updateAnnotation(annotation, data, annotation.isShared, text);
}

// None from the prompt means it was cancelled and nothing is saved. That differs from an empty
// text, which _openNote, by contrast, ignores.
QCoro::Task<> ReviewPackScreen::_editNoteText(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString initial = annotation.noteText;
    const std::optional<QString> text = co_await _promptNote(initial);
    if (!*alive || !text)
        co_return;
    // An empty text is a choice of its own here and is saved.
    const AnnotationData data = annotation.data;
    const QString trimmed = text->trimmed();
    co_await _updateAnnotation(annotation, data, annotation.isShared, trimmed);
}

QCoro::Task<> ReviewPackScreen::_openNote(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // Decided before the editor opens. Another author's note can be opened, but whatever the
    // editor answers is then dropped.
    const bool mine = annoedit::isMine(annotation, _myName());
    const std::optional<PackAnnotation> existing = annotation;
    const std::optional<StickyNoteAnswer> answer = co_await _openStickyNoteEditor(existing);
    if (!*alive || !answer || !mine)
        co_return;
    // Removal is tested before the text, so a delete goes through even if the text is empty.
    if (answer->remove) {
        co_await _deleteAnnotation(annotation);
        co_return;
    }
    const QString text = answer->text.trimmed();
    if (text.isEmpty())
        co_return;
    const AnnotationData data = annotation.data;
    co_await _updateAnnotation(annotation, data, answer->shared, text);
}

// Opens the details sheet and runs the action the user picks there. The sheet is dismissed before
// the action starts, so an editor or prompt does not open on top of it. The handler keeps its own
// copy of the annotation, and an action name not listed below does nothing.
void ReviewPackScreen::_editAnnotation(const PackAnnotation& annotation)
{
    const bool mine = annoedit::isMine(annotation, _myName());
    auto* sheet = new AnnotationDetailsSheet(annotation, mine, QColor::fromRgba(annopaint::kAccent));
    const QPointer<KitModalSheet> modal = KitModalSheet::open(this, sheet);
    // Tested after dismiss, before any member is reached.
    const QPointer<ReviewPackScreen> self = this;
    connect(sheet, &AnnotationDetailsSheet::chosen, this, [self, modal, annotation](const QString& action) {
        if (modal)
            modal->dismiss();
        if (!self)
            return;
        if (action == u"note"_s)
            spawn(self->_editNoteText(annotation));
        else if (action == u"text"_s)
            spawn(self->_editTextAnnotation(annotation));
        else if (action == u"share"_s)
            spawn(self->_toggleShared(annotation));
        else if (action == u"delete"_s)
            spawn(self->_deleteAnnotation(annotation));
    });
}

// --- the author filter -----------------------------------------------------------------------------------

void ReviewPackScreen::setAnnoFilter(const QString& filter)
{
    _annoFilter = filter;
    // _show refreshes the screen with the chip's label, and the page is repainted so that drawn
    // annotations follow the new filter.
    _show();
    _pageView->update();
}

// A filter is "all", "mine" or some other text, which is shown as it is and not translated.
QString ReviewPackScreen::_annoFilterLabel() const
{
    if (_annoFilter == u"all"_s)
        return L10n::t(u"All annotations"_s);
    if (_annoFilter == u"mine"_s)
        return L10n::t(u"My annotations"_s);
    return _annoFilter;
}

QStringList ReviewPackScreen::_annoSharers() const
{
    return annoedit::sharers(_annotations, _myName());
}

// Offers the sharers found in the present list. Closing the sheet without a choice leaves the
// filter as it was.
void ReviewPackScreen::_pickAnnoFilter()
{
    auto* sheet = new AnnotationFilterSheet(_annoFilter, _annoSharers());
    const QPointer<KitModalSheet> modal = KitModalSheet::open(this, sheet);
    const QPointer<ReviewPackScreen> self = this;
    connect(sheet, &AnnotationFilterSheet::chosen, this, [self, modal](const QString& filter) {
        if (modal)
            modal->dismiss();
        if (self)
            self->setAnnoFilter(filter);
    });
}

// --- links inside the pack -------------------------------------------------------------------------------

annoedit::LinkHost ReviewPackScreen::_linkHost() const
{
    // A callback counts as present when the std::function holds a target. _loadLinks uses this to
    // decide which links to keep, and _linkAt to skip the search when nothing could be followed.
    return {.onQuorvelLink = bool(_params.onQuorvelLink),
            .onVoteLink = bool(_params.onVoteLink),
            .linksEnabled = _params.linksEnabled};
}

// Reads the links page by page and keeps the ones the host can follow. The results are gathered
// locally and set in one step at the end, so _links does not hold a half-read document. Pages
// without such a link get no entry.
QCoro::Task<> ReviewPackScreen::_loadLinks(std::shared_ptr<PdfDocument> document)
{
    const std::shared_ptr<bool> alive = _alive;
    const annoedit::LinkHost host = _linkHost();
    QMap<int, QList<PdfLink>> found;
    const int count = document->pageCount();
    for (int index = 0; index < count; ++index) {
        QList<PdfLink> links;
        bool failed = false;
        try {
            links = co_await document->links(index);
        } catch (...) {
            // One page that cannot be read keeps the others' links.
            failed = true;
        }
        // Checked after each page: the screen may be gone, or another document may have taken this
        // one's place, and its links must not be overwritten by these.
        if (!*alive || _doc != document)
            co_return;
        if (failed)
            continue;
        QList<PdfLink> kept;
        for (const PdfLink& link : links)
            if (annoedit::isTappableLink(link, host))
                kept.append(link);
        if (!kept.isEmpty())
            found.insert(index + 1, kept);
    }
    _links = found;
    _pageView->update();
}

std::optional<PdfLink> ReviewPackScreen::_linkAt(int page, QPointF at, QSizeF size) const
{
    if (_tool != u"select"_s || !_linkHost().any() || !_doc || !_links.contains(page))
        return std::nullopt;
    // Link rectangles belong to the page's own size, the tap to the page in pixels; linkArea gets
    // both sizes to match them. The first link whose area holds the point wins.
    const QSizeF points = _doc->pageSize(page - 1);
    for (const PdfLink& link : _links.value(page))
        for (const QRectF& rect : link.rects)
            if (annoedit::linkArea(rect, points, size).contains(at))
                return link;
    return std::nullopt;
}

// Tries the kinds of link in a fixed order: vote, page in the pack, the app's own scheme, outside
// address. A vote link without a vote callback is not dropped here but goes on to the next tests.
void ReviewPackScreen::_onLinkTap(const PdfLink& link)
{
    const std::optional<QString> url = link.url.isEmpty() ? std::nullopt : std::optional<QString>(link.url);
    if (const std::optional<QString> vote = annoedit::voteIdFromLink(url); vote && _params.onVoteLink) {
        _params.onVoteLink(*vote);
        return;
    }
    // A target page goes before the address: a link with both jumps inside the pack. A value of 0
    // or less means there is no target.
    if (link.targetPage > 0) {
        _onInternalLinkJump(link.targetPage);
        return;
    }
    if (!url)
        return;
    // Ends here with or without a callback, so the app's own links are not passed to the system
    // launcher.
    if (QUrl(*url).scheme().toLower() == u"quorvel"_s) {
        if (_params.onQuorvelLink)
            spawn(_handleQuorvelLink(*url));
        return;
    }
    if (_params.linksEnabled && annoedit::isExternalScheme(*url))
        spawn(_launchExternal(*url));
}

void ReviewPackScreen::_onInternalLinkJump(int page)
{
    // A reader that follows the presenter stays on the presenter's page.
    if (page > 0 && !_pageNavLocked())
        _jumpTo(page, false);
}

QCoro::Task<> ReviewPackScreen::_handleQuorvelLink(QString url)
{
    const std::shared_ptr<bool> alive = _alive;
    // A copy in the frame, so the callable outlives a change of _params or the end of the screen
    // while it runs.
    const auto handler = _params.onQuorvelLink;
    if (!handler)
        co_return;
    QWidget* context = this;
    const bool changed = co_await handler(url, context);
    // The handler reports whether it changed something; the pack is reloaded just for that, and
    // only if the screen still exists.
    if (changed && *alive)
        co_await _reloadPack();
}

// A missing launcher, an exception and an answer of false are treated alike: opened stays or
// becomes false and the user gets one message, unless the screen has gone meanwhile.
QCoro::Task<> ReviewPackScreen::_launchExternal(QString url)
{
    const std::shared_ptr<bool> alive = _alive;
    bool opened = false;
    try {
        if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>()) {
            // A named local, so the address stays in the coroutine's frame while the launcher is
            // awaited.
            const QUrl target(url);
            opened = co_await launcher->launchUrl(target);
        }
    } catch (...) {
        opened = false;
    }
    if (!opened && *alive)
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not open the link."_s));
}

} // namespace quorvel
