#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "core/pdf/pdf_wire.h"
#include "core/pdf/pdf_worker_process.h"
#include "core/util/address_sanitizer.h"
#include "pdf/pdf_fixtures.h"
#include "pdf_test_support.h"
#include "resident_memory.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::pdfDiagLine;
using testing::pdfFixtures;
using testing::waitTask;

namespace {

std::shared_ptr<PdfDocument> openDocument()
{
    const QByteArray& bytes = pdfFixtures().document;
    return waitTask(openPdfResilient(bytes, pdfHead(bytes), u"paths"_s));
}

int held()
{
    return waitTask(PdfEngine::instance().heldDocumentCount());
}

// The named waits until the guard goes, for cases in which a time-out would rightly replace the
// worker: no loaded machine runs out of them.
[[nodiscard]] auto unhurriedWaits()
{
    PdfOpenWaits::current() = PdfOpenWaits();
    return qScopeGuard([] { testing::useShortPdfWaits(); });
}

// Pages that are each one photo-like image (noise, which no compression shrinks), as scanned board
// papers are: drawing them makes the worker decode and scale megabytes per page.
QByteArray scannedPapers(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    QRandomGenerator random(7);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QImage scan(900, 1200, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(scan.scanLine(y));
            for (int x = 0; x < scan.width(); ++x)
                line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
        }
        painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), scan);
    }
    painter.end();
    return buffer.data();
}

} // namespace

