#pragma once

#include "core/state/provider_container.h"

#include <memory>
#include <type_traits>

namespace quorvel {

// What screens are given: the container they read from, and subscriptions that end with the widget.
// The application's scope wraps the container made in main; a screen that needs different values for
// its subtree makes a child scope with overrides.
class ProviderScope {
public:
    // A hold on a scope that does not keep it alive. Work that goes on after its screen has gone
    // (a vote still on its way, a download) uses it to reach the scope only while the scope exists:
    // a screen's scope can go with its window before the answer comes back.
    class Weak {
    public:
        ProviderScope* get() const { return _alive.expired() ? nullptr : _scope; }
        template <class L> void invalidate(const L& target) const
        {
            if (ProviderScope* scope = get())
                scope->invalidate(target);
        }

    private:
        friend class ProviderScope;
        ProviderScope* _scope = nullptr;
        std::weak_ptr<const int> _alive;
    };

    // A scope over a container that someone else owns and keeps alive longer.
    explicit ProviderScope(ProviderContainer& container);
    // A scope with a container of its own.
    explicit ProviderScope(std::vector<ProviderOverride> overrides = {});
    // A scope for a subtree: `overrides` apply here, everything else comes from `parent`.
    ProviderScope(ProviderScope& parent, std::vector<ProviderOverride> overrides);
    ~ProviderScope();
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;

    ProviderContainer& container() const { return *_container; }

    template <class L> typename L::Result read(const L& target) const { return _container->read(target); }

    template <class L> void invalidate(const L& target) const { _container->invalidate(target); }

    Weak weak()
    {
        Weak weak;
        weak._scope = this;
        weak._alive = _alive;
        return weak;
    }

    // Calls `onValue` with the current value of `target` now and with every new value until the
    // destruction of `owner` begins. `onValue` is a member function of the owner
    // (`&MeetingsScreen::_showFeed`) or any callable taking the value. The subscription is a child of
    // `owner`; delete it to stop earlier.
    template <class W, class L, class F>
    ProviderSubscription* watch(W* owner, const L& target, F onValue) const
    {
        static_assert(std::is_base_of_v<QObject, W>, "The owner must be a QObject");
        auto subscription = _container->listen(
            target,
            [owner, onValue = std::move(onValue)](const auto& value) mutable {
                if constexpr (std::is_member_function_pointer_v<F>) {
                    (owner->*onValue)(value);
                } else {
                    (void)owner;
                    onValue(value);
                }
            },
            true);
        return tieTo(owner, std::move(subscription));
    }

private:
    // Makes `subscription` a child of `owner` that stops listening as soon as `owner` is being
    // destroyed: a widget's destroyed signal comes after its own destructor has run, and a change made
    // then (by a destroyed handler, or by a child going with it) must not reach its member functions.
    static ProviderSubscription* tieTo(QObject* owner, std::unique_ptr<ProviderSubscription> subscription);

    std::unique_ptr<ProviderContainer> _owned;
    ProviderContainer* _container;
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

} // namespace quorvel
