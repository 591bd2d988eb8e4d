#pragma once

#include "core/state/family.h"

namespace quorvel {

namespace detail {
template <class N> class NotifierElement;
}

// The base of a class that owns a provider's state and the methods that change it
// (`ApiBaseUrlNotifier`, `AuthController`). Watchers of the provider see the state; readers of
// `provider.notifier` get the object. The object lives as long as the provider; `build()` runs on
// first read and again whenever something it watched changes.
template <class S> class Notifier {
public:
    using State = S;

    Notifier() = default;
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    virtual S build() = 0;

    const S& state() const { return _element->get(); }

protected:
    // Valid from build() on, not in the constructor. Watch only in build(); methods read.
    Ref& ref() const { return _element->lifetimeRef(); }
    // Ignored once the provider is disposed: there is no one left to tell.
    void setState(S state) { _element->replace(std::move(state)); }

private:
    template <class N> friend class detail::NotifierElement;

    detail::ValueElement<S>* _element = nullptr;
};

namespace detail {
template <class N> class NotifierElement final : public ValueElement<typename N::State> {
public:
    using Factory = std::function<std::unique_ptr<N>(Ref&)>;

    NotifierElement(ElementHome home, ProviderId id, bool autoDispose, std::shared_ptr<const Factory> factory)
        : ValueElement<typename N::State>(home, std::move(id), autoDispose)
        , _factory(std::move(factory))
    {
    }

    N& notifier()
    {
        if (!_notifier)
            this->get(); // throws why there is none
        return *_notifier;
    }

protected:
    void compute(Ref&) override
    {
        try {
            if (!_notifier) {
                auto made = (*_factory)(this->lifetimeRef());
                if (!made)
                    throw std::logic_error("A notifier factory made no notifier");
                made->_element = this;
                _notifier = std::move(made);
            }
            this->store(_notifier->build());
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }

private:
    std::shared_ptr<const Factory> _factory;
    std::unique_ptr<N> _notifier;
};
} // namespace detail

// `const NotifierProvider<AuthController> authControllerProvider;` makes the notifier with its
// default constructor; pass a factory `[](Ref&) { return std::make_unique<N>(...); }` otherwise.
template <class N>
class NotifierProvider
    : public detail::ProviderBase<NotifierProvider<N>, std::function<std::unique_ptr<N>(Ref&)>,
                                  detail::NotifierElement<N>> {
    using Base = detail::ProviderBase<NotifierProvider<N>, std::function<std::unique_ptr<N>(Ref&)>,
                                      detail::NotifierElement<N>>;

public:
    using Base::Base;
    NotifierProvider() : Base(&makeDefault) {}
    explicit NotifierProvider(AutoDispose tag) : Base(tag, &makeDefault) {}

    const detail::ProviderView<NotifierProvider, detail::NotifierElement<N>,
                               &detail::NotifierElement<N>::notifier>
        notifier{*this};

private:
    static std::unique_ptr<N> makeDefault(Ref&) { return std::make_unique<N>(); }
};

} // namespace quorvel
