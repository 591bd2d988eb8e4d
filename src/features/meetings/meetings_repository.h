#pragma once

#include "core/errors/or_fallback.h"
#include "domain/additional_access_meeting.h"
#include "domain/participant_min.h"
#include "domain/shared_source.h"
#include "domain/shared_task.h"
#include "features/meetings/attachment_version.h"
#include "features/meetings/delegate_candidate.h"
#include "features/meetings/meeting_approval_status.h"
#include "features/meetings/meeting_invitations_response.h"
#include "features/meetings/meeting_response_state.h"
#include "features/meetings/pack_attachment_version.h"
#include "features/meetings/review_comment.h"
#include "features/meetings/review_history_entry.h"
#include "features/meetings/review_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The one client of the meetings part of the organisation server's API. It keeps nothing between
// calls: each operation is one ServerCall whose answer becomes records or a ServerRefusal with the
// text a screen shows. Failures of the shared client itself (no connection, time-outs, statuses of 500
// and more, a 403 turned into AccessDeniedException) pass through unless an operation swallows them.
class MeetingsRepository {
public:
    static constexpr std::chrono::seconds kAttachmentListTimeout{8};
    static constexpr std::chrono::seconds kVersionHistoryTimeout{15};
    static constexpr std::chrono::seconds kVersionFileTimeout{60};
    static constexpr std::chrono::seconds kPackVersionTimeout{8};
    static constexpr std::chrono::seconds kPackExportTimeout{180};

    // reportSilently: hands an error to the error reporter without showing anything.
    explicit MeetingsRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently = {});

    // --- lists -------------------------------------------------------------------------------------------
    QCoro::Task<MeetingInvitationsResponse> myInvitations();
    // The meetings that the user (this e-mail) organises; never fails: any error gives an empty list.
    QCoro::Task<QList<MeetingInvitation>> organizedMeetings(QString email);
    QCoro::Task<QList<AdditionalAccessMeeting>> additionalAccessMeetings();
    // Never fails: loadSharedSources with an empty list on any failure.
    QCoro::Task<QList<SharedSource>> sharedSources();
    // The people who share meetings and tasks with the user; a failure to load them is thrown.
    QCoro::Task<QList<SharedSource>> loadSharedSources();
    QCoro::Task<MeetingInvitationsResponse> sharedMeetings(QString sourceId);
    QCoro::Task<QList<SharedTask>> sharedTasks(QString sourceId);

    // --- pack versions -------------------------------------------------------------------------------
    // Never fails: an empty list on any error (reported silently).
    QCoro::Task<QList<PackAttachmentVersion>> attachmentVersions(QString meetingId);
    // Highest version first.
    QCoro::Task<QList<AttachmentVersion>> attachmentVersionHistory(QString meetingId, QString mediaId);
    // The file of one version; only a 200 answer is a file, any other answer fails.
    QCoro::Task<QByteArray> attachmentVersionFile(QString meetingId, QString mediaId, QString versionId);
    // The pack's current version, -1 when unknown; never fails (errors reported silently).
    QCoro::Task<qint64> packVersion(QString meetingId);

    // --- answer and delegation -----------------------------------------------------------------------
    QCoro::Task<MeetingResponseState> responseState(QString meetingId);
    // answer: "accept", "tentative" or "decline".
    QCoro::Task<MeetingResponseState> respond(QString meetingId, QString answer);
    QCoro::Task<MeetingResponseState> delegate(QString meetingId, QString delegateEmail,
                                               std::optional<QDateTime> expiresOn, QString note);
    QCoro::Task<MeetingResponseState> revokeDelegation(QString meetingId);
    QCoro::Task<MeetingResponseState> delegationDecision(QString meetingId, bool accept);
    QCoro::Task<QList<DelegateCandidate>> delegateCandidates(QString meetingId);

    // --- participants and publishing -----------------------------------------------------------------
    QCoro::Task<QList<ParticipantMin>> participantsMin(QString meetingId);
    QCoro::Task<> addParticipant(QString meetingId, QString email, QString name);
    QCoro::Task<> publishMeeting(QString meetingId);

    // --- agenda approval -----------------------------------------------------------------------------
    QCoro::Task<MeetingApprovalStatus> submitForApproval(QString meetingId);
    // None on any failure.
    QCoro::Task<std::optional<MeetingApprovalStatus>> fetchApprovalStatus(QString meetingId);
    // decision: a chain status word such as "Approved".
    QCoro::Task<MeetingApprovalStatus> decideApproval(QString meetingId, QString comment, QString decision,
                                                      QString decisionId);

    // --- pack export ---------------------------------------------------------------------------------
    // variant: "original", "full" or "mine". The PDF's bytes.
    QCoro::Task<QByteArray> exportPack(QString meetingId, QString variant);

    // --- agenda review -------------------------------------------------------------------------------
    QCoro::Task<QList<ReviewComment>> fetchReviewComments(QString meetingId);
    QCoro::Task<QList<ReviewHistoryEntry>> fetchReviewHistory(QString meetingId);
    // visibility: "Shared" or "Private". None when the server stored nothing readable.
    QCoro::Task<std::optional<ReviewComment>>
    addReviewComment(QString meetingId, QString body, std::optional<QString> parentId, QString visibility);
    // scope: "reviewer" or "organiser"; status and q are sent only when not empty.
    QCoro::Task<QList<ReviewTask>> fetchReviewTasks(QString q, QString scope, QString status);

    // --- other -------------------------------------------------------------------------------------------
    QCoro::Task<> attachWhiteboard(QString meetingId);
    // The new meeting's id. Times go as local wall time with their offset from UTC.
    QCoro::Task<QString> createQuickMeeting(QString title, QDateTime startAt, QDateTime endAt,
                                            std::optional<QString> workspaceId);

private:
    // An answer or delegation write: 200 or 204, the state the server then keeps.
    QCoro::Task<MeetingResponseState> _writeForState(QString path, QJsonValue body, QString action);

    std::shared_ptr<HttpClient> _http;
    FailureReport _reportSilently;
};

} // namespace quorvel
