/*
 * Exercises the document half of OfflineStore and checks each result from several sides: the
 * store's own answers, the rows read through RawDb, and the files under the scope folder. A test
 * makes a store with _newStore, writes through _save and then damages, deletes or lists what was
 * stored. Tests with a _data partner run once for each row that partner adds. The crash test
 * starts this same executable a second time, so main serves both as test runner and as the child
 * that kills itself in the middle of a save.
 */
#include "core/offline/durable_file.h"
#include "core/offline/offline_store.h"
#include "core/util/clock.h"
#include "offline_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <functional>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;
namespace k = quorvel::secure_keys;

namespace {

// Marks a process started by the crash test. main looks for it as the first argument and expects
// the folder, the keyring service and the step number after it, in that order.
constexpr auto kChildSave = "--child-save-and-crash";

// The header adds 9 bytes to the given size, so pdfOf('a', 4000) is 4009 bytes long. Its "%PDF"
// start is what the sealing test looks for in the file on disk.
QByteArray pdfOf(char fill, int size)
{
    return QByteArray("%PDF-1.7\n") + QByteArray(size, fill);
}

} // namespace

// Documents kept for offline reading: sealed files under the store's "files" folder and their rows, on
// real files in a temporary folder, sealed with the real OS keyring.
class OfflineDocumentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before and cleanup after each test function, and again for each data row,
    // so no row sees files or rows left by another.
    void init();
    void cleanup();

    void savedDocumentIsSealedOnDiskAndReadBack();
    void savingAgainReplacesInPlace();
    // Qt Test finds the data for a test by this name plus "_data", so the two must be renamed
    // together.
    void unreadableDocumentsGiveNothing_data();
    void unreadableDocumentsGiveNothing();
    void preferredPack_data();
    void preferredPack();
    void downloadedMeetingsNewestFirstWithTotals();
    void deletingADownloadRemovesRowsAndFolder();
    void pathLikeIdsAreRefusedBeforeAnyEffect_data();
    void pathLikeIdsAreRefusedBeforeAnyEffect();
    void crashDuringSaveLeavesOldOrNewDocument_data();
    void crashDuringSaveLeavesOldOrNewDocument();

private:
    // May be called again in the same test once the earlier store is gone. The crash test does
    // this to look at the files as a restarted program would.
    std::unique_ptr<OfflineStore> _newStore() { return _f.newStore(); }
    // Correct as long as the store stays in its default scope. No test in this class calls
    // configure, which would move the files to another folder.
    QString _files() const { return _f.defaultScope() + QStringLiteral("/files"); }
    // Leaving out the session passes a null string, which the store files under "default".
    void _save(OfflineStore& store, const QByteArray& bytes, const QString& doc, const QString& name,
               const QString& meeting, const QString& session = {});

    OfflineStoreFixture _f;
};

void OfflineDocumentsTest::init()
{
    // The clock starts at a fixed moment because savedDocumentIsSealedOnDiskAndReadBack compares
    // downloaded_utc with this exact time.
    _f.setUp(QDateTime(QDate(2024, 5, 2), QTime(7, 30), Qt::UTC));
}

void OfflineDocumentsTest::cleanup()
{
    _f.tearDown();
}

void OfflineDocumentsTest::_save(OfflineStore& store, const QByteArray& bytes, const QString& doc,
                                 const QString& name, const QString& meeting, const QString& session)
{
    // Waits for the save to end, so callers can look at the disk at once. The document id comes
    // before the meeting here, while the reading methods take meeting, session, document. All are
    // strings, so a swapped pair would still compile.
    waitTask(store.saveDocumentBytes(bytes, doc, name, meeting, session));
}

