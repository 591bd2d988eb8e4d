/*
 * Signs a review room's documents on the pages of its pack and sends the finished sign-off. The
 * pack is loaded first and its annotations second; _show then turns that state, together with
 * _busy and _error, into the visible view, title, count and enabled buttons. Signing stores
 * annotations through the repository and reads the list back, and submitting opens up once sent
 * signatures cover all documents. The work runs in coroutines that can outlive the widget, so
 * those that need members after a wait hold a copy of _alive and test it first.
 */
#include "features/review_rooms/ui/review_room_sign_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_layer.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/load_failure_view.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/pdf_viewer_params.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/signature_pad.h"
#include "core/widgets/stroke_painter.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_routes.h"
#include "features/auth/signing_identity.h"
#include "features/review_rooms/review_room_status.h"
#include "features/review_rooms/review_rooms_providers.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/signature_layout.h"
#include "router/screen_registry.h"
#include "session/offline_controller_provider.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel::review_room;

namespace quorvel {

namespace {

// The signature box on the page, in page fractions from the top-left corner.
constexpr double kBoxX = 0.3;
constexpr double kBoxY = 0.8;
constexpr double kBoxWidth = 0.4;
// The box spans 0.3 to 0.7 across the page and 0.8 to 0.93 down it. The strip left below has to
// hold the signer's name, which paintPageOverlays draws under the box.
constexpr double kBoxHeight = 0.13;

// Compares without regard to case, so "Signature" and "signature" both count. Counting and
// painting share this test and so agree on which annotations are signatures.
bool isSignature(const PackAnnotation& a)
{
    return a.annotationType.toLower() == u"signature";
}

} // namespace

ReviewRoomSignScreen::ReviewRoomSignScreen(ProviderScope& scope, ReviewRoomTask task, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _task(std::move(task))
    , _controller(new PdfViewerController(this))
{
    setObjectName(u"reviewRoomSignScreen"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* stackHolder = new QWidget(body);
    _stack = new QStackedLayout(stackHolder);
    _spinner = LoadFailureView::spinnerPage(stackHolder);
    _stack->addWidget(_spinner);

    _errorView = new LoadFailureView(
        {.glyph = AppIcon::error,
         .iconSize = IconSize::statusSign,
         .textStyle = {},
         .textColor = [] { return KitPalette::current().muted; }},
        {.view = u"signOffError"_s, .text = u"signOffErrorText"_s, .retry = u"signOffRetry"_s}, stackHolder);
    _retry = _errorView->retryButton();
    connect(_errorView, &LoadFailureView::retryRequested, this, [this] { retry(); });
    _stack->addWidget(_errorView);
    column->addWidget(stackHolder, 1);

    _bottom = new QWidget(body);
    _bottom->setObjectName(u"signOffBar"_s);
    auto* bar = new QHBoxLayout(_bottom);
    bar->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    _bottomText = new KitText(
        {}, TextStyle::labelSemibold, [] { return KitPalette::current().muted; }, _bottom);
    _bottomText->setObjectName(u"signOffCount"_s);
    bar->addWidget(_bottomText, 1);
    _submit = KitButton::filled(L10n::t(u"Submit sign-off"_s), _bottom, AppIcon::send);
    _submit->setObjectName(u"submitSignOffButton"_s);
    connect(_submit, &QPushButton::clicked, this, [this] { spawn(submitSignOff()); });
    bar->addWidget(_submit);
    column->addWidget(_bottom);

    _sign = KitButton::text(L10n::t(u"Sign this page"_s), nullptr);
    _sign->setObjectName(u"signThisPageButton"_s);
    _sign->setIcon(AppIcon::icon(AppIcon::edit, [] { return KitPalette::theme().topBarForeground; }));
    connect(_sign, &QPushButton::clicked, this, [this] { spawn(signCurrentPage()); });

    _page = new PageScaffold(L10n::t(u"Sign off"_s), body, {_sign});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    // The layer's parent is the stack's holder, so it covers the pack but not the bottom bar or
    // the top button. Those are blocked by _show, which disables them while _busy is set.
    _busyLayer = new BusyLayer(stackHolder);

    // A signature queued while the server could not be reached counts once a sync pass has sent it.
    scope.watch(this, offlineControllerProvider, [this](const OfflineGlobalStatus& status) {
        // A negative _lastPending means no count has been recorded, so there is nothing to compare
        // with. Any change, up or down, rereads the annotations, but only with a pack in place;
        // before that, _load fetches them itself.
        if (_lastPending >= 0 && status.pendingCount != _lastPending && _bytes)
            spawn(_reloadAnnotations());
        _lastPending = status.pendingCount;
    });
    // Must come after all widgets are built, because _show uses the page, the bar and both
    // buttons. _bytes is still empty here, so the spinner appears while _load runs.
    _show();
    spawn(_load());
}

// Running coroutines share this flag through their own shared_ptr, so it stays readable after the
// widget is gone and tells them to leave the members alone.
ReviewRoomSignScreen::~ReviewRoomSignScreen()
{
    *_alive = false;
}

// Leaves out queued signatures, so a document does not count as signed before the server has its
// signature. Being a set, it holds a page once however many signatures lie on it.
QSet<int> ReviewRoomSignScreen::signedPages() const
{
    QSet<int> pages;
    for (const PackAnnotation& a : _annotations)
        if (isSignature(a) && !a.pendingSync)
            pages.insert(a.pageNo);
    return pages;
}

// Counts annotations rather than pages: two queued signatures on the same page give 2, where
// signedPages would hold one entry.
int ReviewRoomSignScreen::waitingSignatures() const
{
    return static_cast<int>(
        std::count_if(_annotations.begin(), _annotations.end(),
                      [](const PackAnnotation& a) { return isSignature(a) && a.pendingSync; }));
}

// Keeps the task's document order, which is also the order in which a sign-all run stores its
// signatures.
QList<ReviewRoomDocument> ReviewRoomSignScreen::_unsignedDocs() const
{
    const QSet<int> pages = signedPages();
    QList<ReviewRoomDocument> out;
    for (const ReviewRoomDocument& d : _task.documents)
        if (!isDocumentSigned(d, pages))
            out.append(d);
    return out;
}

QString ReviewRoomSignScreen::bottomText() const
{
    return _bottomText->text();
}

void ReviewRoomSignScreen::retry()
{
    // _show tests _error before _loading, so the old error has to go first or the failure view
    // would stay up during the new attempt.
    _error.reset();
    _loading = true;
    _show();
    spawn(_load());
}

QCoro::Task<> ReviewRoomSignScreen::_load()
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    const QString roomId = _task.roomId;
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await repository->pack(roomId);
    } catch (...) {
        // The failure is kept and handled after the _alive test below, since turning it into page
        // state touches members that may be gone by now.
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (failure) {
        _error = userErrorMessage(failure);
        _loading = false;
        _show();
        co_return;
    }
    // An annotation failure arrives as an empty list, so the pack still opens; only a failed pack
    // download leads to the error view.
    const QList<PackAnnotation> annotations = co_await _loadAnnotations();
    if (!*alive)
        co_return;
    // Pack and annotations are set together after the last wait, so _show does not build the
    // viewer or count signatures from a half-loaded state.
    _bytes = bytes;
    _annotations = annotations;
    _loading = false;
    _show();
}

// Reads members only before its wait, so it needs no _alive test of its own; callers must make
// that test before they use the result. A failed read gives an empty list instead of an exception.
QCoro::Task<QList<PackAnnotation>> ReviewRoomSignScreen::_loadAnnotations()
{
    const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
    const QString roomId = _task.roomId;
    try {
        co_return co_await repository->getAnnotations(roomId, QString());
    } catch (...) {
        co_return QList<PackAnnotation>();
    }
}

QCoro::Task<> ReviewRoomSignScreen::_reloadAnnotations()
{
    const std::shared_ptr<bool> alive = _alive;
    const QList<PackAnnotation> annotations = co_await _loadAnnotations();
    if (!*alive)
        co_return;
    _annotations = annotations;
    _show();
}

// Derives the whole page from the current state and can be called at any time. Error wins over
// loading, and loading over the pack; the first two return early, so the code after them can rely
// on _bytes having a value.
void ReviewRoomSignScreen::_show()
{
    _page->setTitle(_pageCount < 1 ? L10n::t(u"Sign off"_s)
                                   : L10n::f(u"Sign — page {0} / {1}"_s, {_pageNo, _pageCount}));
    const bool loaded = _bytes.has_value() && !_error;
    _sign->setVisible(loaded);
    _sign->setEnabled(!_busy);
    _bottom->setVisible(loaded);
    if (_error) {
        _errorView->setText(*_error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (_loading || !_bytes) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    const QSet<int> pages = signedPages();
    const bool all = allDocumentsSigned(_task.documents, pages);
    QString text = _task.documents.isEmpty()
                       ? L10n::t(u"No documents"_s)
                       : L10n::f(u"{0} of {1} documents signed"_s,
                                 {signedDocumentCount(_task.documents, pages), _task.documents.size()});
    // With three documents, two covered by sent signatures and one signature still queued, the bar
    // reads "2 of 3 documents signed · 1 signature(s) waiting to be sent" and Submit stays
    // disabled.
    if (const int waiting = waitingSignatures(); waiting > 0)
        text += u" · "_s + L10n::f(u"{0} signature(s) waiting to be sent"_s, {waiting});
    _bottomText->setText(text);
    _bottomText->setColor(all ? KitText::ColorFn([] { return KitPalette::success(); })
                              : KitText::ColorFn([] { return KitPalette::current().muted; }));
    _submit->setEnabled(!_busy && all);
    // The viewer is built once, on the first call with a loaded pack, and kept afterwards, so the
    // page in view survives later calls. Its callbacks hold a QPointer because the viewer may
    // still call them while this screen is being torn down.
    if (!_view) {
        PdfViewerParams params;
        const QPointer<ReviewRoomSignScreen> self(this);
        params.onViewerReady = [self](PdfDocument&, PdfViewerController& controller) {
            if (!self)
                return;
            self->_pageCount = controller.pageCount();
            const int current = controller.currentPage();
            // The controller may not have a current page yet when the viewer reports ready; page 1
            // then stands in, so the title and signCurrentPage have a valid number.
            self->_pageNo = current >= 1 ? current : 1;
            self->_show();
        };
        params.onPageChanged = [self](std::optional<int> page) {
            if (!self || !page)
                return;
            self->_pageNo = *page;
            self->_show();
        };
        params.pagePaints.append([self](QPainter& painter, int page, const QRectF& rect, double) {
            if (self)
                self->paintPageOverlays(painter, page, rect);
        });
        _view = new ResilientPdfView(*_bytes, u"review-room-"_s + _task.roomId, _controller, 1, params);
        _stack->addWidget(_view);
    } else if (PdfDocumentView* viewer = _view->viewer()) {
        // The overlays are painted from _annotations, so an existing viewer only needs a repaint
        // to show a changed list.
        viewer->update();
    }
    _stack->setCurrentWidget(_view);
}

void ReviewRoomSignScreen::_setBusy(bool busy)
{
    _busy = busy;
    if (busy) {
        // The layer is fitted to its parent each time it is shown, as the window may have been
        // resized since. It is raised because the viewer is added to the same parent later and
        // would otherwise lie above it.
        _busyLayer->setGeometry(_busyLayer->parentWidget()->rect());
        _busyLayer->show();
        _busyLayer->raise();
    } else {
        _busyLayer->hide();
    }
    _show();
}

// Draws the signatures of one page over it, queued ones included, so a signature is visible before
// it counts in signedPages. Stored positions are page fractions and scale with pageRect at any
// zoom.
void ReviewRoomSignScreen::paintPageOverlays(QPainter& painter, int page, const QRectF& pageRect) const
{
    const double W = pageRect.width();
    const double H = pageRect.height();
    for (const PackAnnotation& a : _annotations) {
        if (a.pageNo != page || !isSignature(a))
            continue;
        const double x = a.x.value_or(0);
        const double y = a.y.value_or(0);
        // On a 600 by 800 page, the box used for new signatures starts at (180, 640) and measures
        // 240 by 104. A missing width or height reads as 0, and the annotation is skipped below.
        const QRectF box(pageRect.left() + x * W, pageRect.top() + y * H, a.width.value_or(0) * W,
                         a.height.value_or(0) * H);
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        const QColor colour = a.data.color.value_or(QColor::fromRgba(kInk));
        auto strokes = std::make_shared<StrokeList>();
        // Both point forms end up in pixels from the box's corner. With x = 0.3 and a 240 pixel
        // box on a 600 pixel page, a box fraction of 0.5 gives 120, and so does a page fraction of
        // 0.5: (0.5 - 0.3) * 600.
        for (const QList<InkPoint>& stroke : a.data.strokeList()) {
            QList<QPointF> points;
            for (const InkPoint& p : stroke) {
                // Points are fractions of the box, or of the page (then placed relative to the box).
                const QPointF inBox = a.data.pointsInBox ? QPointF(p.x * box.width(), p.y * box.height())
                                                         : QPointF((p.x - x) * W, (p.y - y) * H);
                points.append(inBox);
            }
            strokes->append(points);
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = colour;
        border.setAlphaF(0.4);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, Radius::sm, Radius::sm);
        // The strokes are relative to the box, so the origin moves to its corner. The restore
        // after painting undoes this, as the name below is placed in page coordinates again.
        painter.translate(box.topLeft());
        const SmoothStrokePainter ink(strokes, colour, a.data.lineWidth);
        ink.paint(painter, box.size());
        painter.restore();
        if (!a.noteText.trimmed().isEmpty()) {
            painter.save();
            QFont font = painter.font();
            font.setPointSizeF(9);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(colour);
            const QFontMetrics metrics(font);
            const QRectF line(box.left(), box.bottom() + 2, box.width(), metrics.height());
            painter.drawText(line, Qt::AlignLeft | Qt::AlignTop,
                             metrics.elidedText(a.noteText.trimmed(), Qt::ElideRight, int(box.width())));
            painter.restore();
        }
    }
}

// Asks for authorization, then for the signature, and stores it on one or several pages. Either
// step can end the run with nothing stored, and _alive is tested after both because the screen may
// close while a dialog is open.
QCoro::Task<> ReviewRoomSignScreen::signCurrentPage()
{
    if (_busy || !_bytes)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const QPointer<QWidget> context(this);
    const bool authorized = co_await screenRegistry().ask(context, _scope, SignAuthorizationRoute{});
    if (!*alive || !authorized)
        co_return;
    const QList<ReviewRoomDocument> unsignedDocs = _unsignedDocs();
    const QString signer = signing::signerName(_scope);
    const SavedSignatureSlot slot = signing::savedSignatureSlot(_scope);
    const int count = static_cast<int>(unsignedDocs.size());
    const std::optional<SignatureResult> result = co_await showSignatureDialog(this, signer, count, slot);
    if (!*alive || !result || result->strokes.isEmpty())
        co_return;
    QList<int> pages;
    // Signing all places one signature on the start page of each unsigned document: starts at 2, 5
    // and 9 give pages 2, 5 and 9. With fewer than two unsigned documents, or without that choice,
    // only the page in view is signed.
    if (result->signAll && unsignedDocs.size() >= 2) {
        for (const ReviewRoomDocument& d : unsignedDocs)
            pages.append(documentStartPage(d));
    } else {
        pages.append(_pageNo);
    }
    const bool batch = pages.size() >= 2;
    const signlayout::FlatStrokes flat = signlayout::flatten(result->strokes);
    AnnotationData data;
    data.color = QColor::fromRgba(kInk);
    data.lineWidth = kLineWidth;
    data.points = flat.points;
    data.strokeBreaks = flat.breaks;
    // Must match how the points were flattened: paintPageOverlays scales them by the box when this
    // is set and by the page when it is not.
    data.pointsInBox = true;
    data.fontFamily = QString();
    data.fontSize = 0;
    const QString noteText = result->signerName.trimmed();
    const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
    const QString roomId = _task.roomId;
    // Taken as copies before the loop, which keeps storing the remaining pages even if the screen
    // closes meanwhile and so must not reach for members.
    const QList<ReviewRoomDocument> documents = _task.documents;
    _setBusy(true);
    int saved = 0;
    for (int page : std::as_const(pages)) {
        // A page outside every document's range belongs to no document: no archive id.
        const std::optional<ReviewRoomDocument> owner = documentForPage(documents, page);
        // The range is tested again here, so the answer of documentForPage is used only if it
        // really contains the page. For a document on pages 4 to 6, page 7 gets an empty archive
        // id.
        const bool inRange = owner && documentStartPage(*owner) <= page && page <= documentEndPage(*owner);
        const QString archiveId = inRange ? owner->documentArchiveId : QString();
        QString failure;
        try {
            const std::optional<PackAnnotation> created =
                co_await repository->createAnnotation(roomId, archiveId, page, u"signature"_s, data, false,
                                                      kBoxX, kBoxY, kBoxWidth, kBoxHeight, noteText);
            // Success means that the call did not throw; an empty result counts towards saved as
            // well.
            Q_UNUSED(created)
            ++saved;
        } catch (...) {
            failure = userErrorMessage(std::current_exception());
        }
        // A failed page does not stop the others. In a batch the failure shows only in the final
        // count, such as "Signed 2 documents" after three attempts; a single signature reports its
        // error here.
        if (!failure.isEmpty() && !batch && *alive)
            rootScaffoldMessengerKey.showMessage(L10n::f(u"Could not save signature: {0}"_s, {failure}));
    }
    // The list is read back while the page is still busy, so Submit is enabled or not by the new
    // signatures once _setBusy(false) runs.
    if (*alive)
        co_await _reloadAnnotations();
    if (!*alive)
        co_return;
    if (batch)
        rootScaffoldMessengerKey.showMessage(L10n::f(
            u"Signed {0} {1}"_s, {saved, saved == 1 ? L10n::t(u"document"_s) : L10n::t(u"documents"_s)}));
    else if (saved > 0)
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Signature added"_s));
    _setBusy(false);
}

QCoro::Task<> ReviewRoomSignScreen::submitSignOff()
{
    // The button's state carries the rule that all documents are signed, so testing it here keeps
    // that rule for callers other than the click.
    if (_busy || !_submit->isEnabled())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Submit sign-off"_s),
        L10n::t(u"Submit your signed sign-off for this review room? Your signature on each document will be "
                "recorded."_s),
        {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
         {L10n::t(u"Submit"_s), true, ChoiceDialog::Look::filled, u"submit"_s}});
    dialog->setObjectName(u"submitSignOffDialog"_s);
    const bool yes = co_await askChoice(this, dialog);
    if (!yes || !*alive)
        co_return;
    StatusMap statuses;
    for (const ReviewRoomDocument& d : std::as_const(_task.documents))
        setStatus(statuses, reviewRoomDocumentKey(d), u"SignedOff"_s);
    const QString note =
        buildDecisionNote(closedOnText(QDateTime::currentDateTimeUtc()), statuses, u"SignedOff"_s);
    const std::shared_ptr<ReviewRoomsRepository> repository = _scope.read(reviewRoomsRepositoryProvider);
    // The room list has to be refreshed even if the screen closes during the request, so the scope
    // is held weakly on its own instead of through _scope.
    const ProviderScope::Weak scope = _scope.weak();
    const QString roomId = _task.roomId;
    const QString reviewerId = _task.reviewerId;
    _setBusy(true);
    QString failure;
    try {
        co_await repository->submit(roomId, reviewerId, u"SignedOff"_s, note, true);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Stands before the _alive test on purpose: the sign-off has been accepted whether or not this
    // screen still exists. After a failure the list is left as it is.
    if (failure.isEmpty())
        scope.invalidate(reviewRoomsProvider);
    if (!*alive)
        co_return;
    // Busy ends before the outcome is handled, so after a failure the page stays open with its
    // buttons usable for another attempt. Only a success leaves the page.
    _setBusy(false);
    if (!failure.isEmpty()) {
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Submit failed: {0}"_s, {failure}));
        co_return;
    }
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Sign-off submitted"_s));
    PageNavigator::maybePop(this);
}

} // namespace quorvel
