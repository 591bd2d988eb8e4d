/*
 * Lets the member pick one workspace, or all of them, and goes on to the home route. Four watched
 * providers feed it: the session for the greeting, the workspaces, their companies for grouping
 * and the meetings for the counts. The callbacks call _render, which sets the texts and ends in
 * _renderBody; that swaps the area below the search field for an error card, a spinner, a notice
 * or the grouped rows. Typing in the search goes straight to _renderBody. A tap on a card ends in
 * choose, which stores the selection before it navigates.
 */
#include "features/workspaces/ui/workspace_select_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_theme_data.h"
#include "core/util/app_assets.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/logo_image.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/meetings_providers.h"
#include "features/organisation/organisation_providers.h"
#include "features/workspaces/workspace_picker.h"
#include "router/app_router.h"
#include "router/route_paths.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/workspaces_providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

namespace picker = workspace_picker;

constexpr int kPagePadding = Space::xxl;
constexpr int kHeroIcon = 40;
// Share of brightness taken off towards the far corner of an avatar.
constexpr double kGradientDarken = 0.22;
// The product's name is a constant in both languages.
const QString kProductName = u"Quorvel"_s;

// One is a sentence of its own, because the plural text with a number put in would read wrongly.
QString upcomingMeetings(int count)
{
    return count == 1 ? L10n::t(u"1 upcoming meeting"_s) : L10n::f(u"{0} upcoming meetings"_s, {count});
}

// The initial of a workspace on a diagonal gradient of its colour.
void paintInitial(QPainter& painter, const QRect& rect, const WorkspaceItem& workspace)
{
    // The colour comes from a seed taken from the workspace and not from its place in the list, so
    // searching or regrouping does not recolour it.
    const QColor from = QColor::fromRgba(picker::avatarColor(picker::avatarSeed(workspace)));
    QColor to = from;
    // Each channel keeps 78 % of its value, which darkens the colour without shifting its hue: a
    // red of 0.50 ends at 0.39.
    to.setRedF(from.redF() * (1 - kGradientDarken));
    to.setGreenF(from.greenF() * (1 - kGradientDarken));
    to.setBlueF(from.blueF() * (1 - kGradientDarken));
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(rect, gradient);
    QFont font = painter.font();
    // Two fifths of the height in whole pixels, so the letter scales with the avatar. A height of
    // 44 gives 88 / 5 = 17.
    font.setPixelSize(rect.height() * 2 / 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, picker::avatarInitial(workspace));
}

// Builds one tappable row. The children are parented to the row, so they go with it when the body
// is replaced. A count of 0 leaves the meetings line out.
QWidget* workspaceRow(ProviderScope& scope, WorkspaceSelectScreen* screen, const WorkspaceItem& w, int count,
                      QWidget* parent)
{
    auto* row = new TapCard(TapCard::Look::card, parent);
    row->setObjectName(u"workspaceRow"_s);
    row->setProperty("workspaceName", w.name);
    // Qt reports a button's text as its accessible name, while the visible label is a separate
    // child.
    row->setText(w.label());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    line->setSpacing(Space::lg);
    // The painter function draws the initial for the logo widget. It holds a copy of the
    // workspace, because w is a reference that need not live as long as the row.
    auto* avatar = new LogoImage(
        scope, workspaceLogoProvider, w.logoPathFor(AppTheme::isDark()), WorkspaceSelectScreen::kAvatarSize,
        [w](QPainter& p, const QRect& r) { paintInitial(p, r, w); }, row);
    avatar->setObjectName(u"workspaceAvatar"_s);
    avatar->setCornerRadius(12);
    avatar->setTint(KitPalette::tint(KitPalette::current().primary, 0.10));
    line->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxsPlus);
    KitText* label = new KitText(w.label(), TextStyle::bodyLargeSemibold, KitPalette::currentTitle, row);
    label->setMaxLines(1);
    texts->addWidget(label);
    if (count > 0) {
        auto* meetings = new QHBoxLayout;
        meetings->setSpacing(Space::sm);
        const auto accent = [] { return KitPalette::current().primary; };
        meetings->addWidget(new AppIconView(AppIcon::eventNote, IconSize::tinyPlus, accent, row));
        KitText* countText = new KitText(upcomingMeetings(count), TextStyle::captionLarge, accent, row);
        countText->setObjectName(u"workspaceMeetingCount"_s);
        meetings->addWidget(countText, 1);
        texts->addLayout(meetings);
    }
    line->addLayout(texts, 1);
    line->addWidget(new AppIconView(AppIcon::chevronForward, IconSize::action, KitPalette::currentMuted, row),
                    0, Qt::AlignVCenter);
    // The label is for display; the selection works with the name. It is copied into the closure,
    // and the screen as context ends the connection if the screen goes first.
    QObject::connect(row, &QAbstractButton::clicked, screen,
                     [screen, name = w.name] { screen->choose(name); });
    return row;
}

