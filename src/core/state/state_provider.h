#pragma once

#include "core/state/family.h"

namespace quorvel {

// Sets the value of a StateProvider: `ref.read(counterProvider.notifier).set(3)`.
template <class T> class StateController {
public:
    explicit StateController(detail::ValueElement<T>& element) : _element(element) {}
    StateController(const StateController&) = delete;
    StateController& operator=(const StateController&) = delete;

    const T& state() const { return _element.get(); }
    void set(T value) { _element.replace(std::move(value)); }
    template <class F> void update(F change) { set(change(state())); }

private:
    detail::ValueElement<T>& _element;
};

namespace detail {
template <class T> class StateElement final : public ComputedElement<T> {
public:
    using ComputedElement<T>::ComputedElement;
    StateController<T>& notifier() { return _controller; }

private:
    StateController<T> _controller{*this};
};
} // namespace detail

// A value that is set from outside. Its body gives the first value, and gives it again when something
// the body watches changes.
template <class T>
class StateProvider
    : public detail::ProviderBase<StateProvider<T>, std::function<T(Ref&)>, detail::StateElement<T>> {
    using Base = detail::ProviderBase<StateProvider<T>, std::function<T(Ref&)>, detail::StateElement<T>>;

public:
    using Base::Base;

    ProviderOverride overrideWithValue(T initial) const
    {
        return this->overrideWith([initial](Ref&) { return initial; });
    }

    const detail::ProviderView<StateProvider, detail::StateElement<T>, &detail::StateElement<T>::notifier>
        notifier{*this};
};

} // namespace quorvel
