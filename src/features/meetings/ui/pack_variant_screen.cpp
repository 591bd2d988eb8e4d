#include "features/meetings/ui/pack_variant_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/load_failure_view.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/pdf_copy_actions.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/text_style.h"
#include "features/meetings/meetings_providers.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QMargins kPageInsets{Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl};
constexpr int kLoadingIndex = 0;
constexpr int kErrorIndex = 1;
constexpr int kPdfIndex = 2;

QWidget* centredColumn(QWidget* parent, QVBoxLayout** layout)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageInsets);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    *layout = column;
    return page;
}

} // namespace

PackVariantScreen::PackVariantScreen(ProviderScope& scope, QString meetingId, QString meetingTitle,
                                     PackVariant variant, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _meetingTitle(std::move(meetingTitle))
    , _variant(variant)
{
    setObjectName(u"packVariantScreen"_s);
    const auto muted = [] { return KitPalette::current().muted; };

    // Loading: what is being prepared.
    _body = new QStackedWidget;
    QVBoxLayout* column = nullptr;
    QWidget* loading = centredColumn(_body, &column);
    loading->setObjectName(u"packLoading"_s);
    column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, loading), 0, Qt::AlignHCenter);
    auto* preparing = new KitText(
        L10n::t(u"Preparing your copy…"_s), TextStyle::bodyLargeSemibold,
        [] { return KitPalette::current().title; }, loading);
    preparing->setAlignment(Qt::AlignHCenter);
    column->addWidget(preparing);
    auto* hint = new KitText(packVariantHint(_variant), TextStyle::caption, muted, loading);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    column->addStretch(1);
    _body->addWidget(loading);

    // Error: the failure and Retry.
    _errorLabel = new LoadFailureView({.glyph = AppIcon::warning,
                                       .iconSize = IconSize::statusSignSmall,
                                       .textStyle = TextStyle::body,
                                       .textColor = [] { return KitPalette::current().title; },
                                       .margins = kPageInsets},
                                      {.view = u"packError"_s, .text = {}, .retry = u"retryButton"_s}, _body);
    connect(_errorLabel, &LoadFailureView::retryRequested, this, &PackVariantScreen::retry);
    _body->addWidget(_errorLabel);

    // The PDF: a viewer made for each byte array received.
    _pdfArea = new QWidget(_body);
    _pdfArea->setObjectName(u"packPdf"_s);
    auto* pdfLayout = new QVBoxLayout(_pdfArea);
    pdfLayout->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_pdfArea);
    _controller = new PdfViewerController(this);

    // The app bar: label, page indicator, zoom and open.
    auto* titleBlock = new QWidget;
    auto* titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    _subtitle = new KitText({}, TextStyle::caption, muted, titleBlock);
    _subtitle->setObjectName(u"pageIndicator"_s);
    _subtitle->setMaxLines(1);
    titles->addWidget(_subtitle);
    _actions = new PdfCopyActions(_controller, this);
    connect(_actions, &PdfCopyActions::changed, this, &PackVariantScreen::_render);
    auto* page = new PageScaffold(packVariantLabel(_variant), _body,
                                  QList<QWidget*>{titleBlock} + _actions->widgets(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    _render();
    spawn(_load());
}

PackVariantScreen::View PackVariantScreen::view() const
{
    if (_error)
        return View::error;
    return _bytes ? View::pdf : View::loading;
}

QString PackVariantScreen::pageIndicator() const
{
    return _actions->pageIndicator();
}

QToolButton* PackVariantScreen::zoomInButton() const
{
    return _actions->zoomInButton();
}

QToolButton* PackVariantScreen::zoomOutButton() const
{
    return _actions->zoomOutButton();
}

QToolButton* PackVariantScreen::openButton() const
{
    return _actions->openButton();
}

bool PackVariantScreen::isOpening() const
{
    return _actions->isOpening();
}

void PackVariantScreen::_render()
{
    const View v = view();
    _body->setCurrentIndex(v == View::error ? kErrorIndex : v == View::pdf ? kPdfIndex : kLoadingIndex);
    _errorLabel->setText(errorText());
    _subtitle->setText(pageIndicator());
    _subtitle->setVisible(!pageIndicator().isEmpty());
}

QCoro::Task<> PackVariantScreen::_load()
{
    QPointer<PackVariantScreen> self(this);
    _error.reset();
    _render();
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    try {
        const QByteArray bytes = co_await repository->exportPack(_meetingId, packVariantWord(_variant));
        if (!self)
            co_return;
        _bytes = bytes;
        _actions->setCopy(bytes, packVariantFileName(_meetingTitle, _variant));
        _showPdf(bytes);
    } catch (...) {
        if (!self)
            co_return;
        _error = userErrorMessage(std::current_exception());
    }
    _render();
}

void PackVariantScreen::_showPdf(const QByteArray& bytes)
{
    delete _pdfView;
    PdfViewerParams params;
    params.margin = 8;
    params.backgroundColor = QColor(0x20, 0x28, 0x33);
    params.minZoom = 0.1;
    params.maxZoom = 12.0;
    // The viewer calls back only while it lives, and it lives inside this screen.
    params.onViewerReady = [this](PdfDocument&, PdfViewerController& controller) {
        controller.fitPage(1);
        documentReady(controller.pageCount());
    };
    params.onPageChanged = [this](std::optional<int> page) { pageChanged(page); };
    _pdfView = new ResilientPdfView(bytes, _meetingTitle, _controller, 1, std::move(params), _pdfArea);
    _pdfArea->layout()->addWidget(_pdfView);
}

void PackVariantScreen::retry()
{
    _error.reset();
    _bytes.reset();
    _actions->setCopy(std::nullopt);
    spawn(_load());
}

void PackVariantScreen::documentReady(int pageCount)
{
    _actions->documentReady(pageCount);
}

void PackVariantScreen::pageChanged(std::optional<int> page)
{
    _actions->pageChanged(page);
}

void PackVariantScreen::openExternally()
{
    _actions->openExternally();
}

void openPackVariant(ProviderScope& scope, QWidget* context, const QString& meetingId,
                     const QString& meetingTitle, PackVariant variant)
{
    if (PageNavigator* navigator = PageNavigator::of(context))
        navigator->push(new PackVariantScreen(scope, meetingId, meetingTitle, variant));
}

} // namespace quorvel
