#include "core/state/provider_element.h"

#include "core/platform/error_hooks.h"

#include <QThread>

namespace quorvel::detail {

void reportUnexpected(std::exception_ptr error)
{
    ErrorHooks::reportUncaught(std::move(error));
}

namespace {
void runGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        reportUnexpected(std::current_exception());
    }
}
} // namespace

bool ProviderId::operator==(const ProviderId& other) const
{
    if (origin != other.origin)
        return false;
    if (!key || !other.key)
        return !key && !other.key;
    return key->equals(*other.key);
}

// --- Batch and scheduler

Batch::Batch(Scheduler& scheduler) : _scheduler(scheduler)
{
    _scheduler.checkThread();
    _scheduler.enter();
}

Batch::~Batch()
{
    _scheduler.leave();
}

Scheduler::Scheduler(std::function<void(ElementBase&)> disposeUnused)
    : _thread(QThread::currentThread())
    , _disposeUnused(std::move(disposeUnused))
{
}

Scheduler::~Scheduler() = default;

void Scheduler::checkThread() const
{
    // Not an assertion: release builds must stop too, a race here corrupts every screen's state.
    if (QThread::currentThread() != _thread)
        qFatal("A provider container was used from a thread other than the one that created it");
}

void Scheduler::leave()
{
    if (--_depth == 0)
        flush();
}

void Scheduler::enqueue(ElementBase& element)
{
    if (element._queued)
        return;
    element._queued = true;
    _queue.push_back(element.weak_from_this());
}

void Scheduler::flush()
{
    if (_flushing)
        return;
    _flushing = true;
    ++_depth;
    while (!_queue.empty()) {
        std::shared_ptr<ElementBase> element = _queue.front().lock();
        _queue.pop_front();
        if (!element)
            continue;
        element->_queued = false;
        if (element->_disposed)
            continue;
        runGuarded([&element] {
            // A stale provider that is still listened to recomputes now; its listeners hear about it
            // when it comes round again.
            if (element->_dirty) {
                if (!element->_listeners.empty())
                    element->ensureFresh();
            } else {
                element->notifyListeners();
            }
        });
    }
    --_depth;
    _flushing = false;
}

void Scheduler::scheduleDisposeCheck(ElementBase& element)
{
    _disposeCandidates.push_back(element.weak_from_this());
    if (_disposeCheckPending)
        return;
    _disposeCheckPending = true;
    // Next turn, not now: a screen rebuilt in this turn subscribes again before the check runs.
    QMetaObject::invokeMethod(
        &_context, [this] { runDisposeChecks(); }, Qt::QueuedConnection);
}

void Scheduler::runDisposeChecks()
{
    Batch batch(*this);
    // Disposing one provider can leave the ones it watched unused: they go in the same pass.
    while (!_disposeCandidates.empty()) {
        const auto candidates = std::exchange(_disposeCandidates, {});
        for (const auto& weak : candidates) {
            std::shared_ptr<ElementBase> element = weak.lock();
            if (element && !element->_disposed && element->isUnused())
                _disposeUnused(*element);
        }
    }
    _disposeCheckPending = false;
}

// --- ElementBase

ElementBase::ElementBase(ElementHome home, ProviderId id, bool autoDispose)
    : _container(&home.container)
    , _scheduler(&home.scheduler)
    , _id(std::move(id))
    , _autoDispose(autoDispose)
{
}

ElementBase::~ElementBase()
{
    dropDependencies();
}

bool ElementBase::isStale(quint64 generation) const
{
    return _disposed || (generation != kAnyGeneration && generation != _generation);
}

void ElementBase::ensureFresh()
{
    if (_disposed)
        throw StaleProviderError("The provider was disposed");
    if (_computing)
        throw std::logic_error("A provider depends on itself");
    if (_dirty)
        recompute();
}

void ElementBase::recompute()
{
    Batch batch(*_scheduler);
    const auto keepAlive = shared_from_this();
    _computing = true;
    // The old edges stay alive until the body has watched again, so nothing it still watches is
    // disposed in between.
    const auto previousEdges = dropDependencies();
    runDisposers();
    _dirty = false;
    _ref.reset(new Ref(weak_from_this(), _generation));
    compute(*_ref);
    _computing = false;
    changed();
    computed();
}

