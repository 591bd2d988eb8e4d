/*
 * Drives the PDF viewer screen through its three states, loading, error and document, with a
 * loader that the test releases by hand. GatedLoader holds the screen's request until answer() is
 * called, so the spinner can be seen before the outcome, and its counter shows whether a retry
 * asked the loader again. Opening and drawing go on after the bytes arrive, so the tests wait with
 * QTRY checks. Language and theme are global and are set again before each test.
 */
#include "core/errors/app_exception.h"
#include "core/l10n/l10n.h"
#include "core/network/signalr/deferred.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/resilient_pdf_view.h"
#include "features/reviewpack/ui/pdf_viewer_screen.h"
#include "pdf/pdf_fixtures.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using testing::pdfFixtures;

// Names the page that the screen's stack shows now. The screen must contain a QStackedWidget with
// a current page.
QString shownView(PdfViewerScreen& screen)
{
    return screen.findChild<QStackedWidget*>()->currentWidget()->objectName();
}

// A loader that answers with `bytes` (or fails with `failure`) each time `answer` is called, counting its
// calls. What the loader's calls wait on is shared with them, so a call still waiting when the test ends
// (the screen gone first) is answered then and finishes instead of waiting for good.
struct GatedLoader {
    // The state that the loader and its waiting calls share. A test changes bytes or failure here
    // before it releases a call.
    struct Gate {
        int calls = 0;
        QByteArray bytes = pdfFixtures().document;
        QString failure;
        QList<Deferred<void>> waiting;
    };
    // Declared before the three references below, because members are set up in this order and the
    // references point into the gate.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int& calls = gate->calls;
    QByteArray& bytes = gate->bytes;
    QString& failure = gate->failure;

    GatedLoader() = default;
    // A copy would share the gate, and its destructor would answer calls that the first loader
    // still holds back.
    GatedLoader(const GatedLoader&) = delete;
    GatedLoader& operator=(const GatedLoader&) = delete;
    ~GatedLoader()
    {
        // Releases what still waits. The queued calls are then delivered by hand, since no event
        // loop may run after this.
        answer();
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }

    // Takes the gate by value: the coroutine keeps its own share of it while suspended and does
    // not depend on the GatedLoader.
    static QCoro::Task<QByteArray> wait(std::shared_ptr<Gate> gate)
    {
        // Counts the call when it starts, so a test sees it before any answer.
        ++gate->calls;
        const Deferred<void> answered;
        // The list gets a copy; resolving that copy wakes the one awaited below.
        gate->waiting.append(answered);
        co_await answered;
        // Failure and bytes are read after the wait, so what counts is their value when the call
        // is released, not when it began.
        if (!gate->failure.isEmpty())
            throw ServerRefusal(gate->failure);
        co_return gate->bytes;
    }

    std::function<QCoro::Task<QByteArray>()> loader()
    {
        // Captures the shared gate and not this, so the function stays usable after the loader is
        // gone.
        return [gate = gate] { return wait(gate); };
    }
    void answer()
    {
        // Empties the list before resolving, so a call that starts meanwhile waits for the next
        // answer() and does not change the list being walked.
        for (const Deferred<void>& call : std::exchange(gate->waiting, {}))
            call.resolve();
    }
};

} // namespace

class PdfViewerScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The screenshot rows switch language and theme, so both are put back before every test.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void initialPage_data()
    {
        QTest::addColumn<int>("initialPage");
        QTest::addColumn<int>("shown");
        // The page count comes from the fixture, so the last rows follow the document if it
        // changes.
        const int pages = int(pdfFixtures().pageSizes.size());
        QTest::newRow("first page") << 1 << 1;
        QTest::newRow("third page") << 3 << 3;
        QTest::newRow("last page") << pages << pages;
        // A page outside the document is not moved to the nearest one: past the end and zero both
        // stay on page 1.
        QTest::newRow("past the last page: no jump") << pages + 1 << 1;
        QTest::newRow("zero") << 0 << 1;
    }

    void initialPage()
    {
        QFETCH(int, initialPage);
        QFETCH(int, shown);
        GatedLoader load;
        PdfViewerScreen screen(u"Minutes"_s, load.loader(), initialPage);
        screen.resize(700, 800);
        screen.show();
        // The loader has not been released yet, so the spinner must be showing.
        QCOMPARE(shownView(screen), u"pdfViewerLoading"_s);
        QCOMPARE(screen.title(), u"Minutes"_s);
        load.answer();
        // There is no view until the bytes have arrived.
        QTRY_VERIFY(screen.pdfView());
        QCOMPARE(shownView(screen), u"pdfViewerView"_s);
        // Opening and drawing the document may take longer than the default wait.
        QTRY_VERIFY_WITH_TIMEOUT(screen.controller()->isReady() && screen.pdfView()->viewer(), 20000);
        QTRY_COMPARE(screen.controller()->currentPage(), shown);
        QCOMPARE(screen.pdfView()->document()->sourceName(), u"Minutes"_s);
        QCOMPARE(load.calls, 1);
    }

    void loaderFailureThenRetry()
    {
        GatedLoader load;
        load.failure = u"The room's document is no longer shared."_s;
        PdfViewerScreen screen(u"Room pack"_s, load.loader());
        screen.resize(700, 800);
        screen.show();
        load.answer();
        // The loader's refusal is shown word for word, with no general text in its place.
        QTRY_COMPARE(shownView(screen), u"pdfViewerError"_s);
        QCOMPARE(screen.findChild<KitText*>(u"pdfViewerErrorText"_s)->text(),
                 u"The room's document is no longer shared."_s);
        QVERIFY(testing::expectAccessible(&screen));

        // "Retry" shows the spinner until the loader answers again.
        load.failure.clear();
        screen.findChild<QAbstractButton*>(u"pdfViewerRetry"_s)->click();
        // The click starts the second call at once; it then waits at the gate.
        QCOMPARE(load.calls, 2);
        QCOMPARE(shownView(screen), u"pdfViewerLoading"_s);
        // Lets the event loop run for a while, to show that the spinner stays and nothing moves on
        // without an answer.
        QTest::qWait(50);
        QCOMPARE(shownView(screen), u"pdfViewerLoading"_s);
        load.answer();
        QTRY_COMPARE(shownView(screen), u"pdfViewerView"_s);
        QTRY_VERIFY_WITH_TIMEOUT(screen.pdfView()->viewer(), 20000);
    }

    void bytesThatAreNoPdf()
    {
        GatedLoader load;
        // The loader succeeds here. It is opening the bytes that fails, so the document view
        // reports it and not the screen's error page.
        load.bytes = pdfFixtures().damaged.value(u"html error page"_s);
        PdfViewerScreen screen(u"Agenda"_s, load.loader());
        screen.resize(700, 800);
        screen.show();
        load.answer();
        QTRY_VERIFY(screen.pdfView());
        QTRY_VERIFY_WITH_TIMEOUT(screen.pdfView()->hasFailed(), 20000);
        // The view's own card: its "Retry" opens the same bytes again without the loader.
        auto* retry = screen.findChild<QAbstractButton*>(u"pdfOpenRetry"_s);
        QVERIFY(retry && retry->isVisible());
        retry->click();
        QTRY_VERIFY_WITH_TIMEOUT(!screen.pdfView()->isLoading(), 20000);
        QVERIFY(screen.pdfView()->hasFailed());
        // Still one call, which shows that the retry worked on the bytes already held.
        QCOMPARE(load.calls, 1);
    }

    void screenshots_data() { testing::addAppearanceRows(); }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        const QString variant = testing::appearanceName(dark, arabic);
        GatedLoader load;
        // Opens on page 2, so the picture also covers a screen that did not start at the top.
        PdfViewerScreen screen(u"Board pack — December"_s, load.loader(), 2);
        screen.resize(700, 800);
        screen.show();
        load.answer();
        QTRY_VERIFY_WITH_TIMEOUT(screen.pdfView() && screen.pdfView()->viewer(), 20000);
        // Page 3 shows below page 2: the picture waits for both.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.pdfView()->viewer()->pageImage(2).isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen.pdfView()->viewer()->pageImage(3).isNull(), 20000);
        QVERIFY(screen.grab().save(testing::screenshotPath(u"pdf_viewer_"_s + variant)));

        // The second screen has its own loader, so its failure cannot touch the first one.
        GatedLoader failing;
        failing.failure = u"The room's document is no longer shared."_s;
        PdfViewerScreen error(u"Room pack"_s, failing.loader());
        error.resize(700, 800);
        error.show();
        failing.answer();
        QTRY_COMPARE(shownView(error), u"pdfViewerError"_s);
        QVERIFY(error.grab().save(testing::screenshotPath(u"pdf_viewer_error_"_s + variant)));
    }
};

} // namespace quorvel

// Widgets need a full application object, hence not the guiless main.
QTEST_MAIN(quorvel::PdfViewerScreenTest)
#include "tst_pdf_viewer_screen.moc"
