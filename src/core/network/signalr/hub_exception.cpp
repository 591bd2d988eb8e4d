/*
 * Rethrows a captured exception to read its text, catching HubException before its std::exception
 * base; a null pointer gives an empty string.
 */
#include "core/network/signalr/hub_exception.h"

namespace quorvel {

QString hubErrorText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HubException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
    return {};
}

} // namespace quorvel
