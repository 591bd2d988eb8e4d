/*
 * Runs the signed-in frame in two layouts, chosen by the window's width, inside a call listener
 * that stays while the frames in it are replaced. _build() makes a whole new frame for the current
 * section and is run for a language change, for a resize across the width limit and for a tab
 * change in the narrow layout. In the wide layout, tabs and side screens instead change the pages
 * of the content navigator, whose depth signal keeps _sideKey and the highlight in step. Which of
 * _content, _sideNav and _drawer are set tells the other methods what the present layout can do.
 */
#include "app/home/home_shell.h"

#include "app/home/content_navigator.h"
#include "app/home/home_bars.h"
#include "app/home/home_drawer.h"
#include "app/home/home_navigation.h"
#include "app/home/home_side_nav.h"
#include "app/home/sign_out_dialog.h"
#include "core/guide/page_guide.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/responsive.h"
#include "features/auth/auth_providers.h"
#include "features/calls/ui/call_listener.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/realtime/settings_realtime_sync.h"
#include "features/organisation/ui/company_switcher.h"
#include "router/home_pages.h"
#include "session/settings_providers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kFabGap = Space::lg;

QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QWidget(parent);
    if (orientation == Qt::Vertical)
        line->setFixedWidth(Size::divider);
    else
        line->setFixedHeight(Size::divider);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(u"background: %1;"_s.arg(KitPalette::current().outline.name()));
    return line;
}

// Meetings has no case of its own: it takes the default, as would an index outside the enum.
QList<GuideStep> guideOf(int section)
{
    switch (section) {
    case home::surveysSection:
        return {{u"Surveys"_s,
                 u"Open a survey to read it and submit your responses. Once submitted it moves out of your "
                 "pending list."_s,
                 std::nullopt, AppIcon::checklist}};
    case home::announcementsSection:
        return {
            {u"Announcements"_s,
             u"Organisation announcements appear here, newest first. Tap one to read the full message and "
             "any attachments."_s,
             std::nullopt, AppIcon::broadcast}};
    case home::resolutionsSection:
        return {
            {u"Resolutions"_s,
             u"Resolutions circulated to you. Open one to read it, cast your vote, and see the outcome once "
             "it closes."_s,
             std::nullopt, AppIcon::ballot}};
    case home::profileSection:
        return {
            {u"My Profile"_s,
             u"Your account, language, appearance (light/dark), security & devices, and sign-out all live "
             "here."_s,
             std::nullopt, AppIcon::person}};
    default:
        return {
            {u"Current, Past & Calendar"_s,
             u"Switch between today's & upcoming meetings, past meetings, and a month calendar."_s,
             std::nullopt, AppIcon::calendar},
            {u"Find a meeting"_s,
             u"Search by title, committee or code, and filter by workspace or meeting type."_s, std::nullopt,
             AppIcon::search},
            {u"Create a meeting"_s,
             u"Use Quick meeting to start one instantly; full multi-agenda meetings are built on the web."_s,
             std::nullopt, AppIcon::addCircle},
            {u"Open a meeting"_s,
             u"Tap a meeting for its details, status, agenda package and live controls — each detail page "
             u"has "
             "its own (?) help."_s,
             std::nullopt, AppIcon::info},
        };
    }
}