void OfflineDocumentsTest::savedDocumentIsSealedOnDiskAndReadBack()
{
    auto store = _newStore();
    const QByteArray pdf = pdfOf('a', 4000);
    // A session of two blanks must end up as "default", both in the folder name and in the row.
    // The long dash in the file name checks that non-ASCII text survives sealing and reading back.
    _save(*store, pdf, QStringLiteral("doc-1"), QStringLiteral("Board — agenda pack.pdf"),
          QStringLiteral("m1"), QStringLiteral("  "));

    const QString file = _files() + QStringLiteral("/m1/default/doc-1.bin");
    QFile onDisk(file);
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    const QByteArray sealed = onDisk.readAll();
    // The sealed file is 28 bytes longer than the document: 4009 bytes become 4037. A change to
    // the sealed format that alters this difference fails here.
    QCOMPARE(sealed.size(), pdf.size() + 28);
    QVERIFY(!sealed.contains("%PDF"));
    QCOMPARE(QFile::exists(DurableFile::temporaryPath(file)), false);

    RawDb raw(_f.dbPath());
    // byte_size holds the size of the plain document, 4009, not of the sealed file. relative_path
    // starts below the files folder, so the row does not depend on where that folder lies.
    QCOMPARE(raw.rows(QStringLiteral("SELECT meeting_id, session_key, document_archive_id, relative_path, "
                                     "byte_size, downloaded_utc FROM offline_documents")),
             QStringList{QStringLiteral("m1|default|doc-1|m1/default/doc-1.bin|%1|2024-05-02T07:30:00.000Z")
                             .arg(pdf.size())});
    // The file name tells what the document is: it is sealed like the document.
    QVERIFY(!raw.value(QStringLiteral("SELECT file_name FROM offline_documents")).contains(u"agenda"));

    // From here on the default session is asked for in three ways, as no value, as an empty string
    // and as "default". All three must reach the document saved with a blank session.
    QCOMPARE(
        waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("doc-1"))),
        std::optional<QByteArray>(pdf));
    const QList<OfflineCachedDocument> listed =
        waitTask(store->listDocuments(QStringLiteral("m1"), QString()));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().byteSize, pdf.size());
    QCOMPARE(listed.first().fileName, QStringLiteral("Board — agenda pack.pdf"));
    QCOMPARE(listed.first().sessionKey, QStringLiteral("default"));
    QCOMPARE(waitTask(store->downloadedDocCount(QStringLiteral("m1"), QStringLiteral("default"))), 1);
    QCOMPARE(waitTask(store->isMeetingDownloaded(QStringLiteral("m1"), std::nullopt)), true);
    // The same meeting under a session that holds no document does not count as downloaded, so the
    // answer is given per session and not per meeting.
    QCOMPARE(waitTask(store->isMeetingDownloaded(QStringLiteral("m1"), QStringLiteral("day-2"))), false);
}

void OfflineDocumentsTest::savingAgainReplacesInPlace()
{
    auto store = _newStore();
    _save(*store, pdfOf('a', 100), QStringLiteral("d"), QStringLiteral("old.pdf"), QStringLiteral("m1"));
    _f.clock->advance(1h);
    // Meeting, session and document id are unchanged, so row and file must be replaced, not added.
    // The new document is shorter, 59 bytes after 109, so a tail left over from the old file would
    // spoil the read below.
    _save(*store, pdfOf('b', 50), QStringLiteral("d"), QStringLiteral("new.pdf"), QStringLiteral("m1"));
    const QList<OfflineCachedDocument> listed = waitTask(store->documentsForMeeting(QStringLiteral("m1")));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().fileName, QStringLiteral("new.pdf"));
    QCOMPARE(listed.first().byteSize, pdfOf('b', 50).size());
    QCOMPARE(waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("d"))),
             std::optional<QByteArray>(pdfOf('b', 50)));
}

void OfflineDocumentsTest::unreadableDocumentsGiveNothing_data()
{
    // The word chosen here selects the branch of the test that does the damage. An unknown word
    // would fall into the last branch, the one for the folder.
    QTest::addColumn<QString>("damage");
    QTest::newRow("no row") << "row";
    QTest::newRow("file missing") << "remove";
    QTest::newRow("one byte flipped") << "flip";
    QTest::newRow("file cut short") << "truncate";
    QTest::newRow("a folder where the file was") << "folder";
}

