/*
 * Describes each server operation on meetings as one ServerCall (path, query or body, accepted
 * statuses, error text or substitute value, and a reader for the answer) and awaits it on the
 * shared HTTP client. The path helpers build the URLs, and the readers at the top turn answers
 * into domain values. Lists that merely add to a screen name an empty substitute, and some calls
 * also go through orFallback, while user actions and the main lists carry an error text instead.
 * The object keeps no meeting data between calls; it holds just the client and a reporter for
 * failures that are not shown. The longest path is the overview of organised meetings, whose JSON
 * and text readers end in the same selection step.
 */
#include "features/meetings/meetings_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"
#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"
#include "core/util/path_seg.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Paths for participants, publishing, approval, review, export and whiteboard. Callers append a
// suffix that starts with a slash, so id 42 plus "/participants" becomes
// "/api/meetings/42/participants".
QString meetingPath(const QString& meetingId)
{
    // The id alone goes through path::seg, as one segment; the slashes of the fixed prefix must
    // stay outside it.
    return u"/api/meetings/"_s + path::seg(meetingId);
}

// The same id under the second service prefix, used for attachment versions, answers and
// delegation. The two helpers are not interchangeable, because each suffix in this class is paired
// with one prefix.
QString managementPath(const QString& meetingId)
{
    return u"/MeetingManagement/api/meetings/"_s + path::seg(meetingId);
}

bool adHoc(const QString& meetingType)
{
    // Brings the spellings together before comparing: " ad_hoc " becomes "AD-HOC" and "adhoc"
    // becomes "ADHOC", and both match. Only the outer spaces go, so "ad hoc" with a space inside
    // matches neither form.
    const QString type = meetingType.trimmed().toUpper().replace(u'_', u'-');
    return type == "AD-HOC"_L1 || type == "ADHOC"_L1;
}

// The overview answer's lists as read, before the user's meetings are picked from them.
struct OverviewLists {
    // Stays false when the answer does not mention it, which makes the stricter e-mail check
    // apply.
    bool scoped = false;
    QList<MeetingInvitation> current;
    QList<MeetingInvitation> past;
    // The raw counts are the array lengths the server sent, before any selection. They size the
    // containers and appear in the diagnostics; they do not affect which meetings are kept.
    qsizetype rawCurrent = 0;
    qsizetype rawPast = 0;
};

// Declared ahead because both readers below end in it: whichever way the answer was read, the same
// rules select the meetings.
QList<MeetingInvitation> keptOrganized(OverviewLists lists, const QString& me);

// The meetings of an overview answer that the user (a trimmed, lower-case e-mail) organises.
QList<MeetingInvitation> organizedFrom(const QJsonObject& body, const QString& me)
{
    // Works on the parsed JSON tree. A list that is missing or is not an array has a raw count of
    // 0.
    const QJsonValue current = body.value("current"_L1);
    const QJsonValue past = body.value("past"_L1);
    // Created before the first record is read and alive until the return, so its scope spans both
    // passes of fromOverview.
    const json::TextSharing sharing;
    return keptOrganized(
        {
            .scoped = body.value("scoped"_L1) == QJsonValue(true),
            .current = json::objects(current, &MeetingInvitation::fromOverview),
            .past = json::objects(past, &MeetingInvitation::fromOverview),
            .rawCurrent = current.isArray() ? current.toArray().size() : 0,
            .rawPast = past.isArray() ? past.toArray().size() : 0,
        },
        me);
}

// The same, read straight from the answer's text; none when the scan declines it.
std::optional<QList<MeetingInvitation>> organizedFromText(const QByteArray& text, const QString& me)
{
    // Spans the whole scan, as in organizedFrom.
    const json::TextSharing sharing;
    // Filled member by member in the order of the text. "scoped" may come after the lists, so no
    // meeting can be judged inside the callback; the selection waits until the scan has ended.
    OverviewLists lists;
    const bool read = json::scanObject(text, [&lists](std::string_view key, json::ScannedMember& member) {
        if (key == "scoped") {
            const json::ScannedValue scoped = member.value();
            // The type is tested before the value, so a "scoped" that is a string or a number
            // counts as false, just as the comparison with QJsonValue(true) does in organizedFrom.
            lists.scoped = scoped.isBool() && scoped.toBool();
        } else if (key == "current") {
            // Also writes the raw count through the pointer, since there is no array here whose
            // size could be asked afterwards.
            lists.current = member.objects(&MeetingInvitation::fromOverview, &lists.rawCurrent);
        } else if (key == "past") {
            lists.past = member.objects(&MeetingInvitation::fromOverview, &lists.rawPast);
        }
    });
    // None is different from an empty list, which would mean that the user organises nothing.
    // Whatever the scan had already put in the lists is discarded.
    if (!read)
        return std::nullopt;
    return keptOrganized(std::move(lists), me);
}

