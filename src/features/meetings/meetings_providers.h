#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "domain/company_branding.h"
#include "features/meetings/meetings_feed.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/seating_repository.h"

#include <QList>
#include <QString>
#include <memory>

namespace quorvel {

// The one repository of meeting data, over the shared HTTP client. It follows the client: a new
// client (another organisation, new proxy settings) makes a new repository, so no request goes to
// the previous server.
extern const Provider<std::shared_ptr<MeetingsRepository>> meetingsRepositoryProvider;
// The seating plans of meetings, over the shared HTTP client, which it follows.
extern const Provider<std::shared_ptr<SeatingRepository>> seatingRepositoryProvider;

// The user's invitations, past ones included.
extern const FutureProvider<MeetingInvitationsResponse> meetingsProvider;
// The user's merged and ordered meeting list: invitations, then the meetings the user organises.
// Invalidating it fetches the overview again; the invitations only when meetingsProvider is
// invalidated too.
extern const FutureProvider<QList<MeetingInvitation>> myMeetingsFeedProvider;
// The view-only meetings of additional access.
extern const FutureProvider<QList<AdditionalAccessMeeting>> additionalAccessMeetingsProvider;
// Per meeting id.
extern const FutureProvider<MeetingResponseState>::Family<QString> meetingResponseStateProvider;
extern const FutureProvider<QList<ParticipantMin>>::Family<QString> meetingParticipantsProvider;
// The owning company of every workspace that the merged list mentions.
extern const FutureProvider<WorkspaceCompanies> feedWorkspaceCompaniesProvider;
// Every meeting the user can see: the merged list followed by the view-only meetings it lacks.
extern const FutureProvider<MeetingsFeed> allMeetingsFeedProvider;

} // namespace quorvel
