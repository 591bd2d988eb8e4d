/*
 * Builds the answers that handlers return: the static functions create a response with its status,
 * content type and body, and the chained setters adjust it.
 */
#include "org_server/test_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

TestResponse TestResponse::json(const QJsonValue& value, int status)
{
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare scalar: QJsonDocument cannot hold one, so wrap it and cut the brackets off again.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For the number 42 the wrapped text is "[42]", four bytes; taking two from offset 1
        // leaves "42".
        body = wrapped.mid(1, wrapped.size() - 2);
    }
    return {status, "application/json; charset=utf-8", {}, body};
}

TestResponse TestResponse::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    return {status, contentType, {}, body};
}

TestResponse TestResponse::text(const QByteArray& body, int status)
{
    return {status, "text/plain; charset=utf-8", {}, body};
}

TestResponse TestResponse::empty(int status)
{
    return {status, {}, {}, {}};
}

TestResponse TestResponse::streamed(qint64 size, std::function<QByteArray(qint64, qint64)> piece,
                                    const QByteArray& contentType)
{
    // The body stays empty; the size and the piece function describe the content instead.
    TestResponse response{200, contentType, {}, {}};
    response.streamedSize = size;
    response.piece = std::move(piece);
    return response;
}

TestResponse& TestResponse::heldAt(qint64 offset)
{
    // Returns the same object for chaining. After a call on a temporary, copy the result within
    // that expression, since the reference ends with the temporary.
    holdAt = offset;
    return *this;
}

TestResponse& TestResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    // Appends without looking for the name, so a repeated header is kept twice, in order.
    headers.append({name, value});
    return *this;
}

} // namespace quorvel
