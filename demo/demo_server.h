#pragma once

#include "demo_account.h"
#include "demo_actions.h"
#include "demo_agenda_review.h"
#include "demo_calls.h"
#include "demo_documents.h"
#include "demo_guest_calls.h"
#include "demo_help_assistant.h"
#include "demo_live.h"
#include "demo_meeting_desk.h"
#include "demo_meeting_records.h"
#include "demo_messaging.h"
#include "demo_notifications.h"
#include "demo_offline.h"
#include "demo_pack.h"
#include "demo_profile.h"
#include "demo_qsign.h"
#include "demo_resolutions.h"
#include "demo_review_rooms.h"
#include "demo_rooms.h"
#include "demo_search.h"
#include "demo_shared_with_me.h"
#include "demo_signature_tasks.h"
#include "demo_signatures.h"
#include "demo_surveys.h"
#include "demo_user.h"
#include "demo_voice.h"

#include <QDate>
#include <QDir>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// A JSON file of the demo's data; throws DemoServer::DataError when it cannot be read or parsed.
QJsonDocument readDemoJson(const QString& path);

// The demo organisation: the routes, users and hubs described by the files of one data folder, served
// by a TestOrgServer.
//
// routes.json lists what is served:
//   {"routes": [{"method": "GET", "path": "/api/things/{id}", "file": "things/{id}.json",
//                "status": 200, "auth": true},
//               {"method": "POST", "path": "/api/account/login", "handler": "login"}],
//    "hubs": ["/hubs/call", ...]}
// A "file" is a JSON file below the data folder; "{name}" in it takes the value of the path's
// segment of that name (letters, digits, "-" and "_" only; anything else is 404). The text
// "{{baseUrl}}" in a JSON file becomes the server's own address; a ".png" file goes out as an image.
// "auth" routes and the hubs need the bearer token of a signed-in user. "handler" names a built-in
// route: "login", "packExport" (a meeting's pack as a PDF). "{{day:+N HH:MM}}" in a file is a local
// time N days after the server started.
class DemoServer {
public:
    class DataError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws DataError when the data folder is unusable, std::runtime_error when the port is taken.
    DemoServer(const QString& dataDir, quint16 port);
    ~DemoServer();

    TestOrgServer& server() { return *_server; }
    DemoDocuments& documents() { return *_documents; }
    DemoGuestCalls& guestCalls() { return *_guestCalls; }
    const QList<DemoUser>& users() const { return _users; }
    DemoNotifications& notifications() { return *_notifications; }
    DemoCalls& calls() { return *_calls; }

private:
    void _loadUsers();
    void _loadRoutes();
    // A data file's body as served: the server's address and the days filled in.
    // A data file as it is on disk (pictures and documents, which the text tokens must not touch).
    QByteArray _rawFile(const QString& name) const;
    QByteArray _fileBody(const QString& name) const;
    TestResponse _serveFile(const QString& file, int status, const RecordedRequest& request) const;
    TestResponse _packExport(const RecordedRequest& request) const;

    QDir _data;
    QDate _startDay; // the day meeting dates are counted from
    std::unique_ptr<TestOrgServer> _server;
    QList<DemoUser> _users;
    std::unique_ptr<DemoAccount> _account;
    std::unique_ptr<DemoLive> _live;
    std::unique_ptr<DemoPack> _pack;
    std::unique_ptr<DemoSignatures> _signatures;
    std::unique_ptr<DemoSignatureTasks> _signatureTasks;
    std::unique_ptr<DemoMeetingDesk> _desk;
    std::unique_ptr<DemoOffline> _offline;
    std::unique_ptr<DemoResolutions> _resolutions;
    std::unique_ptr<DemoSurveys> _surveys;
    std::unique_ptr<DemoProfile> _profile;
    std::unique_ptr<DemoActions> _actions;
    std::unique_ptr<DemoMessaging> _messaging;
    std::unique_ptr<DemoNotifications> _notifications;
    std::unique_ptr<DemoAgendaReview> _agendaReview;
    std::unique_ptr<DemoDocuments> _documents;
    std::unique_ptr<DemoQsign> _qsign;
    std::unique_ptr<DemoSearch> _search;
    std::unique_ptr<DemoSharedWithMe> _sharedWithMe;
    std::unique_ptr<DemoReviewRooms> _reviewRooms;
    std::unique_ptr<DemoGuestCalls> _guestCalls;
    std::unique_ptr<DemoRooms> _rooms;
    std::unique_ptr<DemoMeetingRecords> _meetingRecords;
    std::unique_ptr<DemoCalls> _calls;
    std::unique_ptr<DemoVoice> _voice;
    std::unique_ptr<DemoHelpAssistant> _helpAssistant;
};

} // namespace quorvel
