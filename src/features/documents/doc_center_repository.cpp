/*
 * Describes each library operation as a ServerCall: path, body, success rule, failure text and a
 * reader that makes records of the answer. Lists are built by listCall and writes by writeCall,
 * mostly by way of jsonWrite, so each group shares one way of judging answers. The finished call
 * goes to the shared HTTP client, either directly or through traced, which puts diagnostics lines
 * around it. The operations are coroutines that take their arguments by value, so the ids and
 * paths stay alive while a request is under way.
 */
#include "features/documents/doc_center_repository.h"

#include "core/diag/diag.h"
#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/util/json_read.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"doc"_s;
const QString kReadRefused = u"Document Center access is restricted for your role."_s;
const QString kManageRefused = u"Document Center management is restricted to administrators."_s;
const QString kNotPreviewable = u"Preview is not supported for this file type — download it instead."_s;

// Adds `rest` as it stands and encodes nothing: callers pass ids through path::seg before joining
// them in.
QString centre(const QString& rest)
{
    return u"/DocumentCenter/"_s + rest;
}

// A query of the given pairs, leaving out those whose value is empty.
QueryParameters nonEmpty(std::initializer_list<QPair<QString, QString>> pairs)
{
    // Leaving the pair out is how "no folder" is said: contents with an empty id asks for Contents
    // with no query, not for "folderId=".
    QueryParameters query;
    for (const auto& pair : pairs) {
        if (!pair.second.isEmpty())
            query.append(pair);
    }
    return query;
}

FailureText readFailure(const QString& action)
{
    // In lists both 401 and 403 read as a role restriction; other failures worded here get the
    // sentence in `action`.
    return FailureText::fixed(action).orForStatus(401, kReadRefused).orForStatus(403, kReadRefused);
}

// The list rule of the library's lists: a bare list, or the first of "items", "data", "tree" that an
// object carries; any other answer is an empty list.
template <class T> ServerCall<QList<T>> listCall(QString path, QueryParameters query, json::Reader<T> reader)
{
    // The reader is captured by copy, since the lambda runs after this function has returned.
    return {
        .path = std::move(path),
        .query = std::move(query),
        .success = Success::exactly200(),
        .failure = readFailure(u"Request failed"_s),
        .read =
            [reader](const HttpResponse& r) {
                const QJsonValue list =
                    r.data.isObject() ? json::value(r.data.toObject(), {"items", "data", "tree"}) : r.data;
                return json::objects(list, reader);
            },
    };
}

// A refusal inside a successful answer: "status": false, explained by "errorMessage" (a blank one would
// leave an empty error; the fixed sentence says more).
RefusalInAnswer refusalIn(const QString& action)
{
    return {.falseFlags = {"status"_L1},
            .message = {.keys = {MessageKey::errorMessage}},
            .otherwise = u"Failed to "_s + action};
}

// The answer check of every write. Any 2xx is a success unless it says otherwise inside; a refusal
// is explained by the server's "message" or a text body, else by the fixed sentence.
template <class T>
ServerCall<T> writeCall(QString path, const QString& action, std::function<T(const HttpResponse&)> result)
{
    // `action` must be a verb phrase such as "delete the file": here and in refusalIn it follows
    // "Failed to ".
    const MessageRule rule{.keys = {MessageKey::message}, .plainTextBody = true};
    // Deletes and renames are POST requests too. Body, query and files are left unset for the
    // caller to fill in. The refusal check comes before `result`, so `result` can take the answer
    // for a granted one.
    return {
        .method = "POST",
        .path = std::move(path),
        .success = Success::any2xx(),
        .failure =
            FailureText::serverMessageOr(u"Failed to "_s + action, rule).orForStatus(403, kManageRefused),
        .read = refusalIn(action).then(std::move(result)),
    };
}

ServerCall<NoResult> jsonWrite(QString path, const JsonFields& body, const QString& action)
{
    ServerCall<NoResult> call =
        writeCall<NoResult>(std::move(path), action, [](const HttpResponse&) { return NoResult{}; });
    // The fields go out in the order they were listed; a QJsonObject would sort them by key.
    call.jsonText = orderedJsonObject(body);
    return call;
}

