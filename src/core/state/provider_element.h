#pragma once

#include <QObject>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QThread;

namespace quorvel {

class ProviderContainer;

namespace detail {
class ElementBase;
} // namespace detail

// Thrown into work that outlived its provider: a body that carries on after its provider was
// recomputed or disposed stops at its next use of `ref`, and its result is dropped.
class StaleProviderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What a provider body (or a notifier) uses to reach other providers. A body's ref belongs to one
// computation: once the provider is recomputed or disposed, using it throws StaleProviderError, which
// stops work that no one wants any more. Its templates, which reach other providers through the
// container, are in ref.h.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Reads `target` and recomputes this provider when it changes. The edge lasts until this provider
    // is recomputed: a body that stops watching something stops depending on it.
    template <class L> typename L::Result watch(const L& target);

    // Reads `target` once, without depending on it.
    template <class L> typename L::Result read(const L& target);

    // Calls `onChange` with every new value of `target`, without recomputing this provider, until
    // this provider is recomputed or disposed.
    template <class L, class F> void listen(const L& target, F onChange);

    template <class L> void invalidate(const L& target);
    void invalidateSelf();

    // Runs when this provider is recomputed or disposed.
    void onDispose(std::function<void()> cleanup);

private:
    friend class detail::ElementBase;

    Ref(std::weak_ptr<detail::ElementBase> element, quint64 generation);
    std::shared_ptr<detail::ElementBase> live() const;

    std::weak_ptr<detail::ElementBase> _element;
    quint64 _generation;
};

namespace detail {

class Scheduler;

// Where an element lives: the container that holds its state, and the scheduler that container shares
// with its parent and children.
struct ElementHome {
    ProviderContainer& container;
    Scheduler& scheduler;
};

// Hands an error that no caller can take (a clean-up, a listener, a finished computation) to the
// platform error hook.
void reportUnexpected(std::exception_ptr error);

// The key of one family member. Members of one family share the key type, so equality only ever
// compares keys of the same type.
class FamilyKeyBase {
public:
    virtual ~FamilyKeyBase() = default;
    virtual bool equals(const FamilyKeyBase& other) const = 0;
    // Turns a body of the whole family into the body of this member.
    virtual std::shared_ptr<const void> bind(const std::shared_ptr<const void>& familyBody) const = 0;
};

// Which provider an element belongs to: the provider object itself, or a family and one key.
struct ProviderId {
    const void* origin = nullptr;
    std::shared_ptr<const FamilyKeyBase> key;

    bool operator==(const ProviderId& other) const;
};

// What makes a watcher stale: any new value, or only a rebuild (a new computation, a new notifier).
// A rebuild always counts for value watchers too.
enum class EdgeKind { value, rebuild };

struct Listener {
    std::function<void()> notify;
    quint64 seenVersion = 0;
    bool removed = false;
};

// Groups the changes made by one call: listeners run and watched providers recompute once the
// outermost batch ends. Every entry into the container opens one, which is also where the container
// checks that it is used from its own thread.
class Batch {
public:
    explicit Batch(Scheduler& scheduler);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    Scheduler& _scheduler;
};

// Shared by a container and its children: the queue of providers to recompute or whose listeners are
// due, and the auto-dispose checks that wait for the next event-loop turn.
class Scheduler {
public:
    // `disposeUnused` takes an auto-dispose provider that is still unused when its check runs out of
    // the container that holds it.
    explicit Scheduler(std::function<void(ElementBase&)> disposeUnused);
    ~Scheduler();

    void checkThread() const;
    void enter() { ++_depth; }
    void leave();
    void enqueue(ElementBase& element);
    void scheduleDisposeCheck(ElementBase& element);

private:
    void flush();
    void runDisposeChecks();

    QThread* _thread;
    std::function<void(ElementBase&)> _disposeUnused;
    int _depth = 0;
    bool _flushing = false;
    bool _disposeCheckPending = false;
    std::deque<std::weak_ptr<ElementBase>> _queue;
    std::vector<std::weak_ptr<ElementBase>> _disposeCandidates;
    // Receives the queued dispose check; a check still queued when the last container goes is dropped.
    QObject _context;
};

// The state of one provider in one container: its value, the providers it watches, who watches it,
// its listeners and its clean-ups.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    // A ref made with this generation never goes stale while the element lives (a notifier's ref).
    static constexpr quint64 kAnyGeneration = ~quint64(0);

