/*
 * Reads, uploads and deletes the user's photo, and downloads the image behind an address. What a
 * bad answer means differs by call: reading the address gives empty text, an upload fails with a
 * fixed message, and a download gives no value.
 */
#include "features/profile/profile_repository.h"

#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// "photoUrl" of an answer object when it is text.
QString photoUrlOf(const HttpResponse& r)
{
    const QJsonValue url = r.data.toObject().value("photoUrl"_L1);
    // A missing key is caught here too; `toString` alone would turn it into empty text. An empty
    // string passes.
    if (!url.isString())
        throw UnreadableAnswer("no photo address");
    return url.toString();
}

ServerCall<std::optional<QByteArray>> photoBytesCall(const QString& address)
{
    // A 200 with no bytes does not count as success, so it gives no value, like any other refused
    // answer.
    return {
        .path = address,
        .receiveTimeout = std::chrono::milliseconds(ProfileRepository::kPhotoDownloadTimeout),
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .otherwise = std::optional<QByteArray>(),
        .read = [](const HttpResponse& r) { return std::optional<QByteArray>(r.bytes); },
    };
}

// Built outside the coroutine: g++ 12 mishandles braced lists inside coroutines.
QList<MultipartField> photoFields(const QByteArray& bytes, const QString& fileName)
{
    QList<MultipartField> fields;
    fields.append(MultipartField::file(u"file"_s, bytes, fileName));
    return fields;
}

// Lets `photoBytes` return a task that is already done without being a coroutine.
QCoro::Task<std::optional<QByteArray>> noPhoto()
{
    co_return std::nullopt;
}

} // namespace

ProfileRepository::ProfileRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<QString> ProfileRepository::photoUrl()
{
    const ServerCall<QString> call{
        .path = QString::fromLatin1(kPhotoPath),
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = QString(),
        .read = photoUrlOf,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QString> ProfileRepository::uploadPhoto(QByteArray bytes, QString fileName)
{
    // There is no `otherwise` value here, so a refused upload reaches the caller as a failure and
    // cannot pass for a photo address.
    const ServerCall<QString> call{
        .method = "POST",
        .path = QString::fromLatin1(kPhotoPath),
        .multipart = photoFields(bytes, fileName),
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Photo upload failed"_s),
        .read = photoUrlOf,
    };
    co_return co_await _http->call(call);
}

QCoro::Task<> ProfileRepository::deletePhoto()
{
    const ServerCall<> call{
        .method = "DELETE",
        .path = QString::fromLatin1(kPhotoPath),
        .otherwise = NoResult(),
    };
    co_await _http->call(call);
}

QCoro::Task<std::optional<QByteArray>> ProfileRepository::photoBytes(QString address)
{
    // Not a coroutine itself: a blank address makes no request.
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return noPhoto();
    return _download(trimmed);
}

// Takes the address by value: `photoBytes` returns while the download is under way, and its local
// text is gone by then.
QCoro::Task<std::optional<QByteArray>> ProfileRepository::_download(QString address)
{
    const ServerCall<std::optional<QByteArray>> call = photoBytesCall(address);
    const std::optional<QByteArray> none;
    // An empty report: a failed download turns into no value without being reported.
    const FailureReport unreported;
    QCoro::Task<std::optional<QByteArray>> download = _http->call(call);
    const std::optional<QByteArray> bytes = co_await orFallback(std::move(download), none, unreported);
    co_return bytes;
}

} // namespace quorvel
