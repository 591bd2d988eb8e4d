#include "features/meetings/meetings_repository.h"

#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/platform/error_hooks.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString meetingPath(const QString& meetingId)
{
    return u"/api/meetings/"_s + path::seg(meetingId);
}

QString managementPath(const QString& meetingId)
{
    return u"/MeetingManagement/api/meetings/"_s + path::seg(meetingId);
}

bool is2xx(int status)
{
    return status >= 200 && status <= 299;
}

HttpRequestOptions receiveWithin(std::chrono::milliseconds timeout)
{
    HttpRequestOptions options;
    options.receiveTimeout = timeout;
    return options;
}

QString yesNo(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

// The text of the body's "message" when the body is an object that carries one (possibly empty),
// else the fixed sentence.
QString messageOr(const QJsonValue& body, const QString& action, int status)
{
    return json::serverMessage(body, {"message"}).value_or(json::statusFailure(action, status));
}

bool adHoc(const QString& meetingType)
{
    const QString type = meetingType.trimmed().toUpper().replace(u'_', u'-');
    return type == "AD-HOC"_L1 || type == "ADHOC"_L1;
}

} // namespace

MeetingsRepository::MeetingsRepository(std::shared_ptr<HttpClient> http, SilentReporter reportSilently)
    : _http(std::move(http))
    , _reportSilentlyHook(std::move(reportSilently))
{
}

void MeetingsRepository::_reportSilently(std::exception_ptr error) const
{
    if (_reportSilentlyHook)
        _reportSilentlyHook(error);
}

// --- lists ---------------------------------------------------------------------------------------------

QCoro::Task<MeetingInvitationsResponse> MeetingsRepository::myInvitations()
{
    // g++ 12 cannot keep braced lists alive across a co_await: arguments are built first.
    const QueryParameters query{{u"includePast"_s, u"true"_s}};
    const HttpResponse r = co_await _http->get(u"/api/meetings/my-invitations"_s, query);
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load meetings"_s, r.status));
    co_return MeetingInvitationsResponse::fromJson(r.data.toObject());
}