// The buttons over the Meetings page: quick meeting (as the general settings allow) above the
// co-pilot (as its switch allows).
class FloatingButtons : public QWidget {
public:
    FloatingButtons(ProviderScope& scope, HomeShell* shell, QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"homeFab"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Space::xlPlus, Space::xlPlus, Space::xlPlus, Space::xlPlus);
        column->setSpacing(kFabGap);
        _quick = new QToolButton(this);
        _quick->setObjectName(u"quickMeetingButton"_s);
        _quick->setIcon(AppIcon::icon(AppIcon::addCircle, [] { return KitPalette::current().onPrimary; }));
        _quick->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
        _quick->setFixedSize(Size::iconButtonLarge, Size::iconButtonLarge);
        _quick->setToolTip(L10n::t(u"Quick meeting"_s));
        _quick->setAccessibleName(_quick->toolTip());
        _quick->setCursor(Qt::PointingHandCursor);
        // The colour's name is written into the style sheet here, so a later palette change
        // reaches it only when the button is built again.
        _quick->setStyleSheet(u"QToolButton { background: %1; border-radius: 14px; border: none; }"_s.arg(
            KitPalette::current().primary.name()));
        column->addWidget(_quick, 0, Qt::AlignRight);
        _ask = new KitPushButton(L10n::t(u"Quorvel Co-pilot"_s), this);
        _ask->setObjectName(u"askQuorvelButton"_s);
        _ask->setIcon(AppIcon::icon(AppIcon::sparkle, [] { return KitPalette::current().onPrimary; }));
        _ask->setIconSize(QSize(IconSize::action, IconSize::action));
        _ask->setCursor(Qt::PointingHandCursor);
        _ask->setFixedHeight(Size::stripHeight);
        _ask->setStyleSheet(
            u"QPushButton { background: %1; color: %2; border-radius: 16px; border: none;"
            " padding: 0 18px; font-weight: bold; }"_s.arg(KitPalette::current().primary.name(),
                                                           KitPalette::current().onPrimary.name()));
        column->addWidget(_ask, 0, Qt::AlignRight);
        // Both click handlers keep this pointer, so the scope must outlive the buttons.
        ProviderScope* s = &scope;
        connect(_quick, &QToolButton::clicked, this, [this, s] { home_pages::startQuickMeeting(this, *s); });
        connect(_ask, &QPushButton::clicked, this, [this, s] { home_pages::openAskQuorvel(this, *s); });
        scope.watch(this, generalSettingsProvider, [this](const AsyncValue<GeneralSettings>& settings) {
            // While they load or after a failure, the defaults: quick meetings on.
            const GeneralSettings* value = settings.hasError() ? nullptr : settings.valueOrNull();
            _quickOn = value ? value->enableQuickMeeting : GeneralSettings().enableQuickMeeting;
            _show();
        });
        scope.watch(this, mobileFeatureProvider(u"askQuorvel"_s), [this](bool on) {
            _askOn = on;
            _show();
        });
        Q_UNUSED(shell);
    }

private:
    // Each watcher stores its own flag and then calls this, so it does not matter which value
    // arrives first. With both off the holder itself is hidden too; otherwise its margins would
    // still lie over the corner of the page.
    void _show()
    {
        _quick->setVisible(_quickOn);
        _ask->setVisible(_askOn);
        setVisible(_quickOn || _askOn);
    }

    QToolButton* _quick;
    QPushButton* _ask;
    bool _quickOn = true;
    bool _askOn = true;
};

} // namespace

