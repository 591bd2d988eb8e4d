#pragma once

#include "core/network/http/http_fwd.h"
#include "features/live/live_snapshot.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class DeviceIdentity;
class HttpClient;

// The live meeting workspace's requests to the organisation's server: joining and the live snapshot,
// the session's start and end, and every write of the workspace. The writes share one frame (_post):
// 200 or 204 is a success unless the answer says otherwise, and when the server has forgotten the
// user's join it joins again and repeats the write once.
//
// Each waiting operation holds the repository while it runs, so a caller that goes away meanwhile does
// not leave it without its client.
//
// Failures: a refusal to enter is a LiveAccessException; a write the server refuses is a ServerRefusal
// with the server's message; failures of the client itself (no connection, server faults, access
// denied on the older paths) pass through as they are.
class LiveRepository : public std::enable_shared_from_this<LiveRepository> {
public:
    LiveRepository(std::shared_ptr<HttpClient> http, std::shared_ptr<DeviceIdentity> identity);

    // --- joining and the snapshot ---------------------------------------------------------------------
    // Joins the user to the live session (the older join address when the workspace's does not accept
    // it), then reads the snapshot. Throws LiveAccessException when the server refuses entry.
    QCoro::Task<LiveSnapshot> join(QString meetingId, QString sessionDayId = {});
    // Repeats the join on the workspace's address alone; whether it was accepted. Never throws.
    QCoro::Task<bool> reaffirmJoin(QString meetingId, QString sessionDayId = {});
    // Remembers the meeting's session day for its re-joins and page reports; an empty one is ignored.
    void setActiveSession(const QString& meetingId, const QString& sessionDayId);
    // The session day remembered for the meeting; empty when none.
    QString activeSession(const QString& meetingId) const { return _sessionDays.value(meetingId); }
    // The snapshot from the workspace's address, else the older one. Throws LiveAccessException, the
    // client's failure of the older address, or ServerRefusal "Live snapshot unavailable.".
    QCoro::Task<LiveSnapshot> snapshot(QString meetingId, QString sessionDayId = {});
    // Asks the server to prepare the meeting's workspace. Never throws.
    QCoro::Task<> bootstrap(QString meetingId, QString sessionDayId = {});

    // --- the session ------------------------------------------------------------------------------------
    QCoro::Task<> changeState(QString meetingId, QString action, QString sessionDayId = {},
                              QString note = {});
    QCoro::Task<> startSession(QString meetingId, QString sessionDayId = {});
    QCoro::Task<> endSession(QString meetingId, QString sessionDayId = {});

    // --- presenting ---------------------------------------------------------------------------------------
    QCoro::Task<> presentDocument(QString meetingId, QString documentArchiveId, QString sessionDayId = {});
    QCoro::Task<> assignPresenter(QString meetingId, QString participantSessionId);
    QCoro::Task<> stopPresenting(QString meetingId);
    QCoro::Task<> followPresenter(QString meetingId);
    QCoro::Task<> requestPresenter(QString meetingId, QString sessionDayId, QString requesterSessionId);
    QCoro::Task<> cancelPresenterRequest(QString meetingId, QString sessionDayId, QString requesterSessionId);
    QCoro::Task<> declinePresenterRequest(QString meetingId, QString requesterSessionId);
    QCoro::Task<> lockScreens(QString meetingId, bool locked, QString sessionDayId = {});
    // Tells the server the page the presenter shows of `documentId`, so that followers turn with it.
    // Without a session day the one remembered for the meeting is sent.
    QCoro::Task<> syncPage(QString meetingId, int pageNo, QString documentId, QString sessionDayId = {});

