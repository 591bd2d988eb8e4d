// The documents and meetings kept for offline reading.

#include "core/offline/durable_file.h"
#include "core/offline/offline_store.h"
#include "core/offline/payload_cipher.h"
#include "core/offline/sqlite_database.h"
#include "core/platform/owner_only.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace quorvel {

namespace {

// Looks for one of three words anywhere in the lower-cased name: "Board-AGENDA.pdf" qualifies,
// "minutes.pdf" does not. The answer only ranks candidates in getPreferredPackBytes; other names
// are tried later, not dropped.
bool looksLikePack(const QString& fileName)
{
    const QString name = fileName.toLower();
    return name.contains(QLatin1String("agenda")) || name.contains(QLatin1String("review")) ||
           name.contains(QLatin1String("pack"));
}

} // namespace

// Throws for an id that would lead a path elsewhere: ".." would climb to the parent and "a/b"
// would add a level. Dots are refused only when they are the whole id, so "v1..2" passes.
void OfflineStore::_checkPathComponent(const QString& id)
{
    if (id == QLatin1String(".") || id == QLatin1String("..") || id.contains(QLatin1Char('/')) ||
        id.contains(QLatin1Char('\\')))
        throw std::invalid_argument("Refused the id \"" + id.toStdString() +
                                    "\": it must name exactly one folder or file");
}

QString OfflineStore::_sessionRelativeFolder(const QString& meetingId, const QString& sessionKey)
{
    _checkPathComponent(meetingId);
    _checkPathComponent(sessionKey);
    return meetingId + QLatin1Char('/') + sessionKey;
}

// Reads rebuild the path here and do not use the stored relative_path, so changing this layout
// would put files already saved out of reach. "m1", "s1" and "d7" give "m1/s1/d7.bin".
QString OfflineStore::_documentRelativePath(const QString& meetingId, const QString& sessionKey,
                                            const QString& documentArchiveId)
{
    const QString folder = _sessionRelativeFolder(meetingId, sessionKey);
    _checkPathComponent(documentArchiveId);
    return folder + QLatin1Char('/') + documentArchiveId + QStringLiteral(".bin");
}

// Seals the content and the name, writes the file, then records its row. The path is built first,
// so a refused id throws before the database is opened.
QCoro::Task<> OfflineStore::saveDocumentBytes(QByteArray bytes, QString documentArchiveId, QString fileName,
                                              QString meetingId, std::optional<QString> sessionKey)
{
    const QString session = normSession(sessionKey);
    const QString relative = _documentRelativePath(meetingId, session, documentArchiveId);
    const auto db = co_await _open();
    const QByteArray sealed = co_await _cipher->encryptBytes(bytes);
    const QString sealedName = co_await _cipher->encrypt(fileName);

    // From here on nothing waits, so two saves of the same document cannot interleave on the
    // temporary file.
    const QString path = _filesFolder + QLatin1Char('/') + relative;
    if (!OwnerOnly::makeFolder(QFileInfo(path).absolutePath()))
        throw std::runtime_error("Cannot create the folder of " + path.toStdString());
    // The file comes before the row: if this throws, no new row points at content that was never
    // written. A new file whose row cannot be added stays unread, because _readDocument asks for
    // the row first.
    DurableFile::writeReplacing(path, sealed);
    // byte_size holds the length of the plain content, not of the sealed file, and feeds the
    // totals and the size ranking. The ids stay unsealed because later queries match on them.
    db->run(
        "INSERT OR REPLACE INTO offline_documents (meeting_id, session_key, document_archive_id, file_name, "
        "relative_path, byte_size, downloaded_utc) VALUES (?, ?, ?, ?, ?, ?, ?)",
        meetingId, session, documentArchiveId, sealedName, relative, qint64(bytes.size()), _now());
}

// Records the meeting alone, under the session that normSession gives for none;
// listDownloadedMeetings then counts the documents of that same session.
QCoro::Task<> OfflineStore::upsertMeetingDownload(QString documentArchiveId,
                                                  std::optional<QDateTime> meetingDateUtc, QString meetingId,
                                                  QString title)
{
    // The meeting id names the folder that purging and removal delete later.
    _checkPathComponent(meetingId);
    const auto db = co_await _open();
    const QString sealedTitle = co_await _cipher->encrypt(title);
    std::optional<QString> sealedDate;
    if (meetingDateUtc)
        sealedDate = co_await _cipher->encrypt(_iso(*meetingDateUtc));
    db->run("INSERT OR REPLACE INTO offline_meetings (meeting_id, session_key, title, meeting_date_utc, "
            "document_archive_id, downloaded_utc) VALUES (?, ?, ?, ?, ?, ?)",
            meetingId, normSession(std::nullopt), sealedTitle, sealedDate, documentArchiveId, _now());
}