// Takes the lists by value so that the chosen meetings can be moved out instead of copied. The
// result keeps the server's order, current meetings before past ones. With an empty `me` an
// unscoped answer yields nothing; without that test, meetings lacking an organiser e-mail would
// match the empty string.
QList<MeetingInvitation> keptOrganized(OverviewLists lists, const QString& me)
{
    const bool scoped = lists.scoped;
    QList<MeetingInvitation> kept;
    QSet<QString> seen;
    kept.reserve(lists.rawCurrent + lists.rawPast);
    seen.reserve(lists.rawCurrent + lists.rawPast);
    qsizetype dropped = 0;
    // The current list goes first, so a meeting present in both lists is judged by its current
    // record and the past one is skipped.
    for (QList<MeetingInvitation>* read : {&lists.current, &lists.past}) {
        for (MeetingInvitation& m : *read) {
            // Records without an id are skipped before the duplicate check, and they do not count
            // as dropped.
            if (m.meetingId.isEmpty())
                continue;
            // Detects a duplicate with a single insertion instead of a lookup followed by an
            // insertion: with 3 ids seen, a new one makes the size 4, while a repeated one leaves
            // it at 3. An id counts as seen even if its meeting is then dropped, so the first
            // record decides.
            const qsizetype known = seen.size();
            seen.insert(m.meetingId);
            if (seen.size() == known)
                continue;
            // A scoped answer holds only the user's meetings; otherwise the organiser's e-mail decides.
            const bool keep = scoped || (!me.isEmpty() && m.organizerEmail.trimmed().toLower() == me);
            // Drafts stay out unless they were reviewed or are ad hoc meetings.
            const bool eligible =
                m.isPublished || m.isReviewed || m.isCancelled || m.hasRunOrIsLive() || adHoc(m.meetingType);
            // Both conditions are needed. A scoped answer settles whose meeting it is but not
            // whether it is a draft: an unpublished, unreviewed, uncancelled meeting that has not
            // run is dropped unless its type is ad hoc.
            if (keep && eligible) {
                // The record is moved from here, so the loop has to continue before the
                // diagnostics below read its fields.
                kept.append(std::move(m));
                continue;
            }
            ++dropped;
            // All seven values are passed in one arg() call, so a "%1" inside a meeting title is
            // not taken for a placeholder.
            diag(u"meetings"_s, u"drop"_s,
                 u"\"%1\" keep=%2 pub=%3 live=%4 rev=%5 can=%6 org=%7"_s.arg(
                     m.meetingTitle, diagFlag(keep), diagFlag(m.isPublished), diagFlag(m.hasRunOrIsLive()),
                     diagFlag(m.isReviewed), diagFlag(m.isCancelled), m.organizerEmail));
        }
    }
    // Kept plus dropped can be less than the raw counts: with 5 current and 3 past records, one of
    // them without an id and one repeated, they add up to 6. The e-mail is filled in last, so a
    // percent sign in it meets no further substitution.
    diag(u"meetings"_s, u"organized"_s,
         u"scoped=%1 rawCur=%2 rawPast=%3 kept=%4 dropped=%5 email=\"%6\""_s.arg(diagFlag(scoped))
             .arg(lists.rawCurrent)
             .arg(lists.rawPast)
             .arg(kept.size())
             .arg(dropped)
             .arg(me));
    return kept;
}

