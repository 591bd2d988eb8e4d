// quorvel-demo-server: a local organisation server with seeded demo data, for trying the client.
#include "demo_audio_colleague.h"
#include "demo_call_colleague.h"
#include "demo_data_dir.h"
#include "demo_guest_call_peers.h"
#include "demo_live_share.h"
#include "demo_media_room.h"
#include "demo_server.h"

#include "org_server/test_org_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quorvel-demo-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves the Quorvel demo organisation on 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on (0: any free port)."_s, u"port"_s,
                                        u"5185"_s);
    const QCommandLineOption dataOption(u"data"_s, u"Folder with routes.json and the demo data."_s,
                                        u"folder"_s, quorvel::demoDataDir());
    const QCommandLineOption colleagueOption(
        u"audio-colleague"_s,
        u"Node script of a colleague who joins each meeting's audio after the first person."_s, u"script"_s);
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.addOption(colleagueOption);
    const QCommandLineOption mediaRoomOption(
        u"media-room"_s, u"Node script of the media server whose room the demo's video and calls use."_s,
        u"script"_s);
    parser.addOption(mediaRoomOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quorvel-demo-server: --port needs a number from 0 to 65535\n");
        return 2;
    }

    try {
        quorvel::DemoServer demo(parser.value(dataOption), quint16(port));
        // Before the address is announced: the large library file is there from the first request.
        demo.documents().prepareLargeFiles();
        std::unique_ptr<quorvel::DemoAudioColleague> colleague;
        if (parser.isSet(colleagueOption))
            colleague = std::make_unique<quorvel::DemoAudioColleague>(demo.server(), demo.users(),
                                                                      parser.value(colleagueOption));
        std::unique_ptr<quorvel::DemoMediaRoom> mediaRoom;
        if (parser.isSet(mediaRoomOption))
            mediaRoom = std::make_unique<quorvel::DemoMediaRoom>(
                QDir(parser.value(dataOption)), demo.server(), demo.users(), parser.value(mediaRoomOption));
        if (mediaRoom)
            mediaRoom->shareWith(demo.guestCalls());
        // Screen sharing in the media-room meetings, while the room runs.
        std::unique_ptr<quorvel::DemoLiveShare> liveShare;
        if (mediaRoom && !mediaRoom->url().isEmpty()) {
            quorvel::DemoMediaRoom* room = mediaRoom.get();
            liveShare = std::make_unique<quorvel::DemoLiveShare>(
                demo.server(), demo.users(), room->videoMeetings(), room->presenterEmail(),
                [room](const QString& bearer, const QString& suffix) { return room->mint(bearer, suffix); });
        }
        // A member's call is answered by the colleague, in the calls' media room.
        std::unique_ptr<quorvel::DemoCallColleague> callColleague;
        const QString peerScript =
            QFileInfo(parser.value(mediaRoomOption)).dir().filePath(u"rtc_node_peer.js"_s);
        if (mediaRoom && !mediaRoom->callUrl().isEmpty() && QFileInfo::exists(peerScript))
            callColleague = std::make_unique<quorvel::DemoCallColleague>(
                demo.calls().switchboard(), demo.users(), *mediaRoom, peerScript);
        // Guest calls meet there too: the knocking guest once let in, the scripted host with a guest.
        std::unique_ptr<quorvel::DemoGuestCallPeers> guestCallPeers;
        if (callColleague)
            guestCallPeers =
                std::make_unique<quorvel::DemoGuestCallPeers>(demo.guestCalls(), *mediaRoom, peerScript);
        // scripts and tests read this line to learn the address (the port may have been chosen freely).
        std::printf("Demo organisation server listening on %s\n",
                    qPrintable(demo.server().baseUrl().toString()));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel-demo-server: %s\n", e.what());
        return 1;
    }
}