// Reads columns by position, so both SELECT lists must keep the order meeting, session, document,
// name, size. The query is taken by value and is gone before the callers wait again. fileName
// stays sealed until _openNames has run; a NULL name becomes an empty string.
QList<OfflineCachedDocument> OfflineStore::_documentRows(SqliteQuery query)
{
    QList<OfflineCachedDocument> documents;
    while (query.next()) {
        documents.append({.meetingId = query.text(0),
                          .sessionKey = query.text(1),
                          .documentArchiveId = query.text(2),
                          .fileName = query.optionalText(3).value_or(QString()),
                          .byteSize = query.integer(4)});
    }
    return documents;
}

// Changes the list in place across several waits, so the caller must keep it alive and unchanged
// until this finishes.
QCoro::Task<> OfflineStore::_openNames(QList<OfflineCachedDocument>& documents)
{
    for (OfflineCachedDocument& document : documents) {
        const QString name = co_await _openSealed(document.fileName);
        document.fileName = name;
    }
}

QCoro::Task<QList<OfflineCachedDocument>> OfflineStore::listDocuments(QString meetingId,
                                                                      std::optional<QString> sessionKey)
{
    const auto db = co_await _open();
    QList<OfflineCachedDocument> documents = _documentRows(
        db->query("SELECT meeting_id, session_key, document_archive_id, file_name, byte_size "
                  "FROM offline_documents WHERE meeting_id = ? AND session_key = ? ORDER BY rowid",
                  meetingId, normSession(sessionKey)));
    co_await _openNames(documents);
    co_return documents;
}

QCoro::Task<QList<OfflineCachedDocument>> OfflineStore::documentsForMeeting(QString meetingId)
{
    const auto db = co_await _open();
    QList<OfflineCachedDocument> documents =
        _documentRows(db->query("SELECT meeting_id, session_key, document_archive_id, file_name, byte_size "
                                "FROM offline_documents WHERE meeting_id = ? ORDER BY rowid",
                                meetingId));
    co_await _openNames(documents);
    co_return documents;
}

// Gives nullopt when the row or file is missing or reading fails, but throws invalid_argument when
// an id cannot form a path.
QCoro::Task<std::optional<QByteArray>> OfflineStore::_readDocument(std::shared_ptr<SqliteDatabase> db,
                                                                   QString filesFolder,
                                                                   OfflineCachedDocument document)
{
    // The row decides whether a document counts as kept: a file left behind without one is not
    // returned.
    const bool hasRow =
        db->scalar("SELECT COUNT(*) FROM offline_documents WHERE meeting_id = ? AND session_key = ? "
                   "AND document_archive_id = ?",
                   document.meetingId, document.sessionKey, document.documentArchiveId) > 0;
    if (!hasRow)
        co_return std::nullopt;
    QByteArray sealed;
    {
        QFile file(
            filesFolder + QLatin1Char('/') +
            _documentRelativePath(document.meetingId, document.sessionKey, document.documentArchiveId));
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        sealed = file.readAll();
        // readAll cannot report an error itself, so this check keeps a partly read file from
        // reaching the cipher.
        if (file.error() != QFileDevice::NoError)
            co_return std::nullopt;
    }
    co_return co_await _cipher->decryptBytes(sealed);
}

QCoro::Task<std::optional<QByteArray>> OfflineStore::tryGetDocumentBytes(QString meetingId,
                                                                         std::optional<QString> sessionKey,
                                                                         QString documentArchiveId)
{
    const QString session = normSession(sessionKey);
    // Called for its check alone, with the result unused: a bad id throws before the database is
    // opened.
    _documentRelativePath(meetingId, session, documentArchiveId);
    const auto db = co_await _open();
    // A named value, not a braced temporary: g++ 12 destroys such a temporary twice when it is an
    // argument of an awaited call.
    OfflineCachedDocument wanted;
    wanted.meetingId = meetingId;
    wanted.sessionKey = session;
    wanted.documentArchiveId = documentArchiveId;
    co_return co_await _readDocument(db, _filesFolder, wanted);
}

