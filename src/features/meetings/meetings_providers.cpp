#include "features/meetings/meetings_providers.h"

#include "core/errors/user_error_message.h"
#include "core/util/off_thread.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/merge_meetings_feed.h"
#include "features/organisation/organisation_providers.h"
#include "session/dio_provider.h"

#include <QSet>

namespace quorvel {

namespace {

// The signed-in member's e-mail; empty without one.
QString signedInEmail(Ref& ref)
{
    const AsyncValue<AuthState> session = ref.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    if (!state || !state->isAuthenticated() || !state->user)
        return {};
    return state->user->email;
}

// Every workspace id of the list, trimmed, once each, in order of first appearance.
QStringList workspaceIdsOf(const QList<MeetingInvitation>& meetings)
{
    QStringList ids;
    QSet<QString> seen;
    for (const MeetingInvitation& m : meetings) {
        for (const QString& raw : m.workspaceIds) {
            const QString id = raw.trimmed();
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    return ids;
}

} // namespace

const Provider<std::shared_ptr<MeetingsRepository>> meetingsRepositoryProvider([](Ref& ref) {
    // Followed rather than read once: after a change of organisation no request may go to the
    // previous server.
    return std::make_shared<MeetingsRepository>(ref.watch(dioProvider),
                                                [](std::exception_ptr error) { reportSilently(error); });
});

const Provider<std::shared_ptr<SeatingRepository>> seatingRepositoryProvider([](Ref& ref) {
    return std::make_shared<SeatingRepository>(ref.watch(dioProvider));
});

const FutureProvider<MeetingInvitationsResponse>
    meetingsProvider(autoDispose, [](Ref& ref) -> QCoro::Task<MeetingInvitationsResponse> {
        const std::shared_ptr<MeetingsRepository> repository = ref.read(meetingsRepositoryProvider);
        co_return co_await repository->myInvitations();
    });

const FutureProvider<QList<MeetingInvitation>>
    myMeetingsFeedProvider(autoDispose, [](Ref& ref) -> QCoro::Task<QList<MeetingInvitation>> {
        const std::shared_ptr<MeetingsRepository> repository = ref.read(meetingsRepositoryProvider);
        const QString email = signedInEmail(ref);
        // The overview is asked for only once the invitations are in.
        const MeetingInvitationsResponse invitations = co_await ref.watch(meetingsProvider.future);
        QList<MeetingInvitation> organized = co_await repository->organizedMeetings(email);
        // Thousands of meetings take longer to join and order than a frame lasts; the overview's records
        // are moved into the feed, and those it does not show are freed on the worker.
        std::function<QList<MeetingInvitation>()> merge = [mine = invitations.meetings,
                                                           overview = std::move(organized)]() mutable {
            return mergeMeetingsFeed(std::move(mine), std::move(overview));
        };
        co_return co_await offThread(std::move(merge));
    });

const FutureProvider<QList<AdditionalAccessMeeting>> additionalAccessMeetingsProvider(
    autoDispose, [](Ref& ref) -> QCoro::Task<QList<AdditionalAccessMeeting>> {
        const std::shared_ptr<MeetingsRepository> repository = ref.read(meetingsRepositoryProvider);
        co_return co_await repository->additionalAccessMeetings();
    });

const FutureProvider<MeetingResponseState>::Family<QString> meetingResponseStateProvider(
    autoDispose, [](Ref& ref, QString meetingId) -> QCoro::Task<MeetingResponseState> {
        const std::shared_ptr<MeetingsRepository> repository = ref.read(meetingsRepositoryProvider);
        co_return co_await repository->responseState(meetingId);
    });

const FutureProvider<QList<ParticipantMin>>::Family<QString> meetingParticipantsProvider(
    autoDispose, [](Ref& ref, QString meetingId) -> QCoro::Task<QList<ParticipantMin>> {
        const std::shared_ptr<MeetingsRepository> repository = ref.read(meetingsRepositoryProvider);
        co_return co_await repository->participantsMin(meetingId);
    });

const FutureProvider<WorkspaceCompanies>
    feedWorkspaceCompaniesProvider(autoDispose, [](Ref& ref) -> QCoro::Task<WorkspaceCompanies> {
        const std::shared_ptr<SubsidiaryRepository> companies = ref.read(subsidiaryRepositoryProvider);
        const QList<MeetingInvitation> feed = co_await ref.watch(myMeetingsFeedProvider.future);
        const QStringList ids = workspaceIdsOf(feed);
        if (ids.isEmpty())
            co_return WorkspaceCompanies();
        co_return co_await companies->workspaceCompanies(ids);
    });

const FutureProvider<MeetingsFeed>
    allMeetingsFeedProvider(autoDispose, [](Ref& ref) -> QCoro::Task<MeetingsFeed> {
        // Both lists load at once; only the user's own list can fail the feed.
        QCoro::Task<QList<MeetingInvitation>> mineTask = ref.watch(myMeetingsFeedProvider.future);
        QCoro::Task<QList<AdditionalAccessMeeting>> extraTask =
            ref.watch(additionalAccessMeetingsProvider.future);
        const QList<MeetingInvitation> mine = co_await std::move(mineTask);
        QList<AdditionalAccessMeeting> extra;
        try {
            extra = co_await std::move(extraTask);
        } catch (...) {
            extra.clear();
        }
        // The list's keys are made with the feed, on a worker: for thousands of meetings that is more
        // than a frame's work.
        std::function<MeetingsFeed()> join = [mine, extra] {
            MeetingsFeed feed = joinAdditionalAccess(mine, extra);
            feed.listKeys = meetingListKeys(feed.meetings);
            return feed;
        };
        co_return co_await offThread(std::move(join));
    });

} // namespace quorvel
