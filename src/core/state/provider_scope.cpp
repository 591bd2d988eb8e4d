#include "core/state/provider_scope.h"

namespace quorvel {

ProviderScope::ProviderScope(ProviderContainer& container) : _container(&container)
{
}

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

} // namespace quorvel
