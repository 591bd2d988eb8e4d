/*
 * Runs DocCenterRepository through the HTTP client against a test server and checks its results,
 * the requests it sends, its log lines and its timeouts. An operation name ties the parts
 * together: perform() turns it into a repository call with fixed arguments, and endpointOf() tells
 * which route the test must prepare and inspect. The usual order is to set the route or a fault,
 * run the operation through _outcome(), then compare the one-line result and what the server or
 * the recorder saw. Server, client, clock and recorder are set up anew in init() for each row,
 * while the diagnostic log and the transfer folder are shared by the whole run.
 */
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/util/clock.h"
#include "features/documents/doc_center_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "request_recorder.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;
using testing::tableAnswer;
using namespace std::chrono_literals;

namespace {

// Ids with a blank and a slash show that ids travel as one percent-encoded path segment.
const QString kFileId = u"f 1/x"_s;
// kFileId as it must appear in a raw path: the blank becomes %20 and the slash %2F, so "f 1/x"
// stays one segment. Change both constants together, because requests() compares paths byte for
// byte.
const QByteArray kFileSeg = "f%201%2Fx";

// Joins one text per entry, picked by field, in list order. An empty list gives an empty string,
// which is why an answer without folders reads "|f" in the outcome table.
template <class T, class F> QString joined(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out.join(u',');
}

// Uploads are sent from disk; downloads may be written to a file. Both live in one folder of the run.
QString transferPath(const QString& name)
{
    // Created on the first call and removed when the program ends. Files therefore survive from
    // one row to the next, and code that expects a fresh file has to remove the old one itself.
    static QTemporaryDir folder;
    return folder.filePath(name);
}

QString fileToUpload(const QString& name, const QByteArray& bytes)
{
    // The file object closes when this function returns, which flushes the bytes before the
    // repository opens the path for sending. A failed write ends the run through qFatal, since
    // later results would say nothing about the repository.
    const QString path = transferPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The marker for a file that cannot be opened keeps a missing file apart from an empty one, which
// would read as an empty string.
QString savedText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"(no file)"_s;
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(DocCenterRepository* repo, QString op, QString downloadUrl)
{
    // The coroutine holds its own copies of op and downloadUrl, so they stay valid across each
    // co_await. repo is a plain pointer, and the caller must keep the repository alive until the
    // task has finished. The generic lambda works for folders, files, versions, grants and users
    // alike, because it needs nothing but an id member.
    const auto ids = [](const auto& list) { return joined(list, [](const auto& x) { return x.id; }); };
    if (op == "contents"_L1) {
        const DocContents c = co_await repo->contents(u"fo 1"_s);
        // Folder ids stand before the bar and file ids after it, so an entry that lands in the
        // wrong list changes the text.
        co_return ids(c.folders) + u'|' + ids(c.files);
    }
    // Called without an argument, contents() reads the root; the request table checks that no
    // folder id is sent then.
    if (op == "contentsRoot"_L1) {
        const DocContents c = co_await repo->contents();
        co_return ids(c.folders) + u'|' + ids(c.files);
    }
    if (op == "download"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->download(downloadUrl));
    if (op == "downloadFileById"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->downloadFileById(kFileId));
    if (op == "downloadToFile"_L1 || op == "fileByIdToFile"_L1) {
        const QString path = transferPath(u"saved.pdf"_s);
        // An earlier row may have left this file behind. Without the removal, savedText() could
        // show old bytes, and the check in outcomes() that a failed download leaves no file could
        // fail for the wrong reason.
        QFile::remove(path);
        // The two members before the path stay at their defaults; these operations test just the
        // target file.
        const DocTransfer transfer({}, {}, path);
        QByteArray kept;
        if (op == "downloadToFile"_L1)
            kept = co_await repo->download(downloadUrl, transfer);
        else
            kept = co_await repo->downloadFileById(kFileId, transfer);
        // kept is the size of the returned array, expected to be 0 when the bytes went to disk.
        // The saved text is inserted first, and the second arg() then looks for %2; the "%PDF" in
        // that text has no digit after its percent sign, so it is left alone.
        co_return u"file=%1 kept=%2"_s.arg(savedText(path)).arg(kept.size());
    }
    if (op == "preview"_L1) {
        QByteArray preview;
        // Just the "not previewable" answer is turned into text here. Other exceptions leave the
        // coroutine and are described by testing::outcomeOf(), so the table can tell "not
        // previewable:" from "error:".
        try {
            preview = co_await repo->preview(kFileId);
        } catch (const PreviewNotSupported& e) {
            co_return u"not previewable: "_s + e.text();
        }
        co_return u"bytes="_s + QString::fromUtf8(preview);
    }
    if (op == "versions"_L1)
        co_return ids(co_await repo->versions(kFileId));
    if (op == "permissions"_L1)
        co_return ids(co_await repo->permissions(u"File"_s, kFileId));
    if (op == "activeUsers"_L1)
        co_return ids(co_await repo->activeUsers());
    // auditTrail() takes a file id and a folder id. This operation fills the first and auditFolder
    // the second, leaving the other one empty.
    if (op == "auditTrail"_L1)
        co_return joined(co_await repo->auditTrail(kFileId, QString()),
                         [](const auto& a) { return a.actionName; });
    if (op == "auditFolder"_L1)
        co_return joined(co_await repo->auditTrail(QString(), u"fo 1"_s),
                         [](const auto& a) { return a.actionName; });
    // Writes without a result run through this chain to the final "ok", while those that return
    // something leave through their own co_return. An operation name missing from the chain stops
    // the run, so a typing mistake in a table cannot pass unnoticed.
    if (op == "deleteFile"_L1)
        co_await repo->deleteFile(kFileId);
    else if (op == "deleteFolder"_L1)
        co_await repo->deleteFolder(u"fo 1"_s);
    else if (op == "changeStatus"_L1)
        co_await repo->changeStatus(kFileId, u"Approved"_s);
    else if (op == "copyFile"_L1)
        co_await repo->copyFile(kFileId, u"fo 2"_s);
    else if (op == "moveFile"_L1)
        co_await repo->moveFile(kFileId, u"fo 2"_s);
    else if (op == "renameFile"_L1)
        co_await repo->renameFile(kFileId, u"Budget 2025"_s);
    else if (op == "renameFolder"_L1)
        co_await repo->renameFolder(u"fo 1"_s, u"Minutes"_s);
    else if (op == "moveFolder"_L1)
        co_await repo->moveFolder(u"fo 1"_s, u"fo 2"_s);
    else if (op == "moveFolderToRoot"_L1)
        co_await repo->moveFolder(u"fo 1"_s, QString());
    else if (op == "createFolder"_L1)
        co_return u"id="_s + co_await repo->createFolder(u"fo 1"_s, u"Q3"_s);
    else if (op == "createFolderAtRoot"_L1)
        co_return u"id="_s +
            co_await repo->createFolder(QString(), u"Q3"_s, u"00000000-0000-0000-0000-000000000000"_s);
    else if (op == "upload"_L1) {
        // The name on disk differs from the name given to upload(), so multipartParts() can show
        // that "Board pack.PDF" is the one sent.
        const QString path = fileToUpload(u"pack.pdf"_s, "%PDF-1.7"_ba);
        co_return ids(co_await repo->upload(u"fo 1"_s, u"Board pack.PDF"_s, path));
    } else if (op == "uploadToRoot"_L1) {
        // Neither the path nor the given name has an extension, which leads to the general content
        // type in the multipart table.
        const QString path = fileToUpload(u"notes"_s, "plain"_ba);
        co_return ids(co_await repo->upload(QString(), u"notes"_s, path));
    } else if (op == "replaceVersion"_L1) {
        // These four bytes are checked again as the second part in multipartParts() and as bytes=4
        // in the log lines of diagnostics().
        const QString path = fileToUpload(u"budget.xlsx"_s, "PK.."_ba);
        co_await repo->replaceVersion(kFileId, u"budget.xlsx"_s, path);
    } else if (op == "restoreVersion"_L1)
        co_await repo->restoreVersion(u"v 3"_s);
    else if (op == "grantPermission"_L1)
        co_await repo->grantPermission(u"Folder"_s, u"fo 1"_s, u"u-7"_s, u"Edit"_s);
    else if (op == "revokePermission"_L1)
        co_await repo->revokePermission(u"g 1"_s);
    else
        qFatal("unknown operation %s", qPrintable(op));
    // Reached when a write finished without throwing; a refused write has left by exception before
    // this point.
    co_return u"ok"_s;
}

// Gives the method and route pattern for an operation. A new operation needs an entry here as well
// as a branch in perform(). Several operations may share a route, as createFolder and
// createFolderAtRoot do, because they differ in body or query and not in address.
Endpoint endpointOf(const QString& op)
{
    static const QHash<QString, Endpoint> endpoints{
        {u"contents"_s, {"GET", u"/DocumentCenter/Contents"_s}},
        {u"contentsRoot"_s, {"GET", u"/DocumentCenter/Contents"_s}},
        {u"download"_s, {"GET", u"/files/{name}"_s}},
        {u"downloadFileById"_s, {"GET", u"/DocumentCenter/File/{id}"_s}},
        {u"downloadToFile"_s, {"GET", u"/files/{name}"_s}},
        {u"fileByIdToFile"_s, {"GET", u"/DocumentCenter/File/{id}"_s}},
        {u"preview"_s, {"GET", u"/DocumentCenter/Preview/{id}"_s}},
        {u"versions"_s, {"GET", u"/DocumentCenter/Versions/{id}"_s}},
        {u"permissions"_s, {"GET", u"/DocumentCenter/Permissions/{kind}/{id}"_s}},
        {u"activeUsers"_s, {"GET", u"/api/users/active"_s}},
        {u"auditTrail"_s, {"GET", u"/DocumentCenter/AuditTrail"_s}},
        {u"auditFolder"_s, {"GET", u"/DocumentCenter/AuditTrail"_s}},
        {u"deleteFile"_s, {"POST", u"/DocumentCenter/DeleteFile"_s}},
        {u"deleteFolder"_s, {"POST", u"/DocumentCenter/DeleteFolder"_s}},
        {u"changeStatus"_s, {"POST", u"/DocumentCenter/ChangeStatus"_s}},
        {u"copyFile"_s, {"POST", u"/DocumentCenter/CopyFile"_s}},
        {u"moveFile"_s, {"POST", u"/DocumentCenter/MoveFile"_s}},
        {u"renameFile"_s, {"POST", u"/DocumentCenter/RenameFile"_s}},
        {u"renameFolder"_s, {"POST", u"/DocumentCenter/RenameFolder"_s}},
        {u"moveFolder"_s, {"POST", u"/DocumentCenter/MoveFolder"_s}},
        {u"moveFolderToRoot"_s, {"POST", u"/DocumentCenter/MoveFolder"_s}},
        {u"createFolder"_s, {"POST", u"/DocumentCenter/CreateFolder"_s}},
        {u"createFolderAtRoot"_s, {"POST", u"/DocumentCenter/CreateFolder"_s}},
        {u"upload"_s, {"POST", u"/DocumentCenter/Upload"_s}},
        {u"uploadToRoot"_s, {"POST", u"/DocumentCenter/Upload"_s}},
        {u"replaceVersion"_s, {"POST", u"/DocumentCenter/ReplaceVersion"_s}},
        {u"restoreVersion"_s, {"POST", u"/DocumentCenter/RestoreVersion"_s}},
        {u"grantPermission"_s, {"POST", u"/DocumentCenter/Permissions"_s}},
        {u"revokePermission"_s, {"POST", u"/DocumentCenter/Permissions/Revoke"_s}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

// QObject has to stay the first base class for moc. The fixture is a private base and supplies
// _server, _http, startOrg() and stopOrg(), which the tests use without declaring them.
class DocCenterRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void multipartParts_data();
    void multipartParts();
    void longServerMessages_data();
    void longServerMessages();
    void clientFailures_data();
    void clientFailures();
    void diagnostics_data();
    void diagnostics();
    void downloadOnlyFromTheWeb_data();
    void downloadOnlyFromTheWeb();
    void previewWaitsForTheConversion();

private:
    QString _outcome(const QString& op);
    // The address used by the two download operations that take a URL. init() sets it back for
    // each row, so the change made in downloadOnlyFromTheWeb() does not reach other tests.
    QString _downloadUrl;

    // Shared with the client setup in init(), so a test can read the HttpRequest as the client
    // handled it, including timeouts that the server cannot see.
    std::shared_ptr<testing::RequestRecorder> _recorder;
    std::unique_ptr<ManualClock> _clock;
};

// Qt Test calls this before each row of each test function, so routes, recorded requests and clock
// time do not carry over.
void DocCenterRepositoryTest::init()
{
    // The clock is handed over as a plain pointer, so it must exist before startOrg() and outlive
    // what startOrg() builds.
    _clock = std::make_unique<ManualClock>();
    _recorder = std::make_shared<testing::RequestRecorder>();
    startOrg({.clock = _clock.get(), .recorder = _recorder});
    _downloadUrl = u"/files/report.pdf"_s;
    // The log is one object for the whole program. Clearing it after the start also drops lines
    // written during the setup, leaving diagnostics() with those of its own row.
    DiagLog::instance().clear();
}

// The order matters: the running parts hold a plain pointer to the clock, so they are stopped
// before it is destroyed.
void DocCenterRepositoryTest::cleanup()
{
    stopOrg();
    _clock.reset();
}

// Gives the result, or the failure, of an operation as one line of text. The repository is a local
// object, which works because the text is ready, and the task therefore finished, before this
// function returns.
QString DocCenterRepositoryTest::_outcome(const QString& op)
{
    DocCenterRepository repo(_http);
    return testing::outcomeOf(perform(&repo, op, _downloadUrl));
}

void DocCenterRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "text:..." plain text; "bytes:..." a PDF
    QTest::addColumn<QString>("expected");

    // A refused read and a refused write have different fixed texts. They replace whatever message
    // the server sent, as the 403 rows with a message show.
    const QString readRefused = u"error: Document Center access is restricted for your role."_s;
    const QString manageRefused = u"error: Document Center management is restricted to administrators."_s;

    // --- listing
    QTest::newRow("contents") << u"contents"_s << 200 << R"({"folders":[{"id":"a"}],"files":[{"id":"f"}]})"_ba
                              << u"a|f"_s;
    QTest::newRow("contents wrapped")
        << u"contentsRoot"_s << 200 << R"({"data":{"files":[{"id":"f"}]}})"_ba << u"|f"_s;
    QTest::newRow("contents 401") << u"contents"_s << 401 << QByteArray() << readRefused;
    QTest::newRow("contents 403 ignores message")
        << u"contents"_s << 403 << R"({"message":"No"})"_ba << readRefused;
    QTest::newRow("contents 404") << u"contents"_s << 404 << R"({"message":"No"})"_ba
                                  << u"error: Failed to load documents (404)."_s;
    // A 500 surfaces as a client error, while the 404 above reaches the repository and gets its
    // own wording. The same border between 4xx and 5xx shows in the write rows further down.
    QTest::newRow("contents 500") << u"contents"_s << 500 << QByteArray() << u"client error: badResponse"_s;

    // --- bytes
    QTest::newRow("download") << u"download"_s << 200 << "bytes:%PDF-1.7"_ba << u"bytes=%PDF-1.7"_s;
    // Success without bytes counts as a failed download, so the message carries the status 200.
    QTest::newRow("download empty") << u"download"_s << 200 << QByteArray()
                                    << u"error: Failed to download file (200)."_s;
    QTest::newRow("download 404") << u"download"_s << 404 << "text:gone"_ba
                                  << u"error: Failed to download file (404)."_s;
    QTest::newRow("file by id") << u"downloadFileById"_s << 200 << "bytes:PK"_ba << u"bytes=PK"_s;
    QTest::newRow("download to a file")
        << u"downloadToFile"_s << 200 << "bytes:%PDF-1.7"_ba << u"file=%PDF-1.7 kept=0"_s;
    QTest::newRow("download to a file 404")
        << u"downloadToFile"_s << 404 << "text:gone"_ba << u"error: Failed to download file (404)."_s;
    QTest::newRow("download to a file empty")
        << u"downloadToFile"_s << 200 << QByteArray() << u"error: Failed to download file (200)."_s;
    QTest::newRow("file by id to a file")
        << u"fileByIdToFile"_s << 200 << "bytes:PK"_ba << u"file=PK kept=0"_s;
    // Downloads by id have their own wording, and even a 403 keeps it here instead of the fixed
    // text about the role.
    QTest::newRow("file by id to a file 403")
        << u"fileByIdToFile"_s << 403 << QByteArray() << u"error: Download failed (403)."_s;
    QTest::newRow("file by id 403") << u"downloadFileById"_s << 403 << R"({"message":"x"})"_ba
                                    << u"error: Download failed (403)."_s;
    QTest::newRow("preview") << u"preview"_s << 200 << "bytes:%PDF-1.4"_ba << u"bytes=%PDF-1.4"_s;
    QTest::newRow("preview 200 empty")
        << u"preview"_s << 200 << QByteArray() << u"error: Preview failed (200)."_s;
    // The text is trimmed: the blanks around "Archives cannot be shown." are gone in the result.
    QTest::newRow("preview 415 short text") << u"preview"_s << 415 << "text:  Archives cannot be shown.  "_ba
                                            << u"not previewable: Archives cannot be shown."_s;
    // For a preview the body is taken as plain text, so a JSON answer is shown with its braces and
    // the message is not picked out.
    QTest::newRow("preview 415 JSON is its raw text")
        << u"preview"_s << 415 << R"({"message":"No"})"_ba << uR"(not previewable: {"message":"No"})"_s;
    // An HTML page is unsuitable as a message and gives way to the standard sentence, just as an
    // empty body does in the next row.
    QTest::newRow("preview 415 HTML page")
        << u"preview"_s << 415 << "text:<html><body>415</body></html>"_ba
        << u"not previewable: Preview is not supported for this file type — download it instead."_s;
    QTest::newRow("preview 415 empty")
        << u"preview"_s << 415 << QByteArray()
        << u"not previewable: Preview is not supported for this file type — download it instead."_s;
    QTest::newRow("preview 404 text") << u"preview"_s << 404 << "text:File gone"_ba << u"error: File gone"_s;
    QTest::newRow("preview 404 empty")
        << u"preview"_s << 404 << QByteArray() << u"error: Preview failed (404)."_s;
    // The preview reads the server's text even from a 500, which the client reports as a failure.
    // With nothing to read, as in the 503 row below, the client's own error is passed on.
    QTest::newRow("preview 500 with message")
        << u"preview"_s << 500 << "text:Converter crashed"_ba << u"error: Converter crashed"_s;
    QTest::newRow("preview 503 with 415 words only in its text")
        << u"preview"_s << 503 << QByteArray() << u"client error: badResponse"_s;
    // The byte 0xFF cannot occur in UTF-8, so it decodes to the replacement character U+FFFD while
    // the text around it survives. The blank after \xff also ends the escape; a hex digit there
    // would become part of it.
    QTest::newRow("preview invalid UTF-8 replaced")
        << u"preview"_s << 400 << "text:bad \xff byte"_ba << u"error: bad \uFFFD byte"_s;

    // --- lists
    QTest::newRow("versions list") << u"versions"_s << 200 << R"([{"id":"v1"},"x",{"id":"v2"}])"_ba
                                   << u"v1,v2"_s;
    // The null under items is passed over and the list is found under tree.
    QTest::newRow("versions under tree")
        << u"versions"_s << 200 << R"({"items":null,"tree":[{"id":"t"}]})"_ba << u"t"_s;
    QTest::newRow("versions 401") << u"versions"_s << 401 << QByteArray() << readRefused;
    QTest::newRow("versions 404") << u"versions"_s << 404 << QByteArray()
                                  << u"error: Request failed (404)."_s;
    QTest::newRow("permissions under data")
        << u"permissions"_s << 200 << R"({"data":[{"id":"g1"}]})"_ba << u"g1"_s;
    QTest::newRow("permissions 403") << u"permissions"_s << 403 << QByteArray() << readRefused;
    QTest::newRow("users under items")
        << u"activeUsers"_s << 200 << R"({"items":[{"id":"u1"},{"userId":"u2"}]})"_ba << u"u1,u2"_s;
    // The key users is not among the places searched, so the result is an empty list and not an
    // error.
    QTest::newRow("users object without a list")
        << u"activeUsers"_s << 200 << R"({"users":[{"id":"u1"}]})"_ba << u""_s;
    // A 403 for the user list ends as "access denied", unlike the permissions row above, which
    // gets the fixed text about the role.
    QTest::newRow("users 403 is access denied")
        << u"activeUsers"_s << 403 << QByteArray() << u"access denied"_s;
    QTest::newRow("users 400") << u"activeUsers"_s << 400 << QByteArray()
                               << u"error: Request failed (400)."_s;
    QTest::newRow("audit") << u"auditTrail"_s << 200 << R"([{"actionName":"Upload"}])"_ba << u"Upload"_s;
    // data holds an object and not a list, which yields no entries and no error.
    QTest::newRow("audit not a list") << u"auditTrail"_s << 200 << R"({"data":{"x":1}})"_ba << u""_s;

    // --- writes
    QTest::newRow("write 204 without body") << u"deleteFile"_s << 204 << QByteArray() << u"ok"_s;
    QTest::newRow("write 201") << u"renameFile"_s << 201 << QByteArray() << u"ok"_s;
    // A 200 can still report a failure: the JSON value false under status turns into an error.
    // Without an explanation the operation's own sentence is used, with no status code, because
    // 200 would mislead.
    QTest::newRow("write 200 status false")
        << u"deleteFile"_s << 200 << R"({"status":false})"_ba << u"error: Failed to delete the file."_s;
    QTest::newRow("write 200 status false with explanation")
        << u"deleteFolder"_s << 200 << R"({"status":false,"errorMessage":"Folder is not empty"})"_ba
        << u"error: Folder is not empty"_s;
    // Just the JSON value false signals a failure; the text "false" does not, and the write counts
    // as done.
    QTest::newRow("write 200 status text false is a success")
        << u"changeStatus"_s << 200 << R"({"status":"false"})"_ba << u"ok"_s;
    // Writes pass an HTML body on as it is, unlike the 415 preview above.
    QTest::newRow("write 400 HTML page whole")
        << u"copyFile"_s << 400 << "text:<html>Bad</html>"_ba << u"error: <html>Bad</html>"_s;
    QTest::newRow("write 400 message")
        << u"moveFile"_s << 400 << R"({"message":"Name taken","title":"T"})"_ba << u"error: Name taken"_s;
    // title is not used as the message for the user. The operation's sentence appears instead,
    // this time with the status code.
    QTest::newRow("write 400 title only") << u"renameFolder"_s << 400 << R"({"title":"T"})"_ba
                                          << u"error: Failed to rename the folder (400)."_s;
    QTest::newRow("write 403 ignores message")
        << u"moveFolder"_s << 403 << R"({"message":"x"})"_ba << manageRefused;
    QTest::newRow("write 404 empty") << u"restoreVersion"_s << 404 << QByteArray()
                                     << u"error: Failed to restore the version (404)."_s;
    QTest::newRow("write 500") << u"revokePermission"_s << 500 << QByteArray()
                               << u"client error: badResponse"_s;
    QTest::newRow("grant 409") << u"grantPermission"_s << 409 << R"({"message":"Already granted"})"_ba
                               << u"error: Already granted"_s;
    // The new folder's id is returned as text, so the number 42 becomes "42". The next rows show
    // that a plain text answer is itself taken as the id, and that an empty answer gives an empty
    // id without failing.
    QTest::newRow("create folder numeric id") << u"createFolder"_s << 200 << R"({"id":42})"_ba << u"id=42"_s;
    QTest::newRow("create folder text answer") << u"createFolder"_s << 200 << "text:fo-9"_ba << u"id=fo-9"_s;
    QTest::newRow("create folder empty") << u"createFolder"_s << 200 << QByteArray() << u"id="_s;
    QTest::newRow("create folder 201 is created")
        << u"createFolderAtRoot"_s << 201 << R"({"id":"n"})"_ba << u"id=n"_s;
    QTest::newRow("upload list") << u"upload"_s << 200 << R"([{"id":"u1"},{"id":"u2"}])"_ba << u"u1,u2"_s;
    QTest::newRow("upload under data") << u"upload"_s << 200 << R"({"data":[{"id":"d1"}]})"_ba << u"d1"_s;
    // With no body there are no uploaded files to list, so the result is empty text; an upload
    // does not end in "ok".
    QTest::newRow("upload 204") << u"uploadToRoot"_s << 204 << QByteArray() << u""_s;
    QTest::newRow("upload 413") << u"upload"_s << 413 << QByteArray()
                                << u"error: Failed to upload the file (413)."_s;
    // A null explanation counts as none, so the general sentence is used.
    QTest::newRow("replace version false")
        << u"replaceVersion"_s << 200 << R"({"status":false,"errorMessage":null})"_ba
        << u"error: Failed to upload the new version."_s;
}

void DocCenterRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The answer refers to status and body by reference. That holds because _outcome() finishes
    // the operation before these locals go away.
    _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);
    QCOMPARE(_server->requests(e.method, e.pattern).size(), 1); // no operation retries
    // A download to a file that fails leaves no file behind.
    if (op.endsWith("ToFile"_L1) && expected.startsWith("error"_L1))
        QVERIFY(!QFile::exists(transferPath(u"saved.pdf"_s)));
}

// Expected request for each operation. Paths are given as raw bytes and queries in decoded form,
// so the encoding is checked in the path while the query stays readable.
void DocCenterRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("query");      // decoded, in the order sent
    QTest::addColumn<QByteArray>("body");    // JSON text exactly as sent; null: none or multipart
    QTest::addColumn<int>("receiveSeconds"); // 0: the client's own
    QTest::addColumn<int>("sendSeconds");    // 0: the client's own
    QTest::addColumn<bool>("bytes");