// Saves one good document, spoils either its row or its file, and expects both ways of reading to
// return no value. An exception from either would fail the test as well.
void OfflineDocumentsTest::unreadableDocumentsGiveNothing()
{
    QFETCH(QString, damage);
    auto store = _newStore();
    _save(*store, pdfOf('a', 300), QStringLiteral("d"), QStringLiteral("Pack.pdf"), QStringLiteral("m1"));
    const QString file = _files() + QStringLiteral("/m1/default/d.bin");
    QFile f(file);
    if (damage == QLatin1String("row")) {
        // The sealed file stays intact here, so the empty result shows that a file without its row
        // is not handed out.
        RawDb(_f.dbPath()).exec(QStringLiteral("DELETE FROM offline_documents"));
    } else if (damage == QLatin1String("remove")) {
        QVERIFY(f.remove());
    } else if (damage == QLatin1String("flip")) {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Changes one bit well inside the sealed file, which is 309 + 28 = 337 bytes long. The
        // length stays the same, so the damage can be noticed from the content alone.
        bytes[100] = char(bytes[100] ^ 0x20);
        // readAll has left the position at the end. Without going back, the changed bytes would be
        // appended after the intact ones.
        f.seek(0);
        f.write(bytes);
        f.close();
    } else if (damage == QLatin1String("truncate")) {
        // 20 bytes is less than the 28 that sealing adds, so what is left is too short even for an
        // empty document.
        QVERIFY(f.resize(20));
    } else {
        // The file has to go first, since mkpath cannot create a folder where a file of that name
        // exists. Afterwards the path exists but cannot be read as a file.
        QVERIFY(f.remove());
        QVERIFY(QDir().mkpath(file));
    }
    QCOMPARE(waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("d"))),
             std::nullopt);
    // "d" is the meeting's one document, so the search for a preferred pack has nothing to fall
    // back on and must come back empty too.
    QCOMPARE(waitTask(store->getPreferredPackBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("d"))),
             std::nullopt);
}

void OfflineDocumentsTest::preferredPack_data()
{
    // Documents are "id:file name:size:session[:broken]"; the expected result is the id whose bytes come
    // back.
    QTest::addColumn<QStringList>("documents");
    // The spec is split at each colon, so a file name must not contain one.
    // "big:Minutes.pdf:9000:" gives four parts with an empty session, and a fifth part of any text
    // marks the document as broken.
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("expected"); // empty: nothing

    // The name outranks the size: 500 bytes called a pack win against 9000 bytes of minutes. Size
    // decides between documents whose names rank alike, as the later rows show.
    QTest::newRow("a pack-like name beats a larger file")
        << QStringList{"big:Minutes.pdf:9000:", "pack:Board — agenda pack.pdf:500:"} << ""
        << ""
        << "pack";
    QTest::newRow("pack-like words are matched in any case")
        << QStringList{"big:Minutes.pdf:9000:", "rev:Q3 REVIEW.pdf:500:"} << ""
        << ""
        << "rev";
    QTest::newRow("among pack-like names the larger one")
        << QStringList{"small:agenda.pdf:100:", "large:pack.pdf:800:"} << ""
        << ""
        << "large";
    QTest::newRow("among other names the larger one")
        << QStringList{"small:a.pdf:100:", "large:b.pdf:800:"} << ""
        << ""
        << "large";
    // The requested id outranks the name rule. Without it "pack" would win here, as it does in the
    // first row.
    QTest::newRow("the preferred document when it is stored")
        << QStringList{"big:Minutes.pdf:9000:", "pack:agenda pack.pdf:500:"} << ""
        << "big"
        << "big";
    QTest::newRow("a preferred id that is not stored falls back")
        << QStringList{"pack:agenda pack.pdf:500:"} << ""
        << "gone"
        << "pack";
    // The broken document keeps its row, so it still ranks first by name. The store has to try it,
    // fail to open it and go on to the next candidate.
    QTest::newRow("an unreadable best candidate gives way to the next")
        << QStringList{"pack:agenda pack.pdf:500::broken", "other:notes.pdf:100:"} << ""
        << ""
        << "other";
    // d2 is smaller and has no pack-like name, so it can win through its session alone.
    QTest::newRow("the requested session first")
        << QStringList{"d1:agenda pack.pdf:900:day-1", "d2:minutes.pdf:100:day-2"} << "day-2"
        << ""
        << "d2";
    QTest::newRow("other sessions of the meeting when the session has none")
        << QStringList{"d1:agenda pack.pdf:900:day-1"} << "day-3"
        << ""
        << "d1";
    QTest::newRow("nothing readable gives nothing") << QStringList{"pack:agenda pack.pdf:500::broken"} << ""
                                                    << ""
                                                    << "";
    QTest::newRow("no documents give nothing") << QStringList() << ""
                                               << ""
                                               << "";
}

