#pragma once

#include "core/state/async_value.h"
#include "core/state/family.h"

#include <QCoroTask>
#include <coroutine>

namespace quorvel {

namespace detail {

template <class T> class FutureElement final : public ValueElement<AsyncValue<T>> {
public:
    using Body = std::function<QCoro::Task<T>(Ref&)>;

    FutureElement(ElementHome home, ProviderId id, bool autoDispose, std::shared_ptr<const Body> body)
        : ValueElement<AsyncValue<T>>(home, std::move(id), autoDispose)
        , _body(std::move(body))
    {
    }

    // The result of the current computation, or of the next one when this one is dropped.
    QCoro::Task<T> future()
    {
        return settled(std::static_pointer_cast<FutureElement>(this->shared_from_this()));
    }

protected:
    void compute(Ref& ref) override
    {
        this->store(this->_value ? this->_value->reloading() : AsyncValue<T>::loading());
        try {
            drive(this->weak_from_this(), this->generation(), this->currentRef(), _body, (*_body)(ref));
        } catch (...) {
            settle(std::nullopt, std::current_exception());
        }
    }

    void computed() override
    {
        if (std::exchange(_settledWhileComputing, false))
            resumeWaiters();
    }

    void disposed() override { resumeWaiters(); }

private:
    struct NextSettle {
        FutureElement* element;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { element->_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<T> settled(std::shared_ptr<FutureElement> element)
    {
        while (!element->isDisposed() && element->get().isLoading())
            co_await NextSettle{element.get()};
        if (element->isDisposed())
            throw StaleProviderError("The awaited provider was disposed");
        const AsyncValue<T> state = element->get();
        if (state.hasError())
            std::rethrow_exception(state.error());
        co_return state.value();
    }

    // Keeps the body's ref and the body itself alive while it runs, and drops what a stale
    // computation delivers.
    static QCoro::Task<> drive(std::weak_ptr<ElementBase> weak, quint64 generation,
                               std::shared_ptr<Ref> keepRef, std::shared_ptr<const Body> keepBody,
                               QCoro::Task<T> task)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            T result = co_await std::move(task);
            value.emplace(std::move(result));
        } catch (...) {
            error = std::current_exception();
        }
        keepRef.reset();
        keepBody.reset();
        const auto element = std::static_pointer_cast<FutureElement>(weak.lock());
        if (!element || element->isStale(generation))
            co_return;
        try {
            element->settle(std::move(value), error);
        } catch (...) {
            reportUnexpected(std::current_exception());
        }
    }

    void settle(std::optional<T> value, std::exception_ptr error)
    {
        Batch batch(this->scheduler());
        if (error) {
            const T* previous = this->get().valueOrNull();
            this->store(AsyncValue<T>::error(error, previous ? std::optional<T>(*previous) : std::nullopt));
        } else {
            this->store(AsyncValue<T>::data(std::move(*value)));
        }
        if (this->isComputing()) {
            _settledWhileComputing = true;
            return;
        }
        this->changed();
        resumeWaiters();
    }

    void resumeWaiters()
    {
        const auto waiters = std::exchange(_waiters, {});
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<const Body> _body;
    std::vector<std::coroutine_handle<>> _waiters;
    bool _settledWhileComputing = false;
};

} // namespace detail

// A value that a coroutine computes: watchers see AsyncValue<T> (loading, data, error). Invalidating
// it while it has data shows that data as refreshing until the new result arrives. A result that
// arrives after the provider was invalidated or disposed is dropped.
// Another provider's body can await it: `co_await ref.watch(invitationsProvider.future)`; its
// error then becomes that provider's error.
template <class T>
class FutureProvider : public detail::ProviderBase<FutureProvider<T>, std::function<QCoro::Task<T>(Ref&)>,
                                                   detail::FutureElement<T>> {
    using Base = detail::ProviderBase<FutureProvider<T>, std::function<QCoro::Task<T>(Ref&)>,
                                      detail::FutureElement<T>>;

public:
    using Base::Base;

    ProviderOverride overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref&) -> QCoro::Task<T> { co_return value; });
    }

    const detail::ProviderView<FutureProvider, detail::FutureElement<T>, &detail::FutureElement<T>::future>
        future{*this};
};

} // namespace quorvel
