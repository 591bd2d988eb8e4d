/*
 * Tests the page shown while a call rings by pushing it onto the harness's view and then watching
 * the view, the hub messages, the call board and the ringtone player. Tests that follow an answer
 * first ring a call through the harness and give its id to the page, so that what is sent back can
 * be matched to it. Time is moved on by hand, so the one-minute limit costs no real minute. The
 * page is destroyed once the call is answered, declined or ended, so those tests hold it in a
 * QPointer.
 */
#include "calls_harness.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "features/calling/ui/call_screen.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/ui/call_company_mark.h"
#include "features/calls/ui/call_secured_footer.h"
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

// The thread id is fixed at "t1", which the accept test expects to find again on the call screen.
// The photo is left empty, and the tests read the avatar's initials instead.
IncomingCall callOf(const QString& id, const QString& name, bool video, int members)
{
    return {.callId = id,
            .threadId = u"t1"_s,
            .callerName = name,
            .video = video,
            .memberCount = members,
            .callerPhoto = QString()};
}

// No logo is set, so the company mark has to fall back to letters.
CompanyBranding northwind()
{
    CompanyBranding c;
    c.companyId = u"co-1"_s;
    c.nameEn = u"Northwind Holdings"_s;
    c.nameAr = u"نورثويند القابضة"_s;
    c.shortName = u"northwind"_s;
    return c;
}

// Opens the page for `call` over the first page, as the listener does.
IncomingCallScreen* open(CallsHarness& h, const IncomingCall& call)
{
    auto* page = new IncomingCallScreen(h.view->scope(), call);
    h.view->push(page);
    // Gives the event loop a moment to run what the push has queued before the caller looks at the
    // page.
    QTest::qWait(20);
    return page;
}

} // namespace