// The content type follows the name the file is sent under, not the path it is read from: a
// temporary file without an extension, sent as "report.pdf", goes out as application/pdf.
MultipartField filePart(const QString& field, const QString& filePath, const QString& fileName)
{
    static const QMimeDatabase mimes;
    // Matching by extension alone means the file is not opened to look at its content.
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // An extension Qt does not know yields its default type, so both that case and an invalid type
    // are sent as application/octet-stream.
    const QByteArray contentType =
        type.isValid() && !type.isDefault() ? type.name().toUtf8() : "application/octet-stream"_ba;
    return MultipartField::fileOnDisk(field, filePath, fileName, contentType);
}

// No answer at all and an answer without usable words both become "(none)", so the body part of a
// diagnostics line is not left blank.
QString messageOrNone(const std::optional<HttpResponse>& r)
{
    const std::optional<QString> said = r ? DocCenterRepository::_serverMessage(*r) : std::nullopt;
    return said.value_or(u"(none)"_s);
}

// Empty, not 0, when a failure came without an answer, as after a lost connection.
QString statusText(const std::optional<HttpResponse>& r)
{
    return r ? QString::number(r->status) : QString();
}

// The diagnostics lines of one operation: one before the request, and one for a bad answer, a good
// answer or a client failure as the operation has them.
struct Trace {
    // The name of the later lines ("acl.grant" writes "acl.grant.bad").
    QString event;
    QString detail = {};
    // The name of the line before the request; `event` when empty.
    QString opening = {};
    // The statuses after which no ".bad" line is written; none: the operation writes no such line.
    std::optional<SuccessStatus> fine = {};
    // The detail of an ".ok" line after a fine answer; none: no such line.
    std::function<QString(const HttpResponse&)> ok = {};
    // Whether a client exception writes a ".dio" line; it is thrown on to the caller either way.
    bool clientErrors = true;
};

// The parameters are values on purpose: references could dangle once the coroutine suspends. The
// copied pointer also keeps the client alive until the request has finished.
template <class T> QCoro::Task<T> traced(std::shared_ptr<HttpClient> http, ServerCall<T> call, Trace trace)
{
    diag(kTag, trace.opening.isEmpty() ? trace.event : trace.opening, trace.detail);
    // Replaces any onAnswer the call already had. At most one line is written per answer: for
    // activeUsers a status other than 200 gives "users.bad", while a 200 with twelve entries gives
    // "users.ok" with n=12. With neither `fine` nor `ok` set, the answer leaves no line.
    call.onAnswer = [trace](const HttpResponse& response) {
        if (trace.fine && !Success{.status = *trace.fine}.accepts(response))
            diag(kTag, trace.event + u".bad"_s,
                 u"status=%1 body=%2"_s.arg(response.status).arg(messageOrNone(response)));
        else if (trace.ok)
            diag(kTag, trace.event + u".ok"_s, trace.ok(response));
    };
    try {
        // The await has to happen inside the try: handing the task back unawaited would let its
        // exception pass this handler by.
        co_return co_await http->call(call);
    } catch (const HttpClientException& e) {
        if (trace.clientErrors)
            diag(kTag, trace.event + u".dio"_s,
                 u"status=%1 body=%2 msg=%3"_s.arg(statusText(e.response()), messageOrNone(e.response()),
                                                   e.message()));
        // A bare throw passes on the same exception object, so callers can still tell failures
        // apart by its type and kind.
        throw;
    }
}

// A preview refused for its file type, told in the server's words when it gives them.
void refuseType(const HttpResponse& r)
{
    // PreviewNotSupported is itself a ServerRefusal, so a caller that wants to offer the download
    // must catch it before the base class.
    throw PreviewNotSupported(DocCenterRepository::_serverMessage(r).value_or(kNotPreviewable));
}

