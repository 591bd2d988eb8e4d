#pragma once

#include "core/errors/app_exception.h"

namespace quorvel {

// A failure of organisation discovery or of the add-organisation screen's own checks, with the
// sentence that screen shows unchanged.
class OrgResolveException : public AppException {
public:
    using AppException::AppException;
    QString message() const { return text(); }
};

} // namespace quorvel
