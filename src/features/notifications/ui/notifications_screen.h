#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

// The list of the user's notifications.
//
// Until notifications are built, the page only says what will be listed here.
class NotificationsScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget* parent = nullptr);
};

} // namespace quorvel
