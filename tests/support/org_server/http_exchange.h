#pragma once

#include "org_server/test_response.h"

#include <QPointer>
#include <QTcpSocket>

namespace quorvel {

// One request waiting for its answer. Answers may come later (delays, held long polls), so the socket
// is watched: once the client has gone, answering does nothing.
class HttpExchange {
public:
    HttpExchange(QTcpSocket* socket, bool keepAlive);

    // Not answered yet and the client still connected.
    bool isOpen() const;
    void respond(const TestResponse& response);
    // Closes the connection without an answer.
    void drop();

private:
    QPointer<QTcpSocket> _socket;
    bool _keepAlive;
    bool _done = false;
};

} // namespace quorvel
