/*
 * Talks to the server about resolutions: it reads the list and the details, submits votes and
 * carries out the organiser's steps. Each operation describes its request, the accepted answer and
 * its failure text in a ServerCall and hands that to the shared client. Voting alone has a second
 * path, which stores the ballot on the device when the server cannot be reached and reports it as
 * queued. The methods are coroutines that take their strings by value, so the arguments survive
 * each suspension.
 */
#include "features/resolutions/resolutions_repository.h"

#include "core/network/http/http_client.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_store.h"
#include "core/storage/secure_store.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Calls on a single resolution build their path here, so that the id always passes through
// path::seg.
QString resolutionPath(const QString& id)
{
    return u"/api/desktop/resolutions/"_s + path::seg(id);
}

} // namespace

ResolutionsRepository::ResolutionsRepository(std::shared_ptr<HttpClient> http, Offline offline)
    : _http(std::move(http))
    , _offline(std::move(offline))
{
}

QCoro::Task<ResolutionsResponse> ResolutionsRepository::list(QString status)
{
    const ServerCall<ResolutionsResponse> call{
        .path = u"/api/desktop/resolutions"_s,
        .query = {{u"status"_s, status}},
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load resolutions"_s),
        .read = objectOf(&ResolutionsResponse::fromJson),
    };
    co_return co_await _http->call(call);
}

QCoro::Task<ResolutionDetails> ResolutionsRepository::details(QString id)
{
    const ServerCall<ResolutionDetails> call{
        .path = resolutionPath(id),
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load resolution"_s),
        .read = objectOf(&ResolutionDetails::fromJson),
    };
    co_return co_await _http->call(call);
}

QByteArray ResolutionsRepository::voteBody(const QString& choice, const QString& note,
                                           const QString& answersJson)
{
    return orderedJsonObject(
        JsonFields{{u"choice"_s, choice}, {u"note"_s, note}, {u"answersJson"_s, answersJson}});
}

QCoro::Task<VoteOutcome> ResolutionsRepository::vote(QString id, QString choice, QString note,
                                                     QString answersJson)
{
    const ServerCall<> call{
        .method = "POST",
        .path = resolutionPath(id) + u"/vote"_s,
        .jsonText = voteBody(choice, note, answersJson),
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Failed to submit vote"_s),
    };
    // A refusal of the server stands, whatever its text reads like; a vote that cannot reach it waits.
    QCoro::Task<VoteOutcome> voting =
        orWhenUnreachable(_submit(call), [this, id, choice, note, answersJson](std::exception_ptr failure) {
            // The strings are captured by value, but the repository only by pointer, so the caller
            // must keep it alive until the vote has finished. The detail screen does so with its
            // shared pointer.
            return _queue(failure, id, choice, note, answersJson);
        });
    co_return co_await std::move(voting);
}

// Gives a successful call the VoteOutcome type that _queue also returns, so both paths can end in
// one result. A failure leaves as the exception it was.
QCoro::Task<VoteOutcome> ResolutionsRepository::_submit(ServerCall<> call)
{
    co_await _http->call(call);
    co_return VoteOutcome::submitted;
}

QCoro::Task<VoteOutcome> ResolutionsRepository::_queue(std::exception_ptr failure, QString id, QString choice,
                                                       QString note, QString answersJson)
{
    const std::shared_ptr<SecureStore> secure = _offline.secureStore ? _offline.secureStore() : nullptr;
    const std::shared_ptr<OfflineStore> store = _offline.store ? _offline.store() : nullptr;
    // Without both stores the ballot cannot be kept, so the original failure is passed on and the
    // user sees why the vote did not go through.
    if (!secure || !store)
        std::rethrow_exception(failure);
    const StoredUser user = co_await secure->readUser();
    // The order differs from that of vote() and all five arguments are strings, so a swapped pair
    // would still compile.
    co_await store->upsertVote(answersJson, choice, note, id, user.userId.value_or(QString()));
    // The controller is told after the vote has been stored. If there is none, the vote still
    // counts as queued.
    if (OfflineController* controller = _offline.controller ? _offline.controller() : nullptr)
        co_await controller->noteQueued();
    co_return VoteOutcome::queued;
}

// Shared by the organiser's steps. `step` ends the path and `action` completes the failure text:
// "start" and "start voting" give a path ending in /start and "Failed to start voting".
QCoro::Task<> ResolutionsRepository::_hostAction(QString id, QString step, QString action, QByteArray body)
{
    // A null body sends no JSON text at all, while an empty but non-null one would still be passed
    // on. Steps without data therefore hand in QByteArray().
    const ServerCall<> call{
        .method = "POST",
        .path = resolutionPath(id) + u'/' + step,
        .jsonText = body.isNull() ? std::nullopt : std::optional<QByteArray>(body),
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(u"Failed to "_s + action),
    };
    co_await _http->call(call);
}

QCoro::Task<> ResolutionsRepository::startVoting(QString id)
{
    co_await _hostAction(id, u"start"_s, u"start voting"_s, QByteArray());
}

QCoro::Task<> ResolutionsRepository::endVoting(QString id)
{
    co_await _hostAction(id, u"end"_s, u"end voting"_s, QByteArray());
}

QCoro::Task<> ResolutionsRepository::voteAgain(QString id)
{
    co_await _hostAction(id, u"vote-again"_s, u"start another round"_s, QByteArray());
}

QCoro::Task<> ResolutionsRepository::recordDecision(QString id, QString decision, QString remarks)
{
    const QByteArray body = orderedJsonObject(JsonFields{{u"decision"_s, decision}, {u"remarks"_s, remarks}});
    co_await _hostAction(id, u"record"_s, u"record decision"_s, body);
}

} // namespace quorvel
