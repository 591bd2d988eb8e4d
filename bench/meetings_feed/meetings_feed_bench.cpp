// Times the meeting list as the client builds it: the user's invitations and the organiser's overview
// fetched from the test organisation server on loopback, read into records by the repository and
// merged and ordered by mergeMeetingsFeed. The baseline is QJsonDocument::fromJson of the same two
// bodies in the same run. Prints the medians, their ratio (goal: at most 2) and the memory each takes
// over the JSON size (goal for the feed: at most 4 times).
//
//   bench_meetings_feed [meetings-per-list=10000] [rounds=5]
//
// With BENCH_PHASES set it also prints where the time goes: each answer's transfer alone (taken as
// bytes), each request as the repository makes it (transfer, reading the records from the text on a
// worker), and the merge on a worker with its diagnostics lines (one per meeting shown) reaching the log.
//
// It also prints the interface thread's longest block while the feed is built (goal: at most 16 ms),
// and the processor time of both sides: on a loaded machine that figure moves less than the clock.
// The client's time is the whole process's but the server thread's (the server is not the client).

#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/util/off_thread.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/merge_meetings_feed.h"
#include "org_server/test_org_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QStringList kStatuses{u"Published"_s, u"InReview"_s,   u"Draft"_s, u"Completed"_s,
                            u"Cancelled"_s, u"InProgress"_s, u""_s};
const QStringList kWorkspaces{u"Northwind Board"_s, u"Audit & Risk"_s, u"Sustainability"_s,
                              u"Northwind Fleet Services"_s};

QString startFor(int i)
{
    // Spread over two years around now, some without a zone.
    const QDateTime t =
        QDateTime::currentDateTimeUtc().addSecs(qint64(i % 700 - 350) * 86400 + (i % 24) * 3600);
    return i % 3 == 0 ? t.toString(Qt::ISODate) : t.toOffsetFromUtc(4 * 3600).toString(Qt::ISODateWithMs);
}

QJsonObject invitation(int i)
{
    const QString id = u"inv-%1-7c1e5b2a-4f0d-4a8b-9d3e"_s.arg(i);
    QJsonArray sessions;
    for (int s = 0; s < 1 + i % 2; ++s)
        sessions.append(
            QJsonObject{{u"sessionTitle"_s, u"Day %1 — Strategy, results and governance"_s.arg(s + 1)},
                        {u"sessionStart"_s, startFor(i + s)},
                        {u"locationOrLink"_s, u"Northwind House, Boardroom 12, Level 31"_s},
                        {u"status"_s, i % 5 == 0 ? u"Completed"_s : u"Scheduled"_s},
                        {u"sessionId"_s, id + u"-s"_s + QString::number(s)}});
    const QString ws = kWorkspaces[i % kWorkspaces.size()];
    return {
        {u"meetingId"_s, id},
        {u"meetingTitle"_s, u"Board of Directors — Quarterly Meeting %1"_s.arg(i)},
        {u"meetingCode"_s, u"NWH-BRD-%1"_s.arg(i, 6, 10, QChar(u'0'))},
        {u"meetingType"_s, i % 4 == 0 ? u"Committee"_s : u"Board"_s},
        {u"committeeName"_s, u"Audit & Risk Committee"_s},
        {u"organizerName"_s, u"Amira Haddad"_s},
        {u"organizerEmail"_s, u"amira.haddad@northwind.example"_s},
        {u"workspaceNames"_s, QJsonArray{ws}},
        {u"workspaceIds"_s, QJsonArray{u"ws-%1"_s.arg(i % kWorkspaces.size())}},
        {u"isPublished"_s, i % 3 != 0},
        {u"isReviewed"_s, i % 2 == 0},
        {u"isCancelled"_s, i % 17 == 0},
        {u"lifecycleStatus"_s, kStatuses[i % kStatuses.size()]},
        {u"isLive"_s, i % 97 == 0},
        {u"participantRole"_s, u"Member"_s},
        {u"participantResponseStatus"_s, i % 4},
        {u"participantResponseStatusCode"_s, u"Accepted"_s},
        {u"participantResponseStatusLabel"_s, u"Accepted"_s},
        {u"delegatedToName"_s, i % 11 == 0 ? u"Karim Nasser"_s : QString()},
        {u"delegatedToEmail"_s, i % 11 == 0 ? u"karim.nasser@northwind.example"_s : QString()},
        {u"isViewerOriginalParticipant"_s, false},
        {u"isViewerActiveDelegate"_s, false},
        {u"teamsJoinUrl"_s, u"https://meet.northwind.example/j/%1"_s.arg(i)},
        {u"sessions"_s, sessions},
        {u"venue"_s, u"Northwind House, Boardroom 12"_s},
        {u"venueMapUrl"_s, u"https://maps.northwind.example/hq?floor=31&room=12"_s},
        {u"agendaItemCount"_s, 12},
        {u"packPageCount"_s, 184},
        {u"description"_s, u"Quarterly results, the audit committee's report and the risk register."_s},
    };
}