// Tries the preferred document, then the ranked documents of the session, or those of the whole
// meeting when the session has no rows. The first with non-empty bytes wins. A preferred id that
// cannot form a path throws instead of falling back.
QCoro::Task<std::optional<QByteArray>> OfflineStore::getPreferredPackBytes(QString meetingId,
                                                                           std::optional<QString> sessionKey,
                                                                           QString preferredDocumentArchiveId)
{
    const QString session = normSession(sessionKey);
    _sessionRelativeFolder(meetingId, session);
    if (!preferredDocumentArchiveId.isEmpty()) {
        const std::optional<QByteArray> preferred =
            co_await tryGetDocumentBytes(meetingId, session, preferredDocumentArchiveId);
        if (preferred && !preferred->isEmpty())
            co_return preferred;
    }

    QList<OfflineCachedDocument> candidates = co_await listDocuments(meetingId, session);
    if (candidates.isEmpty())
        candidates = co_await documentsForMeeting(meetingId);
    // Likely packs come first, and within each group the larger file. With notes.pdf at 900 bytes,
    // agenda.pdf at 100 and board-pack.pdf at 400, the order is board-pack.pdf, agenda.pdf,
    // notes.pdf. Equal ones keep their rowid order because the sort is stable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const OfflineCachedDocument& a, const OfflineCachedDocument& b) {
                         const bool packA = looksLikePack(a.fileName);
                         const bool packB = looksLikePack(b.fileName);
                         if (packA != packB)
                             return packA;
                         return a.byteSize > b.byteSize;
                     });

    // Database and folder are taken with no wait between them and kept for the whole loop, so rows
    // and files stay paired even if _filesFolder changes during a wait.
    const auto db = co_await _open();
    const QString files = _filesFolder;
    for (const OfflineCachedDocument& candidate : candidates) {
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await _readDocument(db, files, candidate);
        } catch (const std::invalid_argument&) {
            // A stored id that cannot name a file has no file to read.
        }
        if (bytes && !bytes->isEmpty())
            co_return bytes;
    }
    co_return std::nullopt;
}

int OfflineStore::_docCount(SqliteDatabase& db, const QString& meetingId, const QString& sessionKey)
{
    return int(db.scalar("SELECT COUNT(*) FROM offline_documents WHERE meeting_id = ? AND session_key = ?",
                         meetingId, sessionKey));
}

QCoro::Task<QList<OfflineMeetingDownload>> OfflineStore::listDownloadedMeetings()
{
    const auto db = co_await _open();
    QList<OfflineMeetingDownload> meetings;
    QList<std::optional<QString>> sealedTitles;
    QList<std::optional<QString>> sealedDates;
    {
        // The query lives only in this block, so it is finished before the first wait for
        // decryption. The sealed lists grow in step with meetings, and index i below relies on
        // that.
        SqliteQuery q =
            db->query("SELECT meeting_id, session_key, title, meeting_date_utc, document_archive_id "
                      "FROM offline_meetings ORDER BY downloaded_utc DESC");
        while (q.next()) {
            sealedTitles.append(q.optionalText(2));
            sealedDates.append(q.optionalText(3));
            meetings.append({.meetingId = q.text(0),
                             .sessionKey = q.text(1),
                             .title = QString(),
                             .documentCount = 0,
                             .totalBytes = 0,
                             .meetingDateUtc = std::nullopt,
                             .documentArchiveId = q.optionalText(4).value_or(QString())});
        }
    }
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        const QString title = co_await _openSealed(sealedTitles.at(i));
        meetings[i].title = title;
        const QString date = co_await _openSealed(sealedDates.at(i));
        meetings[i].meetingDateUtc = _date(date);
    }
    for (OfflineMeetingDownload& meeting : meetings) {
        // SUM over no rows is NULL in SQL, which COALESCE turns into 0. Documents of 300 and 500
        // bytes give a count of 2 and a total of 800.
        SqliteQuery q = db->query("SELECT COUNT(*) c, COALESCE(SUM(byte_size),0) s FROM offline_documents "
                                  "WHERE meeting_id = ? AND session_key = ?",
                                  meeting.meetingId, meeting.sessionKey);
        if (q.next()) {
            meeting.documentCount = int(q.integer(0));
            meeting.totalBytes = q.integer(1);
        }
    }
    co_return meetings;
}

QCoro::Task<> OfflineStore::deleteMeetingDownload(QString meetingId, std::optional<QString> sessionKey)
{
    const QString session = normSession(sessionKey);
    // Built before the deletes, so a refused id throws while the rows are still in place.
    const QString folder = _sessionRelativeFolder(meetingId, session);
    const auto db = co_await _open();
    // Rows go before files: if removing the folder fails, what remains on disk has no row and
    // _readDocument will not return it.
    db->run("DELETE FROM offline_documents WHERE meeting_id = ? AND session_key = ?", meetingId, session);
    db->run("DELETE FROM offline_meetings WHERE meeting_id = ? AND session_key = ?", meetingId, session);
    _removeFolder(_filesFolder + QLatin1Char('/') + folder);
}

QCoro::Task<int> OfflineStore::downloadedDocCount(QString meetingId, std::optional<QString> sessionKey)
{
    const auto db = co_await _open();
    co_return _docCount(*db, meetingId, normSession(sessionKey));
}

// True once one document has a row in the session; an entry in offline_meetings alone is not
// enough.
QCoro::Task<bool> OfflineStore::isMeetingDownloaded(QString meetingId, std::optional<QString> sessionKey)
{
    co_return co_await downloadedDocCount(meetingId, sessionKey) > 0;
}

} // namespace quorvel
