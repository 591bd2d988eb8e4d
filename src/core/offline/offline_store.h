#pragma once

#include "core/offline/async_lock.h"
#include "core/offline/offline_cached_document.h"
#include "core/offline/offline_counts.h"
#include "core/offline/offline_meeting_download.h"
#include "core/offline/offline_vote.h"
#include "core/offline/queued_change.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class PayloadCipher;
class SqliteDatabase;
class SqliteQuery;

// The per-user offline database and its encrypted files: the queue of changes made without a
// connection, votes cast offline, the last server snapshots, sync status rows and documents kept for
// offline reading. One store folder per pair of server address and user ("offline/<scope key>" under
// the application's data folder) holds "offline.db" and the folder "files", all owner-only. Everything
// that came from the user's meetings is sealed with the payload cipher. The database opens on first use.
//
// All operations are tasks on the UI thread. Database errors reach the caller.
class OfflineStore {
public:
    static constexpr int kSchemaVersion = 4;
    static constexpr int kDrainLimit = 1000;
    static constexpr int kRecentLimit = 100;
    static constexpr std::chrono::hours kCompletedChangeKeep{3 * 24};
    static constexpr std::chrono::hours kSyncedVoteKeep{7 * 24};
    // What a queued change whose stored body no longer opens is marked with.
    static constexpr const char* kUnreadableChangeError =
        "The stored change could not be decrypted (the offline key was lost or the data was altered)";
    // What a pending vote whose stored choice, note or answers no longer open is marked failed with.
    static constexpr const char* kUnreadableVoteError =
        "The stored vote could not be decrypted (the offline key was lost or the data was altered)";

    // `baseFolder` empty: the application's data folder (AppFolders::data).
    explicit OfflineStore(std::shared_ptr<PayloadCipher> cipher, QString baseFolder = {},
                          const Clock* clock = nullptr);
    ~OfflineStore();
    OfflineStore(const OfflineStore&) = delete;
    OfflineStore& operator=(const OfflineStore&) = delete;

    // The first 24 hex digits of SHA-256 over the trimmed, lower-cased server address, "|" and user key.
    static QString scopeKeyFor(const QString& serverAddress, const QString& userKey);
    // The key trimmed, or "default" when it is none or blank.
    static QString normSession(const std::optional<QString>& sessionKey);

    QString scopeKey() const { return _scopeKey; }
    // The folder of the current scope, whether or not it is open yet.
    QString scopeFolder() const;
    // The folder of encrypted document files; empty until the database has been opened.
    QString filesFolder() const { return _filesFolder; }

    // Scope and life
    QCoro::Task<> configure(QString serverAddress, QString userKey);
    // Opens the database of the current scope now instead of at its first use.
    QCoro::Task<> open();
    // Empties all six tables and deletes the files folder; the database stays open. Throws when a
    // table or the folder could not be emptied.
    QCoro::Task<> clearAll();

    // Queue
    QCoro::Task<qint64> enqueueChange(OfflineChangeType changeType, QString entityId, QString clientEntityId,
                                      QString meetingId, QString payloadJson);
    // The changes to send: pending, failed or conflict, oldest first, at most kDrainLimit. A row whose
    // body no longer opens is marked failed with kUnreadableChangeError on the way and never again
    // takes a place here. Throws, marking nothing, when the key cannot be loaded at all.
    QCoro::Task<QList<QueuedChange>> _selectChanges();
    // The newest kRecentLimit changes of any status; rows that do not open are left out.
    QCoro::Task<QList<QueuedChange>> recentChanges();
    QCoro::Task<> _markAttempt(qint64 queueId, QueuedStatus status, QString error);
    QCoro::Task<> markCompleted(qint64 queueId);
    QCoro::Task<> replaceEntityId(QString meetingId, QString sessionKey, QString oldId, QString newId);
    // A creation the server accepted under `newId`: replaceEntityId and markCompleted in one transaction.
    QCoro::Task<> completeCreation(qint64 queueId, QString meetingId, QString sessionKey, QString oldId,
                                   QString newId);
    QCoro::Task<> reapCompleted();
    // Device ids of creations of these types that the server accepted without giving an id of its own
    // (completed and not reaped yet): the server never knew those ids.
    QCoro::Task<QStringList> acceptedWithoutServerId(QList<OfflineChangeType> creationTypes);

    // Votes
    QCoro::Task<> upsertVote(QString answersJson, QString choice, QString note, QString resolutionId,
                             QString userId);
    // The choice, note and answers are sealed. A vote that no longer opens is marked failed with
    // kUnreadableVoteError on the way and left out; both throw, marking nothing, when the key cannot be
    // loaded at all.
    QCoro::Task<QList<OfflineVote>> pendingVotes();
    // Without its answers.
    QCoro::Task<std::optional<OfflineVote>> pendingVoteFor(QString resolutionId, QString userId);
    QCoro::Task<> markVoteSynced(QString resolutionId, QString userId);
    QCoro::Task<> markVoteFailed(QString resolutionId, QString userId, QString error);
    QCoro::Task<> reapOldVotes();

