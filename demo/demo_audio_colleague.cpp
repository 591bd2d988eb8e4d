/*
 * Sends one scripted participant into a meeting's audio room after the first person has joined.
 * The constructor installs the room handler on the server's hub and picks the demo user to play; a
 * meeting's first join starts a timer, and _join then launches the script under node. Processes
 * that started are kept in _running until the destructor ends them.
 */
#include "demo_audio_colleague.h"

#include "org_server/audio_room.h"
#include "org_server/test_org_server.h"

#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoAudioColleague::DemoAudioColleague(TestOrgServer& server, const QList<DemoUser>& users, QString script,
                                       QObject* parent)
    : QObject(parent)
    , _server(server)
    , _script(std::move(script))
{
    // The second demo user takes part; whoever signs in as that user hears the first one instead.
    if (users.size() > 1)
        _colleague = users.at(1);
    else if (!users.isEmpty())
        _colleague = users.first();
    AudioRoomHandler& room =
        AudioRoomHandler::install(server.hub(QString::fromLatin1(AudioRoomHandler::kPath)));
    connect(&room, &AudioRoomHandler::memberJoined, this,
            [this, &room](const QString& meetingId, const QString&) {
                if (_meetings.contains(meetingId) || room.members(meetingId).size() != 1 ||
                    _colleague.token.isEmpty())
                    return;
                // Marked before the delay, so another join within those 4 seconds starts no second
                // colleague. The id is not taken out again, so a meeting that empties and refills
                // gets none either.
                _meetings.insert(meetingId);
                QTimer::singleShot(kJoinDelayMs, this, [this, meetingId] { _join(meetingId); });
            });
}

DemoAudioColleague::~DemoAudioColleague()
{
    for (const std::unique_ptr<QProcess>& process : _running) {
        // Closing the input asks the script to stop. One still running after 2 seconds is killed,
        // so each can delay shutdown by about 3 seconds.
        process->closeWriteChannel();
        if (!process->waitForFinished(2000))
            process->kill();
        process->waitForFinished(1000);
    }
}

void DemoAudioColleague::_join(const QString& meetingId)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its own reports are of no use here.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(u"node"_s, {_script, _server.url(QString::fromLatin1(AudioRoomHandler::kPath)).toString(),
                               _colleague.token, meetingId, _colleague.fullName, u"440"_s, u"0.08"_s});
    // Blocks the event loop for up to 5 seconds. On failure the unique_ptr deletes the process.
    if (!process->waitForStarted(5000)) {
        std::fprintf(stderr,
                     "quorvel-demo-server: the audio colleague did not start (is node on the PATH?)\n");
        return;
    }
    std::printf("%s joined the audio of meeting %s\n", qPrintable(_colleague.fullName),
                qPrintable(meetingId));
    std::fflush(stdout);
    // Stays in the room until the server ends.
    _running.push_back(std::move(process));
}

} // namespace quorvel
