/*
 * Builds scopes that borrow or own a container, and ties subscriptions to a QObject's lifetime.
 */
#include "core/state/provider_scope.h"

namespace quorvel {

ProviderScope::ProviderScope(ProviderContainer& container) : _container(&container)
{
}

// _owned is declared before _container in the class, so it is already set when _container copies
// its pointer.
ProviderScope::ProviderScope(std::vector<ProviderOverride> overrides)
    : _owned(std::make_unique<ProviderContainer>(std::move(overrides)))
    , _container(_owned.get())
{
}

ProviderScope::ProviderScope(ProviderScope& parent, std::vector<ProviderOverride> overrides)
    : _owned(std::make_unique<ProviderContainer>(parent.container(), std::move(overrides)))
    , _container(_owned.get())
{
}

ProviderScope::~ProviderScope() = default;

ProviderSubscription* ProviderScope::tieTo(QObject* owner, std::unique_ptr<ProviderSubscription> subscription)
{
    ProviderSubscription* tied = subscription.release();
    tied->setParent(owner);
    // QObject emits destroyed before deleting its children, so tied still exists when end() runs.
    QObject::connect(owner, &QObject::destroyed, tied, &ProviderSubscription::end);
    return tied;
}

} // namespace quorvel