    // Snapshots, status rows and counts
    QCoro::Task<> putBaseline(QString meetingId, QString kind, QString json);
    QCoro::Task<std::optional<QString>> getBaseline(QString meetingId, QString kind);
    QCoro::Task<> upsertStatus(bool isOnline, QDateTime attemptUtc, std::optional<QDateTime> syncUtc,
                               QString meetingId, std::optional<QString> sessionKey);
    QCoro::Task<OfflineCounts> counts();
    // Deletes documents, emptied meetings, snapshots, completed changes and synced votes older than
    // `maxAge`; pending and failed entries stay. Returns the number of document rows deleted.
    QCoro::Task<int> purgeExpired(std::chrono::milliseconds maxAge);

    // Documents kept for offline reading. Meeting ids, session keys and document ids each name one
    // folder or file: "." and "..", and ids holding "/" or "\", are refused (std::invalid_argument)
    // before anything is touched.
    QCoro::Task<> saveDocumentBytes(QByteArray bytes, QString documentArchiveId, QString fileName,
                                    QString meetingId, std::optional<QString> sessionKey);
    QCoro::Task<> upsertMeetingDownload(QString documentArchiveId, std::optional<QDateTime> meetingDateUtc,
                                        QString meetingId, QString title);
    QCoro::Task<QList<OfflineCachedDocument>> listDocuments(QString meetingId,
                                                            std::optional<QString> sessionKey);
    QCoro::Task<QList<OfflineCachedDocument>> documentsForMeeting(QString meetingId);
    // Nothing when there is no row, the file is missing, or it cannot be read or opened.
    QCoro::Task<std::optional<QByteArray>>
    tryGetDocumentBytes(QString meetingId, std::optional<QString> sessionKey, QString documentArchiveId);
    // The named document when it is stored, else the best readable one of the meeting session (of any
    // session of the meeting when that one has none): names that look like a pack first, larger first.
    QCoro::Task<std::optional<QByteArray>> getPreferredPackBytes(QString meetingId,
                                                                 std::optional<QString> sessionKey,
                                                                 QString preferredDocumentArchiveId);
    // Newest download first.
    QCoro::Task<QList<OfflineMeetingDownload>> listDownloadedMeetings();
    QCoro::Task<> deleteMeetingDownload(QString meetingId, std::optional<QString> sessionKey);
    QCoro::Task<int> downloadedDocCount(QString meetingId, std::optional<QString> sessionKey);
    QCoro::Task<bool> isMeetingDownloaded(QString meetingId, std::optional<QString> sessionKey);

private:
    struct QueueRow;
    struct VoteRow;

    // The open database, shared with the operations using it, so a scope switch in the middle of one
    // never pulls the connection from under it.
    QCoro::Task<std::shared_ptr<SqliteDatabase>> _open();
    void _createSchema(SqliteDatabase& db, int fromVersion);
    QString _iso(const QDateTime& moment) const;
    std::optional<QString> _isoOrNull(const std::optional<QDateTime>& moment) const;
    QString _now() const;
    // The time text of now less `age`; older rows compare below it.
    QString _cutoff(std::chrono::milliseconds age) const;
    static std::optional<QDateTime> _date(const std::optional<QString>& text);
    QCoro::Task<std::optional<QueuedChange>> _hydrate(QueueRow row);
    QCoro::Task<> _markUnreadable(qint64 queueId);
    static QList<QueueRow> _queueRows(SqliteQuery query);
    // Seals the choice and note of every vote an older version kept in clear text.
    QCoro::Task<> _sealPlainVotes(SqliteDatabase& db);
    QCoro::Task<> _sealPlainDownloads(SqliteDatabase& db);
    class AnswerRecord;
    void _complete(SqliteDatabase& db, qint64 queueId);
    static void _swapEntityId(SqliteDatabase& db, const QString& meetingId, const QString& sessionKey,
                              const QString& oldId, const QString& newId);
    QCoro::Task<QString> _openSealed(std::optional<QString> sealed);
    QList<VoteRow> _voteRows(SqliteQuery query) const;
    QCoro::Task<std::optional<OfflineVote>> _openVote(VoteRow row, bool withAnswers);

    static void _checkPathComponent(const QString& id);
    // Relative to the files folder; each id is checked first.
    static QString _documentRelativePath(const QString& meetingId, const QString& sessionKey,
                                         const QString& documentArchiveId);
    static QString _sessionRelativeFolder(const QString& meetingId, const QString& sessionKey);
    static QList<OfflineCachedDocument> _documentRows(SqliteQuery query);
    // Opens the sealed file names of rows read by _documentRows.
    QCoro::Task<> _openNames(QList<OfflineCachedDocument>& documents);
    static int _docCount(SqliteDatabase& db, const QString& meetingId, const QString& sessionKey);
    QCoro::Task<std::optional<QByteArray>> _readDocument(std::shared_ptr<SqliteDatabase> db,
                                                         QString filesFolder, OfflineCachedDocument document);
    static void _removeFolder(const QString& path);

    std::shared_ptr<PayloadCipher> _cipher;
    QString _baseFolder;
    const Clock& _clock;
    AsyncLock _lock;
    std::shared_ptr<SqliteDatabase> _db;
    // The database runs in write-ahead mode (the file system allowed it).
    bool _writeAhead = false;
    QString _scopeKey = QStringLiteral("default");
    QString _filesFolder;
};

} // namespace quorvel
