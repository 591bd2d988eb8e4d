/*
 * Shows the review inbox and keeps its list in step with the chosen tab, status and search text.
 * Each of these is stored in a member first, and every load goes through _load(), which copies the
 * members, shows the spinner, asks the repository and then writes the tasks or the error flag.
 * _render() only reads that state and replaces the whole body under the fixed controls. Task pages
 * opened from a card start another load when they are destroyed.
 */
#include "features/meetings/ui/agenda_review_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/meetings/agenda_review_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/ui/agenda_review_colors.h"
#include "features/meetings/ui/agenda_review_task_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kAgendaReviewEmptyGap = 120;

// Held to one line, so a long place or submitter name cannot make a card taller.
KitText* smallMuted(const QString& text, QWidget* parent)
{
    auto* line = new KitText(
        text, TextStyle::caption, [] { return KitPalette::current().muted; }, parent);
    line->setMaxLines(1);
    return line;
}

} // namespace

AgendaReviewScreen::AgendaReviewScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _scopeKey(QString::fromLatin1(agenda_review::kReviewerScope))
{
    ReloadKey::install(this, [this] { spawn(refresh()); });
    setObjectName(u"agendaReviewScreen"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The scope words are the keys that reach selectScope() and the repository; only the labels
    // are translated.
    _tabs = new AppSegmentedTabs(
        {{QString::fromLatin1(agenda_review::kReviewerScope), L10n::t(u"To review"_s)},
         {QString::fromLatin1(agenda_review::kOrganiserScope), L10n::t(u"My submissions"_s)}},
        _scopeKey, [this](const QString& key) { selectScope(key); });
    column->addWidget(_tabs);
    _chip = new AppFilterChip(
        AppIcon::flag, L10n::t(u"All statuses"_s), _status, agenda_review::statusFilterWords(),
        [this](const QString& word) { chooseStatus(word); }, &AgendaReviewScreenColors::statusLabel);
    _chip->setObjectName(u"statusChip"_s);
    column->addWidget(new AppFilterBar({_chip}));

    auto* searchRow = new QWidget;
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, Space::lg, 0);
    searchLine->setSpacing(0);
    _search = new AppSearchField(
        L10n::t(u"Search meetings"_s), [this](const QString& text) { setSearchText(text); },
        [this](const QString& text) {
            // Stored again on Enter, so the load reads the submitted text whether or not the
            // typing callback ran before.
            setSearchText(text);
            submitSearch();
        });
    searchLine->addWidget(_search, 1);
    // Pull-down refresh of a touch list, as a button on the desktop.
    QPushButton* refreshButton = detail_parts::refreshButton(searchRow);
    connect(refreshButton, &QPushButton::clicked, this, [this] { spawn(this->refresh()); });
    _refresh = refreshButton;
    searchLine->addWidget(refreshButton, 0, Qt::AlignBottom);
    column->addWidget(searchRow);

    auto* bodyHolder = new QWidget;
    _bodyLayout = new QVBoxLayout(bodyHolder);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder, 1);

    auto* page = new PageScaffold(L10n::t(u"Agenda Review"_s), content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    // Needs _bodyLayout, and _loading starts as true, so this first body is the spinner.
    _render();
    spawn(_load());
}

void AgendaReviewScreen::selectScope(const QString& scope)
{
    // Set before _load(), which copies the scope when it starts; the tab is marked here too, so a
    // call from code shows the same selection as a tap.
    _scopeKey = scope;
    _tabs->setSelected(scope);
    spawn(_load());
}

void AgendaReviewScreen::chooseStatus(const QString& status)
{
    _status = status;
    _chip->setValue(status);
    spawn(_load());
}

void AgendaReviewScreen::setSearchText(const QString& text)
{
    _searchText = text;
}

void AgendaReviewScreen::submitSearch()
{
    spawn(_load());
}

QCoro::Task<> AgendaReviewScreen::refresh()
{
    co_await _load();
}

// Example: load 1 for "To review" is still waiting when a tab tap starts load 2, so _latestLoad is
// 2. If answer 2 comes first it is shown; answer 1 then finds 1 != 2 and is dropped, leaving the
// list, the error flag and the spinner to load 2. An exception from the request becomes the error
// flag, so code awaiting refresh() does not see it.
QCoro::Task<> AgendaReviewScreen::_load()
{
    const QPointer<AgendaReviewScreen> self(this);
    const quint64 load = ++_latestLoad;
    _loading = true;
    _render();
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    // Copied before the wait: the user may change the members while the request runs, and the
    // widget may be gone by the time it ends.
    const QString q = _searchText;
    const QString scope = _scopeKey;
    const QString status = _status;
    QList<ReviewTask> tasks;
    bool failed = false;
    try {
        tasks = co_await repository->fetchReviewTasks(q, scope, status);
    } catch (...) {
        failed = true;
    }
    // self is tested first, because reading _latestLoad needs a living widget.
    if (!self || load != _latestLoad)
        co_return;
    // A failure empties the list, so _render() shows the error view and not tasks from an earlier
    // load.
    _tasks = failed ? QList<ReviewTask>() : tasks;
    _error = failed;
    _loading = false;
    _render();
}