    const QByteArray dc = "/DocumentCenter/";
    QTest::newRow("contents") << u"contents"_s << dc + "Contents" << u"folderId=fo 1"_s << QByteArray() << 0
                              << 0 << false;
    // The root is expressed by leaving folderId out, not by sending it empty.
    QTest::newRow("contents at the root sends no query")
        << u"contentsRoot"_s << dc + "Contents" << QString() << QByteArray() << 0 << 0 << false;
    // File transfers wait longer for the answer than the client's default; the uploads further
    // down set the send limit to the same 130 seconds.
    QTest::newRow("download") << u"download"_s << "/files/report.pdf"_ba << QString() << QByteArray() << 130
                              << 0 << true;
    // The id fills one path segment, and original=false is sent although the caller did not ask
    // for it.
    QTest::newRow("downloadFileById") << u"downloadFileById"_s << dc + "File/" + kFileSeg
                                      << u"original=false"_s << QByteArray() << 130 << 0 << true;
    QTest::newRow("preview") << u"preview"_s << dc + "Preview/" + kFileSeg << QString() << QByteArray() << 130
                             << 0 << true;
    QTest::newRow("versions") << u"versions"_s << dc + "Versions/" + kFileSeg << QString() << QByteArray()
                              << 0 << 0 << false;
    QTest::newRow("permissions") << u"permissions"_s << dc + "Permissions/File/" + kFileSeg << QString()
                                 << QByteArray() << 0 << 0 << false;
    QTest::newRow("activeUsers") << u"activeUsers"_s << "/api/users/active"_ba << QString() << QByteArray()
                                 << 0 << 0 << false;
    // One id is sent, and the empty folder id is left out. The limit of 200 entries comes from the
    // repository, as perform() does not pass one.
    QTest::newRow("auditTrail of a file") << u"auditTrail"_s << dc + "AuditTrail"
                                          << u"fileId=f 1/x&take=200"_s << QByteArray() << 0 << 0 << false;
    QTest::newRow("auditTrail of a folder") << u"auditFolder"_s << dc + "AuditTrail"
                                            << u"folderId=fo 1&take=200"_s << QByteArray() << 0 << 0 << false;
    QTest::newRow("deleteFile") << u"deleteFile"_s << dc + "DeleteFile" << QString() << R"({"id":"f 1/x"})"_ba
                                << 0 << 0 << false;
    QTest::newRow("deleteFolder") << u"deleteFolder"_s << dc + "DeleteFolder" << QString()
                                  << R"({"id":"fo 1"})"_ba << 0 << 0 << false;
    QTest::newRow("changeStatus") << u"changeStatus"_s << dc + "ChangeStatus" << QString()
                                  << R"({"id":"f 1/x","status":"Approved"})"_ba << 0 << 0 << false;
    QTest::newRow("copyFile") << u"copyFile"_s << dc + "CopyFile" << QString()
                              << R"({"id":"f 1/x","targetFolderId":"fo 2"})"_ba << 0 << 0 << false;
    QTest::newRow("moveFile") << u"moveFile"_s << dc + "MoveFile" << QString()
                              << R"({"id":"f 1/x","targetFolderId":"fo 2"})"_ba << 0 << 0 << false;
    QTest::newRow("renameFile") << u"renameFile"_s << dc + "RenameFile" << QString()
                                << R"({"id":"f 1/x","name":"Budget 2025"})"_ba << 0 << 0 << false;
    QTest::newRow("renameFolder") << u"renameFolder"_s << dc + "RenameFolder" << QString()
                                  << R"({"id":"fo 1","name":"Minutes"})"_ba << 0 << 0 << false;
    QTest::newRow("moveFolder") << u"moveFolder"_s << dc + "MoveFolder" << QString()
                                << R"({"id":"fo 1","targetFolderId":"fo 2"})"_ba << 0 << 0 << false;
    // Moving to the root leaves the target out of the body, in the same way as the root listing
    // leaves out its query.
    QTest::newRow("moveFolder to the root") << u"moveFolderToRoot"_s << dc + "MoveFolder" << QString()
                                            << R"({"id":"fo 1"})"_ba << 0 << 0 << false;
    // The order of the keys is part of the check. QJsonObject would write its keys sorted, with
    // name before parentFolderId, so the body has to be written in a way that keeps this order.
    QTest::newRow("createFolder below the root")
        << u"createFolder"_s << dc + "CreateFolder" << QString()
        << R"({"parentFolderId":"fo 1","name":"Q3"})"_ba << 0 << 0 << false;
    // At the root the parent is left out and the company id is added after the name.
    QTest::newRow("createFolder at the root")
        << u"createFolderAtRoot"_s << dc + "CreateFolder" << QString()
        << R"({"name":"Q3","companyId":"00000000-0000-0000-0000-000000000000"})"_ba << 0 << 0 << false;
    QTest::newRow("upload") << u"upload"_s << dc + "Upload" << u"folderId=fo 1"_s << QByteArray() << 130
                            << 130 << false;
    QTest::newRow("upload to the root")
        << u"uploadToRoot"_s << dc + "Upload" << QString() << QByteArray() << 130 << 130 << false;
    QTest::newRow("replaceVersion") << u"replaceVersion"_s << dc + "ReplaceVersion" << u"fileId=f 1/x"_s
                                    << QByteArray() << 130 << 130 << false;
    QTest::newRow("restoreVersion") << u"restoreVersion"_s << dc + "RestoreVersion" << QString()
                                    << R"({"id":"v 3"})"_ba << 0 << 0 << false;
    // The repository adds the principal kind and isAllow itself; perform() supplies just the
    // scope, the user id and the level.
    QTest::newRow("grantPermission in its order")
        << u"grantPermission"_s << dc + "Permissions" << QString()
        << R"({"scopeKind":"Folder","scopeId":"fo 1","principalKind":"User","principalId":"u-7","isAllow":true,"permissionLevel":"Edit"})"_ba
        << 0 << 0 << false;
    QTest::newRow("revokePermission") << u"revokePermission"_s << dc + "Permissions/Revoke" << QString()
                                      << R"({"id":"g 1"})"_ba << 0 << 0 << false;
}

void DocCenterRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(int, receiveSeconds);
    QFETCH(int, sendSeconds);
    QFETCH(bool, bytes);
    const Endpoint e = endpointOf(op);
    // One answer serves all the operations here. Some may treat "x" as a wrong answer, which does
    // not matter, because the result of _outcome() is ignored and just the request is examined.
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return TestResponse::bytes("x", "text/plain"); });
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    // Checked before first() is called, which needs a list that is not empty.
    QCOMPARE(seen.size(), 1);
    const RecordedRequest& r = seen.first();
    QCOMPARE(r.method, e.method);
    QCOMPARE(r.rawPath, rawPath);
    QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
    // isNull() tells a row without a JSON body from one with a body, so the table must use
    // QByteArray() and not an empty literal. Such a request must then have parts exactly when its
    // content type is multipart.
    if (body.isNull()) {
        QVERIFY(r.parts.isEmpty() == !r.header("Content-Type").startsWith("multipart/form-data"));
    } else {
        QCOMPARE(r.body, body);
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
    }
    // The server's list is limited to one route; this count is taken on the client's side and
    // would also show a request sent elsewhere.
    QCOMPARE(_recorder->seen.size(), 1);
    const HttpRequest& sent = _recorder->seen.first();
    const auto client = _http->options();
    // A request without its own limit falls back to the client's. A table value of 130 is compared
    // as 130000 milliseconds, and 0 stands for the client's setting.
    QCOMPARE(sent.receiveTimeout.value_or(client.receiveTimeout).count(),
             receiveSeconds ? std::chrono::milliseconds(std::chrono::seconds(receiveSeconds)).count()
                            : client.receiveTimeout.count());
    // For sending, 0 is stricter than for receiving: the request must carry no send limit of its
    // own.
    QCOMPARE(sent.sendTimeout.has_value(), sendSeconds != 0);
    if (sendSeconds)
        QCOMPARE(sent.sendTimeout->count(),
                 std::chrono::milliseconds(std::chrono::seconds(sendSeconds)).count());
    // Byte responses are expected just for the downloads and the preview; the other operations
    // must not ask for them.
    QCOMPARE(sent.responseType == ResponseType::bytes, bytes);
}

