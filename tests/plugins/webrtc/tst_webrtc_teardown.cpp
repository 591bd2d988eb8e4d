#include "audio_measure.h"
#include "gst_web_rtc.h"
#include "task_wait.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <glib.h>
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace quorvel {

using testing::hearTone;
using testing::listen;
using testing::toneFrequency;

namespace {

const AudioCaptureConstraints kProcessingOff{false, false, false, false, {}};
// A teardown that takes longer has hung: the run ends there with a message instead of waiting for the
// test runner's own time-out.
constexpr std::chrono::seconds kHangLimit{20};
// What a teardown may take on a loaded machine.
constexpr qint64 kTeardownMs = 5000;

// Ends the whole run with a message when it is still alive after `limit`: something it guards hung,
// and the run should not wait for the test runner's own time-out.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : _thread([this, what, limit] {
            std::unique_lock lock(_mutex);
            if (!_returned.wait_for(lock, limit, [this] { return _done; }))
                qFatal("%s hung: it did not return within %lld s", what, qlonglong(limit.count()));
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _returned.notify_all();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _returned;
    bool _done = false;
    std::thread _thread;
};

// Runs `teardown` under a watchdog, with GLib's warnings fatal; gives back how long it took.
qint64 guardedTeardown(const char* what, const std::function<void()>& teardown)
{
    Watchdog watchdog(what, kHangLimit);
    // Nothing freed twice or used after it was freed, as far as GLib can tell.
    const GLogLevelFlags fatal =
        g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    QElapsedTimer clock;
    clock.start();
    teardown();
    const qint64 took = clock.elapsed();
    g_log_set_always_fatal(fatal);
    return took;
}

struct Engine {
    std::shared_ptr<GstWebRtc> engine = std::make_shared<GstWebRtc>();
    std::shared_ptr<PlayoutTap> tap = engine->tapPlayout();
    std::shared_ptr<MediaStream> stream;
    QList<std::shared_ptr<RtcPeerConnection>> connections;
};

RtcConfiguration loopback()
{
    RtcConfiguration configuration;
    configuration.localAddresses = {u"127.0.0.1"_s};
    return configuration;
}

// A connection that sends `stream`'s track and is offered to nobody: webrtcbin holds its packets back
// until a negotiation that never comes.
std::shared_ptr<RtcPeerConnection> stuckSender(Engine& side)
{
    auto connection = testing::waitTask(side.engine->createPeerConnection(loopback()));
    connection->addTrack(side.stream->tracks().first(), side.stream);
    const RtcSessionDescription offer = testing::waitTask(connection->createOffer({}));
    testing::waitTask(connection->setLocalDescription(offer));
    side.connections << connection;
    return connection;
}

} // namespace

class TstWebRtcTeardown : public QObject {
    Q_OBJECT

private:
    // `from` sends its tone to `to` over loopback. The connections know each other only weakly, so
    // either can go first.
    void _connect(Engine& from, Engine& to)
    {
        auto sender = testing::waitTask(from.engine->createPeerConnection(loopback()));
        auto receiver = testing::waitTask(to.engine->createPeerConnection(loopback()));
        sender->addTrack(from.stream->tracks().first(), from.stream);
        from.connections << sender;
        to.connections << receiver;
        for (auto [a, b] : {std::pair{sender, receiver}, std::pair{receiver, sender}}) {
            std::weak_ptr<RtcPeerConnection> target = b;
            connect(a.get(), &RtcPeerConnection::iceCandidate, b.get(), [target](const RtcIceCandidate& c) {
                if (auto peer = target.lock())
                    peer->addCandidate(c);
            });
        }
        const RtcSessionDescription offer = testing::waitTask(sender->createOffer({}));
        testing::waitTask(sender->setLocalDescription(offer));
        testing::waitTask(receiver->setRemoteDescription(offer));
        const RtcSessionDescription answer = testing::waitTask(receiver->createAnswer({}));
        testing::waitTask(receiver->setLocalDescription(answer));
        testing::waitTask(sender->setRemoteDescription(answer));
        QTRY_COMPARE_WITH_TIMEOUT(sender->connectionState(), RtcPeerConnectionState::Connected, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->connectionState(), RtcPeerConnectionState::Connected, 20000);
    }

