/*
 * Shows the notification list with a tab choice, a search field and a bulk mark. Two providers
 * feed it: _showCount updates the tab label and the action row, _showList stores the loaded items.
 * Tab, search, new data and a click on an unread row all end in _fillList, which filters _items
 * into _shown and builds the rows anew. _readIds holds what was marked here and overrides the
 * server's flag. The two marking coroutines can outlive the screen, so after a wait they work with
 * a weak scope and, where they need the screen, a QPointer.
 */
#include "features/notifications/ui/notifications_screen.h"

#include "core/guide/app_guides.h"
#include "core/guide/guide_button.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/notifications/notifications_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kNotificationsBadge = 40;
constexpr int kBadgeIcon = 20;
constexpr int kUnreadDot = 10;

// The error mark is the information mark turned upside down: a circle with "!" in it.
void paintSeverityGlyph(QPainter& p, const QRectF& rect, AppIcon::Glyph glyph, const QColor& color)
{
    if (glyph != AppIcon::info) {
        AppIcon::paint(p, rect, glyph, color);
        return;
    }
    p.save();
    // Turns the glyph about its own centre: in the badge that is (20, 20), so a point at (20, 12)
    // lands on (20, 28). Without the two shifts it would turn about the widget's corner and fall
    // outside.
    p.translate(rect.center());
    p.rotate(180);
    p.translate(-rect.center());
    AppIcon::paint(p, rect, AppIcon::info, color);
    p.restore();
}

// The crossed-out bell of an empty list.
class NoNotificationsIcon : public QWidget {
public:
    explicit NoNotificationsIcon(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"noNotificationsIcon"_s);
        setFixedSize(IconSize::hero, IconSize::hero);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = KitPalette::current().muted;
        AppIcon::paint(p, QRectF(rect()), AppIcon::notifications, tone);
        p.setPen(QPen(tone, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(width() * 0.15, height() * 0.15), QPointF(width() * 0.85, height() * 0.85));
    }
};

// The round badge of a row: the severity icon on its own colour at 12 %.
class SeverityBadge : public QWidget {
public:
    SeverityBadge(AppIcon::Glyph glyph, QColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , _glyph(glyph)
        , _color(std::move(color))
    {
        setObjectName(u"severityBadge"_s);
        setFixedSize(kNotificationsBadge, kNotificationsBadge);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(_color, 0.12));
        p.drawEllipse(QRectF(rect()));
        // Centres the icon: (40 - 20) / 2 = 10, so it covers 10 to 30 in both directions.
        const QRectF icon((width() - kBadgeIcon) / 2.0, (height() - kBadgeIcon) / 2.0, kBadgeIcon,
                          kBadgeIcon);
        paintSeverityGlyph(p, icon, _glyph, _color);
    }

private:
    AppIcon::Glyph _glyph;
    QColor _color;
};

class UnreadDot : public QWidget {
public:
    UnreadDot(QColor color, QWidget* parent = nullptr) : QWidget(parent), _color(std::move(color))
    {
        setObjectName(u"unreadDot"_s);
        setFixedSize(kUnreadDot, kUnreadDot);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

// Translates a copy of the steps, whose own texts serve as the lookup keys. The guide button gets
// this function and not a finished list, so translation happens when the button calls it.
QList<GuideStep> guideSteps()
{
    QList<GuideStep> steps = AppGuides::notifications();
    for (GuideStep& step : steps) {
        step.title = L10n::t(step.title);
        step.body = L10n::t(step.body);
    }
    return steps;
}

// The query must already be trimmed and in lower case, as setSearchText leaves it, because only
// the item's text is lowered here. The three fields are joined by spaces, so a search can run
// across them: titleEn "Budget" with messageEn "Approved" is found by "budget approved". The
// meeting title counts too, although a row does not display it.
bool matches(const NotificationItem& item, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString text = (item.titleEn + u' ' + item.messageEn + u' ' + item.meetingTitle).toLower();
    return text.contains(query);
}

QCoro::Task<> markOne(std::shared_ptr<NotificationsRepository> repository, QString id)
{
    co_await repository->markRead(id);
}

} // namespace

NotificationsScreen::NotificationsScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"notificationsScreen"_s);
    _tabRow = new QWidget;
    auto* tabLayout = new QVBoxLayout(_tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    _search = new AppSearchField(L10n::t(u"Search notifications"_s),
                                 [this](const QString& text) { setSearchText(text); });
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, Space::lg, 0);
    searchLayout->setSpacing(0);
    searchLayout->addWidget(_search, 1);
    QPushButton* refreshButton = ListScreenFrame::newRefreshButton(searchRow);
    searchLayout->addWidget(refreshButton);
    // Refresh stands in for the pull gesture of a touch list: the count and the list together.
    _frame = new ListScreenFrame({.tabRows = {_tabRow},
                                  .searchRow = searchRow,
                                  .reload =
                                      [this] {
                                          _scope.invalidate(unreadCountProvider);
                                          _scope.invalidate(notificationsProvider);
                                      },
                                  .refreshOnF5 = true});
    _frame->body()->setObjectName(u"notificationsBody"_s);
    // Retry concerns the list alone, so unlike the reload above it leaves the count as it is.
    _frame->body()->setOnRetry([this] { _scope.invalidate(notificationsProvider); });
    connect(refreshButton, &QAbstractButton::clicked, this, &NotificationsScreen::refresh);

    _actions = new QWidget;
    _actions->setObjectName(u"notificationsActions"_s);
    _actionRow = new QHBoxLayout(_actions);
    _actionRow->setContentsMargins(0, 0, 0, 0);
    _actionRow->setSpacing(Space::xs);
    _page = new PageScaffold(L10n::t(u"Notifications"_s),
                             new ContentWidthLimiter(_frame, ContentWidthLimiter::kPageMaxWidth),
                             {new GuideButton(&guideSteps), _actions});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);

    // Built once by hand before the providers are watched: _showCount returns early when the count
    // equals the stored one, and would then build neither tabs nor actions.
    _rebuildTabs();
    _rebuildActions();
    scope.watch(this, unreadCountProvider, &NotificationsScreen::_showCount);
    scope.watch(this, notificationsProvider, &NotificationsScreen::_showList);
}

