// A call placed from the call screen, with the real media rooms and WebRTC engine, in the scripted media
// server's room, where the colleague who answers is a LiveKit client SDK.
#include "audio_measure.h"
#include "calls_harness.h"
#include "core/platform/desktop_sources.h"
#include "core/platform/media_rooms.h"
#include "core/platform/web_rtc.h"
#include "core/util/async.h"
#include "features/calling/ui/call_person_tile.h"
#include "features/calling/ui/call_screen.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/screen_share_sheets.h"
#include "livekit_room.h"
#include "quadrant_window.h"
#include "scripted_livekit_server.h"
#include "support/fake_desktop_sources.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// The real engine with a 440 Hz tone for the microphone and its moving test picture for the camera.
class CallConformanceEngine : public testing::ToneEngine {
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserVideo(VideoCaptureConstraints constraints) override
    {
        co_return co_await createSyntheticVideo(constraints);
    }
};

QString callStatus(CallScreen* page)
{
    auto* text = page ? page->findChild<QWidget*>(u"callStatus"_s) : nullptr;
    return text ? text->property("text").toString() : QString();
}

// Amira's client on the test organisation, with the platform's real media rooms and engine: the call
// token routes admit her to the scripted server's room, where Omar answers as an SDK peer.
struct RealMediaCall : testing::CallsHarness {
    testing::ScriptedServer server{QJsonObject{{u"toneHz"_s, 0}}};
    std::shared_ptr<CallConformanceEngine> engine = std::make_shared<CallConformanceEngine>();
    std::shared_ptr<PlayoutTap> ears;
    std::shared_ptr<testing::FakeDesktopSources> sources = std::make_shared<testing::FakeDesktopSources>();
    std::unique_ptr<NodePeer> omar;
    QPointer<CallScreen> page;
    QString callId;

    RealMediaCall()
    {
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(WebRtc::kPluginName), engine);
        registry.add(QString::fromLatin1(MediaRooms::kPluginName),
                     std::make_shared<LiveKitRooms>(engine, ReconnectPolicy{}));
        registry.add(QString::fromLatin1(DesktopSources::kPluginName), sources);
        ears = engine->tapPlayout();
        board->setThreadMembers(u"t1"_s, {u"u-1"_s, u"u-omar"_s});
    }

    ~RealMediaCall()
    {
        while (view->canPop())
            view->pop();
        QTest::qWait(50);
        omar.reset();
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), nullptr);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), nullptr);
        registry.add(QString::fromLatin1(DesktopSources::kPluginName), nullptr);
    }

    bool start()
    {
        if (!server.start())
            return false;
        member->server.routeMediaTokens(
            server.url(), {testing::kApiKey, testing::kApiSecret, u"amira"_s, u"Amira Haddad"_s, u"board"_s});
        return true;
    }

    // Amira calls Omar from their conversation, as the conversation's call button does.
    void place(bool video)
    {
        const std::optional<QJsonObject> placed = testing::waitTask(calls()->startCall(u"t1"_s, video));
        callId = placed ? placed->value("callId"_L1).toString() : QString();
        page = new CallScreen(scope(), callId, u"t1"_s, u"Omar Khalil"_s, video);
        view->push(page);
    }

    // Omar accepts on the hub and joins the room with a 660 Hz tone (and his camera when asked).
    bool answer(bool camera = false)
    {
        board->answerFor(callId, u"u-omar"_s, u"Accept"_s);
        const QJsonObject options{{u"greet"_s, false}, {u"toneHz"_s, 660}, {u"camera"_s, camera}};
        // His token carries his picture's path, which the room hands on to the others.
        testing::LiveKitGrant grant{testing::kApiKey, testing::kApiSecret, u"omar"_s, u"OMAR"_s, u"board"_s};
        grant.metadata = u"/user-content/photos/omar.png"_s;
        omar = std::make_unique<NodePeer>(
            testing::kPeers, testing::kSdkScript,
            QStringList{server.url(), testing::mintLiveKitToken(grant),
                        QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
        return omar->waitFor(u"connected"_s, 1, 30000);
    }

    // Whether the server receives `identity`'s video: frames in two of its reports.
    bool sendsVideo(const QString& identity, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> seen = server.where(u"video"_s, [&](const QJsonObject& e) {
                    return e.value("identity"_L1).toString() == identity && e.value("frames"_L1).toInt() > 0;
                });
                return seen.size() >= 2;
            },
            timeoutMs);
    }

    // What the server logged of video and of published tracks, for failure messages.
    QByteArray videoLog() const
    {
        QByteArray out;
        for (const QString& event : {u"video"_s, u"unpaired"_s, u"response"_s}) {
            for (const QJsonObject& e : server.events(event)) {
                if (event != u"response"_s || e.value("case"_L1).toString() == u"trackPublished"_s)
                    out += QJsonDocument(e).toJson(QJsonDocument::Compact).left(300) + '\n';
            }
        }
        return out.right(6000);
    }

    QByteArray transcript() const { return server.transcript().right(6000); }
};

} // namespace

class CallScreenConformanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { testing::resetCallTest(); }
    void aPlacedCallIsHeardBothWays();
    void aWindowFromThePickerIsShared();
    void aVideoCallSendsTheCamera();
};

void CallScreenConformanceTest::initTestCase()
{
    // Under X, Qt Multimedia converts video frames for painting in an OpenGL context of its own per
    // thread, which Qt 6.4 deletes only after the X connection is gone: the context and the driver's
    // data are lost at exit, in any program that paints a frame. The frames are converted on the
    // processor here, as on the offscreen platform of the other tests.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/rtc-node"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
}

void CallScreenConformanceTest::aPlacedCallIsHeardBothWays()
{
    RealMediaCall call;
    QVERIFY2(call.start(), call.server.transcript());
    call.place(false);
    QVERIFY(!call.callId.isEmpty());

    // Our microphone reaches the room while the colleague's phone still rings.
    QVERIFY2(testing::reportsTone(call.server, u"amira"_s, {}, 440.0, 60000), call.transcript());
    QVERIFY(call.page);
    QVERIFY(call.server.where(u"video"_s, [](const QJsonObject&) { return true; }).isEmpty());

    // Omar answers and joins: two on the call, each hears the other.
    QVERIFY2(call.answer(), call.transcript());
    QTRY_COMPARE_WITH_TIMEOUT(callStatus(call.page), u"2 on the call"_s, 30000);
    // His tile takes his picture from what the room tells of him.
    const auto omarsPhoto = [&] {
        for (CallPersonTile* tile : call.page->tiles())
            if (tile->nameText() == u"OMAR"_s && tile->isVisible())
                return tile->photoPath();
        return QString();
    };
    QTRY_COMPARE(omarsPhoto(), u"/user-content/photos/omar.png"_s);
    const double heard = testing::hearTone(*call.ears, 660.0, 30);
    QVERIFY2(std::abs(heard - 660.0) <= 5.0, qPrintable(QString::number(heard)));
    QVERIFY2(testing::reportsTone(*call.omar, u"amira"_s, {}, 440.0), call.omar->transcript());

    // He says bye and leaves. The call ends on his word, not after the wait for a peer who dropped (the
    // session's clock stands still but for the second the screen's own bye may take), and the hub hears
    // that we leave.
    call.omar->send({{u"cmd"_s, u"send"_s}, {u"topic"_s, u"quorvel-call-bye"_s}, {u"payload"_s, u"bye"_s}});
    call.omar->closeInput();
    QTRY_VERIFY_WITH_TIMEOUT(
        !call.page || (call.page->media()->peerHungUp() && call.page->media()->participantCount() == 1),
        15000);
    call.clock.advance(std::chrono::seconds(1));
    QTRY_VERIFY_WITH_TIMEOUT(!call.page, 10000);
    QTRY_COMPARE(call.sent().count(u"Leave "_s + call.callId), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!call.server.signalling(u"request"_s, u"leave"_s).isEmpty(), 10000);
}

