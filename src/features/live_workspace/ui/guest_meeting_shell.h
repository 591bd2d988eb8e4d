#pragma once

#include <QWidget>

namespace quorvel {

class LiveWorkspaceScreen;
class ProviderScope;

// The whole application of a signed-in guest: the live meeting of the guest's invitation, titled
// "Meeting". Leaving it, or the meeting's end, signs the guest out. A guest session without a meeting
// shows a spinner for a frame and is then signed out.
class GuestMeetingShell : public QWidget {
    Q_OBJECT
public:
    explicit GuestMeetingShell(ProviderScope& scope, QWidget* parent = nullptr);

    // The meeting's workspace; null without a meeting.
    LiveWorkspaceScreen* workspace() const { return _workspace; }

private:
    LiveWorkspaceScreen* _workspace = nullptr;
};

} // namespace quorvel