// Each document's content starts with its own id, so the bytes that come back tell which candidate
// was chosen.
void OfflineDocumentsTest::preferredPack()
{
    QFETCH(QStringList, documents);
    QFETCH(QString, session);
    QFETCH(QString, preferred);
    QFETCH(QString, expected);
    auto store = _newStore();
    for (const QString& spec : documents) {
        const QStringList p = spec.split(QLatin1Char(':'));
        const QString id = p[0];
        // The content names the document, padded to its declared size.
        QByteArray bytes = id.toUtf8();
        // Fills up to the declared size: "pack" with size 500 becomes 4 letters and 496 dots. The
        // declared size must not be smaller than the id is long.
        bytes.append(QByteArray(p[2].toInt() - bytes.size(), '.'));
        _save(*store, bytes, id, p[1], QStringLiteral("m1"), p[3]);
        if (p.size() > 4) {
            // Spoils the file after the save, so the row with its name and size stays. normSession
            // turns the empty session into the folder name the store used. The file is closed when
            // f goes out of scope, before anything is read.
            QFile f(_files() + QStringLiteral("/m1/%1/%2.bin").arg(OfflineStore::normSession(p[3]), id));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("garbage that is no sealed blob at all");
        }
    }
    // Another meeting's documents are never candidates.
    _save(*store, "foreign", QStringLiteral("x"), QStringLiteral("agenda pack.pdf"), QStringLiteral("m2"));

    const std::optional<QByteArray> bytes =
        waitTask(store->getPreferredPackBytes(QStringLiteral("m1"), session, preferred));
    // An empty expected id stands for no result, so no document in the rows may have an empty id.
    if (expected.isEmpty()) {
        QCOMPARE(bytes, std::nullopt);
        return;
    }
    QVERIFY(bytes);
    // The dot after the id keeps an id from matching a longer one that begins the same way, as
    // "d1" would match "d10". The second half covers content that needed no padding. A failure
    // prints the first 20 bytes received.
    QVERIFY2(bytes->startsWith(expected.toUtf8() + '.') || *bytes == expected.toUtf8(),
             bytes->left(20).constData());
}

