#pragma once

#include "core/state/provider_container.h"

// Ref (declared in provider_element.h, with the element it belongs to) reaches other providers through
// the container; these are the ways it does.
namespace quorvel {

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
