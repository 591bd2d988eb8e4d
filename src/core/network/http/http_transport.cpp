#include "core/network/http/http_transport.h"

#include "core/network/http/http_client_exception.h"
#include "core/platform/owner_only.h"
#include "core/util/clock.h"
#include "core/util/json_scan.h"
#include "core/util/memory_pages.h"
#include "core/util/off_thread.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <any>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace quorvel {

namespace {

// Room made in advance for an answer's body is bounded: the announced length is the server's word.
// Room not yet written costs address space only, so the bound is well above the largest lists (a
// feed of 50,000 meetings is some 70 MB); a body beyond it arrives in pieces joined at the end, which
// copies it once more and holds it twice for a moment.
constexpr qint64 kMaxReservedBodyBytes = 256 * 1024 * 1024;

// An answer's body is taken into memory a slice at a time, and slices are taken in one turn of the
// event loop only for so long: a large answer copied in one piece would hold the interface thread up
// for longer than a frame. The bound is one of time, not of bytes: the first write to fresh memory
// costs a page fault per 4 kB, which on some machines (virtual ones under load) makes a copy a hundred
// times slower than on others.
constexpr qint64 kBodySliceBytes = 16 * 1024;
constexpr qint64 kBodyTurnNanoseconds = 2'000'000;

// How far ahead of what has been written a body that goes to a file is read from the network: when the
// writing falls behind (a slow disk, a busy interface thread), the transfer slows down instead of the
// bytes piling up in memory.
constexpr qint64 kFileReadBufferBytes = 2 * 1024 * 1024;

// The room made in advance for a large body has its pages faulted in by a worker, ahead of the copy:
// otherwise the first write to each fresh page faults on the interface thread, and on some machines
// (virtual ones under load) a few such faults in a row hold it up for longer than a frame. Populating
// keeps whatever a page already holds, so the worker never races the copy; it stops when `stop` is set,
// and a range no longer mapped is refused by the system without effect.
constexpr size_t kPopulateStepBytes = 1024 * 1024;

void populateAhead(const char* data, qsizetype size, std::shared_ptr<std::atomic_bool> stop)
{
    if (size < kDecodeOffThreadBytes || !QCoreApplication::instance())
        return;
    const memorypages::Span pages =
        memorypages::wholePagesIn(reinterpret_cast<uintptr_t>(data), size_t(size));
    if (pages.length == 0)
        return;
    QThreadPool::globalInstance()->start([pages, stop = std::move(stop)] {
        for (size_t at = 0; at < pages.length && !stop->load(std::memory_order_relaxed);
             at += kPopulateStepBytes) {
            const size_t length = std::min(kPopulateStepBytes, pages.length - at);
            if (!memorypages::populateForWriting({pages.begin + at, length}))
                return;
        }
    });
}

// Pieces of a body taken one after the other, as one body.
QByteArray joined(const QList<QByteArray>& pieces)
{
    qsizetype total = 0;
    for (const QByteArray& piece : pieces)
        total += piece.size();
    QByteArray body;
    body.reserve(total + json::kScanTailRoom);
    for (const QByteArray& piece : pieces)
        body.append(piece);
    return body;
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

bool declaresJson(const QByteArray& contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

QByteArray encodeJson(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: written as the only element of an array, without the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QHttpMultiPart* buildMultipart(const QList<MultipartField>& fields)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartField& field : fields) {
        QHttpPart part;
        // Quotes and line breaks in names would break the part's header.
        const auto quoted = [](const QString& text) {
            QString safe = text;
            safe.replace(QLatin1Char('"'), QStringLiteral("%22"))
                .remove(QLatin1Char('\r'))
                .remove(QLatin1Char('\n'));
            return safe.toUtf8();
        };
        QByteArray disposition = "form-data; name=\"" + quoted(field.name) + "\"";
        if (field.isFile()) {
            disposition += "; filename=\"" + quoted(field.fileName) + "\"";
            part.setHeader(QNetworkRequest::ContentTypeHeader, field.contentType);
            if (field.filePath.isEmpty()) {
                part.setBody(field.fileBytes);
            } else {
                // Read while sending: a large attachment never sits in memory whole.
                auto* file = new QFile(field.filePath, multipart);
                if (!file->open(QIODevice::ReadOnly)) {
                    const std::string reason = file->errorString().toStdString();
                    delete multipart;
                    throw std::runtime_error("Cannot read the file to upload: " + reason);
                }
                part.setBodyDevice(file);
            }
        } else {
            part.setBody(field.value.toUtf8());
        }
        part.setRawHeader("Content-Disposition", disposition);
        multipart->append(part);
    }
    return multipart;
}

// Which wait ran out, whether the caller cancelled, or whether the answer's file could not be written;
// nothing while the transfer runs normally.
enum class Stop { none, connectTimeout, sendTimeout, receiveTimeout, cancelled, saveFailed };

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Where an answer's body goes as it arrives: memory, or, for a successful answer the request wants
// saved, a file that takes the place of the target only once the whole body has arrived (an
// unfinished one is removed with this object).
class BodySink {
public:
    BodySink(QNetworkReply* reply, const HttpRequest& request) : _reply(reply), _request(request) {}
    ~BodySink() { _populating->store(true); }
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    // Announced length known: room is made once (taking a large answer in one piece at the end would
    // hold the interface thread up while it is copied).
    void headersArrived()
    {
        if (_decided || wantsFile())
            return;
        const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && _memory.isEmpty()) {
            _memory.reserve(qsizetype(std::min(announced, kMaxReservedBodyBytes)) + json::kScanTailRoom);
            populateAhead(_memory.constData(), _memory.capacity(), _populating);
        }
    }

    // Takes what the reply holds, into memory for at most one turn's time per call: when more waits,
    // `more` is armed for the next turn of the event loop. False when the file cannot be written.
    bool take()
    {
        if (!_decided) {
            if (_reply->bytesAvailable() <= 0)
                return true;
            _decide();
        }
        if (!_file) {
            // Behind already: the next slice waits for its turn. Arrivals come as posted events, which
            // are all served before any timer, so taking a slice for each would hold the thread up again.
            if (_more && _more->isActive())
                return true;
            QElapsedTimer turn;
            turn.start();
            do {
                _takeSlice();
            } while (hasMore() && turn.nsecsElapsed() < kBodyTurnNanoseconds);
            if (hasMore())
                _moreTimer().start();
            return true;
        }
        if (!_failure.isEmpty())
            return false;
        while (_reply->bytesAvailable() > 0) {
            const qint64 read = _reply->read(_chunk.data(), _chunk.size());
            if (read <= 0)
                break;
            if (_file->write(_chunk.constData(), read) != read) {
                _failure = _file->errorString();
                return false;
            }
            _written += read;
        }
        return true;
    }

    // What takes the next slice on the turn after one was taken and more was waiting.
    void setTakeMore(std::function<void()> takeMore) { _takeMore = std::move(takeMore); }
    // Whether the reply holds bytes that are still to be taken.
    bool hasMore() const { return _reply->bytesAvailable() > 0; }
    // The next slice is not taken by itself any more: the caller takes it now.
    void stopMore()
    {
        if (_more)
            _more->stop();
    }

    const QString& failure() const { return _failure; }
    // Bytes of the body taken so far, wherever they went.
    qint64 taken() const { return _file ? _written : _inMemory; }

    // Hands the body over to the answer: the file is put in place, or the bytes are moved (pieces taken
    // beyond the room made in advance are joined on a worker when they are large).
    QCoro::Task<> finish(HttpResponse& response)
    {
        stopMore();
        _populating->store(true);
        if (!_file) {
            if (_pieces.isEmpty()) {
                response.bytes = std::move(_memory);
                co_return;
            }
            QList<QByteArray> pieces = std::move(_pieces);
            if (!_memory.isEmpty())
                pieces.prepend(std::move(_memory));
            if (pieces.size() == 1) {
                response.bytes = std::move(pieces.first());
                co_return;
            }
            if (_inMemory < kDecodeOffThreadBytes) {
                response.bytes = joined(pieces);
                co_return;
            }
            std::function<QByteArray()> join = [pieces = std::move(pieces)] { return joined(pieces); };
            QByteArray body = co_await offThread(std::move(join));
            response.bytes = std::move(body);
            co_return;
        }
        if (!_file->commit()) {
            _failure = _file->errorString();
            co_return;
        }
        response.savedFile = _request.saveTo;
        response.savedBytes = _written;
    }

private:
    bool wantsFile() const
    {
        if (_request.saveTo.isEmpty() || _request.responseType != ResponseType::bytes)
            return false;
        return isSuccess(_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }

    // Decided at the first bytes of the body, once the final answer's status is known.
    void _decide()
    {
        _decided = true;
        if (!wantsFile())
            return;
        _file = std::make_unique<QSaveFile>(_request.saveTo);
        // A download is the client's own copy: only its owner reads it, like every file it keeps.
        if (!_file->open(QIODevice::WriteOnly) || !_file->setPermissions(OwnerOnly::kFile)) {
            _failure = _file->errorString();
            return;
        }
        _chunk.resize(kFileChunkBytes);
    }

    // One slice into memory: into the room made in advance while it fits, else as a piece of its own
    // (growing one buffer would copy all that came before, on the interface thread).
    void _takeSlice()
    {
        const qint64 wanted = std::min(_reply->bytesAvailable(), kBodySliceBytes);
        if (wanted <= 0)
            return;
        if (_pieces.isEmpty() && _memory.size() + wanted <= _memory.capacity()) {
            const qsizetype at = _memory.size();
            _memory.resize(at + qsizetype(wanted));
            const qint64 read = _reply->read(_memory.data() + at, wanted);
            _memory.resize(at + qsizetype(std::max<qint64>(read, 0)));
            _inMemory += std::max<qint64>(read, 0);
            return;
        }
        QByteArray piece = _reply->read(wanted);
        _inMemory += piece.size();
        if (!piece.isEmpty())
            _pieces.append(std::move(piece));
    }

    // Made only for a body that takes more than one turn: most answers are taken in one.
    QTimer& _moreTimer()
    {
        if (!_more) {
            // A timer rather than a posted call: posted calls are served before any timer is, so a
            // chain of them would hold up every timer of the interface thread until the whole body
            // is taken.
            _more = std::make_unique<QTimer>();
            _more->setSingleShot(true);
            _more->setInterval(0);
            QObject::connect(_more.get(), &QTimer::timeout, _reply, _takeMore);
        }
        return *_more;
    }

    static constexpr qsizetype kFileChunkBytes = 256 * 1024;

    QNetworkReply* _reply;
    const HttpRequest& _request;
    bool _decided = false;
    QByteArray _memory;
    // Set once the room's pages need no faulting in any more.
    std::shared_ptr<std::atomic_bool> _populating = std::make_shared<std::atomic_bool>(false);
    QList<QByteArray> _pieces;
    qint64 _inMemory = 0;
    std::function<void()> _takeMore;
    std::unique_ptr<QTimer> _more;
    std::unique_ptr<QSaveFile> _file;
    QByteArray _chunk;
    qint64 _written = 0;
    QString _failure;
};

HttpErrorKind kindForNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpErrorKind::connectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpErrorKind::receiveTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::cancel;
    default:
        return HttpErrorKind::unknown;
    }
}

} // namespace

