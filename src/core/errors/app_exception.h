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

// A repository's failure to get what it asked the server for, with the sentence it builds.
class HttpException : public AppException {
public:
    using AppException::AppException;
};

} // namespace quorvel
