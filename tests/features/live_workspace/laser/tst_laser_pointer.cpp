#include "core/diag/diag.h"
#include "core/network/signalr/hub_connection.h"
#include "core/util/clock.h"
#include "features/live_workspace/laser_service.h"
#include "features/live_workspace/ui/laser_layer.h"

#include "org_server/fake_laser_hub.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "org_server/test_org_server.h"
#include "support/diag_lines.h"
#include "support/screenshots.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

const QString kLaserMeeting = u"live-laser"_s;
const QString kLaserPath = u"/hubs/laser-pointer"_s;
const QString kAmiraMail = u"amira@northwind.example"_s;
const QString kOmarMail = u"omar@northwind.example"_s;

QJsonObject moved(const QString& user, double x, double y, QJsonValue visible = QJsonValue::Undefined,
                  const QString& name = u"Omar Saleh"_s, const QString& color = u"#43A047"_s)
{
    QJsonObject o{{u"userId"_s, user}, {u"name"_s, name}, {u"color"_s, color}, {u"x"_s, x}, {u"y"_s, y}};
    if (!visible.isUndefined())
        o.insert(u"visible"_s, visible);
    return o;
}

} // namespace

// A laser client over the fake meeting's laser hub; Amira (organiser when asked) and Omar are members.
struct LaserRig {
    TestOrgServer server;
    FakeLiveMeetings live{server};
    ManualClock clock;
    std::unique_ptr<LaserService> service;

    explicit LaserRig(bool organizer = false, bool allow = true, bool refuseWebSockets = false)
    {
        FakeLiveMeeting m;
        m.id = kLaserMeeting;
        m.members = {FakeLiveMember{.email = kAmiraMail, .name = u"Amira Haddad"_s, .organizer = organizer},
                     FakeLiveMember{.email = kOmarMail, .name = u"Omar Saleh"_s}};
        m.laserAllowParticipants = allow;
        live.add(m);
        server.hub(kLaserPath).setWebSocketsRefused(refuseWebSockets);
        service = std::make_unique<LaserService>(
            server.baseUrl().toString() + u"/api/"_s,
            []() -> QCoro::Task<std::optional<QString>> { co_return u"t"_s; }, &clock);
    }
    ~LaserRig()
    {
        if (service) {
            service->dispose();
            bool done = false;
            [](LaserService* s, bool& done) -> QCoro::Task<> {
                co_await s->disconnect();
                done = true;
            }(service.get(), done);
            QTRY_VERIFY(done);
        }
    }
    void connect()
    {
        bool done = false;
        [](LaserService* s, bool& done) -> QCoro::Task<> {
            co_await s->connect(kLaserMeeting);
            done = true;
        }(service.get(), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    }
    HubServer& hub() { return server.hub(kLaserPath); }
    QString connection() const { return const_cast<LaserRig*>(this)->hub().connectionIds().value(0); }
    // Sends a server message to the client.
    void say(const QString& target, const QJsonObject& payload)
    {
        hub().send(connection(), target, {payload});
    }
    int moves() const { return int(const_cast<LaserRig*>(this)->hub().invocations(u"MoveLaser"_s).size()); }
};

class LaserPointerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { DiagLog::instance().clear(); }

