#pragma once

#include "core/state/provider_container.h"

namespace quorvel {

// What a provider body (or a notifier) uses to reach other providers. A body's ref belongs to one
// computation: once the provider is recomputed or disposed, using it throws StaleProviderError, which
// stops work that no one wants any more.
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

template <class L> typename L::Result Ref::watch(const L& target)
{
    auto self = live();
    detail::Batch batch(self->scheduler());
    auto found = self->container().element(target);
    found->ensureFresh();
    self->addDependency(found, L::edge);
    return L::extract(*found);
}

template <class L> typename L::Result Ref::read(const L& target)
{
    return live()->container().read(target);
}

template <class L, class F> void Ref::listen(const L& target, F onChange)
{
    auto self = live();
    std::shared_ptr<ProviderSubscription> subscription =
        self->container().listen(target, std::move(onChange));
    self->addDisposer([subscription]() mutable { subscription.reset(); });
}

template <class L> void Ref::invalidate(const L& target)
{
    live()->container().invalidate(target);
}

} // namespace quorvel
