#include "features/messaging/messaging_watcher.h"

namespace quorvel {

void MessagingWatcher::start()
{
    _running = true;
}

void MessagingWatcher::stop()
{
    _running = false;
    if (_unread != 0) {
        _unread = 0;
        Q_EMIT unreadCountChanged(0);
    }
}

} // namespace quorvel
