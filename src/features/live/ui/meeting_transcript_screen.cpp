/*
 * Loads a meeting's transcript and shows one of five stacked pages: spinner, denied, error, empty
 * or the transcript itself. _load() fills the state members and hands the turns to the model;
 * view() derives the page from that state and _render() applies it. Typing in the search field
 * goes through _queryChanged(), which filters the model and refreshes just the search widgets
 * through _renderSearch(). One load runs at a time, as reload() does nothing while _loading is
 * set.
 */
#include "features/live/ui/meeting_transcript_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_bar_button.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/live/live_providers.h"
#include "features/live/ui/transcript_turn_delegate.h"
#include "features/live/ui/transcript_turn_model.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// _render() selects the spinner by this index, so the spinner has to be the first page added to
// _pages.
constexpr int kSpinnerPage = 0;
// Rows laid out before the list is first painted; the rest follow while the event loop is idle.
constexpr int kLayoutBatch = 24;

// A band filled with the card colour and a hairline under it.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KitPalette::theme().cardBackground);
        // The hairline covers the band's own last pixel row: at a height of 60 it is drawn at y =
        // 59. It comes after the fill, which would otherwise paint over it.
        painter.fillRect(QRect(0, height() - 1, width(), 1), KitPalette::theme().cardBorder);
    }
};

class TranscriptDivider : public QWidget {
public:
    explicit TranscriptDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), KitPalette::theme().cardBorder);
    }
};

} // namespace

// _loading is true from the start, so the first _render() shows the spinner. The first load
// therefore calls _load() directly: reload() would see _loading and return. Both calls come last
// because they use the pages and the refresh button.
MeetingTranscriptScreen::MeetingTranscriptScreen(ProviderScope& scope, QString meetingId,
                                                 QString meetingTitle, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _meetingTitle(std::move(meetingTitle))
{
    setObjectName(u"meetingTranscriptScreen"_s);

    _pages = new QStackedWidget;
    auto* spinner = new QWidget(_pages);
    spinner->setObjectName(u"transcriptLoading"_s);
    auto* spinnerColumn = new QVBoxLayout(spinner);
    spinnerColumn->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, spinner), 0, Qt::AlignCenter);
    _pages->addWidget(spinner);
    _deniedPage = new QWidget(_pages);
    _deniedPage->setObjectName(u"transcriptDenied"_s);
    new QVBoxLayout(_deniedPage);
    _deniedPage->layout()->setContentsMargins(0, 0, 0, 0);
    _pages->addWidget(_deniedPage);
    // The label is handed back through _errorText, since the message is known only after a load
    // has failed. The empty page's text is fixed and needs no such pointer.
    _errorPage = _message(
        AppIcon::error, {}, [] { return KitPalette::current().danger; }, _pages, &_errorText);
    _errorPage->setObjectName(u"transcriptError"_s);
    _pages->addWidget(_errorPage);
    _emptyPage = _message(
        AppIcon::record,
        L10n::t(u"No transcript yet. It appears a minute or two after a recorded meeting ends."_s),
        [] { return KitPalette::mutedText(); }, _pages);
    _emptyPage->setObjectName(u"transcriptEmpty"_s);
    _pages->addWidget(_emptyPage);
    _transcriptPage = _body(_pages);
    _pages->addWidget(_transcriptPage);

    _refresh = appBarButton(u"transcriptRefresh"_s, AppIcon::refresh, L10n::t(u"Refresh"_s));
    connect(_refresh, &QToolButton::clicked, this, &MeetingTranscriptScreen::reload);
    auto* page = new PageScaffold(L10n::t(u"Transcript"_s), _pages, {_refresh}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    _render();
    spawn(_load());
}

// Builds an icon over a line of text, held in the middle by a stretch above and below. label is
// written only when the caller passes a pointer. The icon's colour comes as a function, so the
// palette is not read here.
QWidget* MeetingTranscriptScreen::_message(AppGlyph glyph, const QString& text, std::function<QColor()> color,
                                           QWidget* parent, KitText** label)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    column->addStretch(1);
    column->addWidget(new AppIconView(glyph, IconSize::statusSign, std::move(color), holder), 0,
                      Qt::AlignHCenter);
    auto* words = new KitText(
        text, TextStyle::body, [] { return KitPalette::currentTitle(); }, holder);
    words->setAlignment(Qt::AlignHCenter);
    column->addWidget(words);
    column->addStretch(1);
    if (label)
        *label = words;
    return holder;
}