void DocCenterRepositoryTest::multipartParts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("parts"); // name:fileName:type per part, in order
    // The type follows the extension of the given name, and the capital letters in .PDF make no
    // difference.
    QTest::newRow("upload names the type by extension")
        << u"upload"_s << u"files:Board pack.PDF:application/pdf"_s;
    QTest::newRow("upload without extension")
        << u"uploadToRoot"_s << u"files:notes:application/octet-stream"_s;
    // The first part is an ordinary form field, so its file name and type are empty and nothing
    // but colons follow the name. The order is fixed: the id comes before the file.
    QTest::newRow("replaceVersion: the id, then the file")
        << u"replaceVersion"_s
        << u"fileId::,file:budget.xlsx:application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
}

void DocCenterRepositoryTest::multipartParts()
{
    QFETCH(QString, op);
    QFETCH(QString, parts);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern, [](const RecordedRequest&) { return TestResponse::empty(204); });
    // A 204 gives the uploads an empty list and so empty text, while replaceVersion has no result
    // and ends in "ok".
    QCOMPARE(_outcome(op), op.startsWith("upload"_L1) ? QString() : u"ok"_s);
    const RecordedRequest r = _server->lastRequest(e.method, e.pattern);
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data"));
    QStringList seen;
    // The type is written just for parts with a file name. A form field may carry a type as well,
    // but the table does not depend on it.
    for (const MultipartPart& p : r.parts)
        seen.append(u"%1:%2:%3"_s.arg(p.name, p.fileName,
                                      QString::fromUtf8(p.fileName.isEmpty() ? "" : p.contentType)));
    QCOMPARE(seen.join(u','), parts);
    if (op == "replaceVersion"_L1) {
        // Inside a form part the id travels unchanged, blank and slash included; percent-encoding
        // belongs to the path.
        QCOMPARE(r.parts.at(0).body, kFileId.toUtf8());
        QCOMPARE(r.parts.at(1).body, "PK.."_ba);
    }
}

