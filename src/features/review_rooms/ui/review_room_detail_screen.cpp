/*
 * Shows one review room and lets the user change document statuses, record a decision, open files
 * and sign off. The constructor fills _docStatus from the stored note and the documents and keeps
 * a copy in _savedStatus; a difference between the two makes the page dirty, and going back then
 * asks first. In sign-off rooms the signed pages decide instead of these maps. Changes of state
 * are followed by _render, which rebuilds the page from the members. The coroutines copy what they
 * need before a wait and check a QPointer after it, because the screen may be destroyed meanwhile.
 */
#include "features/review_rooms/ui/review_room_detail_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_layer.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/review_rooms/review_rooms_providers.h"
#include "features/review_rooms/ui/review_room_parts.h"
#include "features/review_rooms/ui/review_room_sign_screen.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "router/screen_registry.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace quorvel::review_room;

namespace quorvel {

namespace {

QString purposeLabel(const QString& purpose)
{
    if (purpose == u"ForReview")
        return L10n::t(u"For review"_s);
    if (purpose == u"ForApproval")
        return L10n::t(u"For approval"_s);
    if (purpose == u"ForSignOff")
        return L10n::t(u"For sign-off"_s);
    // An unknown purpose is shown just as it came, untranslated; an empty one reads "Review".
    return purpose.isEmpty() ? L10n::t(u"Review"_s) : purpose;
}

QString nowForNote()
{
    return closedOnText(QDateTime::currentDateTimeUtc());
}

void showMessage(const QString& text)
{
    // The messenger is global and not a child of this page, which matters because _submit pops the
    // page right after showing its message.
    rootScaffoldMessengerKey.showMessage(text);
}

// The loaders the file pages run: plain functions, so their arguments live in the coroutine's frame.
QCoro::Task<QByteArray> loadPack(std::shared_ptr<ReviewRoomsRepository> repository, QString roomId)
{
    co_return co_await repository->pack(roomId);
}

QCoro::Task<QByteArray> loadFile(std::shared_ptr<ReviewRoomsRepository> repository, QString roomId,
                                 QString documentId, bool reviewed)
{
    // The flag picks the address only; both branches name the file by the same room and document
    // ids.
    if (reviewed)
        co_return co_await repository->downloadReviewedCopy(roomId, documentId);
    co_return co_await repository->downloadOriginal(roomId, documentId);
}

TapCard* sheetEntry(const QString& objectName, AppIcon::Glyph glyph, const QColor& tone, const QString& label,
                    QWidget* parent)
{
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    // The label is set twice: as the text of the button itself, which Qt's accessibility uses as
    // its name, and as the KitText that is laid out in the row.
    row->setText(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
    layout->setSpacing(Space::lgPlus);
    layout->addWidget(new AppIconView(
        glyph, IconSize::action, [tone] { return tone; }, row));
    layout->addWidget(new KitText(
                          label, TextStyle::bodyLarge, [] { return KitPalette::current().title; }, row),
                      1);
    return row;
}

// The returned widget has no parent; the caller hands it to KitModalSheet::open. `column` must not
// be null, and the layout written to it belongs to the widget.
QWidget* sheetContent(const QString& objectName, QVBoxLayout** column)
{
    auto* content = new QWidget;
    content->setObjectName(objectName);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, Space::lg, 0, Space::lg);
    (*column)->setSpacing(0);
    return content;
}

} // namespace

// The order matters: the statuses, the holder with its layout and the page must exist before
// _render, which reads the first and empties the second. _loadSignatures comes last because its
// result is drawn by another _render.
ReviewRoomDetailScreen::ReviewRoomDetailScreen(ProviderScope& scope, ReviewRoomTask task, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _task(std::move(task))
{
    setObjectName(u"reviewRoomDetailScreen"_s);
    const StatusMap fromNote = parseDecisionDocumentStatuses(_task.decisionNote);
    for (const ReviewRoomDocument& d : std::as_const(_task.documents)) {
        const QString key = reviewRoomDocumentKey(d);
        // A status in the decision note wins over the document's own. The document's status,
        // normalised, counts only when the note has no entry for its key.
        setStatus(_docStatus, key, statusOf(fromNote, key).value_or(normalizeStatus(d.reviewStatus)));
    }
    // Both maps start equal, so a freshly opened page is not dirty.
    _savedStatus = _docStatus;

    // The holder lasts as long as the page; _render replaces only what is inside it.
    _holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    const QString title = _task.roomTitle.isEmpty() ? L10n::t(u"Review room"_s) : _task.roomTitle;
    _page = new PageScaffold(title, _holder);
    // The page's own back asks before dropping unsaved edits.
    QObject::disconnect(_page->backButton(), &QToolButton::clicked, _page, nullptr);
    connect(_page->backButton(), &QToolButton::clicked, this, [this] { requestBack(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    // A child of the screen and not of the holder, so that _render does not delete it together
    // with the old content.
    _busyLayer = new BusyLayer(this);
    _render();
    // The page is already drawn at this point, with no signature known yet; the documents turn to
    // signed when the annotations arrive.
    if (isSignOff())
        spawn(_loadSignatures());
}

ReviewRoomDetailScreen::~ReviewRoomDetailScreen()
{
    *_alive = false;
}

bool ReviewRoomDetailScreen::isSignOff() const
{
    return _task.purpose == QLatin1StringView(kForSignOff);
}

bool ReviewRoomDetailScreen::docDone(const ReviewRoomDocument& document) const
{
    // A sign-off document is done when it is signed, whatever status the server or the note gives
    // it. In the other rooms the purpose decides which status counts as done, and a missing entry
    // is tested as an empty status.
    if (isSignOff())
        return isDocumentSigned(document, _signedPages);
    return isDocCompletedForPurpose(
        _task.purpose, statusOf(_docStatus, reviewRoomDocumentKey(document)).value_or(QString()));
}

QString ReviewRoomDetailScreen::docStatusOf(const ReviewRoomDocument& document) const
{
    // The status is derived from the signatures here, so the label and the done mark of a row
    // cannot disagree.
    if (isSignOff())
        return docDone(document) ? u"SignedOff"_s : u"Pending"_s;
    return statusOf(_docStatus, reviewRoomDocumentKey(document)).value_or(u"Pending"_s);
}

bool ReviewRoomDetailScreen::allDone() const
{
    // Without the first test an empty room would count as done, since 0 equals 0.
    return !_task.documents.isEmpty() && doneCount() == _task.documents.size();
}

int ReviewRoomDetailScreen::doneCount() const
{
    return static_cast<int>(std::count_if(_task.documents.begin(), _task.documents.end(),
                                          [this](const ReviewRoomDocument& d) { return docDone(d); }));
}

bool ReviewRoomDetailScreen::isDirty() const
{
    // Signatures are stored by other screens, so a sign-off room has nothing of its own to lose
    // and is left without a question.
    return !isSignOff() && !statusMapsEqual(_docStatus, _savedStatus);
}

QPushButton* ReviewRoomDetailScreen::decisionButton(const QString& value) const
{
    // The list holds QPointers because _render deletes the buttons; a button that is gone reads as
    // null and is skipped. The result is null when no living button carries the value.
    for (const QPointer<QPushButton>& b : _decisions)
        if (b && b->property("status").toString() == value)
            return b;
    return nullptr;
}

// Collects the status of each document for the decision note. Marking all complete comes first and
// overrides both ticks and signatures; otherwise signatures decide in a sign-off room and the
// edited map elsewhere, with Pending for a document that has no entry.
StatusMap ReviewRoomDetailScreen::_statusesToSend(bool markAllComplete) const
{
    StatusMap map;
    for (const ReviewRoomDocument& d : _task.documents) {
        QString status;
        if (markAllComplete)
            status = completedStatusFor(_task.purpose);
        else if (isSignOff())
            status = isDocumentSigned(d, _signedPages) ? u"SignedOff"_s : u"Pending"_s;
        else
            status = statusOf(_docStatus, reviewRoomDocumentKey(d)).value_or(u"Pending"_s);
        setStatus(map, reviewRoomDocumentKey(d), status);
    }
    return map;
}

// True when every status about to be sent is a completed one for the purpose: with three
// documents, a single Pending makes it false. It judges the given map and not the page, so a
// submit that marks all complete counts as reviewed even when nothing was ticked.
bool ReviewRoomDetailScreen::_markReviewed(const StatusMap& statuses) const
{
    // all_of over an empty map would give true, so a room without documents has to be answered
    // first.
    if (_task.documents.isEmpty())
        return false;
    return std::all_of(statuses.begin(), statuses.end(), [this](const auto& entry) {
        return isDocCompletedForPurpose(_task.purpose, entry.second);
    });
}

// --- page --------------------------------------------------------------------------------------------

void ReviewRoomDetailScreen::_render()
{
    QLayout* layout = _holder->layout();
    // takeAt hands the layout item to the caller, hence the delete below. The widget itself is
    // only scheduled for deletion, because _render often runs inside a click handler of a button
    // on this very page, and that button must live until the handler returns. Hiding it keeps the
    // old content from showing until then.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Emptied before _content runs, because _decisionButton fills the list again while the new
    // page is built.
    _decisions.clear();
    layout->addWidget(_content());
}

QWidget* ReviewRoomDetailScreen::_content()
{
    // The content is made anew on each call and the button members are pointed at the new widgets,
    // so a pointer such as _main or _annotate must not be kept across a _render.
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::xl, Space::lg, Space::xl, Space::xxxl));
    QVBoxLayout* column = page->column();
    column->setSpacing(Space::mdPlus);
    column->addWidget(_pills());
    // A task whose date was absent or unreadable has an invalid dueDate and gets no row.
    if (_task.dueDate.isValid())
        column->addWidget(
            new AppInfoRow(AppIcon::schedule, L10n::f(u"Due {0}"_s, {reviewRoomDate(_task.dueDate)})));
    if (!_task.workspaces.isEmpty())
        column->addWidget(new AppInfoRow(AppIcon::folder, _task.workspaces.join(u", "_s)));

    const int total = static_cast<int>(_task.documents.size());
    // With documents the bar follows the page's own count, so a tick moves it at once: 1 of 4
    // gives 0.25. The cast to double prevents an integer division, which would give 0. Without
    // documents the server's percentage is used, clamped so that 130 fills the bar and no more.
    const double fraction =
        total > 0 ? double(doneCount()) / total : std::clamp(_task.completionPercent, 0, 100) / 100.0;
    auto* bar = new RoomProgressBar(fraction);
    bar->setObjectName(u"roomProgress"_s);
    column->addWidget(bar);
    const QString progress =
        total > 0 ? L10n::f(u"{0} of {1} {2}"_s,
                            {doneCount(), total, isSignOff() ? L10n::t(u"signed"_s) : L10n::t(u"done"_s)})
                  : L10n::f(u"{0}% complete"_s, {_task.completionPercent});
    auto* progressText =
        new KitText(progress, TextStyle::caption, [] { return KitPalette::current().muted; });
    progressText->setObjectName(u"roomProgressText"_s);
    column->addWidget(progressText);

    // The buttons are created without a parent; they get one when addLayout below places this
    // layout in the page's column.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    _viewPackButton = KitButton::outlined(L10n::t(u"View pack"_s), nullptr);
    _viewPackButton->setObjectName(u"viewPackButton"_s);
    _viewPackButton->setIcon(
        AppIcon::icon(AppIcon::description, [] { return KitPalette::current().primary; }));
    // Page 1 and an empty title open the whole pack under its general name.
    connect(_viewPackButton, &QPushButton::clicked, this, [this] { _viewPack(1, QString()); });
    _annotate = KitButton::filled(L10n::t(u"Annotate"_s), nullptr, AppIcon::edit);
    _annotate->setObjectName(u"annotateButton"_s);
    connect(_annotate, &QPushButton::clicked, this, [this] { openAnnotator(); });
    buttons->addWidget(_viewPackButton, 1);
    buttons->addWidget(_annotate, 1);
    column->addLayout(buttons);

    if (total > 0) {
        column->addWidget(new AppSectionLabel(L10n::f(u"Documents ({0})"_s, {total})));
        // A room without documents has neither heading nor rows, but it still gets the decision
        // controls below.
        for (const ReviewRoomDocument& d : std::as_const(_task.documents))
            column->addWidget(_documentRow(d));
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(new AppSectionLabel(L10n::t(u"Your decision"_s)));
    column->addWidget(_decisionControls());
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setContent(page);
    return scroll;
}

QWidget* ReviewRoomDetailScreen::_pills()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    auto* purpose = new AppPill(purposeLabel(_task.purpose), QColor::fromRgb(KitPalette::kBlue));
    purpose->setObjectName(u"purposePill"_s);
    layout->addWidget(purpose);
    auto* status = new AppPill(statusLabel(_task.reviewerStatus), reviewStatusColor(_task.reviewerStatus));
    status->setObjectName(u"reviewerStatusPill"_s);
    layout->addWidget(status);
    // This relies on the server's flag alone; the due date is not compared with the clock here.
    if (_task.isOverdue) {
        auto* overdue = new AppPill(L10n::t(u"Overdue"_s), QColor::fromRgb(KitPalette::kRed));
        overdue->setObjectName(u"overduePill"_s);
        layout->addWidget(overdue);
    }
    layout->addStretch(1);
    return row;
}

QWidget* ReviewRoomDetailScreen::_documentRow(const ReviewRoomDocument& document)
{
    auto* row = new QWidget;
    row->setObjectName(u"docRow_"_s + reviewRoomDocumentKey(document));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Space::xs, 0, Space::xs);
    layout->setSpacing(Space::mdPlus);
    const bool done = docDone(document);
    // A tick box would be misleading in a sign-off room, where only a signature completes a
    // document, so a plain mark takes its place.
    if (isSignOff()) {
        auto* mark = done ? new AppIconView(AppIcon::shieldCheck, IconSize::toolbar,
                                            [] { return QColor::fromRgb(KitPalette::kGreen); })
                          : new AppIconView(AppIcon::edit, IconSize::toolbar,
                                            [] { return QColor::fromRgb(KitPalette::kAmber); });
        mark->setObjectName(done ? u"signedMark"_s : u"unsignedMark"_s);
        layout->addWidget(mark);
    } else {
        auto* tick = new QCheckBox;
        tick->setObjectName(u"docTick"_s);
        tick->setChecked(done);
        tick->setEnabled(!_busy);
        tick->setAccessibleName(document.displayTitle());
        // The click changes the box by itself, then toggleDoc updates the map and the row is
        // rebuilt from it, so the map has the last word. `clicked` is not emitted by the
        // setChecked above. The document is captured by copy because the reference may not outlive
        // this method.
        connect(tick, &QCheckBox::clicked, this, [this, document] { toggleDoc(document); });
        layout->addWidget(tick);
    }
    auto* title = new TapCard(TapCard::Look::row);
    title->setObjectName(u"docTitle"_s);
    // Set on the card as well, so that the button has a text of its own besides the label drawn
    // inside it.
    title->setText(document.displayTitle());
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(Space::xs, Space::xs, Space::xs, Space::xs);
    auto* text = new KitText(document.displayTitle(), TextStyle::bodySemibold,
                             [] { return KitPalette::current().title; });
    text->setMaxLines(2);
    titleLayout->addWidget(text);
    connect(title, &QAbstractButton::clicked, this, [this, document] { openDocActions(document); });
    layout->addWidget(title, 1);
    // The text gives the exact status while the colour only tells done from not done, so each
    // unfinished status is amber.
    auto* pill =
        new AppPill(docStatusLabel(docStatusOf(document)),
                    done ? QColor::fromRgb(KitPalette::kGreen) : QColor::fromRgb(KitPalette::kAmber));
    pill->setObjectName(u"docStatusPill"_s);
    layout->addWidget(pill);
    auto* more = new QToolButton;
    more->setObjectName(u"docActionsButton"_s);
    more->setAutoRaise(true);
    more->setIcon(AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::current().muted; }));
    more->setToolTip(L10n::t(u"Document actions"_s));
    more->setAccessibleName(L10n::t(u"Document actions"_s));
    connect(more, &QToolButton::clicked, this, [this, document] { openDocActions(document); });
    layout->addWidget(more);
    return row;
}