// Used for refusals with no handler of their own in `refuseFor`; without words from the server the
// text is built from the status.
void refusePreview(const HttpResponse& r)
{
    throw ServerRefusal(
        DocCenterRepository::_serverMessage(r).value_or(statusFailure(u"Preview failed"_s, r.status)));
}

} // namespace

// The client must not be null: the operations dereference it without a check.
DocCenterRepository::DocCenterRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

std::optional<QString> DocCenterRepository::_serverMessage(const HttpResponse& response)
{
    // An answer requested as bytes has its error text in `bytes` as well, so the body is taken
    // from there; an empty one becomes a null value, not an empty text.
    QJsonValue body = response.data;
    if (response.request.responseType == ResponseType::bytes)
        body = response.bytes.isEmpty() ? QJsonValue() : QJsonValue(QString::fromUtf8(response.bytes));
    const MessageRule rule{.keys = {MessageKey::message, MessageKey::error, MessageKey::title},
                           .plainTextBody = true};
    const std::optional<QString> said = serverMessage(body, rule);
    // A text starting with '<' is taken for an HTML page, such as a proxy's error page, whose
    // markup would mean nothing in a message.
    if (!said || said->startsWith(u'<'))
        return std::nullopt;
    if (said->size() <= kLibraryMessageLength)
        return said;
    // The ellipsis comes on top of the limit, so a shortened text is one character longer than
    // kLibraryMessageLength.
    return said->left(kLibraryMessageLength) + QChar(0x2026);
}

// --- reads ---------------------------------------------------------------------------------------------

