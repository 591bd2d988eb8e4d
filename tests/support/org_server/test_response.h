#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace quorvel {

// What a scripted route answers. Content-Length and Connection are written by the server.
struct TestResponse {
    int status = 200;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static TestResponse json(const QJsonValue& value, int status = 200);
    static TestResponse bytes(const QByteArray& body,
                              const QByteArray& contentType = "application/octet-stream", int status = 200);
    static TestResponse text(const QByteArray& body, int status = 200);
    static TestResponse empty(int status);

    TestResponse& withHeader(const QByteArray& name, const QByteArray& value);
};

} // namespace quorvel