// The full page of a ringing call: what it shows, its answers and the ways it goes away.
class IncomingCallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row, so a row can't pass its
    // state on to the next.
    void cleanup() { resetCallTest(); }

    void linesFollowTheCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("initials");
        QTest::newRow("audio") << u"Omar Khalil"_s << false << 2 << u"Omar Khalil"_s << u"Incoming call…"_s
                               << u"OK"_s;
        QTest::newRow("video of two")
            << u"Omar Khalil"_s << true << 2 << u"Omar Khalil"_s << u"Incoming video call…"_s << u"OK"_s;
        // The member count outranks the video flag: with video on, 2 members read as a video call
        // and 3 as a group call.
        QTest::newRow("group, also for video")
            << u"Omar Khalil"_s << true << 3 << u"Omar Khalil"_s << u"Incoming group call…"_s << u"OK"_s;
        // An empty name gives the placeholder and "?" as initials, and a count of 0 reads as an
        // ordinary call, not as a group.
        QTest::newRow("unknown caller")
            << QString() << false << 0 << u"Unknown caller"_s << u"Incoming call…"_s << u"?"_s;
    }
    void linesFollowTheCall()
    {
        QFETCH(QString, name);
        QFETCH(bool, video);
        QFETCH(int, members);
        QFETCH(QString, shownName);
        QFETCH(QString, line);
        QFETCH(QString, initials);
        CallsHarness h;
        IncomingCallScreen* page = open(h, callOf(u"c1"_s, name, video, members));
        QCOMPARE(page->callerText(), shownName);
        QCOMPARE(page->findChild<KitText*>(u"callerName"_s)->text(), shownName);
        QCOMPARE(page->kindText(), line);
        QCOMPARE(page->findChild<KitText*>(u"callKind"_s)->text(), line);
        QCOMPARE(page->avatarInitials(), initials);
        QVERIFY(!page->isBranded());
        QCOMPARE(page->findChild<CallSecuredFooter*>()->text(), u"Secured by Quorvel"_s);
        // It rings from its opening, at full volume and looping.
        QTRY_COMPARE(h.player->count(kRingtonePlay), 1);
    }

    void brandShowsTheCompany()
    {
        CallsHarness h(northwind());
        IncomingCallScreen* page = open(h, callOf(u"c1"_s, u"Omar Khalil"_s, false, 2));
        QVERIFY(page->isBranded());
        QCOMPARE(page->findChild<KitText*>(u"callBrandName"_s)->text(), u"Northwind Holdings"_s);
        QCOMPARE(page->findChild<CallSecuredFooter*>()->text(), u"Secured by Quorvel · Northwind Holdings"_s);
        QVERIFY(!page->findChild<CallCompanyMark*>()->showsLogo());
        // The letters are the first two of the name in capitals, not the initials of its words:
        // "Northwind Holdings" gives "NO", not "NH".
        QCOMPARE(CallCompanyMark::letters(northwind()), u"NO"_s);
        CompanyBranding blank;
        // A name of spaces only counts as no name, so the mark falls back to "QU".
        blank.nameEn = u"  "_s;
        QCOMPARE(CallCompanyMark::letters(blank), u"QU"_s);
    }

    void declinesByItselfAfterAMinute()
    {
        CallsHarness h;
        const QString id = h.ring();
        // The pointer turns null when the page is destroyed, which is what the QTRY_VERIFY(!page)
        // checks wait for. A plain pointer would dangle there.
        QPointer<IncomingCallScreen> page = open(h, callOf(id, u"Omar Khalil"_s, false, 2));
        h.pass(59s);
        QTest::qWait(30);
        // At 59 s the page must still be open and unanswered; the one second passed next brings it
        // to 60 s and triggers the decline.
        QVERIFY(page && !page->isHandled());
        h.pass(1s);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(h.sent(), QStringList{u"Decline "_s + id});
        // Stopping the player more than once is allowed, so only a lower bound is checked.
        QVERIFY(h.player->count(kRingtoneStop) >= 1);
        QVERIFY(!CallRingtone::instance().isRinging());
        QCOMPARE(h.board->call(id)->ringing, QStringList());
    }

    void goesWhenTheCallIsHandledElsewhere_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::newRow("answered on another device") << u"callHandled"_s;
        QTest::newRow("the caller hung up") << u"callEnded"_s;
    }
    void goesWhenTheCallIsHandledElsewhere()
    {
        QFETCH(QString, notice);
        CallsHarness h;
        const QString id = h.ring();
        QPointer<IncomingCallScreen> page = open(h, callOf(id, u"Omar Khalil"_s, false, 2));
        // A notice about another call must leave this page alone, so the page has to compare the
        // id and not just react to the notice.
        h.hub().sendToAll(notice, QJsonArray{QJsonObject{{u"callId"_s, u"another"_s}}});
        // Nothing is expected to change, so there is no condition to poll for and the test waits a
        // fixed time.
        QTest::qWait(100);
        QVERIFY(page && !page->isHandled());
        h.hub().sendToAll(notice, QJsonArray{QJsonObject{{u"callId"_s, id}}});
        QTRY_VERIFY(!page);
        QVERIFY(!CallRingtone::instance().isRinging());
        // Nothing goes back to the hub, and the auto-decline is gone with the page.
        h.pass(61s);
        // The clock is now one second past the limit, so a timer that outlived the page would show
        // up as a sent Decline.
        QTest::qWait(50);
        QCOMPARE(h.sent(), QStringList());
    }

    void acceptOpensOneCallScreen()
    {
        CallsHarness h;
        const QString id = h.ring(true);
        QPointer<IncomingCallScreen> page = open(h, callOf(id, u"Omar Khalil"_s, true, 2));
        auto* accept = page->findChild<QAbstractButton*>(u"acceptCall"_s);
        accept->click();
        // The second click comes before the event loop runs again. It must open no second call
        // screen and send no second Accept, and the button must still exist, so the page can't be
        // deleted inside the first click.
        accept->click();
        QTRY_VERIFY(!page);
        QCOMPARE(h.pages<CallScreen>().size(), 1);
        auto* call = h.pages<CallScreen>().first();
        QCOMPARE(h.view->top(), call);
        QCOMPARE(call->callId(), id);
        QCOMPARE(call->threadId(), u"t1"_s);
        QCOMPARE(call->callerName(), u"Omar Khalil"_s);
        QVERIFY(call->video());
        QTRY_COMPARE(h.sent(), QStringList{u"Accept "_s + id});
        // The order counts in this comparison: the caller is listed first, then the user who
        // accepted.
        QCOMPARE(h.board->call(id)->joined, QStringList({u"u-omar"_s, u"u-1"_s}));
        // The page below is back once the call closes.
        h.view->pop();
        QTRY_COMPARE(h.view->top()->objectName(), u"homePage"_s);
    }

    void declineClosesAndTellsTheHub()
    {
        CallsHarness h;
        const QString id = h.ring();
        QPointer<IncomingCallScreen> page = open(h, callOf(id, u"Omar Khalil"_s, false, 2));
        clickIn(page, u"declineCall"_s);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(h.sent(), QStringList{u"Decline "_s + id});
        QCOMPARE(h.view->top()->objectName(), u"homePage"_s);
        // The back key does not leave a ringing page.
        QPointer<IncomingCallScreen> next = open(h, callOf(u"c2"_s, u"Lina Saad"_s, false, 2));
        QTest::keyClick(next, Qt::Key_Escape);
        QTest::qWait(30);
        // The page must be both alive and on top; checking only the pointer would miss a page that
        // was covered or taken off the view.
        QVERIFY(next && h.view->top() == next);
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the harness and the page are built, so both are created in the wanted
        // language and theme.
        setAppearance(dark, arabic);
        const QString variant = appearanceName(dark, arabic);
        struct Shot {
            QString name;
            IncomingCall call;
            bool branded;
        };
        const QList<Shot> shots{
            {u"audio"_s, callOf(u"c1"_s, u"Omar Khalil"_s, false, 2), true},
            {u"video"_s, callOf(u"c2"_s, u"Lina Saad"_s, true, 2), false},
            {u"group"_s, callOf(u"c3"_s, u"Omar Khalil"_s, true, 5), true},
            {u"unknown"_s, callOf(u"c4"_s, QString(), false, 2), false},
        };
        for (const Shot& shot : shots) {
            // Each shot gets a harness of its own, so no page, branding or ringing carries over
            // from the shot before.
            CallsHarness h(shot.branded ? std::optional<CompanyBranding>(northwind()) : std::nullopt);
            h.window->resize(480, 760);
            IncomingCallScreen* page = open(h, shot.call);
            QTest::qWait(50);
            QCOMPARE(page->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // Checks the translation both ways: the English line must start with "Incoming" and
            // the Arabic one must not.
            QCOMPARE(page->kindText().startsWith("Incoming"_L1), !arabic);
            QVERIFY(expectAccessible(page));
            QVERIFY(h.window->grab().save(screenshotPath(u"incoming_call_"_s + shot.name +
                                                         (shot.branded ? u"_brand_"_s : u"_"_s) + variant)));
        }
    }
};

QTEST_MAIN(IncomingCallScreenTest)
#include "tst_incoming_call_screen.moc"