AsyncValueWidget* NotificationsScreen::body() const
{
    return _frame->body();
}

QToolButton* NotificationsScreen::backButton() const
{
    return _page->backButton();
}

// Compares without regard to case, so "Critical" and "CRITICAL" are the same. An unknown or empty
// severity gets the bell.
AppIcon::Glyph NotificationsScreen::severityIcon(const QString& severity)
{
    const QString s = severity.toLower();
    // Drawn as the error mark (see paintSeverityGlyph).
    if (s == u"critical"_s)
        return AppIcon::info;
    if (s == u"warning"_s)
        return AppIcon::warning;
    return AppIcon::notifications;
}

// Uses the same names as severityIcon; a severity added to one needs its case in the other, or
// icon and colour disagree.
QColor NotificationsScreen::severityColor(const QString& severity)
{
    const QString s = severity.toLower();
    if (s == u"critical"_s)
        return QColor::fromRgba(KitPalette::kRed);
    if (s == u"warning"_s)
        return QColor::fromRgba(KitPalette::kAmber);
    return KitPalette::current().primary;
}

// The marking code only adds to _readIds, so a reload in which the server still reports an item as
// unread does not bring its dot back.
bool NotificationsScreen::isRead(const NotificationItem& item) const
{
    return item.isRead || _readIds.contains(item.notificationId);
}

void NotificationsScreen::selectTab(const QString& tab)
{
    _tab = tab;
    if (_tabs)
        _tabs->setSelected(tab);
    _fillList();
}

void NotificationsScreen::setSearchText(const QString& text)
{
    // Normalised for matches(): " Budget " becomes "budget". A change in case or outer spaces
    // alone therefore leaves the rows untouched.
    const QString query = text.trimmed().toLower();
    if (query == _query)
        return;
    _query = query;
    _fillList();
}

void NotificationsScreen::refresh()
{
    _frame->refresh();
}

void NotificationsScreen::_showCount(const AsyncValue<int>& value)
{
    // Loading or failed: no count, so no "Mark all read" and a plain "Unread".
    const int* count = value.hasError() ? nullptr : value.valueOrNull();
    const int unread = count ? *count : 0;
    if (unread == _unread)
        return;
    _unread = unread;
    _rebuildTabs();
    _rebuildActions();
}

void NotificationsScreen::_showList(const AsyncValue<NotificationsResponse>& value)
{
    // A failed reload keeps its old data for the frame, but no list is at hand to filter.
    const bool loaded = value.hasValue() && !value.hasError();
    // No value and an empty list differ: without a value _fillList stops early, with an empty list
    // it shows the text for no notifications.
    _items = loaded ? std::optional<QList<NotificationItem>>(value.value().items) : std::nullopt;
    _frame->body()->setValue(value, [this](const NotificationsResponse&) { return _frame->newListPage(); });
    _fillList();
}

