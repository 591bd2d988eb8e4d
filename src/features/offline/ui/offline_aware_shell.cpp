/*
 * Keeps an offline bar above the routed content for as long as the controller reports no
 * connection. Each status passes through _show, which compares it with the bar and with the last
 * known state, so a status that changes just the counts adds no second bar and no second message.
 */
#include "features/offline/ui/offline_aware_shell.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_host.h"
#include "features/offline/offline_texts.h"
#include "features/offline/ui/offline_bar.h"
#include "session/offline_controller_provider.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

OfflineAwareShell::OfflineAwareShell(ProviderScope& scope, QWidget* child, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(clock)
    , _child(child)
{
    setObjectName(u"offlineAwareShell"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(child, 1);
    // Taken before the watch starts, so a client that starts offline gets the message on its first
    // return, and one that starts online does not.
    _online = scope.read(offlineControllerProvider).isOnline;
    scope.watch(this, offlineControllerProvider, &OfflineAwareShell::_show);
}

void OfflineAwareShell::_show(const OfflineGlobalStatus& status)
{
    if (!status.isOnline && !_bar) {
        _bar = new OfflineBar(_scope, _clock, this);
        _column->insertWidget(0, _bar);
    } else if (status.isOnline && _bar) {
        // The bar and its busy state go with the offline spell; later, as this may run inside its own
        // "Reconnect".
        _bar->hide();
        _bar->deleteLater();
        // Cleared at once because the QPointer stays set until the event loop deletes the bar. If
        // the connection dropped again before that, the old pointer would keep a new bar from
        // being made.
        _bar = nullptr;
    }
    // Must be worked out before `_online` is overwritten on the next line.
    const bool cameBack = status.isOnline && !_online;
    _online = status.isOnline;
    if (cameBack) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Back online"_s),
                                             BottomMessageStyle{.background = offline_colors::kBackOnline,
                                                                .icon = AppIcon::wifi,
                                                                .showFor = kBackOnlineFor});
    }
}

} // namespace quorvel