QCoro::Task<QList<MeetingInvitation>> MeetingsRepository::organizedMeetings(QString email)
{
    const QString me = email.trimmed().toLower();
    std::exception_ptr failure;
    HttpResponse r;
    try {
        r = co_await _http->get(u"/api/meetings/overview"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diag(u"meetings"_s, u"organized.FAIL"_s, ErrorHooks::describe(failure));
        co_return QList<MeetingInvitation>();
    }
    if (r.status != 200 || !r.data.isObject())
        co_return QList<MeetingInvitation>();

    const QJsonObject body = r.data.toObject();
    const bool scoped = body.value("scoped"_L1) == QJsonValue(true);
    const QJsonValue current = body.value("current"_L1);
    const QJsonValue past = body.value("past"_L1);
    const qsizetype rawCurrent = current.isArray() ? current.toArray().size() : 0;
    const qsizetype rawPast = past.isArray() ? past.toArray().size() : 0;

    QList<MeetingInvitation> kept;
    QSet<QString> seen;
    kept.reserve(rawCurrent + rawPast);
    seen.reserve(rawCurrent + rawPast);
    qsizetype dropped = 0;
    for (const QJsonValue& list : {current, past}) {
        QList<MeetingInvitation> read = json::objects(list, &MeetingInvitation::fromOverview);
        for (MeetingInvitation& m : read) {
            if (m.meetingId.isEmpty())
                continue;
            const qsizetype known = seen.size();
            seen.insert(m.meetingId);
            if (seen.size() == known)
                continue;
            // A scoped answer holds only the user's meetings; otherwise the organiser's e-mail decides.
            const bool keep = scoped || (!me.isEmpty() && m.organizerEmail.trimmed().toLower() == me);
            // Drafts stay out unless they were reviewed or are ad hoc meetings.
            const bool eligible =
                m.isPublished || m.isReviewed || m.isCancelled || m.hasRunOrIsLive() || adHoc(m.meetingType);
            if (keep && eligible) {
                kept.append(std::move(m));
                continue;
            }
            ++dropped;
            diag(u"meetings"_s, u"drop"_s,
                 u"\"%1\" keep=%2 pub=%3 live=%4 rev=%5 can=%6 org=%7"_s.arg(
                     m.meetingTitle, yesNo(keep), yesNo(m.isPublished), yesNo(m.hasRunOrIsLive()),
                     yesNo(m.isReviewed), yesNo(m.isCancelled), m.organizerEmail));
        }
    }
    diag(u"meetings"_s, u"organized"_s,
         u"scoped=%1 rawCur=%2 rawPast=%3 kept=%4 dropped=%5 email=\"%6\""_s.arg(yesNo(scoped))
             .arg(rawCurrent)
             .arg(rawPast)
             .arg(kept.size())
             .arg(dropped)
             .arg(me));
    co_return kept;
}

QCoro::Task<QList<AdditionalAccessMeeting>> MeetingsRepository::additionalAccessMeetings()
{
    const HttpResponse r = co_await _http->get(u"/MeetingManagement/api/my/additional-access-meetings"_s);
    if (r.status != 200)
        co_return QList<AdditionalAccessMeeting>();
    co_return json::objects(r.data, &AdditionalAccessMeeting::fromJson);
}

QCoro::Task<QList<SharedSource>> MeetingsRepository::sharedSources()
{
    QList<SharedSource> sources;
    try {
        const HttpResponse r = co_await _http->get(u"/api/meetings/shared-with-me/sources"_s);
        if (r.status == 200) {
            for (SharedSource& s : json::objects(r.data, &SharedSource::fromJson)) {
                if (!s.id.isEmpty())
                    sources.append(std::move(s));
            }
        }
    } catch (...) {
        sources.clear();
    }
    co_return sources;
}

QCoro::Task<MeetingInvitationsResponse> MeetingsRepository::sharedMeetings(QString sourceId)
{
    const QueryParameters query{{u"sourceId"_s, sourceId}};
    const HttpResponse r = co_await _http->get(u"/api/meetings/shared-with-me/meetings"_s, query);
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load shared meetings"_s, r.status));
    co_return MeetingInvitationsResponse::fromJson(r.data.toObject());
}

QCoro::Task<QList<SharedTask>> MeetingsRepository::sharedTasks(QString sourceId)
{
    const QueryParameters query{{u"sourceId"_s, sourceId}};
    const HttpResponse r = co_await _http->get(u"/api/meetings/shared-with-me/tasks"_s, query);
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load shared tasks"_s, r.status));
    co_return json::objects(r.data.toObject(), {"tasks"}, &SharedTask::fromJson);
}

// --- pack versions -------------------------------------------------------------------------------------

QCoro::Task<QList<PackAttachmentVersion>> MeetingsRepository::attachmentVersions(QString meetingId)
{
    QList<PackAttachmentVersion> versions;
    std::exception_ptr failure;
    try {
        const HttpResponse r = co_await _http->get(managementPath(meetingId) + u"/attachment-versions"_s, {},
                                                   receiveWithin(kAttachmentListTimeout));
        for (PackAttachmentVersion& v : json::objects(r.data, &PackAttachmentVersion::fromJson)) {
            if (!v.mediaId.isEmpty())
                versions.append(std::move(v));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        _reportSilently(failure);
        co_return QList<PackAttachmentVersion>();
    }
    co_return versions;
}

QCoro::Task<QList<AttachmentVersion>> MeetingsRepository::attachmentVersionHistory(QString meetingId,
                                                                                   QString mediaId)
{
    const HttpResponse r = co_await _http->get(managementPath(meetingId) + u"/attachments/"_s +
                                                   path::seg(mediaId) + u"/versions"_s,
                                               {}, receiveWithin(kVersionHistoryTimeout));
    QList<AttachmentVersion> versions = json::objects(r.data, &AttachmentVersion::fromJson);
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AttachmentVersion& a, const AttachmentVersion& b) {
                         return a.versionNumber > b.versionNumber;
                     });
    co_return versions;
}

