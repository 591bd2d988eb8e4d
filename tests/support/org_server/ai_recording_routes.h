#pragma once

#include "org_server/test_org_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

namespace quorvel {

// The organisation's AI-recording routes for the device-side meeting recorder:
//   GET  /api/meetings/{id}/ai-recording-sessions/active  {"sessionId"} or 404 when none is open
//   POST /api/meetings/{id}/ai-recording-sessions         opens one: {"id"}
//   POST /api/meetings/{id}/ai-recording-tracks           one uploaded chunk (multipart "file")
// Every upload is kept for tests to read, and written into `saveFolder` when one is set.
class AiRecordingRoutes : public QObject {
    Q_OBJECT
public:
    struct Upload {
        QString meetingId;
        QUrlQuery query;
        QString fileName;
        QByteArray bytes;
        QString savedPath;
    };

    static AiRecordingRoutes& install(TestOrgServer& server,
                                      TestOrgServer::Auth auth = TestOrgServer::Auth::Bearer);

    void setSaveFolder(const QString& folder) { _saveFolder = folder; }
    // The session the active-session route names for a meeting (none: 404).
    void setActiveSession(const QString& meetingId, const QString& sessionId);
    QList<Upload> uploads() const { return _uploads; }
    int sessionsCreated() const { return _created; }

signals:
    void uploaded(int index);

private:
    explicit AiRecordingRoutes(TestOrgServer& server, TestOrgServer::Auth auth);

    QString _saveFolder;
    QHash<QString, QString> _active;
    QList<Upload> _uploads;
    int _created = 0;
};

} // namespace quorvel
