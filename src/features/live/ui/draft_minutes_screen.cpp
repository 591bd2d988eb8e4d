/*
 * Fetches one meeting's minutes as PDF bytes and shows one of four stacked pages: denied, error,
 * loading or the viewer. The state lives in _denied, _error and _bytes; view() derives the page
 * from them and _render() brings the widgets in line. The constructor, Retry and a change of
 * language start _load(), which clears that state, awaits the repository and fills it again. Zoom,
 * opening and the page indicator are delegated to PdfCopyActions, which shares one
 * PdfViewerController with the viewer and whose changed signal leads back to _render().
 */
#include "features/live/ui/draft_minutes_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_bar_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/pdf_copy_actions.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/text_style.h"
#include "features/live/live_providers.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// These codes are compared with _lang, passed to the repository and stored as the menu entries'
// data, so the three uses must keep the same spelling.
const QString kEnglish = u"en"_s;
const QString kArabic = u"ar"_s;
// Used both for the Backdrop widget and for the viewer's own background, so that no seam shows
// where one ends and the other begins.
constexpr QRgb kBackdrop = 0xFF202833;
constexpr double kMaxZoom = 12.0;
constexpr QMargins kPageInsets{Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl};

// The dark backdrop the pages lie on.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(kBackdrop)); }
};

// The column does not centre vertically by itself: callers put a stretch before and after their
// widgets.
QVBoxLayout* centredColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageInsets);
    column->setSpacing(Space::lg);
    return column;
}

} // namespace

DraftMinutesScreen::DraftMinutesScreen(ProviderScope& scope, QString meetingId, QString meetingTitle,
                                       QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _meetingTitle(std::move(meetingTitle))
    , _lang(L10n::arabic() ? kArabic : kEnglish)
{
    // The stack shows its first page, the denied one, until _render() picks another. Pages are
    // selected by pointer, so the order in which they are added does not matter otherwise.
    setObjectName(u"draftMinutesScreen"_s);
    _body = new QStackedWidget;
    _deniedPage = new QWidget(_body);
    _deniedPage->setObjectName(u"minutesDenied"_s);
    new QVBoxLayout(_deniedPage);
    _deniedPage->layout()->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_deniedPage);
    _errorPage = _errorView(_body);
    _body->addWidget(_errorPage);
    _loadingPage = _loadingView(_body);
    _body->addWidget(_loadingPage);
    _pdfPage = new Backdrop(_body);
    _pdfPage->setObjectName(u"minutesPdf"_s);
    new QVBoxLayout(_pdfPage);
    _pdfPage->layout()->setContentsMargins(0, 0, 0, 0);
    _body->addWidget(_pdfPage);
    _controller = new PdfViewerController(this);

    // The language menu: both names as written in their own language, whatever the interface's.
    _language = appBarButton(u"minutesLanguage"_s, AppIcon::translate, L10n::t(u"Language"_s));
    _language->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(_language);
    menu->setObjectName(u"minutesLanguageMenu"_s);
    auto* choices = new QActionGroup(menu);
    // The lambda copies the code because the list of pairs is gone once the loop ends. The action
    // group is exclusive by default, so a click moves the check mark at once; triggered also fires
    // for the entry already checked, which setLanguage() ignores.
    for (const auto& [code, name] : {std::pair{kEnglish, u"English"_s}, std::pair{kArabic, u"العربية"_s}}) {
        QAction* entry = menu->addAction(name);
        entry->setCheckable(true);
        entry->setData(code);
        entry->setObjectName(u"minutesLanguage_"_s + code);
        choices->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, code = code] { setLanguage(code); });
    }
    _language->setMenu(menu);
    // The menu's arrow is not drawn: the icon says what the button is.
    _language->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);

    _actions = new PdfCopyActions(_controller, this);
    connect(_actions, &PdfCopyActions::changed, this, &DraftMinutesScreen::_render);

    _scaffold = new PageScaffold(L10n::t(u"Draft Minutes"_s), _body,
                                 QList<QWidget*>{_language} + _actions->widgets(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);

    // _render() reads the menu, the actions, the scaffold and the pages, so it must come after
    // they are built. A QCoro task runs at once up to its first suspension, so the start of
    // _load() also executes inside this constructor and has to stay last.
    _render();
    spawn(_load());
}