QWidget* ReviewRoomDetailScreen::_decisionControls()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    // The save button exists only while there are unsaved changes. Without the reset the member
    // would still point at the button of the previous page, which is about to be deleted.
    _save = nullptr;
    if (isSignOff()) {
        // Only the wording depends on the signatures; both forms of the button open the same
        // sign-off screen.
        _main = KitButton::filled(allDone() ? L10n::t(u"Review signatures & submit sign-off"_s)
                                            : L10n::t(u"Open documents to sign off"_s),
                                  nullptr, AppIcon::edit);
        _main->setObjectName(u"signOffButton"_s);
        _main->setEnabled(!_busy);
        connect(_main, &QPushButton::clicked, this, [this] { openSignOff(); });
        column->addWidget(_main);
    } else {
        // Tested on each rebuild, so the button appears with the first change and disappears again
        // when the statuses are back to the saved ones.
        if (isDirty()) {
            const int total = static_cast<int>(_task.documents.size());
            _save = KitButton::outlined(
                allDone() ? L10n::t(u"Save review status"_s)
                          : L10n::f(u"Save review progress ({0} of {1})"_s, {doneCount(), total}),
                nullptr);
            _save->setObjectName(u"saveStatusButton"_s);
            _save->setIcon(AppIcon::icon(AppIcon::save, [] { return KitPalette::current().primary; }));
            _save->setEnabled(!_busy);
            connect(_save, &QPushButton::clicked, this, [this] { spawn(_saveStatus()); });
            column->addWidget(_save);
        }
        const QString label = _task.purpose == QLatin1StringView(kForApproval)
                                  ? L10n::t(u"Approve all documents"_s)
                                  : L10n::t(u"Mark all done reviewing"_s);
        _main = KitButton::filled(label, nullptr, AppIcon::check);
        _main->setObjectName(u"completeAllButton"_s);
        _main->setEnabled(!_busy);
        // `true` sends every document as completed, whatever is ticked. The label is captured by
        // value because the handler runs after this method has returned and repeats the text in
        // the confirmation.
        connect(_main, &QPushButton::clicked, this,
                [this, label] { spawn(_submit(completedStatusFor(_task.purpose), label, true)); });
        column->addWidget(_main);
    }
    // The completing choice is already covered by the main button above, so it is left out of the
    // list to avoid offering it twice.
    const QString completed = completedStatusFor(_task.purpose);
    for (const StatusOption& option : decisionOptions(_task.purpose))
        if (option.value != completed)
            column->addWidget(_decisionButton(option));
    return box;
}

