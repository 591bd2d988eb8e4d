#include "core/offline/offline_sync_engine.h"

#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_group.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_store.h"
#include "core/util/clock.h"
#include "core/util/path_seg.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

namespace quorvel {

namespace {

const QList<OfflineChangeType> kCreations{OfflineChangeType::annotationAdd, OfflineChangeType::noteAdd,
                                          OfflineChangeType::commentAdd};

bool isCreation(OfflineChangeType type)
{
    return kCreations.contains(type);
}

// Answers that mean the organisation's server is not there behind the address: the pass stops and the
// change waits, as it would for a lost connection. Every other answer is the server's word on the change.
const StatusGroup kReplayUnreachable = StatusGroup{408} + StatusGroup::gatewayFailure();
// The edit's target is gone already.
const StatusGroup kReplayGone{404, 410};
// The server holds a newer version of what the change edits.
const StatusGroup kReplayConflict{409, 412};
// Not the server's word on a vote (no session, too busy, a fault of its own): it stays pending.
const StatusGroup kVoteNotJudged = StatusGroup{401, 408, 429} + StatusGroup::serverFault();

// The status of an answer the client raised instead of returning it (500 and above), else 0.
int raisedStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.kind() == HttpErrorKind::badResponse ? e.status() : 0;
    } catch (...) {
        return 0;
    }
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The query value of a queued deletion: what the stored body says, true when it says nothing.
QString allowWithoutJoin(const QJsonObject& body)
{
    const QJsonValue value = body.value(QLatin1String("allowWithoutJoin"));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("true");
}

OfflineSyncEngine::Answered answered(const HttpResponse& response)
{
    return {.status = response.status, .body = response.data};
}

QString idText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', 0);
    return {};
}

} // namespace

struct OfflineSyncEngine::Pass {
    std::shared_ptr<HttpClient> client;
    StillCurrent stillCurrent;
    QList<QueuedChange> changes;
    // "meeting id|session key" of every change the pass touched.
    QSet<QString> touched;
    // The client ids of this pass's creations that still stand for their item: false while the creation
    // has not been accepted, true once it was accepted without giving the server's id.
    QHash<QString, bool> clientIds;
    SyncOutcome outcome;
    bool answered = false;
    bool cutOff = false;

    bool current()
    {
        if (!outcome.cancelled && stillCurrent && !stillCurrent())
            outcome.cancelled = true;
        return !outcome.cancelled;
    }
};

OfflineSyncEngine::OfflineSyncEngine(std::shared_ptr<OfflineStore> store, const Clock* clock)
    : _store(std::move(store))
    , _clock(clock ? *clock : Clock::system())
{
}

QCoro::Task<SyncOutcome> OfflineSyncEngine::sync(std::shared_ptr<HttpClient> client,
                                                 StillCurrent stillCurrent)
{
    const AsyncLock::Guard guard = co_await _lock.lock();
    co_return co_await _drain(std::move(client), std::move(stillCurrent));
}