QJsonObject overviewItem(int i)
{
    // Half the overview repeats invitations (the merge keeps the invitation), half is the organiser's own.
    const QString id = i % 2 == 0 ? u"inv-%1-7c1e5b2a-4f0d-4a8b-9d3e"_s.arg(i) : u"org-%1-2b9d"_s.arg(i);
    return {
        {u"id"_s, id},
        {u"title"_s, u"Governance Committee — Session %1"_s.arg(i)},
        {u"meetingCode"_s, u"NWH-GOV-%1"_s.arg(i, 6, 10, QChar(u'0'))},
        {u"meetingType"_s, i % 9 == 0 ? u"ad_hoc"_s : u"Committee"_s},
        {u"committeeName"_s, u"Governance Committee"_s},
        {u"organizerEmail"_s, u"amira.haddad@northwind.example"_s},
        {u"workspaceNames"_s, QJsonArray{kWorkspaces[i % kWorkspaces.size()]}},
        {u"workspaceIds"_s, QJsonArray{u"ws-%1"_s.arg(i % kWorkspaces.size())}},
        {u"isPublished"_s, i % 3 != 0},
        {u"isReviewed"_s, i % 2 == 0},
        {u"isCancelled"_s, i % 19 == 0},
        {u"lifecycleStatus"_s, kStatuses[i % kStatuses.size()]},
        {u"isLive"_s, false},
        {u"startAt"_s, startFor(i)},
        {u"endAt"_s, startFor(i + 1)},
        {u"location"_s, u"Northwind House, Boardroom 12, Level 31"_s},
        {u"status"_s, u"Scheduled"_s},
        {u"teamsJoinUrl"_s, u"https://meet.northwind.example/j/o%1"_s.arg(i)},
        {u"venueMapUrl"_s, u"https://maps.northwind.example/hq?floor=31&room=12"_s},
        {u"participantCount"_s, 9},
        {u"description"_s, u"Charter refresh, board evaluation and succession planning."_s},
        {u"createdBy"_s, u"amira.haddad@northwind.example"_s},
        {u"createdOn"_s, startFor(i + 3)},
    };
}

template <class T> T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto driver = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        result = co_await std::move(t);
        loop.quit();
    }(std::move(task));
    if (!result)
        loop.exec();
    return std::move(*result);
}

// The feed as the meetings page gets it: the invitations, then the organiser's overview, joined and
// ordered on a worker thread.
QCoro::Task<QList<MeetingInvitation>> buildFeed(MeetingsRepository* repository)
{
    MeetingInvitationsResponse mine = co_await repository->myInvitations();
    QList<MeetingInvitation> organised =
        co_await repository->organizedMeetings(u"amira.haddad@northwind.example"_s);
    std::function<QList<MeetingInvitation>()> merge = [invitations = std::move(mine.meetings),
                                                       overview = std::move(organised)]() mutable {
        return mergeMeetingsFeed(std::move(invitations), std::move(overview));
    };
    co_return co_await offThread(std::move(merge));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's resident memory now and its high-water mark since the last resetPeak, in bytes.
qint64 statusBytes(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Memory handed back to the system first, so that what a step takes shows as growth of the resident set.
qint64 residentNow()
{
    malloc_trim(0);
    return statusBytes("VmRSS:");
}

// Processor time of a clock (a thread's, the process's), in milliseconds.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// With BENCH_STEPS set, every event the interface thread handles is timed, and the longest by processor
// time are printed with what received them and when (on the monotonic clock, as `perf record -k
// CLOCK_MONOTONIC` stamps its samples, so that a profile shows what ran in them).
class TimedSteps : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    struct Step {
        double cpuMs;
        double wallMs;
        double startS;
        QByteArray what;
    };

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!_timing || _depth > 0 || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        ++_depth;
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const double cpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        rusage faultsBefore{};
        getrusage(RUSAGE_THREAD, &faultsBefore);
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + " event " +
                                QByteArray::number(int(event->type()));
        const bool handled = QCoreApplication::notify(receiver, event);
        const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        rusage faultsAfter{};
        getrusage(RUSAGE_THREAD, &faultsAfter);
        const long faults = faultsAfter.ru_minflt - faultsBefore.ru_minflt;
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        --_depth;
        const double startS = double(start.tv_sec) + double(start.tv_nsec) / 1e9;
        const double wall = (double(end.tv_sec) + double(end.tv_nsec) / 1e9 - startS) * 1e3;
        if (_steps.size() < 12 || cpu > _steps.back().cpuMs) {
            _steps.push_back({cpu, wall, startS, what + " faults " + QByteArray::number(qint64(faults))});
            std::sort(_steps.begin(), _steps.end(),
                      [](const Step& a, const Step& b) { return a.cpuMs > b.cpuMs; });
            if (_steps.size() > 12)
                _steps.pop_back();
        }
        return handled;
    }

    void setTiming(bool on) { _timing = on; }
    const std::vector<Step>& steps() const { return _steps; }

private:
    bool _timing = false;
    int _depth = 0;
    std::vector<Step> _steps;
};

} // namespace

