#pragma once

#include "core/state/provider_base.h"

namespace quorvel {

namespace detail {

template <class MemberBody, class Key> struct FamilyBodyOf;

template <class R, class Key> struct FamilyBodyOf<std::function<R(Ref&)>, Key> {
    using type = std::function<R(Ref&, const Key&)>;
};

template <class Key, class MemberBody, class FamilyBody> class FamilyKey final : public FamilyKeyBase {
public:
    explicit FamilyKey(Key key) : _key(std::move(key)) {}

    bool equals(const FamilyKeyBase& other) const override
    {
        return _key == static_cast<const FamilyKey&>(other)._key;
    }

    std::shared_ptr<const void> bind(const std::shared_ptr<const void>& familyBody) const override
    {
        auto body = std::static_pointer_cast<const FamilyBody>(familyBody);
        return std::make_shared<const MemberBody>([body, key = _key](Ref& ref) { return (*body)(ref, key); });
    }

private:
    Key _key;
};

} // namespace detail

// One provider per key (a meeting id, a company id). Keys compare with ==; each key has its own state
// and lifetime. Spelled `Provider<T>::Family<Key>`, `FutureProvider<T>::Family<Key>`, ...
template <class P, class Key> class ProviderFamily {
public:
    using Body = typename detail::FamilyBodyOf<typename P::Body, Key>::type;
    static constexpr bool isFamily = true;

    explicit ProviderFamily(Body body) : ProviderFamily(std::move(body), false) {}
    ProviderFamily(AutoDispose, Body body) : ProviderFamily(std::move(body), true) {}
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    // The member for `key`: watch it, read it, or override it alone.
    P operator()(Key key) const
    {
        return P(detail::FamilyMemberArgs{
            {this, std::make_shared<const Member>(std::move(key))}, _body, _autoDispose});
    }

    // In a container built with the result, every key runs `body` instead.
    ProviderOverride overrideWith(Body body) const
    {
        return {{this, nullptr}, true, std::make_shared<const Body>(std::move(body))};
    }

    const void* origin() const { return this; }

private:
    using Member = detail::FamilyKey<Key, typename P::Body, Body>;

    ProviderFamily(Body body, bool autoDispose)
        : _body(std::make_shared<const Body>(std::move(body)))
        , _autoDispose(autoDispose)
    {
    }

    std::shared_ptr<const Body> _body;
    bool _autoDispose;
};

} // namespace quorvel