void CallScreenConformanceTest::aWindowFromThePickerIsShared()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
        QSKIP("Needs an X server (scripts/test provides one)");
    RealMediaCall call;
    QVERIFY2(call.start(), call.server.transcript());
    testing::QuadrantWindow shared;
    shared.setTitle(u"Board pack.pdf"_s);
    // Apart from the call's window: an X window is captured as it shows on the screen.
    shared.setGeometry(0, 0, 480, 300);
    call.window->move(500, 0);
    shared.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shared));
    const QString sourceId = u"window:%1"_s.arg(quintptr(shared.winId()));
    call.sources->sources = {{sourceId, u"Board pack.pdf"_s, DesktopSourceKind::window, {}}};
    call.place(false);
    QVERIFY2(testing::reportsTone(call.server, u"amira"_s, {}, 440.0, 60000), call.transcript());

    spawn(call.page->toggleScreen());
    ScreenSourcePicker* picker = nullptr;
    QTRY_VERIFY((picker = call.page->findChild<ScreenSourcePicker*>()) && !picker->isLoading());
    auto* card = qobject_cast<QAbstractButton*>(picker->cardFor(sourceId));
    QVERIFY(card);
    card->click();
    QTRY_VERIFY_WITH_TIMEOUT(call.page->iAmSharing(), 30000);

    // The share is its own participant, and what it sends is the window: its four quarters.
    QTRY_VERIFY_WITH_TIMEOUT(!call.server
                                  .where(u"joined"_s,
                                         [](const QJsonObject& e) {
                                             return e.value("identity"_L1).toString() == u"amira#screen"_s;
                                         })
                                  .isEmpty(),
                             30000);
    QVERIFY2(call.sendsVideo(u"amira#screen"_s), call.videoLog());
    const QList<QJsonObject> frames = call.server.where(u"video"_s, [](const QJsonObject& e) {
        return e.value("identity"_L1).toString() == u"amira#screen"_s;
    });
    const QJsonArray quarters = frames.last().value("quarters"_L1).toArray();
    const QList<QColor> expected{Qt::red, Qt::green, Qt::blue, Qt::white};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonArray rgb = quarters.at(i).toArray();
        const QColor seen(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
        QVERIFY2(qAbs(seen.red() - expected.at(i).red()) <= 40 &&
                     qAbs(seen.green() - expected.at(i).green()) <= 40 &&
                     qAbs(seen.blue() - expected.at(i).blue()) <= 40,
                 qPrintable(seen.name() + u" for "_s + expected.at(i).name()));
    }

    // Ending the call ends the share: both participants leave the room.
    testing::clickIn(call.page, u"callEnd"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!call.page, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(call.server.events(u"closed"_s).size(), 2, 20000);
}

void CallScreenConformanceTest::aVideoCallSendsTheCamera()
{
    RealMediaCall call;
    QVERIFY2(call.start(), call.server.transcript());
    call.place(true);
    QVERIFY(!call.callId.isEmpty());

    // The microphone is published first and the camera after it, on a second negotiation: both arrive.
    QVERIFY2(testing::reportsTone(call.server, u"amira"_s, {}, 440.0, 60000), call.transcript());
    QVERIFY2(call.sendsVideo(u"amira"_s), call.videoLog() + call.transcript());
    QVERIFY2(!call.server
                  .where(u"video"_s,
                         [](const QJsonObject& e) {
                             return e.value("identity"_L1).toString() == u"amira"_s &&
                                    e.value("changed"_L1).toInt() > 0;
                         })
                  .isEmpty(),
             call.videoLog());
    QVERIFY2(call.server.events(u"unpaired"_s).isEmpty(), call.videoLog());

    // Omar answers with his camera: he receives our moving picture.
    QVERIFY2(call.answer(true), call.transcript());
    QTRY_COMPARE_WITH_TIMEOUT(callStatus(call.page), u"2 on the call"_s, 30000);
    const auto omarGetsOurCamera = [&] {
        const QList<QJsonObject> subscribed = call.omar->events(u"subscribed"_s);
        return std::any_of(subscribed.cbegin(), subscribed.cend(), [](const QJsonObject& e) {
            return e.value("identity"_L1).toString() == u"amira"_s &&
                   e.value("kind"_L1).toString() == u"video"_s;
        });
    };
    QVERIFY2(QTest::qWaitFor(omarGetsOurCamera, 30000), call.omar->transcript().right(4000).constData());

    testing::clickIn(call.page, u"callEnd"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!call.page, 10000);
}

} // namespace quorvel

QTEST_MAIN(quorvel::CallScreenConformanceTest)
#include "tst_call_screen_conformance.moc"
