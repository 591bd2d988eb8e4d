/*
 * Drives AsyncValueWidget through loading, results, failures, refresh and reload, using a provider
 * whose computation waits on a signal so that each state can be examined while it lasts. A Screen
 * watches numberProvider and passes its values to the frame; Screen::finish sets the outcome,
 * opens the gate and lets events run. The gate, run count and outcome are globals, so init must
 * renew them before a Screen is built, and cleanup deletes the gate once the test's local Screen
 * is gone.
 */
#include "core/errors/app_exception.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/state/providers.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/kit_text.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QTest>

// Test data columns carry their values through Qt's meta-type system. The macro has to stand
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(quorvel::AsyncValueWidget::View)
Q_DECLARE_METATYPE(quorvel::AsyncValueWidget::Shown)

using namespace Qt::StringLiterals;

namespace quorvel {

// Holds a computation of the test provider until the test lets it finish.
class Gate : public QObject {
    Q_OBJECT
signals:
    // Emitting finishes only computations already waiting; one that starts later needs another
    // emission.
    void opened();
};

namespace {

// Set only between init and cleanup. A computation reads it when it starts, so no Screen may be
// made outside that span.
Gate* g_gate = nullptr;
int g_runs = 0;
// What the next computation ends with.
std::exception_ptr g_error;
// Read after the gate opens, so it can still be set while a computation is waiting. It is ignored
// when g_error is set.
int g_value = 0;

const FutureProvider<int> numberProvider([](Ref&) -> QCoro::Task<int> {
    // Counted before the wait, so a test can see that a second run has begun while its outcome is
    // still open.
    ++g_runs;
    co_await qCoro(g_gate, &Gate::opened);
    if (g_error)
        std::rethrow_exception(g_error);
    co_return g_value;
});

// Builds a 403 failure whose cause is the refusal. The outer error says only "Forbidden" and the
// given message sits in the inner one, so showing that message requires looking at the cause.
std::exception_ptr deniedThroughClient(const QString& message)
{
    HttpResponse response;
    response.status = 403;
    return std::make_exception_ptr(
        HttpClientException(HttpErrorKind::badResponse, HttpRequest{}, u"Forbidden"_s, response,
                            std::make_exception_ptr(AccessDeniedException(message))));
}

// The frame as a screen uses it: it watches the provider and Retry invalidates it.
struct Screen {
    // Declared before the frame so that it is destroyed after it, since the scope watches on the
    // frame's behalf.
    ProviderScope scope;
    AsyncValueWidget frame;
    int builds = 0;

    Screen()
    {
        // This callback and those below capture this, so a Screen must stay where it was
        // constructed.
        frame.setOnRetry([this] { scope.invalidate(numberProvider); });
        scope.watch(&frame, numberProvider, [this](const AsyncValue<int>& value) {
            frame.setValue(value, [this](int number) {
                // Counts calls of the builder, which separates a label left in place from an equal
                // one built anew.
                ++builds;
                auto* label = new QLabel(QString::number(number));
                label->setObjectName(u"number"_s);
                return label;
            });
        });
        frame.resize(480, 640);
        frame.show();
    }

    // Gives an empty string unless the data view is up, so comparing it with a number checks the
    // view as well.
    QString shownNumber() const
    {
        auto* label = qobject_cast<QLabel*>(frame.current());
        return label && frame.view() == AsyncValueWidget::View::data ? label->text() : QString();
    }