QPushButton* ReviewRoomDetailScreen::_decisionButton(const StatusOption& option)
{
    QPushButton* button = KitButton::outlined(option.label, nullptr);
    button->setObjectName(u"decision_"_s + option.value);
    // decisionButton finds the button by this property, so the value must stay the plain status
    // and not the translated label.
    button->setProperty("status", option.value);
    if (option.value == u"Rejected")
        button->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(QColor::fromRgb(KitPalette::kRed).name()));
    button->setEnabled(!_busy);
    // `false` leaves the documents as they are on the page: rejecting a room, for example, does
    // not mark its documents as completed.
    connect(button, &QPushButton::clicked, this,
            [this, option] { spawn(_submit(option.value, option.label, false)); });
    _decisions.append(button);
    return button;
}

void ReviewRoomDetailScreen::_setBusy(bool busy)
{
    // Set before _render below, because the new controls read it to decide whether they are
    // enabled.
    _busy = busy;
    if (busy) {
        // The layer is put in no layout here, so it takes the page's size at this moment and is
        // then raised above the other children.
        _busyLayer->setGeometry(rect());
        _busyLayer->show();
        _busyLayer->raise();
    } else {
        _busyLayer->hide();
    }
    _render();
}

// --- edits -------------------------------------------------------------------------------------------

