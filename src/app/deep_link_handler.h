#pragma once

#include "core/state/async_value.h"
#include "core/state/providers.h"
#include "domain/auth_state.h"
#include "features/guest/call_invite.h"
#include "features/guest/guest_call_link.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AppLinks;
class PreferenceStore;

// Opens the links the program is given from outside: a guest-call link opens the guest join page at
// once (or, for a call the signed-in member hosts, the host's page of that call); a meeting link opens
// the meeting link resolver, and waits while nobody or only a guest is signed in, until a member signs
// in (the latest link wins). A link that is neither is ignored. Pages go on the root navigator.
class DeepLinkHandler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDeferredCheckedKey = "deeplink_deferred_checked_v1";

    struct Services {
        std::function<AsyncValue<AuthState>()> session;
        std::function<std::shared_ptr<PreferenceStore>()> preferences;
        // Never fails: none for no session or any failure.
        std::function<QCoro::Task<std::optional<HostSession>>(QString code)> resumeByCode;
        std::function<std::shared_ptr<AppLinks>()> appLinks;
    };

    explicit DeepLinkHandler(Services services);
    ~DeepLinkHandler() override;

    // Listens for links and handles the starting link; a second call returns at once.
    QCoro::Task<> init();
    // Opens the meeting link that waited for a member's sign-in, if any.
    void onAuthenticated();

    std::optional<QString> pendingMeetingId() const { return _pendingMeetingId; }

    // Signed in as a member: the session has loaded and is a member's or a room display's, not a guest's.
    static bool isMemberSignedIn(const AsyncValue<AuthState>& session);

private:
    void _onUri(const QUrl& link);
    void _route(const QString& meetingId);
    void _open(const QString& meetingId);
    QCoro::Task<> _openCallLink(GuestCallLink link);
    void _openGuestCall(const GuestCallLink& link);
    void _pushHostResume(const HostSession& session);
    void _checkDeferredOnce();
    bool _memberSignedIn() const;

    Services _services;
    std::optional<QString> _pendingMeetingId;
    bool _started = false;
};

// The application's one handler; it follows the session for the rest of its life.
extern const Provider<std::shared_ptr<DeepLinkHandler>> deepLinkHandlerProvider;

} // namespace quorvel
