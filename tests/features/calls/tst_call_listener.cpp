/*
 * Rings calls from the test organisation's switchboard and checks what a CallListener on the
 * router's first page does with them. CallsHarness supplies the signed-in user, the hub, a manual
 * clock and the window; the tests add a BusyScreenGuard when the user should count as busy. A call
 * travels from the board over the hub to the listener, which opens a page or a notice, and the
 * answer is read back from the hub's recorded invocations. Because the delivery is asynchronous,
 * expected changes are polled for, while things that must not happen get a fixed wait first.
 */
#include "calls_harness.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "features/calling/ui/call_screen.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/ui/call_heads_up.h"
#include "features/calls/ui/call_listener.h"
#include "features/calls/ui/incoming_call_screen.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Passed to CallsHarness as the builder of "/home", so the listener sits at the bottom of the
// router view and stays there while other pages are pushed above it.
QWidget* homeWithListener(ProviderScope& scope)
{
    auto* home = new QLabel(u"Home"_s);
    home->setObjectName(u"homeContent"_s);
    return new CallListener(scope, home);
}

struct ListenerHarness : CallsHarness {
    ListenerHarness() : CallsHarness(std::nullopt, &homeWithListener) {}

    // Looked up afresh on each use: the notice is replaced by newer calls and goes away when
    // answered, so a pointer kept from an earlier banner() may no longer be valid.
    CallListener* listener() const { return view->findChild<CallListener*>(); }
    CallHeadsUp* banner() const { return listener() ? listener()->headsUp() : nullptr; }
    QList<IncomingCallScreen*> screens() const { return pages<IncomingCallScreen>(); }
};

} // namespace

