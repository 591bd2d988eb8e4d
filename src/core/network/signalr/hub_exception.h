#pragma once

#include <QString>
#include <stdexcept>

namespace quorvel {

// A failure of a hub connection or of one of its invocations. The message is safe to log: it never
// carries the access token or the connection token.
class HubException : public std::runtime_error {
public:
    enum class Reason {
        Failed,           // the connection or the server failed
        ServerError,      // the hub method answered with an error
        TimedOut,         // no answer in time
        ConnectionClosed, // the connection closed before the answer came
        Canceled,         // stopped by this side
    };

    explicit HubException(const QString& message, Reason reason = Reason::Failed)
        : std::runtime_error(message.toStdString())
        , _message(message)
        , _reason(reason)
    {
    }

    QString message() const { return _message; }
    Reason reason() const { return _reason; }

private:
    QString _message;
    Reason _reason;
};

// The text of any exception, for logs and completions.
QString hubErrorText(const std::exception_ptr& error);

} // namespace quorvel
