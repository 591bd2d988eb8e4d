#pragma once

#include "domain/meeting_invitation.h"
#include "features/actions/ui/search_picker.h"

#include <QList>

class QAbstractButton;

namespace quorvel {

// Chooses the meeting a new action is filed under, searched by title or committee.
class MeetingPicker : public SearchPicker {
    Q_OBJECT
public:
    explicit MeetingPicker(QList<MeetingInvitation> meetings, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return _close; }
    // The text of an empty list, or empty.
    QString emptyText() const { return _empty; }

    // Opens the picker over the window of `context`; the chosen meeting, or none when it was closed.
    static QCoro::Task<std::optional<MeetingInvitation>> choose(QWidget* context,
                                                                QList<MeetingInvitation> meetings);

Q_SIGNALS:
    void chosen(const MeetingInvitation& meeting);
    void closeRequested();

protected:
    void showRows(const QString& search) override;

private:
    QList<MeetingInvitation> _meetings;
    QAbstractButton* _close;
    QString _empty;
};

} // namespace quorvel
