/*
 * Shows a PDF full screen under a bar that switches between reading actions and a text search. The
 * constructor builds the bar first, then the view, whose callbacks bring the page count, the
 * current page and the search object back into members. Button, field, search and viewer events
 * change that state and then call _show(), which redraws the title line, the counter and the match
 * buttons from it. The search object exists only after the viewer reports ready, so code that uses
 * it checks for null first. Closing goes through closeReader(), which hands out the last known
 * page.
 */
#include "features/reviewpack/ui/pack_fullscreen_reader.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/pdf_text_searcher.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/resilient_pdf_view.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QColor kDark(0x12, 0x12, 0x14);
// White at alpha 170 of 255, about two thirds: over kDark each channel comes out near 176, a light
// grey that stays below the pure white of the title.
const QColor kDim(255, 255, 255, 170);

// The icon is tinted white because the bar has no fill of its own and shows the reader's dark
// background. The parent owns the returned button.
KitIconButton* barButton(AppIcon::Glyph glyph, const QString& tooltip, const QString& name, QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcon::icon(glyph, QColor(Qt::white)));
    button->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    button->setToolTip(tooltip);
    return button;
}

} // namespace

PackFullscreenReader::PackFullscreenReader(QByteArray bytes, QString title, int initialPage, bool startSearch,
                                           Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _title(std::move(title))
    , _clock(clock)
    , _controller(new PdfViewerController(this))
    , _page(initialPage)
{
    setObjectName(u"packFullscreen"_s);
    // A plain QWidget paints its Window colour only with this flag on; without it the dark palette
    // set below would not fill the page.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kDark);
    setPalette(colours);

    auto* bar = new QWidget(this);
    bar->setObjectName(u"packFullscreenBar"_s);
    bar->setFixedHeight(KitPalette::theme().topBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Space::md, 0, Space::md, 0);
    row->setSpacing(Space::xs);
    QToolButton* close = barButton(AppIcon::arrowBack, L10n::t(u"Close"_s), u"packFullscreenClose"_s, bar);
    connect(close, &QToolButton::clicked, this, &PackFullscreenReader::closeReader);
    row->addWidget(close);

    // _show() picks the pages of this stack by index, so the order of the addWidget() calls
    // matters: 0 is the title block, 1 the search field. _actionStack follows the same order,
    // reading actions first.
    _titleStack = new QStackedWidget(bar);
    auto* titleBlock = new QWidget(_titleStack);
    auto* titles = new QVBoxLayout(titleBlock);
    titles->setContentsMargins(Space::md, 0, 0, 0);
    titles->setSpacing(0);
    auto* titleText = new KitText(
        _title, TextStyle::titleSmallSemibold, [] { return QColor(Qt::white); }, titleBlock);
    titleText->setObjectName(u"packFullscreenTitle"_s);
    titleText->setMaxLines(1);
    titleText->setHeading(true);
    _pageText = new KitText(
        {}, TextStyle::caption, [] { return kDim; }, titleBlock);
    _pageText->setObjectName(u"packFullscreenPage"_s);
    _pageText->setMaxLines(1);
    // The stretches above and below centre the two lines. While the page line is hidden it takes
    // no room, and the title is centred alone.
    titles->addStretch(1);
    titles->addWidget(titleText);
    titles->addWidget(_pageText);
    titles->addStretch(1);
    _titleStack->addWidget(titleBlock);
    _field = new QLineEdit(_titleStack);
    _field->setObjectName(u"packSearchField"_s);
    _field->setFrame(false);
    _field->setPlaceholderText(L10n::t(u"Search in pack…"_s));
    _field->setAccessibleName(L10n::t(u"Search in pack…"_s));
    _field->setStyleSheet(
        u"QLineEdit#packSearchField { background: transparent; border: none; color: white; font-size: 16px; }"_s);
    QPalette fieldColours = _field->palette();
    fieldColours.setColor(QPalette::PlaceholderText, kDim);
    _field->setPalette(fieldColours);
    connect(_field, &QLineEdit::textChanged, this, &PackFullscreenReader::_onQueryChanged);
    // Return steps to the next match, as the down button does; the query itself already runs on
    // every text change.
    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (_searcher)
            _searcher->goToNextMatch();
    });
    _titleStack->addWidget(_field);
    // The stretch factor gives the title or field all the spare width and keeps the actions at the
    // right edge.
    row->addWidget(_titleStack, 1);

    _actionStack = new QStackedWidget(bar);
    auto* readActions = new QWidget(_actionStack);
    auto* readRow = new QHBoxLayout(readActions);
    readRow->setContentsMargins(0, 0, 0, 0);
    readRow->setSpacing(Space::xs);
    QToolButton* search =
        barButton(AppIcon::search, L10n::t(u"Search in pack"_s), u"packFullscreenSearch"_s, readActions);
    connect(search, &QToolButton::clicked, this, &PackFullscreenReader::_toggleSearch);
    QToolButton* zoomOut = barButton(AppIcon::zoomOut, L10n::t(u"Zoom out"_s), u"packZoomOut"_s, readActions);
    connect(zoomOut, &QToolButton::clicked, _controller, &PdfViewerController::zoomOut);
    QToolButton* zoomIn = barButton(AppIcon::zoomIn, L10n::t(u"Zoom in"_s), u"packZoomIn"_s, readActions);
    connect(zoomIn, &QToolButton::clicked, _controller, &PdfViewerController::zoomIn);
    readRow->addWidget(search);
    readRow->addWidget(zoomOut);
    readRow->addWidget(zoomIn);
    _actionStack->addWidget(readActions);
    auto* searchActions = new QWidget(_actionStack);
    auto* searchRow = new QHBoxLayout(searchActions);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(Space::xs);
    _counter = new KitText(
        {}, TextStyle::label, [] { return kDim; }, searchActions);
    _counter->setObjectName(u"packSearchCounter"_s);
    searchRow->addWidget(_counter, 0, Qt::AlignVCenter);
    _previousMatch =
        barButton(AppIcon::expandLess, L10n::t(u"Previous match"_s), u"packPreviousMatch"_s, searchActions);
    // The null check runs at each click, because the button is wired before there is a search
    // object to connect to.
    connect(_previousMatch, &QToolButton::clicked, this, [this] {
        if (_searcher)
            _searcher->goToPreviousMatch();
    });
    _nextMatch = barButton(AppIcon::expandMore, L10n::t(u"Next match"_s), u"packNextMatch"_s, searchActions);
    connect(_nextMatch, &QToolButton::clicked, this, [this] {
        if (_searcher)
            _searcher->goToNextMatch();
    });
    QToolButton* closeSearch =
        barButton(AppIcon::close, L10n::t(u"Close search"_s), u"packCloseSearch"_s, searchActions);
    // Opening and closing share one slot, which flips the mode; each button is on show only in the
    // mode it leaves.
    connect(closeSearch, &QToolButton::clicked, this, &PackFullscreenReader::_toggleSearch);
    searchRow->addWidget(_previousMatch);
    searchRow->addWidget(_nextMatch);
    searchRow->addWidget(closeSearch);
    _actionStack->addWidget(searchActions);
    row->addWidget(_actionStack);

    PdfViewerParams params;
    params.backgroundColor = kDark;
    params.maxZoom = kMaxZoom;
    // The viewer callbacks hold a QPointer instead of a bare this, so one that fires after the
    // reader is destroyed does nothing.
    params.onViewerReady = [self = QPointer<PackFullscreenReader>(this)](PdfDocument&,
                                                                         PdfViewerController& controller) {
        if (!self)
            return;
        // Creating it only once keeps a repeated ready call from adding a second search object and
        // a second connection.
        if (!self->_searcher) {
            self->_searcher = new PdfTextSearcher(&controller, self->_clock, self);
            connect(self->_searcher, &PdfTextSearcher::changed, self, &PackFullscreenReader::_onSearchUpdate);
        }
        self->_pageCount = controller.pageCount();
        self->_show();
        // Fitting waits for the next turn of the event loop, after this callback has returned.
        // With self as the context, the timer is dropped if the reader goes first.
        QTimer::singleShot(0, self, &PackFullscreenReader::_fitPageToHeight);
    };
    // An empty page value keeps the last known page, so the page line and the page reported on
    // closing stay usable.
    params.onPageChanged = [self = QPointer<PackFullscreenReader>(this)](std::optional<int> page) {
        if (self && page) {
            self->_page = *page;
            self->_show();
        }
    };
    // The searcher comes once the viewer is ready; its matches are painted from then on.
    params.pagePaints.append([self = QPointer<PackFullscreenReader>(this)](QPainter& painter, int page,
                                                                           const QRectF& rect, double scale) {
        if (self && self->_searcher)
            self->_searcher->matchPainter()(painter, page, rect, scale);
    });
    _view = new ResilientPdfView(std::move(bytes), _title, _controller, initialPage, params, this);
    _view->setObjectName(u"packFullscreenView"_s);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(_view, 1);

    // The mode is set before _show() so that the field is there from the first display. The focus
    // request waits in the event loop, by which time _show() has made the field the current page
    // of its stack.
    if (startSearch) {
        _searching = true;
        QTimer::singleShot(0, _field, [field = _field] { field->setFocus(); });
    }
    _show();
}