    static void _addTone(Engine& side, double frequency)
    {
        side.stream = testing::waitTask(side.engine->createSyntheticStream(
            SyntheticAudio{SyntheticAudio::Kind::Tone, frequency, 0.5}, kProcessingOff));
    }

    // Stops the track and then destroys the engine, or destroys the engine with the track still running;
    // in both the connections are still open.
    static void _tearDown(Engine& side, bool trackFirst)
    {
        if (trackFirst) {
            const qint64 took = guardedTeardown("stopping the track", [&] { side.stream->dispose(); });
            QVERIFY2(took < kTeardownMs, qPrintable(QString::number(took)));
        }
        const qint64 took = guardedTeardown("destroying the engine", [&] { side.engine.reset(); });
        QVERIFY2(took < kTeardownMs, qPrintable(QString::number(took)));
        // The connections and tracks, outliving their engine, go quietly too.
        guardedTeardown("releasing what outlived the engine", [&] {
            side.connections.clear();
            side.stream.reset();
            side.tap.reset();
        });
    }

private Q_SLOTS:
    // A branch joins a running tee only once it runs itself: an element not started answers the tee
    // "flushing", which the tee, having no other branch, hands back to its source, and the source stops
    // for good (a capture that no connection sends, a playout that plays nothing). Here the source pushes
    // into the branch the moment the tee is linked to it, before anything else may happen.
    void aBranchJoinsARunningTeeWithoutStoppingItsSource()
    {
        gst_init(nullptr, nullptr);
        // Counted on the pipeline's thread until it stops: declared before it.
        std::atomic<int> pushed{0}, received{0};
        GstElement* pipeline = gst_pipeline_new(nullptr);
        const auto release = qScopeGuard([pipeline] {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        });
        GstElement* source = makeElement("fakesrc");
        g_object_set(source, "sizetype", 2 /* fixed */, "sizemax", 64, nullptr);
        GstElement* tee = makeElement("tee");
        g_object_set(tee, "allow-not-linked", TRUE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, tee, nullptr);
        QVERIFY(gst_element_link(source, tee));
        const auto count = [](GstPad*, GstPadProbeInfo*, gpointer counter) {
            static_cast<std::atomic<int>*>(counter)->fetch_add(1);
            return GST_PAD_PROBE_OK;
        };
        GstPad* teeInput = gst_element_get_static_pad(tee, "sink");
        gst_pad_add_probe(teeInput, GST_PAD_PROBE_TYPE_BUFFER, count, &pushed, nullptr);
        gst_object_unref(teeInput);
        // Once the tee's new output is linked, the joining waits for a few more packets through the
        // tee (or a second, when the source has stopped).
        const auto onLinked = [](GstPad*, GstPad*, gpointer counter) {
            auto* packets = static_cast<std::atomic<int>*>(counter);
            const int linkedAt = packets->load();
            QDeadlineTimer deadline(1000);
            while (packets->load() < linkedAt + 3 && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const auto onPadAdded = [](GstElement*, GstPad* output, gpointer counter) {
            g_signal_connect(output, "linked", G_CALLBACK(+decltype(onLinked){}), counter);
        };
        g_signal_connect(tee, "pad-added", G_CALLBACK(+decltype(onPadAdded){}), &pushed);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        QTRY_VERIFY_WITH_TIMEOUT(pushed.load() > 0, 10000);

        GstElement* sink = makeElement("fakesink");
        g_object_set(sink, "sync", FALSE, nullptr);
        GstPad* sinkInput = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkInput, GST_PAD_PROBE_TYPE_BUFFER, count, &received, nullptr);
        gst_object_unref(sinkInput);
        addBranch(pipeline, tee, {makeElement("queue"), sink});
        const int joinedAt = pushed.load();
        QTRY_VERIFY_WITH_TIMEOUT(pushed.load() > joinedAt + 100 && received.load() > 100, 10000);
    }

    void teardownWithAStuckConnection_data()
    {
        QTest::addColumn<bool>("trackFirst");
        QTest::addColumn<int>("stuck");
        QTest::newRow("track stopped, one connection") << true << 1;
        QTest::newRow("engine destroyed, one connection") << false << 1;
        // The second connection asks the encoder to negotiate again, while the first holds its packets.
        QTest::newRow("track stopped, two connections") << true << 2;
        QTest::newRow("engine destroyed, two connections") << false << 2;
    }

    void teardownWithAStuckConnection()
    {
        QFETCH(bool, trackFirst);
        QFETCH(int, stuck);
        Watchdog watchdog("setting up stuck connections", std::chrono::seconds(60));
        Engine side;
        _addTone(side, 440.0);
        for (int i = 0; i < stuck; ++i) {
            stuckSender(side);
            // Longer than the sending queue holds (a second).
            QTest::qWait(1500);
        }
        _tearDown(side, trackFirst);
    }

    void liveCallWithAStuckConnectionBeside_data()
    {
        QTest::addColumn<bool>("trackFirst");
        QTest::newRow("track stopped, then the engine") << true;
        QTest::newRow("engine destroyed with the call open") << false;
    }

    void liveCallWithAStuckConnectionBeside()
    {
        QFETCH(bool, trackFirst);
        // Setting the call up beside a stuck connection once blocked the interface thread too.
        Watchdog watchdog("the call beside a stuck connection", std::chrono::seconds(120));
        Engine a, b;
        _addTone(a, 440.0);
        stuckSender(a);
        _connect(a, b);
        if (QTest::currentTestFailed())
            return;
        // The connection that never negotiated does not hold the track up for the call: the tone goes
        // on arriving long after that connection's queue filled.
        double heard = hearTone(*b.tap, 440.0, 15);
        QVERIFY2(std::abs(heard - 440.0) <= 5.0, qPrintable(u"first heard "_s + QString::number(heard)));
        QTest::qWait(1500);
        heard = toneFrequency(listen(*b.tap, 1000));
        QVERIFY2(std::abs(heard - 440.0) <= 5.0, qPrintable(u"then heard "_s + QString::number(heard)));

        _tearDown(a, trackFirst);
        _tearDown(b, false);
    }

    // A connection closed while the track still flows into it leaves the track to the others: the
    // tone goes on at the far end of the call that stays, and reaches a connection made afterwards
    // (as a failed connection is replaced by a new one on the same microphone).
    void closingAConnectionLeavesTheTrackToTheOthers()
    {
        Watchdog watchdog("closing connections beside a call", std::chrono::seconds(200));
        Engine a, b, c;
        _addTone(a, 440.0);
        _connect(a, b);
        if (QTest::currentTestFailed())
            return;
        const auto toneAt = [](Engine& side) { return hearTone(*side.tap, 440.0, 15); };
        for (int round = 0; round < 4; ++round) {
            _connect(a, c);
            if (QTest::currentTestFailed())
                return;
            const double atC = toneAt(c);
            QVERIFY2(std::abs(atC - 440.0) <= 5.0,
                     qPrintable(u"round %1: heard %2 on the new connection"_s.arg(round).arg(atC)));
            // Closed on both sides at once, as a failed connection is given up.
            a.connections.takeLast()->close();
            c.connections.takeLast()->close();
            QTest::qWait(300);
            const double atB = toneAt(b);
            QVERIFY2(std::abs(atB - 440.0) <= 5.0,
                     qPrintable(u"round %1: heard %2 on the call that stayed"_s.arg(round).arg(atB)));
        }
        _tearDown(a, false);
        _tearDown(b, false);
        _tearDown(c, false);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstWebRtcTeardown)
#include "tst_webrtc_teardown.moc"