void ElementBase::markDirty()
{
    if (_disposed || _dirty)
        return;
    _dirty = true;
    ++_generation;
    const auto dependents = _dependents;
    for (const Dependent& dependent : dependents)
        dependent.element->markDirty();
    if (!_listeners.empty())
        _scheduler->enqueue(*this);
}

void ElementBase::changed()
{
    ++_version;
    const auto dependents = _dependents;
    for (const Dependent& dependent : dependents) {
        if (dependent.kind == EdgeKind::value)
            dependent.element->markDirty();
    }
    if (!_listeners.empty())
        _scheduler->enqueue(*this);
}

void ElementBase::addDependency(const std::shared_ptr<ElementBase>& target, EdgeKind kind)
{
    for (Edge& edge : _dependencies) {
        if (edge.target != target)
            continue;
        if (kind == EdgeKind::value && edge.kind != kind) {
            edge.kind = kind;
            for (Dependent& dependent : target->_dependents) {
                if (dependent.element == this)
                    dependent.kind = kind;
            }
        }
        return;
    }
    _dependencies.push_back({target, kind});
    target->_dependents.push_back({this, kind});
}

std::vector<ElementBase::Edge> ElementBase::dropDependencies()
{
    auto edges = std::exchange(_dependencies, {});
    for (const Edge& edge : edges) {
        std::erase_if(edge.target->_dependents, [this](const Dependent& d) { return d.element == this; });
        edge.target->scheduleDisposeIfUnused();
    }
    return edges;
}

void ElementBase::addDisposer(std::function<void()> cleanup)
{
    _disposers.push_back(std::move(cleanup));
}

void ElementBase::runDisposers()
{
    const auto cleanups = std::exchange(_disposers, {});
    for (const auto& cleanup : cleanups)
        runGuarded(cleanup);
}

std::shared_ptr<Listener> ElementBase::addListener(std::function<void()> notify)
{
    auto listener = std::make_shared<Listener>(Listener{std::move(notify), _version, false});
    _listeners.push_back(listener);
    return listener;
}

void ElementBase::removeListener(const std::shared_ptr<Listener>& listener)
{
    _scheduler->checkThread();
    listener->removed = true;
    std::erase(_listeners, listener);
    scheduleDisposeIfUnused();
}

void ElementBase::notifyListeners()
{
    const auto keepAlive = shared_from_this();
    const auto listeners = _listeners;
    for (const auto& listener : listeners) {
        // Stale again: the next pass of the queue recomputes and delivers the newer value.
        if (_disposed || _dirty)
            return;
        if (listener->removed || listener->seenVersion >= _version)
            continue;
        listener->seenVersion = _version;
        runGuarded(listener->notify);
    }
}

void ElementBase::scheduleDisposeIfUnused()
{
    if (_autoDispose && !_disposed && isUnused())
        _scheduler->scheduleDisposeCheck(*this);
}

Ref& ElementBase::lifetimeRef()
{
    if (!_lifetimeRef)
        _lifetimeRef.reset(new Ref(weak_from_this(), kAnyGeneration));
    return *_lifetimeRef;
}

void ElementBase::markDisposed()
{
    _disposed = true;
    ++_generation;
}

void ElementBase::finishDisposal()
{
    const auto keepAlive = shared_from_this();
    runDisposers();
    dropDependencies();
    for (const auto& listener : _listeners)
        listener->removed = true;
    _listeners.clear();
    _dependents.clear();
    disposed();
}

} // namespace quorvel::detail

namespace quorvel {

// --- Ref

Ref::Ref(std::weak_ptr<detail::ElementBase> element, quint64 generation)
    : _element(std::move(element))
    , _generation(generation)
{
}

std::shared_ptr<detail::ElementBase> Ref::live() const
{
    auto element = _element.lock();
    if (!element || element->isStale(_generation))
        throw StaleProviderError("The provider was recomputed or disposed while its body was running");
    element->scheduler().checkThread();
    return element;
}

void Ref::invalidateSelf()
{
    const auto self = live();
    detail::Batch batch(self->scheduler());
    self->markDirty();
}

void Ref::onDispose(std::function<void()> cleanup)
{
    live()->addDisposer(std::move(cleanup));
}

} // namespace quorvel