QCoro::Task<QByteArray> MeetingsRepository::attachmentVersionFile(QString meetingId, QString mediaId,
                                                                  QString versionId)
{
    const HttpResponse r =
        co_await _http->getBytes(managementPath(meetingId) + u"/attachments/"_s + path::seg(mediaId) +
                                     u"/versions/"_s + path::seg(versionId) + u"/file"_s,
                                 {}, receiveWithin(kVersionFileTimeout));
    // An error page is no document: only a 200 answer carries the file.
    if (r.status != 200) {
        const QJsonDocument body = QJsonDocument::fromJson(r.bytes);
        throw HttpException(messageOr(body.isObject() ? QJsonValue(body.object()) : QJsonValue(),
                                      u"Failed to download this version"_s, r.status));
    }
    co_return r.bytes;
}

QCoro::Task<qint64> MeetingsRepository::packVersion(QString meetingId)
{
    qint64 version = -1;
    std::exception_ptr failure;
    try {
        const HttpResponse r = co_await _http->get(u"/MeetingManagement/DeliveryStatus/"_s +
                                                       path::seg(meetingId) + u"/Version"_s,
                                                   {}, receiveWithin(kPackVersionTimeout));
        const QJsonValue current =
            r.data.isObject() ? r.data.toObject().value("currentVersion"_L1) : QJsonValue();
        if (current.isDouble())
            version = json::integer(current);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        _reportSilently(failure);
        co_return qint64(-1);
    }
    co_return version;
}

// --- answer and delegation -----------------------------------------------------------------------------

MeetingResponseState MeetingsRepository::_stateOrThrow(const HttpResponse& r, const QString& action)
{
    if (r.status == 200 || r.status == 204) {
        if (!r.data.isObject())
            return {};
        MeetingResponseState state = MeetingResponseState::fromJson(r.data.toObject());
        if (!state.lastError.isEmpty())
            throw HttpException(state.lastError);
        return state;
    }
    throw HttpException(messageOr(r.data, u"Failed to "_s + action, r.status));
}

