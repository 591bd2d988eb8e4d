/*
 * Builds the list page for review-room tasks and the card that shows one task. Values from
 * reviewRoomsProvider enter through _show, which keeps the latest in _value; _render then updates
 * the tab counts and hands that value to the frame's body, with _list as the builder of its
 * content. Tab, status and search changes write to _view and run _render again on the kept value,
 * without asking the provider. _list fills _shown and _ids, and openTask looks rooms up in _shown,
 * so it depends on what the last build listed.
 */
#include "features/review_rooms/ui/review_rooms_screen.h"

#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/text_style.h"
#include "features/review_rooms/review_room_status.h"
#include "features/review_rooms/review_rooms_providers.h"
#include "features/review_rooms/ui/review_room_detail_screen.h"
#include "features/review_rooms/ui/review_room_parts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QList<GuideStep> guideSteps()
{
    return {
        GuideStep{.title = L10n::t(u"Review Rooms"_s),
                  .body =
                      L10n::t(u"Documents shared with you for review, approval or sign-off. Use the tabs to "
                              "switch purpose; open a room to read the document."_s),
                  .targetKey = std::nullopt,
                  .icon = AppIcon::folder},
        GuideStep{.title = L10n::t(u"Record your decision"_s),
                  .body = L10n::t(u"Approve, request changes, or sign where required; your decision and "
                                  "comments are saved against the document."_s),
                  .targetKey = std::nullopt,
                  .icon = AppIcon::checkCircle},
    };
}

// The purpose is the key that selects a segment and is stored in _view; the label is still
// untranslated, as tabLabel translates it on each call.
struct PurposeTab {
    QString purpose;
    QString label;
};

const QList<PurposeTab>& purposeTabs()
{
    static const QList<PurposeTab> tabs{
        {u"ForReview"_s, u"Review"_s}, {u"ForApproval"_s, u"Approval"_s}, {u"ForSignOff"_s, u"Sign-off"_s}};
    return tabs;
}

QString tabLabel(const PurposeTab& tab, int count)
{
    // A count of 3 on the first tab gives "Review (3)" when the label has no translation.
    return L10n::f(u"{0} ({1})"_s, {L10n::t(tab.label), count});
}

} // namespace

ReviewRoomsScreen::ReviewRoomsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"reviewRoomsScreen"_s);
    QList<AppTab> tabs;
    // The counts start at 0 and are replaced by _render once tasks are loaded.
    for (const PurposeTab& tab : purposeTabs())
        tabs.append({tab.purpose, tabLabel(tab, 0)});
    _tabs = new AppSegmentedTabs(tabs, _view.purpose, [this](const QString& p) { selectPurpose(p); });
    _tabs->setObjectName(u"purposeTabs"_s);

    _search =
        new AppSearchField(L10n::t(u"Search review rooms"_s), [this](const QString& t) { setSearch(t); });
    _refresh = ListScreenFrame::newRefreshButton(nullptr);
    connect(_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, Space::lg, 0);
    searchLayout->setSpacing(Space::xs);
    searchLayout->addWidget(_search, 1);
    searchLayout->addWidget(_refresh);

    // The frame gets its reload as a callback that invalidates the provider, so new tasks come
    // back through the watch set up at the end of this constructor.
    _frame = new ListScreenFrame({.tabRows = {_tabs},
                                  .searchRow = searchRow,
                                  .reload = [this] { _scope.invalidate(reviewRoomsProvider); },
                                  .refreshOnF5 = true});
    // An empty chip value means no filter. It becomes "all" on the way into the view, and
    // setStatusFilter turns "all" back into an empty value for the chip.
    _statusChip = new AppFilterChip(
        AppIcon::tune, L10n::t(u"All statuses"_s), QString(), {u"pending"_s, u"inprogress"_s, u"completed"_s},
        [this](const QString& value) { setStatusFilter(value.isEmpty() ? u"all"_s : value); },
        [](const QString& value) {
            if (value == u"pending")
                return L10n::t(u"Pending"_s);
            if (value == u"inprogress")
                return L10n::t(u"In progress"_s);
            if (value == u"completed")
                return L10n::t(u"Completed"_s);
            return L10n::t(value);
        });
    _statusChip->setObjectName(u"statusChip"_s);
    _frame->setFilterChip(_statusChip);

    auto* page = new PageScaffold(L10n::t(u"Review Rooms"_s), _frame, {new GuideButton(&guideSteps)});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    // Must stay after the widgets are built: _show leads to _render, which uses _tabs and _frame,
    // and neither pointer has an initial value in the class.
    scope.watch(this, reviewRoomsProvider, &ReviewRoomsScreen::_show);
}

AsyncValueWidget* ReviewRoomsScreen::body() const
{
    return _frame->body();
}

void ReviewRoomsScreen::selectPurpose(const QString& purpose)
{
    _view.purpose = purpose;
    // Keeps the tabs in step when the purpose is set from code and not by a tap.
    _tabs->setSelected(purpose);
    _render();
}

void ReviewRoomsScreen::setStatusFilter(const QString& filter)
{
    _view.statusFilter = filter;
    _statusChip->setValue(filter == u"all" ? QString() : filter);
    _render();
}

void ReviewRoomsScreen::setSearch(const QString& text)
{
    // The view holds the search text trimmed and in lower case, so " Audit " is stored as "audit".
    _view.search = text.trimmed().toLower();
    _render();
}

void ReviewRoomsScreen::refresh()
{
    _frame->refresh();
}

