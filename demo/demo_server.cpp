#include "demo_server.h"

#include "demo_meetings.h"
#include "org_server/ai_recording_routes.h"
#include "org_server/audio_room.h"
#include "org_server/meeting_recording_routes.h"
#include "org_server/test_org_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

QJsonDocument readDemoJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DemoServer::DataError("Cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DemoServer::DataError(path.toStdString() + ": " + error.errorString().toStdString());
    return doc;
}

namespace {

// Path segments choose data files, so they may only be plain names.
bool isPlainName(const QString& value)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    return plain.match(value).hasMatch();
}

} // namespace

DemoServer::DemoServer(const QString& dataDir, quint16 port) : _data(dataDir), _startDay(QDate::currentDate())
{
    if (!_data.exists(u"routes.json"_s))
        throw DataError("No routes.json in " + dataDir.toStdString());
    _loadUsers();
    _server = std::make_unique<TestOrgServer>(nullptr, port);
    QStringList tokens;
    for (const DemoUser& user : std::as_const(_users))
        tokens.append(user.token);
    _server->setAcceptedTokens(tokens);
    _account = std::make_unique<DemoAccount>(_data, _users, *_server);
    _offline = std::make_unique<DemoOffline>(*_server);
    // Before the pack reader, which hands the running meeting's snapshot and bootstrap to it.
    _live =
        std::make_unique<DemoLive>(_users, *_server, [this](const QString& file) { return _fileBody(file); });
    _pack = std::make_unique<DemoPack>(_data, _users, *_server, _live.get());
    _signatures = std::make_unique<DemoSignatures>(_data, _users, *_server);
    _signatureTasks = std::make_unique<DemoSignatureTasks>(_data, _users, *_server, *_signatures);
    _surveys = std::make_unique<DemoSurveys>(_data, _users, *_server);
    _loadRoutes();
    // After the file routes: the running meeting's invited list follows its invitations.
    _live->routePeople(*_server);
    // After the file routes too: its device check-in replaces the fixed one.
    _profile = std::make_unique<DemoProfile>(_data, _users, *_server, *_account);
    // After the file routes: the desk's answers take the place of the fixed ones.
    _desk = std::make_unique<DemoMeetingDesk>(_users, *_server,
                                              [this](const QString& file) { return _fileBody(file); });
    // After the offline switches, whose plain vote route it takes over.
    _resolutions =
        std::make_unique<DemoResolutions>(*_server, [this](const QString& file) { return _fileBody(file); });
    _actions =
        std::make_unique<DemoActions>(*_server, [this](const QString& file) { return _fileBody(file); });
    _messaging = std::make_unique<DemoMessaging>(
        _users, *_server, [this](const QString& file) { return _fileBody(file); },
        [this](const QString& file) { return _rawFile(file); });
    // After the file routes: its list takes the place of the fixed unread count.
    _notifications = std::make_unique<DemoNotifications>(
        _users, *_server, [this](const QString& file) { return _fileBody(file); });
    // After the file routes and the desk, whose chains decide the tasks' status.
    _agendaReview = std::make_unique<DemoAgendaReview>(
        _users, *_server, [this](const QString& file) { return _fileBody(file); },
        [this](const QString& meetingId, const QString& email) { return _desk->chainFor(meetingId, email); });
    _qsign = std::make_unique<DemoQsign>(_users, *_server,
                                         [this](const QString& file) { return _fileBody(file); });
    _documents = std::make_unique<DemoDocuments>(
        *_server, [this](const QString& file) { return _fileBody(file); },
        [this](const QString& file) { return _rawFile(file); });
    // After the pack reader: its packs are exact paths, which win over the reader's pattern.
    _search = std::make_unique<DemoSearch>(_data, *_server);
    _sharedWithMe = std::make_unique<DemoSharedWithMe>(
        _data, _users, *_server, [this](const QString& file) { return _fileBody(file); });
    _reviewRooms = std::make_unique<DemoReviewRooms>(_users, *_server,
                                                     [this](const QString& file) { return _fileBody(file); });
    // After the file routes: the guest calls keep their own state.
    _guestCalls = std::make_unique<DemoGuestCalls>(_data, _users, *_server);
    // Meeting-room displays: pairing code ROOM-4411 and the room's day.
    _rooms = std::make_unique<DemoRooms>(_data, *_server);
    // Voice of a live meeting without a media room, and the recordings its participants upload (kept in
    // the temporary folder, where whoever runs the demo can listen to them).
    AudioRoomHandler::install(_server->hub(QString::fromLatin1(AudioRoomHandler::kPath)));
    AiRecordingRoutes::install(*_server).setSaveFolder(QDir::tempPath() + u"/quorvel-demo-recordings"_s);
    // The server's own recordings of meetings: the Board's December meeting is being recorded already,
    // the Audit & Risk Committee's running meeting has last quarter's finished recording.
    MeetingRecordingRoutes& recordings = MeetingRecordingRoutes::install(*_server);
    recordings.addEntry(u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s,
                        QJsonObject{{u"id"_s, u"srec-q3-review"_s},
                                    {u"status"_s, u"Completed"_s},
                                    {u"agendaHidden"_s, false},
                                    {u"statusDetail"_s, QJsonValue::Null}});
    recordings.addEntry(u"brd-2026-12"_s, QJsonObject{{u"id"_s, u"srec-board-dec"_s},
                                                      {u"status"_s, u"Recording"_s},
                                                      {u"agendaHidden"_s, false},
                                                      {u"statusDetail"_s, QJsonValue::Null}});
    recordings.setRecordingDisabled(u"str-2027-01"_s);
    _meetingRecords = std::make_unique<DemoMeetingRecords>(
        _data, *_server, [this](const QString& file) { return _fileBody(file); },
        [this](const QString& file) { return _rawFile(file); });
    // The call hub's switchboard, with a colleague who rings the signed-in member now and then.
    _calls = std::make_unique<DemoCalls>(_users, *_server,
                                         [this](const QString& file) { return _fileBody(file); });
    // The assistant's speech-to-text, heard offline.
    _voice = std::make_unique<DemoVoice>(_data, *_server);
    // The help assistant, answered from a table of keywords.
    _helpAssistant = std::make_unique<DemoHelpAssistant>(_data, *_server);
}