// The label carries the count, so a new control is made for each change: 3 gives "Unread (3)", 0
// gives "Unread". Passing _tab keeps the user's choice across the swap.
void NotificationsScreen::_rebuildTabs()
{
    const QString unreadLabel = _unread >= 1 ? L10n::f(u"Unread ({0})"_s, {_unread}) : L10n::t(u"Unread"_s);
    auto* tabs = new AppSegmentedTabs({{u"all"_s, L10n::t(u"All"_s)}, {u"unread"_s, unreadLabel}}, _tab,
                                      [this](const QString& tab) { selectTab(tab); });
    tabs->setObjectName(u"notificationTabs"_s);
    if (_tabs)
        delete _tabs;
    _tabs = tabs;
    _tabRow->layout()->addWidget(tabs);
}

// Shows one of three states: the spinner while marking, nothing when the unread count is 0 or
// unknown, else the button. _marking is tested first, so a count that arrives during the marking
// cannot bring the button back.
void NotificationsScreen::_rebuildActions()
{
    while (QLayoutItem* item = _actionRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_marking) {
        auto* spinner = new ProgressSpinner(18);
        spinner->setObjectName(u"markAllReadSpinner"_s);
        _actionRow->addWidget(spinner);
        return;
    }
    if (_unread < 1)
        return;
    QPushButton* markAll = KitButton::text(L10n::t(u"Mark all read"_s), _actions);
    markAll->setObjectName(u"markAllReadButton"_s);
    markAll->setIcon(AppIcon::icon(AppIcon::doneAll, [] { return KitPalette::current().primary; }));
    connect(markAll, &QAbstractButton::clicked, this, [this] { spawn(markAllRead()); });
    _actionRow->addWidget(markAll);
}

void NotificationsScreen::_setMarking(bool marking)
{
    _marking = marking;
    _rebuildActions();
}

// Recomputes _shown from scratch; a change of _items, _tab, _query or _readIds becomes visible
// only once this has run.
void NotificationsScreen::_fillList()
{
    _shown.clear();
    if (!_items)
        return;
    for (const NotificationItem& item : std::as_const(*_items)) {
        if (_tab == u"unread"_s && isRead(item))
            continue;
        if (matches(item, _query))
            _shown.append(item);
    }
    // Null means there is no list page to fill; _shown is up to date all the same.
    QVBoxLayout* layout = _frame->clearedList();
    if (!layout)
        return;
    if (_shown.isEmpty()) {
        layout->addSpacing(Space::blockLarge);
        // The search comes first: with a query on the unread tab, the user is told about the
        // search, since clearing it may bring rows back.
        QString text;
        if (!_query.isEmpty())
            text = L10n::t(u"No notifications match your search."_s);
        else if (_tab == u"unread"_s)
            text = L10n::t(u"You're all caught up."_s);
        else
            text = L10n::t(u"You have no notifications."_s);
        layout->addWidget(new NoNotificationsIcon, 0, Qt::AlignHCenter);
        layout->addSpacing(Space::lg);
        auto* empty = new KitText(text, TextStyle::bodyLarge, [] { return KitPalette::current().muted; });
        empty->setObjectName(u"notificationsEmpty"_s);
        empty->setAlignment(Qt::AlignHCenter);
        layout->addWidget(empty);
        layout->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < _shown.size(); ++i) {
        if (i > 0) {
            auto* divider = new QWidget;
            divider->setFixedHeight(Size::divider);
            divider->setStyleSheet(u"background: %1;"_s.arg(KitPalette::current().outline.name()));
            layout->addWidget(divider);
        }
        layout->addWidget(_tile(_shown.at(i)));
    }
    layout->addStretch(1);
}

