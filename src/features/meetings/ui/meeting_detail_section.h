#pragma once

#include "domain/meeting_invitation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quorvel {

class ProviderScope;

// What a section of the meeting page needs of the page that shows it.
class MeetingDetailHost {
public:
    // The meeting as now shown.
    virtual const MeetingInvitation& shownMeeting() const = 0;
    // Registers a control that the page's busy flag disables.
    virtual void obeyBusy(QWidget* control) = 0;
    // Sets the page's busy flag, under which a veil takes the taps.
    virtual void setBusy(bool busy) = 0;

protected:
    ~MeetingDetailHost() = default;
};

// A section of the meeting page that keeps its own state. It builds its widgets each time the page
// draws itself and lives as long as the page (`context`, over which its dialogs open).
class MeetingDetailSection : public QObject {
    Q_OBJECT
public:
    MeetingDetailSection(ProviderScope& scope, MeetingDetailHost& host, QString meetingId, QWidget* context);

Q_SIGNALS:
    // What the section shows changed: the page draws itself again.
    void changed();

protected:
    // `control` is disabled while the page is busy.
    template <class W> W* obeysBusy(W* control)
    {
        _host.obeyBusy(control);
        return control;
    }
    // A short message at the foot of the window.
    static void showMessage(const QString& text);

    ProviderScope& _scope;
    MeetingDetailHost& _host;
    const QString _meetingId;
    QPointer<QWidget> _context;
};

} // namespace quorvel