    ElementBase(ElementHome home, ProviderId id, bool autoDispose);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    ProviderContainer& container() const { return *_container; }
    Scheduler& scheduler() const { return *_scheduler; }
    const ProviderId& id() const { return _id; }
    bool isDisposed() const { return _disposed; }
    bool isStale(quint64 generation) const;
    quint64 generation() const { return _generation; }

    // Recomputes when stale; the value (or error) is current afterwards.
    void ensureFresh();
    void markDirty();
    void addDependency(const std::shared_ptr<ElementBase>& target, EdgeKind kind);
    void addDisposer(std::function<void()> cleanup);
    std::shared_ptr<Listener> addListener(std::function<void()> notify);
    void removeListener(const std::shared_ptr<Listener>& listener);

    // The ref of the running computation, and the one a notifier keeps for its whole life.
    const std::shared_ptr<Ref>& currentRef() const { return _ref; }
    Ref& lifetimeRef();

protected:
    // Runs the body and stores its value or error; never throws.
    virtual void compute(Ref& ref) = 0;
    // After compute, once the change is announced.
    virtual void computed() {}
    virtual void disposed() {}

    bool isComputing() const { return _computing; }
    // Announces a new value: value watchers become stale, listeners are told when the batch ends.
    void changed();

private:
    friend class quorvel::ProviderContainer;
    friend class Scheduler;

    struct Edge {
        std::shared_ptr<ElementBase> target;
        EdgeKind kind;
    };
    struct Dependent {
        ElementBase* element;
        EdgeKind kind;
    };

    void recompute();
    std::vector<Edge> dropDependencies();
    void runDisposers();
    void notifyListeners();
    bool isUnused() const { return _listeners.empty() && _dependents.empty(); }
    void scheduleDisposeIfUnused();
    void markDisposed();
    void finishDisposal();

    ProviderContainer* _container;
    Scheduler* _scheduler;
    ProviderId _id;
    bool _autoDispose;
    bool _dirty = true;
    bool _computing = false;
    bool _disposed = false;
    bool _queued = false;
    quint64 _generation = 0;
    quint64 _version = 0;
    std::shared_ptr<Ref> _ref;
    std::shared_ptr<Ref> _lifetimeRef;
    std::vector<Edge> _dependencies;
    std::vector<Dependent> _dependents;
    std::vector<std::shared_ptr<Listener>> _listeners;
    std::vector<std::function<void()>> _disposers;
};

// An element whose value is a plain V, or the error its body threw.
template <class V> class ValueElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    const V& get() const
    {
        if (_error)
            std::rethrow_exception(_error);
        if (!_value)
            throw std::logic_error("The provider's value was read before it was built");
        return *_value;
    }

    // A new value from outside the body (a state controller, a notifier).
    void replace(V value)
    {
        if (isDisposed())
            return;
        Batch batch(scheduler());
        store(std::move(value));
        if (!isComputing())
            changed();
    }

protected:
    void store(V value)
    {
        _value = std::move(value);
        _error = nullptr;
    }
    void storeError(std::exception_ptr error)
    {
        _value.reset();
        _error = std::move(error);
    }

    std::optional<V> _value;
    std::exception_ptr _error;
};

// The element of a provider computed by a synchronous body.
template <class V> class ComputedElement : public ValueElement<V> {
public:
    using Body = std::function<V(Ref&)>;

    ComputedElement(ElementHome home, ProviderId id, bool autoDispose, std::shared_ptr<const Body> body)
        : ValueElement<V>(home, std::move(id), autoDispose)
        , _body(std::move(body))
    {
    }

protected:
    void compute(Ref& ref) override
    {
        try {
            this->store((*_body)(ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }

private:
    std::shared_ptr<const Body> _body;
};

} // namespace detail
} // namespace quorvel
