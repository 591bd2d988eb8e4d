/*
 * Runs two scripted media servers as Node child processes and answers token requests for them. The
 * constructor reads the data file, checks the colleagues, starts the board server and then the one
 * for calls, and registers the token routes last, so without a data file or a board server it adds
 * no routes. Both servers get the same key and per-run secret, and the tokens name the same room;
 * what tells them apart is the address handed out. Construction blocks while the servers start.
 * The route handlers hold `this`, which must stay alive while requests can arrive.
 */
#include "demo_media_room.h"

#include "demo_server.h"

#include "org_server/livekit_token.h"
#include "org_server/recorded_request.h"
#include "org_server/test_org_server.h"
#include "org_server/test_response.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The one room the scripted media server holds.
constexpr auto kDemoMediaRoomName = "board";

// Fills 24 bytes from the system generator as six 32-bit words and returns them as 48 hex
// characters. The length must stay a multiple of four, or the last bytes would be left
// uninitialised.
QString demoMediaSecret()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

DemoMediaRoom::DemoMediaRoom(const QDir& data, TestOrgServer& server, const QList<DemoUser>& users,
                             const QString& script, QObject* parent)
    : QObject(parent)
    , _users(users)
    , _apiSecret(demoMediaSecret())
{
    const QString path = data.filePath(u"media/media_room.json"_s);
    if (!QFileInfo::exists(path))
        return;
    const QJsonObject file = readDemoJson(path).object();
    _apiKey = file.value(u"apiKey"_s).toString(u"demo-media"_s);
    for (const QJsonValue& id : file.value(u"videoMeetings"_s).toArray())
        _videoMeetings << id.toString();

    // The colleagues on camera are demo users, by e-mail; the presenter is one of them.
    QJsonArray cameras;
    // Stays empty, and is left out of the options, unless the presenter is also listed among the
    // colleagues.
    QJsonObject presenter;
    const QString presenterEmail = file.value(u"presenter"_s).toString();
    _presenterEmail = presenterEmail;
    for (const QJsonValue& value : file.value(u"colleagues"_s).toArray()) {
        const QString email = value.toString();
        const auto user = std::find_if(users.cbegin(), users.cend(), [&](const DemoUser& u) {
            return u.email.compare(email, Qt::CaseInsensitive) == 0;
        });
        // An unknown colleague ends construction with an exception, before any process has been
        // started.
        if (user == users.cend())
            throw DemoServer::DataError("media/media_room.json: no user " + email.toStdString());
        const QJsonObject person{{u"identity"_s, user->email}, {u"name"_s, user->fullName}};
        cameras.append(person);
        if (email.compare(presenterEmail, Qt::CaseInsensitive) == 0)
            presenter = person;
    }
    QJsonObject options{
        {u"apiKey"_s, _apiKey}, {u"apiSecret"_s, _apiSecret}, {u"toneHz"_s, 0}, {u"cameras"_s, cameras}};
    if (!presenter.isEmpty())
        options.insert(u"presenter"_s, presenter);
    Started board = _start(script, options);
    if (!board.process)
        return;
    _url = board.url;
    _process = std::move(board.process);
    Started calls =
        _start(script, QJsonObject{{u"apiKey"_s, _apiKey}, {u"apiSecret"_s, _apiSecret}, {u"toneHz"_s, 0}});
    // If this second start failed, the address is empty and the process null, and the call routes
    // use the board server.
    _callUrl = calls.url;
    _callProcess = std::move(calls.process);
    // Without a room of their own, calls meet in the board room.
    const QString callUrl = _callUrl.isEmpty() ? _url : _callUrl;

    // Read once, so later changes to the file do not show; if it cannot be opened, the answer says
    // video is off.
    const QByteArray videoTokenFile = [&] {
        QFile token(data.filePath(u"media/video_token.json"_s));
        return token.open(QIODevice::ReadOnly) ? token.readAll() : QByteArray(R"({"videoEnabled": false})");
    }();
    server.route(
        "GET", u"/api/meetings/{id}/video/token"_s,
        [this, videoTokenFile](const RecordedRequest& r) {
            if (_videoMeetings.contains(r.params.value(u"id"_s))) {
                // The server records its media-room meetings for the transcript.
                TestResponse answer = _token(r, QString(), _url);
                // A refusal passes through as it is; only a granted token is unpacked to add the
                // flag.
                if (answer.status == 200) {
                    QJsonObject body = QJsonDocument::fromJson(answer.body).object();
                    body.insert(u"transcriptEnabled"_s, true);
                    answer = TestResponse::json(body);
                }
                return answer;
            }
            return TestResponse::json(QJsonDocument::fromJson(videoTokenFile).object());
        },
        TestOrgServer::Auth::Bearer);
    server.route(
        "GET", u"/api/call/token"_s,
        [this, callUrl](const RecordedRequest& r) { return _token(r, QString(), callUrl); },
        TestOrgServer::Auth::Bearer);
    // A LiveKit room holds one participant per identity, so the suffix lets a user's screen be in
    // the room beside the user.
    server.route(
        "GET", u"/api/call/screen-token"_s,
        [this, callUrl](const RecordedRequest& r) { return _token(r, u"#screen"_s, callUrl); },
        TestOrgServer::Auth::Bearer);
}

