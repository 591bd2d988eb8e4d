#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// The HTTP layer's names for headers that only pass its types along; http_types.h defines them.
namespace quorvel {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using QueryParameters = QList<QPair<QString, QString>>;

// Reports how far a transfer has gone: bytes done, and the whole size (0 or less while unknown).
using TransferProgress = std::function<void(qint64 done, qint64 total)>;

class CancelToken;
class HttpClient;
class HttpClientException;
struct HttpRequest;
struct HttpResponse;
struct MultipartField;

// server_call.h defines them; a header that only declares calls needs no more.
struct NoResult;
template <class T = NoResult> struct ServerCall;

} // namespace quorvel