HomeShell::HomeShell(ProviderScope& scope, QWidget* parent) : HomeShellHost(parent), _scope(scope)
{
    setObjectName(u"homeShell"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* host = new QWidget;
    host->setObjectName(u"homeShellHost"_s);
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The frames go into the layout of `host`, which _build() reaches again through the listener's
    // child().
    _listener = new CallListener(scope, host, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_listener);

    // Only kept alive while the shell is shown; their values are not used.
    scope.watch(this, meetingRealtimeServiceProvider, [](const auto&) {});
    scope.watch(this, settingsRealtimeSyncProvider, [](int) {});
    // The constructor does not call _build() itself; that is left to this callback. A change of
    // language builds the frame again because the widgets hold texts that were already looked up.
    scope.watch(this, localeControllerProvider, [this](AppLanguage) { _build(); });
}

HomeShell::~HomeShell()
{
    *_alive = false;
}

ContentNavigator* HomeShell::contentNavigator() const
{
    return _content;
}

HomeDrawer* HomeShell::drawer() const
{
    return _drawer;
}

SideNav* HomeShell::sideNav() const
{
    return _sideNav;
}

// Keeps _section but forgets the side screen, since a new frame starts with the section's page
// alone, at depth 1. The width is the window's, not the shell's own. The frame is made before the
// old one is taken out, and the build methods point _content, _sideNav and _drawer at the new
// widgets or at null.
void HomeShell::_build()
{
    _wide = isWide(window()->width());
    _built = true;
    _sideKey.clear();
    _contentDepth = 1;
    QWidget* next = _wide ? _buildWide() : _buildNarrow();
    // The cast holds because the constructor stores nothing but a CallListener in _listener.
    QLayout* hostLayout = static_cast<CallListener*>(_listener)->child()->layout();
    if (_frame) {
        hostLayout->removeWidget(_frame);
        _frame->hide();
        // Deleted later, not at once: the call may come from a click on a widget inside this very
        // frame, such as a bottom tab, which must survive until its handler has returned.
        _frame->deleteLater();
    }
    _frame = next;
    hostLayout->addWidget(_frame);
    _refresh();
}

// With _drawer null, openDrawer() does nothing in this layout.
QWidget* HomeShell::_buildWide()
{
    auto* frame = new QWidget;
    frame->setObjectName(u"homeWide"_s);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sideNav = new SideNav(_scope, this, frame);
    row->addWidget(_sideNav);
    row->addWidget(divider(Qt::Vertical, frame));
    _content = new ContentNavigator(_tabView(_section), frame);
    connect(_content, &ContentNavigator::depthChanged, this, &HomeShell::_onContentDepth);
    row->addWidget(_content, 1);
    _drawer = nullptr;
    return frame;
}

// A null _content is what sends goTab() to a full rebuild and goScreen() to a full page. The
// section's page gets no width limiter here, unlike in _tabView().
QWidget* HomeShell::_buildNarrow()
{
    auto* frame = new QWidget;
    frame->setObjectName(u"homeNarrow"_s);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NarrowAppBar(_scope, this, L10n::t(home::sections().at(_section).title), frame));
    QWidget* page = home_pages::sectionPage(_scope, _section);
    column->addWidget(_section == home::meetingsSection ? _withFloatingButtons(page) : page, 1);
    column->addWidget(_bottomBar());
    _drawer = new HomeDrawer(_scope, this, frame);
    _content = nullptr;
    _sideNav = nullptr;
    return frame;
}

QWidget* HomeShell::_bottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(u"bottomBar"_s);
    bar->setProperty(AppThemeData::kRole, u"navigationBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Space::xs, Space::xs, Space::xs, Space::xs);
    row->setSpacing(0);
    // Needs at least kSectionCount rows in sections(), which is read with at().
    for (int i = 0; i < home::kSectionCount; ++i) {
        auto* tab = new QToolButton(bar);
        tab->setObjectName(u"bottomTab_"_s + QString::number(i));
        tab->setCheckable(true);
        tab->setChecked(i == _section);
        tab->setAutoRaise(true);
        // The selection is captured by value and never updated in place. A tap leads through
        // goTab() to a new bar, which also restores the checked state when the selected tab itself
        // was tapped and so toggled off.
        tab->setIcon(AppIcon::icon(sectionIcon(i), [selected = i == _section] {
            return selected ? KitPalette::current().primary : KitPalette::current().muted;
        }));
        tab->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
        const QString label = L10n::t(home::sections().at(i).bottomLabel);
        tab->setText(label);
        tab->setAccessibleName(label);
        // Only the selected destination shows its label.
        tab->setToolButtonStyle(i == _section ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tab->setMinimumHeight(Size::navigationTab);
        connect(tab, &QToolButton::clicked, this, [this, i] { goTab(i); });
        row->addWidget(tab, 1);
    }
    return bar;
}

// Makes a new page on each call, so returning to a section does not bring back its earlier
// widgets.
QWidget* HomeShell::_tabView(int section)
{
    auto* view = new QWidget;
    view->setObjectName(u"tabView_"_s + QString::number(section));
    view->setProperty(AppThemeData::kRole, u"page"_s);
    view->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ContentTopBar(_scope, this, L10n::t(home::sections().at(section).title), view));
    column->addWidget(divider(Qt::Horizontal, view));
    QWidget* page = home_pages::sectionPage(_scope, section);
    // Meetings has 0 and fills the content area; the other sections are held to 1320.
    const int limit = home::sections().at(section).maxWidth;
    if (limit > 0)
        page = new ContentWidthLimiter(page, limit);
    column->addWidget(section == home::meetingsSection ? _withFloatingButtons(page) : page, 1);
    return view;
}

