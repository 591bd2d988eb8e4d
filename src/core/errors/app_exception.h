#pragma once

#include <QString>
#include <stdexcept>

namespace quorvel {

// An error the program raises itself with a sentence a person can read ("Failed to load meetings
// (500)."). Screens show its text as it is; it is never reported as unexpected.
class AppException : public std::runtime_error {
public:
    explicit AppException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The server answered, but not with what a repository asked for: the answer's status or body is not
// a success by the call's rule. Carries the sentence a screen shows (see FailureText). A failure to get
// any answer at all is an HttpClientException instead.
class ServerRefusal : public AppException {
public:
    using AppException::AppException;
};

} // namespace quorvel
