/*
 * Searches through a provider keyed by the query and lays the hits out in pages. A search starts
 * in run or the constructor and goes to _watch, which subscribes to the provider; each value comes
 * back to _show, which keeps settled responses in _shown and passes the value to the results
 * widget to be built. Paging makes no new request: goToPage rebuilds the page from _shown inside
 * the scroll area already on screen. _query, _page and _shown must change together, so a new query
 * resets the other two before its answer is laid out.
 */
#include "features/documents/ui/document_search_screen.h"

#include "core/guide/app_guides.h"
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/state/provider_subscription.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/text_style.h"
#include "features/documents/search/doc_search_providers.h"
#include "features/documents/ui/snippet_text.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSnippetLines = 4;

// Hits of one meeting belong together by its id, or by its name when the server sent no id.
QString meetingKey(const DocSearchHit& hit)
{
    return hit.meetingId.isEmpty() ? hit.meetingName : hit.meetingId;
}

// Builds a message page for the start view and for a search without hits. The stretch keeps the
// message near the top, and the returned widget has no parent, so the caller has to hand it to an
// owner.
QWidget* emptyList(AppIcon::Glyph icon, const QString& message, const QString& name)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xxl, Space::heroLarge, Space::xxl, Space::xxl);
    column->addWidget(new EmptyState(icon, message));
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(name);
    scroll->setContent(content);
    return scroll;
}

// The pack's bytes; the repository stays alive for as long as the request runs.
QCoro::Task<QByteArray> packOf(std::shared_ptr<DocSearchRepository> repository, QString meetingId,
                               QString sessionDayId)
{
    co_return co_await repository->packPdf(meetingId, sessionDayId);
}

} // namespace

DocumentSearchScreen::DocumentSearchScreen(ProviderScope& scope, QString initialQuery, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"documentSearchScreen"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::md, 0, 0);
    column->setSpacing(Space::xs);

    auto* searchRow = new CenteredColumn(kMaxWidth, QMargins(Space::md, 0, Space::xxl, 0));
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::sm);
    // The first callback is empty on purpose: typing alone starts no search, only submitting the
    // field or the arrow button does.
    _field = new AppSearchField(
        L10n::t(u"Search inside meeting documents"_s), [](const QString&) {},
        [this](const QString&) { run(); }, AppSearchField::kInsets, searchRow->host());
    row->addWidget(_field, 1);
    auto* go = new KitIconButton(searchRow->host());
    go->setObjectName(u"searchGo"_s);
    go->setIcon(AppIcon::icon(AppIcon::chevronForward, [] { return KitPalette::current().primary; }));
    go->setToolTip(L10n::t(u"Search"_s));
    connect(go, &QAbstractButton::clicked, this, &DocumentSearchScreen::run);
    row->addWidget(go);
    searchRow->column()->addLayout(row);
    column->addWidget(searchRow);

    auto* views = new QWidget;
    _views = new QStackedLayout(views);
    _start = emptyList(AppIcon::search, L10n::t(u"Type a query and search across meeting documents."_s),
                       u"searchStart"_s);
    // A stacked layout shows the first widget added to it, so the start view is current until
    // _watch switches away.
    _views->addWidget(_start);
    _body = new AsyncValueWidget;
    _body->setObjectName(u"searchResults"_s);
    // Reads _query when retry is pressed, not when the page is built, so it invalidates the
    // provider of the query now on screen.
    _body->setOnRetry([this] { _scope.invalidate(docSearchProvider(_query)); });
    _views->addWidget(_body);
    column->addWidget(views, 1);

    auto* guide = new GuideButton(&AppGuides::documentSearch);
    auto* page = new PageScaffold(L10n::t(u"Document Search"_s), content, {guide}, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    // A blank initial query such as "  " trims to nothing and leaves the start view in place.
    // Otherwise _query is set before _watch, which reads it to choose the provider.
    const QString initial = initialQuery.trimmed();
    if (!initial.isEmpty()) {
        _field->field()->setText(initial);
        _query = initial;
        _watch();
    }
}