// How a call that rings is shown: the full page while the user is free, a notice over the window while
// busy, and what the notice's buttons and time-out do.
class CallListenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ringtone and the appearance belong to the whole process, so without this a test that
    // fails halfway, or a dark Arabic row, would change the next one.
    void cleanup() { resetCallTest(); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The initials come from the first two words and the rest is ignored, so "lopez" adds
        // nothing; a name without any letters gives "?".
        QTest::newRow("three words with extra spaces") << u"  anna   maria  lopez "_s << u"AM"_s;
        QTest::newRow("one word") << u"omar"_s << u"O"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("arabic") << u"أميرة حداد"_s << u"أح"_s;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(CallHeadsUp::initials(name), initials);
    }

    void aFreeUserGetsOneFullScreenAtATime()
    {
        ListenerHarness h;
        QVERIFY(h.listener());
        const QString first = h.ring(true);
        QTRY_COMPARE(h.screens().size(), 1);
        QCOMPARE(h.view->top(), h.screens().first());
        QCOMPARE(h.screens().first()->call().callId, first);
        QVERIFY(h.screens().first()->call().video);
        QVERIFY(h.listener()->isFullScreenShown());
        QTRY_COMPARE(h.player->count(kRingtonePlay), 1);
        QVERIFY(!h.banner());

        // A second call while the page is up is not shown at all.
        h.ring(false, 0, u"u-lina"_s);
        // There is nothing to poll for when a call must stay hidden, so this gives Lina's call
        // time to arrive before the checks.
        QTest::qWait(150);
        QCOMPARE(h.screens().size(), 1);
        QCOMPARE(h.screens().first()->call().callId, first);
        QVERIFY(!h.banner());

        // Once it is gone, the next call gets the page again.
        h.board->endCall(first);
        QTRY_VERIFY(h.screens().isEmpty());
        // Waited for separately from the page, because a call that rings while the listener still
        // counts its page as shown would be passed over like Lina's.
        QTRY_VERIFY(!h.listener()->isFullScreenShown());
        const QString third = h.ring();
        QTRY_COMPARE(h.screens().size(), 1);
        QCOMPARE(h.screens().first()->call().callId, third);
    }

    void aBusyUserGetsTheNotice()
    {
        ListenerHarness h;
        BusyScreenGuard inMeeting;
        const QString first = h.ring(false, 0, u"u-omar"_s);
        QTRY_VERIFY(h.banner());
        QCOMPARE(h.banner()->call().callId, first);
        QVERIFY(h.screens().isEmpty());
        QCOMPARE(h.banner()->findChild<KitText*>(u"headsUpName"_s)->text(), u"Omar Khalil"_s);
        QCOMPARE(h.banner()->findChild<KitText*>(u"headsUpKind"_s)->text(), u"Incoming call…"_s);
        // It slides in to its place below the top, across the window.
        QTRY_COMPARE(h.banner()->pos(), QPoint(10, 8));
        // The margin of 10 applies on both sides: in the 900 wide window the notice is 880 wide.
        QCOMPARE(h.banner()->width(), h.window->width() - 20);

        // A newer call replaces it without declining the older one.
        const QString second = h.ring(true, 0, u"u-lina"_s);
        // The first notice already makes banner() non-null, so the call id has to be compared to
        // know that the second has taken over.
        QTRY_VERIFY(h.banner() && h.banner()->call().callId == second);
        QCOMPARE(h.banner()->findChild<KitText*>(u"headsUpKind"_s)->text(), u"Incoming video call…"_s);
        QCOMPARE(h.window->findChildren<CallHeadsUp*>().size(), 1);

        // The caller of another call hanging up changes nothing; this caller's does.
        h.board->endCall(first);
        QTest::qWait(100);
        QVERIFY(h.banner());
        h.board->endCall(second);
        QTRY_VERIFY(!h.banner());
        QCOMPARE(h.sent(), QStringList());
        QCOMPARE(h.player->count(kRingtonePlay), 0);
        QVERIFY(!CallRingtone::instance().isRinging());
    }

    void theNoticeGoesAfterFortyFiveSecondsUnanswered()
    {
        ListenerHarness h;
        BusyScreenGuard inCall;
        const QString id = h.ring();
        QTRY_VERIFY(h.banner());
        // The clock moves in eight steps of 5 s and one of 4 s; the notice must outlive these, and
        // the single second below brings it to 45.
        h.pass(44s);
        QTest::qWait(30);
        QVERIFY(h.banner());
        h.pass(1s);
        QTRY_VERIFY(!h.banner());
        QTest::qWait(50);
        QCOMPARE(h.sent(), QStringList());
        // A time-out is not a decline: the hub was told nothing and the switchboard still has
        // Amira ringing.
        QCOMPARE(h.board->call(id)->ringing, QStringList{u"u-1"_s});
    }

    void declineFromTheNotice()
    {
        ListenerHarness h;
        BusyScreenGuard inCall;
        const QString id = h.ring();
        QTRY_VERIFY(h.banner());
        clickIn(h.banner(), u"headsUpDecline"_s);
        QTRY_VERIFY(!h.banner());
        QTRY_COMPARE(h.sent(), QStringList{u"Decline "_s + id});
    }

    void acceptFromTheNoticeOpensTheCallOverTheFirstPage()
    {
        ListenerHarness h;
        auto guard = std::make_unique<BusyScreenGuard>();
        // Two kinds of page are put above the first, a route and a bare widget, since accepting
        // has to clear both before the call screen opens.
        h.router->push(u"/meeting"_s);
        auto* pushed = new QLabel(u"Details"_s);
        h.view->push(pushed);
        QTRY_COMPARE(h.view->top(), pushed);
        const QString id = h.ring(true);
        QTRY_VERIFY(h.banner());
        clickIn(h.banner(), u"headsUpAccept"_s);
        QTRY_VERIFY(!h.banner());
        QCOMPARE(h.router->stack(), QStringList{u"/home"_s});
        QCOMPARE(h.view->pushedCount(), 1);
        auto* call = qobject_cast<CallScreen*>(h.view->top());
        QVERIFY(call);
        QCOMPARE(call->callId(), id);
        QCOMPARE(call->callerName(), u"Omar Khalil"_s);
        QVERIFY(call->video());
        QTRY_COMPARE(h.sent(), QStringList{u"Accept "_s + id});
        guard.reset();
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the harness is built, so that its widgets are created in this appearance and
        // direction.
        setAppearance(dark, arabic);
        ListenerHarness h;
        BusyScreenGuard inMeeting;
        h.window->resize(720, 480);
        h.ring(true, 0, u"u-lina"_s);
        QTRY_VERIFY(h.banner());
        // Waiting for the final position keeps the slide-in out of the picture.
        QTRY_COMPARE(h.banner()->pos(), QPoint(10, 8));
        QCOMPARE(h.banner()->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(expectAccessible(h.banner()));
        QVERIFY(h.window->grab().save(screenshotPath(u"call_heads_up_"_s + appearanceName(dark, arabic))));
    }
};

QTEST_MAIN(CallListenerTest)
#include "tst_call_listener.moc"
