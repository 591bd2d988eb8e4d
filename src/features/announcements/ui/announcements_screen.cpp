/*
 * Shows the announcements of one tab at a time as cards. _watchStatus subscribes to the provider
 * of the chosen tab, and _show takes each value, keeps its items in _items and passes the value on
 * to showList. The hooks then work from that member: applyFilters writes the matching items to
 * _shown, which addCards draws, so filtering has to come before drawing. Tapping a card pushes a
 * detail page.
 */
#include "features/announcements/ui/announcements_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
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
#include "core/widgets/text_style.h"
#include "features/announcements/announcement_filters.h"
#include "features/announcements/announcements_providers.h"
#include "features/announcements/ui/announcement_detail_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

// Each tab pairs a fixed key with a translated label. The key is what selects the provider, so it
// must stay the same in every language.
AnnouncementsScreen::AnnouncementsScreen(ProviderScope& scope, QWidget* parent)
    : TabbedListScreen({.tabs = {{u"current"_s, L10n::t(u"Current"_s)},
                                 {u"archived"_s, L10n::t(u"Archived"_s)},
                                 {u"all"_s, L10n::t(u"All"_s)}},
                        .tab = u"current"_s,
                        .searchHint = L10n::t(u"Search announcements"_s),
                        .filterGlyph = AppIcon::group,
                        .filterAllLabel = L10n::t(u"All groups"_s),
                        .filterChipName = u"announcementGroupChip"_s},
                       parent)
    , _scope(scope)
{
    setObjectName(u"announcementsScreen"_s);
    body()->setObjectName(u"announcementsBody"_s);
    // Runs last because it reads tab() and _scope, which the initialiser list has set up by now.
    _watchStatus();
}

void AnnouncementsScreen::reload()
{
    // Touches only the provider of the tab on show. The subscription is kept, not made again.
    _scope.invalidate(announcementsProvider(tab()));
}

void AnnouncementsScreen::tabChosen(bool changed)
{
    // Choosing the tab already on show keeps its subscription and items.
    if (changed)
        _watchStatus();
}

void AnnouncementsScreen::_watchStatus()
{
    // The status no longer watched drops its value, so coming back to it loads it again.
    delete _subscription.data();
    // Clears what the previous tab loaded, so its items are not listed under the new one. On the
    // first call, from the constructor, there is no subscription yet and deleting null does
    // nothing.
    forgetList();
    _items.clear();
    // Comes after the clearing, since a value delivered during this call would otherwise be wiped.
    _subscription = _scope.watch(this, announcementsProvider(tab()), &AnnouncementsScreen::_show);
}

void AnnouncementsScreen::_show(const AsyncValue<AnnouncementsResponse>& value)
{
    // Set before showList, because the hooks read _items. A value that holds no list empties it,
    // and value() is not called then.
    _items = holdsList(value) ? value.value().items : QList<AnnouncementItem>();
    showList(value);
}

QStringList AnnouncementsScreen::optionsOfItems() const
{
    // Taken from the unfiltered items, so picking one group does not remove the others from the
    // choice.
    return announcement_filters::groups(_items);
}

qsizetype AnnouncementsScreen::applyFilters()
{
    // Starts from _items each time, not from the last result, so loosening a filter brings items
    // back.
    _shown = announcement_filters::filtered(_items, filter(), searchText());
    return _shown.size();
}

void AnnouncementsScreen::addEmptyState(QVBoxLayout* layout)
{
    // The stretches 1 and 2 place the message above the middle: of 300 spare pixels, 100 go above
    // and 200 below.
    layout->addStretch(1);
    auto* empty = new EmptyState(AppIcon::broadcast, searchText().isEmpty()
                                                         ? L10n::t(u"No announcements found."_s)
                                                         : L10n::t(u"No announcements match your search."_s));
    empty->setObjectName(u"announcementsEmpty"_s);
    layout->addWidget(empty);
    layout->addStretch(2);
}

void AnnouncementsScreen::addCards(QVBoxLayout* layout)
{
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const AnnouncementItem& item : std::as_const(_shown))
        layout->addWidget(_card(item));
}

QWidget* AnnouncementsScreen::_card(const AnnouncementItem& item)
{
    const QColor orange = QColor::fromRgba(KitPalette::kAmber);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    row->addWidget(
        new AppIconBadge(AppIcon::broadcast, item.isNew ? orange : QColor::fromRgba(KitPalette::kBlue)), 0,
        Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::sm);
    row->addLayout(lines, 1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(new AppCardTitle(item.subject), 1);
    if (item.isNew)
        titleRow->addWidget(new AppPill(L10n::t(u"NEW"_s), orange, AppPill::kAfterElement), 0, Qt::AlignTop);
    // The title and pill have no parent widget until here. Joining lines, which already belongs to
    // content's layout, hands them to content.
    lines->addLayout(titleRow);
    if (!item.groupLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::group, item.groupLabel));
    if (!item.publishedLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::schedule, item.publishedLabel));
    const QString preview = announcement_filters::preview(item);
    if (!preview.isEmpty()) {
        // The colour is a function that reads the palette when called, unlike the badge colours,
        // which are fixed when the card is built.
        auto* text = new KitText(preview, TextStyle::body, [] { return KitPalette::current().muted; });
        text->setMaxLines(2);
        text->setObjectName(u"announcementPreview"_s);
        lines->addWidget(text);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(Space::sm);
    if (!item.attachments.isEmpty()) {
        auto* files =
            new AppInfoRow(AppIcon::description, L10n::f(u"{0} attachment(s)"_s, {item.attachments.size()}));
        files->setObjectName(u"announcementAttachmentCount"_s);
        bottom->addWidget(files);
    }
    // Pushes the link and chevron to the far end, with or without an attachment count before them.
    bottom->addStretch(1);
    bottom->addWidget(new KitText(L10n::t(u"Read more"_s), TextStyle::labelSemibold,
                                  [] { return KitPalette::current().primary; }),
                      0, Qt::AlignVCenter);
    bottom->addWidget(new AppIconView(AppIcon::chevronForward, IconSize::medium,
                                      [] { return KitPalette::current().primary; }),
                      0, Qt::AlignVCenter);
    lines->addLayout(bottom);
    // Captures a copy of the item: the reference points into _shown, which applyFilters may
    // replace while the card still exists.
    auto* card = new AppListCard(content, [this, item] { open(item); });
    card->setObjectName(u"announcementCard_"_s + item.id);
    return card;
}

void AnnouncementsScreen::open(const AnnouncementItem& item)
{
    // Without a navigator a tap does nothing, and no page is created that nobody would own.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new AnnouncementDetailScreen(_scope, item));
}

} // namespace quorvel