    void finish(int value, std::exception_ptr error = nullptr)
    {
        // The outcome is stored before the signal because the waiting computation may resume
        // inside the emit. Leaving out the error clears an earlier one, so finish(42) succeeds
        // after a failed run.
        g_value = value;
        g_error = std::move(error);
        emit g_gate->opened();
        QCoreApplication::processEvents();
    }
};

} // namespace

class AsyncValueWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Must precede any Screen, whose watching starts a computation that waits on this gate.
        g_gate = new Gate;
        g_runs = 0;
        g_error = nullptr;
        g_value = 0;
    }

    void cleanup()
    {
        delete g_gate;
        g_gate = nullptr;
    }

    void viewOrder_data()
    {
        QTest::addColumn<AsyncValueWidget::Shown>("shown");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<AsyncValueWidget::View>("view");
        using V = AsyncValueWidget::View;
        using S = AsyncValueWidget::Shown;
        const std::exception_ptr failed = std::make_exception_ptr(AppException(u"Failed"_s));
        // Fields left out of these initialisers keep their defaults, and those named must follow
        // the order in which Shown declares them.
        QTest::newRow("first load") << S{.loading = true} << false << V::loading;
        QTest::newRow("data") << S{.hasData = true} << false << V::data;
        QTest::newRow("error") << S{.error = failed} << false << V::error;
        QTest::newRow("error wins over previous data")
            << S{.error = failed, .hasData = true} << false << V::error;
        QTest::newRow("refresh keeps data")
            << S{.loading = true, .refresh = true, .hasData = true} << false << V::data;
        QTest::newRow("refresh keeps error")
            << S{.loading = true, .refresh = true, .error = failed} << false << V::error;
        // Differs from "refresh keeps data" only in the reload flag, which turns the expected view
        // from data to loading; the next row shows that keep turns it back.
        QTest::newRow("reload shows spinner")
            << S{.loading = true, .reload = true, .hasData = true} << false << V::loading;
        QTest::newRow("reload keeps data when asked")
            << S{.loading = true, .reload = true, .hasData = true} << true << V::data;
        QTest::newRow("refresh with nothing before")
            << S{.loading = true, .refresh = true} << false << V::loading;
    }

    void viewOrder()
    {
        QFETCH(AsyncValueWidget::Shown, shown);
        QFETCH(bool, keep);
        QFETCH(AsyncValueWidget::View, view);
        // chooseView is static and decides from its two arguments, so the order of precedence is
        // tested without a widget or provider.
        QCOMPARE(AsyncValueWidget::chooseView(shown, keep), view);
    }

    void refusalShowsTheDeniedViewWithoutRetry_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::newRow("access denied")
            << std::make_exception_ptr(AccessDeniedException(u"Board members only."_s));
        // Expects the same view and message as the row above, although the refusal is one level
        // down.
        QTest::newRow("client failure caused by access denied")
            << deniedThroughClient(u"Board members only."_s);
    }

    void refusalShowsTheDeniedViewWithoutRetry()
    {
        QFETCH(std::exception_ptr, error);
        Screen screen;
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::loading);
        screen.finish(0, error);
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::accessDenied);
        auto* denied = screen.frame.findChild<AccessDeniedView*>();
        QVERIFY(denied);
        QCOMPARE(denied->shownMessage(), u"Board members only."_s);
        QVERIFY(!screen.frame.retryButton());
        // Searches by object name too, so a button that is still in the frame but no longer
        // returned by retryButton() would be found.
        QVERIFY(!screen.frame.findChild<QAbstractButton*>(u"asyncRetry"_s));
    }

    void otherErrorsShowTheirMessageAndRetry_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("the program's own error")
            << std::make_exception_ptr(AppException(u"Failed to load meetings (500)."_s))
            << u"Failed to load meetings (500)."_s;
        // The socket error's own text is replaced by a general message, whereas the row above
        // expects its text unchanged.
        QTest::newRow("no connection")
            << std::make_exception_ptr(SocketException("Connection refused"))
            << u"Unable to reach the server. Check your connection and try again."_s;
    }

    void otherErrorsShowTheirMessageAndRetry()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        Screen screen;
        screen.finish(0, error);
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::error);
        QVERIFY(!screen.frame.findChild<AccessDeniedView*>());
        QVERIFY(screen.frame.retryButton());
        QVERIFY(screen.frame.retryButton()->isVisible());
        QCOMPARE(screen.frame.retryButton()->text(), u"Retry"_s);
        QCOMPARE(screen.frame.findChild<KitText*>(u"asyncErrorMessage"_s)->text(), message);
    }

    // Retry runs the provider again; the error stays on screen until the new outcome arrives.
    void retryRunsTheProviderAgain()
    {
        Screen screen;
        screen.finish(0, std::make_exception_ptr(AppException(u"Failed to load meetings (500)."_s)));
        QCOMPARE(g_runs, 1);

        // The click reaches the callback set by Screen, which invalidates the provider. The test
        // never calls markRefresh itself, yet the error must stay up while the second run waits.
        QTest::mouseClick(screen.frame.retryButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(g_runs, 2);
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::error);

        screen.finish(42);
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::data);
        QCOMPARE(screen.shownNumber(), u"42"_s);
    }

    void refreshAfterAResultKeepsShowingIt()
    {
        Screen screen;
        screen.finish(7);
        QCOMPARE(screen.shownNumber(), u"7"_s);
        QCOMPARE(screen.builds, 1);

        // Called before invalidating, so that the coming run counts as a refresh. The reload test
        // below makes the same invalidate call without it and gets the spinner.
        screen.frame.markRefresh();
        screen.scope.invalidate(numberProvider);
        QCoreApplication::processEvents();
        QCOMPARE(g_runs, 2);
        QCOMPARE(screen.frame.view(), AsyncValueWidget::View::data);
        QCOMPARE(screen.shownNumber(), u"7"_s);
        QVERIFY(!screen.frame.findChild<QWidget*>(u"asyncLoading"_s));
        // The result on screen is kept as it is, not built again.
        QCOMPARE(screen.builds, 1);

        screen.finish(8);
        QCOMPARE(screen.shownNumber(), u"8"_s);
        QCOMPARE(screen.builds, 2);
    }

    void reloadShowsTheSpinnerUnlessDataIsKept_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("spinner") << false;
        QTest::newRow("keep data on reload") << true;
    }

    void reloadShowsTheSpinnerUnlessDataIsKept()
    {
        QFETCH(bool, keep);
        Screen screen;
        screen.frame.setKeepDataOnReload(keep);
        screen.finish(3);
        // A dependency changed: not asked for by the screen.
        screen.scope.invalidate(numberProvider);
        QCoreApplication::processEvents();
        // The second run is still held at the gate here, so this sees the view during the reload;
        // both rows then end with the new number.
        QCOMPARE(screen.frame.view(), keep ? AsyncValueWidget::View::data : AsyncValueWidget::View::loading);
        screen.finish(4);
        QCOMPARE(screen.shownNumber(), u"4"_s);
    }
};

} // namespace quorvel

// Both Gate and the test class use Q_OBJECT inside this source file, so the generated moc code is
// included after their definitions.
QTEST_MAIN(quorvel::AsyncValueWidgetTest)
#include "tst_async_value_widget.moc"
