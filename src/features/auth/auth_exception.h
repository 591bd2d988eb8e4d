#pragma once

#include "core/errors/app_exception.h"

namespace quorvel {

// A sign-in request that failed, with the sentence the sign-in screens show as it is. `deviceBlocked`
// is set only for the answer that this device has been blocked.
class AuthException : public AppException {
public:
    explicit AuthException(const QString& message, bool deviceBlocked = false)
        : AppException(message)
        , _deviceBlocked(deviceBlocked)
    {
    }

    QString message() const { return text(); }
    bool deviceBlocked() const { return _deviceBlocked; }

private:
    bool _deviceBlocked;
};

} // namespace quorvel