// Builds the heading above a group of rows: the company's logo and name, or a general icon with
// "Other workspaces" when the entry has no company.
QWidget* groupHeader(ProviderScope& scope, const std::optional<CompanyBranding>& company, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(u"companyHeader"_s);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(Space::xs, Space::lg, Space::xs, Space::xs);
    line->setSpacing(Space::mdPlus);
    const auto accent = [] { return KitPalette::current().primary; };
    QString title;
    if (company) {
        const QString address = company->hasLogo ? company->logoUrl : QString();
        auto* logo = new LogoImage(
            scope, workspaceLogoProvider, address, 28,
            [](QPainter& p, const QRect& r) {
                // Leaves 3 pixels free on each side, so the icon takes 22 of the 28 pixels.
                AppIcon::paint(p, QRectF(r).adjusted(3, 3, -3, -3), AppIcon::business,
                               KitPalette::current().primary);
            },
            header);
        logo->setTint(KitPalette::tint(KitPalette::current().primary, 0.12));
        logo->setCornerRadius(7);
        line->addWidget(logo);
        title = company->name();
    } else {
        line->addWidget(new AppIconView(AppIcon::group, IconSize::toolbar, accent, header));
        title = L10n::t(u"Other workspaces"_s);
    }
    // Upper case is made here from the finished text, so neither the translation nor the company
    // name has to be stored that way.
    KitText* label = new KitText(title.toUpper(), TextStyle::sectionCaps, KitPalette::currentMuted, header);
    label->setObjectName(u"companyHeaderTitle"_s);
    label->setMaxLines(1);
    line->addWidget(label, 1);
    return header;
}

} // namespace