void DocCenterRepositoryTest::longServerMessages_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // The border lies between these rows: 400 characters pass unchanged, while 401 are cut to 400
    // plus U+2026, so the cut text is again 401 characters long.
    QTest::newRow("400 characters whole") << 400 << QString(400, u'a');
    QTest::newRow("401 cut with an ellipsis") << 401 << QString(400, u'a') + QChar(0x2026);
}

void DocCenterRepositoryTest::longServerMessages()
{
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QByteArray text = QByteArray(length, 'a');
    // The preview is used because it shows the server's plain text as the error, which makes the
    // length easy to follow.
    _server->route("GET", endpointOf(u"preview"_s).pattern,
                   [&](const RecordedRequest&) { return TestResponse::text(text, 404); });
    QCOMPARE(_outcome(u"preview"_s), u"error: "_s + expected);
}

// A connection that breaks gives no status and no text, so the client's failure must come through
// unchanged for reads, previews and writes alike.
void DocCenterRepositoryTest::clientFailures_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::newRow("contents") << u"contents"_s << u"client error: connectionError"_s;
    QTest::newRow("preview passes the failure on") << u"preview"_s << u"client error: connectionError"_s;
    QTest::newRow("write") << u"deleteFile"_s << u"client error: connectionError"_s;
    QTest::newRow("grant") << u"grantPermission"_s << u"client error: connectionError"_s;
}

