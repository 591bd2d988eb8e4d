// Five participants point at the presented page at 20 moves a second each for 10 seconds; each move is
// stamped with its send time. Measured: HubConnection + LaserService + LaserLayer painting offscreen at
// 1280×800. Baseline: a bare QWebSocket splitting the hub's records by hand and a plain QWidget painting
// the same dots and labels. Rounds alternate; the medians are compared.
//
//   bench_laser_paint [rounds=5] [seconds=10]
//
// Prints "latency ratio X" (send to the end of the paint that shows that position) and "cpu ratio Y"
// (process CPU per second; the test server runs in the same process for both); goal: both at most 1.5.

#include "core/util/async.h"
#include "features/live_workspace/laser_service.h"
#include "features/live_workspace/ui/laser_layer.h"
#include "org_server/fake_laser_hub.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "org_server/test_org_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Each round feeds the same scripted moves to one of two receivers, takes the delay of every newly
// painted position and the CPU time spent, and main compares the medians. MoveFeed stores each
// send time under the move number that the x coordinate carries, and LatencyLog recovers that
// number from what was painted, so no extra field has to travel with a move. Everything runs on
// one thread's event loop: spin keeps it turning while a round waits, and the paints happen inside
// the slots that receive the moves. A receiver must have joined the meeting before its feed
// starts.
const QString kBenchMeeting = u"bench-laser"_s;
constexpr int kPointers = 5;
constexpr int kMovesPerSecond = 20;
const QSize kArea(1280, 800);

// Send times and paint times are both read from this one clock, so they can be subtracted
// directly. It starts on the first call and counts in whole milliseconds.
QElapsedTimer& benchClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

// Sums the CPU time of all threads in the process, so a difference of two readings can exceed the
// wall time between them.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Takes its own copy to sort. With an even count it returns the upper of the two middle values:
// {1, 2, 3, 4} gives 3. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The moves of one round: pointer p's move n sits at x = n / 1000 (so the receiver finds its send time)
// and y = (p + 1) / 10.
struct MoveFeed {
    // Held by reference, so the hub must outlive the feed.
    FakeLiveMeetings& live;
    // sentAt[p][n] is the time of pointer p's move n. Every tick appends one entry for each
    // pointer, so the index always equals the tick that was sent.
    std::vector<std::vector<qint64>> sentAt = std::vector<std::vector<qint64>>(kPointers);
    QTimer timer;
    int tick = 0;
    int ticks = 0;

    // The number of ticks is fixed here: 10 seconds at 20 moves a second give 200, with x running
    // from 0 to 0.199.
    MoveFeed(FakeLiveMeetings& l, int seconds) : live(l), ticks(seconds * kMovesPerSecond)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { _send(); });
    }
    // 1000 / 20 gives a tick every 50 ms.
    void start() { timer.start(1000 / kMovesPerSecond); }
    // Becomes true straight after the last move is sent, which may be before that move has been
    // received and painted.
    bool done() const { return tick >= ticks; }
    qint64 sendTime(int pointer, double x) const
    {
        // Rounds instead of truncating, because n / 1000 is seldom exact in binary and a product
        // just below n would otherwise select the move before. A number that was never sent gives
        // -1.
        const int n = int(std::lround(x * 1000));
        return n >= 0 && n < int(sentAt[pointer].size()) ? sentAt[pointer][n] : -1;
    }

private:
    void _send()
    {
        // The timer is stopped by the first firing after the last move, so no entry is added
        // beyond the planned ticks.
        if (done()) {
            timer.stop();
            return;
        }
        for (int p = 0; p < kPointers; ++p) {
            // The time is stored before the move is handed to the hub, so the latency includes the
            // hub's own work and the entry exists by the time a receiver looks it up.
            sentAt[p].push_back(benchClock().elapsed());
            live.laser().point(kBenchMeeting, u"p%1@bench.example"_s.arg(p), double(tick) / 1000.0,
                               double(p + 1) / 10.0, true);
        }
        // Advances only after all pointers have moved, so they share the same n within a tick.
        ++tick;
    }
};

// What a round measured.
struct RoundResult {
    double latencyMs = 0;
    double cpuPerSecond = 0;
};

