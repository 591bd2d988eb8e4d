/*
 * Works out what is new in a meeting's pack by setting the server's versions against those the
 * store remembers. Both server requests finish before the store is touched, so an exception from
 * either leaves it unchanged. After that, a first open only writes and a later open only reads.
 */
#include "features/meetings/meeting_changes.h"

#include "features/meetings/meetings_repository.h"
#include "features/reviewpack/pack_version_store.h"

namespace quorvel {

// The parameters are taken by value because the coroutine suspends: its frame keeps the id and
// both pointers alive until it resumes.
QCoro::Task<MeetingChanges> computeMeetingChanges(QString meetingId,
                                                  std::shared_ptr<MeetingsRepository> repository,
                                                  std::shared_ptr<PackVersionStore> store)
{
    const qint64 server = co_await repository->packVersion(meetingId);
    const QList<PackAttachmentVersion> rows = co_await repository->attachmentVersions(meetingId);

    if (store->isFirstOpen(meetingId)) {
        // A version request that failed leaves no baseline at all: storing only the attachments would
        // make the applied version 0 for good, and a pack with an applied version of 0 is never
        // reported as changed.
        if (server < 0)
            co_return MeetingChanges{};
        // With a server version of 0 no pack version is stored, yet the attachment baseline below
        // still is.
        if (server > 0)
            store->setCached(meetingId, server);
        QMap<QString, qint64> seen;
        // If a media id occurs twice, the later row's version is the one kept.
        for (const PackAttachmentVersion& row : rows)
            seen.insert(row.mediaId, row.currentVersion);
        store->setSeenAttachments(meetingId, seen);
        co_return MeetingChanges{};
    }

    const qint64 cached = store->cached(meetingId);
    const qint64 acknowledged = store->acknowledged(meetingId);
    const QMap<QString, qint64> seen = store->seenAttachments(meetingId);
    // The server must be ahead of both the applied and the acknowledged version. With cached 3 and
    // acknowledged 5, server 5 reports nothing and server 6 reports a change.
    MeetingChanges changes{.packChanged =
                               cached > 0 && server > 0 && server > cached && server > acknowledged,
                           .cachedVersion = cached,
                           .serverVersion = server,
                           .attachments = {}};
    for (const PackAttachmentVersion& row : rows) {
        // An attachment the store does not know reads as 0, so version 1 or higher makes it added.
        // Seen 2 and now 3 is updated; an equal or lower version is left out.
        const qint64 s = seen.value(row.mediaId, 0);
        const qint64 v = row.currentVersion;
        std::optional<MeetingChangeKind> kind;
        if (s == 0 && v >= 1)
            kind = MeetingChangeKind::added;
        else if (s >= 1 && v > s)
            kind = MeetingChangeKind::updated;
        if (kind)
            changes.attachments.append({.mediaId = row.mediaId,
                                        .fileName = row.fileName,
                                        .kind = *kind,
                                        .version = v,
                                        .uploadedOn = row.currentUploadedOn});
    }
    co_return changes;
}

} // namespace quorvel
