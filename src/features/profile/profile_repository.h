#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// The signed-in user's profile photo on the organisation server, and the download of any photo.
class ProfileRepository {
public:
    static constexpr const char* kPhotoPath = "/api/profile/photo";
    // The whole exchange of one photo download.
    static constexpr std::chrono::seconds kPhotoDownloadTimeout{8};

    explicit ProfileRepository(std::shared_ptr<HttpClient> http);

    // The photo's address; empty for every answer but a 200 object whose "photoUrl" is text. Failures
    // of the client itself reach the caller.
    QCoro::Task<QString> photoUrl();
    // The new photo's address; fails with "Photo upload failed (<status>)." for any other answer.
    QCoro::Task<QString> uploadPhoto(QByteArray bytes, QString fileName);
    // Any answer will do.
    QCoro::Task<> deletePhoto();
    // The image behind a photo address (a whole address or a path on the server); none for a blank
    // address, any answer but a 200 with bytes, the time limit and every error.
    QCoro::Task<std::optional<QByteArray>> photoBytes(QString address);

private:
    QCoro::Task<std::optional<QByteArray>> _download(QString address);

    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
