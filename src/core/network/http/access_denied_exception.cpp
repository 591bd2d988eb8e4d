/*
 * Composes the text once, at construction, so that what() can return a pointer valid for the
 * exception's lifetime.
 */
#include "core/network/http/access_denied_exception.h"

namespace quorvel {

AccessDeniedException::AccessDeniedException(std::optional<QString> message) : _message(std::move(message))
{
    const QString text =
        _message ? QStringLiteral("Access denied: ") + *_message : QStringLiteral("Access denied");
    _text = text.toStdString();
}

} // namespace quorvel