void DocumentSearchScreen::run()
{
    _field->field()->clearFocus();
    const QString next = _field->text().trimmed();
    // Compares trimmed text, so "budget" followed by " budget " counts as the same search. The
    // subscription test matters for an empty field: _query is then empty too, but nothing is
    // watched, and the call goes on to _watch, which shows the start view.
    if (next == _query && _subscription) {
        // The same search keeps its answer and shows it from the first page.
        goToPage(0);
        return;
    }
    _query = next;
    // A new query starts at its first page; otherwise page 3 of the old hits would carry over,
    // since _results reads _page when the new response arrives.
    _page = 0;
    _watch();
}

void DocumentSearchScreen::_watch()
{
    // The old subscription goes first, so that a late answer to the previous query can't reach
    // _show. The QPointer turns null with it, which is what run tests after an empty search.
    delete _subscription;
    // Without this, goToPage could lay out the previous query's hits while the new answer is still
    // pending.
    _shown.reset();
    if (_query.isEmpty()) {
        _views->setCurrentWidget(_start);
        return;
    }
    _views->setCurrentWidget(_body);
    _subscription = _scope.watch(this, docSearchProvider(_query), &DocumentSearchScreen::_show);
}

void DocumentSearchScreen::_show(const AsyncValue<DocSearchResponse>& value)
{
    // Only a settled response is kept for paging; a value that is still loading is passed on to
    // the results widget but leaves _shown as it was.
    if (const DocSearchResponse* response = value.valueOrNull(); response && !value.isLoading())
        _shown = *response;
    _body->setValue(value, [this](const DocSearchResponse& r) { return _scrolling(r); });
}

void DocumentSearchScreen::goToPage(int page)
{
    // Stored even when nothing can be rebuilt yet, so the next response is laid out at this page.
    // The number is not clamped here; _results limits what it shows.
    _page = page;
    if (!_shown || !_scroll)
        return;
    // Out of sight at once, deleted later: this runs inside a button of the page it replaces.
    if (QWidget* old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The scroll area is reused and only its content replaced, so the results widget is not
    // involved in paging.
    _scroll->setContent(_results(*_shown));
    // The reused scroll bar may still hold the old page's offset, and the pager sits at the
    // bottom, so the new page is moved to its top.
    _scroll->verticalScrollBar()->setValue(0);
}

QWidget* DocumentSearchScreen::_scrolling(const DocSearchResponse& response)
{
    // _results needs at least one hit: with none, the page count would be 0 and the upper bound of
    // the page index -1.
    if (response.items.isEmpty())
        return emptyList(AppIcon::searchOff, L10n::t(u"No matches found in meeting documents."_s),
                         u"searchNone"_s);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"searchList"_s);
    scroll->setContent(_results(response));
    // Remembered for goToPage. As a QPointer it becomes null once this scroll area is destroyed,
    // and goToPage then does nothing beyond storing the page.
    _scroll = scroll;
    return scroll;
}