QWidget* DraftMinutesScreen::_loadingView(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(u"minutesLoading"_s);
    QVBoxLayout* column = centredColumn(page);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, page), 0, Qt::AlignHCenter);
    auto* preparing = new KitText(
        L10n::t(u"Preparing the minutes…"_s), TextStyle::bodyLargeSemibold,
        [] { return KitPalette::currentTitle(); }, page);
    preparing->setAlignment(Qt::AlignHCenter);
    column->addWidget(preparing);
    auto* contents = new KitText(
        L10n::t(u"Attendance, decisions, actions & discussion record."_s), TextStyle::caption,
        [] { return KitPalette::mutedText(); }, page);
    contents->setAlignment(Qt::AlignHCenter);
    column->addWidget(contents);
    column->addStretch(1);
    return page;
}

QWidget* DraftMinutesScreen::_errorView(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(u"minutesError"_s);
    QVBoxLayout* column = centredColumn(page);
    column->addStretch(1);
    column->addWidget(
        new AppIconView(
            AppIcon::error, IconSize::statusSign, [] { return KitPalette::current().danger; }, page),
        0, Qt::AlignHCenter);
    // Starts empty; _render() fills it each time the error page is chosen, because the wording
    // depends on how the load failed.
    _errorText = new KitText(
        {}, TextStyle::body, [] { return KitPalette::currentTitle(); }, page);
    _errorText->setObjectName(u"minutesErrorText"_s);
    _errorText->setAlignment(Qt::AlignHCenter);
    column->addWidget(_errorText);
    QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), page, AppIcon::refresh);
    retry->setObjectName(u"retryButton"_s);
    connect(retry, &QPushButton::clicked, this, &DraftMinutesScreen::reload);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// The order of the tests matters: a refusal sets both _denied and _error, so testing _error first
// would show the error page with its Retry button instead of the denied page. With neither set,
// missing bytes mean that a load is still running.
DraftMinutesScreen::View DraftMinutesScreen::view() const
{
    if (_denied)
        return View::denied;
    if (_error)
        return View::error;
    return _bytes ? View::pdf : View::loading;
}

QString DraftMinutesScreen::pageIndicator() const
{
    return _actions->pageIndicator();
}

bool DraftMinutesScreen::isOpening() const
{
    return _actions->isOpening();
}

KitIconButton* DraftMinutesScreen::zoomInButton() const
{
    return _actions->zoomInButton();
}

KitIconButton* DraftMinutesScreen::zoomOutButton() const
{
    return _actions->zoomOutButton();
}

KitIconButton* DraftMinutesScreen::openButton() const
{
    return _actions->openButton();
}

QWidget* DraftMinutesScreen::openSpinner() const
{
    return _actions->openSpinner();
}

// _lang changes before the load starts, since _load() passes it to the repository. An answer still
// on its way for the former language is then dropped by its ticket.
void DraftMinutesScreen::setLanguage(const QString& lang)
{
    if (lang == _lang)
        return;
    _lang = lang;
    reload();
}

void DraftMinutesScreen::reload()
{
    spawn(_load());
}