    // --- agenda, files, hands, decisions ------------------------------------------------------------------
    QCoro::Task<> setAgendaState(QString meetingId, QString agendaItemId,
                                 QString agendaState = QStringLiteral("UnderDiscussion"),
                                 bool isCurrent = true);
    // `action` is "Start", "Pause", "Resume" or "Stop".
    QCoro::Task<> agendaTimer(QString meetingId, QString action, QString agendaItemId, int durationSeconds,
                              QString sessionDayId = {});
    QCoro::Task<> createAgendaWhiteboard(QString meetingId, int agendaItemIndex, QString title);
    QCoro::Task<> attachLibraryFileToAgenda(QString meetingId, QString libraryFileId, int agendaItemIndex);
    QCoro::Task<> raiseHand(QString meetingId, QString participantSessionId, bool isRaised);
    QCoro::Task<> captureDecision(QString meetingId, QString title, QString text);

    // --- live votes ---------------------------------------------------------------------------------------
    // `thresholdValue`: 0.5, 0.67 or 1.0. A blank subject is left out.
    QCoro::Task<> launchLiveVote(QString meetingId, QString voteType, QString voteMode, double thresholdValue,
                                 bool isAnonymous, QString subject = {});
    // `voteValue`: "Approve", "Reject" or "Abstain". A blank justification is left out.
    QCoro::Task<> submitLiveVote(QString meetingId, QString liveVoteSessionId, QString voteValue,
                                 QString justification = {});
    QCoro::Task<> closeLiveVote(QString meetingId, QString voteId);

    // --- chat
    // -----------------------------------------------------------------------------------------------
    QCoro::Task<> postChat(QString meetingId, QString text, QString voiceUrl = {},
                           int voiceDurationSeconds = 0, QString voiceMimeType = {});
    // Uploads a recorded voice note; the server's answer ("voiceUrl", …). Throws ServerRefusal
    // "Request failed (<status>)." unless the server answers 200 or 201 with a JSON object.
    QCoro::Task<QJsonObject> uploadChatVoice(QString meetingId, QString filePath, int durationSeconds);
    // A voice note's bytes. Throws ServerRefusal "Request failed (<status>)." unless the server answers
    // 200.
    QCoro::Task<QByteArray> fetchChatVoice(QString meetingId, QString fileName);

    // --- the presented document -----------------------------------------------------------------------
    // The bytes of a presented document, from the first source that gives them: the live download
    // (without, then with "allowWithoutJoin"), three older paths of earlier servers (skipped once the
    // live download answered 403 or 404), then the meeting's review PDF. Throws ServerRefusal
    // "Document is not available (<last status>)." (without the status when none answered).
    QCoro::Task<QByteArray> downloadDocument(QString meetingId, QString documentArchiveId,
                                             QString sessionDayId = {});

    static constexpr std::chrono::seconds kPackSendTimeout{60};
    static constexpr std::chrono::seconds kPackReceiveTimeout{130};
    // How much of an answer a diagnostics line shows.
    static constexpr qsizetype kShortLength = 220;

    // A value as a diagnostics line shows it: JSON of lists and objects, cut after kShortLength
    // characters with "…".
    static QString _short(const QJsonValue& value);
    // The operation a write's path names: its last piece.
    static QString _op(const QString& path);
    // The meeting id a write's path carries, when it is a GUID; empty otherwise.
    static QString _meetingIdFromPath(const QString& path);

private:
    struct JoinAttempt {
        QJsonValue body;
        bool ok = false;
        int status = 0;
    };

    QCoro::Task<> _post(QString path, std::optional<QByteArray> body = std::nullopt,
                        QueryParameters query = {}, bool retry = true);
    QCoro::Task<JoinAttempt> _tryJoin(QString path, QByteArray body, QString label);
    QCoro::Task<QByteArray> _workspaceJoinBody(QString meetingId, QString sessionDayId);
    QCoro::Task<std::optional<LiveSnapshot>> _snapshotFrom(QString path, QueryParameters query);
    QString _sessionDayFor(const QString& meetingId, const QString& given) const;

    std::shared_ptr<HttpClient> _http;
    std::shared_ptr<DeviceIdentity> _identity;
    // Meeting id → its active session day. Kept per meeting, so that re-joining one meeting never
    // carries the day of another.
    QHash<QString, QString> _sessionDays;
};

} // namespace quorvel
