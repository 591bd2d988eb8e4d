/*
 * Keeps the opened pack's annotations and sends changes to the repository one at a time. Changes
 * pass through runChange, which owns the busy flag and the queue of waiting changes; the list
 * itself is replaced by reload, not edited locally. The coroutines copy `_alive` before they wait
 * and test it before touching members again, because the store may be gone when they resume.
 * stop() clears that flag for good.
 */
#include "features/reviewpack/ui/pack_annotation_store.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/async_value.h"
#include "core/state/provider_scope.h"
#include "core/widgets/bottom_message_host.h"
#include "features/auth/auth_providers.h"
#include "features/reviewpack/annotation_editing.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A free coroutine taking its arguments by value: they are copied into its frame and outlive the
// lambda that started it.
QCoro::Task<> sendUpdate(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString documentId,
                         PackAnnotation a, AnnotationData data, bool shared, QString noteText,
                         std::optional<QRectF> box)
{
    std::optional<double> x = a.x;
    std::optional<double> y = a.y;
    std::optional<double> w = a.width;
    std::optional<double> h = a.height;
    // A given box replaces all four values together; otherwise the annotation's own are sent,
    // missing ones included.
    if (box) {
        x = box->left();
        y = box->top();
        w = box->width();
        h = box->height();
    }
    co_await repo->updateAnnotation(meetingId, a.id, data, documentId, a.pageNo, a.annotationType, shared,
                                    noteText, x, y, w, h);
}

QCoro::Task<> sendDeletion(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString id)
{
    co_await repo->deleteAnnotation(meetingId, id);
}

} // namespace

PackAnnotationStore::PackAnnotationStore(ProviderScope& scope, std::function<PackAnnotationTarget()> target,
                                         QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _target(std::move(target))
    , _repository(scope.read(reviewPackRepositoryProvider))
{
}

// Clears the shared flag so that coroutines resuming after this leave the destroyed store alone.
PackAnnotationStore::~PackAnnotationStore()
{
    stop();
}

void PackAnnotationStore::stop()
{
    *_alive = false;
    // The queue is swapped out first, so the loop walks its own list. Each waiting change wakes,
    // finds the flag cleared and ends without running.
    for (const Deferred<void>& turn : std::exchange(_waiting, {}))
        turn.resolve();
}

bool PackAnnotationStore::hasPrivate() const
{
    return std::any_of(_annotations.cbegin(), _annotations.cend(),
                       [](const PackAnnotation& a) { return a.visibility == u"private"_s; });
}

// A session without a value gives an empty name, as does one without a user.
QString PackAnnotationStore::myName() const
{
    const AsyncValue<AuthState> session = _scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    return state && state->user ? state->user->fullName.trimmed() : QString();
}

void PackAnnotationStore::setFilter(const QString& filter)
{
    _filter = filter;
    Q_EMIT changed();
    Q_EMIT listChanged();
}

bool PackAnnotationStore::shows(const PackAnnotation& annotation) const
{
    // The session is read only for filters that may need the user's name.
    return annoedit::matchesFilter(annotation, _filter, _filter == u"all"_s ? QString() : myName());
}

QCoro::Task<> PackAnnotationStore::runChange(std::function<QCoro::Task<>()> change, bool wait)
{
    const std::shared_ptr<bool> alive = _alive;
    if (_busy) {
        if (!wait)
            co_return;
        // The change running hands the busy state straight to the first waiting one.
        const Deferred<void> turn;
        // The queued copy and the awaited one stand for the same turn: resolving the first wakes
        // this change. `_busy` stays true during the handover, so a change started with `wait`
        // false in between is dropped instead of overtaking the queue.
        _waiting.append(turn);
        co_await turn;
        if (!*alive)
            co_return;
    } else {
        _busy = true;
        Q_EMIT changed();
    }
    std::exception_ptr failure;
    try {
        co_await change();
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception ends here, so callers go on as after a success. The message goes through the
    // application-wide host and needs nothing of the store.
    if (failure)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Failed: {0}"_s, {userErrorMessage(failure)}));
    // No member may be touched past this point once the store has stopped.
    if (!*alive)
        co_return;
    // With A running and B and C queued, A wakes B and B later wakes C; only the last one clears
    // `_busy`.
    if (!_waiting.isEmpty())
        _waiting.takeFirst().resolve();
    else
        _busy = false;
    Q_EMIT changed();
}

QCoro::Task<> PackAnnotationStore::guard(std::function<QCoro::Task<>()> change)
{
    co_await runChange(change, false);
}

// The list is read again after a failed change too, since runChange doesn't pass the failure on.
QCoro::Task<> PackAnnotationStore::runAndReload(std::function<QCoro::Task<>()> change)
{
    const std::shared_ptr<bool> alive = _alive;
    co_await runChange(change, true);
    if (!*alive)
        co_return;
    co_await reload();
    if (*alive)
        Q_EMIT changed();
}

QCoro::Task<> PackAnnotationStore::reload()
{
    // Taken once before waiting, so the ids of the request belong together.
    const PackAnnotationTarget target = _target();
    // A pack without a document id keeps the list of its first load.
    if (target.documentId.isEmpty())
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    QList<PackAnnotation> annotations;
    std::exception_ptr failure;
    try {
        annotations =
            co_await repo->getAnnotations(target.meetingId, target.documentId, false, target.reviewFeedback);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportSilently(failure);
        co_return;
    }
    if (*alive) {
        _annotations = annotations;
        Q_EMIT listChanged();
    }
}

// Repository and target are captured now, not when the creator runs: a redo sends to the same
// document even if another has been opened since. `this` is not captured, so the creator may
// outlive the store.
AnnotationCreator PackAnnotationStore::creator(int page, QString type, AnnotationData data, bool shared,
                                               QRectF box, QString noteText) const
{
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const PackAnnotationTarget target = _target();
    return [=]() {
        return repo->createAnnotation(target.meetingId, target.documentId, page, type, data, shared, box.x(),
                                      box.y(), box.width(), box.height(), noteText, target.reviewFeedback);
    };
}

QCoro::Task<> PackAnnotationStore::deleteAnnotation(PackAnnotation annotation)
{
    const std::shared_ptr<bool> alive = _alive;
    // A plain lambda that only hands its captures to a free coroutine. Were it a coroutine itself,
    // it would read them from the lambda object while suspended.
    const std::function<QCoro::Task<>()> change = [repo = _repository, meetingId = _target().meetingId,
                                                   id = annotation.id] {
        return sendDeletion(repo, meetingId, id);
    };
    // While another change runs, the deletion is dropped, but the list is still read again.
    co_await runChange(change, false);
    if (!*alive)
        co_return;
    co_await reload();
    if (*alive)
        Q_EMIT changed();
}

QCoro::Task<> PackAnnotationStore::update(PackAnnotation annotation, AnnotationData data, bool shared,
                                          QString noteText, std::optional<QRectF> box)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _repository;
    const PackAnnotationTarget target = _target();
    const std::function<QCoro::Task<>()> change = [=] {
        return sendUpdate(repo, target.meetingId, target.documentId, annotation, data, shared, noteText, box);
    };
    // Like a deletion, an update is dropped while another change runs, and the reload follows
    // either way.
    co_await guard(change);
    if (!*alive)
        co_return;
    co_await reload();
    if (*alive)
        Q_EMIT changed();
}

} // namespace quorvel