QWidget* DocumentSearchScreen::_results(const DocSearchResponse& response)
{
    const QList<DocSearchHit>& items = response.items;
    // Rounds up: 16 hits give (16 + 7) / 8 = 2 pages, 17 give 24 / 8 = 3.
    const int pages = int((items.size() + kHitsPerPage - 1) / kHitsPerPage);
    // A refreshed answer may hold fewer hits than the one before: with _page at 5 and 3 pages, the
    // last page, index 2, is shown. _page itself keeps its value.
    const int shown = qBound(0, _page, pages - 1);
    // Counted over all the hits, not just this page's, so a meeting split across two pages shows
    // its full total on both.
    QHash<QString, int> perMeeting;
    for (const DocSearchHit& hit : items)
        ++perMeeting[meetingKey(hit)];

    auto* page = new CenteredColumn(kMaxWidth, QMargins(Space::xxl, Space::md, Space::xxl, Space::xl));
    page->setObjectName(u"searchPage"_s);
    QWidget* host = page->host();
    const QString count = QString::number(items.size());
    auto* summary = new KitText(response.truncated
                                    ? L10n::f(u"Showing the top {0} matches — refine to narrow."_s, {count})
                                    : L10n::f(u"{0} matches"_s, {count}),
                                TextStyle::captionLargeSemibold, KitPalette::currentMuted, host);
    summary->setObjectName(u"searchSummary"_s);
    page->column()->addWidget(summary);

    QString previousKey;
    const qsizetype from = qsizetype(shown) * kHitsPerPage;
    // With 17 hits, page index 2 runs from 16 to min(17, 24) = 17 and holds a single card.
    const qsizetype to = qMin<qsizetype>(items.size(), from + kHitsPerPage);
    for (qsizetype i = from; i < to; ++i) {
        const DocSearchHit& hit = items.at(i);
        const QString key = meetingKey(hit);
        // Each page begins with a header, even when its first meeting continues from the page
        // before; the test on the first index also covers an empty key, which would equal the
        // initial previousKey. Only neighbours are compared, so the hits are grouped as far as the
        // response lists a meeting's hits together.
        if (i == from || key != previousKey)
            page->column()->addWidget(_meetingHeader(hit, perMeeting.value(key), host));
        previousKey = key;
        page->column()->addWidget(_hitCard(hit, host));
    }
    if (pages > 1)
        page->column()->addWidget(_pager(shown, pages, host));
    page->column()->addStretch(1);
    return page;
}

QWidget* DocumentSearchScreen::_meetingHeader(const DocSearchHit& hit, int count, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(u"searchMeetingHeader"_s);
    header->setProperty("meetingKey", meetingKey(hit));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(Space::xxs, Space::mdPlus, Space::xxs, Space::xxs);
    row->setSpacing(Space::md);
    row->addWidget(new AppIconView(
        AppIcon::eventNote, IconSize::medium, [] { return KitPalette::current().primary; }, header));
    auto* name = new KitText(hit.meetingName.isEmpty() ? L10n::t(u"Meeting"_s) : hit.meetingName,
                             TextStyle::bodyPlusBold, KitPalette::currentTitle, header);
    name->setObjectName(u"searchMeetingName"_s);
    name->setMaxLines(1);
    row->addWidget(name, 1);
    auto* pill = new AppPill(QString::number(count), KitPalette::current().primary, {}, header);
    pill->setObjectName(u"searchMeetingCount"_s);
    row->addWidget(pill);
    return header;
}