// Builds the transcript page once; later loads change the contents of its widgets and not the
// widgets themselves. It reads _meetingTitle, which the constructor has to set first.
QWidget* MeetingTranscriptScreen::_body(QWidget* parent)
{
    auto* body = new QWidget(parent);
    body->setObjectName(u"transcriptBody"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Which meeting, and whose voices the transcript tells apart.
    auto* band = new HeaderBand(body);
    band->setObjectName(u"transcriptHeader"_s);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    bandColumn->setSpacing(Space::xs);
    // Decided once, as the title does not change after construction; without one the band holds
    // just the source line.
    if (!_meetingTitle.isEmpty()) {
        auto* title = new KitText(
            _meetingTitle, TextStyle::subtitleBold, [] { return KitPalette::currentTitle(); }, band);
        title->setObjectName(u"transcriptTitle"_s);
        title->setHeading(true);
        bandColumn->addWidget(title);
    }
    auto* source = new QHBoxLayout;
    source->setSpacing(Space::sm);
    // The icon and the empty line beside it are provisional: _render() sets both from _merged and
    // _speakers when it shows a transcript.
    _sourceIcon = new AppIconView(
        AppIcon::person, IconSize::small, [] { return KitPalette::mutedText(); }, band);
    source->addWidget(_sourceIcon, 0, Qt::AlignVCenter);
    _sourceLine = new KitText(
        {}, TextStyle::caption, [] { return KitPalette::mutedText(); }, band);
    _sourceLine->setObjectName(u"transcriptSource"_s);
    _sourceLine->setMaxLines(1);
    source->addWidget(_sourceLine, 1);
    bandColumn->addLayout(source);
    column->addWidget(band);

    // The search and its clear button.
    auto* searchRow = new QHBoxLayout;
    // With the clear button hidden the field keeps the same space at both ends.
    searchRow->setContentsMargins(0, Space::md, Space::xs, 0);
    searchRow->setSpacing(0);
    // The callback reaches _model, _list and _results, which are created further down, so the
    // field must not be given text before they exist.
    _search = new AppSearchField(
        L10n::t(u"Search the discussion…"_s), [this](const QString& text) { _queryChanged(text); }, {},
        QMargins(Space::xl, 0, Space::lg, 0), body);
    searchRow->addWidget(_search, 1);
    _clear = new KitIconButton(body);
    _clear->setObjectName(u"transcriptClearSearch"_s);
    _clear->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::mutedText(); }));
    _clear->setIconSize(QSize(IconSize::action, IconSize::action));
    _clear->setToolTip(L10n::t(u"Clear"_s));
    connect(_clear, &QToolButton::clicked, this, &MeetingTranscriptScreen::_clearQuery);
    searchRow->addWidget(_clear, 0, Qt::AlignVCenter);
    column->addLayout(searchRow);

    _matchCount = new KitText(
        {}, TextStyle::caption, [] { return KitPalette::mutedText(); }, body);
    _matchCount->setObjectName(u"transcriptMatchCount"_s);
    auto* countRow = new QHBoxLayout;
    countRow->setContentsMargins(Space::xl, Space::sm, Space::xl, 0);
    countRow->addWidget(_matchCount);
    column->addLayout(countRow);
    column->addSpacing(Space::md);
    column->addWidget(new TranscriptDivider(body));

    // The turns, or what says that none contains the search.
    _results = new QStackedWidget(body);
    _model = new TranscriptTurnModel(this);
    _list = new QListView(_results);
    _list->setObjectName(u"transcriptList"_s);
    _list->setAccessibleName(L10n::t(u"Transcript"_s));
    _list->setFrameShape(QFrame::NoFrame);
    // Turns can differ in height, so scrolling by item would jump by uneven amounts. The single
    // step set below is in pixels and relies on this mode.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setLayoutMode(QListView::Batched);
    _list->setBatchSize(kLayoutBatch);
    // Lays the rows out again when the view is resized. Uniform sizes stay off because the view
    // would otherwise take one row's size for the whole list.
    _list->setResizeMode(QListView::Adjust);
    _list->setUniformItemSizes(false);
    // Without mouse tracking the view would emit entered only while a button is held, and the text
    // under a resting pointer would not become selectable.
    _list->setMouseTracking(true);
    _list->viewport()->setMouseTracking(true);
    _list->verticalScrollBar()->setSingleStep(Space::xxl);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(u"QListView { background: transparent; }"_s);
    _list->setModel(_model);
    _delegate = new TranscriptTurnDelegate(_list, _model);
    _list->setItemDelegate(_delegate);
    connect(_list, &QListView::entered, _delegate, &TranscriptTurnDelegate::showSelectableText);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would be to another object or to none. This path serves the keyboard: the current
    // row still moves although selection is off. The lambda drops the signal's second argument,
    // the previous row.
    connect(_list->selectionModel(), &QItemSelectionModel::currentChanged, _delegate,
            [this](const QModelIndex& current) { _delegate->showSelectableText(current); });
    // The list has to be page 0 and the no-match message page 1, because _renderSearch() switches
    // between them by index.
    _results->addWidget(_list);
    QWidget* none = _message(
        AppIcon::searchOff, L10n::t(u"No matching lines."_s), [] { return KitPalette::mutedText(); },
        _results);
    none->setObjectName(u"transcriptNoMatches"_s);
    _results->addWidget(none);
    column->addWidget(_results, 1);
    return body;
}