void DocCenterRepositoryTest::clientFailures()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    QCOMPARE(_outcome(op), expected);
}

// Expected log lines in order, without their common prefix. The two blanks between the event and
// its details are part of the text.
void DocCenterRepositoryTest::diagnostics_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status"); // 0: the connection drops
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("preview ok") << u"preview"_s << 200 << "bytes:%PDF"_ba
                                << QStringList{u"preview.get  file=f 1/x"_s,
                                               u"preview.ok  file=f 1/x bytes=4"_s};
    QTest::newRow("preview bad") << u"preview"_s << 415 << "text:Nope"_ba
                                 << QStringList{u"preview.get  file=f 1/x"_s,
                                                u"preview.bad  file=f 1/x status=415 bytes=4 body=Nope"_s};
    // An empty 200 is logged as bad, in line with the error it causes, and (none) stands for the
    // missing text.
    QTest::newRow("preview bad without message")
        << u"preview"_s << 200 << QByteArray()
        << QStringList{u"preview.get  file=f 1/x"_s,
                       u"preview.bad  file=f 1/x status=200 bytes=0 body=(none)"_s};
    // A failure raised by the client gets the ending .dio and adds its type and message. The
    // server's text is still logged, although the client had already rejected the answer.
    QTest::newRow("preview client error")
        << u"preview"_s << 502 << "text:Gateway down"_ba
        << QStringList{
               u"preview.get  file=f 1/x"_s,
               u"preview.dio  file=f 1/x type=badResponse status=502 body=Gateway down msg=The server answered with status 502."_s};
    QTest::newRow("users ok") << u"activeUsers"_s << 200 << R"([{"id":"a"},{"id":"b"}])"_ba
                              << QStringList{u"users.get"_s, u"users.ok  n=2"_s};
    // n counts the entries when the answer itself is a list. An object gives -1, even though the
    // repository can read users from items.
    QTest::newRow("users ok not a list") << u"activeUsers"_s << 200 << R"({"items":[]})"_ba
                                         << QStringList{u"users.get"_s, u"users.ok  n=-1"_s};
    // The log uses the title when there is no message, whereas a failed write does not show the
    // title to the user.
    QTest::newRow("users bad") << u"activeUsers"_s << 404 << R"({"title":"Missing"})"_ba
                               << QStringList{u"users.get"_s, u"users.bad  status=404 body=Missing"_s};
    QTest::newRow("grants bad") << u"permissions"_s << 401 << QByteArray()
                                << QStringList{u"acl.get  File/f 1/x"_s,
                                               u"acl.get.bad  status=401 body=(none)"_s};
    QTest::newRow("grants fine") << u"permissions"_s << 200 << "[]"_ba
                                 << QStringList{u"acl.get  File/f 1/x"_s};
    QTest::newRow("grant bad") << u"grantPermission"_s << 409 << R"({"message":"Dup"})"_ba
                               << QStringList{u"acl.grant  Folder/fo 1 user=u-7 lvl=Edit"_s,
                                              u"acl.grant.bad  status=409 body=Dup"_s};
    // Without an answer the status stays empty. <message> is replaced in diagnostics() by the text
    // of the exception that was caught, because it is known just at run time.
    QTest::newRow("grant dropped") << u"grantPermission"_s << 0 << QByteArray()
                                   << QStringList{u"acl.grant  Folder/fo 1 user=u-7 lvl=Edit"_s,
                                                  u"acl.grant.dio  status= body=(none) msg=<message>"_s};
    // A failed revoke leaves no second line, unlike a failed grant.
    QTest::newRow("revoke") << u"revokePermission"_s << 404 << QByteArray()
                            << QStringList{u"acl.revoke  id=g 1"_s};
    QTest::newRow("replace bad") << u"replaceVersion"_s << 400 << "text:Too big"_ba
                                 << QStringList{u"version.replace  file=f 1/x name=budget.xlsx bytes=4"_s,
                                                u"version.replace.bad  status=400 body=Too big"_s};
    QTest::newRow("replace fine") << u"replaceVersion"_s << 204 << QByteArray()
                                  << QStringList{u"version.replace  file=f 1/x name=budget.xlsx bytes=4"_s};
    QTest::newRow("plain writes write nothing") << u"deleteFile"_s << 400 << QByteArray() << QStringList{};
}

