// Times the first page of a generated 300-page pack: opened through the resilient opening in the PDF
// worker, page 1's size read and the page fitted into 1280x720 (at most 150 dots per inch) until its
// image is on the UI thread; the baseline is QPdfDocument::load from a QBuffer plus render of the same
// page at the same size in this process, on the same bytes. The two alternate over the rounds (which one
// goes first alternates); the medians give "first page ratio X" (goal: at most 1.2). The worker's cold
// start is printed apart. The same for a realistic 40-page pack drawn here (photo cover and scans at
// 300 dpi, dense papers, charts; about 20 MB), and for it also the first ten pages one after another at
// the pack reader's fit width, 1240 px (goal: at most 1.3). Then every page of the generated pack as a
// thumbnail (at most 96 dots per inch) both ways, as pages per second. Last, the longest the UI thread
// is held up at one stretch while a page asked for at 19200x19200 pixels (a 200-inch page at 96 dpi;
// the worker caps it) arrives as an image: "huge page longest UI step X ms" (goal: at most 16, one
// frame).
//
//   QT_QPA_PLATFORM=offscreen bench_pdf_first_page [pages=300] [rounds=7]

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "features/kit_gallery/sample_board_pack.h"
#include "realistic_pack.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::waitTask;

namespace {

const QSize kArea(1280, 720);
const QSize kThumbBox(200, 278);

// Page `points` fitted into `box`, but never finer than `dpi`.
QSize fitted(QSizeF points, QSize box, double dpi)
{
    QSizeF size = points.scaled(QSizeF(box), Qt::KeepAspectRatio);
    const QSizeF cap = points * (dpi / 72.0);
    if (size.width() > cap.width())
        size = cap;
    return size.toSize().expandedTo(QSize(1, 1));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One round of one side: the first page (opening included) at the benchmark's size, and with `tenPages`
// the first ten pages one after another at the pack reader's fit width (opening not included).
struct RoundTimes {
    double firstPageMs = -1;
    double openMs = -1;
    double tenPagesMs = -1;
};

constexpr int kFitWidth = 1240;

QSize fitWidth(QSizeF points)
{
    return QSize(kFitWidth, std::max(1, int(std::lround(points.height() * kFitWidth / points.width()))));
}

RoundTimes engineRound(const QByteArray& pack, bool tenPages)
{
    RoundTimes times;
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<PdfDocument> doc = waitTask(openPdfResilient(pack, pdfHead(pack), u"bench"_s));
    if (!doc)
        return times;
    times.openMs = timer.nsecsElapsed() / 1e6;
    const QImage image = waitTask(doc->render(0, fitted(doc->pageSize(0), kArea, 150)));
    times.firstPageMs = image.isNull() ? -1 : timer.nsecsElapsed() / 1e6;
    if (tenPages) {
        timer.restart();
        bool drawn = true;
        for (int page = 0; page < std::min(10, doc->pageCount()); ++page)
            drawn = drawn && !waitTask(doc->render(page, fitWidth(doc->pageSize(page)))).isNull();
        times.tenPagesMs = drawn ? timer.nsecsElapsed() / 1e6 : -1;
    }
    doc->dispose();
    return times;
}

RoundTimes rawRound(const QByteArray& pack, bool tenPages)
{
    RoundTimes times;
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.setData(pack);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    times.openMs = timer.nsecsElapsed() / 1e6;
    const QImage image = doc.render(0, fitted(doc.pagePointSize(0), kArea, 150));
    times.firstPageMs = image.isNull() ? -1 : timer.nsecsElapsed() / 1e6;
    if (tenPages) {
        timer.restart();
        bool drawn = true;
        for (int page = 0; page < std::min(10, doc.pageCount()); ++page)
            drawn = drawn && !doc.render(page, fitWidth(doc.pagePointSize(page))).isNull();
        times.tenPagesMs = drawn ? timer.nsecsElapsed() / 1e6 : -1;
    }
    return times;
}

// Both sides over `rounds` rounds, alternating which goes first; false when a page did not render.
bool compareOn(const char* name, const QByteArray& pack, int rounds, bool tenPages)
{
    std::vector<RoundTimes> engine;
    std::vector<RoundTimes> raw;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            engine.push_back(engineRound(pack, tenPages));
            raw.push_back(rawRound(pack, tenPages));
        } else {
            raw.push_back(rawRound(pack, tenPages));
            engine.push_back(engineRound(pack, tenPages));
        }
    }
    const auto column = [](const std::vector<RoundTimes>& times, double RoundTimes::*field) {
        std::vector<double> values;
        for (const RoundTimes& t : times)
            values.push_back(t.*field);
        return values;
    };
    for (const auto& side : {engine, raw}) {
        for (double RoundTimes::*field : {&RoundTimes::firstPageMs, &RoundTimes::tenPagesMs}) {
            if (field == &RoundTimes::tenPagesMs && !tenPages)
                continue;
            const std::vector<double> values = column(side, field);
            if (std::count(values.begin(), values.end(), -1.0)) {
                std::fprintf(stderr, "%s: a page did not render\n", name);
                return false;
            }
        }
    }
    const auto spread = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return std::pair{values.front(), values.back()};
    };
    const auto line = [&](const char* what, double RoundTimes::*field) {
        const std::vector<double> e = column(engine, field);
        const std::vector<double> r = column(raw, field);
        const auto [eMin, eMax] = spread(e);
        const auto [rMin, rMax] = spread(r);
        std::printf(
            "%s, %s: engine %.1f ms (%.1f-%.1f), in-process %.1f ms (%.1f-%.1f), medians of %d rounds\n",
            name, what, median(e), eMin, eMax, median(r), rMin, rMax, rounds);
        std::printf("%s, %s ratio %.2f\n", name, what, median(r) > 0 ? median(e) / median(r) : 0.0);
    };
    line("first page", &RoundTimes::firstPageMs);
    std::printf("%s, of which opening: engine %.1f ms, in-process %.1f ms\n", name,
                median(column(engine, &RoundTimes::openMs)), median(column(raw, &RoundTimes::openMs)));
    if (tenPages)
        line("ten pages at fit width", &RoundTimes::tenPagesMs);
    return true;
}

