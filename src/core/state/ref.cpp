/*
 * Guards a body's access to its element: invalidateSelf() and onDispose() both go through live(),
 * which throws once the ref is stale.
 */
#include "core/state/ref.h"

#include "core/state/scheduler.h"

namespace quorvel {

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
    // Declared after self, so the batch closes, and may start recomputing, while self still holds
    // the element.
    detail::Batch batch(self->scheduler());
    self->markDirty();
}

void Ref::onDispose(std::function<void()> cleanup)
{
    live()->addDisposer(std::move(cleanup));
}

} // namespace quorvel