DemoServer::~DemoServer() = default;

void DemoServer::_loadUsers()
{
    if (!_data.exists(u"users.json"_s))
        return;
    const QJsonArray users =
        readDemoJson(_data.filePath(u"users.json"_s)).object().value(u"users"_s).toArray();
    for (const QJsonValue& u : users) {
        const DemoUser user = DemoUser::fromJson(u.toObject());
        if (user.token.isEmpty() || user.password.isEmpty())
            throw DataError("users.json: every user needs a password and a token");
        _users.append(user);
    }
}

void DemoServer::_loadRoutes()
{
    const QJsonObject table = readDemoJson(_data.filePath(u"routes.json"_s)).object();
    for (const QJsonValue& value : table.value(u"routes"_s).toArray()) {
        const QJsonObject route = value.toObject();
        const QByteArray method = route.value(u"method"_s).toString(u"GET"_s).toUpper().toUtf8();
        const QString path = route.value(u"path"_s).toString();
        const auto auth =
            route.value(u"auth"_s).toBool() ? TestOrgServer::Auth::Bearer : TestOrgServer::Auth::None;
        if (!path.startsWith(u'/'))
            throw DataError("routes.json: a route without a path");

        const QString handler = route.value(u"handler"_s).toString();
        const QString file = route.value(u"file"_s).toString();
        if (handler == u"packExport") {
            _server->route(
                method, path, [this](const RecordedRequest& r) { return _packExport(r); }, auth);
        } else if (!handler.isEmpty()) {
            std::optional<DemoAccount::Handler> built = _account->handler(handler);
            if (!built)
                throw DataError("routes.json: unknown handler " + handler.toStdString());
            _server->route(method, path, std::move(*built), auth);
        } else if (!file.isEmpty()) {
            const int status = route.value(u"status"_s).toInt(200);
            _server->route(
                method, path,
                [this, file, status](const RecordedRequest& r) { return _serveFile(file, status, r); }, auth);
        } else {
            throw DataError("routes.json: " + path.toStdString() + " has neither a file nor a handler");
        }
    }
    for (const QJsonValue& hubPath : table.value(u"hubs"_s).toArray())
        _server->hub(hubPath.toString()).setAcceptedTokens(_server->acceptedTokens());
}

TestResponse DemoServer::_serveFile(const QString& file, int status, const RecordedRequest& request) const
{
    QString name = file;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it) {
        if (!isPlainName(it.value()))
            return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
        name.replace(u'{' + it.key() + u'}', it.value());
    }
    // "name.*": the file of that name whatever its extension, served as what the extension says.
    if (name.endsWith(u".*"_s)) {
        const QFileInfo pattern(_data.filePath(name));
        const QStringList found = pattern.dir().entryList({pattern.fileName()}, QDir::Files, QDir::Name);
        if (found.isEmpty())
            return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
        name = QFileInfo(name).path() + u'/' + found.first();
    }
    QFile data(_data.filePath(name));
    if (!data.open(QIODevice::ReadOnly))
        return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
    static const QHash<QString, QByteArray> kBinaryTypes{
        {u"png"_s, "image/png"},
        {u"pdf"_s, "application/pdf"},
        {u"docx"_s, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    if (const auto type = kBinaryTypes.constFind(QFileInfo(name).suffix().toLower());
        type != kBinaryTypes.cend())
        return TestResponse::bytes(data.readAll(), *type, status);
    return TestResponse::bytes(_fileBody(name), "application/json; charset=utf-8", status);
}

QByteArray DemoServer::_rawFile(const QString& name) const
{
    QFile data(_data.filePath(name));
    return data.open(QIODevice::ReadOnly) ? data.readAll() : QByteArray();
}

QByteArray DemoServer::_fileBody(const QString& name) const
{
    QFile data(_data.filePath(name));
    if (!data.open(QIODevice::ReadOnly))
        return {};
    QByteArray body = data.readAll();
    body.replace("{{baseUrl}}", _server->baseUrl().toString().toUtf8());
    return resolveDayTokens(std::move(body), _startDay);
}

TestResponse DemoServer::_packExport(const RecordedRequest& request) const
{
    const QString id = request.params.value(u"id"_s);
    const QString variant = request.queryValue(u"variant"_s);
    static const QStringList kVariants{u"original"_s, u"full"_s, u"mine"_s};
    if (!isPlainName(id) || !kVariants.contains(variant))
        return TestResponse::json(QJsonObject{{u"message"_s, u"Not found."_s}}, 404);
    // Each variant its own length, so that a copy shows which one it is.
    const int pages = 4 + int(kVariants.indexOf(variant));
    return TestResponse::bytes(demoPackPdf(id, variant, pages), "application/pdf");
}

} // namespace quorvel