std::optional<QString> OfflineSyncEngine::_extractId(const QJsonValue& body)
{
    QJsonValue inHand = body;
    if (inHand.isObject() && inHand.toObject().value(QLatin1String("data")).isObject())
        inHand = inHand.toObject().value(QLatin1String("data"));
    if (inHand.isObject() && inHand.toObject().value(QLatin1String("annotation")).isObject())
        inHand = inHand.toObject().value(QLatin1String("annotation"));
    if (!inHand.isObject())
        return std::nullopt;
    const QJsonObject object = inHand.toObject();
    for (const char* key : {"annotationId", "id", "noteId", "myNoteId", "commentId"}) {
        const QString id = idText(object.value(QLatin1String(key)));
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

ServerCall<OfflineSyncEngine::Answered> OfflineSyncEngine::_replayCall(const QueuedChange& change)
{
    const QString meeting = QStringLiteral("/api/live-workspace/") + path::seg(change.meetingId);
    const QString entity = path::seg(change.entityId);
    const QJsonObject body = change.payload();
    // The body exactly as it was stored, keys in their order, when it is an object at all.
    const QByteArray bodyText = body.isEmpty() ? QByteArrayLiteral("{}") : change.payloadJson.toUtf8();

    ServerCall<Answered> call;
    switch (change.changeType) {
    case OfflineChangeType::annotationAdd:
        call = {.method = "POST", .path = meeting + QStringLiteral("/annotations"), .jsonText = bodyText};
        break;
    case OfflineChangeType::annotationUpdate:
        call = {.method = "PUT",
                .path = meeting + QStringLiteral("/annotations/") + entity,
                .jsonText = bodyText};
        break;
    case OfflineChangeType::annotationDelete:
        call = {.method = "DELETE",
                .path = meeting + QStringLiteral("/annotations/") + entity,
                .query = {{QStringLiteral("allowWithoutJoin"), allowWithoutJoin(body)}}};
        break;
    case OfflineChangeType::noteAdd:
        call = {.method = "POST", .path = meeting + QStringLiteral("/my-notes"), .jsonText = bodyText};
        break;
    case OfflineChangeType::noteUpdate:
        call = {
            .method = "PUT", .path = meeting + QStringLiteral("/my-notes/") + entity, .jsonText = bodyText};
        break;
    case OfflineChangeType::noteDelete:
        call = {.method = "DELETE",
                .path = meeting + QStringLiteral("/my-notes/") + entity,
                .query = {{QStringLiteral("allowWithoutJoin"), allowWithoutJoin(body)}}};
        break;
    case OfflineChangeType::commentAdd:
        call = {.method = "POST", .path = meeting + QStringLiteral("/comments"), .jsonText = bodyText};
        break;
    }
    call.success = Success::anyStatus();
    call.read = &answered;
    return call;
}

QCoro::Task<SyncOutcome> OfflineSyncEngine::_drain(std::shared_ptr<HttpClient> client,
                                                   StillCurrent stillCurrent)
{
    Pass pass;
    pass.client = std::move(client);
    pass.stillCurrent = std::move(stillCurrent);
    // No client (no organisation chosen yet): nothing can be sent, so nothing is touched.
    if (!pass.client || !pass.current())
        co_return pass.outcome;
    pass.changes = co_await _store->_selectChanges();
    for (const QueuedChange& change : pass.changes) {
        if (isCreation(change.changeType))
            pass.clientIds.insert(change.clientEntityId.isEmpty() ? change.entityId : change.clientEntityId,
                                  false);
    }
    // Creations accepted without the server's id in an earlier pass: edits queued since still name the
    // device's id, which the server never knew.
    const QStringList acceptedEarlier = co_await _store->acceptedWithoutServerId(kCreations);
    for (const QString& id : acceptedEarlier) {
        if (!pass.clientIds.contains(id))
            pass.clientIds.insert(id, true);
    }

    for (int i = 0; i < pass.changes.size(); ++i) {
        if (!pass.current())
            co_return pass.outcome;
        co_await _replayOne(pass, i);
        if (pass.cutOff || pass.outcome.cancelled)
            break;
    }
    if (!pass.current())
        co_return pass.outcome;

    const QDateTime now = _clock.now();
    const bool online = !pass.cutOff;
    for (const QString& touched : std::as_const(pass.touched)) {
        const qsizetype bar = touched.indexOf(QLatin1Char('|'));
        co_await _store->upsertStatus(online, now, online ? std::optional<QDateTime>(now) : std::nullopt,
                                      touched.left(bar), touched.mid(bar + 1));
    }
    if (online) {
        co_await _drainVotes(pass);
        if (!pass.current())
            co_return pass.outcome;
        co_await _store->reapCompleted();
        co_await _store->reapOldVotes();
    }
    pass.outcome.reached = online && pass.answered;
    co_return pass.outcome;
}

QCoro::Task<> OfflineSyncEngine::_replayOne(Pass& pass, int index)
{
    const QueuedChange& change = pass.changes[index];
    pass.touched.insert(change.meetingId + QLatin1Char('|') + change.sessionKey);
    // An edit of an item created offline whose creation the server has not accepted yet would address
    // an id the server does not know: it waits for its creation.
    if (!isCreation(change.changeType) && pass.clientIds.contains(change.entityId) &&
        !pass.clientIds.value(change.entityId))
        co_return;

    int status = 0;
    QJsonValue body;
    std::exception_ptr failure;
    try {
        const ServerCall<Answered> call = _replayCall(change);
        ++pass.outcome.sent;
        const Answered answer = co_await pass.client->call(call);
        status = answer.status;
        body = answer.body;
    } catch (...) {
        failure = std::current_exception();
        status = raisedStatus(failure);
    }
    const bool gotAnswer = StatusGroup::answered().contains(status);
    if (gotAnswer)
        pass.answered = true;
    if (kReplayUnreachable.contains(status) || (!gotAnswer && isConnectivityFailure(failure))) {
        pass.cutOff = true;
        co_return;
    }
    if (!pass.current())
        co_return;

    std::exception_ptr recordFailure;
    try {
        if (gotAnswer)
            co_await _recordAnswer(pass, index, status, body);
        else {
            co_await _store->_markAttempt(change.queueId, QueuedStatus::failed, errorText(failure));
            ++pass.outcome.failed;
        }
    } catch (...) {
        recordFailure = std::current_exception();
    }
    if (!recordFailure)
        co_return;
    // Recording failed: treated like a failure of the request itself.
    if (isConnectivityFailure(recordFailure)) {
        pass.cutOff = true;
        co_return;
    }
    co_await _store->_markAttempt(change.queueId, QueuedStatus::failed, errorText(recordFailure));
    ++pass.outcome.failed;
}

QCoro::Task<> OfflineSyncEngine::_recordAnswer(Pass& pass, int index, int status, const QJsonValue& body)
{
    const QueuedChange change = pass.changes[index];
    if (StatusGroup::success().contains(status)) {
        if (isCreation(change.changeType)) {
            const QString oldId = change.clientEntityId.isEmpty() ? change.entityId : change.clientEntityId;
            const std::optional<QString> serverId = _extractId(body);
            if (serverId) {
                co_await _store->completeCreation(change.queueId, change.meetingId, change.sessionKey, oldId,
                                                  *serverId);
                _swapInRest(pass, index, oldId, *serverId);
                pass.clientIds.remove(oldId);
                co_return;
            }
            pass.clientIds[oldId] = true;
        }
        co_await _store->markCompleted(change.queueId);
        co_return;
    }
    // Gone already: the edit's target no longer exists, unless the id is still one made on this device
    // (its creation came back without the server's id), which the server could never have known.
    const bool gone = kReplayGone.contains(status);
    if (gone && !isCreation(change.changeType) && !pass.clientIds.contains(change.entityId)) {
        co_await _store->markCompleted(change.queueId);
        co_return;
    }
    if (kReplayConflict.contains(status)) {
        co_await _store->_markAttempt(
            change.queueId, QueuedStatus::conflict,
            statusFailure(QStringLiteral("Conflict"), status, StatusWording::label) +
                QStringLiteral(" — reopen the latest workspace and retry"));
        ++pass.outcome.conflicts;
        co_return;
    }
    co_await _store->_markAttempt(
        change.queueId, QueuedStatus::failed,
        statusFailure(QStringLiteral("Server rejected"), status, StatusWording::httpLabel));
    ++pass.outcome.failed;
}

void OfflineSyncEngine::_swapInRest(Pass& pass, int index, const QString& oldId, const QString& newId)
{
    const QueuedChange& done = pass.changes[index];
    for (int j = index + 1; j < pass.changes.size(); ++j) {
        QueuedChange& later = pass.changes[j];
        if (later.meetingId == done.meetingId && later.sessionKey == done.sessionKey &&
            later.entityId == oldId)
            later.entityId = newId;
    }
}

QCoro::Task<> OfflineSyncEngine::_drainVotes(Pass& pass)
{
    const QList<OfflineVote> votes = co_await _store->pendingVotes();
    for (const OfflineVote& vote : votes) {
        if (!pass.current())
            co_return;
        QJsonObject body{{QStringLiteral("choice"), vote.choice}, {QStringLiteral("note"), vote.note}};
        if (vote.answersJson && !vote.answersJson->isEmpty())
            body.insert(QStringLiteral("answersJson"), *vote.answersJson);
        const ServerCall<Answered> call{.method = "POST",
                                        .path = QStringLiteral("/api/desktop/resolutions/") +
                                                path::seg(vote.resolutionId) + QStringLiteral("/vote"),
                                        .body = body,
                                        .success = Success::anyStatus(),
                                        .read = &answered};
        int status = 0;
        std::exception_ptr failure;
        try {
            ++pass.outcome.sent;
            status = (co_await pass.client->call(call)).status;
        } catch (...) {
            failure = std::current_exception();
            status = raisedStatus(failure);
        }
        const bool gotAnswer = StatusGroup::answered().contains(status);
        if (gotAnswer)
            pass.answered = true;
        if (!pass.current())
            co_return;
        if (!gotAnswer) {
            // The rest wait for a later pass; this pass still counts as having reached the server.
            if (isConnectivityFailure(failure))
                co_return;
            co_await _store->markVoteFailed(vote.resolutionId, vote.userId, errorText(failure));
        } else if (StatusGroup::success().contains(status)) {
            co_await _store->markVoteSynced(vote.resolutionId, vote.userId);
        } else if (StatusGroup::gatewayFailure().contains(status)) {
            co_return;
        } else if (kVoteNotJudged.contains(status)) {
            // It stays pending for the next pass instead of being lost.
            continue;
        } else {
            co_await _store->markVoteFailed(
                vote.resolutionId, vote.userId,
                statusFailure(QStringLiteral("Vote rejected"), status, StatusWording::httpLabel));
        }
    }
}

} // namespace quorvel
