/*
 * Shows a meeting's minutes as a PDF with a box over each signature placeholder, and lets the user
 * sign their own pending ones. _load fetches the PDF and the placeholders, _render then picks the
 * error view, the spinner or the viewer, and the viewer gets its boxes from _pageOverlays. Both
 * the bar's button and a tapped box end in sign(), which asks for authorization, collects the
 * strokes, sends the image and reloads the placeholders. The coroutines hold a shared copy of
 * _alive and must check it after waiting, before they touch a member.
 */
#include "features/signatures/ui/minutes_sign_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/signature_pad.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_routes.h"
#include "features/auth/signing_identity.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/signatures/signature_task_rules.h"
#include "router/screen_registry.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kSignedGreen = 0xFF1F8E5C;
constexpr QRgb kDeclinedRed = 0xFFC0392B;
constexpr QRgb kOtherGrey = 0xFF8A94A6;
constexpr QRgb kTargetBlue = 0xFF1C7FC0;
// The layer over the viewer while a signature is sent: black at alpha 34 of 255.
constexpr int kSigningShade = 34;

// Paints an icon and a label in one colour, centred and scaled to fit `area` (up or down).
void paintFittedLabel(QPainter& p, const QRectF& area, AppIcon::Glyph icon, const QString& label,
                      const QColor& colour, bool bold)
{
    QFont font = p.font();
    font.setPixelSize(FontSize::body);
    font.setBold(bold);
    const QFontMetricsF fm(font);
    const double iconSide = fm.height();
    const double gap = 4;
    const QSizeF natural(iconSide + gap + fm.horizontalAdvance(label), fm.height());
    // An empty area or label size would make the scale factor zero or divide by zero.
    if (area.width() <= 0 || area.height() <= 0 || natural.isEmpty())
        return;
    // The tighter direction decides: a natural size of 80 x 16 in an area of 160 x 24 gives min(2,
    // 1.5) = 1.5, drawn at 120 x 24.
    const double factor = std::min(area.width() / natural.width(), area.height() / natural.height());
    p.save();
    // The calls work on the drawing in reverse order: it is first moved so its middle is at the
    // origin, then scaled, then put at the area's centre. In another order the label would drift
    // off centre. All drawing below is in unscaled units.
    p.translate(area.center());
    p.scale(factor, factor);
    p.translate(-natural.width() / 2, -natural.height() / 2);
    AppIcon::paint(p, QRectF(0, 0, iconSide, iconSide), icon, colour);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(iconSide + gap, 0, natural.width() - iconSide - gap, natural.height()),
               Qt::AlignVCenter | Qt::AlignLeft, label);
    p.restore();
}

QColor withAlpha(QRgb rgb, int alpha)
{
    // fromRgb ignores the alpha in the number and gives an opaque colour, so the alpha is set
    // separately.
    QColor c = QColor::fromRgb(rgb);
    c.setAlpha(alpha);
    return c;
}

// A box that shows who or what without taking clicks: they reach the viewer underneath.
class LabelBox : public QWidget {
public:
    LabelBox(QRgb colour, AppIcon::Glyph icon, QString label)
        : _colour(colour)
        , _icon(icon)
        , _label(std::move(label))
    {
        setObjectName(u"minutesLabelBox"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label is painted rather than held by a child widget, so this property is how other
        // code can read it.
        setProperty("label", _label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = QColor::fromRgb(_colour);
        border.setAlphaF(0.6);
        QColor fill = QColor::fromRgb(_colour);
        fill.setAlphaF(0.08);
        p.setPen(QPen(border, 1.2));
        p.setBrush(fill);
        // The inset is half the pen's width of 1.2, which keeps the whole stroke inside the widget
        // instead of being clipped at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
        paintFittedLabel(p, QRectF(rect()).adjusted(4, 2, -4, -2), _icon, _label, QColor::fromRgb(_colour),
                         false);
    }

private:
    QRgb _colour;
    AppIcon::Glyph _icon;
    QString _label;
};

// A signed box showing its signature image in a green frame.
class SignedImageBox : public QWidget {
public:
    explicit SignedImageBox(QImage image) : _image(std::move(image))
    {
        setObjectName(u"minutesSignedImage"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(QPen(QColor::fromRgb(kSignedGreen), 1.4));
        p.setBrush(withAlpha(kSignedGreen, 20));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 4, 4);
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The image keeps its shape: 300 x 100 in an area of 120 x 60 becomes 120 x 40, and
        // centring leaves 10 free above and below.
        QSizeF size = _image.size();
        size.scale(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), _image);
    }

private:
    QImage _image;
};

// The user's own box: "Tap to sign".
class SignTarget : public QAbstractButton {
public:
    SignTarget()
    {
        setObjectName(u"minutesSignTarget"_s);
        // The button's own text serves both as the accessible name and as the label that
        // paintEvent draws, so the two stay the same.
        setText(L10n::t(u"Tap to sign"_s));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgb(kTargetBlue), 1.8));
        p.setBrush(withAlpha(kTargetBlue, 26));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.9, 0.9, -0.9, -0.9), 4, 4);
        paintFittedLabel(p, QRectF(rect()).adjusted(4, 2, -4, -2), AppIcon::edit, text(),
                         QColor::fromRgb(kTargetBlue), true);
    }
};

} // namespace