QJsonValue decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    if (body.isEmpty())
        return QJsonValue(QJsonValue::Null);
    if (!declaresJson(contentType))
        return QJsonValue(QString::fromUtf8(body));
    // Objects and lists, nearly every answer, parse as they are; a text or number at the top level
    // parses wrapped in a list (the body is not copied for the common case: answers can be large).
    QJsonParseError parseError;
    const QJsonDocument direct = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        if (direct.isObject())
            return direct.object();
        return direct.array();
    }
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw std::runtime_error("FormatException: the answer is not valid JSON (" +
                                 parseError.errorString().toStdString() + ")");
    return doc.array().at(0);
}

QCoro::Task<QJsonValue> decodeAnswer(QByteArray body, QByteArray contentType)
{
    if (body.size() < kDecodeOffThreadBytes)
        co_return decodeBody(body, contentType);
    const std::function<QJsonValue()> decode = [body, contentType] { return decodeBody(body, contentType); };
    co_return co_await offThread(decode);
}

void releaseBody(QByteArray body)
{
    if (body.size() < kDecodeOffThreadBytes || !QCoreApplication::instance())
        return;
    QThreadPool::globalInstance()->start([held = std::move(body)]() mutable { held = QByteArray(); });
}

namespace {

// The record the request reads from a successful JSON answer's text, on a worker thread for a large
// one; an empty value when the text is left to be decoded.
QCoro::Task<std::any> readAhead(const HttpRequest& request, int status, const QByteArray& contentType,
                                QByteArray body)
{
    if (!request.readText || !isSuccess(status) || !declaresJson(contentType) || body.isEmpty())
        co_return std::any();
    if (body.size() < kDecodeOffThreadBytes)
        co_return request.readText(body);
    std::function<std::any()> read = [readText = request.readText, body = std::move(body)] {
        return readText(body);
    };
    co_return co_await offThread(std::move(read));
}

} // namespace