void AgendaReviewScreen::_render()
{
    QWidget* next = nullptr;
    if (_loading) {
        next = new QWidget;
        next->setObjectName(u"reviewLoading"_s);
        auto* centre = new QVBoxLayout(next);
        centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    } else {
        auto* page =
            new CenteredColumn(ContentWidth::reading, QMargins(Space::xl, Space::md, Space::xl, Space::xxxl));
        QVBoxLayout* list = page->column();
        if (_tasks.isEmpty()) {
            list->addSpacing(kAgendaReviewEmptyGap);
            // An error and an empty inbox share this view and differ in icon and text; _tasks is
            // empty in both cases.
            auto* empty = new EmptyState(_error ? AppIcon::cloudOff : AppIcon::checkCircle,
                                         agenda_review::emptyText(_scopeKey, _error));
            empty->setObjectName(u"reviewEmpty"_s);
            list->addWidget(empty);
        }
        for (const ReviewTask& task : std::as_const(_tasks))
            list->addWidget(_card(task));
        list->addStretch(1);
        auto* scroll = new KitScrollArea;
        scroll->setObjectName(u"reviewList"_s);
        scroll->setContent(page);
        next = scroll;
    }
    // The old body is hidden at once, so it takes no room beside the new one while it waits for
    // deletion. Deleting it directly could destroy a widget that is still handling an event.
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    _body = next;
    _bodyLayout->addWidget(next);
}

QWidget* AgendaReviewScreen::_card(const ReviewTask& task)
{
    auto* card = new TapCard;
    card->setObjectName(u"reviewTaskCard"_s);
    card->setProperty("meetingId", task.meetingId);
    card->setText(task.meetingTitle);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    column->setSpacing(Space::md);

    auto* head = new QHBoxLayout;
    head->setSpacing(Space::md);
    auto* title = new KitText(
        task.meetingTitle, TextStyle::bodyLargeBold, [] { return KitPalette::current().title; }, card);
    title->setMaxLines(2);
    head->addWidget(title, 1);
    auto* status = new AppPill(AgendaReviewScreenColors::statusLabel(task.status),
                               AgendaReviewScreenColors::statusColor(task.status), {}, card);
    status->setObjectName(u"statusPill"_s);
    head->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(head);

    // An empty place leaves out the whole row, icon included.
    const QString place = agenda_review::placeLine(task);
    if (!place.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::sm);
        row->addWidget(new AppIconView(
            AppIcon::business, IconSize::small, [] { return KitPalette::current().muted; }, card));
        KitText* line = smallMuted(place, card);
        line->setObjectName(u"placeLine"_s);
        row->addWidget(line, 1);
        column->addLayout(row);
    }

    auto* pills = new QHBoxLayout;
    pills->setSpacing(Space::sm);
    auto* version =
        new AppPill(u"v"_s + QString::number(task.packVersion), KitPalette::current().muted, {}, card);
    version->setObjectName(u"versionPill"_s);
    pills->addWidget(version);
    // At most one of these pills joins the version: a call to act, the user's own decision, or
    // neither.
    switch (agenda_review::cardPill(task)) {
    case agenda_review::CardPill::actionNeeded: {
        auto* pill = new AppPill(L10n::t(u"Action needed"_s), AgendaReviewScreenColors::kInReview, {}, card);
        pill->setObjectName(u"actionNeededPill"_s);
        pills->addWidget(pill);
        break;
    }
    case agenda_review::CardPill::decision: {
        // A decision uses the same words as a status, so "Rejected" gives the same label and red
        // in both pills.
        auto* pill = new AppPill(AgendaReviewScreenColors::statusLabel(task.myDecision),
                                 AgendaReviewScreenColors::statusColor(task.myDecision), {}, card);
        pill->setObjectName(u"decisionPill"_s);
        pills->addWidget(pill);
        break;
    }
    case agenda_review::CardPill::none:
        break;
    }
    pills->addStretch(1);
    if (!task.submittedByName.isEmpty()) {
        KitText* by = smallMuted(L10n::f(u"by {0}"_s, {task.submittedByName}), card);
        by->setObjectName(u"submittedBy"_s);
        pills->addWidget(by);
    }
    column->addLayout(pills);
    // The task is captured by copy, because the next load replaces _tasks while this card may
    // still exist.
    connect(card, &QAbstractButton::clicked, this, [this, task] { openTask(task); });
    return card;
}

void AgendaReviewScreen::openTask(const ReviewTask& task)
{
    // Checked before the page is created, so without a navigator there is no ownerless widget left
    // behind.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    auto* page = new AgendaReviewTaskScreen(_scope, task);
    const QPointer<AgendaReviewScreen> self(this);
    // Runs when the page is destroyed, however it was closed. The inbox is the connection's
    // context, so nothing is called after its end; self also covers a teardown in which both go
    // together.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            spawn(self->_load());
    });
    navigator->push(page);
}

QString AgendaReviewScreen::emptyMessage() const
{
    // The spinner and a filled list hold no such child, so both give an empty string.
    auto* empty = _body ? _body->findChild<EmptyState*>(u"reviewEmpty"_s) : nullptr;
    return empty ? empty->message() : QString();
}

QList<TapCard*> AgendaReviewScreen::cards() const
{
    // Searches the current body only, so cards of a replaced body awaiting deletion are not
    // returned.
    return _body ? _body->findChildren<TapCard*>(u"reviewTaskCard"_s) : QList<TapCard*>();
}

} // namespace quorvel