// Builds the fixed frame, a body holder above the bar, before the first _render, which already
// uses the layout, the bar, its text, the button and the page. Only the body's content is swapped
// later.
MinutesSignScreen::MinutesSignScreen(ProviderScope& scope, QString meetingId, QString mediaId, QString title,
                                     QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _mediaId(std::move(mediaId))
    , _titleParam(std::move(title))
    , _controller(new PdfViewerController(this))
{
    setObjectName(u"minutesSignScreen"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bodyHolder = new QWidget;
    _bodyLayout = new QVBoxLayout(bodyHolder);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder, 1);

    _bar = new QWidget;
    _bar->setObjectName(u"minutesSignBar"_s);
    auto* barRow = new QHBoxLayout(_bar);
    barRow->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    _barText = new KitText({}, TextStyle::bodySemibold, [] { return KitPalette::current().muted; });
    _barText->setObjectName(u"minutesSignBarText"_s);
    barRow->addWidget(_barText, 1);
    _signButton = KitButton::filled(L10n::t(u"Sign"_s), _bar, AppIcon::edit);
    _signButton->setObjectName(u"minutesSignButton"_s);
    // A direct connection is enough here, unlike for the boxes, because the bar and its button are
    // never rebuilt while signing.
    connect(_signButton, &QAbstractButton::clicked, this, [this] { spawn(signFirstPending()); });
    barRow->addWidget(_signButton);
    column->addWidget(_bar);

    // The constructor's parameter hides the method of the same name and has been moved from, so
    // the call needs "this->".
    _page = new PageScaffold(this->title(), content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    _render();
    spawn(_load());
}

// A coroutine still waiting owns a share of the flag, so it can read it after the screen is gone
// and stop before using a member.
MinutesSignScreen::~MinutesSignScreen()
{
    *_alive = false;
}

QString MinutesSignScreen::_myEmail() const
{
    return signing::myEmail(_scope);
}

// Worked out afresh from _placeholders on each call, so the bar's count and button follow a reload
// with no counter to keep in step.
QList<SignaturePlaceholder> MinutesSignScreen::myPending() const
{
    return sigtasks::myPending(_placeholders, _myEmail());
}

QString MinutesSignScreen::title() const
{
    // The page count is known only once the viewer is ready; until then the given title stands, or
    // "Sign minutes" when that is empty.
    if (_pageCount == 0)
        return _titleParam.isEmpty() ? L10n::t(u"Sign minutes"_s) : _titleParam;
    return L10n::f(u"Sign — page {0} / {1}"_s, {_currentPage, _pageCount});
}

QString MinutesSignScreen::barText() const
{
    return _barText->text();
}

QList<QWidget*> MinutesSignScreen::boxesOnPage(int page) const
{
    QList<QWidget*> boxes;
    PdfDocumentView* viewer = _view ? _view->viewer() : nullptr;
    if (!viewer)
        return boxes;
    for (QObject* child : viewer->viewport()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // _pageOverlays sets this property on each box. A child without it reads as 0, which
        // matches no page counted from 1.
        if (widget && widget->property("minutesPage").toInt() == page)
            boxes.append(widget);
    }
    return boxes;
}

void MinutesSignScreen::retry()
{
    // _load does not clear the error before it renders, so without this the error view would stay
    // up until the new attempt ended.
    _error = false;
    _loading = true;
    _render();
    spawn(_load());
}

QCoro::Task<> MinutesSignScreen::_load()
{
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    _render();
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    // The ids and the repository are held in locals because the screen may be destroyed during the
    // first request; the second one then still runs without touching a member.
    const QString meetingId = _meetingId;
    const QString mediaId = _mediaId;
    QByteArray bytes;
    QList<SignaturePlaceholder> placeholders;
    bool failed = false;
    try {
        bytes = co_await repository->minutesPdf(meetingId);
        // A failed listing is a failure here: read as "no boxes", it would say the minutes are signed.
        placeholders = co_await repository->listOrFail(meetingId, mediaId);
    } catch (...) {
        failed = true;
        // Only whether it failed is shown; the message call reports an unexpected error.
        if (*alive)
            static_cast<void>(userErrorMessage(std::current_exception()));
    }
    // Everything below writes members, so this check must come first.
    if (!*alive)
        co_return;
    _loading = false;
    if (failed) {
        // The fetched bytes are dropped even if only the listing failed. _pdf stays unset, and
        // _render shows the error view with Retry.
        _error = true;
    } else {
        // An empty document counts as a failed load: _pdf is left unset and _error set, which
        // leads to the error view rather than an empty viewer.
        _pdf = bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
        _placeholders = placeholders;
        _error = bytes.isEmpty();
    }
    _render();
}

// Fetches only the placeholders, so the open viewer and its PDF stay in place. A failure does not
// reach the caller: sign() carries on either way.
QCoro::Task<> MinutesSignScreen::_reload()
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _meetingId;
    const QString mediaId = _mediaId;
    try {
        const QList<SignaturePlaceholder> placeholders = co_await repository->listOrFail(meetingId, mediaId);
        if (!*alive)
            co_return;
        _placeholders = placeholders;
    } catch (...) {
        // The boxes on screen stay as they were; the failure only goes to the report.
        reportSilently(std::current_exception());
        co_return;
    }
    _render();
}

// Brings the whole screen in line with the current fields and may be called at any time after
// construction. The error and loading views are built anew on each call, while the viewer is built
// once and then only has its boxes, layer and bar updated.
void MinutesSignScreen::_render()
{
    _page->setTitle(title());
    QWidget* next = nullptr;
    // The error view needs both conditions, so an open document is never replaced by it.
    if (_error && !_pdf) {
        auto* view = new QWidget;
        view->setObjectName(u"minutesError"_s);
        auto* column = new QVBoxLayout(view);
        column->addStretch(1);
        column->addWidget(new AppIconView(AppIcon::error, IconSize::statusSignLarge,
                                          [] { return QColor::fromRgba(KitPalette::kRed); }),
                          0, Qt::AlignHCenter);
        auto* text = new KitText(L10n::t(u"Could not load the minutes document."_s), TextStyle::bodyLarge,
                                 [] { return KitPalette::current().title; });
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        QPushButton* retryButton = KitButton::filled(L10n::t(u"Retry"_s), view, AppIcon::refresh);
        retryButton->setObjectName(u"minutesRetry"_s);
        connect(retryButton, &QAbstractButton::clicked, this, &MinutesSignScreen::retry);
        _retry = retryButton;
        column->addWidget(retryButton, 0, Qt::AlignHCenter);
        column->addStretch(1);
        next = view;
    } else if (_loading || !_pdf) {
        auto* view = new QWidget;
        view->setObjectName(u"minutesLoading"_s);
        auto* centre = new QVBoxLayout(view);
        centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
        next = view;
    }
    if (next) {
        // Both widgets live inside the body removed below. Clearing the pointers also makes the
        // next render with a PDF build a new viewer.
        _view = nullptr;
        _signingLayer = nullptr;
        // Deletion is deferred because Retry leads here from its own click, and its button sits in
        // the view being replaced.
        if (_bodyView)
            _bodyView->deleteLater();
        _bodyView = next;
        _bodyLayout->addWidget(next);
        _bar->hide();
        return;
    }
    _retry = nullptr;
    if (!_view) {
        auto* holder = new QWidget;
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        PdfViewerParams params;
        // Only from here on are the page numbers known, so the title changes from the document's
        // name to something like "Sign — page 1 / 5".
        params.onViewerReady = [this](PdfDocument& document, PdfViewerController& controller) {
            _pageCount = document.pageCount();
            const int page = controller.currentPage();
            _currentPage = page > 0 ? page : 1;
            _page->setTitle(title());
        };
        params.onPageChanged = [this](std::optional<int> page) {
            // With no page reported, the title keeps the last known one.
            if (!page)
                return;
            _currentPage = *page;
            _page->setTitle(title());
        };
        params.pageOverlays = [this](int page, QSizeF points, QSizeF shown) {
            return _pageOverlays(page, points, shown);
        };
        _view = new ResilientPdfView(*_pdf, u"minutes-"_s + _meetingId, _controller, 1, params);
        grid->addWidget(_view, 0, 0);
        _signingLayer = new QWidget;
        _signingLayer->setObjectName(u"minutesSigningLayer"_s);
        _signingLayer->setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the shade to the layer itself; a bare rule would also colour the
        // spinner inside it.
        _signingLayer->setStyleSheet(
            u"#minutesSigningLayer { background: rgba(0, 0, 0, %1); }"_s.arg(kSigningShade));
        auto* centre = new QVBoxLayout(_signingLayer);
        centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
        // Sharing the viewer's grid cell makes the layer cover it. While visible it takes the
        // clicks, so the viewer and its boxes get none during sending.
        grid->addWidget(_signingLayer, 0, 0);
        _signingLayer->hide();
        if (_bodyView)
            _bodyView->deleteLater();
        _bodyView = holder;
        _bodyLayout->addWidget(holder);
    }
    _signingLayer->setVisible(_signing);
    _signingLayer->raise();
    // The boxes are made again on each render, as their kind and enabled state depend on
    // _placeholders and _signing.
    _showBoxes();
    const int pending = int(myPending().size());
    if (pending == 0) {
        _barText->setText(L10n::t(u"You have signed the minutes."_s));
        _barText->setColor([] { return QColor::fromRgb(KitPalette::kGreen); });
    } else {
        _barText->setText(L10n::f(u"{0} signature(s) waiting for you"_s, {pending}));
        _barText->setColor([] { return KitPalette::current().muted; });
    }
    _signButton->setEnabled(!_signing && pending >= 1);
    _bar->show();
}

void MinutesSignScreen::_showBoxes()
{
    // Before the viewer exists there is nothing to refresh.
    if (PdfDocumentView* viewer = _view ? _view->viewer() : nullptr)
        viewer->refreshOverlays();
}

// Makes new box widgets for one page, without a parent and paired with their place on screen.
// boxesOnPage later finds them among the children of the viewer's viewport.
QList<QPair<QRectF, QWidget*>> MinutesSignScreen::_pageOverlays(int page, QSizeF pagePoints, QSizeF shown)
{
    QList<QPair<QRectF, QWidget*>> boxes;
    for (const SignaturePlaceholder& placeholder : std::as_const(_placeholders)) {
        if (placeholder.pageNumber != page)
            continue;
        const std::optional<QRectF> at = sigtasks::overlayRect(placeholder, pagePoints, shown);
        // A box without a size cannot be shown or tapped, but a pending one of the user's still
        // counts in the bar and can be signed from there.
        if (!at)
            continue;
        QWidget* box = _box(placeholder);
        box->setProperty("minutesPage", page);
        box->setProperty("placeholderId", placeholder.id);
        boxes.append({*at, box});
    }
    return boxes;
}

QWidget* MinutesSignScreen::_box(const SignaturePlaceholder& placeholder)
{
    switch (sigtasks::boxKind(placeholder, _myEmail())) {
    case sigtasks::BoxKind::signedImage: {
        QImage image;
        // The text was valid base64, but its bytes may not be a readable picture; the box then
        // falls through to the plain signed label.
        if (image.loadFromData(sigtasks::decodedImage(placeholder.signatureImageBase64)))
            return new SignedImageBox(image);
        [[fallthrough]];
    }
    case sigtasks::BoxKind::signedLabel:
        return new LabelBox(kSignedGreen, AppIcon::check,
                            placeholder.title.isEmpty() ? L10n::t(u"Signed"_s) : placeholder.title);
    case sigtasks::BoxKind::declined:
        return new LabelBox(kDeclinedRed, AppIcon::close, L10n::t(u"Declined"_s));
    case sigtasks::BoxKind::otherSigner: {
        // The signer's name is preferred, then the placeholder's title, then the general word, so
        // the box is never blank.
        QString label = placeholder.assignedUserName;
        if (label.isEmpty())
            label = placeholder.title;
        if (label.isEmpty())
            label = L10n::t(u"Signer"_s);
        return new LabelBox(kOtherGrey, AppIcon::person, label);
    }
    case sigtasks::BoxKind::myTarget:
        break;
    }
    auto* target = new SignTarget;
    // The state is fixed when the box is made, so it changes only because _setSigning renders the
    // boxes anew.
    target->setEnabled(!_signing);
    // Queued: signing rebuilds the boxes, this one included, which must not go inside its own click.
    connect(
        target, &QAbstractButton::clicked, this, [this, placeholder] { spawn(sign(placeholder)); },
        Qt::QueuedConnection);
    return target;
}

// The flag must change through here: the layer, the bar's button and the boxes pick it up only in
// _render.
void MinutesSignScreen::_setSigning(bool signing)
{
    _signing = signing;
    _render();
}

QCoro::Task<> MinutesSignScreen::signFirstPending()
{
    const QList<SignaturePlaceholder> pending = myPending();
    if (pending.isEmpty())
        co_return;
    // Takes the first in list order, one per press: with three pending, three presses are needed,
    // each with its own authorization and drawing.
    const SignaturePlaceholder first = pending.first();
    co_await sign(first);
}

// The placeholder is taken by value, so the coroutine keeps its own copy. A reference into
// _placeholders would dangle once _reload replaces the list.
QCoro::Task<> MinutesSignScreen::sign(SignaturePlaceholder placeholder)
{
    // A box that is not pending or not the user's ends here, before anything is asked or sent.
    if (!placeholder.isPending() || !sigtasks::isMine(placeholder, _myEmail()))
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const QPointer<QWidget> self(this);
    const bool authorized = co_await screenRegistry().ask(self, _scope, SignAuthorizationRoute{});
    // The screen may have closed while the question was open, so _alive is tested before _scope is
    // used below. A refusal ends without a message.
    if (!*alive || !authorized)
        co_return;
    const QString signer = signing::signerName(_scope);
    const SavedSignatureSlot slot = signing::savedSignatureSlot(_scope);
    const int withoutSignAll = 0;
    const std::optional<SignatureResult> result =
        co_await showSignatureDialog(this, signer, withoutSignAll, slot);
    // No result, or one without strokes, ends quietly with nothing sent.
    if (!*alive || !result || result->strokes.isEmpty())
        co_return;
    const QString image = renderSignatureStrokesToPngBase64(result->strokes);
    if (image.isEmpty()) {
        // Nothing to send: an empty image would be stored as the signature.
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not sign"_s));
        co_return;
    }
    // Set only after both dialogs, so the shade covers just the sending and the reload. From here
    // the only early exits are for a destroyed screen; otherwise the last line must run to unlock
    // the controls.
    _setSigning(true);
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QString meetingId = _meetingId;
    const QString id = placeholder.id;
    QString failure;
    try {
        co_await repository->sign(meetingId, id, image);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // An empty failure means success further down, so an error without a message needs this
        // text or it would be announced as an added signature.
        if (failure.isEmpty())
            failure = L10n::t(u"Could not sign"_s);
    }
    if (!*alive)
        co_return;
    if (failure.isEmpty()) {
        // The reload comes before the controls are unlocked, so that a box just signed has its new
        // state before boxes can be tapped again.
        co_await _reload();
        if (!*alive)
            co_return;
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Signature added"_s));
    } else {
        rootScaffoldMessengerKey.showMessage(failure);
    }
    // This last render also enables the remaining targets, and the bar's button if a signature is
    // still pending.
    _setSigning(false);
}

} // namespace quorvel