// The worker's failure paths, driven by its test-only commands with shortened waits.
class PdfWorkerPathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        PdfEngine::instance().setTestCommandsEnabled(true);
        testing::useShortPdfWaits();
    }

    void init()
    {
        // Every case starts with a fresh worker that holds nothing.
        waitTask(resetPdfWorker());
        DiagLog::instance().clear();
    }

    void stalledOpenIsRetriedAndTheLateDocumentDisposed()
    {
        waitTask(PdfEngine::instance().initialize(5s));
        waitTask(PdfEngine::instance().stallNextOpen(1500ms));
        const std::shared_ptr<PdfDocument> doc = openDocument();
        QVERIFY(doc);
        QVERIFY(pdfDiagLine(u"open.stuck"_s).contains(u" TimedOut — reset+retry"_s));
        QVERIFY(pdfDiagLine(u"open.recovered"_s).endsWith(u"pages=5"_s));
        QCOMPARE(held(), 1);
        doc->dispose();
        QTRY_COMPARE(held(), 0);
    }

    void documentOpenedAfterItsWaitIsDisposedOnArrival()
    {
        PdfEngine& engine = PdfEngine::instance();
        waitTask(engine.initialize(5s));
        waitTask(engine.stallNextOpen(800ms));
        QVERIFY_THROWS_EXCEPTION(PdfEngineException,
                                 waitTask(engine.open(pdfFixtures().document, u"late"_s, 200ms)));
        // The worker answers the open late; the client closes that document at once.
        QTRY_COMPARE_WITH_TIMEOUT(held(), 0, 5000);
        QVERIFY(engine.worker());
    }

    void crashMidRenderLeavesTheClientRunningAndTheNextCallReopens()
    {
        const std::shared_ptr<PdfDocument> doc = openDocument();
        QVERIFY(doc);
        waitTask(PdfEngine::instance().crashNextRender());
        QSignalSpy started(&PdfEngine::instance(), &PdfEngine::workerStarted);
        try {
            waitTask(doc->render(0, QSize(120, 170)));
            QFAIL("the render should have failed with the worker");
        } catch (const PdfEngineException& e) {
            // The worker ended by itself while drawing this document: the document is to blame.
            QCOMPARE(e.kind(), PdfFailureKind::Damaged);
        }
        const QImage image = waitTask(doc->render(0, QSize(120, 170)));
        QCOMPARE(image.size(), QSize(120, 170));
        QCOMPARE(started.size(), 1);
        QCOMPARE(held(), 1);
    }

    void decompressionBombEndsOnlyTheWorker()
    {
#if defined(QUORVEL_ADDRESS_SANITIZER)
        QSKIP("A checked build runs the PDF worker without its address-space limit.");
#endif
        const std::shared_ptr<PdfDocument> other = openDocument();
        const std::shared_ptr<PdfDocument> bomb =
            waitTask(openPdfResilient(pdfFixtures().decompressionBomb, u"%PDF-"_s));
        QVERIFY(other && bomb);
        QCOMPARE(bomb->pageCount(), 1);
        // Inflating the page's 4 GiB meets the worker's address-space limit (lowered under tests):
        // the worker ends, the client reads the document as damaged.
        QSignalSpy started(&PdfEngine::instance(), &PdfEngine::workerStarted);
        try {
            waitTask(bomb->render(0, QSize(595, 842)));
            QFAIL("the page should have ended the worker");
        } catch (const PdfEngineException& e) {
            QCOMPARE(e.kind(), PdfFailureKind::Damaged);
        }
        // The other document draws on in a new worker.
        QVERIFY(!waitTask(other->render(0, QSize(60, 84))).isNull());
        QCOMPARE(started.size(), 1);
        bomb->dispose();
        other->dispose();
        QTRY_COMPARE(held(), 0);
    }

    void resetForOneViewLeavesAnotherDrawing()
    {
        const std::shared_ptr<PdfDocument> a = openDocument();
        const std::shared_ptr<PdfDocument> b = openDocument();
        QVERIFY(a && b);
        QCOMPARE(held(), 2);
        waitTask(resetPdfWorker());
        QVERIFY(!PdfEngine::instance().worker());
        QVERIFY(!waitTask(b->render(1, QSize(61, 79))).isNull());
        QVERIFY(!waitTask(a->render(0, QSize(60, 84))).isNull());
        QCOMPARE(waitTask(a->links(0)).size(), 9);
        QCOMPARE(held(), 2);
        a->dispose();
        b.get()->dispose();
        QTRY_COMPARE(held(), 0);
    }

    void healthProbeResetsAStuckWorker()
    {
        PdfEngine& engine = PdfEngine::instance();
        waitTask(engine.initialize(5s));
        QSignalSpy started(&engine, &PdfEngine::workerStarted);
        // An open that blocks the worker longer than the probe waits.
        waitTask(engine.stallNextOpen(3000ms));
        engine.worker()->post(pdfwire::Op::Open, pdfFixtures().document);
        waitTask(ensureHealthyPdfWorker());
        QCOMPARE(pdfDiagLine(u"worker.stuck"_s), u"worker.stuck  liveness probe failed (TimedOut) — reset"_s);
        QCOMPARE(pdfDiagLine(u"worker.recovered"_s), u"worker.recovered  reset succeeded"_s);
        QVERIFY(engine.worker());
        QCOMPARE(started.size(), 1);
    }

    void healthyWorkerIsNotReset()
    {
        waitTask(ensureHealthyPdfWorker());
        QSignalSpy started(&PdfEngine::instance(), &PdfEngine::workerStarted);
        waitTask(ensureHealthyPdfWorker());
        QCOMPARE(started.size(), 0);
        QVERIFY(pdfDiagLine(u"worker.stuck"_s).isEmpty());
    }

    // A document the worker refuses is no fault of the worker's: the same process serves the next one.
    void refusedDocumentLeavesTheWorkerRunning_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a PDF") << pdfFixtures().damaged.value(u"html error page"_s);
        QTest::newRow("needs a password") << pdfFixtures().userPasswordCopy;
        QTest::newRow("damaged") << pdfFixtures().damaged.value(u"garbled xref"_s);
    }

    void refusedDocumentLeavesTheWorkerRunning()
    {
        QFETCH(QByteArray, bytes);
        const auto waits = unhurriedWaits();
        PdfEngine& engine = PdfEngine::instance();
        waitTask(engine.initialize(5s));
        const qint64 pid = engine.worker()->processId();
        QVERIFY(pid > 0);
        QSignalSpy started(&engine, &PdfEngine::workerStarted);
        QVERIFY(!waitTask(openPdfResilient(bytes, pdfHead(bytes))));
        QVERIFY(engine.worker());
        QCOMPARE(engine.worker()->processId(), pid);
        QVERIFY(openDocument());
        QCOMPARE(engine.worker()->processId(), pid);
        QCOMPARE(started.size(), 0);
    }

    // Reading /proc: the figures are the worker's own, measured after it has settled.
    void closingAHeavyDocumentGivesItsMemoryBack()
    {
#if defined(QUORVEL_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer's allocator keeps freed memory in quarantine.");
#endif
        const auto waits = unhurriedWaits();
        PdfEngine& engine = PdfEngine::instance();
        // Idle: a worker that has opened, drawn and closed a small document.
        {
            const std::shared_ptr<PdfDocument> small = openDocument();
            QVERIFY(small);
            QVERIFY(!waitTask(small->render(0, QSize(600, 840))).isNull());
        }
        QTRY_COMPARE(held(), 0);
        const qint64 pid = engine.worker()->processId();
        const qint64 idleKb = testing::residentKb(pid);
        QVERIFY(idleKb > 0);

        const QByteArray papers = scannedPapers(20);
        const std::shared_ptr<PdfDocument> heavy = waitTask(openPdfResilient(papers, pdfHead(papers)));
        QVERIFY(heavy);
        for (int page = 0; page < heavy->pageCount(); ++page)
            QVERIFY(!waitTask(heavy->render(page, QSize(1200, 1600))).isNull());
        const qint64 openKb = testing::residentKb(pid);
        heavy->dispose();
        QTRY_COMPARE(held(), 0);
        const qint64 closedKb = testing::residentKb(pid);
        qInfo("worker resident: idle %lld KB, heavy document open %lld KB, closed %lld KB", idleKb, openKb,
              closedKb);
        QCOMPARE(engine.worker()->processId(), pid);
        // The document did take memory (its pages' images, decoded), and closing it gave that back.
        QVERIFY2(openKb > idleKb + 20'000, qPrintable(u"%1 KB open"_s.arg(openKb)));
        QVERIFY2(closedKb < idleKb + 10'000, qPrintable(u"%1 KB after closing"_s.arg(closedKb)));
    }

    // The worker ends with its client. A report of the worker's own checks at that end (a checked
    // build's leak report here) fails the client; without one the client ends as it would.
    void workerReportAtTheEndFailsTheClient_data()
    {
        QTest::addColumn<bool>("loseMemory");
        QTest::newRow("clean end") << false;
        QTest::newRow("worker loses memory") << true;
    }

    void workerReportAtTheEndFailsTheClient()
    {
        QFETCH(bool, loseMemory);
        QProcess probe;
        probe.setProgram(testing::testPath("LEAK_PROBE"));
        if (loseMemory)
            probe.setArguments({u"--lose-memory"_s});
        probe.start();
        QVERIFY(probe.waitForFinished(120'000));
        const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
        QCOMPARE(probe.readAllStandardOutput(), "worker started\n"_ba);
#if defined(QUORVEL_ADDRESS_SANITIZER)
        const bool reported = loseMemory;
#else
        const bool reported = false;
#endif
        QVERIFY2(reported == (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0),
                 qPrintable(errors));
        QCOMPARE(errors.contains(u"quorvel-pdf-worker ended with exit code"_s), reported);
    }

    void missingWorkerProgramFailsEveryOpeningQuietly()
    {
        PdfEngine& engine = PdfEngine::instance();
        engine.setWorkerProgram(u"/nonexistent/quorvel-pdf-worker"_s);
        const std::shared_ptr<PdfDocument> doc = openDocument();
        engine.setWorkerProgram({});
        QVERIFY(!doc);
        QVERIFY(pdfDiagLine(u"open.fail"_s).contains(u" WorkerGone ("_s));
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::PdfWorkerPathsTest)
#include "tst_pdf_worker_paths.moc"
