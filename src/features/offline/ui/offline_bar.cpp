/*
 * Draws the offline bar and runs its two actions, reconnecting and opening the offline meetings.
 * The pending count from the controller feeds the second line, and `_busy` both swaps the button
 * for the spinner and keeps a second reconnect out. A successful reconnect can lead to the bar's
 * own removal while its coroutine is still waiting, so the coroutine checks for that after each
 * wait.
 */
#include "features/offline/ui/offline_bar.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/offline/offline_texts.h"
#include "features/offline/ui/offline_meetings_screen.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "session/offline_controller_provider.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

OfflineBar::OfflineBar(ProviderScope& scope, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(clock ? *clock : Clock::system())
{
    setObjectName(u"offlineBar"_s);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(L10n::t(u"You're offline"_s));
    // Captures nothing, so the icon, texts and spinner can share it freely.
    const auto white = [] { return QColor(Qt::white); };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xl, Space::md, Space::lg, Space::md);
    row->setSpacing(Space::lg);
    auto* icon = new AppIconView(AppIcon::wifiOff, IconSize::toolbar, white, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* title = new KitText(L10n::t(u"You're offline"_s), TextStyle::bodyLargeBold, white, this);
    title->setObjectName(u"offlineBarTitle"_s);
    _line = new KitText(QString(), TextStyle::label, white, this);
    _line->setObjectName(u"offlineBarLine"_s);
    _line->setMaxLines(1);
    texts->addWidget(title);
    texts->addWidget(_line);
    row->addLayout(texts, 1);

    _reconnectButton = new KitPushButton(L10n::t(u"Reconnect"_s), this);
    _reconnectButton->setIcon(AppIcon::icon(AppIcon::refresh, Qt::white));
    _reconnectButton->setObjectName(u"offlineBarReconnect"_s);
    _reconnectButton->setCursor(Qt::PointingHandCursor);
    _reconnectButton->setStyleSheet(
        u"QPushButton { color: white; background: transparent; border: 1px solid rgba(255,255,255,0.7); "
        "border-radius: 16px; padding: 5px 14px; font-weight: 600; }"
        "QPushButton:hover { background: rgba(255,255,255,0.15); }"_s);
    connect(_reconnectButton, &QPushButton::clicked, this, [this] { spawn(reconnect()); });
    row->addWidget(_reconnectButton, 0, Qt::AlignVCenter);
    // Sits next to the button in the row; _setBusy shows one of the two at a time.
    _spinner = new ProgressSpinner(20, this);
    _spinner->setObjectName(u"offlineBarSpinner"_s);
    _spinner->setColor(white);
    _spinner->hide();
    row->addWidget(_spinner, 0, Qt::AlignVCenter);

    // Only the count of waiting changes changes the bar.
    scope.watch(this, offlineControllerProvider,
                [this](const OfflineGlobalStatus& status) { _showPending(status.pendingCount); });
}

void OfflineBar::_showPending(int pending)
{
    _line->setText(offlineBarLine(pending));
}

void OfflineBar::_setBusy(bool busy)
{
    // Flag, button and spinner change together here, so isBusy() always matches what the bar
    // shows.
    _busy = busy;
    _reconnectButton->setVisible(!busy);
    _spinner->setVisible(busy);
}

QCoro::Task<> OfflineBar::reconnect()
{
    // Hiding the button does not stop a direct call to this public method, so the flag is tested
    // as well.
    if (_busy)
        co_return;
    const QPointer<OfflineBar> self(this);
    // Bound before the first wait, so the later sleep does not go through a member.
    Clock& clock = _clock;
    _setBusy(true);
    OfflineController& controller = _scope.read(offlineControllerProvider.notifier).controller();
    // A failure is kept rather than thrown on: it is reported, and the steps below still run and
    // bring the button back.
    std::exception_ptr failure;
    try {
        co_await controller.reconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportSilently(failure);
    // Coming back online takes the bar away; a bar that is gone has nothing left to settle.
    if (!self)
        co_return;
    co_await clock.sleep(kSettle);
    // Tested again because the bar may have been deleted during the sleep.
    if (self)
        _setBusy(false);
}

void OfflineBar::_openOfflineMeetings()
{
    // With no navigator in place the tap does nothing.
    if (RouterView* navigator = rootNavigatorKey.currentState())
        navigator->push(new OfflineMeetingsScreen(_scope));
}

void OfflineBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the bar, so a press that slides off before letting go opens
    // nothing. The reconnect button takes its own mouse events, so a click on it does not come
    // through here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _openOfflineMeetings();
    QWidget::mouseReleaseEvent(event);
}

void OfflineBar::paintEvent(QPaintEvent*)
{
    // The texts and the icon are white and have no background of their own, so the bar paints the
    // red behind them.
    QPainter painter(this);
    painter.fillRect(rect(), offline_colors::kBar);
}

} // namespace quorvel