void ReviewRoomDetailScreen::toggleDoc(const ReviewRoomDocument& document)
{
    // The check on _busy keeps the map from being changed by a tick while its statuses are on
    // their way to the server.
    if (isSignOff() || _busy)
        return;
    const QString key = reviewRoomDocumentKey(document);
    // A done document goes back to Pending and anything else becomes completed. Earlier values are
    // not remembered: a document with a third, unfinished status ends as Pending after two clicks,
    // and the page then stays dirty.
    setStatus(_docStatus, key, docDone(document) ? u"Pending"_s : completedStatusFor(_task.purpose));
    _render();
}

void ReviewRoomDetailScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape, the platform's back key and Alt+Left all take the same path as the back button of
    // the page, so none of them skips the question about unsaved changes.
    const bool altLeft = event->key() == Qt::Key_Left && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back || altLeft) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReviewRoomDetailScreen::requestBack()
{
    // While the question is open a further back request is ignored, so that no second dialog is
    // stacked on the first. A page without changes is popped straight away.
    if (isDirty()) {
        if (!_asking)
            spawn(_confirmDiscard());
        return;
    }
    PageNavigator::maybePop(this);
}

QCoro::Task<> ReviewRoomDetailScreen::_confirmDiscard()
{
    // Taken before the wait. The dialog can outlast the screen, and after the wait not even
    // _asking may be written before this pointer has been checked.
    const QPointer<ReviewRoomDetailScreen> self(this);
    _asking = true;
    auto* dialog =
        new ChoiceDialog(L10n::t(u"Discard unsaved changes?"_s),
                         L10n::t(u"Your review status changes haven't been saved yet."_s),
                         {{L10n::t(u"Keep editing"_s), false, ChoiceDialog::Look::text, u"keepEditing"_s},
                          {L10n::t(u"Discard"_s), true, ChoiceDialog::Look::destructive, u"discard"_s}});
    dialog->setObjectName(u"discardDialog"_s);
    const bool discard = co_await askChoice(this, dialog);
    if (!self)
        co_return;
    _asking = false;
    // Pops directly instead of calling requestBack, which would ask again because the page is
    // still dirty.
    if (discard)
        PageNavigator::maybePop(this);
}

