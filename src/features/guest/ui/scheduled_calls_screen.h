#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

// The list of scheduled guest calls. It stands in until guest-call scheduling is built.
class ScheduledCallsScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit ScheduledCallsScreen(QWidget* parent = nullptr);
};

} // namespace quorvel