    void hubAddressAndColours_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("hub");
        QTest::newRow("API in capitals, trailing slash")
            << u"https://org.example/API/"_s << u"https://org.example/hubs/laser-pointer"_s;
        QTest::newRow("plain") << u"https://org.example"_s << u"https://org.example/hubs/laser-pointer"_s;
        QTest::newRow("apis is no api")
            << u"https://org.example/apis"_s << u"https://org.example/apis/hubs/laser-pointer"_s;
    }

    void hubAddressAndColours()
    {
        QFETCH(QString, base);
        QFETCH(QString, hub);
        QCOMPARE(LaserService(base, {}).hubUrl(), hub);
        QCOMPARE(laserColorFromHex(u"#1E88E5"_s), QColor::fromRgba(0xFF1E88E5));
        QCOMPARE(laserColorFromHex(u" 801E88E5 "_s).alpha(), 128);
        QCOMPARE(laserColorFromHex(u"laser"_s), QColor::fromRgba(LaserService::kDefaultColor));
        QCOMPARE(laserColorFromHex(u"#12345"_s), QColor::fromRgba(LaserService::kDefaultColor));
    }

    void joinsOverEitherTransport_data()
    {
        QTest::addColumn<bool>("refuseWebSockets");
        QTest::newRow("WebSockets") << false;
        QTest::newRow("long polling") << true;
    }

    // The join answer per user and policy; moves go to everyone, the sender too, and the own echo is not
    // kept as another pointer.
    void joinsOverEitherTransport()
    {
        QFETCH(bool, refuseWebSockets);
        LaserRig rig(true, false, refuseWebSockets);
        rig.connect();
        QVERIFY(rig.service->joined());
        QCOMPARE(rig.service->ownUserId(), FakeLaserHub::userIdOf(kAmiraMail));
        QCOMPARE(rig.service->ownColor(), QColor::fromRgba(0xFF1E88E5));
        QVERIFY(rig.service->canManage());
        QVERIFY(!rig.service->allowParticipants());
        QCOMPARE(rig.hub().transport(rig.connection()),
                 refuseWebSockets ? HubServer::Transport::LongPolling : HubServer::Transport::WebSockets);
        QVERIFY(diagLinesOf(u"laser"_s).join(u'\n').contains(u"connect.ok+joined"_s));

        // The own move comes back from the hub and is not drawn as a second pointer.
        QSignalSpy changed(rig.service.get(), &LaserService::changed);
        rig.service->move(true, 0.25, 0.5);
        QTRY_COMPARE(rig.moves(), 1);
        QCOMPARE(rig.hub().invocations(u"MoveLaser"_s).first().arguments,
                 (QJsonArray{kLaserMeeting, 0.25, 0.5, true}));
        rig.say(u"laserMoved"_s, moved(u"user-omar"_s, 0.1, 0.2));
        QTRY_COMPARE(rig.service->remote().size(), 1);
        QCOMPARE(rig.service->remote().first().first, u"user-omar"_s);
        rig.say(u"laserGone"_s, QJsonObject{{u"userId"_s, FakeLaserHub::userIdOf(kAmiraMail)}});
        QTest::qWait(50);
        QCOMPARE(rig.service->remote().size(), 1);

        // The host's switch: at once locally, then the channel hears the policy.
        spawnAndWait(rig.service->setParticipantLaser(true));
        QVERIFY(rig.service->allowParticipants());
        QCOMPARE(rig.live.meeting(kLaserMeeting)->laserAllowParticipants, true);
    }

    // A member's join: no management right, the meeting's policy, missing "allowParticipants" allowed.
    void memberJoinAndPolicyNotices()
    {
        LaserRig rig(false, true);
        rig.hub().onInvoke(u"JoinLaser"_s, [](const QJsonArray&, const QString&) {
            return QJsonValue(QJsonObject{{u"userId"_s, u"u-1"_s}, {u"color"_s, u"#8E24AA"_s}});
        });
        rig.connect();
        QVERIFY(rig.service->joined());
        QVERIFY(!rig.service->canManage());
        QVERIFY(rig.service->allowParticipants());
        rig.say(u"laserPolicyChanged"_s, QJsonObject{{u"allow"_s, false}});
        QTRY_VERIFY(!rig.service->allowParticipants());
        rig.say(u"laserPolicyChanged"_s, QJsonObject{});
        QTRY_VERIFY(rig.service->allowParticipants());
    }

    // A join that fails still keeps the connection: pointing is sent, the user is not joined.
    void failedJoinStillSends()
    {
        LaserRig rig;
        rig.hub().removeMethod(u"JoinLaser"_s);
        rig.connect();
        QVERIFY(!rig.service->joined());
        QVERIFY(rig.service->lastError().startsWith(u"join: "_s));
        QVERIFY(diagLinesOf(u"laser"_s).join(u'\n').contains(u"connect.ok-but-JOIN-FAILED"_s));
        rig.service->move(true, 0.5, 0.5);
        QTRY_COMPARE(rig.moves(), 1);
    }

    void noHubFailsQuietly()
    {
        TestOrgServer server;
        ManualClock clock;
        LaserService service(server.baseUrl().toString(), {}, &clock);
        QSignalSpy changed(&service, &LaserService::changed);
        spawnAndWait(service.connect(u"m"_s));
        QVERIFY(!service.joined());
        QVERIFY(!service.lastError().isEmpty());
        QCOMPARE(changed.size(), 1);
        QVERIFY(diagLinesOf(u"laser"_s).join(u'\n').contains(u"connect.FAIL"_s));
        // No sweep after a failed connect.
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    // Moves: a visible move 30 ms after a send is dropped; a hide 10 ms after one is sent.
    void throttlesVisibleMovesOnly()
    {
        LaserRig rig;
        rig.connect();
        rig.service->move(true, 0.1, 0.1);
        rig.clock.advance(30ms);
        rig.service->move(true, 0.2, 0.2);
        rig.clock.advance(10ms);
        rig.service->move(false, 0.2, 0.2);
        rig.clock.advance(50ms);
        rig.service->move(true, 0.3, 0.3);
        QTRY_COMPARE(rig.moves(), 3);
        QTest::qWait(50);
        QCOMPARE(rig.moves(), 3);
        const QList<HubInvocation> sent = rig.hub().invocations(u"MoveLaser"_s);
        QCOMPARE(sent[1].arguments.at(3).toBool(), false);
        // Sampled: the first send and the hide.
        QCOMPARE(diagLinesOf(u"laser"_s).filter(u"send"_s).filter(u"vis="_s).size(), 2);
    }

    // Incoming moves: visible by default, names kept when a later move has none, expiry by the sweep.
    void remotePointersExpire()
    {
        LaserRig rig;
        rig.connect();
        QSignalSpy changed(rig.service.get(), &LaserService::changed);
        rig.say(u"laserMoved"_s, moved(u"a"_s, 0.5, 0.5));
        QTRY_COMPARE(rig.service->remote().size(), 1);
        // 2.4 s without a move: kept.
        rig.clock.advance(2400ms);
        QCOMPARE(rig.service->remote().size(), 1);
        rig.say(u"laserMoved"_s, moved(u"b"_s, 0.1, 0.1, true, u"Layla"_s));
        QTRY_COMPARE(rig.service->remote().size(), 2);
        // 2.8 s: gone at the sweep; the newer one stays.
        rig.clock.advance(400ms);
        QCOMPARE(rig.service->remote().size(), 1);
        QCOMPARE(rig.service->remote().first().first, u"b"_s);
        // A later move without a name keeps the name, and the colour never changes.
        rig.say(u"laserMoved"_s, moved(u"b"_s, 0.6, 0.4, true, QString(), u"#000000"_s));
        QTRY_COMPARE(rig.service->remote().first().second.x, 0.6);
        QCOMPARE(rig.service->remote().first().second.name, u"Layla"_s);
        QCOMPARE(rig.service->remote().first().second.color, QColor::fromRgba(0xFF43A047));

        const int before = int(changed.size());
        rig.say(u"laserGone"_s, QJsonObject{{u"userId"_s, u"nobody"_s}});
        rig.say(u"laserMoved"_s, moved(u"c"_s, 0.1, 0.1, false));
        rig.say(u"laserMoved"_s, QJsonObject{{u"x"_s, 0.1}});
        QTest::qWait(100);
        QCOMPARE(int(changed.size()), before);
        rig.say(u"laserMoved"_s, moved(u"b"_s, 0.1, 0.1, false));
        QTRY_VERIFY(rig.service->remote().isEmpty());
    }

    // Reconnecting joins again; disposed, the service is silent.
    void rejoinsAndEndsQuietly()
    {
        LaserRig rig;
        rig.connect();
        QCOMPARE(rig.hub().invocations(u"JoinLaser"_s).size(), 1);
        rig.hub().dropAll();
        // The first reconnection waits no time; the manual clock moves on a little at each look.
        QTRY_VERIFY_WITH_TIMEOUT((rig.clock.advance(1ms), rig.hub().invocations(u"JoinLaser"_s).size() == 2),
                                 15000);
        rig.service->dispose();
        QSignalSpy changed(rig.service.get(), &LaserService::changed);
        rig.say(u"laserMoved"_s, moved(u"a"_s, 0.5, 0.5));
        QTest::qWait(100);
        QCOMPARE(changed.size(), 0);
        bool done = false;
        [](LaserService* s, bool& done) -> QCoro::Task<> {
            co_await s->disconnect();
            done = true;
        }(rig.service.get(), done);
        QTRY_VERIFY(done);
        QCOMPARE(rig.hub().invocations(u"LeaveLaser"_s).size(), 1);
        QVERIFY(!rig.service->joined());
        rig.service.reset();
    }

    // A connect that comes up after dispose stops itself and starts no sweep.
    void connectAfterDisposeStopsItself()
    {
        LaserRig rig;
        bool done = false;
        [](LaserService* s, bool& done) -> QCoro::Task<> {
            co_await s->connect(kLaserMeeting);
            done = true;
        }(rig.service.get(), done);
        rig.service->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        QTRY_COMPARE(rig.hub().connectionCount(), 0);
        QCOMPARE(rig.clock.activeTimerCount(), 0);
        QVERIFY(!rig.service->joined());
    }

    // --- the layer
    // ------------------------------------------------------------------------------------------

    // Pointing: press and drag show (clamped), release hides even right after a send; disabled, the
    // document gets the presses; switched off while pressed, one hidden move.
    void layerTurnsPressesIntoPointer()
    {
        LaserRig rig;
        rig.connect();
        QWidget document;
        document.resize(400, 300);
        int documentPresses = 0;
        struct PressCounter : QObject {
            int* count;
            bool eventFilter(QObject*, QEvent* e) override
            {
                *count += e->type() == QEvent::MouseButtonPress ? 1 : 0;
                return false;
            }
        } counter;
        counter.count = &documentPresses;
        document.installEventFilter(&counter);
        auto* layer = new LaserLayer(rig.service.get(), false, &document);
        layer->setGeometry(document.rect());
        document.show();
        QVERIFY(QTest::qWaitForWindowExposed(&document));

        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(documentPresses, 1);
        QTest::qWait(50);
        QCOMPARE(rig.moves(), 0);

        layer->setPointing(true);
        QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(100, 150));
        QCOMPARE(layer->ownPosition(), QPointF(0.25, 0.5));
        rig.clock.advance(60ms);
        QTest::mouseMove(layer, QPoint(420, 150));
        QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(420, 150));
        QCOMPARE(documentPresses, 1);
        // Press, the drag pinned to the right edge, and the release at once after it.
        QTRY_COMPARE(rig.moves(), 3);
        QList<HubInvocation> sent = rig.hub().invocations(u"MoveLaser"_s);
        QCOMPARE(sent[1].arguments, (QJsonArray{kLaserMeeting, 1.0, 0.5, true}));
        QCOMPARE(sent[2].arguments, (QJsonArray{kLaserMeeting, 1.0, 0.5, false}));
        QVERIFY(!layer->ownPosition());

        rig.clock.advance(60ms);
        QTest::mousePress(layer, Qt::LeftButton, {}, QPoint(40, 30));
        layer->setPointing(false);
        QVERIFY(!layer->ownPosition());
        QTRY_COMPARE(rig.moves(), 5);
        sent = rig.hub().invocations(u"MoveLaser"_s);
        QCOMPARE(sent.last().arguments, (QJsonArray{kLaserMeeting, 0.1, 0.1, false}));
        QTest::mouseRelease(layer, Qt::LeftButton, {}, QPoint(40, 30));
        QTest::qWait(50);
        QCOMPARE(rig.moves(), 5);
    }

    // --- the painter
    // ------------------------------------------------------------------------------------------

    void labelPlaces_data()
    {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QRectF>("text");
        // A text 50 × 14 on a layer 400 wide.
        QTest::newRow("right and above") << QPointF(100, 100) << QRectF(112, 74, 50, 14);
        QTest::newRow("near the right edge: on the left") << QPointF(360, 100) << QRectF(298, 74, 50, 14);
        QTest::newRow("at the top: below") << QPointF(100, 0) << QRectF(112, 12, 50, 14);
    }

    void labelPlaces()
    {
        QFETCH(QPointF, centre);
        QFETCH(QRectF, text);
        const LaserLabelPlace place = LaserPainter::labelPlace(centre, {50, 14}, 400);
        QCOMPARE(place.text, text);
        QCOMPARE(place.box, text.adjusted(-5, -3, 5, 3));
    }

    // Image checks: the dot's core and rim, a label beside it in the pointer's colour, the own dot last
    // and unlabelled, a nameless pointer unlabelled, long names cut.
    void paintsDotsAndLabels()
    {
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        LaserPainter painter;
        QList<std::pair<QString, RemoteLaser>> remote{
            {u"a"_s, RemoteLaser{u"Omar Saleh, Chair of the Audit and Risk Committee"_s, QColor(0, 128, 0),
                                 0.25, 0.5, 0}},
            {u"b"_s, RemoteLaser{QString(), QColor(0, 0, 255), 1.0, 0.0, 0}},
        };
        {
            QPainter p(&image);
            painter.paint(p, image.size(), remote, QPointF(0.25, 0.5), QColor(255, 0, 0));
        }
        QVERIFY(image.save(screenshotPath(u"laser_painter_dots"_s)));
        // The own red dot lies over Omar's green one.
        const QColor core = image.pixelColor(100, 100);
        QVERIFY2(core.red() > 200 && core.green() < 80, qPrintable(core.name()));
        // The rim is white-ish at radius 5.
        QVERIFY(image.pixelColor(105, 100).lightness() > 180);
        // Omar's label box: green above and to the right of the dot, cut at 160 units.
        int greenRight = 0;
        for (int x = 100; x < 400; ++x) {
            const QColor c = image.pixelColor(x, 100 - 12 - 3);
            if (c.green() > 90 && c.red() < 60 && c.blue() < 60)
                greenRight = x;
        }
        QVERIFY2(greenRight > 200 && greenRight <= 112 + 160 + 5, qPrintable(QString::number(greenRight)));
        // The nameless blue pointer in the top right corner has no label box to its left or below.
        const QColor beside = image.pixelColor(360, 16);
        QVERIFY2(beside == Qt::white, qPrintable(beside.name()));

        // Without the own position only remote dots: Omar's core is green.
        image.fill(Qt::white);
        {
            QPainter p(&image);
            painter.paint(p, image.size(), remote, std::nullopt, QColor(255, 0, 0));
        }
        QVERIFY(image.pixelColor(100, 100).green() > 100);
        QVERIFY(image.pixelColor(100, 100).red() < 60);
    }

private:
    static void spawnAndWait(QCoro::Task<> task)
    {
        bool done = false;
        [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
            co_await std::move(t);
            done = true;
        }(std::move(task), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::LaserPointerTest)
#include "tst_laser_pointer.moc"
