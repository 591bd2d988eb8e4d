#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

#include <functional>

namespace quorvel {

// What a scripted route answers. Content-Length and Connection are written by the server.
struct TestResponse {
    int status = 200;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A body made piece by piece while it is written, so a large answer is never held whole: `piece` gives
    // `length` bytes from `offset` of `streamedSize` in all. A piece shorter than asked ends the answer
    // there and closes the connection, as a transfer cut short does. From `holdAt` on (when set) nothing
    // more is sent and the connection stays open, as a stalled server's does.
    qint64 streamedSize = -1;
    std::function<QByteArray(qint64 offset, qint64 length)> piece = {};
    qint64 holdAt = -1;

    static TestResponse json(const QJsonValue& value, int status = 200);
    static TestResponse bytes(const QByteArray& body,
                              const QByteArray& contentType = "application/octet-stream", int status = 200);
    static TestResponse text(const QByteArray& body, int status = 200);
    static TestResponse empty(int status);
    static TestResponse streamed(qint64 size, std::function<QByteArray(qint64 offset, qint64 length)> piece,
                                 const QByteArray& contentType = "application/octet-stream");

    TestResponse& withHeader(const QByteArray& name, const QByteArray& value);
    TestResponse& heldAt(qint64 offset);
};

} // namespace quorvel
