#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

namespace quorvel {

// The state of work that completes later: loading, data, or an error.
// - loading(): the first computation runs; nothing to show yet.
// - refreshing: loading again while the previous data stays visible (isLoading() and hasValue()).
// - data(v)
// - error(e): keeps the exception itself so a screen can tell AccessDeniedException from others,
//   and the previous data when there was some.
template <class T> class AsyncValue {
public:
    AsyncValue() = default;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue result;
        result._loading = false;
        result._value = std::move(value);
        return result;
    }
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue result;
        result._loading = false;
        result._error = std::move(error);
        result._value = std::move(previous);
        return result;
    }

    // Loading again, keeping the data of this one.
    AsyncValue reloading() const
    {
        AsyncValue result;
        result._value = _value;
        return result;
    }

    bool isLoading() const { return _loading; }
    bool isRefreshing() const { return _loading && _value.has_value(); }
    bool hasValue() const { return _value.has_value(); }
    bool hasError() const { return _error != nullptr; }

    // The data; throws the error (or std::logic_error while loading) when there is none.
    const T& value() const
    {
        if (_value)
            return *_value;
        if (_error)
            std::rethrow_exception(_error);
        throw std::logic_error("The value is still loading");
    }
    const T* valueOrNull() const { return _value ? &*_value : nullptr; }
    std::exception_ptr error() const { return _error; }

    template <class E> bool errorIs() const
    {
        if (!_error)
            return false;
        try {
            std::rethrow_exception(_error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    bool _loading = true;
    std::optional<T> _value;
    std::exception_ptr _error;
};

} // namespace quorvel