void DocCenterRepositoryTest::diagnostics()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, lines);
    const Endpoint e = endpointOf(op);
    if (status == 0)
        _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    else
        _server->route(e.method, e.pattern,
                       [&](const RecordedRequest&) { return tableAnswer(status, body); });
    // Calls perform() directly instead of _outcome(), because the message of the client's
    // exception is needed and the one-line result names just its kind.
    DocCenterRepository repo(_http);
    QString clientMessage;
    // Many rows fail on purpose. The client's message is kept for the comparison and other
    // exceptions are dropped, since this test judges the log alone.
    try {
        testing::waitTask(perform(&repo, op, _downloadUrl));
    } catch (const HttpClientException& ex) {
        clientMessage = ex.message();
    } catch (...) {
    }
    QStringList seen;
    for (const QString& line : DiagLog::instance().lines()) {
        // Other parts of the program write to the same log, so lines without the document prefix
        // are skipped. The prefix is seven characters long, five for "[doc]" and two blanks.
        // Trimming removes the blanks that an event without details may leave at its end.
        const qsizetype at = line.indexOf("[doc]  "_L1);
        if (at >= 0)
            seen.append(line.mid(at + 7).trimmed());
    }
    // lines is a local copy of the row, so it can be changed here. Rows without the placeholder
    // stay as they are.
    lines.replaceInStrings(u"<message>"_s, clientMessage);
    QCOMPARE(seen, lines);
}

