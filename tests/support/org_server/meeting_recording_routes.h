#pragma once

#include "org_server/test_org_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

namespace quorvel {

// The organisation's server-side meeting recordings:
//   GET  /api/meetings/{id}/recordings                 {"items": [...]}, the most recent first
//   POST /api/meetings/{id}/recording/start            ?sessionDayId=; a new entry "Recording": {"id"}
//   POST /api/recordings/{id}/stop                     the entry becomes "Completed"
//   POST /api/meetings/{id}/recording/agenda-hidden    {"hidden": bool} on the running entry
// A meeting can be set to refuse recording (400, the server has recording switched off) or to refuse
// this user (403). Entries are objects with "id", "status", "agendaHidden", "statusDetail" and
// "sessionDayId".
class MeetingRecordingRoutes : public QObject {
    Q_OBJECT
public:
    static MeetingRecordingRoutes& install(TestOrgServer& server,
                                           TestOrgServer::Auth auth = TestOrgServer::Auth::Bearer);

    // Puts an entry at the top of a meeting's list.
    void addEntry(const QString& meetingId, const QJsonObject& entry);
    QJsonArray entries(const QString& meetingId) const { return _entries.value(meetingId); }
    // Recording switched off on the server for this meeting: start answers 400.
    void setRecordingDisabled(const QString& meetingId, bool disabled = true);
    // The signed-in user may not record this meeting: start, stop and agenda changes answer 403.
    void setForbidden(const QString& meetingId, bool forbidden = true);

private:
    explicit MeetingRecordingRoutes(TestOrgServer& server, TestOrgServer::Auth auth);
    // The meeting holding the entry, or empty.
    QString _meetingOf(const QString& recordingId) const;
    // Index of the running entry of a meeting, or -1.
    int _runningIndex(const QString& meetingId) const;

    QHash<QString, QJsonArray> _entries;
    QSet<QString> _disabled;
    QSet<QString> _forbidden;
    int _created = 0;
};

} // namespace quorvel
