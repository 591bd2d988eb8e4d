/*
 * Runs the document repository over HTTP against a demo server and checks what comes back. The
 * server, client and repository are rebuilt before each test function and each data row, so a test
 * relies on the seeded ids and not on what another test did. Repository calls return coroutine
 * tasks, which waitTask turns into plain results or exceptions. Within a write test the steps
 * build on one another, so their order matters.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "features/documents/doc_center_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Gives one string per item in list order, so a comparison with a QStringList checks order and
// count as well as values.
template <class T, class F> QStringList collect(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out;
}

// Folders come first, in brackets, so a folder "Forecasts" yields "[Forecasts]" and cannot be
// mistaken for a file with the same name.
QStringList names(const DocContents& c)
{
    QStringList out = collect(c.folders, [](const DocFolder& f) { return u"["_s + f.name + u"]"_s; });
    out += collect(c.files, [](const DocFile& f) { return f.name; });
    return out;
}

// Uploads are sent from disk.
QString fileToUpload(const QString& name, const QByteArray& bytes)
{
    // Static, so the directory outlives this call and the returned path stays valid until the
    // process ends. Reusing a name overwrites the earlier file.
    static QTemporaryDir folder;
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // The path is copied out before the QFile destructor closes the file and flushes its buffer,
    // so the bytes are written before the caller uploads them.
    return file.fileName();
}

} // namespace

class DocumentsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void libraryFollowsTheSelectedCompany();
    void everyKindOfPreview_data();
    void everyKindOfPreview();
    void writesChangeTheTree();
    void versionsAndAccessChange();

private:
    QString _refusal(QCoro::Task<> task);

    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<DocCenterRepository> _repo;
};

void DocumentsDemoDataTest::init()
{
    // Must come first: the base URL and the bearer token below are both read from the running
    // server.
    _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().at(0).token.toUtf8()});
    // Selects the company whose library the tests expect; the root folder checks depend on it.
    options.headers.append({QByteArray("X-Company-Id"), QByteArray("co-northwind")});
    _http = HttpClient::create(options);
    _repo = std::make_unique<DocCenterRepository>(_http);
}

void DocumentsDemoDataTest::cleanup()
{
    // Torn down in reverse order of construction, so the client is released before the server it
    // talks to.
    _repo.reset();
    _http.reset();
    _demo.reset();
}

// Turns a refusal into its message for comparison. Success gives "accepted", so a call that
// wrongly goes through shows up as a readable mismatch. Other exceptions are not caught here and
// fail the test.
QString DocumentsDemoDataTest::_refusal(QCoro::Task<> task)
{
    try {
        testing::waitTask(std::move(task));
    } catch (const ServerRefusal& e) {
        return e.text();
    }
    return u"accepted"_s;
}

void DocumentsDemoDataTest::libraryFollowsTheSelectedCompany()
{
    const QStringList root = names(testing::waitTask(_repo->contents()));
    QVERIFY2(root.contains(u"[Board of Directors]"_s), qPrintable(root.join(u',')));
    QVERIFY(root.contains(u"[Group Policies]"_s)); // shared with every company
    QVERIFY(!root.contains(u"[Fleet Board]"_s));
    // Three levels deep, with files of every kind the preview shows.
    const DocContents december = testing::waitTask(_repo->contents(u"fo-board-2026-dec"_s));
    QCOMPARE(collect(december.files, [](const DocFile& f) { return f.ext(); }),
             (QStringList{u"pdf"_s, u"docx"_s, u"csv"_s}));
    const DocContents board = testing::waitTask(_repo->contents(u"fo-board"_s));
    QCOMPARE(board.folders.first().childFolderCount, 2);
    // Files with and without access flags.
    const DocContents resolutions = testing::waitTask(_repo->contents(u"fo-board-resolutions"_s));
    QVERIFY(!resolutions.files.first().hasAclFlags);
    QVERIFY(december.files.first().hasAclFlags);
}

void DocumentsDemoDataTest::everyKindOfPreview_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("pdf") << u"fi-dec-pack"_s << "%PDF"_ba;
    QTest::newRow("docx converted") << u"fi-dec-minutes"_s << "%PDF"_ba;
    QTest::newRow("xlsx converted") << u"fi-budget"_s << "%PDF"_ba;
    QTest::newRow("csv as text") << u"fi-dec-attendance"_s << "Name,Role"_ba;
    QTest::newRow("txt") << u"fi-budget-notes"_s << "Budget 2027"_ba;
    QTest::newRow("png") << u"fi-audit-logo"_s << "\x89PNG"_ba;
    QTest::newRow("an earlier version") << u"fi-dec-pack-v1"_s << "%PDF"_ba;
    // The empty prefix marks a row whose preview must be refused. It needs its own branch in the
    // test, because startsWith() is true for an empty prefix whatever the bytes are.
    QTest::newRow("zip cannot be shown") << u"fi-budget-archive"_s << QByteArray();
}

void DocumentsDemoDataTest::everyKindOfPreview()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, starts);
    if (starts.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(PreviewNotSupported, testing::waitTask(_repo->preview(id)));
        // A file without a preview can still be downloaded; "PK" is the signature that opens a
        // zip.
        QVERIFY(testing::waitTask(_repo->downloadFileById(id)).startsWith("PK"));
        return;
    }
    QVERIFY(testing::waitTask(_repo->preview(id)).startsWith(starts));
}

void DocumentsDemoDataTest::writesChangeTheTree()
{
    const QString made = testing::waitTask(_repo->createFolder(u"fo-finance"_s, u"Forecasts"_s));
    QVERIFY(!made.isEmpty());
    QVERIFY(names(testing::waitTask(_repo->contents(u"fo-finance"_s))).contains(u"[Forecasts]"_s));
    testing::waitTask(_repo->renameFolder(made, u"Forecasts 2027"_s));
    // A null parent id moves the folder to the top level, where contents() without an id then
    // finds it.
    testing::waitTask(_repo->moveFolder(made, QString()));
    QVERIFY(names(testing::waitTask(_repo->contents())).contains(u"[Forecasts 2027]"_s));
    // The target lies beneath the folder being moved, so accepting this would detach the branch
    // into a cycle.
    QCOMPARE(_refusal(_repo->moveFolder(u"fo-board"_s, u"fo-board-2026-dec"_s)),
             u"A folder cannot be moved into itself."_s);

    // The copy gets an id of its own, while the moved file keeps "fi-budget", which the following
    // calls go on using.
    testing::waitTask(_repo->copyFile(u"fi-budget-notes"_s, made));
    testing::waitTask(_repo->moveFile(u"fi-budget"_s, made));
    testing::waitTask(_repo->renameFile(u"fi-budget"_s, u"Budget 2027 — final"_s));
    testing::waitTask(_repo->changeStatus(u"fi-budget"_s, u"Approved"_s));
    const DocContents moved = testing::waitTask(_repo->contents(made));
    // The moved file is listed first although it arrived after the copy. The lines below rely on
    // this: first() is the moved file and last() is the copy.
    QCOMPARE(names(moved), (QStringList{u"Budget 2027 — final"_s, u"Budget assumptions"_s}));
    QCOMPARE(moved.files.first().status, u"Approved"_s);

    QCOMPARE(_refusal(_repo->deleteFolder(made)), u"The folder is not empty."_s);
    // Both files have to go before the same deleteFolder call that was just refused can succeed.
    testing::waitTask(_repo->deleteFile(moved.files.last().id));
    testing::waitTask(_repo->deleteFile(u"fi-budget"_s));
    testing::waitTask(_repo->deleteFolder(made));
    QVERIFY(!names(testing::waitTask(_repo->contents())).contains(u"[Forecasts 2027]"_s));

    const QList<DocFile> uploaded = testing::waitTask(_repo->upload(
        u"fo-audit"_s, u"Findings.txt"_s, fileToUpload(u"Findings.txt"_s, "Three findings."_ba)));
    // QCOMPARE leaves the function on a mismatch, so first() below is never called on an empty
    // list.
    QCOMPARE(uploaded.size(), 1);
    QCOMPARE(testing::waitTask(_repo->preview(uploaded.first().id)), "Three findings."_ba);
    // The listed name drops the extension: "Findings.txt" appears as "Findings".
    QVERIFY(names(testing::waitTask(_repo->contents(u"fo-audit"_s))).contains(u"Findings"_s));
}

void DocumentsDemoDataTest::versionsAndAccessChange()
{
    const QString file = u"fi-dec-pack"_s;
    testing::waitTask(
        _repo->replaceVersion(file, u"pack.pdf"_s, fileToUpload(u"pack.pdf"_s, "%PDF-1.7 new"_ba)));
    QList<DocVersion> versions = testing::waitTask(_repo->versions(file));
    // The list starts with the newest version, here the one just uploaded.
    QCOMPARE(versions.first().versionNumber, 4);
    QVERIFY(versions.first().isCurrent);
    QCOMPARE(testing::waitTask(_repo->preview(file)), "%PDF-1.7 new"_ba);

    // Takes the id of a version, not of the file.
    testing::waitTask(_repo->restoreVersion(u"fi-dec-pack-v2"_s));
    versions = testing::waitTask(_repo->versions(file));
    // Versions that are not current contribute empty strings, so the joined text equals one id
    // only if exactly one version is current. Two current ones would run their ids together and
    // fail.
    QCOMPARE(
        collect(versions, [](const DocVersion& v) { return v.isCurrent ? v.id : QString(); }).join(QString()),
        u"fi-dec-pack-v2"_s);
    QCOMPARE(versions.first().status, u"Archived"_s);

    const QString sofia = u"c3e85f10-7a24-4b96-b1d7-5e0a9c6f2d03"_s;
    const QString omar = u"7a41d0c2-9e35-4f17-a6b8-3d2c5e8f1a04"_s;
    testing::waitTask(_repo->grantPermission(u"File"_s, file, omar, u"Edit"_s));
    testing::waitTask(_repo->grantPermission(u"File"_s, file, sofia, u"Delete"_s));
    QList<DocAcl> grants = testing::waitTask(_repo->permissions(u"File"_s, file));
    // Each grant is reduced to the first four characters of the principal id plus the level, for
    // example "7a41:Edit".
    QCOMPARE(
        collect(grants, [](const DocAcl& g) { return g.principalId.left(4) + u':' + g.permissionLevel; }),
        (QStringList{u"0b9d:View"_s, u"c3e8:Delete"_s, u"4b0e:Delete"_s, u"7a41:Edit"_s}));
    // Revoking goes by the id of the grant, not of the principal, and leaves three of the four.
    testing::waitTask(_repo->revokePermission(grants.first().id));
    grants = testing::waitTask(_repo->permissions(u"File"_s, file));
    QCOMPARE(grants.size(), 3);
    testing::waitTask(_repo->grantPermission(u"Folder"_s, u"fo-finance"_s, omar, u"View"_s));
    QCOMPARE(testing::waitTask(_repo->permissions(u"Folder"_s, u"fo-finance"_s)).size(), 1);

    // The trail is requested by file id or by folder id, with the other argument left null.
    const QList<DocAudit> trail = testing::waitTask(_repo->auditTrail(file, QString()));
    QCOMPARE(trail.first().actionName, u"GrantAccess"_s);
    QVERIFY(collect(trail, [](const DocAudit& a) { return a.actionName; }).contains(u"RestoreVersion"_s));
    QVERIFY(testing::waitTask(_repo->auditTrail(QString(), u"fo-board"_s)).size() >= 2);
    QVERIFY(!testing::waitTask(_repo->activeUsers()).isEmpty());
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DocumentsDemoDataTest)
#include "tst_documents_demo_data.moc"