PackFullscreenReader::~PackFullscreenReader() = default;

// Null until the viewer is ready. It is defined here because converting the QPointer needs the
// full class, which the header only forward-declares.
PdfTextSearcher* PackFullscreenReader::searcher() const
{
    return _searcher;
}

QString PackFullscreenReader::pageLine() const
{
    return _pageText->text();
}

QString PackFullscreenReader::counterText() const
{
    return _counter->text();
}

void PackFullscreenReader::_toggleSearch()
{
    _searching = !_searching;
    if (_searching) {
        QTimer::singleShot(0, _field, [field = _field] { field->setFocus(); });
    } else {
        // Clearing a field that holds text already resets the search through _onQueryChanged().
        // The explicit reset below also covers a field that was empty, where clear() emits no
        // change.
        _field->clear();
        if (_searcher)
            _searcher->resetTextSearch();
    }
    _show();
}

// Surrounding blanks do not count: " vote " searches for "vote", and a field of blanks alone
// resets the search like an empty one.
void PackFullscreenReader::_onQueryChanged(const QString& text)
{
    if (!_searcher)
        return;
    const QString query = text.trimmed();
    if (query.isEmpty())
        _searcher->resetTextSearch();
    else
        _searcher->startTextSearch(query);
    _show();
}

void PackFullscreenReader::_onSearchUpdate()
{
    _show();
}