// _loading comes first, so that a refresh shows the spinner over whatever the last load left.
// _denied comes before _error because a refusal sets both.
MeetingTranscriptScreen::View MeetingTranscriptScreen::view() const
{
    if (_loading)
        return View::loading;
    if (_denied)
        return View::denied;
    if (_error)
        return View::error;
    return _segments.isEmpty() ? View::empty : View::transcript;
}

// Speakers named A and B give "Speaker-labelled · A, B"; a merged transcript without names says
// "participants" instead. An unmerged one ignores _speakers.
QString MeetingTranscriptScreen::sourceLine() const
{
    if (!_merged)
        return L10n::t(u"Single track"_s);
    return L10n::f(u"Speaker-labelled · {0}"_s,
                   {_speakers.isEmpty() ? L10n::t(u"participants"_s) : _speakers.join(u", "_s)});
}

// A search of spaces counts as no search. The number is the model's visible rows, that is turns
// and not single occurrences: two hits within one turn add 1.
QString MeetingTranscriptScreen::matchCountText() const
{
    if (_query.trimmed().isEmpty())
        return {};
    return L10n::f(u"{0} match(es)"_s, {_model->visibleCount()});
}

QToolButton* MeetingTranscriptScreen::refreshButton() const
{
    return _refresh;
}

void MeetingTranscriptScreen::reload()
{
    if (!_loading)
        spawn(_load());
}

// Needs no ticket against overlapping loads, since reload() refuses to start a second one. The
// search text is left alone, so a refresh keeps it.
QCoro::Task<> MeetingTranscriptScreen::_load()
{
    // The page may be closed during the await. This pointer lives in the coroutine and turns null
    // then, so it is tested before any member is touched.
    QPointer<MeetingTranscriptScreen> self(this);
    _loading = true;
    _error.reset();
    _denied = false;
    _render();
    const std::shared_ptr<MeetingRecordsRepository> repository =
        _scope.read(meetingRecordsRepositoryProvider);
    std::exception_ptr failure;
    MeetingTranscript transcript;
    try {
        transcript = co_await repository->transcript(_meetingId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _loading = false;
    // On failure the segments of an earlier load stay in place, but view() tests the error first,
    // so they are not shown. The next successful load replaces them.
    if (failure) {
        _denied = MeetingRecordsRepository::classify(failure) == MeetingRecordsRepository::Failure::denied;
        _error = _denied ? L10n::t(u"You are not allowed to view this transcript."_s)
                         : L10n::t(u"Could not load the transcript."_s);
    } else {
        // merged is read and the lists are moved out of the local transcript, which is not used
        // again. The turns are then built from _segments, so that assignment has to come first.
        _merged = transcript.merged;
        _speakers = std::move(transcript.speakers);
        _segments = std::move(transcript.segments);
        _model->setTurns(transcriptTurns(_segments));
        // Applies the text still in the search field to the new turns, so the rows and the match
        // count agree with it after a refresh.
        _model->setQuery(_query);
    }
    _render();
}

// The model is filtered before _renderSearch(), which reads its visible count. The list returns to
// the top because the former scroll position belonged to another set of rows.
void MeetingTranscriptScreen::_queryChanged(const QString& text)
{
    _query = text;
    _model->setQuery(text);
    _list->scrollToTop();
    _renderSearch();
}

// Calls _queryChanged() itself, so the outcome does not depend on whether the field reports being
// cleared from code; running it twice with empty text ends in the same state.
void MeetingTranscriptScreen::_clearQuery()
{
    _search->field()->clear();
    _search->field()->setFocus();
    _queryChanged(QString());
}

void MeetingTranscriptScreen::_render()
{
    // The button is disabled while a load runs, matching reload(), which would ignore the click.
    _refresh->setEnabled(!_loading);
    const View v = view();
    switch (v) {
    case View::loading:
        _pages->setCurrentIndex(kSpinnerPage);
        break;
    case View::denied: {
        AccessDeniedView::replaceIn(_deniedPage, _error);
        _pages->setCurrentWidget(_deniedPage);
        break;
    }
    case View::error:
        _errorText->setText(errorText());
        _pages->setCurrentWidget(_errorPage);
        break;
    case View::empty:
        _pages->setCurrentWidget(_emptyPage);
        break;
    case View::transcript:
        _sourceIcon->setGlyph(_merged ? AppIcon::group : AppIcon::person);
        _sourceLine->setText(sourceLine());
        _pages->setCurrentWidget(_transcriptPage);
        _renderSearch();
        break;
    }
}

// Works from _query and the model, so both must be up to date. With 0 visible rows it shows the
// no-match page, otherwise the list; the clear button and the count appear only for a search that
// is not blank.
void MeetingTranscriptScreen::_renderSearch()
{
    const bool searching = !_query.trimmed().isEmpty();
    _clear->setVisible(searching);
    _matchCount->setVisible(searching);
    _matchCount->setText(matchCountText());
    _results->setCurrentIndex(_model->visibleCount() > 0 ? 0 : 1);
}

} // namespace quorvel
