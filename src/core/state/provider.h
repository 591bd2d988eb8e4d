#pragma once

#include "core/state/family.h"

namespace quorvel {

// A value computed from other providers; computed again when something it watches changes or when it
// is invalidated. A body that throws makes the provider's error: reading it throws that error.
template <class T>
class Provider
    : public detail::ProviderBase<Provider<T>, std::function<T(Ref&)>, detail::ComputedElement<T>> {
    using Base = detail::ProviderBase<Provider<T>, std::function<T(Ref&)>, detail::ComputedElement<T>>;

public:
    using Base::Base;

    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref&) { return value; });
    }
};

} // namespace quorvel