QWidget* NotificationsScreen::_tile(const NotificationItem& item)
{
    const bool read = isRead(item);
    const QColor tone = severityColor(item.severity);
    auto* row = new TapCard(TapCard::Look::row);
    row->setObjectName(u"notification_"_s + item.notificationId);
    // An item without titleEn uses its message as the title; the message line below is then left
    // out, or the same text would appear twice.
    const QString title = item.titleEn.isEmpty() ? item.messageEn : item.titleEn;
    row->setText(title);
    row->setProperty("unread", !read);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    layout->setSpacing(Space::lg);
    layout->addWidget(new SeverityBadge(severityIcon(item.severity), tone, row), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::xs);
    auto* titleText = new KitText(
        title, {.pixelSize = FontSize::bodyLarge, .weight = read ? QFont::Normal : QFont::Bold},
        [] { return KitPalette::current().title; }, row);
    titleText->setObjectName(u"notificationTitle"_s);
    lines->addWidget(titleText);
    if (!item.titleEn.isEmpty() && !item.messageEn.isEmpty()) {
        auto* message = new KitText(
            item.messageEn, TextStyle::label, [] { return KitPalette::current().muted; }, row);
        message->setObjectName(u"notificationMessage"_s);
        message->setMaxLines(2);
        lines->addWidget(message);
    }
    if (item.createdOn.isValid()) {
        auto* when = new KitText(
            ComposedText::date(item.createdOn, u"d MMM, h:mm AP"_s), TextStyle::overline,
            [] { return KitPalette::current().muted; }, row);
        when->setObjectName(u"notificationTime"_s);
        lines->addWidget(when);
    }
    layout->addLayout(lines, 1);
    if (!read) {
        layout->addWidget(new UnreadDot(tone, row), 0, Qt::AlignVCenter);
        // The item is captured by value, since a reload can replace _items while the row is still
        // there. Read rows get no handler.
        connect(row, &QAbstractButton::clicked, this, [this, item] { spawn(markRead(item)); });
    } else {
        row->setCursor(Qt::ArrowCursor);
    }
    return row;
}

// Takes the item by value: the coroutine frame needs its own copy, as _fillList rebuilds the rows
// and with them the click handler that held the original.
QCoro::Task<> NotificationsScreen::markRead(NotificationItem item)
{
    if (isRead(item))
        co_return;
    // Read at once, before the server answers; a failed mark stays read here.
    _readIds.insert(item.notificationId);
    _fillList();
    // Both are fetched before the wait; after it only locals are used, because the screen may have
    // been closed.
    const std::shared_ptr<NotificationsRepository> repository = _scope.read(notificationsRepositoryProvider);
    const ProviderScope::Weak scope = _scope.weak();
    try {
        co_await markOne(repository, item.notificationId);
    } catch (...) {
        co_return;
    }
    scope.invalidate(unreadCountProvider);
}

QCoro::Task<> NotificationsScreen::markAllRead()
{
    if (_marking)
        co_return;
    _setMarking(true);
    const QPointer<NotificationsScreen> self(this);
    const ProviderScope::Weak scope = _scope.weak();
    // A snapshot: _showList can replace _items during the waits, and the ids to mark must stay
    // those that were unread at the click.
    const QList<NotificationItem> items = _items.value_or(QList<NotificationItem>());
    QStringList unreadIds;
    for (const NotificationItem& item : items)
        if (!isRead(item))
            unreadIds.append(item.notificationId);
    const std::shared_ptr<NotificationsRepository> repository = _scope.read(notificationsRepositoryProvider);
    bool bulk = false;
    try {
        bulk = co_await repository->markAllRead();
    } catch (...) {
        // A missing bulk request does not come here, as it arrives as false. The spinner must go
        // before the error is passed on, or _marking would block later tries.
        if (self)
            _setMarking(false);
        throw;
    }
    bool allMarked = bulk;
    if (!bulk) {
        // No bulk request on this server: one by one, each failure passed over.
        bool everyOne = true;
        // Runs one request after the other. With nothing unread in the list everyOne stays true,
        // and the count below decides alone.
        for (const QString& id : std::as_const(unreadIds)) {
            try {
                co_await markOne(repository, id);
            } catch (...) {
                everyOne = false;
            }
        }
        // Only what was loaded was marked: the server's count says whether that was all.
        if (everyOne) {
            // A left of -1 can never equal 0, so a count that fails with an exception reads as not
            // all marked. With 80 unread and 50 of them loaded, the loop marks 50, 30 are left and
            // allMarked is false.
            int left = -1;
            try {
                left = co_await repository->unreadCount();
            } catch (...) {
            }
            allMarked = left == 0;
        }
    }
    if (self) {
        for (const NotificationItem& item : items)
            _readIds.insert(item.notificationId);
        // The server marked every one: so is a list that came in while it was asked.
        if (bulk && _items)
            for (const NotificationItem& item : std::as_const(*_items))
                _readIds.insert(item.notificationId);
    }
    // Invalidated after _readIds is filled, so rows built from the new list already appear read.
    // It runs even when the screen is gone, as the bell shows the count too.
    scope.invalidate(unreadCountProvider);
    scope.invalidate(notificationsProvider);
    if (!self)
        co_return;
    rootScaffoldMessengerKey.showMessage(allMarked
                                             ? L10n::t(u"All notifications marked as read."_s)
                                             : L10n::t(u"Some notifications could not be marked as read."_s));
    // Comes last, so the button returns only if the count known by now is still above 0.
    _setMarking(false);
}

} // namespace quorvel