void OfflineDocumentsTest::downloadedMeetingsNewestFirstWithTotals()
{
    auto store = _newStore();
    const QDateTime meetingDate(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    _save(*store, QByteArray(1000, 'a'), QStringLiteral("d1"), QStringLiteral("a.pdf"), QStringLiteral("m1"));
    _save(*store, QByteArray(234, 'b'), QStringLiteral("d2"), QStringLiteral("b.pdf"), QStringLiteral("m1"));
    // Documents and the meeting's own row are written by separate calls. The list below joins
    // them: this row gives title and date, the saved documents give count and total.
    waitTask(store->upsertMeetingDownload(QStringLiteral("d1"), meetingDate, QStringLiteral("m1"),
                                          QStringLiteral("Audit committee")));
    // Keeps the two download times apart. With equal times the newest-first order below would not
    // be determined.
    _f.clock->advance(1min);
    waitTask(store->upsertMeetingDownload(QString(), std::nullopt, QStringLiteral("m2"), QString()));

    const QList<OfflineMeetingDownload> meetings = waitTask(store->listDownloadedMeetings());
    QCOMPARE(meetings.size(), 2);
    QCOMPARE(meetings[0].meetingId, QStringLiteral("m2")); // downloaded last
    QCOMPARE(meetings[0].documentCount, 0);
    QCOMPARE(meetings[0].totalBytes, 0);
    QCOMPARE(meetings[0].meetingDateUtc, std::nullopt);
    // m2 is listed because it has a meeting row, yet it does not count as downloaded because it
    // has no document.
    QCOMPARE(waitTask(store->isMeetingDownloaded(QStringLiteral("m2"), std::nullopt)), false);
    QCOMPARE(meetings[1].title, QStringLiteral("Audit committee"));
    QCOMPARE(meetings[1].sessionKey, QStringLiteral("default"));
    QCOMPARE(meetings[1].documentCount, 2);
    // Sum of the plain sizes, 1000 + 234, without what sealing adds to each file.
    QCOMPARE(meetings[1].totalBytes, 1234);
    QCOMPARE(meetings[1].meetingDateUtc, std::optional<QDateTime>(meetingDate));
    QCOMPARE(meetings[1].documentArchiveId, QStringLiteral("d1"));
}

// Two sessions of one meeting each hold a document. Deleting the default session must take its
// rows and its folder and leave "day-2" readable.
void OfflineDocumentsTest::deletingADownloadRemovesRowsAndFolder()
{
    auto store = _newStore();
    _save(*store, "one", QStringLiteral("d1"), QStringLiteral("a.pdf"), QStringLiteral("m1"));
    _save(*store, "two", QStringLiteral("d2"), QStringLiteral("a.pdf"), QStringLiteral("m1"),
          QStringLiteral("day-2"));
    waitTask(store->upsertMeetingDownload(QStringLiteral("d1"), std::nullopt, QStringLiteral("m1"),
                                          QStringLiteral("Board")));

    waitTask(store->deleteMeetingDownload(QStringLiteral("m1"), QString()));
    QCOMPARE(QDir(_files() + QStringLiteral("/m1/default")).exists(), false);
    QCOMPARE(waitTask(store->downloadedDocCount(QStringLiteral("m1"), std::nullopt)), 0);
    QCOMPARE(waitTask(store->listDownloadedMeetings()).size(), 0);
    // The other session stays.
    QCOMPARE(waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), QStringLiteral("day-2"),
                                                 QStringLiteral("d2"))),
             std::optional<QByteArray>("two"));

    // A meeting that was never downloaded: nothing happens, nothing fails.
    waitTask(store->deleteMeetingDownload(QStringLiteral("never"), std::nullopt));
    // documentsForMeeting looks across all sessions, so the one document it finds is d2 of
    // "day-2". The delete for an unknown meeting has not touched it.
    QCOMPARE(waitTask(store->documentsForMeeting(QStringLiteral("m1"))).size(), 1);
}