// The answer and delegation writes: the state the server keeps after the write. A successful answer may
// still report the write failed in its "lastError"; 204 carries no state.
MeetingResponseState stateOf(const HttpResponse& r)
{
    // An answer without a JSON object, such as 204, gives a default state. Callers must not read
    // it as the meeting's actual state.
    if (!r.data.isObject())
        return {};
    MeetingResponseState state = MeetingResponseState::fromJson(r.data.toObject());
    // The caller gets an exception even though the HTTP status reported success. Only the writes
    // read their answer this way; responseState uses the plain reader, so a stored error does not
    // keep the state from loading.
    if (!state.lastError.isEmpty())
        throw ServerRefusal(state.lastError);
    return state;
}

// The agenda-approval writes explain a refusal in plain text or under one of these keys.
FailureText approvalFailure(QString fallback)
{
    // Shared by submitting and deciding, so that both explain a refusal alike. The fallback is the
    // caller's own wording for when the server gives none.
    const MessageRule rule{.keys = {MessageKey::message, MessageKey::errorMessage, MessageKey::title},
                           .plainTextBody = true};
    return FailureText::serverMessageOr(std::move(fallback), rule, StatusWording::none);
}

} // namespace

// The reporter is handed to orFallback by attachmentVersions and packVersion, whose failures the
// user does not see. The other calls that use orFallback pass a diagnostics writer or no reporter.
MeetingsRepository::MeetingsRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently)
    : _http(std::move(http))
    , _reportSilently(std::move(reportSilently))
{
}

// --- lists ---------------------------------------------------------------------------------------------

