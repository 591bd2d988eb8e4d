#pragma once

#include "core/errors/app_exception.h"

namespace quorvel {

// A sign-in request that failed, with the sentence the sign-in screens show as it is. `deviceBlocked`
// is set only for the answer that this device has been blocked; `serverUnreachable` only when no
// answer came at all (time-out, refused or dropped connection, certificate), so the server said
// nothing about the credentials.
class AuthException : public AppException {
public:
    enum class Cause { answer, unreachable };

    explicit AuthException(const QString& message, bool deviceBlocked = false, Cause cause = Cause::answer)
        : AppException(message)
        , _deviceBlocked(deviceBlocked)
        , _cause(cause)
    {
    }

    QString message() const { return text(); }
    bool deviceBlocked() const { return _deviceBlocked; }
    bool serverUnreachable() const { return _cause == Cause::unreachable; }

private:
    bool _deviceBlocked;
    Cause _cause;
};

} // namespace quorvel