void PackFullscreenReader::_fitPageToHeight()
{
    // The page whole in the view; a view that went meanwhile is simply not fitted.
    _controller->fitPage(_page);
}

// The flag lets finished() go out once, even if Close and Escape both arrive. The signal is
// emitted before the page is popped.
void PackFullscreenReader::closeReader()
{
    if (_closed)
        return;
    _closed = true;
    Q_EMIT finished(_page);
    PageNavigator::maybePop(this);
}

// Escape and the Back key leave the whole reader, also in search mode; other keys keep the default
// handling.
void PackFullscreenReader::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        closeReader();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Derives the whole bar from the members, so it can be called after any change and in any order.
// It reads the labels, the field and the match buttons, which must exist before the first call.
void PackFullscreenReader::_show()
{
    _titleStack->setCurrentIndex(_searching ? 1 : 0);
    _actionStack->setCurrentIndex(_searching ? 1 : 0);
    _pageText->setText(_pageCount > 0 ? L10n::f(u"Page {0} / {1}"_s, {_page, _pageCount}) : QString());
    _pageText->setVisible(_pageCount > 0);
    const int matches = _searcher ? _searcher->matchCount() : 0;
    QString counter;
    // currentIndex() counts from 0, the display from 1: index 1 of 5 matches reads "2/5". With no
    // match, "0" appears only if the field holds more than blanks; otherwise the counter is
    // hidden.
    if (matches > 0)
        counter = u"%1/%2"_s.arg(_searcher->currentIndex() + 1).arg(matches);
    else if (!_field->text().trimmed().isEmpty())
        counter = u"0"_s;
    _counter->setText(counter);
    _counter->setVisible(!counter.isEmpty());
    _previousMatch->setEnabled(matches > 0);
    _nextMatch->setEnabled(matches > 0);
}

} // namespace quorvel