QCoro::Task<MeetingResponseState> MeetingsRepository::_postForState(QString path, QJsonValue body,
                                                                    QString action)
{
    const HttpResponse r = co_await _http->post(path, body);
    co_return _stateOrThrow(r, action);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::responseState(QString meetingId)
{
    const HttpResponse r = co_await _http->get(managementPath(meetingId) + u"/response-state"_s);
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load response state"_s, r.status));
    co_return MeetingResponseState::fromJson(r.data.toObject());
}

QCoro::Task<MeetingResponseState> MeetingsRepository::respond(QString meetingId, QString answer)
{
    QJsonObject body{{u"response"_s, answer}, {u"note"_s, QString()}};
    co_return co_await _postForState(managementPath(meetingId) + u"/respond"_s, body,
                                     u"send your response"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::delegate(QString meetingId, QString delegateEmail,
                                                               std::optional<QDateTime> expiresOn,
                                                               QString note)
{
    QJsonObject body;
    if (!delegateEmail.isEmpty())
        body.insert(u"delegateEmail"_s, delegateEmail);
    body.insert(u"note"_s, note);
    if (expiresOn)
        body.insert(u"expiresOn"_s, json::utcIso(*expiresOn));
    co_return co_await _postForState(managementPath(meetingId) + u"/delegate"_s, body, u"delegate"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::revokeDelegation(QString meetingId)
{
    co_return co_await _postForState(managementPath(meetingId) + u"/revoke-delegation"_s,
                                     QJsonValue(QJsonValue::Undefined), u"revoke the delegation"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::delegationDecision(QString meetingId, bool accept)
{
    QJsonObject body{{u"accept"_s, accept}, {u"note"_s, QString()}};
    co_return co_await _postForState(managementPath(meetingId) + u"/delegation-decision"_s, body,
                                     accept ? u"accept the delegation"_s : u"reject the delegation"_s);
}

QCoro::Task<QList<DelegateCandidate>> MeetingsRepository::delegateCandidates(QString meetingId)
{
    const HttpResponse r = co_await _http->get(managementPath(meetingId) + u"/delegate-candidates"_s);
    if (r.status != 200)
        co_return QList<DelegateCandidate>();
    co_return json::objects(r.data, &DelegateCandidate::fromJson);
}

// --- participants and publishing -----------------------------------------------------------------------

QCoro::Task<QList<ParticipantMin>> MeetingsRepository::participantsMin(QString meetingId)
{
    const HttpResponse r = co_await _http->get(meetingPath(meetingId) + u"/participants-min"_s);
    if (r.status != 200)
        co_return QList<ParticipantMin>();
    co_return json::objects(r.data, &ParticipantMin::fromJson);
}

QCoro::Task<> MeetingsRepository::addParticipant(QString meetingId, QString email, QString name)
{
    const QJsonObject body{{u"email"_s, email}, {u"name"_s, name}};
    const HttpResponse r = co_await _http->post(meetingPath(meetingId) + u"/participants"_s, body);
    if (r.status != 200 && r.status != 204)
        throw HttpException(messageOr(r.data, u"Could not add the participant"_s, r.status));
}

QCoro::Task<> MeetingsRepository::publishMeeting(QString meetingId)
{
    const QJsonObject body{{u"isPublished"_s, true}};
    const HttpResponse r = co_await _http->post(meetingPath(meetingId) + u"/set-publish-state"_s, body);
    if (is2xx(r.status))
        co_return;
    const QString message = json::serverMessage(r.data, {"message"}).value_or(QString());
    throw HttpException(message.isEmpty() ? u"Publish failed (HTTP %1)."_s.arg(r.status) : message);
}

// --- agenda approval -----------------------------------------------------------------------------------

QString MeetingsRepository::approvalErrorText(const QJsonValue& body, const QString& fallback)
{
    if (body.isString()) {
        const QString text = body.toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    if (!body.isObject())
        return fallback;
    const QString text = json::text(body.toObject(), {"message", "errorMessage", "title"}).trimmed();
    return text.isEmpty() ? fallback : text;
}

MeetingApprovalStatus MeetingsRepository::_approvalOrThrow(const HttpResponse& r, const QString& fallback)
{
    if (!is2xx(r.status) || !r.data.isObject())
        throw HttpException(approvalErrorText(r.data, fallback));
    try {
        return MeetingApprovalStatus::fromJson(r.data.toObject());
    } catch (const UnreadableAnswer&) {
        // A chain the client cannot read counts as a failed request.
        throw HttpException(fallback);
    }
}

QCoro::Task<MeetingApprovalStatus> MeetingsRepository::submitForApproval(QString meetingId)
{
    const HttpResponse r = co_await _http->post(meetingPath(meetingId) + u"/approval-submit"_s);
    co_return _approvalOrThrow(r, u"Could not submit for approval."_s);
}

QCoro::Task<std::optional<MeetingApprovalStatus>> MeetingsRepository::fetchApprovalStatus(QString meetingId)
{
    std::optional<MeetingApprovalStatus> status;
    try {
        const HttpResponse r = co_await _http->get(meetingPath(meetingId) + u"/approval-status"_s);
        if (is2xx(r.status) && r.data.isObject())
            status = MeetingApprovalStatus::fromJson(r.data.toObject());
    } catch (...) {
        status.reset();
    }
    co_return status;
}

QCoro::Task<MeetingApprovalStatus> MeetingsRepository::decideApproval(QString meetingId, QString comment,
                                                                      QString decision, QString decisionId)
{
    QJsonObject body{{u"decisionId"_s, decisionId}, {u"decision"_s, decision}, {u"comment"_s, comment}};
    const HttpResponse r = co_await _http->post(meetingPath(meetingId) + u"/approval-decide"_s, body);
    co_return _approvalOrThrow(r, u"Could not record your decision."_s);
}

// --- pack export ---------------------------------------------------------------------------------------

QCoro::Task<QByteArray> MeetingsRepository::exportPack(QString meetingId, QString variant)
{
    const QueryParameters query{{u"variant"_s, variant}};
    const HttpResponse r = co_await _http->getBytes(meetingPath(meetingId) + u"/pack/export"_s, query,
                                                    receiveWithin(kPackExportTimeout));
    if (r.status != 200 || r.bytes.isEmpty())
        throw HttpException(json::statusFailure(u"Package export failed"_s, r.status));
    co_return r.bytes;
}

// --- agenda review -------------------------------------------------------------------------------------

QCoro::Task<QList<ReviewComment>> MeetingsRepository::fetchReviewComments(QString meetingId)
{
    const HttpResponse r = co_await _http->get(meetingPath(meetingId) + u"/review-comments"_s);
    if (!is2xx(r.status))
        co_return QList<ReviewComment>();
    co_return json::objects(r.data, &ReviewComment::fromJson);
}

QCoro::Task<QList<ReviewHistoryEntry>> MeetingsRepository::fetchReviewHistory(QString meetingId)
{
    const HttpResponse r = co_await _http->get(meetingPath(meetingId) + u"/review-history"_s);
    if (!is2xx(r.status))
        co_return QList<ReviewHistoryEntry>();
    co_return json::objects(r.data, &ReviewHistoryEntry::fromJson);
}

QCoro::Task<std::optional<ReviewComment>>
MeetingsRepository::addReviewComment(QString meetingId, QString body, std::optional<QString> parentId,
                                     QString visibility)
{
    QJsonObject request{{u"body"_s, body}, {u"visibility"_s, visibility}};
    if (parentId)
        request.insert(u"parentId"_s, *parentId);
    const HttpResponse r = co_await _http->post(meetingPath(meetingId) + u"/review-comments"_s, request);
    if (!is2xx(r.status) || !r.data.isObject())
        co_return std::nullopt;
    co_return ReviewComment::fromJson(r.data.toObject());
}

QCoro::Task<QList<ReviewTask>> MeetingsRepository::fetchReviewTasks(QString q, QString scope, QString status)
{
    QueryParameters query{{u"scope"_s, scope}};
    if (!status.isEmpty())
        query.append({u"status"_s, status});
    if (!q.isEmpty())
        query.append({u"q"_s, q});
    const HttpResponse r = co_await _http->get(u"/api/meetings/review-tasks"_s, query);
    if (!is2xx(r.status))
        co_return QList<ReviewTask>();
    co_return json::objects(r.data, &ReviewTask::fromJson);
}

// --- other ---------------------------------------------------------------------------------------------

QCoro::Task<> MeetingsRepository::attachWhiteboard(QString meetingId)
{
    const QJsonObject body{{u"agendaItemIndex"_s, 0}, {u"title"_s, u"Whiteboard"_s}};
    co_await _http->post(meetingPath(meetingId) + u"/attachments/whiteboard"_s, body);
}

QCoro::Task<QString> MeetingsRepository::createQuickMeeting(QString title, QDateTime startAt, QDateTime endAt,
                                                            std::optional<QString> workspaceId)
{
    QJsonObject body{
        {u"title"_s, title}, {u"startAt"_s, json::localIso(startAt)}, {u"endAt"_s, json::localIso(endAt)}};
    if (workspaceId && !workspaceId->isEmpty())
        body.insert(u"workspaceId"_s, *workspaceId);
    const HttpResponse r = co_await _http->post(u"/api/meetings/quick"_s, body);
    if (r.status == 200 && r.data.isObject()) {
        const QString meetingId = json::text(r.data.toObject(), {"meetingId"});
        if (!meetingId.isEmpty())
            co_return meetingId;
    }
    throw HttpException(messageOr(r.data, u"Could not create the meeting"_s, r.status));
}

} // namespace quorvel
