#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace quorvel {

class MeetingsRepository;
class PackVersionStore;

enum class MeetingChangeKind { added, updated };

// The user's choice in the changes sheet.
enum class MeetingChangesAction { later, update };

// One attachment that is new or newer on the server than this device last saw.
struct MeetingAttachmentChange {
    QString mediaId;
    QString fileName; // may be empty
    MeetingChangeKind kind = MeetingChangeKind::added;
    qint64 version = 0;   // the server's current version
    QDateTime uploadedOn; // null when unknown

    bool operator==(const MeetingAttachmentChange&) const = default;
};

// What changed in a meeting's pack since this device last looked. The empty value reports nothing.
struct MeetingChanges {
    bool packChanged = false;
    qint64 cachedVersion = 0;                   // the pack version applied here (0: unknown)
    qint64 serverVersion = 0;                   // -1 when the server did not say
    QList<MeetingAttachmentChange> attachments; // in the server's order

    bool hasChanges() const { return packChanged || !attachments.isEmpty(); }
    int itemCount() const { return int(attachments.size()) + (packChanged ? 1 : 0); }

    bool operator==(const MeetingChanges&) const = default;
};

// Asks the server for the pack's and the attachments' current versions and compares them with what the
// store remembers for the meeting. The first open records the versions as the baseline and reports
// nothing; later opens write nothing.
QCoro::Task<MeetingChanges> computeMeetingChanges(QString meetingId,
                                                  std::shared_ptr<MeetingsRepository> repository,
                                                  std::shared_ptr<PackVersionStore> store);

} // namespace quorvel