// Relative paths and whole addresses on the server are fetched, while other schemes are refused
// with a message that has no status, because there was no answer.
void DocCenterRepositoryTest::downloadOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << u"/files/report.pdf"_s << u"bytes=%PDF"_s;
    // The server's address is known just at run time, so the row holds a placeholder for it.
    QTest::newRow("whole address") << u"<base>/files/report.pdf"_s << u"bytes=%PDF"_s;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << u"error: Failed to download file."_s;
    QTest::newRow("data address") << u"data:text/plain,hello"_s << u"error: Failed to download file."_s;
    QTest::newRow("other scheme") << u"ftp://127.0.0.1/x"_s << u"error: Failed to download file."_s;
}

void DocCenterRepositoryTest::downloadOnlyFromTheWeb()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    _server->route("GET", u"/files/{name}"_s,
                   [](const RecordedRequest&) { return tableAnswer(200, "bytes:%PDF"); });
    // Must come before _outcome(), which passes the member on to perform().
    _downloadUrl = url.replace(u"<base>"_s, _server->baseUrl().toString());
    QCOMPARE(_outcome(u"download"_s), expected);
    // The message alone would not show whether something was sent. The count proves that a refused
    // address causes no request.
    QCOMPARE(_recorder->seen.size(), expected.startsWith("bytes"_L1) ? 1 : 0);
}

void DocCenterRepositoryTest::previewWaitsForTheConversion()
{
    const Endpoint e = endpointOf(u"preview"_s);
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return tableAnswer(200, "bytes:%PDF"); });
    // The route above would answer at once; this fault on the same endpoint holds the answer back,
    // so the request can end just by running out of time.
    _server->setFault(e.method, e.pattern, RouteFault::neverAnswer());
    // Shared by the test and the coroutine. If a check below fails and the test returns early, the
    // coroutine can still write its result into valid memory.
    auto outcome = std::make_shared<std::optional<QString>>();
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine, whereas captures would belong to the lambda object.
    auto run = [](DocCenterRepositoryTest* self,
                  std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<> {
        // The repository lives inside the coroutine, so it exists for as long as the request is
        // waiting.
        DocCenterRepository repo(self->_http);
        try {
            co_await repo.preview(kFileId);
            *out = u"bytes"_s;
        } catch (const HttpClientException& ex) {
            *out = httpErrorKindName(ex.kind());
        }
    };
    // A QCoro task starts running when it is called, so the request is on its way before the next
    // line waits for it.
    auto task = run(this, outcome);
    // The clock may move just after the request has arrived. Advanced earlier, the time could pass
    // before the limit had started to count.
    QVERIFY(_server->waitForRequest(e.method, e.pattern));
    QTest::qWait(50);
    // Past the client's own 30 seconds the conversion is still awaited...
    _clock->advance(std::chrono::seconds(60));
    // Lets the event loop run, so that a limit that has already passed would show up. Without it
    // the next check could succeed merely because nothing had been processed yet.
    QTest::qWait(50);
    QVERIFY(!outcome->has_value());
    // ...until 130 seconds have gone.
    _clock->advance(std::chrono::seconds(71));
    // 60 and 71 seconds make 131, just over the limit of 130. The macro keeps the event loop going
    // until the result appears or its own waiting time is over.
    QTRY_VERIFY(outcome->has_value());
    // The kind matters: a lost connection would also fill the result, but it would not show that
    // the receive limit ended the wait.
    QCOMPARE(**outcome, u"receiveTimeout"_s);
}

// An application object without a GUI is enough here; its event loop drives the network calls and
// the coroutines.
QTEST_GUILESS_MAIN(DocCenterRepositoryTest)
#include "tst_doc_center_repository.moc"
