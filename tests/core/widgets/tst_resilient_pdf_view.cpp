/*
 * Drives ResilientPdfView against the PDF engine and its worker, using fixture documents that are
 * sound, damaged or fatal to the worker. Most tests show a view, let the event loop run until its
 * opening ends, then check the viewer or the error card. Two helpers look behind the view: one
 * asks the engine how many documents it holds, the other counts openings in the shared diagnostic
 * log. Engine, worker and log are shared by all tests, so the worker is reset and the log cleared
 * before each one.
 */
#include "../pdf/pdf_test_support.h"
#include "accessibility_check.h"
#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "core/theme/app_theme.h"
#include "core/util/address_sanitizer.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/resilient_pdf_view.h"
#include "pdf/pdf_fixtures.h"
#include "screenshots.h"
#include "task_wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::pdfDiagLines;
using testing::pdfFixtures;
using testing::waitTask;

namespace {

// Blocks until the engine's task delivers the count. Under QTRY_COMPARE each poll asks again, so a
// document released late is still noticed.
int held()
{
    return waitTask(PdfEngine::instance().heldDocumentCount());
}

// Each matching line adds 1 and others add 0. The log is cleared only between tests, so the count
// covers all views a test has made so far.
int openStarts()
{
    int count = 0;
    for (const QString& line : pdfDiagLines())
        count += line.startsWith(u"open.start"_s);
    return count;
}

// True means only that loading ended, with a viewer or with an error, so callers check hasFailed()
// themselves. False means 20 seconds passed.
bool waitOpened(ResilientPdfView& view)
{
    return QTest::qWaitFor([&] { return !view.isLoading(); }, 20000);
}

} // namespace

class ResilientPdfViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        PdfEngine::instance().setTestCommandsEnabled(true);
        testing::useShortPdfWaits();
    }

    // The log is cleared after the reset has finished, so whatever the reset writes does not count
    // towards the test.
    void init()
    {
        waitTask(resetPdfWorker());
        DiagLog::instance().clear();
    }

    // Runs after a failed test too, so a picture row that stops early does not leave Arabic or the
    // dark theme to the next test.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void showsTheDocumentInAViewerKeyedByItsOpening()
    {
        // The controller and readyPages are declared before the view and so outlive it; the view's
        // callback writes to readyPages by reference.
        PdfViewerController controller;
        int readyPages = 0;
        PdfViewerParams params;
        params.onViewerReady = [&](PdfDocument& doc, PdfViewerController&) { readyPages = doc.pageCount(); };
        ResilientPdfView view(pdfFixtures().document, u"pack"_s, &controller, 2, params);
        view.resize(600, 700);
        view.show();
        // Checked before the event loop gets a chance to finish the opening, while the placeholder
        // must still be there.
        QVERIFY(view.findChild<QWidget*>(u"pdfOpening"_s)->isVisible());
        QVERIFY(waitOpened(view));
        QVERIFY(!view.hasFailed());
        QCOMPARE(view.generation(), 1);
        QCOMPARE(view.viewer()->objectName(), u"resilient-pdf-pack-1"_s);
        QTRY_COMPARE(readyPages, 5);
        QCOMPARE(controller.currentPage(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!view.viewer()->pageImage(2).isNull(), 20000);
    }

    void sameByteArrayDoesNotReopenANewEqualOneDoes()
    {
        // QByteArray shares its buffer between copies, so the view and this variable refer to the
        // same data. The test pins that identity of the buffer, not equality of content, decides
        // whether to open again.
        const QByteArray bytes = pdfFixtures().document;
        ResilientPdfView view(bytes, u"pack"_s);
        view.resize(400, 500);
        view.show();
        QVERIFY(waitOpened(view));
        QCOMPARE(openStarts(), 1);

        view.setBytes(bytes);
        QVERIFY(!view.isLoading());
        QCOMPARE(openStarts(), 1);

        // This constructor makes a deep copy: equal content in a different buffer.
        const QByteArray equal(bytes.constData(), bytes.size());
        view.setBytes(equal);
        // Loading must be reported at once, or the wait below would return on the state of the
        // first document.
        QVERIFY(view.isLoading());
        QVERIFY(waitOpened(view));
        QCOMPARE(openStarts(), 2);
        QCOMPARE(view.generation(), 2);
        QCOMPARE(view.viewer()->objectName(), u"resilient-pdf-pack-2"_s);
        // The first document is disposed after the frame that shows the second.
        QTRY_COMPARE(held(), 1);
    }

    void removingAViewWhileItOpensLeavesNothingOpen()
    {
        waitTask(PdfEngine::instance().initialize(5s));
        // The stall applies to the next opening, so it is set before the view exists. It keeps the
        // opening under way long enough for the view to be deleted in the middle.
        waitTask(PdfEngine::instance().stallNextOpen(300ms));
        auto* view = new ResilientPdfView(pdfFixtures().document, u"gone"_s);
        view->show();
        // Deleting before the opening has started would not exercise the hand-over to a missing
        // view.
        QTRY_VERIFY(openStarts() == 1);
        delete view;
        // The opening finishes (after its retry) and hands its document to nobody.
        QTRY_VERIFY_WITH_TIMEOUT(!testing::pdfDiagLine(u"open.recovered"_s).isEmpty() ||
                                     !testing::pdfDiagLine(u"open.ok"_s).isEmpty(),
                                 20000);
        QTRY_COMPARE(held(), 0);
    }

    void retryProbesAndOpensAgain()
    {
        ResilientPdfView view(pdfFixtures().damaged.value(u"html error page"_s), u"broken"_s);
        view.resize(400, 500);
        view.show();
        QVERIFY(waitOpened(view));
        QVERIFY(view.hasFailed());
        QWidget* card = view.findChild<QWidget*>(u"_PdfOpenError"_s);
        QVERIFY(card && card->isVisible());
        QCOMPARE(view.findChild<QLabel*>(u"pdfOpenErrorText"_s)->text(),
                 u"We couldn’t open this document. Please retry."_s);
        testing::expectAccessible(&view);

        // With the worker gone, Retry's health probe starts a new one before opening again.
        waitTask(resetPdfWorker());
        // Created after the reset and before the click, so it sees only a worker started by Retry.
        QSignalSpy started(&PdfEngine::instance(), &PdfEngine::workerStarted);
        QTest::mouseClick(view.findChild<QAbstractButton*>(u"pdfOpenRetry"_s), Qt::LeftButton);
        QVERIFY(view.isLoading());
        QVERIFY(waitOpened(view));
        QVERIFY(started.size() >= 1);
        // One opening from the first show and one from Retry. The bytes are still damaged, so the
        // second fails as well.
        QCOMPARE(openStarts(), 2);
        QVERIFY(view.hasFailed());
    }

    void pageThatEndsTheWorkerShowsTheErrorCard()
    {
#if defined(QUORVEL_ADDRESS_SANITIZER)
        QSKIP("A checked build runs the PDF worker without its address-space limit.");
#endif
        // The bomb's structure is sound: it opens, and its page ends the worker when drawn.
        ResilientPdfView view(pdfFixtures().decompressionBomb, u"bomb"_s);
        view.resize(400, 500);
        view.show();
        QVERIFY(waitOpened(view));
        // The opening itself succeeds, so the failure comes only later, when the page is drawn,
        // and needs a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(view.hasFailed(), 20000);
        QWidget* card = view.findChild<QWidget*>(u"_PdfOpenError"_s);
        QVERIFY(card && card->isVisible());
        // The client goes on: another document opens and draws in a new worker.
        ResilientPdfView other(pdfFixtures().document, u"pack"_s);
        other.resize(400, 500);
        other.show();
        QVERIFY(waitOpened(other));
        QVERIFY(!other.hasFailed());
        QTRY_VERIFY_WITH_TIMEOUT(!other.viewer()->pageImage(1).isNull(), 20000);
    }

    void resetForOneViewLeavesAnotherDrawing()
    {
        ResilientPdfView first(pdfFixtures().document, u"first"_s);
        ResilientPdfView second(pdfFixtures().ownerOnlyCopy, u"second"_s);
        for (ResilientPdfView* view : {&first, &second}) {
            view->resize(400, 500);
            view->show();
            QVERIFY(waitOpened(*view));
        }
        waitTask(resetPdfWorker());
        // Both viewers draw again at a new zoom, each document reopening in the new worker.
        first.viewer()->setZoom(1.5);
        second.viewer()->setZoom(1.5);
        // The spies count pages drawn after the zoom change; the event loop runs again only in the
        // wait below.
        QSignalSpy firstDrawn(first.viewer(), &PdfDocumentView::pageRendered);
        QSignalSpy secondDrawn(second.viewer(), &PdfDocumentView::pageRendered);
        QTRY_VERIFY_WITH_TIMEOUT(firstDrawn.size() > 0 && secondDrawn.size() > 0, 20000);
        QCOMPARE(held(), 2);
    }

    void pictures_data()
    {
        testing::addAppearanceRows();
    }

    void pictures()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Theme and language are set before either view is built, so both pictures show the row's
        // appearance from the start.
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);

        ResilientPdfView viewer(pdfFixtures().document, u"pack"_s);
        viewer.resize(560, 720);
        viewer.show();
        QVERIFY(waitOpened(viewer));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.viewer()->pageImage(1).isNull(), 20000);
        QTest::qWait(50);
        QVERIFY(viewer.grab().save(
            testing::screenshotPath(u"resilient_pdf_view_"_s + testing::appearanceName(dark, arabic))));

        // Three bytes, too short even for a PDF header, which begins with "%PDF-", so the opening
        // must end in the error card.
        ResilientPdfView failed("%PD"_ba, u"broken"_s);
        failed.resize(560, 420);
        failed.show();
        QVERIFY(waitOpened(failed));
        QVERIFY(failed.hasFailed());
        testing::expectAccessible(&failed);
        QVERIFY(failed.grab().save(
            testing::screenshotPath(u"pdf_open_error_"_s + testing::appearanceName(dark, arabic))));
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::ResilientPdfViewTest)
#include "tst_resilient_pdf_view.moc"