QWidget* DocumentSearchScreen::_hitCard(const DocSearchHit& hit, QWidget* parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);

    auto* first = new QHBoxLayout;
    first->setSpacing(Space::mdPlus);
    first->addWidget(FileTypeIcon::forName(hit.documentName, 24, content));
    auto* name = new KitText(hit.documentName.isEmpty() ? L10n::t(u"Document"_s) : hit.documentName,
                             TextStyle::bodySemibold, KitPalette::currentTitle, content);
    name->setObjectName(u"searchHitDocument"_s);
    name->setMaxLines(1);
    first->addWidget(name, 1);
    // A page number of 0 or less means no known page: the pill is left out, the button below says
    // just "Open", and openHit falls back to page 1.
    if (hit.pageNo > 0) {
        auto* page = new AppPill(L10n::f(u"p.{0}"_s, {QString::number(hit.pageNo)}),
                                 QColor(KitPalette::kBlue), {}, content);
        page->setObjectName(u"searchHitPage"_s);
        first->addWidget(page);
    }
    column->addLayout(first);

    const QList<DocSnippetSeg> segments = hit.snippetSegments();
    if (!segments.isEmpty()) {
        auto* snippet = new SnippetText(segments, kSnippetLines, content);
        snippet->setObjectName(u"searchHitSnippet"_s);
        column->addWidget(snippet);
    }

    auto* last = new QHBoxLayout;
    auto* kind = hit.isAttachment()
                     ? new AppPill(L10n::t(u"Attachment"_s), QColor(KitPalette::kPurple), {}, content)
                     : new AppPill(L10n::t(u"Pack"_s), KitPalette::current().muted, {}, content);
    kind->setObjectName(u"searchHitKind"_s);
    last->addWidget(kind);
    last->addStretch(1);
    QPushButton* open = KitButton::text(
        hit.pageNo >= 1 ? L10n::f(u"Open page {0}"_s, {QString::number(hit.pageNo)}) : L10n::t(u"Open"_s),
        content);
    open->setObjectName(u"searchHitOpen"_s);
    // The hit is captured by value, here and in the card's own tap handler, because the widgets
    // outlive the reference passed in: goToPage replaces cards, and a new search resets _shown.
    connect(open, &QPushButton::clicked, this, [this, hit] { openHit(hit); });
    last->addWidget(open);
    column->addLayout(last);

    auto* card = new AppListCard(
        content, [this, hit] { openHit(hit); }, AppListCard::kInsets, QMargins(0, 0, 0, Space::mdPlus),
        parent);
    card->setObjectName(u"searchHit"_s);
    return card;
}

QWidget* DocumentSearchScreen::_pager(int shown, int pages, QWidget* parent)
{
    auto* pager = new QWidget(parent);
    pager->setObjectName(u"searchPager"_s);
    auto* row = new QHBoxLayout(pager);
    row->setContentsMargins(0, Space::md, 0, 0);
    QPushButton* previous = KitButton::outlined(L10n::t(u"Previous"_s), pager);
    previous->setObjectName(u"searchPrevious"_s);
    previous->setEnabled(shown > 0);
    // Steps from the clamped index on display, not from _page, which may lie beyond the last page.
    // The buttons are disabled at both ends, so they never ask for -1 or for a page past the last.
    connect(previous, &QPushButton::clicked, this, [this, shown] { goToPage(shown - 1); });
    row->addWidget(previous);
    row->addStretch(1);
    auto* label =
        new KitText(L10n::f(u"Page {0} / {1}"_s, {QString::number(shown + 1), QString::number(pages)}),
                    TextStyle::labelSemibold, KitPalette::currentMuted, pager);
    label->setObjectName(u"searchPageLabel"_s);
    row->addWidget(label);
    row->addStretch(1);
    QPushButton* next = KitButton::outlined(L10n::t(u"Next"_s), pager);
    next->setObjectName(u"searchNext"_s);
    next->setEnabled(shown < pages - 1);
    connect(next, &QPushButton::clicked, this, [this, shown] { goToPage(shown + 1); });
    row->addWidget(next);
    return pager;
}

void DocumentSearchScreen::openHit(const DocSearchHit& hit)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    std::shared_ptr<DocSearchRepository> repository = _scope.read(docSearchRepositoryProvider);
    // Nothing is fetched here; the request starts when the loader is called. The lambda is no
    // coroutine itself but calls packOf, whose by-value parameters live in the coroutine's frame,
    // so a running request doesn't depend on the captures or on this screen.
    std::function<QCoro::Task<QByteArray>()> loader = [repository, meetingId = hit.meetingId,
                                                       sessionDayId = hit.sessionDayId] {
        return packOf(repository, meetingId, sessionDayId);
    };
    const QString title = hit.documentName.isEmpty() ? hit.meetingName : hit.documentName;
    // The viewer's pages count from 1, so a hit without a page number opens at the first.
    screenRegistry().pushOn(navigator,
                            PdfViewerRoute{title, std::move(loader), hit.pageNo < 1 ? 1 : int(hit.pageNo)});
}

} // namespace quorvel