bool ReviewRoomsScreen::openTask(const QString& roomId)
{
    // Only listed tasks are searched: a room that is loaded but hidden by the tab, status or
    // search gives false. If an id occurs twice, the first one opens.
    for (const ReviewRoomTask& task : std::as_const(_shown)) {
        if (task.roomId == roomId) {
            _open(task);
            return true;
        }
    }
    return false;
}

void ReviewRoomsScreen::_show(const AsyncValue<QList<ReviewRoomTask>>& value)
{
    // Kept so that a later filter change can render again without a new value from the provider.
    _value = value;
    _render();
}

void ReviewRoomsScreen::_render()
{
    // Null while there is no value to show, in which case each tab reads 0. The counts are taken
    // from all loaded tasks, not from the filtered _shown.
    const QList<ReviewRoomTask>* loaded = _value.valueOrNull();
    for (const PurposeTab& tab : purposeTabs()) {
        if (QAbstractButton* segment = _tabs->segment(tab.purpose))
            segment->setText(tabLabel(tab, loaded ? countFor(*loaded, tab.purpose) : 0));
    }
    // Cleared before the body gets the value, because _list appends to _ids, and because rooms of
    // an earlier list must not stay open to openTask when no new list is built.
    _ids.clear();
    _shown.clear();
    _frame->body()->setValue(_value, [this](const QList<ReviewRoomTask>& tasks) { return _list(tasks); });
}

QWidget* ReviewRoomsScreen::_list(const QList<ReviewRoomTask>& tasks)
{
    _shown = visibleTasks(tasks, _view);
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::xl, Space::md, Space::xl, Space::xxxl));
    QVBoxLayout* column = page->column();
    // With nothing to list, the message is the only content, since the loop below then adds no
    // card.
    if (_shown.isEmpty()) {
        column->addSpacing(kEmptyGap);
        auto* empty = new EmptyState(AppIcon::folder, L10n::t(u"No rooms in this view."_s));
        empty->setObjectName(u"reviewRoomsEmpty"_s);
        column->addWidget(empty);
    }
    for (const ReviewRoomTask& task : std::as_const(_shown)) {
        // The callback holds its own copy of the task, so a tap doesn't depend on _shown, which
        // the next render clears.
        column->addWidget(new ReviewRoomTaskCard(task, [this, task] { _open(task); }));
        _ids.append(task.roomId);
    }
    // Takes up the spare height so that a short list stays at the top.
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setContent(page);
    return scroll;
}

void ReviewRoomsScreen::_open(const ReviewRoomTask& task)
{
    // Without a navigator around this widget nothing opens, although openTask still returns true
    // for a listed room.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new ReviewRoomDetailScreen(_scope, task));
}

ReviewRoomTaskCard::ReviewRoomTaskCard(const ReviewRoomTask& task, std::function<void()> onTap,
                                       QWidget* parent)
    : QWidget(parent)
{
    // The room id is part of the object name, so a single card can be found among its siblings.
    setObjectName(u"reviewRoomCard_"_s + task.roomId);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);

    auto* top = new QHBoxLayout;
    top->setSpacing(Space::md);
    top->addWidget(new AppCardTitle(task.roomTitle), 1, Qt::AlignTop);
    _pill =
        new AppPill(review_room::statusLabel(task.reviewerStatus), reviewStatusColor(task.reviewerStatus));
    _pill->setObjectName(u"reviewRoomStatus"_s);
    top->addWidget(_pill, 0, Qt::AlignTop);
    column->addLayout(top);

    // The bar takes a fraction from 0 to 1: 45 percent gives 0.45, and an out-of-range 140 is cut
    // to 100 and gives 1.0. Dividing by 100.0 avoids integer division, which would turn 45 into 0.
    _bar = new RoomProgressBar(std::clamp(task.completionPercent, 0, 100) / 100.0);
    column->addWidget(_bar);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(Space::sm);
    // A function and not a fixed colour, so each call reads the palette that is current at that
    // moment.
    const auto muted = [] { return KitPalette::current().muted; };
    bottom->addWidget(new AppIconView(AppIcon::description, IconSize::small, muted));
    bottom->addWidget(new KitText(L10n::f(u"{0} docs"_s, {task.documentsCount}), TextStyle::caption, muted));
    bottom->addStretch(1);
    // Without a valid date no due line is added and _due stays empty, which is what dueText
    // reports.
    if (task.dueDate.isValid()) {
        const QString date = reviewRoomDate(task.dueDate);
        // Overdue is taken from the task's own flag; the date isn't compared with today here. The
        // same flag picks the wording, the weight and the colour, so the three agree.
        _due = task.isOverdue ? L10n::f(u"Overdue • {0}"_s, {date}) : L10n::f(u"Due {0}"_s, {date});
        auto* due = new KitText(
            _due,
            {.pixelSize = FontSize::caption, .weight = task.isOverdue ? QFont::DemiBold : QFont::Normal},
            task.isOverdue ? KitText::ColorFn([] { return QColor::fromRgb(KitPalette::kRed); })
                           : KitText::ColorFn(muted));
        due->setObjectName(u"reviewRoomDue"_s);
        bottom->addWidget(due);
    }
    bottom->addWidget(new AppIconView(AppIcon::chevronForward, IconSize::medium, muted));
    column->addLayout(bottom);

    // The callback is moved into the card, so onTap must not be used after this line.
    auto* card = new AppListCard(content, std::move(onTap));
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(card);
}

QString ReviewRoomTaskCard::pillText() const
{
    return _pill->text();
}

QColor ReviewRoomTaskCard::pillColor() const
{
    return _pill->color();
}

double ReviewRoomTaskCard::progress() const
{
    return _bar->fraction();
}

} // namespace quorvel