// The longest gap between turns of the UI thread's event loop while `work` runs, in milliseconds: a
// 1 ms timer notes each turn.
template <class Work> double longestUiStep(Work work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    const bool done = work();
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    return done ? longest / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QUORVEL_BUNDLE_DIR"))
        qputenv("QUORVEL_BUNDLE_DIR", testing::testPath("BUNDLE_DIR").toUtf8());
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(3, atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 7;
    const QByteArray pack = sampleBoardPack(pages);
    std::printf("pack: %d pages, %lld bytes\n", pages, static_cast<long long>(pack.size()));

    QElapsedTimer cold;
    cold.start();
    waitTask(PdfEngine::instance().initialize(PdfOpenWaits::kInit));
    std::printf("worker cold start: %.1f ms\n", cold.nsecsElapsed() / 1e6);

    if (!compareOn("generated pack", pack, rounds, false))
        return 1;
    const QByteArray real = bench::realisticBoardPack();
    std::printf("realistic pack: 40 pages, %lld bytes\n", static_cast<long long>(real.size()));
    if (!compareOn("realistic pack", real, rounds, true))
        return 1;

    // Every page as a thumbnail.
    std::shared_ptr<PdfDocument> doc = waitTask(openPdfResilient(pack, pdfHead(pack), u"bench"_s));
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < doc->pageCount(); ++page)
        waitTask(doc->render(page, fitted(doc->pageSize(page), kThumbBox, 96)));
    const double engineSeconds = timer.nsecsElapsed() / 1e9;
    doc->dispose();
    QBuffer buffer;
    buffer.setData(pack);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument rawDoc;
    rawDoc.load(&buffer);
    timer.restart();
    for (int page = 0; page < rawDoc.pageCount(); ++page)
        rawDoc.render(page, fitted(rawDoc.pagePointSize(page), kThumbBox, 96));
    const double rawSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("thumbnails: engine %.1f pages/s, in-process %.1f pages/s\n", pages / engineSeconds,
                pages / rawSeconds);

    std::shared_ptr<PdfDocument> huge = waitTask(openPdfResilient(pack, pdfHead(pack), u"bench"_s));
    std::vector<double> steps;
    std::vector<double> idleSteps;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer took;
        took.start();
        steps.push_back(longestUiStep([&] {
            return !waitTask(huge->render(round % huge->pageCount(), QSize(19200, 19200))).isNull();
        }));
        // The same stretch with nothing to do: what the machine itself holds the thread up.
        const int idleMs = int(took.elapsed());
        idleSteps.push_back(longestUiStep([&] {
            QEventLoop wait;
            QTimer::singleShot(idleMs, &wait, &QEventLoop::quit);
            wait.exec();
            return true;
        }));
    }
    huge->dispose();
    if (std::count(steps.begin(), steps.end(), -1.0)) {
        std::fprintf(stderr, "a huge page did not render\n");
        return 1;
    }
    std::printf("huge page longest UI step %.1f ms (median of %d rounds; worst %.1f ms; idle for as long: "
                "%.1f ms, worst %.1f ms)\n",
                median(steps), rounds, *std::max_element(steps.begin(), steps.end()), median(idleSteps),
                *std::max_element(idleSteps.begin(), idleSteps.end()));
    waitTask(PdfEngine::instance().shutdownWorker());
    return 0;
}
