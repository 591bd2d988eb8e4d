#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/guest/guest_call_link.h"

#include <optional>

class QPushButton;

namespace quorvel {

class KitText;
class ProviderScope;

// The page on which a person without an account joins a guest call with its code. It stands in until
// guest calls are built: it shows what a link brought and leads back. A link may name any server, and
// that server would receive the guest's code and passcode: unless it is one of the saved organisations,
// the page names it in full and nothing may be sent there before the person has said to use it.
class GuestJoinScreen : public PageScaffold {
    Q_OBJECT
public:
    explicit GuestJoinScreen(ProviderScope& scope, QWidget* parent = nullptr);
    GuestJoinScreen(ProviderScope& scope, std::optional<GuestCallLink> link, QWidget* parent = nullptr);

    const std::optional<GuestCallLink>& link() const { return _link; }
    // Whether the link's server may receive what the guest types: a saved organisation's, none named,
    // or one the person has accepted on this page.
    bool serverConfirmed() const { return _serverConfirmed; }

private:
    void _confirmServer();

    std::optional<GuestCallLink> _link;
    bool _serverConfirmed = true;
    QWidget* _serverWarning = nullptr;
};

} // namespace quorvel