// Builds the parts that stay for the screen's lifetime; their texts are empty until _render sets
// them. Without a clock the system clock is used. The pointer is read at each render, so a clock
// passed in has to live as long as the screen.
WorkspaceSelectScreen::WorkspaceSelectScreen(ProviderScope& scope, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(clock ? clock : &Clock::system())
{
    setObjectName(u"workspaceSelectScreen"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    setAttribute(Qt::WA_StyledBackground);

    auto* scroll = new KitScrollArea(this);
    auto* page = new CenteredColumn(kMaxWidth, {kPagePadding, kPagePadding, kPagePadding, kPagePadding});
    QVBoxLayout* column = page->column();
    QWidget* host = page->host();
    column->setSpacing(Space::xl);

    // The banner.
    auto* hero = new QWidget(host);
    hero->setObjectName(u"welcomeHero"_s);
    auto* heroLine = new QHBoxLayout(hero);
    heroLine->setContentsMargins(0, Space::md, 0, Space::md);
    heroLine->setSpacing(Space::lgPlus);
    auto* icon = new QLabel(hero);
    // Scaled with its proportions kept, so a picture that is not square ends up smaller than the
    // label's fixed square on one side.
    icon->setPixmap(QPixmap(AppAssets::path(u"assets/images/quorvel-icon.png"_s))
                        .scaled(kHeroIcon, kHeroIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(kHeroIcon, kHeroIcon);
    heroLine->addWidget(icon, 0, Qt::AlignTop);
    auto* heroTexts = new QVBoxLayout;
    heroTexts->setSpacing(Space::xs);
    heroTexts->addWidget(new KitText(
        kProductName, TextStyle::wordmark, [] { return KitPalette::current().primary; }, hero));
    // Created without text, like the other translated labels here, because _render sets it and can
    // set it again in another language.
    _greeting = new KitText({}, TextStyle::headlineLargeBold, KitPalette::currentTitle, hero);
    _greeting->setObjectName(u"welcomeGreeting"_s);
    _greeting->setMaxLines(1);
    heroTexts->addWidget(_greeting);
    _subtitle = new KitText({}, TextStyle::body, KitPalette::currentMuted, hero);
    heroTexts->addWidget(_subtitle);
    heroLine->addLayout(heroTexts, 1);
    column->addWidget(hero);

    // "All workspaces".
    auto* all = new TapCard(TapCard::Look::card, host);
    all->setObjectName(u"allWorkspacesCard"_s);
    // Kept as a member so that _render can give the card its translated text.
    _allCard = all;
    auto* allLine = new QHBoxLayout(all);
    allLine->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    allLine->setSpacing(Space::lgPlus);
    allLine->addWidget(new AppIconBadge(AppIcon::apps, KitPalette::current().primary, 44, all));
    auto* allTexts = new QVBoxLayout;
    allTexts->setSpacing(Space::xs);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(0);
    _allTitle = new KitText({}, TextStyle::subtitleBold, KitPalette::currentTitle, all);
    titleLine->addWidget(_allTitle);
    _defaultPill = new AppPill({}, KitPalette::current().primary, AppPill::kAfterElement, all);
    titleLine->addWidget(_defaultPill, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    allTexts->addLayout(titleLine);
    _allSubtitle = new KitText({}, TextStyle::label, KitPalette::currentMuted, all);
    _allSubtitle->setObjectName(u"allWorkspacesSubtitle"_s);
    allTexts->addWidget(_allSubtitle);
    allLine->addLayout(allTexts, 1);
    allLine->addWidget(
        new AppIconView(AppIcon::chevronForward, IconSize::action, KitPalette::currentMuted, all), 0,
        Qt::AlignVCenter);
    // An empty name stands for all workspaces; the rows pass a real one.
    connect(all, &QAbstractButton::clicked, this, [this] { choose(QString()); });
    column->addWidget(all);

    // "Your workspaces" and the count.
    auto* section = new QHBoxLayout;
    section->setContentsMargins(Space::xs, Space::md, Space::xs, 0);
    _sectionLabel = new KitText({}, TextStyle::sectionCaps, KitPalette::currentMuted, host);
    section->addWidget(_sectionLabel, 1);
    _sectionCount = new KitText({}, TextStyle::captionLargeBold, KitPalette::currentMuted, host);
    _sectionCount->setObjectName(u"workspaceCount"_s);
    section->addWidget(_sectionCount);
    column->addLayout(section);

    _search = new AppSearchField(
        {}, [this](const QString& value) { _onSearch(value); }, {}, {0, 0, 0, 0}, host);
    _search->setObjectName(u"workspaceSearch"_s);
    // Hidden until _render knows that there are enough workspaces to make a search worthwhile.
    _search->hide();
    column->addWidget(_search);

    // Holds the one widget that _renderBody swaps. A layout of its own keeps that widget between
    // the search field and the stretch, whatever replaces it.
    _bodyLayout = new QVBoxLayout;
    _bodyLayout->setSpacing(0);
    column->addLayout(_bodyLayout);
    column->addStretch(1);
    scroll->setContent(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The watches come last, because _render touches the labels, the search field and the body
    // layout made above. This one ignores its value, as _render reads the session itself.
    scope.watch(this, authControllerProvider, [this](const AsyncValue<AuthState>&) { _render(); });
    // The state is kept whole and not just the list, since _renderBody has to tell loading,
    // failure and an empty list apart.
    scope.watch(this, myWorkspacesProvider, [this](const AsyncValue<QList<WorkspaceItem>>& v) {
        _workspaces = v;
        _render();
    });
    scope.watch(this, workspaceCompaniesProvider, [this](const AsyncValue<WorkspaceCompanies>& v) {
        // Grouping is an extra: while the companies are loading or have failed, an empty mapping
        // is used and the workspaces can still be chosen.
        const WorkspaceCompanies* mapping = v.hasError() ? nullptr : v.valueOrNull();
        _mapping = mapping ? *mapping : WorkspaceCompanies();
        _render();
    });
    scope.watch(this, myMeetingsFeedProvider, [this](const AsyncValue<QList<MeetingInvitation>>& v) {
        // A failed or unfinished feed becomes nullopt, which _render and _entries treat as no
        // counts. No error is shown for it, since the choice works without them.
        const QList<MeetingInvitation>* meetings = v.hasError() ? nullptr : v.valueOrNull();
        _meetings = meetings ? std::optional(*meetings) : std::nullopt;
        _render();
    });
}

// Returns null while the search is not offered. isHidden tells whether the field itself was
// hidden; isVisible would also be false as long as the window is not on screen.
AppSearchField* WorkspaceSelectScreen::searchField() const
{
    return _search->isHidden() ? nullptr : _search;
}

// Stores the workspace and clears the company before it navigates, so the home page finds the new
// selection when it opens. The company is cleared for any choice, so one picked earlier cannot
// narrow the new selection.
void WorkspaceSelectScreen::choose(const QString& workspaceName)
{
    _scope.read(selectedWorkspaceProvider.notifier).set(workspaceName);
    _scope.read(selectedCompanyProvider.notifier).set(std::nullopt);
    _scope.read(routerProvider)->go(QString(route_paths::home));
}

// A language change leaves texts that are already set untouched, so they are all set again.
void WorkspaceSelectScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        _render();
}

// Renders just the body: the greeting, the totals and the number of workspaces do not depend on
// the search text.
void WorkspaceSelectScreen::_onSearch(const QString& value)
{
    _searchText = value;
    _renderBody();
}

// Drops the failed result; the watch in the constructor brings the next state to _render.
void WorkspaceSelectScreen::_retry()
{
    _scope.invalidate(myWorkspacesProvider);
}

// Sets all texts from the stored states and can run at any time and in any order of arrivals, as
// each piece of data has a value for not being there yet.
void WorkspaceSelectScreen::_render()
{
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    // Without a session value the name may be missing, and the greeting then leaves out the comma
    // as well.
    const QString name = workspace_picker::greetingName(session.valueOrNull());
    _greeting->setText(name.isEmpty() ? L10n::t(u"Welcome back"_s) : L10n::f(u"Welcome back, {0}"_s, {name}));
    _subtitle->setText(L10n::t(u"Choose a workspace to continue"_s));

    _allTitle->setText(L10n::t(u"All workspaces"_s));
    _allCard->setText(_allTitle->text());
    _defaultPill->setText(L10n::t(u"Default"_s));
    // Counted against the clock's present time in local time, so the number can change between two
    // renders without new data.
    const int total =
        _meetings ? workspace_picker::countCurrentMeetings(*_meetings, _clock->now().toLocalTime()).total : 0;
    // The same label serves both cases, so each branch sets text, style and colour. Leaving one
    // out would keep, for example, the bold accent look after the count has dropped to 0.
    if (total == 0) {
        _allSubtitle->setText(L10n::t(u"Meetings from every workspace you can access"_s));
        _allSubtitle->setTextStyle(TextStyle::label);
        _allSubtitle->setColor(KitPalette::currentMuted);
    } else {
        _allSubtitle->setText(upcomingMeetings(total));
        _allSubtitle->setTextStyle(TextStyle::labelBold);
        _allSubtitle->setColor([] { return KitPalette::current().primary; });
    }

    _sectionLabel->setText(L10n::t(u"Your workspaces"_s).toUpper());
    // A state with an error counts as having no list, even if it still carries an older one;
    // _renderBody uses the same rule.
    const QList<WorkspaceItem>* workspaces = _workspaces.hasError() ? nullptr : _workspaces.valueOrNull();
    const qsizetype count = workspaces ? workspaces->size() : 0;
    // Counts all workspaces and not the matches of a search. With none, the label is blank and
    // does not show "0".
    _sectionCount->setText(count > 0 ? QString::number(count) : QString());
    _search->setHint(L10n::t(u"Search workspaces"_s));
    // The limit itself does not show the field; it takes one workspace more than kSearchAbove.
    _search->setVisible(count > workspace_picker::kSearchAbove);
    _renderBody();
}

// Builds the new content completely and then swaps it for the old, so the layout holds one body at
// a time.
void WorkspaceSelectScreen::_renderBody()
{
    QWidget* next = nullptr;
    const QList<WorkspaceItem>* workspaces = _workspaces.hasError() ? nullptr : _workspaces.valueOrNull();
    // During a retry the state can be failed and loading at once. It then falls through to the
    // spinner, as workspaces is null for a failed state.
    if (_workspaces.hasError() && !_workspaces.isLoading()) {
        auto* card = new QWidget;
        card->setObjectName(u"workspacesError"_s);
        card->setProperty(AppThemeData::kRole, u"card"_s);
        card->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(Space::xl, Space::xxl, Space::xl, Space::xxl);
        column->setSpacing(Space::lg);
        column->addWidget(
            new AppIconView(AppIcon::cloudOff, IconSize::statusSignSmall, KitPalette::currentMuted, card), 0,
            Qt::AlignHCenter);
        KitText* message = new KitText(L10n::t(u"Couldn't load your workspaces."_s), TextStyle::bodyLarge,
                                       KitPalette::currentTitle, card);
        message->setAlignment(Qt::AlignHCenter);
        column->addWidget(message);
        QPushButton* retry = KitButton::outlined(L10n::t(u"Retry"_s), card);
        retry->setObjectName(u"workspacesRetry"_s);
        connect(retry, &QPushButton::clicked, this, &WorkspaceSelectScreen::_retry);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        next = card;
    } else if (!workspaces) {
        // No list yet and no settled error: a spinner until the next state arrives.
        auto* box = new QWidget;
        box->setObjectName(u"workspacesLoading"_s);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, Space::section, 0, Space::section);
        column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, box), 0, Qt::AlignHCenter);
        next = box;
    } else if (workspaces->isEmpty()) {
        // Having no workspace of one's own is not an error, and the text points to the card above,
        // which still works.
        next = new EmptyState(AppIcon::group,
                              L10n::t(u"No specific workspaces — continue with All workspaces."_s));
        next->setObjectName(u"workspacesEmpty"_s);
    } else {
        // Filtered before grouping, so a company heading is made from the matching workspaces
        // alone.
        const QList<WorkspaceItem> matching = workspace_picker::filter(*workspaces, _searchText);
        if (matching.isEmpty()) {
            next = new EmptyState(AppIcon::search, L10n::t(u"No workspaces match your search."_s));
            next->setObjectName(u"workspacesNoMatch"_s);
        } else {
            next = _entries(matching);
        }
    }
    // The old body may hold the button whose click led here, such as Retry, so it must not be
    // deleted on the spot. It is hidden at once because deleteLater waits for the event loop and
    // it would stay on screen until then.
    if (_body) {
        _bodyLayout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _body = next;
    _bodyLayout->addWidget(_body);
}

// Lays out headings and rows as one flat column, in the order the grouping returns them.
QWidget* WorkspaceSelectScreen::_entries(const QList<WorkspaceItem>& workspaces)
{
    auto* list = new QWidget;
    list->setObjectName(u"workspaceEntries"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    // Counted once for the whole list, and each row then looks up its own number. Without a
    // meetings feed the counts are empty.
    const workspace_picker::MeetingCounts counts =
        _meetings ? workspace_picker::countCurrentMeetings(*_meetings, _clock->now().toLocalTime())
                  : workspace_picker::MeetingCounts();
    for (const workspace_picker::Entry& entry : workspace_picker::groupBySubsidiary(workspaces, _mapping)) {
        // An entry is either a heading, of which the company is used, or a row, of which the
        // workspace is used; the kind has to be tested before either is read.
        if (entry.kind == workspace_picker::Entry::Kind::header)
            column->addWidget(groupHeader(_scope, entry.company, list));
        else
            column->addWidget(workspaceRow(_scope, this, entry.workspace, counts.of(entry.workspace), list));
    }
    return list;
}

} // namespace quorvel
