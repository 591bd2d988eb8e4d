#include "core/state/provider_container.h"

#include "core/platform/error_hooks.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides)
    : _overrides(std::move(overrides))
    , _scheduler(std::make_shared<detail::Scheduler>(
          [](detail::ElementBase& element) { element.container().dispose(element); }))
{
}

ProviderContainer::ProviderContainer(ProviderContainer& parent, std::vector<ProviderOverride> overrides)
    : _parent(&parent)
    , _overrides(std::move(overrides))
    , _scheduler(parent._scheduler)
{
    _scheduler->checkThread();
    parent._children.push_back(this);
}

ProviderContainer::~ProviderContainer()
{
    _scheduler->checkThread();
    // A child's state may watch ours: it goes first. The child itself stays usable, on its own.
    for (ProviderContainer* child : std::exchange(_children, {})) {
        child->disposeAll();
        child->_parent = nullptr;
    }
    disposeAll();
    if (_parent)
        std::erase(_parent->_children, this);
}

void ProviderContainer::disposeAll()
{
    detail::Batch batch(*_scheduler);
    std::vector<std::shared_ptr<detail::ElementBase>> all;
    for (const auto& [origin, elements] : _elements)
        all.insert(all.end(), elements.begin(), elements.end());
    _elements.clear();
    // All are marked first, so no clean-up or resumed computation sees a neighbour still alive.
    for (const auto& element : all)
        element->markDisposed();
    for (const auto& element : all)
        element->finishDisposal();
}

std::shared_ptr<detail::ElementBase> ProviderContainer::find(const detail::ProviderId& id) const
{
    const auto it = _elements.find(id.origin);
    if (it == _elements.end())
        return nullptr;
    for (const auto& element : it->second) {
        if (element->id() == id)
            return element;
    }
    return nullptr;
}

const ProviderOverride* ProviderContainer::findOverride(const detail::ProviderId& id) const
{
    for (const ProviderOverride& candidate : _overrides) {
        if (!candidate.familyWide && candidate.target == id)
            return &candidate;
    }
    if (!id.key)
        return nullptr;
    for (const ProviderOverride& candidate : _overrides) {
        if (candidate.familyWide && candidate.target.origin == id.origin)
            return &candidate;
    }
    return nullptr;
}

std::shared_ptr<detail::ElementBase> ProviderContainer::resolve(const detail::ProviderId& id,
                                                                ProviderContainer*& home,
                                                                const ProviderOverride*& override_) const
{
    auto* container = const_cast<ProviderContainer*>(this);
    while (true) {
        if (auto existing = container->find(id))
            return existing;
        override_ = container->findOverride(id);
        if (override_ || !container->_parent) {
            home = container;
            return nullptr;
        }
        container = container->_parent;
    }
}

detail::ElementBase* ProviderContainer::lookup(const detail::ProviderId& id) const
{
    ProviderContainer* home = nullptr;
    const ProviderOverride* override_ = nullptr;
    return resolve(id, home, override_).get();
}

void ProviderContainer::adopt(std::shared_ptr<detail::ElementBase> element)
{
    auto& slot = _elements[element->id().origin];
    slot.push_back(std::move(element));
    // An auto-dispose provider that is only read, never listened to, goes after this turn.
    slot.back()->scheduleDisposeIfUnused();
}

void ProviderContainer::invalidateId(const detail::ProviderId& id)
{
    if (detail::ElementBase* element = lookup(id))
        element->markDirty();
}

void ProviderContainer::invalidateFamily(const void* origin)
{
    for (ProviderContainer* container = this; container; container = container->_parent) {
        const auto it = container->_elements.find(origin);
        if (it == container->_elements.end())
            continue;
        const auto members = it->second;
        for (const auto& member : members)
            member->markDirty();
    }
}

void ProviderContainer::dispose(detail::ElementBase& element)
{
    const auto keepAlive = element.shared_from_this();
    auto& slot = _elements[element.id().origin];
    std::erase(slot, keepAlive);
    if (slot.empty())
        _elements.erase(element.id().origin);
    element.markDisposed();
    element.finishDisposal();
}

std::unique_ptr<ProviderSubscription>
ProviderContainer::subscribe(const std::shared_ptr<detail::ElementBase>& element,
                             std::function<void()> notify, bool fireImmediately)
{
    auto listener = element->addListener(std::move(notify));
    auto subscription = std::make_unique<ProviderSubscription>(element, listener);
    if (fireImmediately) {
        try {
            listener->notify();
        } catch (...) {
            detail::reportUnexpected(std::current_exception());
        }
    }
    return subscription;
}

void detail::reportListenerError(std::exception_ptr error)
{
    ErrorHooks::presentFrameworkError({
        .exception = error,
        .text = ErrorHooks::describe(error),
        .stack = {},
        .context = u"provider listener"_s,
        .silent = false,
    });
}

} // namespace quorvel
