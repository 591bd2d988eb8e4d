// Start-up benchmark: time from launch to the first drawn frame of vesk_mobile against a bare Qt Widgets
// window of the same size, alternating runs in one session, with the resident memory of each at that
// moment. Usage: bench_startup [runs]   (QT_QPA_PLATFORM is passed through; offscreen when unset)
#include "support/resident_memory.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Sample {
    double ms = 0;
    qint64 rssKb = 0;
};

Sample launch(const QString& program, const QProcessEnvironment& env, const QStringList& arguments = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Sample sample;
    QByteArray out;
    while (process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        if (out.contains("quorvel: first frame")) {
            sample.ms = double(timer.nsecsElapsed()) / 1e6;
            sample.rssKb = quorvel::testing::residentKb(process.processId());
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    if (sample.ms == 0)
        std::fprintf(stderr, "%s never reported a frame\n", qPrintable(program));
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QUORVEL_PRINT_FIRST_FRAME"), QStringLiteral("1"));

    // One unmeasured launch of each warms the file cache.
    launch(quorvel::testing::testPath("QUORVEL_PROGRAM"), env);
    launch(quorvel::testing::testPath("BARE_PROGRAM"), env);

    std::vector<double> quorvel, bare, bareText, emptyRatios, textRatios;
    qint64 quorvelRss = 0, bareRss = 0, bareTextRss = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample q = launch(quorvel::testing::testPath("QUORVEL_PROGRAM"), env);
        const Sample b = launch(quorvel::testing::testPath("BARE_PROGRAM"), env);
        const Sample t = launch(quorvel::testing::testPath("BARE_PROGRAM"), env, {QStringLiteral("--text")});
        if (q.ms == 0 || b.ms == 0 || t.ms == 0)
            return 1;
        quorvel.push_back(q.ms);
        bare.push_back(b.ms);
        bareText.push_back(t.ms);
        emptyRatios.push_back(q.ms / b.ms);
        textRatios.push_back(q.ms / t.ms);
        quorvelRss = std::max(quorvelRss, q.rssKb);
        bareRss = std::max(bareRss, b.rssKb);
        bareTextRss = std::max(bareTextRss, t.rssKb);
    }
    // Only the comparison with the window that draws the same text carries the word "ratio": it is
    // the figure the goal is set on (at most 1.5); the empty window is for information.
    std::printf("runs: %d (platform %s)\n", runs, qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))));
    std::printf("vesk_mobile first frame: median %.1f ms, resident %lld kB\n", median(quorvel),
                static_cast<long long>(quorvelRss));
    std::printf("bare window with the title text: median %.1f ms, resident %lld kB\n", median(bareText),
                static_cast<long long>(bareTextRss));
    std::printf(
        "empty bare window: median %.1f ms, resident %lld kB (vesk_mobile takes %.2f times as long)\n",
        median(bare), static_cast<long long>(bareRss), median(emptyRatios));
    std::printf("resident memory against the window with text: %.2f times (target <= 1.5)\n",
                bareTextRss > 0 ? double(quorvelRss) / double(bareTextRss) : 0.0);
    std::printf("first frame ratio against the window with text: %.2f (median of %d pairs; target <= 1.5)\n",
                median(textRatios), runs);
    return 0;
}
