#pragma once

#include "core/network/http/http_fwd.h"
#include "core/offline/async_lock.h"
#include "core/offline/queued_change.h"
#include "core/offline/sync_outcome.h"

#include <QCoroTask>
#include <QJsonValue>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class HttpClient;
class OfflineStore;

// Replays what was queued while the server could not be reached: the queued annotation, note and
// comment changes, oldest first and one at a time, then the votes cast offline. Each entry is sent once
// per pass and its result recorded; refused entries are offered again on every later pass. A change
// whose answer was lost (the program ended before it was recorded) is sent again: delivery is at
// least once.
class OfflineSyncEngine {
public:
    // Whether the sign-in a pass started under still holds; asked before every request and every write.
    using StillCurrent = std::function<bool()>;

    explicit OfflineSyncEngine(std::shared_ptr<OfflineStore> store, const Clock* clock = nullptr);

    // One pass, after any pass running now. Store errors outside the replay of one change reach the
    // caller.
    QCoro::Task<SyncOutcome> sync(std::shared_ptr<HttpClient> client, StillCurrent stillCurrent = {});

    // The server's id of a created entity in an answer body ("data", then "annotation", then the first
    // non-empty of annotationId, id, noteId, myNoteId, commentId), or none.
    static std::optional<QString> _extractId(const QJsonValue& body);
    // Every answer of a replay is the server's word: its status and body, judged by the engine.
    struct Answered {
        int status = 0;
        QJsonValue body;
    };
    // The call that replays a queued change.
    static ServerCall<Answered> _replayCall(const QueuedChange& change);

private:
    struct Pass;

    QCoro::Task<SyncOutcome> _drain(std::shared_ptr<HttpClient> client, StillCurrent stillCurrent);
    QCoro::Task<> _replayOne(Pass& pass, int index);
    QCoro::Task<> _recordAnswer(Pass& pass, int index, int status, const QJsonValue& body);
    void _swapInRest(Pass& pass, int index, const QString& oldId, const QString& newId);
    QCoro::Task<> _drainVotes(Pass& pass);

    std::shared_ptr<OfflineStore> _store;
    const Clock& _clock;
    AsyncLock _lock;
};

} // namespace quorvel