// Crosses five operations with nine bad ids and leaves out the pairs where the bad id would not be
// under test. Of 45 pairs, 6 document rows and 2 session rows drop out, which leaves 37.
void OfflineDocumentsTest::pathLikeIdsAreRefusedBeforeAnyEffect_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("meeting");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("document");

    const QList<std::tuple<const char*, const char*, const char*, const char*>> bad{
        {"meeting ..", "..", "s", "d"},
        {"meeting .", ".", "s", "d"},
        {"meeting with /", "a/../../x", "s", "d"},
        {"meeting with \\", "a\\b", "s", "d"},
        {"session ..", "m", "..", "d"},
        {"session with /", "m", "s/t", "d"},
        {"document ..", "m", "s", ".."},
        {"document with /", "m", "s", "../../../offline"},
        {"document with \\", "m", "s", "..\\x"},
    };
    for (const char* operation : {"save", "read", "preferred", "delete", "meeting row"}) {
        for (const auto& [name, meeting, session, document] : bad) {
            // deleteMeetingDownload takes no document id. The meeting row does store one, but the
            // rows built here always give it the harmless "d".
            const bool usesDocument =
                qstrcmp(operation, "delete") != 0 && qstrcmp(operation, "meeting row") != 0;
            const bool usesSession = qstrcmp(operation, "meeting row") != 0;
            // The label decides what is skipped, so a new entry in the list must begin with
            // "meeting", "session" or "document", after the id it spoils.
            if ((!usesDocument && qstrncmp(name, "document", 8) == 0) ||
                (!usesSession && qstrncmp(name, "session", 7) == 0))
                continue;
            QTest::addRow("%s, %s", operation, name)
                << QString::fromLatin1(operation) << QString::fromLatin1(meeting)
                << QString::fromLatin1(session) << QString::fromLatin1(document);
        }
    }
}

// Takes a picture of the files and rows, runs one operation with a bad id, expects
// std::invalid_argument, and then compares the picture again. The exception alone would not show
// that nothing was written or deleted before it was thrown.
void OfflineDocumentsTest::pathLikeIdsAreRefusedBeforeAnyEffect()
{
    QFETCH(QString, operation);
    QFETCH(QString, meeting);
    QFETCH(QString, session);
    QFETCH(QString, document);

    // A store already in use, with a canary file beside its files folder and one inside it.
    auto store = _newStore();
    // Meeting "a" gets a real folder, so the id "a/../../x" would lead out of the files folder if
    // it were ever used as a path.
    _save(*store, "canary", QStringLiteral("d"), QStringLiteral("a.pdf"), QStringLiteral("a"),
          QStringLiteral("s"));
    waitTask(store->upsertMeetingDownload(QStringLiteral("d"), std::nullopt, QStringLiteral("a"),
                                          QStringLiteral("A")));
    const QString db = _f.dbPath();
    // UNION ALL needs the same number of columns on both sides. offline_meetings has one column
    // fewer than offline_documents, so an empty text fills the gap.
    const QString before = RawDb(db)
                               .rows(QStringLiteral("SELECT * FROM offline_documents UNION ALL "
                                                    "SELECT *, '' FROM offline_meetings"))
                               .join(QLatin1Char('\n'));
    // Walks the whole temporary folder, not just the files folder, so a file written outside it
    // shows up as well. The database and the companion files SQLite keeps beside it are left out,
    // since they may change without harm; the rows are compared separately.
    auto listing = [this] {
        QStringList all;
        QDirIterator it(_f.dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("offline.db")))
                all << path;
        }
        // QDirIterator promises no order, so two listings can be compared only after sorting.
        all.sort();
        return all;
    };
    const QStringList filesBefore = listing();

    if (operation == QLatin1String("save"))
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            waitTask(store->saveDocumentBytes("x", document, QStringLiteral("x.pdf"), meeting, session)));
    else if (operation == QLatin1String("read"))
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 waitTask(store->tryGetDocumentBytes(meeting, session, document)));
    else if (operation == QLatin1String("preferred"))
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 waitTask(store->getPreferredPackBytes(meeting, session, document)));
    else if (operation == QLatin1String("delete"))
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 waitTask(store->deleteMeetingDownload(meeting, session)));
    else
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            waitTask(store->upsertMeetingDownload(document, std::nullopt, meeting, QStringLiteral("T"))));

    QCOMPARE(listing(), filesBefore);
    QCOMPARE(RawDb(db)
                 .rows(QStringLiteral("SELECT * FROM offline_documents UNION ALL "
                                      "SELECT *, '' FROM offline_meetings"))
                 .join(QLatin1Char('\n')),
             before);
}