// Runs the event loop until the condition holds or the time is up. It returns nothing, so a caller
// can't tell a timeout from success. A condition that is never true makes it a plain wait that
// still handles events.
void spin(const std::function<bool()>& until, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!until() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// After each paint, the latency of every pointer position first shown by it.
struct LatencyLog {
    // The highest move number painted so far for each pointer; -1 lets move 0 count as new.
    std::vector<int> shown = std::vector<int>(kPointers, -1);
    std::vector<double> latencies;

    void painted(const MoveFeed& feed, int pointer, double x)
    {
        const int n = int(std::lround(x * 1000));
        // A change to one pointer repaints them all, so positions already seen are skipped here.
        // If a paint goes from move 4 straight to move 7, only 7 is logged; 5 and 6 were never
        // shown.
        if (n <= shown[pointer])
            return;
        shown[pointer] = n;
        const qint64 sent = feed.sendTime(pointer, x);
        if (sent >= 0)
            latencies.push_back(double(benchClock().elapsed() - sent));
    }
};

RoundResult measuredRound(TestOrgServer& server, FakeLiveMeetings& live, int seconds)
{
    // Declared before the layer that points to it, so it is destroyed after the layer.
    LaserService service(server.baseUrl().toString(), {});
    bool connected = false;
    // The lambda is a temporary that is gone after this statement, while the coroutine may still
    // be suspended. The service and the flag are therefore passed as parameters, which the
    // coroutine frame keeps, and not captured.
    spawn([](LaserService* s, bool& done) -> QCoro::Task<> {
        co_await s->connect(kBenchMeeting);
        done = true;
    }(&service, connected));
    spin([&] { return connected; });
    LaserLayer layer(&service, false);
    layer.resize(kArea);
    QImage frame(kArea, QImage::Format_ARGB32_Premultiplied);
    MoveFeed feed(live, seconds);
    LatencyLog log;
    // Rendering is synchronous, so the clock that the log reads afterwards marks the end of the
    // paint. The image is reused and has to be cleared first, or old dots would remain in it.
    QObject::connect(&service, &LaserService::changed, &layer, [&] {
        frame.fill(Qt::transparent);
        layer.render(&frame);
        // The pointer's index is recovered from y: pointer 2 sends 0.3, which gives 3 - 1 = 2.
        for (const auto& [id, laser] : service.remote())
            log.painted(feed, int(std::lround(laser.y * 10)) - 1, laser.x);
    });
    // Read after connecting and building the layer, so the set-up is not charged to the round.
    const double cpu0 = processCpuSeconds();
    const qint64 t0 = benchClock().elapsed();
    feed.start();
    // The limit is twice the planned length plus 5 seconds, 25 seconds for a 10-second feed.
    spin([&] { return feed.done(); }, seconds * 2000 + 5000);
    // Gives the last moves 200 ms to arrive and be painted. The wall time includes this wait, as
    // it does in the baseline.
    spin([] { return false; }, 200);
    const double wall = double(benchClock().elapsed() - t0) / 1000.0;
    const double cpu = processCpuSeconds() - cpu0;
    bool left = false;
    // The readings are already taken, so the teardown costs the result nothing. The wait below
    // lets the disconnect coroutine finish with the service before the service is destroyed.
    service.dispose();
    spawn([](LaserService* s, bool& done) -> QCoro::Task<> {
        co_await s->disconnect();
        done = true;
    }(&service, left));
    spin([&] { return left; });
    return {median(log.latencies), cpu / wall};
}

// The plain widget: the same dots and labels, drawn directly.
class PlainDots : public QWidget {
public:
    // Pairs of user id and latest position, in order of first appearance; x and y are fractions of
    // the widget's size.
    QList<std::pair<QString, RemoteLaser>> dots;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        for (const auto& [id, d] : dots) {
            // At 1280 x 800, x = 0.1 and y = 0.3 put the centre at (128, 240) and the start of the
            // label's baseline at (140, 228).
            const QPointF c(d.x * width(), d.y * height());
            QColor glow = d.color;
            glow.setAlphaF(0.18f);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 17, 17);
            p.setBrush(d.color);
            p.drawEllipse(c, 5, 5);
            p.setPen(Qt::white);
            p.drawText(QPointF(c.x() + 12, c.y() - 12), d.name);
        }
    }
};