// Loads may overlap, as reload() does not wait for a running one. Each takes a new ticket: if the
// load with ticket 1 is still waiting when a language change starts ticket 2, the first finds 1 !=
// 2 on resuming and leaves without touching the state.
QCoro::Task<> DraftMinutesScreen::_load()
{
    QPointer<DraftMinutesScreen> self(this);
    const int ticket = ++_ticket;
    _error.reset();
    _denied = false;
    _bytes.reset();
    // The viewer of the previous document goes before the new fetch; deleting it also nulls the
    // QPointer, so pdfView() returns null meanwhile. On the first load the pointer is null and the
    // delete does nothing.
    delete _pdfView;
    _actions->setCopy(std::nullopt);
    const std::shared_ptr<MeetingRecordsRepository> repository =
        _scope.read(meetingRecordsRepositoryProvider);
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await repository->minutesDocument(_meetingId, _lang);
    } catch (...) {
        // Kept rather than handled here, so that the check below covers failures as well as
        // answers: a late error must not replace the state of a newer load.
        failure = std::current_exception();
    }
    // The screen may have been destroyed during the await. self has to be tested first, because
    // _ticket is a member and reading it would touch the dead object.
    if (!self || ticket != _ticket)
        co_return;
    if (!failure) {
        // This constructor copies the data, so _bytes has a buffer of its own instead of sharing
        // the one received.
        _bytes = QByteArray(bytes.constData(), bytes.size());
        // The suggested file name falls back to a fixed word for a blank title: " Board " gives
        // "Board-minutes.pdf", "  " gives "meeting-minutes.pdf".
        const QString title = _meetingTitle.trimmed();
        _actions->setCopy(_bytes, (title.isEmpty() ? u"meeting"_s : title) + u"-minutes.pdf"_s);
        _showPdf();
    } else {
        switch (MeetingRecordsRepository::classify(failure)) {
        case MeetingRecordsRepository::Failure::denied:
            _denied = true;
            _error = L10n::t(u"You are not allowed to view these minutes."_s);
            break;
        case MeetingRecordsRepository::Failure::unreachable:
            _error = L10n::t(
                u"Could not build the minutes. They appear a minute or two after a recorded meeting ends."_s);
            break;
        case MeetingRecordsRepository::Failure::refused:
            _error = L10n::t(u"Could not build the minutes."_s);
            break;
        }
    }
    _render();
}

// Needs _bytes to be set, as it is dereferenced here, and the former viewer to be deleted already,
// which _load() does at its start. The controller is the long-lived one that the actions also use,
// so they follow each new viewer.
void DraftMinutesScreen::_showPdf()
{
    PdfViewerParams params;
    params.backgroundColor = QColor::fromRgba(kBackdrop);
    params.maxZoom = kMaxZoom;
    // The viewer calls back only while it lives, and it lives inside this screen.
    params.onViewerReady = [this](PdfDocument&, PdfViewerController& controller) {
        documentReady(controller.pageCount());
    };
    params.onPageChanged = [this](std::optional<int> page) { pageChanged(page); };
    _pdfView = new ResilientPdfView(*_bytes, _meetingTitle, _controller, 1, std::move(params), _pdfPage);
    _pdfPage->layout()->addWidget(_pdfView);
}

void DraftMinutesScreen::documentReady(int pageCount)
{
    _actions->documentReady(pageCount);
}

void DraftMinutesScreen::pageChanged(std::optional<int> page)
{
    _actions->pageChanged(page);
}

void DraftMinutesScreen::openExternally()
{
    _actions->openExternally();
}

// Safe to repeat: it derives everything from the current state and runs after each load that is
// still current and on each changed signal from the actions.
void DraftMinutesScreen::_render()
{
    switch (view()) {
    case View::denied: {
        AccessDeniedView::replaceIn(_deniedPage, _error);
        _body->setCurrentWidget(_deniedPage);
        break;
    }
    case View::error:
        _errorText->setText(errorText());
        _body->setCurrentWidget(_errorPage);
        break;
    case View::loading:
        _body->setCurrentWidget(_loadingPage);
        break;
    case View::pdf:
        _body->setCurrentWidget(_pdfPage);
        break;
    }
    // Sets the check marks from _lang, so that the menu agrees with the language asked for even
    // when setLanguage() was called from code and no entry was clicked.
    for (QAction* entry : _language->menu()->actions())
        entry->setChecked(entry->data().toString() == _lang);
    _scaffold->setSubtitle(pageIndicator());
}

} // namespace quorvel