QCoro::Task<HttpResponse> performRequest(QNetworkAccessManager* client, HttpRequest request,
                                         TransportTimeouts timeouts, Clock* clock)
{
    QNetworkRequest networkRequest(request.url());
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QByteArray body;
    QHttpMultiPart* multipart = nullptr;
    if (request.multipart) {
        multipart = buildMultipart(*request.multipart);
    } else if (request.rawBody) {
        body = *request.rawBody;
    } else if (!request.json.isUndefined()) {
        body = encodeJson(request.json);
        if (!request.hasHeader("Content-Type"))
            networkRequest.setRawHeader("Content-Type", "application/json");
    }
    const bool hasBody = multipart || !body.isEmpty();

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (multipart) {
        reply.reset(client->sendCustomRequest(networkRequest, request.method, multipart));
        multipart->setParent(reply.get());
    } else if (hasBody || request.method != "GET") {
        reply.reset(client->sendCustomRequest(networkRequest, request.method, body));
    } else {
        reply.reset(client->get(networkRequest));
    }

    if (!request.saveTo.isEmpty() && request.responseType == ResponseType::bytes)
        reply->setReadBufferSize(kFileReadBufferBytes);

    Stop stop = Stop::none;
    QNetworkReply* raw = reply.get();
    const auto stopWith = [&stop, raw](Stop why) {
        if (stop != Stop::none || raw->isFinished())
            return;
        stop = why;
        raw->abort();
    };

    // The send wait exists only for a request that sends a body: a bare GET never uploads a byte. The
    // wait for the connection and the wait for the answer never run at once (the answer's wait starts
    // as the connection's ends): one timer serves both.
    ClockTimer* waitTimer = clock->createTimer(raw);
    ClockTimer* sendTimer = hasBody ? clock->createTimer(raw) : nullptr;
    const std::array<ClockTimer*, 2> timers{waitTimer, sendTimer};
    for (ClockTimer* timer : timers) {
        if (timer)
            timer->setSingleShot(true);
    }
    bool receiving = false;
    bool* const receivingFlag = &receiving;
    QObject::connect(waitTimer, &ClockTimer::timeout, raw, [&stopWith, receivingFlag] {
        stopWith(*receivingFlag ? Stop::receiveTimeout : Stop::connectTimeout);
    });

    const auto startReceiving = [=] {
        *receivingFlag = true;
        if (sendTimer)
            sendTimer->stop();
        if (timeouts.receive && timeouts.receive->count() > 0)
            waitTimer->start(*timeouts.receive);
        else
            waitTimer->stop();
    };
    if (sendTimer) {
        QObject::connect(sendTimer, &ClockTimer::timeout, raw, [&stopWith] { stopWith(Stop::sendTimeout); });
        // The send wait is a wait for silence, like the receive wait: every chunk that goes out restarts
        // it, so a large body that keeps moving is never cut for taking long as a whole.
        // The wait for the answer starts once the last byte of the body has gone: Qt reports the request
        // as sent as soon as its head is out, and a receive wait started then would cut a long upload.
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [=](qint64 sent, qint64 total) {
            if (sent <= 0 || *receivingFlag)
                return;
            if (sent >= total) {
                startReceiving();
                return;
            }
            waitTimer->stop();
            if (timeouts.send && timeouts.send->count() > 0)
                sendTimer->start(*timeouts.send);
        });
    } else {
        QObject::connect(raw, &QNetworkReply::requestSent, raw, startReceiving);
    }
    BodySink received(raw, request);
    // An answer's progress is counted here, as its bytes are taken: Qt reports download progress at
    // most every so often, so a transfer that stalls would keep showing a figure from before.
    const TransferProgress answerProgress = hasBody ? TransferProgress() : request.onProgress;
    const auto takeSome = [&] {
        if (!received.take()) {
            stopWith(Stop::saveFailed);
            return;
        }
        if (answerProgress) {
            const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            answerProgress(received.taken(), announced > 0 ? announced : -1);
        }
    };
    received.setTakeMore(takeSome);
    // Silence is measured from the last bytes that arrived.
    const QMetaObject::Connection onHeaders =
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&received, startReceiving] {
            startReceiving();
            received.headersArrived();
        });
    const QMetaObject::Connection onData =
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [&takeSome, startReceiving] {
            startReceiving();
            takeSome();
        });
    QMetaObject::Connection onProgress;
    if (request.onProgress && hasBody) {
        const TransferProgress report = request.onProgress;
        // Qt reports 0 of 0 once a transfer has nothing (more) to move.
        onProgress =
            QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [report](qint64 done, qint64 total) {
                if (done > 0 || total > 0)
                    report(done, total);
            });
    }
    if (timeouts.connect.count() > 0)
        waitTimer->start(timeouts.connect);

    QMetaObject::Connection onCancel;
    if (request.cancelToken) {
        if (request.cancelToken->isCancelled())
            stopWith(Stop::cancelled);
        else
            onCancel = QObject::connect(request.cancelToken.get(), &CancelToken::cancelled, raw,
                                        [&stopWith] { stopWith(Stop::cancelled); });
    }

    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    QObject::disconnect(onCancel);
    QObject::disconnect(onHeaders);
    QObject::disconnect(onData);
    QObject::disconnect(onProgress);
    for (ClockTimer* timer : timers) {
        if (timer)
            timer->stop();
    }

    switch (stop) {
    case Stop::connectTimeout:
        throw HttpClientException(
            HttpErrorKind::connectionTimeout, request,
            QStringLiteral("The connection could not be made within %1 ms.").arg(timeouts.connect.count()),
            std::nullopt, std::make_exception_ptr(TimeoutException("Connection timed out")));
    case Stop::sendTimeout:
        throw HttpClientException(
            HttpErrorKind::sendTimeout, request,
            QStringLiteral("The request could not be sent within %1 ms.").arg(timeouts.send->count()),
            std::nullopt, std::make_exception_ptr(TimeoutException("Send timed out")));
    case Stop::receiveTimeout:
        throw HttpClientException(
            HttpErrorKind::receiveTimeout, request,
            QStringLiteral("No answer arrived within %1 ms.").arg(timeouts.receive->count()), std::nullopt,
            std::make_exception_ptr(TimeoutException("Receive timed out")));
    case Stop::cancelled:
        throw HttpClientException(HttpErrorKind::cancel, request,
                                  QStringLiteral("The request was cancelled."));
    case Stop::saveFailed:
        throw HttpClientException(
            HttpErrorKind::unknown, request,
            QStringLiteral("The answer could not be saved: %1").arg(received.failure()));
    case Stop::none:
        break;
    }

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError networkError = raw->error();
    const bool proxyFailure = networkError >= QNetworkReply::ProxyConnectionRefusedError &&
                              networkError <= QNetworkReply::UnknownProxyError;
    const HttpErrorKind networkKind = kindForNetworkError(networkError);
    // A connection lost after the status line cut the body short: what arrived is not the answer.
    const bool cutShort =
        networkError != QNetworkReply::NoError &&
        (networkKind == HttpErrorKind::connectionError || networkKind == HttpErrorKind::receiveTimeout);
    if (!statusAttribute.isValid() || proxyFailure || cutShort) {
        const HttpErrorKind kind = networkKind;
        std::exception_ptr cause;
        if (kind == HttpErrorKind::connectionError)
            cause = std::make_exception_ptr(SocketException(raw->errorString().toStdString()));
        else if (kind == HttpErrorKind::receiveTimeout)
            cause = std::make_exception_ptr(TimeoutException(raw->errorString().toStdString()));
        throw HttpClientException(kind, request, raw->errorString(), std::nullopt, cause);
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    response.headers = raw->rawHeaderPairs();
    // The last bytes may come with the end of the transfer rather than before it; a large rest is taken
    // a slice per turn, as during the transfer.
    received.stopMore();
    bool taken = received.take();
    while (taken && received.hasMore()) {
        received.stopMore();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        taken = received.take();
    }
    if (taken) {
        if (answerProgress && received.taken() > 0)
            answerProgress(received.taken(), received.taken());
        co_await received.finish(response);
    }
    if (!received.failure().isEmpty())
        throw HttpClientException(
            HttpErrorKind::unknown, request,
            QStringLiteral("The answer could not be saved: %1").arg(received.failure()));
    // The body is all in: nothing reads the request from here on but the answer.
    response.request = std::move(request);
    if (response.request.responseType == ResponseType::json) {
        const QByteArray contentType = raw->rawHeader("Content-Type");
        std::any record = co_await readAhead(response.request, response.status, contentType, response.bytes);
        if (record.has_value()) {
            response.readAhead = std::move(record);
            co_return response;
        }
        try {
            QJsonValue decoded = co_await decodeAnswer(response.bytes, contentType);
            response.data = std::move(decoded);
        } catch (const std::exception& e) {
            throw HttpClientException(HttpErrorKind::unknown, response.request, QString::fromUtf8(e.what()),
                                      response, std::current_exception());
        }
    }
    co_return response;
}

} // namespace quorvel
