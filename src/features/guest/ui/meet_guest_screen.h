#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/guest/call_invite.h"

#include <optional>

namespace quorvel {

class ProviderScope;

// What a host call starts from; every item may be absent.
struct MeetGuestOptions {
    // Title of an instant session.
    QString title{};
    // Invite of a scheduled or earlier call: started on the server, ended when the host leaves.
    QString scheduledInviteId{};
    // Link code of an invitation the member hosts, resumed from the server.
    QString resumeCode{};
    // A session the caller already holds, taken over by the first start.
    std::optional<HostSession> presetSession{};
};

// The host's page of a guest call. It stands in until guest calls are built: it shows the call the
// host came back to and leads back.
class MeetGuestScreen : public PageScaffold {
    Q_OBJECT
public:
    MeetGuestScreen(ProviderScope& scope, MeetGuestOptions options = {}, QWidget* parent = nullptr);

    const MeetGuestOptions& options() const { return _options; }
    const QString& resumeCode() const { return _options.resumeCode; }
    const std::optional<HostSession>& presetSession() const { return _options.presetSession; }

private:
    MeetGuestOptions _options;
};

} // namespace quorvel
