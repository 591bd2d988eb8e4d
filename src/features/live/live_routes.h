#pragma once

#include <QString>

namespace quorvel {

// The live pages others open by route (router/screen_registry.h).

// The meeting's live workspace.
struct LiveWorkspaceRoute {
    static constexpr const char* kRoute = "live-workspace";
    QString meetingId;
    QString meetingTitle;
    QString organizerName;
};

// The minutes drafted from the meeting's transcript.
struct DraftMinutesRoute {
    static constexpr const char* kRoute = "draft-minutes";
    QString meetingId;
    QString meetingTitle;
};

// The meeting's transcript.
struct MeetingTranscriptRoute {
    static constexpr const char* kRoute = "meeting-transcript";
    QString meetingId;
    QString meetingTitle;
};

// The diagnostics page: the log and the service checks.
struct DiagnosticsRoute {
    static constexpr const char* kRoute = "diagnostics";
};

} // namespace quorvel
