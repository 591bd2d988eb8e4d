#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/guest/call_invite.h"

#include <optional>

namespace quorvel {

class ProviderScope;

// The host's page of a guest call. It stands in until guest calls are built: it shows the call the
// host came back to and leads back.
class MeetGuestScreen : public PageScaffold {
    Q_OBJECT
public:
    MeetGuestScreen(ProviderScope& scope, QString resumeCode, std::optional<HostSession> presetSession,
                    QWidget* parent = nullptr);

    const QString& resumeCode() const { return _resumeCode; }
    const std::optional<HostSession>& presetSession() const { return _presetSession; }

private:
    QString _resumeCode;
    std::optional<HostSession> _presetSession;
};

} // namespace quorvel