int main(int argc, char** argv)
{
    TimedSteps app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    QJsonArray invitations;
    QJsonArray current;
    QJsonArray past;
    for (int i = 0; i < count; ++i) {
        invitations.append(invitation(i));
        (i % 2 == 0 ? current : past).append(overviewItem(i));
    }
    const QByteArray invitationsBody =
        QJsonDocument(QJsonObject{{u"meetings"_s, invitations}}).toJson(QJsonDocument::Compact);
    const QByteArray overviewBody =
        QJsonDocument(QJsonObject{{u"scoped"_s, true}, {u"current"_s, current}, {u"past"_s, past}})
            .toJson(QJsonDocument::Compact);
    invitations = {};
    current = {};
    past = {};

    // The server answers from a thread of its own: its work is not the client's, and must not count
    // as the client's interface thread being held up.
    QThread serverThread;
    serverThread.start();
    QObject inServerThread;
    inServerThread.moveToThread(&serverThread);
    std::unique_ptr<TestOrgServer> server;
    clockid_t serverClock{};
    QMetaObject::invokeMethod(
        &inServerThread,
        [&] {
            pthread_getcpuclockid(pthread_self(), &serverClock);
            server = std::make_unique<TestOrgServer>();
            server->route("GET", u"/api/meetings/my-invitations"_s, [&](const RecordedRequest&) {
                return TestResponse::bytes(invitationsBody, "application/json");
            });
            server->route("GET", u"/api/meetings/overview"_s, [&](const RecordedRequest&) {
                return TestResponse::bytes(overviewBody, "application/json");
            });
        },
        Qt::BlockingQueuedConnection);
    HttpClientOptions options;
    options.baseUrl = server->baseUrl();
    MeetingsRepository repository(HttpClient::create(options));

    // The interface thread's longest stretch without a turn of its event loop while the feed is built:
    // a timer that should fire every millisecond measures the gaps between its firings.
    // The same stretch is also measured in the thread's processor time: on a loaded machine the clock
    // counts the turns the thread waited for a processor, which the processor time leaves out.
    QTimer probe;
    probe.setInterval(1);
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    double tickCpuMs = 0;
    double longestBlockMs = 0;
    double longestBlockCpuMs = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double cpuNow = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        if (sinceTick.isValid()) {
            longestBlockMs = std::max(longestBlockMs, sinceTick.nsecsElapsed() / 1e6);
            longestBlockCpuMs = std::max(longestBlockCpuMs, cpuNow - tickCpuMs);
        }
        sinceTick.start();
        tickCpuMs = cpuNow;
    });

    // The client's processor time: the whole process's less the server thread's.
    const auto clientCpuMs = [&] { return cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuMs(serverClock); };
    std::vector<double> parseMs;
    std::vector<double> feedMs;
    std::vector<double> parseCpuMs;
    std::vector<double> feedCpuMs;
    std::vector<double> blockMs;
    std::vector<double> blockCpuMs;
    qsizetype shown = 0;
    for (int round = 0; round <= rounds; ++round) { // round 0 warms up
        QElapsedTimer parse;
        parse.start();
        const double parseCpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const QJsonDocument a = QJsonDocument::fromJson(invitationsBody);
        const QJsonDocument b = QJsonDocument::fromJson(overviewBody);
        const double parsedCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - parseCpuStart;
        const double parsed = parse.nsecsElapsed() / 1e6;
        if (a.isNull() || b.isNull())
            qFatal("bodies do not parse");

        QElapsedTimer feed;
        feed.start();
        const double feedCpuStart = clientCpuMs();
        probe.start();
        app.setTiming(round > 0 && qEnvironmentVariableIsSet("BENCH_STEPS"));
        const QList<MeetingInvitation> merged = run(buildFeed(&repository));
        app.setTiming(false);
        probe.stop();
        const double builtCpu = clientCpuMs() - feedCpuStart;
        const double built = feed.nsecsElapsed() / 1e6;
        shown = merged.size();
        if (round > 0) {
            parseMs.push_back(parsed);
            feedMs.push_back(built);
            parseCpuMs.push_back(parsedCpu);
            feedCpuMs.push_back(builtCpu);
            blockMs.push_back(longestBlockMs);
            blockCpuMs.push_back(longestBlockCpuMs);
        }
        longestBlockMs = 0;
        longestBlockCpuMs = 0;
        sinceTick.invalidate();
        DiagLog::instance().clear();
    }

    // Memory, in rounds of its own (handing memory back to the system first makes the next step touch
    // fresh pages, which would distort the times): what each step adds to the resident set at most.
    const double jsonBytes = double(invitationsBody.size() + overviewBody.size());
    qint64 before = residentNow();
    resetPeak();
    {
        const QJsonDocument a = QJsonDocument::fromJson(invitationsBody);
        const QJsonDocument b = QJsonDocument::fromJson(overviewBody);
    }
    const double parsePeak = double(statusBytes("VmHWM:") - before) / jsonBytes;
    before = residentNow();
    resetPeak();
    run(buildFeed(&repository));
    const double feedPeak = double(statusBytes("VmHWM:") - before) / jsonBytes;
    DiagLog::instance().clear();

    const double bytesMb = (invitationsBody.size() + overviewBody.size()) / 1e6;
    const double parse = median(parseMs);
    const double feed = median(feedMs);
    if (qEnvironmentVariableIsSet("BENCH_PHASES")) {
        auto http = HttpClient::create(options);
        const auto timed = [](auto&& step) {
            QElapsedTimer t;
            t.start();
            step();
            return t.nsecsElapsed() / 1e6;
        };
        for (int r = 0; r < 3; ++r) {
            MeetingInvitationsResponse mine;
            QList<MeetingInvitation> organised;
            const double getInvitations =
                timed([&] { run(http->getBytes(u"/api/meetings/my-invitations"_s)); });
            const double invitationsCall = timed([&] { mine = run(repository.myInvitations()); });
            const double getOverview = timed([&] { run(http->getBytes(u"/api/meetings/overview"_s)); });
            const double overviewCall = timed(
                [&] { organised = run(repository.organizedMeetings(u"amira.haddad@northwind.example"_s)); });
            const double merge = timed([&] {
                std::function<QList<MeetingInvitation>()> work = [&] {
                    return mergeMeetingsFeed(mine.meetings, organised);
                };
                run(offThread(std::move(work)));
            });
            DiagLog::instance().clear();
            std::printf(
                "phases (ms): invitations bytes alone %.1f, as records %.1f; overview bytes alone %.1f, "
                "as records %.1f; merge with its lines %.1f\n",
                getInvitations, invitationsCall, getOverview, overviewCall, merge);
        }
    }
    std::printf(
        "meetings feed: %d invitations + %d overview records, %.1f MB of JSON, %zu shown, %d rounds\n", count,
        count, bytesMb, size_t(shown), rounds);
    std::printf("  QJsonDocument::fromJson alone      %8.1f ms (median)\n", parse);
    std::printf("  fetch + records + merge and order  %8.1f ms (median)\n", feed);
    std::printf("  ratio                              %8.2f (goal <= 2.00)\n", feed / parse);
    std::printf("  processor time: parse %.1f ms, feed %.1f ms on the client's threads (%.2f times)\n",
                median(parseCpuMs), median(feedCpuMs), median(feedCpuMs) / median(parseCpuMs));
    std::printf(
        "  longest interface-thread block     %8.1f ms by the clock, %.1f ms of processor time (medians "
        "of the rounds' longest; goal <= 16); longest of all rounds %.1f ms, %.1f ms\n",
        median(blockMs), median(blockCpuMs), *std::max_element(blockMs.begin(), blockMs.end()),
        *std::max_element(blockCpuMs.begin(), blockCpuMs.end()));
    double load[3] = {};
    if (getloadavg(load, 3) > 0)
        std::printf("  load average                       %8.1f\n", load[0]);
    for (const TimedSteps::Step& step : app.steps())
        std::printf("  step %.3f s: %.1f ms processor, %.1f ms clock, %s\n", step.startS, step.cpuMs,
                    step.wallMs, step.what.constData());
    std::printf("  memory taken while parsing alone   %8.1f x the JSON bytes (the bodies themselves are held "
                "before)\n",
                parsePeak);
    std::printf("  memory taken while building feed   %8.1f x the JSON bytes (goal <= 4)\n", feedPeak);
    QMetaObject::invokeMethod(
        &inServerThread, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    std::printf("  peak memory                        %8.1f MB\n", peakMemoryKiB() / 1024.0);
    return 0;
}
