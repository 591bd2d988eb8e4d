#pragma once

#include "core/errors/app_exception.h"
#include "core/network/http/http_fwd.h"
#include "features/documents/active_user.h"
#include "features/documents/doc_acl.h"
#include "features/documents/doc_audit.h"
#include "features/documents/doc_contents.h"
#include "features/documents/doc_version.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;
struct HttpResponse;

// A preview the server cannot make for the file's type (status 415): the user downloads the file
// instead. Its text is the server's, or the fixed sentence.
class PreviewNotSupported : public ServerRefusal {
public:
    using ServerRefusal::ServerRefusal;
};

// How a file transfer is followed and stopped; for a download also the file its body is written to as
// it arrives (the bytes handed back are then empty). A class, not an aggregate: g++ 12 copies
// aggregates wrongly in and out of coroutines.
class DocTransfer {
public:
    DocTransfer() = default;
    DocTransfer(TransferProgress onProgress, std::shared_ptr<CancelToken> cancelToken, QString saveTo = {})
        : onProgress(std::move(onProgress))
        , cancelToken(std::move(cancelToken))
        , saveTo(std::move(saveTo))
    {
    }

    TransferProgress onProgress;
    std::shared_ptr<CancelToken> cancelToken;
    QString saveTo;
};

// The one client of the organisation's document library. It keeps nothing between calls: each
// operation is one ServerCall whose answer becomes records or a ServerRefusal with the text a screen
// shows (in English, as the repository words it). Failures of the shared client itself (no connection,
// time-outs, statuses of 500 and more, access denied for the user directory) pass through, except where
// the preview turns an answer they carry into its own text.
class DocCenterRepository {
public:
    // Files and previews may be converted or assembled by the server first.
    static constexpr std::chrono::seconds kFileTimeout{130};

    explicit DocCenterRepository(std::shared_ptr<HttpClient> http);

    // --- reads ---------------------------------------------------------------------------------------
    // One level of the library; the root for an empty folder id.
    QCoro::Task<DocContents> contents(QString folderId = {});
    // A file's own address (`DocFile::url`); relative addresses are taken against the server's address.
    QCoro::Task<QByteArray> download(QString url, DocTransfer transfer = {});
    QCoro::Task<QByteArray> downloadFileById(QString fileId, DocTransfer transfer = {});
    // A file (or a version, by its id) as the server shows it: a PDF for office types, the file
    // itself for PDF, text and images.
    QCoro::Task<QByteArray> preview(QString id);
    QCoro::Task<QList<DocVersion>> versions(QString fileId);
    // scopeKind: "File" or "Folder".
    QCoro::Task<QList<DocAcl>> permissions(QString scopeKind, QString scopeId);
    QCoro::Task<QList<ActiveUser>> activeUsers();
    // Of a file or of a folder: the id that is not empty is sent.
    QCoro::Task<QList<DocAudit>> auditTrail(QString fileId, QString folderId);

    // --- writes --------------------------------------------------------------------------------------
    QCoro::Task<> deleteFile(QString fileId);
    QCoro::Task<> deleteFolder(QString folderId);
    // status: "Draft", "Approved" or "Obsolete".
    QCoro::Task<> changeStatus(QString fileId, QString status);
    QCoro::Task<> copyFile(QString fileId, QString targetFolderId);
    QCoro::Task<> moveFile(QString fileId, QString targetFolderId);
    QCoro::Task<> renameFile(QString fileId, QString name);
    QCoro::Task<> renameFolder(QString folderId, QString name);
    // An empty target is the library root.
    QCoro::Task<> moveFolder(QString folderId, QString targetFolderId);
    // The new folder's id, or empty when the answer names none.
    QCoro::Task<QString> createFolder(QString parentFolderId, QString name,
                                      std::optional<QString> companyId = std::nullopt);
    // The files the server created. The file at `filePath` is read while it is sent, under `fileName`.
    QCoro::Task<QList<DocFile>> upload(QString folderId, QString fileName, QString filePath,
                                       DocTransfer transfer = {});
    QCoro::Task<> replaceVersion(QString fileId, QString fileName, QString filePath,
                                 DocTransfer transfer = {});
    QCoro::Task<> restoreVersion(QString versionId);
    // Also changes the level of a user who already holds a grant on the item.
    QCoro::Task<> grantPermission(QString scopeKind, QString scopeId, QString userId, QString level);
    QCoro::Task<> revokePermission(QString grantId);

    // The server's explanation in an answer's body for diagnostics and preview errors: bytes read as
    // UTF-8 text, a text as it is, or an object's "message", "error" or "title"; trimmed, none for an
    // HTML page, cut after 400 characters with "…".
    static std::optional<QString> _serverMessage(const HttpResponse& response);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