QCoro::Task<DocContents> DocCenterRepository::contents(QString folderId)
{
    const ServerCall<DocContents> call{
        .path = centre(u"Contents"_s),
        .query = nonEmpty({{u"folderId"_s, folderId}}),
        .success = Success::exactly200(),
        .failure = readFailure(u"Failed to load documents"_s),
        .read = [](const HttpResponse& r) { return DocContents::from(r.data); },
    };
    // `call` lives in the coroutine's frame and so outlasts the await.
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> DocCenterRepository::download(QString url, DocTransfer transfer)
{
    const QString failure = u"Failed to download file"_s;
    // Only the web: a file's address from the server must not make the client read a local file or
    // any other kind of address.
    const QString scheme = QUrl(url).scheme().toLower();
    if (!scheme.isEmpty() && scheme != "http"_L1 && scheme != "https"_L1)
        throw ServerRefusal(failure + u"."_s);
    // A 200 without content counts as a failure, so an empty answer does not pass for a downloaded
    // file.
    const ServerCall<QByteArray> call{
        .path = url,
        .receiveTimeout = kFileTimeout,
        .answer = ResponseType::bytes,
        .onProgress = transfer.onProgress,
        .cancelToken = transfer.cancelToken,
        .saveTo = transfer.saveTo,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(failure),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> DocCenterRepository::downloadFileById(QString fileId, DocTransfer transfer)
{
    // The path is built here from an id, so the scheme check of `download` is not needed.
    const ServerCall<QByteArray> call{
        .path = centre(u"File/"_s + path::seg(fileId)),
        .query = {{u"original"_s, u"false"_s}},
        .receiveTimeout = kFileTimeout,
        .answer = ResponseType::bytes,
        .onProgress = transfer.onProgress,
        .cancelToken = transfer.cancelToken,
        .saveTo = transfer.saveTo,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Download failed"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> DocCenterRepository::preview(QString id)
{
    // Starts each diagnostics line of this preview, so that lines of previews running at the same
    // time can be told apart.
    const QString file = u"file="_s + id;
    // Handlers stand in for a failure text because the exception type matters: 415 must arrive as
    // PreviewNotSupported, other refusals as a plain ServerRefusal.
    const ServerCall<QByteArray> call{
        .path = centre(u"Preview/"_s + path::seg(id)),
        .receiveTimeout = kFileTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .refuseFor = {{415, &refuseType}},
        .refuse = &refusePreview,
        .read = [](const HttpResponse& r) { return r.bytes; },
        .onAnswer =
            [file](const HttpResponse& r) {
                // The same test as the call's success rule, so the log agrees with the outcome: a
                // 200 with no bytes is written as "preview.bad" with bytes=0.
                if (Success::exactly200(AnswerBody::nonEmptyBytes).accepts(r))
                    diag(kTag, u"preview.ok"_s, u"%1 bytes=%2"_s.arg(file).arg(r.bytes.size()));
                else
                    diag(kTag, u"preview.bad"_s,
                         u"%1 status=%2 bytes=%3 body=%4"_s.arg(file)
                             .arg(r.status)
                             .arg(r.bytes.size())
                             .arg(messageOrNone(r)));
            },
    };
    // Written before the request, so a preview that gets no answer still leaves a trace.
    diag(kTag, u"preview.get"_s, file);
    try {
        co_return co_await _http->call(call);
    } catch (const HttpClientException& e) {
        const std::optional<HttpResponse>& answer = e.response();
        diag(kTag, u"preview.dio"_s,
             u"%1 type=%2 status=%3 body=%4 msg=%5"_s.arg(
                 file, httpErrorKindName(e.kind()), statusText(answer), messageOrNone(answer), e.message()));
        // An answer the client raised is refused as an answer it hands back would be, when it says why.
        if (answer) {
            // This must come before the general message: a 415 that carries a message would
            // otherwise be thrown as a plain ServerRefusal, and the caller could not tell that the
            // file type was the reason.
            call.refuseByStatus(*answer);
            if (const std::optional<QString> said = _serverMessage(*answer))
                throw ServerRefusal(*said);
        }
        // With no answer, or one that explains nothing, the client's own exception goes on
        // unchanged, for instance a time-out.
        throw;
    }
}

QCoro::Task<QList<DocVersion>> DocCenterRepository::versions(QString fileId)
{
    const ServerCall<QList<DocVersion>> call =
        listCall(centre(u"Versions/"_s + path::seg(fileId)), {}, &DocVersion::fromJson);
    co_return co_await _http->call(call);
}

QCoro::Task<QList<DocAcl>> DocCenterRepository::permissions(QString scopeKind, QString scopeId)
{
    // Each part goes through path::seg by itself, so the slash between them stays a separator:
    // "File" and "42" give Permissions/File/42.
    const ServerCall<QList<DocAcl>> call = listCall(
        centre(u"Permissions/"_s + path::seg(scopeKind) + u'/' + path::seg(scopeId)), {}, &DocAcl::fromJson);
    const Trace trace{
        .event = u"acl.get"_s, .detail = scopeKind + u'/' + scopeId, .fine = SuccessStatus::exactly200};
    co_return co_await traced(_http, call, trace);
}

QCoro::Task<QList<ActiveUser>> DocCenterRepository::activeUsers()
{
    // The user directory lies outside the document centre's paths, so `centre` is not used.
    const ServerCall<QList<ActiveUser>> call = listCall(u"/api/users/active"_s, {}, &ActiveUser::fromJson);
    const Trace trace{
        .event = u"users"_s,
        .opening = u"users.get"_s,
        .fine = SuccessStatus::exactly200,
        .ok =
            [](const HttpResponse& r) {
                // -1 marks an answer that is not a bare list, which keeps it apart from an empty
                // directory, n=0. listCall may still find entries inside such an object.
                return u"n=%1"_s.arg(r.data.isArray() ? r.data.toArray().size() : -1);
            },
    };
    co_return co_await traced(_http, call, trace);
}

QCoro::Task<QList<DocAudit>> DocCenterRepository::auditTrail(QString fileId, QString folderId)
{
    // Exactly one id should be filled in, as two would both be sent. File "7" alone gives fileId=7
    // and take=200.
    QueryParameters query = nonEmpty({{u"fileId"_s, fileId}, {u"folderId"_s, folderId}});
    // Asks for 200 entries at most; no further page is requested after them.
    query.append({u"take"_s, u"200"_s});
    const ServerCall<QList<DocAudit>> call = listCall(centre(u"AuditTrail"_s), query, &DocAudit::fromJson);
    co_return co_await _http->call(call);
}

// --- writes --------------------------------------------------------------------------------------------

QCoro::Task<> DocCenterRepository::deleteFile(QString fileId)
{
    // The id travels in the JSON body, so it needs no path::seg. NoResult holds nothing: success
    // is the absence of an exception, here and in the other writes without a result.
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"DeleteFile"_s), {{u"id"_s, fileId}}, u"delete the file"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::deleteFolder(QString folderId)
{
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"DeleteFolder"_s), {{u"id"_s, folderId}}, u"delete the folder"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::changeStatus(QString fileId, QString status)
{
    // The status is sent as given; a value the server does not know is not caught here.
    const ServerCall<NoResult> call = jsonWrite(
        centre(u"ChangeStatus"_s), {{u"id"_s, fileId}, {u"status"_s, status}}, u"change the status"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::copyFile(QString fileId, QString targetFolderId)
{
    // The target is sent even when empty, whereas moveFolder leaves the field out.
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"CopyFile"_s), {{u"id"_s, fileId}, {u"targetFolderId"_s, targetFolderId}},
                  u"copy the file"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::moveFile(QString fileId, QString targetFolderId)
{
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"MoveFile"_s), {{u"id"_s, fileId}, {u"targetFolderId"_s, targetFolderId}},
                  u"move the file"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::renameFile(QString fileId, QString name)
{
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"RenameFile"_s), {{u"id"_s, fileId}, {u"name"_s, name}}, u"rename the file"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::renameFolder(QString folderId, QString name)
{
    const ServerCall<NoResult> call = jsonWrite(
        centre(u"RenameFolder"_s), {{u"id"_s, folderId}, {u"name"_s, name}}, u"rename the folder"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::moveFolder(QString folderId, QString targetFolderId)
{
    JsonFields body{{u"id"_s, folderId}};
    // The missing field is what names the root: moving folder "5" there sends just its id.
    if (!targetFolderId.isEmpty())
        body.append({u"targetFolderId"_s, targetFolderId});
    const ServerCall<NoResult> call = jsonWrite(centre(u"MoveFolder"_s), body, u"move the folder"_s);
    co_await _http->call(call);
}

QCoro::Task<QString> DocCenterRepository::createFolder(QString parentFolderId, QString name,
                                                       std::optional<QString> companyId)
{
    JsonFields body;
    if (!parentFolderId.isEmpty())
        body.append({u"parentFolderId"_s, parentFolderId});
    body.append({u"name"_s, name});
    // Unset and empty differ here: no value leaves the field out, while an empty text is sent as
    // one.
    if (companyId)
        body.append({u"companyId"_s, *companyId});
    ServerCall<QString> call =
        writeCall<QString>(centre(u"CreateFolder"_s), u"create the folder"_s, [](const HttpResponse& r) {
            // Two shapes are understood: an object with "id", or the bare id as a text. Anything
            // else gives an empty id, not an error, because the folder has been created by then.
            if (r.data.isObject() && r.data.toObject().contains("id"_L1))
                return json::text(r.data.toObject(), {"id"});
            return r.data.isString() ? r.data.toString() : QString();
        });
    call.jsonText = orderedJsonObject(body);
    co_return co_await _http->call(call);
}

QCoro::Task<QList<DocFile>> DocCenterRepository::upload(QString folderId, QString fileName, QString filePath,
                                                        DocTransfer transfer)
{
    ServerCall<QList<DocFile>> call =
        writeCall<QList<DocFile>>(centre(u"Upload"_s), u"upload the file"_s, [](const HttpResponse& r) {
            const QJsonValue list =
                r.data.isObject() ? json::value(r.data.toObject(), {"items", "data"}) : r.data;
            return json::objects(list, &DocFile::fromJson);
        });
    // The folder goes in the query because the body is taken up by the multipart form; an empty id
    // leaves it out.
    call.query = nonEmpty({{u"folderId"_s, folderId}});
    // The form field is "files" here but "file" in replaceVersion; the two are not
    // interchangeable.
    call.multipart = QList<MultipartField>{filePart(u"files"_s, filePath, fileName)};
    // Both limits are raised: one covers sending a large file, the other the wait while the server
    // works on it.
    call.sendTimeout = kFileTimeout;
    call.receiveTimeout = kFileTimeout;
    // Progress and cancelling are taken from `transfer`; its `saveTo` has no part in an upload.
    call.onProgress = transfer.onProgress;
    call.cancelToken = transfer.cancelToken;
    co_return co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::replaceVersion(QString fileId, QString fileName, QString filePath,
                                                  DocTransfer transfer)
{
    ServerCall<NoResult> call = writeCall<NoResult>(centre(u"ReplaceVersion"_s), u"upload the new version"_s,
                                                    [](const HttpResponse&) { return NoResult{}; });
    call.query = {{u"fileId"_s, fileId}};
    // The file's id is sent twice, in the query and as a form field; keep the two the same.
    call.multipart = QList<MultipartField>{MultipartField::text(u"fileId"_s, fileId),
                                           filePart(u"file"_s, filePath, fileName)};
    call.sendTimeout = kFileTimeout;
    call.receiveTimeout = kFileTimeout;
    call.onProgress = transfer.onProgress;
    call.cancelToken = transfer.cancelToken;
    // Read for the diagnostics line alone. QFileInfo gives 0 for a missing file, so this does not
    // show that the file exists.
    const qint64 size = QFileInfo(filePath).size();
    // `fine` steers the diagnostics, not the outcome: writeCall accepts any 2xx, so a 202 succeeds
    // and still writes a ".bad" line.
    const Trace trace{.event = u"version.replace"_s,
                      .detail = u"file=%1 name=%2 bytes=%3"_s.arg(fileId, fileName).arg(size),
                      .fine = SuccessStatus::ok200or204};
    co_await traced(_http, call, trace);
}

QCoro::Task<> DocCenterRepository::restoreVersion(QString versionId)
{
    // Takes a version's id, not the file's; the file itself is not named in the request.
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"RestoreVersion"_s), {{u"id"_s, versionId}}, u"restore the version"_s);
    co_await _http->call(call);
}

QCoro::Task<> DocCenterRepository::grantPermission(QString scopeKind, QString scopeId, QString userId,
                                                   QString level)
{
    // The kind of principal and isAllow are fixed, so this method can grant access to single users
    // but cannot write a denial.
    const JsonFields body{
        {u"scopeKind"_s, scopeKind}, {u"scopeId"_s, scopeId}, {u"principalKind"_s, u"User"_s},
        {u"principalId"_s, userId},  {u"isAllow"_s, true},    {u"permissionLevel"_s, level}};
    // The same path stem as reading the grants, but the scope travels in the body instead of the
    // path.
    const ServerCall<NoResult> call = jsonWrite(centre(u"Permissions"_s), body, u"grant access"_s);
    const Trace trace{.event = u"acl.grant"_s,
                      .detail = u"%1/%2 user=%3 lvl=%4"_s.arg(scopeKind, scopeId, userId, level),
                      .fine = SuccessStatus::ok200or204};
    co_await traced(_http, call, trace);
}

QCoro::Task<> DocCenterRepository::revokePermission(QString grantId)
{
    const ServerCall<NoResult> call =
        jsonWrite(centre(u"Permissions/Revoke"_s), {{u"id"_s, grantId}}, u"revoke access"_s);
    // With no `fine`, no `ok` and client errors switched off, a revocation writes just its opening
    // line. The id is the grant's (DocAcl::id), not the user's.
    const Trace trace{.event = u"acl.revoke"_s, .detail = u"id="_s + grantId, .clientErrors = false};
    co_await traced(_http, call, trace);
}

} // namespace quorvel
