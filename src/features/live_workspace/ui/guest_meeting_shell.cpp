/*
 * Reads the session once, while being built, and fixes the content for good: the workspace when
 * there is a meeting id, else a spinner. Both branches share one sign-out callback, which the
 * workspace receives and the spinner branch queues itself.
 */
#include "features/live_workspace/ui/guest_meeting_shell.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/progress_spinner.h"
#include "features/auth/auth_providers.h"
#include "features/live_workspace/ui/live_workspace_screen.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

GuestMeetingShell::GuestMeetingShell(ProviderScope& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"guestMeetingShell"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AsyncValue<AuthState> session = scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    // No loaded session, no meeting id and an empty id all become an empty string here.
    const QString meetingId = state ? state->guestMeetingId.value_or(QString()) : QString();
    const auto signOut = [&scope] { spawn(scope.read(authControllerProvider.notifier).signOut()); };
    if (!meetingId.isEmpty()) {
        _workspace =
            new LiveWorkspaceScreen(scope, meetingId, L10n::t(u"Meeting"_s), QString(), signOut, this);
        layout->addWidget(_workspace);
        setFocusProxy(_workspace);
        return;
    }
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, this);
    spinner->setObjectName(u"guestMeetingSpinner"_s);
    spinner->setAccessibleName(L10n::t(u"Loading"_s));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    // Queued for the event loop, so the constructor finishes first; with `this` as context the
    // call is dropped if the shell goes earlier.
    QTimer::singleShot(0, this, signOut);
}

} // namespace quorvel
