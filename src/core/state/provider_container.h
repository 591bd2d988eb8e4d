#pragma once

#include "core/state/provider_element.h"
#include "core/state/provider_subscription.h"

#include <concepts>
#include <unordered_map>
#include <utility>

namespace quorvel {

// Replaces a provider's body (or gives it a fixed value) inside one container. Made by a provider's
// `overrideWith` / `overrideWithValue`, or a family's `overrideWith` for all of its keys.
struct ProviderOverride {
    detail::ProviderId target;
    bool familyWide = false;
    std::shared_ptr<const void> body;
};

// Holds the state of every provider that has been read. One lives as long as the application; tests
// make their own with fakes as overrides. A child container made for a part of the screen holds its own
// state only for the providers it overrides and asks its parent for all others.
// Not thread-safe: it must be used only from the thread that created it.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {});
    ProviderContainer(ProviderContainer& parent, std::vector<ProviderOverride> overrides);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The current value; a synchronous provider that failed throws its error.
    template <class L> typename L::Result read(const L& target);

    // Calls `onChange` with every new value of `target` until the subscription is destroyed. With
    // `fireImmediately` it is also called at once with the current value.
    template <class L, class F>
    std::unique_ptr<ProviderSubscription> listen(const L& target, F onChange, bool fireImmediately = false);

    // Makes the provider (a family: every key of it) compute again at its next read, or at once
    // when something listens to it.
    template <class L> void invalidate(const L& target);

    // Whether the provider currently has state here or in a parent.
    template <class L> bool exists(const L& target) const;

    // The element of `target`, created where it belongs. For the provider kinds and Ref.
    template <class L> std::shared_ptr<typename L::Element> element(const L& target);

private:
    std::shared_ptr<detail::ElementBase> find(const detail::ProviderId& id) const;
    const ProviderOverride* findOverride(const detail::ProviderId& id) const;
    // Walks up to the container that holds the provider's state, or else to the one that would hold it:
    // the nearest that overrides it, or the root.
    std::shared_ptr<detail::ElementBase> resolve(const detail::ProviderId& id, ProviderContainer*& home,
                                                 const ProviderOverride*& override_) const;
    detail::ElementBase* lookup(const detail::ProviderId& id) const;
    void adopt(std::shared_ptr<detail::ElementBase> element);
    void invalidateId(const detail::ProviderId& id);
    void invalidateFamily(const void* origin);
    void dispose(detail::ElementBase& element);
    void disposeAll();
    std::unique_ptr<ProviderSubscription> subscribe(const std::shared_ptr<detail::ElementBase>& element,
                                                    std::function<void()> notify, bool fireImmediately);

    friend class detail::ElementBase;
    friend class detail::Scheduler;

    ProviderContainer* _parent = nullptr;
    std::vector<ProviderContainer*> _children;
    std::vector<ProviderOverride> _overrides;
    std::unordered_map<const void*, std::vector<std::shared_ptr<detail::ElementBase>>> _elements;
    std::shared_ptr<detail::Scheduler> _scheduler;
};

namespace detail {

template <class L>
concept ProviderFamilyLike = requires
{
    L::isFamily;
};

// The one path by which listener callbacks see a provider's value: errors of synchronous providers go
// to the framework error hook, as a failed build of that part of the screen would.
void reportListenerError(std::exception_ptr error);

} // namespace detail

template <class L> std::shared_ptr<typename L::Element> ProviderContainer::element(const L& target)
{
    const auto& provider = target.provider();
    ProviderContainer* home = nullptr;
    const ProviderOverride* override_ = nullptr;
    if (auto existing = resolve(provider.id(), home, override_))
        return std::static_pointer_cast<typename L::Element>(existing);
    auto created = provider.createElement(detail::ElementHome{*home, *home->_scheduler}, override_);
    home->adopt(created);
    return created;
}

template <class L> typename L::Result ProviderContainer::read(const L& target)
{
    detail::Batch batch(*_scheduler);
    auto found = element(target);
    found->ensureFresh();
    return L::extract(*found);
}

template <class L, class F>
std::unique_ptr<ProviderSubscription> ProviderContainer::listen(const L& target, F onChange,
                                                                bool fireImmediately)
{
    static_assert(L::edge == detail::EdgeKind::value, "Listen to a provider, not to its notifier or future");
    detail::Batch batch(*_scheduler);
    auto found = element(target);
    found->ensureFresh();
    std::weak_ptr<typename L::Element> weak = found;
    auto notify = [weak, onChange = std::move(onChange)]() mutable {
        auto live = weak.lock();
        if (!live)
            return;
        std::optional<std::decay_t<typename L::Result>> value;
        try {
            value.emplace(L::extract(*live));
        } catch (...) {
            detail::reportListenerError(std::current_exception());
            return;
        }
        onChange(*value);
    };
    return subscribe(found, std::move(notify), fireImmediately);
}

template <class L> void ProviderContainer::invalidate(const L& target)
{
    detail::Batch batch(*_scheduler);
    if constexpr (detail::ProviderFamilyLike<L>)
        invalidateFamily(target.origin());
    else
        invalidateId(target.provider().id());
}

template <class L> bool ProviderContainer::exists(const L& target) const
{
    return lookup(target.provider().id()) != nullptr;
}

} // namespace quorvel
