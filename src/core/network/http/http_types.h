#pragma once

#include "core/network/http/http_fwd.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Whether an answer's body is decoded (JSON or text) or handed back as raw bytes.
enum class ResponseType { json, bytes };

// Ends a request early; the request then fails with the kind `cancel`.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel();
    bool isCancelled() const { return _cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool _cancelled = false;
};

// One field of a multipart/form-data body: a text, or a file with its name and type, given as bytes or
// as a file on disk that is read while it is sent (never held whole in memory).
struct MultipartField {
    QString name;
    QString value;
    QByteArray fileBytes;
    QString fileName;
    QByteArray contentType;
    // When set, the body is this file's contents and `fileBytes` is not used.
    QString filePath = {};

    bool isFile() const { return !fileName.isEmpty(); }
    static MultipartField text(const QString& name, const QString& value);
    static MultipartField file(const QString& name, const QByteArray& bytes, const QString& fileName,
                               const QByteArray& contentType = "application/octet-stream");
    static MultipartField fileOnDisk(const QString& name, const QString& path, const QString& fileName,
                                     const QByteArray& contentType = "application/octet-stream");
};

// Case-insensitive header helpers shared by requests and answers.
QList<QByteArray> headerValues(const HttpHeaders& headers, QByteArrayView name);
// Replaces every header of that name (letter case ignored) by one with this value.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);

// What repositories may set per request.
struct HttpRequestOptions {
    ResponseType responseType = ResponseType::json;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Which statuses come back as answers; the client's own rule when empty.
    std::function<bool(int status)> validateStatus;
    HttpHeaders headers;
    std::shared_ptr<CancelToken> cancelToken;
    // Progress of the body sent when the request has one, else of the answer's body arriving.
    TransferProgress onProgress;
    // For answers taken as bytes: a successful (2xx) answer's body is written to this file as it arrives
    // instead of being kept in memory. The file appears only once the whole body has arrived; an empty
    // body, a failed, cut or cancelled transfer leave none (and leave a file already there untouched).
    QString saveTo;
};

// A request as it travels through the client's steps.
struct HttpRequest {
    QByteArray method;
    // As the caller gave it: relative to the base address, or a whole address.
    QString path;
    QUrl baseUrl;
    QueryParameters query;
    HttpHeaders headers;
    // The body: JSON (undefined when none), multipart fields, or bytes as they are.
    QJsonValue json = QJsonValue(QJsonValue::Undefined);
    std::optional<QList<MultipartField>> multipart;
    std::optional<QByteArray> rawBody;
    ResponseType responseType = ResponseType::json;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::function<bool(int status)> validateStatus;
    std::shared_ptr<CancelToken> cancelToken;
    TransferProgress onProgress;
    QString saveTo;
    // Values that travel with the request and are never sent ("diagStartMs").
    QVariantMap extra;
    // Reads a successful (2xx) JSON answer straight from its text into the caller's record, which the
    // answer then carries in `readAhead`; an empty value when it leaves the text to be decoded.
    std::function<std::any(const QByteArray& json)> readText;

    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const { return !headerValues(headers, name).isEmpty(); }
    void setHeader(const QByteArray& name, const QByteArray& value);
    // The whole address: path resolved against the base address, with the query.
    QUrl url() const;
    // The address the path names, resolved against the base address, without the query's parameters
    // (a query written into the path stays), and its fully encoded text.
    QUrl address() const;
    QString addressText() const;
    // True when the request goes to the base address's host (scheme, host and port).
    bool targetsBaseHost() const;
};

// An answer of the server (or of the cache).
struct HttpResponse {
    int status = 0;
    // The decoded body: JSON value, text, or null when empty. Null for raw-byte requests.
    QJsonValue data;
    // The body as received: for raw-byte requests; for decoded answers only while the client's steps
    // run (they may keep the text as it came), empty once the answer is handed back.
    QByteArray bytes;
    // Set when the body was written to the request's `saveTo` file rather than kept in `bytes`.
    QString savedFile;
    qint64 savedBytes = 0;
    HttpHeaders headers;
    // Values that travel with the answer ("fromCache").
    QVariantMap extra;
    HttpRequest request;
    // The record that the request's `readText` read from a JSON object answer, which is then left
    // undecoded: `data` stays undefined while `bytes` holds the text until the client's steps have run.
    std::any readAhead;

    QList<QByteArray> headerValues(QByteArrayView name) const { return quorvel::headerValues(headers, name); }
    bool fromCache() const { return extra.value(QStringLiteral("fromCache")).toBool(); }
    // Whether the body is a JSON object, decoded or read ahead from its text.
    bool isJsonObject() const { return data.isObject() || readAhead.has_value(); }
    // The size of the body, wherever it went.
    qint64 bodySize() const { return savedFile.isEmpty() ? bytes.size() : savedBytes; }
};

} // namespace quorvel
