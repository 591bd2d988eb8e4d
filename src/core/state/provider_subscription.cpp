/*
 * Ends one listener through a weak link, so a subscription does not keep its provider's element
 * alive.
 */
#include "core/state/provider_subscription.h"

#include "core/state/provider_element.h"

namespace quorvel {

ProviderSubscription::ProviderSubscription(std::weak_ptr<detail::ElementBase> element,
                                           std::shared_ptr<detail::Listener> listener)
    : _element(std::move(element))
    , _listener(std::move(listener))
{
}

ProviderSubscription::~ProviderSubscription()
{
    end();
}

void ProviderSubscription::end()
{
    if (_listener->removed)
        return;
    // The lock holds the element through removeListener; once it is gone or disposed, only the
    // listener's own flag is set.
    const auto element = _element.lock();
    if (element && !element->isDisposed())
        element->removeListener(_listener);
    else
        _listener->removed = true;
}

} // namespace quorvel
