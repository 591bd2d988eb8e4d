#pragma once

#include <QString>

#include <exception>

namespace quorvel {

// The message of a failure as a diagnostics line writes it.
inline QString assistantErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace quorvel
