#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>
#include <optional>

namespace quorvel {

// The one text a screen shows for a failure: the organisation's access-denied message, the server's
// own message for a client error, the connection sentence, the text of the program's own error, or a
// sentence pointing to the reference number of a report made for anything unexpected.
QString userErrorMessage(std::exception_ptr error, QString stackTrace = {});

// True only for the program's own errors with a readable sentence (AppException).
bool isBusinessError(std::exception_ptr error);

// Reports an unexpected error without showing anything; HTTP client failures, access denial,
// connection failures and the program's own errors are not reported.
void reportSilently(std::exception_ptr error, QString stackTrace = {});

// The first usable explanation in an answer's body ("message", "Message", "errorMessage", ...):
// trimmed, 1 to 300 characters, not markup.
std::optional<QString> serverMessageForUser(const QJsonValue& body);

} // namespace quorvel