// Page and buttons share one grid cell, so the buttons float over the page and take no space from
// it. The alignment keeps their holder at its own size in the corner, leaving the rest of the page
// open to clicks.
QWidget* HomeShell::_withFloatingButtons(QWidget* page)
{
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(page, 0, 0);
    auto* buttons = new FloatingButtons(_scope, this, holder);
    grid->addWidget(buttons, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    buttons->raise();
    return holder;
}

// Indexes outside 0 to 4 are dropped before _section changes, because it is later used with at()
// on the section table. The side key is cleared before the pages change, so that a depth signal
// sent meanwhile cannot highlight the screen being left.
void HomeShell::goTab(int section)
{
    if (section < 0 || section >= home::kSectionCount)
        return;
    _section = section;
    _sideKey.clear();
    if (_wide && _content)
        _content->replaceAll(_tabView(section));
    else
        _build();
    _refresh();
}

// A key for which no page is made leaves the selection and the content as they were.
void HomeShell::goScreen(const QString& key)
{
    if (!_wide || !_content) {
        pushFullPage(key);
        return;
    }
    QWidget* page = home_pages::sidePage(_scope, key);
    if (!page)
        return;
    // Set before the push, as a depth signal from it refreshes the highlight with this key. Going
    // from one side screen to another can leave the depth at 2, where _onContentDepth() returns
    // early; the refresh below covers that case.
    _sideKey = key;
    _content->pushAboveFirst(page);
    _refresh();
}

// The page is made only once a navigator is found, otherwise nobody would own it. _sideKey stays
// as it is: the page lies above the shell, not in its content area.
void HomeShell::pushFullPage(const QString& key)
{
    PageNavigator* navigator = PageNavigator::of(this);
    QWidget* page = navigator ? home_pages::sidePage(_scope, key) : nullptr;
    if (page)
        navigator->push(page);
}

void HomeShell::openDrawer()
{
    if (_drawer)
        _drawer->open();
}

void HomeShell::confirmSignOut()
{
    auto* dialog = new SignOutDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only the answer yes signs out; the sign-out runs on its own and the routes then leave the shell.
    connect(dialog, &QDialog::accepted, this, &HomeShell::signOutNow);
    // Returns at once without waiting for the answer; the dialog deletes itself when it closes.
    dialog->open();
}

void HomeShell::signOutNow()
{
    spawn(_scope.read(authControllerProvider.notifier).signOut());
}

void HomeShell::openCompanySwitcher()
{
    CompanySwitcherSheet::open(_scope, this);
}

void HomeShell::startPageGuide()
{
    PageGuide::start(this, guideOf(_section));
}

// Depth 1 is the section's page itself, which is never popped here. After a pop, _sideKey is
// cleared by _onContentDepth(), not by this method.
bool HomeShell::handleBack()
{
    if (!_wide || !_content || _contentDepth < 2 || !_content->canPop())
        return false;
    _content->pop();
    return true;
}

// Builds again only when the limit is crossed: with it at 600, going from 620 to 590 does, from
// 620 to 700 does not. Before the first build there is no layout to compare with.
void HomeShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_built && isWide(window()->width()) != _wide)
        _build();
}

// The mouse's back button is used up only if a page was closed; otherwise the event takes its
// normal way.
void HomeShell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton && handleBack())
        return;
    QWidget::mousePressEvent(event);
}

void HomeShell::_onContentDepth(int depth)
{
    if (!*_alive)
        return;
    // An unchanged depth is ignored unless the content is back at its first page with a side key
    // still set. So 2 to 2 returns here, 2 to 1 goes on, and 1 to 1 goes on only while a key is
    // left to clear.
    if (depth == _contentDepth && !(depth <= 1 && !_sideKey.isEmpty()))
        return;
    _contentDepth = depth;
    if (depth <= 1)
        _sideKey.clear();
    _refresh();
}

// An empty _sideKey means that the section's own page is showing. The signal is sent in the narrow
// layout too, where there is no side navigation to highlight.
void HomeShell::_refresh()
{
    if (_sideNav)
        _sideNav->highlight(_section, _sideKey);
    emit navigationChanged();
}

} // namespace quorvel
