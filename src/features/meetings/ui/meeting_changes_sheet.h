#pragma once

#include "features/meetings/meeting_changes.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace quorvel {

// The sheet that lists what changed in a meeting's pack: the pack itself first, then each added or
// updated attachment, with "Later" and "Update now".
class MeetingChangesSheet : public QWidget {
    Q_OBJECT
public:
    explicit MeetingChangesSheet(const MeetingChanges& changes, QWidget* parent = nullptr);

    // The subtitle of the pack's row.
    static QString packSubtitle(const MeetingChanges& changes);
    // The subtitle of an attachment's row: its upload time, empty when unknown.
    static QString attachmentSubtitle(const MeetingAttachmentChange& change);

Q_SIGNALS:
    void chosen(quorvel::MeetingChangesAction action);

private:
    QWidget* _row(const QString& badge, QColor tone, const QString& title, const QString& subtitle,
                  bool pack);
};

// Opens the sheet over the window of `context`; the choice, or none when the sheet was dismissed.
QCoro::Task<std::optional<MeetingChangesAction>> showMeetingChangesDialog(QWidget* context,
                                                                          MeetingChanges changes);

} // namespace quorvel
