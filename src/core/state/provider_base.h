#pragma once

#include "core/state/ref.h"

namespace quorvel {

// Marks a provider (or family) that is disposed once nothing listens to it or watches it any more.
struct AutoDispose {
    explicit constexpr AutoDispose() = default;
};
inline constexpr AutoDispose autoDispose{};

template <class P, class Key> class ProviderFamily;

namespace detail {

// What a family gives each member it makes: the member's identity and the family's body.
struct FamilyMemberArgs {
    ProviderId id;
    std::shared_ptr<const void> familyBody;
    bool autoDispose = false;
};

// What every provider kind shares: its identity, its body, overriding, and reading its value.
// Providers are long-lived global objects and are never copied: their address is their identity.
template <class Self, class BodyT, class ElementT> class ProviderBase {
public:
    using Body = BodyT;
    using Element = ElementT;
    using Result = std::decay_t<decltype(std::declval<ElementT&>().get())>;
    template <class Key> using Family = ProviderFamily<Self, Key>;
    static constexpr EdgeKind edge = EdgeKind::value;

    explicit ProviderBase(Body body) : ProviderBase(std::move(body), false) {}
    ProviderBase(AutoDispose, Body body) : ProviderBase(std::move(body), true) {}
    explicit ProviderBase(FamilyMemberArgs member)
        : _id(std::move(member.id))
        , _familyBody(std::move(member.familyBody))
        , _autoDispose(member.autoDispose)
    {
    }
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    // In a container built with the result, this provider runs `body` instead of its own.
    ProviderOverride overrideWith(Body body) const
    {
        return {_id, false, std::make_shared<const Body>(std::move(body))};
    }

    const Self& provider() const { return static_cast<const Self&>(*this); }
    const ProviderId& id() const { return _id; }
    static Result extract(Element& element) { return element.get(); }
    std::shared_ptr<Element> createElement(ElementHome home, const ProviderOverride* override_) const
    {
        return std::make_shared<Element>(home, _id, _autoDispose, bodyFor(override_));
    }

private:
    ProviderBase(Body body, bool autoDispose)
        : _id{this, nullptr}
        , _body(std::make_shared<const Body>(std::move(body)))
        , _autoDispose(autoDispose)
    {
    }

    std::shared_ptr<const Body> bodyFor(const ProviderOverride* override_) const
    {
        if (override_ && override_->familyWide)
            return std::static_pointer_cast<const Body>(_id.key->bind(override_->body));
        if (override_)
            return std::static_pointer_cast<const Body>(override_->body);
        if (_familyBody)
            return std::static_pointer_cast<const Body>(_id.key->bind(_familyBody));
        return _body;
    }

    ProviderId _id;
    std::shared_ptr<const Body> _body;
    std::shared_ptr<const void> _familyBody;
    bool _autoDispose = false;
};

// A part of a provider other than its value (`.notifier`, `.future`). Watching it depends only on
// rebuilds of the provider, not on each new value.
template <class P, class ElementT, auto Member> class ProviderView {
public:
    using Element = ElementT;
    using Result = decltype((std::declval<ElementT&>().*Member)());
    static constexpr EdgeKind edge = EdgeKind::rebuild;

    explicit ProviderView(const P& owner) : _owner(owner) {}
    const P& provider() const { return _owner; }
    static Result extract(Element& element) { return (element.*Member)(); }

private:
    const P& _owner;
};

} // namespace detail
} // namespace quorvel