DemoMediaRoom::~DemoMediaRoom()
{
    _stop(_callProcess.get());
    _stop(_process.get());
}

void DemoMediaRoom::_stop(QProcess* process)
{
    if (!process)
        return;
    // Asks first and forces later: the child has three seconds to act on the quit line or the
    // closed input, then it is killed and given one more second to be reaped.
    process->write("{\"cmd\": \"quit\"}\n");
    process->closeWriteChannel();
    if (!process->waitForFinished(3000))
        process->kill();
    process->waitForFinished(1000);
}

DemoMediaRoom::Started DemoMediaRoom::_start(const QString& script, const QJsonObject& options)
{
    Started started;
    auto process = std::make_unique<QProcess>();
    // Errors go straight to this process's error stream, while standard output stays readable for
    // the listening event.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(u"node"_s,
                   {script, QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
    if (!process->waitForStarted(5000)) {
        std::fprintf(stderr, "quorvel-demo-server: the media room did not start (is node on the PATH?)\n");
        return started;
    }
    // Its first line tells where it listens.
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Refers into the result, so the loop below fills in the returned address.
    QString& url = started.url;
    while (url.isEmpty() && !deadline.hasExpired()) {
        // Buffered lines are checked first, because waitForReadyRead waits for new data. Passing
        // the remaining time keeps all the waits together within kStartTimeoutMs; a timeout or an
        // ended process leaves the loop.
        if (!process->canReadLine() && !process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (process->canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(process->readLine()).object();
            if (event.value(u"event"_s).toString() == u"listening"_s)
                url = event.value(u"url"_s).toString();
        }
    }
    if (url.isEmpty()) {
        std::fprintf(stderr, "quorvel-demo-server: the media room did not answer; meetings keep to audio\n");
        // started.process is still null here, which is how the constructor recognises the failure.
        process->kill();
        process->waitForFinished(1000);
        return started;
    }
    // Its reports of every message are of no use here, but must be read for it to go on.
    QProcess* running = process.get();
    // The raw pointer stays valid when ownership moves below, and the connection ends with the
    // process.
    connect(running, &QProcess::readyReadStandardOutput, this,
            [running] { running->readAllStandardOutput(); });
    started.process = std::move(process);
    // On the error channel: the first line of the standard output is the server's own address.
    std::fprintf(stderr, "quorvel-demo-server: media room at %s\n", qPrintable(url));
    return started;
}

void DemoMediaRoom::shareWith(DemoGuestCalls& guestCalls) const
{
    // Guest calls meet where calls do.
    guestCalls.useMediaServer(_callUrl.isEmpty() ? _url : _callUrl, _apiKey, _apiSecret,
                              QString::fromLatin1(kDemoMediaRoomName));
}

std::optional<QJsonObject> DemoMediaRoom::mint(const QString& bearer, const QString& suffix) const
{
    const DemoUser* user = demoUserWithToken(_users, bearer);
    // An empty address means that no board server was started, so there is nothing to mint for.
    if (!user || _url.isEmpty())
        return std::nullopt;
    const testing::LiveKitGrant grant{_apiKey, _apiSecret, user->email + suffix, user->fullName,
                                      QString::fromLatin1(kDemoMediaRoomName)};
    return testing::mediaTokenAnswer(_url, grant);
}

QJsonObject DemoMediaRoom::mintCallColleague(const QString& identity, const QString& name,
                                             const QString& photo) const
{
    testing::LiveKitGrant grant{_apiKey, _apiSecret, identity, name, QString::fromLatin1(kDemoMediaRoomName)};
    grant.metadata = photo;
    return testing::mediaTokenAnswer(_callUrl, grant);
}

TestResponse DemoMediaRoom::_token(const RecordedRequest& request, const QString& suffix,
                                   const QString& url) const
{
    const DemoUser* user = demoUserWithToken(_users, request.bearerToken());
    if (!user)
        return TestResponse::json(QJsonObject{{u"message"_s, u"Unauthorized."_s}}, 401);
    const testing::LiveKitGrant grant{_apiKey, _apiSecret, user->email + suffix, user->fullName,
                                      QString::fromLatin1(kDemoMediaRoomName)};
    return TestResponse::json(testing::mediaTokenAnswer(url, grant));
}

} // namespace quorvel
