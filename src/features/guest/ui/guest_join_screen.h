#pragma once

#include "core/widgets/page_scaffold.h"

namespace quorvel {

class ProviderScope;

// The page on which a person without an account joins a guest call with its code. It stands in until
// guest calls are built: it says what will come and leads back.
class GuestJoinScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit GuestJoinScreen(ProviderScope& scope, QWidget* parent = nullptr);
};

} // namespace quorvel