// --- decisions ---------------------------------------------------------------------------------------

QCoro::Task<> ReviewRoomDetailScreen::_submit(QString status, QString label, bool markAllComplete)
{
    // Confirms, sends, reports and leaves, in that order. A refused confirmation has no effect at
    // all, and a failed request keeps the page open with its edits so that the user can try again.
    const QPointer<ReviewRoomDetailScreen> self(this);
    auto* dialog = new ChoiceDialog(L10n::t(u"Submit your decision"_s),
                                    L10n::f(u"Record \"{0}\" for this review room?"_s, {label}),
                                    {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
                                     {L10n::t(u"Submit"_s), true, ChoiceDialog::Look::filled, u"submit"_s}});
    dialog->setObjectName(u"submitDecisionDialog"_s);
    const bool yes = co_await askChoice(this, dialog);
    if (!yes || !self)
        co_return;
    // Gathered after the confirmation, so signatures that were loaded while the dialog was open
    // are included.
    const StatusMap statuses = _statusesToSend(markAllComplete);
    const QString failure = co_await _send(status, statuses);
    // When the screen has gone there is nothing to draw or pop, and the task list has already been
    // refreshed by _send.
    if (!self)
        co_return;
    // _send leaves the page busy on success and on failure alike, so this comes before the result
    // is looked at; otherwise a failure would leave the controls disabled.
    _setBusy(false);
    if (!failure.isEmpty()) {
        showMessage(L10n::f(u"Submit failed: {0}"_s, {failure}));
        co_return;
    }
    showMessage(L10n::f(u"Decision recorded: {0}"_s, {statusLabel(status)}));
    // Does not go through requestBack, which would ask about edits that have just been sent.
    PageNavigator::maybePop(this);
}

// Sends one decision with its note and returns an empty text on success or the text to show on
// failure; a failed request does not throw from here. The page is made busy but not released,
// because only the caller's check tells whether there still is a page.
QCoro::Task<QString> ReviewRoomDetailScreen::_send(QString overall, StatusMap statuses)
{
    const bool markReviewed = _markReviewed(statuses);
    const QString note = buildDecisionNote(nowForNote(), statuses, overall);
    // These locals live in the coroutine's frame. After the wait the screen may be destroyed, so
    // the rest of the method works with them and touches no member.
    const ProviderScope::Weak scope = _scope.weak();
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    const QString reviewerId = _task.reviewerId;
    _setBusy(true);
    QString failure;
    try {
        co_await repository->submit(roomId, reviewerId, overall, note, markReviewed);
    } catch (...) {
        // Only the text is kept, because the failure also serves as the flag that decides whether
        // the list is read again.
        failure = userErrorMessage(std::current_exception());
    }
    // The list is read again after a success even when the page has gone meanwhile.
    if (failure.isEmpty())
        scope.invalidate(reviewRoomsProvider);
    co_return failure;
}

QCoro::Task<> ReviewRoomDetailScreen::_saveStatus()
{
    // Stores the ticks without closing the page and without a confirmation, since it records
    // progress and not a decision picked by the user.
    const QPointer<ReviewRoomDetailScreen> self(this);
    const StatusMap statuses = _statusesToSend();
    // The user picks no overall status here, so it is worked out from the documents, using the
    // same map that is sent.
    const QString overall = deriveOverallStatus(_task.purpose, _task.documents, statuses);
    const QString failure = co_await _send(overall, statuses);
    if (!self)
        co_return;
    // Only a success moves the saved copy, so after a failure the page is still dirty and keeps
    // its save button. This has to come before _setBusy, whose rebuild decides whether that button
    // is shown.
    if (failure.isEmpty())
        _savedStatus = _docStatus;
    _setBusy(false);
    showMessage(failure.isEmpty() ? L10n::t(u"Review status saved"_s)
                                  : L10n::f(u"Save failed: {0}"_s, {failure}));
}

