#include "features/announcements/ui/announcements_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_navigator.h"
#include "features/announcements/announcement_filters.h"
#include "features/announcements/announcements_providers.h"
#include "features/announcements/ui/announcement_detail_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

AnnouncementsScreen::AnnouncementsScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"announcementsScreen"_s);
    _tabs = new AppSegmentedTabs(
        {{u"current"_s, L10n::t(u"Current"_s)},
         {u"archived"_s, L10n::t(u"Archived"_s)},
         {u"all"_s, L10n::t(u"All"_s)}},
        _status, [this](const QString& status) { selectStatus(status); }, AppSegmentedTabs::kFirstRowInsets,
        this);
    _search = new AppSearchField(
        L10n::t(u"Search announcements"_s), [this](const QString& text) { setSearchText(text); }, {},
        AppSearchField::kInsets, this);
    _frame = new ListScreenFrame({.tabRows = {_tabs},
                                  .searchRow = _search,
                                  .reload = [this] { _scope.invalidate(announcementsProvider(_status)); },
                                  .refreshOnF5 = true},
                                 this);
    _frame->body()->setObjectName(u"announcementsBody"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_frame);
    _watchStatus();
}

AppFilterChip* AnnouncementsScreen::groupChip() const
{
    return _frame->filterChip();
}

AsyncValueWidget* AnnouncementsScreen::body() const
{
    return _frame->body();
}

void AnnouncementsScreen::_watchStatus()
{
    // The status no longer watched drops its value, so coming back to it loads it again.
    delete _subscription.data();
    _loaded = false;
    _items.clear();
    _subscription = _scope.watch(this, announcementsProvider(_status), &AnnouncementsScreen::_show);
}

void AnnouncementsScreen::_show(const AsyncValue<AnnouncementsResponse>& value)
{
    // A failed reload keeps its old data for the frame, but no list is at hand for the filters.
    _loaded = value.hasValue() && !value.hasError();
    _items = _loaded ? value.value().items : QList<AnnouncementItem>();
    _frame->body()->setValue(value, [this](const AnnouncementsResponse&) { return _frame->newListPage(); });
    _rebuild();
}

void AnnouncementsScreen::_rebuild()
{
    _groups = announcement_filters::groups(_items);
    // A group that is gone (or while nothing is loaded) is cleared before the list is built.
    if (!_group.isEmpty() && !_groups.contains(_group))
        _group.clear();
    _shown = announcement_filters::filtered(_items, _group, _searchText);
    _rebuildChip();
    _fillList();
}

void AnnouncementsScreen::_rebuildChip()
{
    AppFilterChip* chip = nullptr;
    if (!_groups.isEmpty()) {
        chip = new AppFilterChip(AppIcon::group, L10n::t(u"All groups"_s), _group, _groups,
                                 [this](const QString& g) { setGroup(g); });
        chip->setObjectName(u"announcementGroupChip"_s);
    }
    _frame->setFilterChip(chip);
}

void AnnouncementsScreen::_fillList()
{
    QVBoxLayout* layout = _loaded ? _frame->clearedList() : nullptr;
    if (!layout)
        return;
    if (_shown.isEmpty()) {
        layout->addStretch(1);
        auto* empty = new EmptyState(
            AppIcon::broadcast, _searchText.isEmpty() ? L10n::t(u"No announcements found."_s)
                                                      : L10n::t(u"No announcements match your search."_s));
        empty->setObjectName(u"announcementsEmpty"_s);
        layout->addWidget(empty);
        layout->addStretch(2);
        return;
    }
    for (const AnnouncementItem& item : std::as_const(_shown))
        layout->addWidget(_card(item));
    layout->addStretch(1);
}

QWidget* AnnouncementsScreen::_card(const AnnouncementItem& item)
{
    const QColor orange = QColor::fromRgba(KitPalette::kAmber);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AppIconBadge(AppIcon::broadcast, item.isNew ? orange : QColor(0x00, 0x78, 0xAE)), 0,
                   Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    row->addLayout(lines, 1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(new AppCardTitle(item.subject), 1);
    if (item.isNew)
        titleRow->addWidget(new AppPill(L10n::t(u"NEW"_s), orange, AppPill::kAfterElement), 0, Qt::AlignTop);
    lines->addLayout(titleRow);
    if (!item.groupLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::group, item.groupLabel));
    if (!item.publishedLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::schedule, item.publishedLabel));
    const QString preview = announcement_filters::preview(item);
    if (!preview.isEmpty()) {
        auto* text = new KitText(preview, {.pixelSize = 14}, [] { return KitPalette::current().muted; });
        text->setMaxLines(2);
        text->setObjectName(u"announcementPreview"_s);
        lines->addWidget(text);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    if (!item.attachments.isEmpty()) {
        auto* files =
            new AppInfoRow(AppIcon::description, L10n::f(u"{0} attachment(s)"_s, {item.attachments.size()}));
        files->setObjectName(u"announcementAttachmentCount"_s);
        bottom->addWidget(files);
    }
    bottom->addStretch(1);
    bottom->addWidget(new KitText(L10n::t(u"Read more"_s), {.pixelSize = 13, .weight = QFont::DemiBold},
                                  [] { return KitPalette::current().primary; }),
                      0, Qt::AlignVCenter);
    bottom->addWidget(
        new AppIconView(AppIcon::chevronForward, 18, [] { return KitPalette::current().primary; }), 0,
        Qt::AlignVCenter);
    lines->addLayout(bottom);
    auto* card = new AppListCard(content, [this, item] { open(item); });
    card->setObjectName(u"announcementCard_"_s + item.id);
    return card;
}

void AnnouncementsScreen::selectStatus(const QString& status)
{
    _tabs->setSelected(status);
    if (status == _status)
        return;
    _status = status;
    _watchStatus();
}

void AnnouncementsScreen::setSearchText(const QString& text)
{
    const QString search = text.trimmed().toLower();
    if (search == _searchText)
        return;
    _searchText = search;
    _rebuild();
}

void AnnouncementsScreen::setGroup(const QString& group)
{
    _group = group;
    _rebuild();
}

void AnnouncementsScreen::refresh()
{
    _frame->refresh();
}

void AnnouncementsScreen::open(const AnnouncementItem& item)
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new AnnouncementDetailScreen(_scope, item));
}

} // namespace quorvel
