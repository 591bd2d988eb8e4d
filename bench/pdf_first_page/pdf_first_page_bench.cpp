// Times the first page of a generated 300-page pack: opened through the resilient opening in the PDF
// worker, page 1's size read and the page fitted into 1280x720 (at most 150 dots per inch) until its
// image is on the UI thread; the baseline is QPdfDocument::load from a QBuffer plus render of the same
// page at the same size in this process, on the same bytes. The two alternate over the rounds (which one
// goes first alternates); the medians give "first page ratio X" (goal: at most 1.2). The worker's cold
// start is printed apart. Then every page as a thumbnail (at most 96 dots per inch) both ways, as pages
// per second. Last, the longest the UI thread is held up at one stretch while a page asked for at
// 19200x19200 pixels (a 200-inch page at 96 dpi; the worker caps it) arrives as an image: "huge page
// longest UI step X ms" (goal: at most 16, one frame).
//
//   QT_QPA_PLATFORM=offscreen bench_pdf_first_page [pages=300] [rounds=7]

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "features/kit_gallery/sample_board_pack.h"
#include "task_wait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPdfDocument>
#include <QTimer>

#include <algorithm>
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

// How long the engine's opening alone took, per round.
std::vector<double> openMs;

double engineFirstPage(const QByteArray& pack)
{
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<PdfDocument> doc = waitTask(openPdfResilient(pack, pdfHead(pack), u"bench"_s));
    if (!doc)
        return -1;
    openMs.push_back(timer.nsecsElapsed() / 1e6);
    const QImage image = waitTask(doc->render(0, fitted(doc->pageSize(0), kArea, 150)));
    const double ms = timer.nsecsElapsed() / 1e6;
    doc->dispose();
    return image.isNull() ? -1 : ms;
}

double rawFirstPage(const QByteArray& pack)
{
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.setData(pack);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    const QImage image = doc.render(0, fitted(doc.pagePointSize(0), kArea, 150));
    const double ms = timer.nsecsElapsed() / 1e6;
    return image.isNull() ? -1 : ms;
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
        qputenv("QUORVEL_BUNDLE_DIR", QUORVEL_BENCH_BUNDLE_DIR);
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(3, atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(5, atoi(argv[2])) : 7;
    const QByteArray pack = sampleBoardPack(pages);
    std::printf("pack: %d pages, %lld bytes\n", pages, static_cast<long long>(pack.size()));

    QElapsedTimer cold;
    cold.start();
    waitTask(PdfEngine::instance().initialize(PdfOpenWaits::kInit));
    std::printf("worker cold start: %.1f ms\n", cold.nsecsElapsed() / 1e6);

    std::vector<double> engine;
    std::vector<double> raw;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            engine.push_back(engineFirstPage(pack));
            raw.push_back(rawFirstPage(pack));
        } else {
            raw.push_back(rawFirstPage(pack));
            engine.push_back(engineFirstPage(pack));
        }
    }
    if (std::count(engine.begin(), engine.end(), -1.0) || std::count(raw.begin(), raw.end(), -1.0)) {
        std::fprintf(stderr, "a first page did not render\n");
        return 1;
    }
    const double engineMs = median(engine);
    const double rawMs = median(raw);
    std::printf("first page: engine %.1f ms, in-process %.1f ms (medians of %d rounds)\n", engineMs, rawMs,
                rounds);
    std::printf("of which opening: %.1f ms\n", median(openMs));
    std::printf("first page ratio %.2f\n", rawMs > 0 ? engineMs / rawMs : 0.0);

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