// --- pack, files and sign-off ------------------------------------------------------------------------

void ReviewRoomDetailScreen::_viewPack(int initialPage, const QString& title)
{
    // The loader below captures the repository and the room id but not the screen, so the viewer
    // can run it even after this page has gone.
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    QWidget* viewer = screenRegistry().build(
        PdfViewerRoute{title.isEmpty() ? L10n::t(u"Review pack"_s) : title,
                       [repository, roomId] { return loadPack(repository, roomId); }, initialPage});
    // Without a viewer there is nothing to show, and the request ends quietly.
    if (!viewer)
        return;
    viewer->setObjectName(u"reviewPackViewer"_s);
    // The navigator takes the viewer when there is one. Otherwise nothing would own the widget, so
    // it is scheduled for deletion here.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(viewer);
    else
        viewer->deleteLater();
}

void ReviewRoomDetailScreen::_viewFile(const ReviewRoomDocument& document, bool reviewed)
{
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    // Copied out because the loader runs later, when the reference to the document may no longer
    // be valid.
    const QString documentId = document.id;
    const QString title =
        reviewed ? L10n::f(u"{0} (reviewed)"_s, {document.displayTitle()}) : document.displayTitle();
    // A single file is opened at page 1, since a document's start page refers to the room's pack
    // and not to the file itself.
    QWidget* viewer =
        screenRegistry().build(PdfViewerRoute{title,
                                              [repository, roomId, documentId, reviewed] {
                                                  return loadFile(repository, roomId, documentId, reviewed);
                                              },
                                              1});
    if (!viewer)
        return;
    viewer->setObjectName(reviewed ? u"reviewedCopyViewer"_s : u"originalViewer"_s);
    // The same ownership rule as for the pack viewer: either the navigator gets the widget or it
    // is deleted.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(viewer);
    else
        viewer->deleteLater();
}

// Opens the sheet with the actions that are possible for one document and returns it. The pack
// entry is always there, the original needs a document id, and the reviewed copy needs both an id
// and the server's word that a copy exists.
KitModalSheet* ReviewRoomDetailScreen::openDocActions(const ReviewRoomDocument& document)
{
    QVBoxLayout* column = nullptr;
    QWidget* content = sheetContent(u"docActionsSheet"_s, &column);
    auto* header = new QWidget(content);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(Space::xxl, Space::xs, Space::xxl, Space::md);
    headerLayout->setSpacing(Space::xxs);
    auto* title = new KitText(
        document.displayTitle(), TextStyle::subtitleBold, [] { return KitPalette::current().title; }, header);
    title->setObjectName(u"docActionsTitle"_s);
    headerLayout->addWidget(title);
    headerLayout->addWidget(new KitText(
        L10n::f(u"{0} · page {1}"_s, {docStatusLabel(docStatusOf(document)), documentStartPage(document)}),
        TextStyle::caption, [] { return KitPalette::current().muted; }, header));
    column->addWidget(header);
    // The sheet is opened before its entries are added, because their handlers need it both as the
    // connection's context and in order to dismiss it.
    KitModalSheet* sheet = KitModalSheet::open(this, content);
    const QPointer<ReviewRoomDetailScreen> self(this);
    const QColor primary = KitPalette::current().primary;
    TapCard* inPack =
        sheetEntry(u"viewInPack"_s, AppIcon::description, primary, L10n::t(u"View in pack"_s), content);
    // With the sheet as context the connection ends together with it. The screen is a separate
    // matter, hence the QPointer, which is checked after the dismissal and before the viewer is
    // opened.
    connect(inPack, &QAbstractButton::clicked, sheet, [sheet, self, document] {
        sheet->dismiss();
        if (self)
            self->_viewPack(documentStartPage(document), document.displayTitle());
    });
    column->addWidget(inPack);
    // Both downloads name the document by its id, so without one the pack is the only way to see
    // it.
    if (!document.id.isEmpty()) {
        TapCard* original =
            sheetEntry(u"viewOriginal"_s, AppIcon::download, primary, L10n::t(u"View original"_s), content);
        connect(original, &QAbstractButton::clicked, sheet, [sheet, self, document] {
            sheet->dismiss();
            if (self)
                self->_viewFile(document, false);
        });
        column->addWidget(original);
        if (document.reviewedCopyAvailable) {
            TapCard* reviewed =
                sheetEntry(u"viewReviewedCopy"_s, AppIcon::shieldCheck, QColor::fromRgb(KitPalette::kGreen),
                           L10n::t(u"View reviewed copy"_s), content);
            connect(reviewed, &QAbstractButton::clicked, sheet, [sheet, self, document] {
                sheet->dismiss();
                if (self)
                    self->_viewFile(document, true);
            });
            column->addWidget(reviewed);
        }
    }
    return sheet;
}

