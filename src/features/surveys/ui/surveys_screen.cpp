/*
 * Lists the member's surveys as cards and opens the matching page on a tap. The watched provider
 * delivers to _show, which keeps the items and passes the state to the base class, where tabs,
 * filter and search live. The overrides then work in steps: applyFilters narrows _items to _shown,
 * and addCards builds one card for each survey in _shown. Each card holds a copy of its survey and
 * hands it to open, which picks the results or the answering page.
 */
#include "features/surveys/ui/surveys_screen.h"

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
#include "features/surveys/survey_figures.h"
#include "features/surveys/surveys_providers.h"
#include "features/surveys/ui/survey_bar.h"
#include "features/surveys/ui/survey_results_screen.h"
#include "features/surveys/ui/survey_take_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSurveysEmptyTop = 120;
constexpr int kCardBarHeight = 6;

QColor green()
{
    return QColor::fromRgba(KitPalette::kGreen);
}

} // namespace

// The tab keys, not their translated labels, are what tab() hands to the filter, so they must stay
// the ones survey_figures::filtered knows.
SurveysScreen::SurveysScreen(ProviderScope& scope, QWidget* parent)
    : TabbedListScreen({.tabs = {{u"active"_s, L10n::t(u"Active"_s)},
                                 {u"completed"_s, L10n::t(u"Completed"_s)},
                                 {u"all"_s, L10n::t(u"All"_s)}},
                        .tab = u"active"_s,
                        .searchHint = L10n::t(u"Search surveys"_s),
                        .filterGlyph = AppIcon::folder,
                        .filterAllLabel = L10n::t(u"All workspaces"_s),
                        .filterChipName = u"surveyWorkspaceChip"_s},
                       parent)
    , _scope(scope)
{
    setObjectName(u"surveysScreen"_s);
    body()->setObjectName(u"surveysBody"_s);
    // Registered after the base class and the body's name are set up, since _show passes its state
    // on to the base class.
    scope.watch(this, surveysProvider, &SurveysScreen::_show);
}

// Drops the cached list; what follows reaches the screen through the watch on the same provider.
void SurveysScreen::reload()
{
    _scope.invalidate(surveysProvider);
}

void SurveysScreen::_show(const AsyncValue<SurveysResponse>& value)
{
    // Set before showList, because optionsOfItems and applyFilters read _items. A state that holds
    // no list empties it, so cards of an earlier load are not filtered again.
    _items = holdsList(value) ? value.value().items : QList<SurveyItem>();
    showList(value);
}

// Built from all items and not from the filtered ones, so picking one workspace does not remove
// the others from the choice.
QStringList SurveysScreen::optionsOfItems() const
{
    return survey_figures::workspaceOptions(_items);
}

// Must run before addCards, which reads _shown. The returned count tells the base class how many
// surveys are left.
qsizetype SurveysScreen::applyFilters()
{
    _shown = survey_figures::filtered(_items, tab(), filter(), searchText());
    return _shown.size();
}

// The wording depends on the search text alone: an empty tab or workspace without a search reads
// "No surveys found."
void SurveysScreen::addEmptyState(QVBoxLayout* layout)
{
    layout->addSpacing(kSurveysEmptyTop);
    auto* empty = new EmptyState(AppIcon::checklist, searchText().isEmpty()
                                                         ? L10n::t(u"No surveys found."_s)
                                                         : L10n::t(u"No surveys match your search."_s));
    empty->setObjectName(u"surveysEmpty"_s);
    layout->addWidget(empty);
    layout->addStretch(1);
}

// Keeps the order that applyFilters left in _shown.
void SurveysScreen::addCards(QVBoxLayout* layout)
{
    for (const SurveyItem& item : std::as_const(_shown))
        layout->addWidget(_card(item));
}

// Builds the card from the survey's fields; optional lines are left out when their data is empty.
QWidget* SurveysScreen::_card(const SurveyItem& item)
{
    const KitPalette& palette = KitPalette::current();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    auto* badge = new AppIconBadge(item.isCompleted ? AppIcon::checkCircle : AppIcon::checklist,
                                   item.isCompleted ? green() : palette.primary);
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::sm);
    row->addLayout(lines, 1);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(new AppCardTitle(item.title), 1);
    // The two pills are independent, so a survey that is completed but not published shows both.
    if (!item.published)
        titleRow->addWidget(new AppPill(L10n::t(u"Unpublished"_s), QColor::fromRgba(KitPalette::kAmber),
                                        AppPill::kAfterElement),
                            0, Qt::AlignTop);
    if (item.isCompleted)
        titleRow->addWidget(new AppPill(L10n::t(u"Completed"_s), green(), AppPill::kAfterElement), 0,
                            Qt::AlignTop);
    lines->addLayout(titleRow);
    if (!item.workspaceLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::folder, item.workspaceLabel));
    if (!item.dueDateLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::calendar, L10n::f(u"Due {0}"_s, {item.dueDateLabel})));
    // Without participants there is no ratio to draw, so the bar is left out. The counts below
    // still appear, for example as "0 / 0 responses".
    if (item.participantCount >= 1) {
        auto* bar =
            new SurveyBar(survey_figures::fill(item.responseCount, item.participantCount), kCardBarHeight);
        bar->setObjectName(u"surveyCardBar"_s);
        lines->addWidget(bar);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(Space::md);
    auto* counts = new AppInfoRow(
        AppIcon::group, L10n::f(u"{0} / {1} responses"_s, {item.responseCount, item.participantCount}));
    counts->setObjectName(u"surveyCardCounts"_s);
    bottom->addWidget(counts, 1);
    // Being an organiser is tested first, as in open, so the words match the page the tap leads
    // to. An organiser's completed survey reads "View results", not "View response".
    const QString action = item.isOrganizer   ? L10n::t(u"View results"_s)
                           : item.isCompleted ? L10n::t(u"View response"_s)
                                              : L10n::t(u"Take survey"_s);
    auto* actionText =
        new KitText(action, TextStyle::labelSemibold, [] { return KitPalette::current().primary; });
    actionText->setObjectName(u"surveyCardAction"_s);
    bottom->addWidget(actionText, 0, Qt::AlignVCenter);
    auto* chevron = new AppIconView(AppIcon::chevronForward, IconSize::medium,
                                    [] { return KitPalette::current().primary; });
    bottom->addWidget(chevron, 0, Qt::AlignVCenter);
    lines->addLayout(bottom);

    // The survey is captured by copy, because _shown is replaced by the next filter run while the
    // card may still be there.
    auto* card = new AppListCard(content, [this, item] { open(item); });
    card->setObjectName(u"surveyCard_"_s + item.id);
    return card;
}

// Without a navigator above the screen nothing happens. Completion plays no part here: a completed
// survey also opens the answering page, which decides by itself whether it can be changed.
void SurveysScreen::open(const SurveyItem& item)
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    if (item.isOrganizer)
        navigator->push(new SurveyResultsScreen(_scope, item.id, item.title));
    else
        navigator->push(new SurveyTakeScreen(_scope, item.id, item.title));
}

} // namespace quorvel