QCoro::Task<MeetingInvitationsResponse> MeetingsRepository::myInvitations()
{
    // There is no substitute value here: myMeetingsFeedProvider awaits this answer without
    // catching, so a failure fails the whole feed rather than showing an empty list. The answer
    // can be read from its text or from the JSON tree, off the calling thread.
    const ServerCall<MeetingInvitationsResponse> call{
        .path = u"/api/meetings/my-invitations"_s,
        .query = {{u"includePast"_s, u"true"_s}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load meetings"_s),
        .read = objectOf(&MeetingInvitationsResponse::fromJson),
        .readText = &MeetingInvitationsResponse::fromText,
        .readOffThread = true,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<MeetingInvitation>> MeetingsRepository::organizedMeetings(QString email)
{
    // Brought once into the form that keptOrganized compares with; it normalises only the
    // organiser's side.
    const QString me = email.trimmed().toLower();
    // The readers capture the e-mail by value, so each owns its copy when it runs on another
    // thread.
    const ServerCall<QList<MeetingInvitation>> call{
        .path = u"/api/meetings/overview"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = QList<MeetingInvitation>(),
        .read = [me](const HttpResponse& r) { return organizedFrom(r.data.toObject(), me); },
        .readText = [me](const QByteArray& text) { return organizedFromText(text, me); },
        .readOffThread = true,
    };
    // The overview only adds to the invitations, so a failure becomes an empty list and a
    // diagnostics entry, and the feed still appears. A caller cannot tell this from a user who
    // organises nothing.
    co_return co_await orFallback(_http->call(call), QList<MeetingInvitation>(),
                                  diagFailure(u"meetings"_s, u"organized.FAIL"_s));
}

QCoro::Task<QList<AdditionalAccessMeeting>> MeetingsRepository::additionalAccessMeetings()
{
    // Without orFallback an exception from the call can leave this method; allMeetingsFeedProvider
    // catches it and shows the feed without these meetings.
    const ServerCall<QList<AdditionalAccessMeeting>> call{
        .path = u"/MeetingManagement/api/my/additional-access-meetings"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<AdditionalAccessMeeting>(),
        .read = listOf(&AdditionalAccessMeeting::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<SharedSource>> MeetingsRepository::sharedSources()
{
    // The loading is a separate coroutine that may throw, and this one turns its failure into an
    // empty list. No reporter is passed, so the failure is not reported from here.
    QCoro::Task<QList<SharedSource>> load = loadSharedSources();
    QList<SharedSource> none;
    co_return co_await orFallback(std::move(load), std::move(none));
}

QCoro::Task<QList<SharedSource>> MeetingsRepository::loadSharedSources()
{
    const ServerCall<QList<SharedSource>> call{
        .path = u"/api/meetings/shared-with-me/sources"_s,
        .success = Success::exactly200(AnswerBody::list),
        .failure = FailureText::fixed(u"Failed to load shared sources"_s),
        .read =
            [](const HttpResponse& r) {
                QList<SharedSource> sources = json::objects(r.data, &SharedSource::fromJson);
                // sharedMeetings and sharedTasks ask by this id, so a source without one could not
                // be opened.
                sources.removeIf([](const SharedSource& s) { return s.id.isEmpty(); });
                return sources;
            },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<MeetingInvitationsResponse> MeetingsRepository::sharedMeetings(QString sourceId)
{
    // The source id travels as a query value, not as part of the path, and therefore does not go
    // through path::seg.
    const ServerCall<MeetingInvitationsResponse> call{
        .path = u"/api/meetings/shared-with-me/meetings"_s,
        .query = {{u"sourceId"_s, sourceId}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load shared meetings"_s),
        .read = objectOf(&MeetingInvitationsResponse::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<SharedTask>> MeetingsRepository::sharedTasks(QString sourceId)
{
    const ServerCall<QList<SharedTask>> call{
        .path = u"/api/meetings/shared-with-me/tasks"_s,
        .query = {{u"sourceId"_s, sourceId}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load shared tasks"_s),
        .read =
            [](const HttpResponse& r) {
                // The tasks sit under "tasks" in an object, which is why the call demands an
                // object although it returns a list.
                return json::objects(r.data.toObject(), {"tasks"}, &SharedTask::fromJson);
            },
    };
    co_return co_await _http->call(call);
}

// --- pack versions -------------------------------------------------------------------------------------

QCoro::Task<QList<PackAttachmentVersion>> MeetingsRepository::attachmentVersions(QString meetingId)
{
    const ServerCall<QList<PackAttachmentVersion>> call{
        .path = managementPath(meetingId) + u"/attachment-versions"_s,
        .receiveTimeout = kAttachmentListTimeout,
        .success = Success::any2xx(AnswerBody::list),
        .otherwise = QList<PackAttachmentVersion>(),
        .read =
            [](const HttpResponse& r) {
                QList<PackAttachmentVersion> versions =
                    json::objects(r.data, &PackAttachmentVersion::fromJson);
                // The media id is a path segment in attachmentVersionHistory and
                // attachmentVersionFile; an empty one would produce "/attachments//versions".
                versions.removeIf([](const PackAttachmentVersion& v) { return v.mediaId.isEmpty(); });
                return versions;
            },
    };
    co_return co_await orFallback(_http->call(call), QList<PackAttachmentVersion>(), _reportSilently);
}

QCoro::Task<QList<AttachmentVersion>> MeetingsRepository::attachmentVersionHistory(QString meetingId,
                                                                                   QString mediaId)
{
    // Each id is encoded as its own segment and the slashes between them are added here, which
    // keeps the number of path levels fixed whatever the ids contain.
    const ServerCall<QList<AttachmentVersion>> call{
        .path = managementPath(meetingId) + u"/attachments/"_s + path::seg(mediaId) + u"/versions"_s,
        .receiveTimeout = kVersionHistoryTimeout,
        .success = Success::any2xx(AnswerBody::list),
        .otherwise = QList<AttachmentVersion>(),
        .read =
            [](const HttpResponse& r) {
                QList<AttachmentVersion> versions = json::objects(r.data, &AttachmentVersion::fromJson);
                // Newest first: versions 1, 3, 2 come out as 3, 2, 1. The sort is stable, so
                // entries with the same number keep the order the server gave them.
                std::stable_sort(versions.begin(), versions.end(),
                                 [](const AttachmentVersion& a, const AttachmentVersion& b) {
                                     return a.versionNumber > b.versionNumber;
                                 });
                return versions;
            },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> MeetingsRepository::attachmentVersionFile(QString meetingId, QString mediaId,
                                                                  QString versionId)
{
    // An error page is no document: only a 200 answer carries the file.
    const ServerCall<QByteArray> call{
        .path = managementPath(meetingId) + u"/attachments/"_s + path::seg(mediaId) + u"/versions/"_s +
                path::seg(versionId) + u"/file"_s,
        .receiveTimeout = kVersionFileTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(),
        .failure = FailureText::serverMessageOr(u"Failed to download this version"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<qint64> MeetingsRepository::packVersion(QString meetingId)
{
    // This path belongs to neither helper: it has its own prefix, and the id stands in the middle.
    const ServerCall<qint64> call{
        .path = u"/MeetingManagement/DeliveryStatus/"_s + path::seg(meetingId) + u"/Version"_s,
        .receiveTimeout = kPackVersionTimeout,
        .success = Success::any2xx(AnswerBody::object),
        .otherwise = qint64(-1),
        .read =
            [](const HttpResponse& r) {
                // Only a JSON number counts; a missing member or a string such as "7" gives -1.
                // The same -1 stands for an unaccepted status and for a failed call, so callers
                // must treat it as "not known" and not compare it as a version.
                const QJsonValue current = r.data.toObject().value("currentVersion"_L1);
                return current.isDouble() ? json::integer(current) : qint64(-1);
            },
    };
    co_return co_await orFallback(_http->call(call), qint64(-1), _reportSilently);
}

// --- answer and delegation -----------------------------------------------------------------------------

QCoro::Task<MeetingResponseState> MeetingsRepository::_writeForState(QString path, QJsonValue body,
                                                                     QString action)
{
    // The common part of respond, delegate, revokeDelegation and delegationDecision. The
    // parameters are taken by value because a coroutine may resume after its caller's temporaries
    // are gone. `action` completes the error text: "delegate" gives "Failed to delegate".
    const ServerCall<MeetingResponseState> call{
        .method = "POST",
        .path = path,
        .body = body,
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Failed to "_s + action),
        .read = &stateOf,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::responseState(QString meetingId)
{
    const ServerCall<MeetingResponseState> call{
        .path = managementPath(meetingId) + u"/response-state"_s,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load response state"_s),
        .read = objectOf(&MeetingResponseState::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::respond(QString meetingId, QString answer)
{
    // The note is sent although it is empty, so the body has the same members for any answer.
    const QJsonObject body{{u"response"_s, answer}, {u"note"_s, QString()}};
    co_return co_await _writeForState(managementPath(meetingId) + u"/respond"_s, body,
                                      u"send your response"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::delegate(QString meetingId, QString delegateEmail,
                                                               std::optional<QDateTime> expiresOn,
                                                               QString note)
{
    QJsonObject body;
    // An empty address is left out rather than sent as an empty string, and so is a missing expiry
    // below. The note is sent in either case.
    if (!delegateEmail.isEmpty())
        body.insert(u"delegateEmail"_s, delegateEmail);
    body.insert(u"note"_s, note);
    // The expiry is written in UTC, unlike the times in createQuickMeeting, which keep the local
    // offset.
    if (expiresOn)
        body.insert(u"expiresOn"_s, json::utcIso(*expiresOn));
    co_return co_await _writeForState(managementPath(meetingId) + u"/delegate"_s, body, u"delegate"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::revokeDelegation(QString meetingId)
{
    // An undefined value stands for "no body". A default QJsonValue would be null, which is a JSON
    // value of its own.
    co_return co_await _writeForState(managementPath(meetingId) + u"/revoke-delegation"_s,
                                      QJsonValue(QJsonValue::Undefined), u"revoke the delegation"_s);
}

QCoro::Task<MeetingResponseState> MeetingsRepository::delegationDecision(QString meetingId, bool accept)
{
    // Accepting and rejecting use the same address, and only this flag tells them apart. The two
    // wordings below affect the error text alone.
    const QJsonObject body{{u"accept"_s, accept}, {u"note"_s, QString()}};
    co_return co_await _writeForState(managementPath(meetingId) + u"/delegation-decision"_s, body,
                                      accept ? u"accept the delegation"_s : u"reject the delegation"_s);
}

QCoro::Task<QList<DelegateCandidate>> MeetingsRepository::delegateCandidates(QString meetingId)
{
    const ServerCall<QList<DelegateCandidate>> call{
        .path = managementPath(meetingId) + u"/delegate-candidates"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<DelegateCandidate>(),
        .read = listOf(&DelegateCandidate::fromJson),
    };
    co_return co_await _http->call(call);
}

// --- participants and publishing -----------------------------------------------------------------------

QCoro::Task<QList<ParticipantMin>> MeetingsRepository::participantsMin(QString meetingId)
{
    const ServerCall<QList<ParticipantMin>> call{
        .path = meetingPath(meetingId) + u"/participants-min"_s,
        .success = Success::exactly200(AnswerBody::list),
        .otherwise = QList<ParticipantMin>(),
        .read = listOf(&ParticipantMin::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> MeetingsRepository::addParticipant(QString meetingId, QString email, QString name)
{
    // The task yields no value, so an exception is the only way a caller learns that the
    // participant was not added.
    const ServerCall<> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/participants"_s,
        .body = QJsonObject{{u"email"_s, email}, {u"name"_s, name}},
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Could not add the participant"_s),
    };
    co_await _http->call(call);
}

QCoro::Task<> MeetingsRepository::publishMeeting(QString meetingId)
{
    // The address sets a state, but this method sends only true; it cannot withdraw a published
    // meeting.
    const ServerCall<> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/set-publish-state"_s,
        .body = QJsonObject{{u"isPublished"_s, true}},
        .success = Success::any2xx(),
        .failure = FailureText::serverMessageOr(u"Publish failed"_s, {}, StatusWording::http),
    };
    co_await _http->call(call);
}

// --- agenda approval -----------------------------------------------------------------------------------

QCoro::Task<MeetingApprovalStatus> MeetingsRepository::submitForApproval(QString meetingId)
{
    // A chain the client cannot read counts as a refused request.
    const ServerCall<MeetingApprovalStatus> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/approval-submit"_s,
        .success = Success::any2xx(AnswerBody::object),
        .failure = approvalFailure(u"Could not submit for approval."_s),
        .read = objectOf(&MeetingApprovalStatus::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<std::optional<MeetingApprovalStatus>> MeetingsRepository::fetchApprovalStatus(QString meetingId)
{
    using Status = std::optional<MeetingApprovalStatus>;
    // An empty optional covers both an unaccepted answer and a failed call, and no reporter is
    // passed. An object that was read gives a filled optional, whatever its members hold.
    const ServerCall<Status> call{
        .path = meetingPath(meetingId) + u"/approval-status"_s,
        .success = Success::any2xx(AnswerBody::object),
        .otherwise = Status(),
        .read =
            [](const HttpResponse& r) { return Status(MeetingApprovalStatus::fromJson(r.data.toObject())); },
    };
    co_return co_await orFallback(_http->call(call), Status());
}

QCoro::Task<MeetingApprovalStatus> MeetingsRepository::decideApproval(QString meetingId, QString comment,
                                                                      QString decision, QString decisionId)
{
    // The decision goes out exactly as the caller spelled it, and the comment is sent even when
    // empty. The answer is the approval status again, so no separate fetch is needed to display
    // it.
    const ServerCall<MeetingApprovalStatus> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/approval-decide"_s,
        .body =
            QJsonObject{{u"decisionId"_s, decisionId}, {u"decision"_s, decision}, {u"comment"_s, comment}},
        .success = Success::any2xx(AnswerBody::object),
        .failure = approvalFailure(u"Could not record your decision."_s),
        .read = objectOf(&MeetingApprovalStatus::fromJson),
    };
    co_return co_await _http->call(call);
}

// --- pack export ---------------------------------------------------------------------------------------

QCoro::Task<QByteArray> MeetingsRepository::exportPack(QString meetingId, QString variant)
{
    // An empty 200 answer counts as a failure here, so the caller does not store a package of zero
    // bytes. attachmentVersionFile asks only for the status.
    const ServerCall<QByteArray> call{
        .path = meetingPath(meetingId) + u"/pack/export"_s,
        .query = {{u"variant"_s, variant}},
        .receiveTimeout = kPackExportTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Package export failed"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

// --- agenda review -------------------------------------------------------------------------------------

QCoro::Task<QList<ReviewComment>> MeetingsRepository::fetchReviewComments(QString meetingId)
{
    const ServerCall<QList<ReviewComment>> call{
        .path = meetingPath(meetingId) + u"/review-comments"_s,
        .success = Success::any2xx(AnswerBody::list),
        .otherwise = QList<ReviewComment>(),
        .read = listOf(&ReviewComment::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<ReviewHistoryEntry>> MeetingsRepository::fetchReviewHistory(QString meetingId)
{
    const ServerCall<QList<ReviewHistoryEntry>> call{
        .path = meetingPath(meetingId) + u"/review-history"_s,
        .success = Success::any2xx(AnswerBody::list),
        .otherwise = QList<ReviewHistoryEntry>(),
        .read = listOf(&ReviewHistoryEntry::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<std::optional<ReviewComment>>
MeetingsRepository::addReviewComment(QString meetingId, QString body, std::optional<QString> parentId,
                                     QString visibility)
{
    using Stored = std::optional<ReviewComment>;
    // A comment without `parentId` starts a thread of its own. Only a missing optional leaves the
    // member out; an optional holding an empty string is still sent.
    QJsonObject request{{u"body"_s, body}, {u"visibility"_s, visibility}};
    if (parentId)
        request.insert(u"parentId"_s, *parentId);
    // An unaccepted answer gives an empty optional instead of an error text, so the caller has to
    // check it before showing the comment as stored.
    const ServerCall<Stored> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/review-comments"_s,
        .body = request,
        .success = Success::any2xx(AnswerBody::object),
        .otherwise = Stored(),
        .read = [](const HttpResponse& r) { return Stored(ReviewComment::fromJson(r.data.toObject())); },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QList<ReviewTask>> MeetingsRepository::fetchReviewTasks(QString q, QString scope, QString status)
{
    // The scope is sent even when empty, the other two only when filled: scope "mine", no status
    // and q "budget" give the parameters scope=mine and q=budget.
    QueryParameters query{{u"scope"_s, scope}};
    if (!status.isEmpty())
        query.append({u"status"_s, status});
    if (!q.isEmpty())
        query.append({u"q"_s, q});
    const ServerCall<QList<ReviewTask>> call{
        .path = u"/api/meetings/review-tasks"_s,
        .query = query,
        .success = Success::any2xx(AnswerBody::list),
        .otherwise = QList<ReviewTask>(),
        .read = listOf(&ReviewTask::fromJson),
    };
    co_return co_await _http->call(call);
}

// --- other ---------------------------------------------------------------------------------------------

QCoro::Task<> MeetingsRepository::attachWhiteboard(QString meetingId)
{
    // The agenda item index and the title are fixed, so the caller chooses only the meeting.
    const ServerCall<> call{
        .method = "POST",
        .path = meetingPath(meetingId) + u"/attachments/whiteboard"_s,
        .body = QJsonObject{{u"agendaItemIndex"_s, 0}, {u"title"_s, u"Whiteboard"_s}},
        .success = Success::any2xx(),
        .failure = FailureText::serverMessageOr(u"Could not add the whiteboard"_s),
    };
    co_await _http->call(call);
}

QCoro::Task<QString> MeetingsRepository::createQuickMeeting(QString title, QDateTime startAt, QDateTime endAt,
                                                            std::optional<QString> workspaceId)
{
    // Both times are written as local time with their offset, which keeps the chosen clock time
    // and still names one exact moment.
    QJsonObject body{{u"title"_s, title},
                     {u"startAt"_s, json::localIsoWithOffset(startAt)},
                     {u"endAt"_s, json::localIsoWithOffset(endAt)}};
    // A missing and an empty workspace id mean the same here: the member is left out and the
    // meeting is created without naming a workspace.
    if (workspaceId && !workspaceId->isEmpty())
        body.insert(u"workspaceId"_s, *workspaceId);
    const ServerCall<QString> call{
        .method = "POST",
        .path = u"/api/meetings/quick"_s,
        .body = body,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::serverMessageOr(u"Could not create the meeting"_s),
        .read =
            [](const HttpResponse& r) {
                const QString meetingId = json::text(r.data.toObject(), {"meetingId"});
                // A success without an id is of no use to a caller that goes on to work with the
                // new meeting, so it is raised as an unreadable answer; a returned id is therefore
                // not empty.
                if (meetingId.isEmpty())
                    throw UnreadableAnswer("quick meeting answer without a meeting id");
                return meetingId;
            },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