void ReviewRoomDetailScreen::openAnnotator()
{
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    const QPointer<ReviewRoomDetailScreen> self(this);
    ReviewPackParams params;
    // The reader's parameter takes the room id here. _loadSignatures asks for the annotations
    // under the same id, so the two must stay in step.
    params.meetingId = roomId;
    params.title = _task.roomTitle.isEmpty() ? L10n::t(u"Review pack"_s) : _task.roomTitle;
    params.canAnnotate = true;
    params.linksEnabled = false;
    // Like the other loaders this one holds the repository itself, so a reload does not depend on
    // this screen.
    params.loader = [repository, roomId] { return loadPack(repository, roomId); };
    // The outer lambda is not a coroutine: it returns the task of another one, so its capture need
    // not outlive the call. The inner lambda, which answers false once the screen has gone,
    // captures nothing and can therefore be a temporary.
    params.onQuorvelLink = [self](QString url, QWidget* context) -> QCoro::Task<bool> {
        if (!self)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return self->handleCoverStatusLink(url, context);
    };
    QWidget* reader = screenRegistry().build(_scope, params);
    if (!reader)
        return;
    reader->setObjectName(u"reviewRoomReader"_s);
    // Statuses may have been changed from the reader and signatures added in it, so the page is
    // drawn again when it closes, and in a sign-off room the signed pages are fetched as well.
    // With `this` as context the handler is dropped if the screen goes first.
    connect(reader, &QObject::destroyed, this, [this] {
        _render();
        if (isSignOff())
            spawn(_loadSignatures());
    });
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(reader);
    else
        reader->deleteLater();
}

void ReviewRoomDetailScreen::openSignOff()
{
    auto* signer = new ReviewRoomSignScreen(_scope, _task);
    // The signing screen hands no result back, so its end is taken as a possible change: the task
    // list is refreshed and the signatures are read again even if the user signed nothing.
    connect(signer, &QObject::destroyed, this, [this] {
        _scope.invalidate(reviewRoomsProvider);
        spawn(_loadSignatures());
    });
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(signer);
    else
        signer->deleteLater();
}

QCoro::Task<> ReviewRoomDetailScreen::_loadSignatures()
{
    // Reads the signed pages afresh and draws the page from them. It may run several times during
    // the life of the screen, at the start and after the reader or the signing screen has closed.
    const QPointer<ReviewRoomDetailScreen> self(this);
    const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
    const QString roomId = _task.roomId;
    QSet<int> pages;
    try {
        const QList<PackAnnotation> annotations = co_await repository->getAnnotations(roomId, QString());
        // The type is compared without regard to case, and other kinds of annotation are ignored.
        // The set keeps a page once: signatures on pages 3, 3 and 7 give 3 and 7.
        for (const PackAnnotation& a : annotations)
            if (a.annotationType.toLower() == u"signature")
                pages.insert(a.pageNo);
    } catch (...) {
        co_return; // the signed pages stay as they were
    }
    if (!self)
        co_return;
    // Replaced and not merged, so a page whose signature has been removed no longer counts as
    // signed.
    _signedPages = pages;
    _render();
}

// --- cover-sheet links -------------------------------------------------------------------------------

QCoro::Task<bool> ReviewRoomDetailScreen::handleCoverStatusLink(QString link, QWidget* context)
{
    // Answers true only when a new status has reached the server. A foreign link, another room, a
    // closed sheet and a failed request all give false, so the caller cannot tell them apart.
    const QPointer<ReviewRoomDetailScreen> self(this);
    const QUrl url(link);
    if (url.scheme().toLower() != u"quorvel" || url.host().toLower() != u"reviewroom")
        co_return false;
    // Empty parts are dropped and only the last segment counts, so a trailing slash makes no
    // difference: "/doc-status/" still ends in "doc-status".
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    const QUrlQuery query(url);
    // This screen can change its own room only, so a link that names another one is refused before
    // the user is asked anything.
    if (query.queryItemValue(u"roomId"_s, QUrl::FullyDecoded).toLower() != _task.roomId.toLower())
        co_return false;
    const QString current = query.queryItemValue(u"current"_s, QUrl::FullyDecoded);
    if (last == u"reviewer-status") {
        const QString fromLink = query.queryItemValue(u"reviewerId"_s, QUrl::FullyDecoded);
        // The reviewer named in the link wins; the task's own is used when the link names none.
        const QString reviewerId = fromLink.isEmpty() ? _task.reviewerId : fromLink;
        const QString title = L10n::t(u"Your review status"_s);
        const QList<StatusOption> options = coverReviewerOptions(_task.purpose);
        const std::optional<QString> chosen = co_await _pickCoverStatus(context, title, options, current);
        // No choice means the sheet was closed without a pick. The screen is tested as well,
        // because it may have gone while the sheet was open.
        if (!chosen || !self)
            co_return false;
        const QString value = *chosen;
        co_return co_await _applyOverallStatus(reviewerId, value);
    }
    if (last == u"doc-status") {
        const QString docId = query.queryItemValue(u"docId"_s, QUrl::FullyDecoded);
        // Without a key there is no document to change, so the user is not asked at all.
        if (docId.isEmpty())
            co_return false;
        const QString title = L10n::t(u"Document status"_s);
        const QList<StatusOption> options = coverDocOptions(_task.purpose);
        const std::optional<QString> chosen = co_await _pickCoverStatus(context, title, options, current);
        if (!chosen || !self)
            co_return false;
        // In sign-off rooms the signatures decide the documents' statuses, and a key that names no
        // document changes nothing that is sent: neither is saved as if it were a change.
        const bool known =
            std::any_of(_task.documents.begin(), _task.documents.end(),
                        [&](const ReviewRoomDocument& d) { return reviewRoomDocumentKey(d) == docId; });
        if (isSignOff() || !known)
            co_return false;
        // The change goes into the page's map before it is sent. If the request fails it stays
        // there as an unsaved edit, and the page then offers its save button.
        setStatus(_docStatus, docId, *chosen);
        _render();
        co_return co_await _applyDocStatuses();
    }
    // Any other last segment is left unhandled.
    co_return false;
}