RoundResult baselineRound(TestOrgServer& server, FakeLiveMeetings& live, int seconds)
{
    // Negotiate by hand, then the WebSocket with its handshake and the join.
    QNetworkAccessManager http;
    QUrl negotiate = server.baseUrl();
    negotiate.setPath(u"/hubs/laser-pointer/negotiate"_s);
    negotiate.setQuery(u"negotiateVersion=1"_s);
    QNetworkRequest request(negotiate);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    QNetworkReply* reply = http.post(request, QByteArray());
    // The reply is read only once finished; spin keeps the loop running so that it can arrive.
    spin([&] { return reply->isFinished(); });
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    // Falls back to the connection id when the answer has no connection token.
    const QString token =
        answer.value(u"connectionToken"_s).toString(answer.value(u"connectionId"_s).toString());
    QUrl ws = server.baseUrl();
    ws.setScheme(u"ws"_s);
    ws.setPath(u"/hubs/laser-pointer"_s);
    ws.setQuery(u"id="_s + token);
    QWebSocket socket;
    PlainDots widget;
    widget.resize(kArea);
    QImage frame(kArea, QImage::Format_ARGB32_Premultiplied);
    MoveFeed feed(live, seconds);
    LatencyLog log;
    // Bytes received but not yet split into records. A record ends at the 0x1E character, so
    // whatever follows the last one waits here for the next message.
    QByteArray pending;
    bool joined = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString& text) {
        pending += text.toUtf8();
        bool changed = false;
        qsizetype end;
        while ((end = pending.indexOf('\x1e')) >= 0) {
            const QJsonObject record = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            // In SignalR's JSON protocol type 3 completes an invocation. JoinLaser is the only one
            // sent with an id, so any completion means the join was answered. The handshake's
            // reply has no type, reads as 0 and is passed over.
            if (record.value(u"type"_s).toInt() == 3)
                joined = true;
            if (record.value(u"type"_s).toInt() != 1 ||
                record.value(u"target"_s).toString() != u"laserMoved"_s)
                continue;
            const QJsonObject m = record.value(u"arguments"_s).toArray().first().toObject();
            const QString id = m.value(u"userId"_s).toString();
            // One dot per user: a later move replaces the earlier one, so the list doesn't grow
            // with the number of moves.
            auto found = std::find_if(widget.dots.begin(), widget.dots.end(),
                                      [&](const auto& d) { return d.first == id; });
            RemoteLaser dot{m.value(u"name"_s).toString(), QColor(m.value(u"color"_s).toString()),
                            m.value(u"x"_s).toDouble(), m.value(u"y"_s).toDouble(), 0};
            if (found == widget.dots.end())
                widget.dots.append({id, dot});
            else
                found->second = dot;
            changed = true;
        }
        // Painting waits until all complete records of the message are applied, so several moves
        // arriving together cost one paint.
        if (!changed)
            return;
        frame.fill(Qt::transparent);
        widget.render(&frame);
        for (const auto& [id, d] : widget.dots)
            log.painted(feed, int(std::lround(d.y * 10)) - 1, d.x);
    });
    // Connected before the socket is opened, so the signal can't be missed. The protocol handshake
    // has to be the first record; the join follows it.
    QObject::connect(&socket, &QWebSocket::connected, &socket, [&] {
        socket.sendTextMessage(u"{\"protocol\":\"json\",\"version\":1}\x1e"_s);
        socket.sendTextMessage(
            u"{\"type\":1,\"invocationId\":\"1\",\"target\":\"JoinLaser\",\"arguments\":[\"%1\"]}\x1e"_s.arg(
                kBenchMeeting));
    });
    socket.open(ws);
    spin([&] { return joined; });
    const double cpu0 = processCpuSeconds();
    const qint64 t0 = benchClock().elapsed();
    feed.start();
    spin([&] { return feed.done(); }, seconds * 2000 + 5000);
    spin([] { return false; }, 200);
    const double wall = double(benchClock().elapsed() - t0) / 1000.0;
    const double cpu = processCpuSeconds() - cpu0;
    // The socket's slots refer to locals declared after it, which are destroyed before it. Closing
    // here, with up to 2 seconds to finish, happens while they still exist.
    socket.close();
    spin([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 2000);
    return {median(log.latencies), cpu / wall};
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that isn't a number reads as 0 and is raised to 1, so at least one round of one second
    // runs.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    // Starts the clock now, before any round uses it.
    benchClock();

    TestOrgServer server;
    FakeLiveMeetings live(server);
    FakeLiveMeeting meeting;
    meeting.id = kBenchMeeting;
    meeting.members = {FakeLiveMember{.email = u"viewer@bench.example"_s, .name = u"Viewer"_s}};
    // These addresses are the ones MoveFeed passes to the hub when it moves a pointer.
    for (int p = 0; p < kPointers; ++p)
        meeting.members.append(FakeLiveMember{.email = u"p%1@bench.example"_s.arg(p),
                                              .name = u"Participant number %1"_s.arg(p + 1)});
    live.add(meeting);

    std::vector<double> latency;
    std::vector<double> latencyBase;
    std::vector<double> cpu;
    std::vector<double> cpuBase;
    // Both sides run back to back against the same server, so slow changes in the machine's load
    // affect them about equally.
    for (int round = 0; round < rounds; ++round) {
        const RoundResult measured = measuredRound(server, live, seconds);
        const RoundResult base = baselineRound(server, live, seconds);
        latency.push_back(measured.latencyMs);
        cpu.push_back(measured.cpuPerSecond);
        latencyBase.push_back(base.latencyMs);
        cpuBase.push_back(base.cpuPerSecond);
        std::printf("round %d: latency %.2f ms (baseline %.2f ms), cpu %.3f s/s (baseline %.3f s/s)\n",
                    round + 1, measured.latencyMs, base.latencyMs, measured.cpuPerSecond, base.cpuPerSecond);
    }
    // A median of the rounds' medians, so one disturbed round has little effect.
    const double l = median(latency);
    const double lb = median(latencyBase);
    const double c = median(cpu);
    const double cb = median(cpuBase);
    std::printf("median latency %.2f ms, baseline %.2f ms\n", l, lb);
    std::printf("median cpu %.3f s/s, baseline %.3f s/s\n", c, cb);
    // Latencies are whole milliseconds, so a baseline median can be 0; the ratio is then printed
    // as 0.00 instead of dividing by it.
    std::printf("latency ratio %.2f\n", lb > 0 ? l / lb : 0.0);
    std::printf("cpu ratio %.2f\n", cb > 0 ? c / cb : 0.0);
    return 0;
}
