#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace quorvel {

// The server refused the signed-in user access (a 403 outside the paths that handle it themselves).
// Carried as the cause of the client's failure; screens show the access-denied page for it.
class AccessDeniedException : public std::exception {
public:
    explicit AccessDeniedException(std::optional<QString> message = std::nullopt);

    // The server's explanation, when it gave a usable one.
    const std::optional<QString>& message() const { return _message; }
    // "Access denied", or "Access denied: " and the message.
    QString text() const { return QString::fromStdString(_text); }
    const char* what() const noexcept override { return _text.c_str(); }

private:
    std::optional<QString> _message;
    std::string _text;
};

} // namespace quorvel