QCoro::Task<std::optional<QString>> ReviewRoomDetailScreen::_pickCoverStatus(QWidget* context, QString title,
                                                                             QList<StatusOption> options,
                                                                             QString current)
{
    // Lets the user pick one of the options from a sheet and gives the chosen value, or nothing
    // when the sheet closes without a pick. It only asks: storing the choice is left to the
    // caller, who must also check that the screen still exists.
    QVBoxLayout* column = nullptr;
    QWidget* content = sheetContent(u"coverStatusSheet"_s, &column);
    auto* heading = new KitText(
        title, TextStyle::subtitleBold, [] { return KitPalette::current().title; }, content);
    heading->setObjectName(u"coverStatusTitle"_s);
    heading->setContentsMargins(Space::xxl, Space::xs, Space::xxl, Space::md);
    column->addWidget(heading);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The sheet opens over the widget the link came from when one is given, since a reader lying
    // on top of this page would otherwise not be the one to carry it.
    KitModalSheet* sheet = KitModalSheet::open(context ? context : this, content);
    // Shared between this coroutine and the click handlers, so it stays valid for whichever of
    // them lasts longer. It is empty until a row is clicked.
    const auto result = std::make_shared<std::optional<QString>>();
    const QString currentStatus = normalizeStatus(current);
    for (const StatusOption& option : options) {
        auto* row = new TapCard(TapCard::Look::row, content);
        row->setObjectName(u"coverOption_"_s + option.value);
        row->setText(option.label);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
        layout->addWidget(
            new KitText(
                option.label, TextStyle::bodyLarge, [] { return KitPalette::current().title; }, row),
            1);
        // Both sides are normalised, so a different spelling of the current status in the link can
        // still be matched to its option.
        const bool ticked = normalizeStatus(option.value) == currentStatus;
        row->setProperty("ticked", ticked);
        if (ticked)
            layout->addWidget(new AppIconView(
                AppIcon::check, IconSize::action, [] { return QColor::fromRgb(KitPalette::kGreen); }, row));
        const QString value = option.value;
        // The value is stored before the sheet is dismissed, because closing it can wake the
        // waiting coroutine, which then reads the result.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, result, value] {
            *result = value;
            sheet->dismiss();
        });
        column->addWidget(row);
    }
    // No member of the screen is used after this wait, so the method itself needs no check of
    // whether the screen is still there.
    co_await signalOrGone(sheet, &KitModalSheet::closed);
    co_return *result;
}

QCoro::Task<bool> ReviewRoomDetailScreen::_applyDocStatuses()
{
    // Sends the same data as _saveStatus, but without the busy layer and without a message of its
    // own: the answer goes back to whoever followed the link.
    const QPointer<ReviewRoomDetailScreen> self(this);
    const StatusMap statuses = _statusesToSend();
    // One changed document can alter the state of the whole room, so the overall status is worked
    // out again from all of them.
    const QString overall = deriveOverallStatus(_task.purpose, _task.documents, statuses);
    const bool markReviewed = _markReviewed(statuses);
    const QString note = buildDecisionNote(nowForNote(), statuses, overall);
    // The weak scope and the copied ids serve the steps after the wait, when the screen and its
    // members may no longer exist.
    const ProviderScope::Weak scope = _scope.weak();
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    const QString reviewerId = _task.reviewerId;
    try {
        co_await repository->submit(roomId, reviewerId, overall, note, markReviewed);
    } catch (...) {
        co_return false;
    }
    // Reached only after a success, and before the check of the screen, so the task list is
    // refreshed even when the page has been closed.
    scope.invalidate(reviewRoomsProvider);
    if (self) {
        _savedStatus = _docStatus;
        _render();
    }
    co_return true;
}

QCoro::Task<bool> ReviewRoomDetailScreen::_applyOverallStatus(QString reviewerId, QString status)
{
    // Sets the reviewer's overall status from a link. The status is the one picked by the user and
    // is not derived from the documents, as it is for a change of a document's status.
    const QPointer<ReviewRoomDetailScreen> self(this);
    const ProviderScope::Weak scope = _scope.weak();
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    const StatusMap statuses = _statusesToSend();
    const QString note = buildDecisionNote(nowForNote(), statuses, status);
    try {
        // With a reviewer id the request for the overall status alone is enough, and it carries no
        // note. Without one the decision goes out as a full submission: the repository then leaves
        // the reviewer out of the body, and the room is not marked as reviewed.
        if (!reviewerId.isEmpty())
            co_await repository->setOverallStatus(roomId, reviewerId, status);
        else
            co_await repository->submit(roomId, QString(), status, note, false);
    } catch (...) {
        // The reason is not passed on; the caller learns only that the status was not stored.
        co_return false;
    }
    scope.invalidate(reviewRoomsProvider);
    if (self) {
        _savedStatus = _docStatus;
        _render();
    }
    co_return true;
}

} // namespace quorvel