// The step is kept as a number because it travels to the child as command-line text and is
// compared there as an int.
void OfflineDocumentsTest::crashDuringSaveLeavesOldOrNewDocument_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("newDocument");
    QTest::newRow("killed after the temporary file was written")
        << int(DurableFile::Step::temporaryWritten) << false;
    QTest::newRow("killed right after the rename") << int(DurableFile::Step::renamed) << true;
}

// The parent stores the old document, a child process starts to replace it and dies at the chosen
// step, and the parent then opens the files again. The reader must get one whole document, never a
// mixture and never nothing.
void OfflineDocumentsTest::crashDuringSaveLeavesOldOrNewDocument()
{
    QFETCH(int, step);
    QFETCH(bool, newDocument);
    const QByteArray oldPdf = pdfOf('o', 300000);
    const QByteArray newPdf = pdfOf('n', 200000);
    {
        // The inner block destroys this store before the child starts, so the child works on the
        // database alone.
        auto store = _newStore();
        _save(*store, oldPdf, QStringLiteral("d"), QStringLiteral("Pack.pdf"), QStringLiteral("m1"));
    }

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    // With the program name these make the five arguments main checks for. Passing the same folder
    // and keyring service lets the child seal with the key the parent reads with.
    child.setArguments({QString::fromLatin1(kChildSave), _f.dir->path(), _f.service, QString::number(step)});
    child.start();
    QVERIFY(child.waitForFinished(60000));
    // A child that was never stopped by the hook would return 0 and end normally. This line then
    // fails, so a step that is never reached cannot pass for a survived crash.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    auto store = _newStore();
    const std::optional<QByteArray> stored =
        waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("d")));
    QVERIFY(stored);
    // The two comparisons belong together: content that is neither document makes both left sides
    // false, and one of the two lines then fails.
    QCOMPARE(*stored == newPdf, newDocument);
    QCOMPARE(*stored == oldPdf, !newDocument);
    const QString file = _files() + QStringLiteral("/m1/default/d.bin");
    // Before the rename the temporary file is left behind. After the rename it has become the
    // document itself, so nothing remains under the temporary name.
    QCOMPARE(QFile::exists(DurableFile::temporaryPath(file)), !newDocument);

    // The next save goes through over the leftover.
    _save(*store, newPdf, QStringLiteral("d"), QStringLiteral("Pack.pdf"), QStringLiteral("m1"));
    QCOMPARE(waitTask(store->tryGetDocumentBytes(QStringLiteral("m1"), std::nullopt, QStringLiteral("d"))),
             std::optional<QByteArray>(newPdf));
    QCOMPARE(QFile::exists(DurableFile::temporaryPath(file)), false);
}

// Saves the new document and is killed at the given step of the write.
static int saveAndCrash(const QString& documents, const QString& service, int step)
{
    // init does not run in the child, so what the store needs is set up here by hand.
    useSqliteFactory();
    // Must be installed before the save below. SIGKILL cannot be caught, so no destructor runs and
    // no buffer is flushed after the chosen step.
    DurableFile::setStepHookForTests([step](DurableFile::Step reached) {
        if (int(reached) == step)
            std::raise(SIGKILL);
    });
    OfflineStore store(std::make_shared<OfflineCrypto>(keyringStore(service)), documents);
    // Bytes, id, name and meeting must match newPdf and the save in the parent's test, otherwise
    // the parent would compare against something else.
    waitTask(store.saveDocumentBytes(pdfOf('n', 200000), QStringLiteral("d"), QStringLiteral("Pack.pdf"),
                                     QStringLiteral("m1"), std::nullopt));
    return 0; // not reached
}

// The application object comes first, in both roles. The child branch needs the exact argument
// count as well as the flag; with other arguments Qt Test gets the command line unchanged.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], kChildSave) == 0)
        return saveAndCrash(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QByteArray(argv[4]).toInt());
    OfflineDocumentsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offline_documents.moc"
