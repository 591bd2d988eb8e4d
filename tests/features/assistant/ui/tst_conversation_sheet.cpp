/*
 * Drives the conversation sheet from its greeting to its closing, on a rig that lets the tests
 * script the recorder, the speech output and the server's answers. A typical test sets the
 * answers, calls open(), waits for the phase it needs and then speaks, clicks or presses a key.
 * The sheet runs as a coroutine beside the test: its progress shows in its state, its end in
 * _result. Whatever depends on the event loop is therefore polled with the QTRY macros instead of
 * being checked once.
 */
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/ui/conversation_orb.h"
#include "features/assistant/ui/conversation_sheet.h"
#include "org_server/test_org_server.h"
#include "org_server/voice_transcribe_routes.h"
#include "support/accessibility_check.h"
#include "support/conversation_rig.h"
#include "support/screenshots.h"

#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using Phase = ConversationSheetState::Phase;

class TstConversationSheet : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::ConversationRig> _rig;
    std::unique_ptr<QWidget> _window;
    // Two layers: the optional is empty while the sheet is open, and the std::any inside is empty
    // when the sheet closed without an outcome. A dismissal thus reads as a set optional around an
    // empty any.
    std::optional<std::any> _result;

    ConversationSheet* open(bool withRecorder = true)
    {
        // A closed sheet may still wait for its deferred deletion. Delivering that here keeps
        // find() and the search below from coming upon the old sheet's widgets when a test opens a
        // second one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The lambda captures nothing: parameters are kept in the coroutine frame, while captures
        // would live in the lambda object, which is gone after this statement although the
        // coroutine is still suspended.
        spawn([](TstConversationSheet* self, QWidget* context, std::shared_ptr<ConvoBrain> brain,
                 ConversationSheetState::Platform p) -> QCoro::Task<> {
            self->_result = co_await runConversation(context, std::move(brain), std::move(p));
        }(this, _window.get(), _rig->brain, _rig->platform(withRecorder)));
        // The sheet just opened: one closed before goes with its deferred deletion.
        const QList<ConversationSheet*> sheets = _window->findChildren<ConversationSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.constLast();
    }

    void speak(ConversationSheet* sheet)
    {
        // Waits out a greeting or spoken reply first. A failed wait returns from this helper, not
        // from the calling test.
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        _rig->speak();
    }

    // Hidden widgets are found too, so a test that cares whether something is on show also asks
    // isVisible(). Null when no W has the name.
    template <class W> W* find(const QString& name) const { return _window->findChild<W*>(name); }

    void shoot(const QString& state, bool dark, bool arabic)
    {
        QTest::qWait(50);
        QVERIFY(_window->grab().save(testing::screenshotPath(u"conversation_sheet_"_s + state + u"_"_s +
                                                             testing::appearanceName(dark, arabic))));
        QVERIFY(testing::expectAccessible(_window.get()));
    }

private Q_SLOTS:
    void init()
    {
        _rig = std::make_unique<testing::ConversationRig>();
        _window = std::make_unique<QWidget>();
        _window->resize(720, 820);
        _window->show();
        _result.reset();
        L10n::setLanguage(AppLanguage::english);
    }

    void cleanup()
    {
        // The order matters: the window goes first, then a round of events lets work left over
        // from it run while the rig still exists, and then the rig goes.
        _window.reset();
        QCoreApplication::processEvents();
        _rig.reset();
        // Theme and language belong to the whole process. cleanup() also runs after a failed test,
        // so the next one starts from light and English either way.
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }

    // The rows fit 66% of the window, raised to at least 440, then capped at 92%. A window of 800
    // gives 528; 600 would give 396 and is raised to 440; for 400 the cap is 368, below the
    // minimum, and wins.
    void heightIsTwoThirdsWithinItsBounds_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("sheet");
        QTest::newRow("800") << 800 << 528;
        QTest::newRow("600: at least 440") << 600 << 440;
        QTest::newRow("400: 92% wins") << 400 << 368;
        QTest::newRow("1000") << 1000 << 660;
    }

    void heightIsTwoThirdsWithinItsBounds()
    {
        QFETCH(int, window);
        QFETCH(int, sheet);
        QCOMPARE(ConversationSheet::sheetHeight(window), sheet);
        _window->resize(720, window);
        open();
        auto* panel = find<QWidget>(u"kitModalSheetPanel"_s);
        QVERIFY(panel);
        QTRY_COMPARE(panel->height(), sheet);
    }

    void welcomeThenTranscriptWithBubblesAtMostTwoThirdsWide()
    {
        _rig->routes->answerText(
            u"what is my next meeting and what else is there on the agenda for the board"_s);
        ConversationSheet* sheet = open();
        QVERIFY(sheet);
        QCOMPARE(find<KitText>(u"conversationGreeting"_s)->text(), u"Hi — how can I help?"_s);
        QCOMPARE(find<QWidget>(u"conversationHints"_s)->findChildren<KitText*>().constFirst()->text(),
                 u"“My next meeting”"_s);
        speak(sheet);
        QTRY_COMPARE(sheet->state().turns().size(), 2);
        QTRY_VERIFY(find<QWidget>(u"conversationTranscript"_s)->isVisible());
        for (QWidget* bubble : _window->findChildren<QWidget*>(u"conversationBubble"_s))
            QVERIFY(bubble->width() <= int(_window->width() * ConversationSheet::kBubbleShare));
    }

    void theNewestTurnStaysInView()
    {
        // A window 600 high gives a sheet of 440, and five exchanges make ten turns, enough to
        // overflow the transcript.
        _window->resize(720, 600);
        _rig->routes->answerText(
            u"what is my next meeting and what else is there on the agenda for the board"_s);
        ConversationSheet* sheet = open();
        for (int turn = 1; turn <= 5; ++turn) {
            speak(sheet);
            QTRY_COMPARE(sheet->state().turns().size(), 2 * turn);
        }
        QScrollBar* bar = find<QAbstractScrollArea>(u"conversationTranscript"_s)->verticalScrollBar();
        // Without overflow, value and maximum would both be 0 and the next comparison would prove
        // nothing, so a scroll range is required first.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void controlsFollowThePhase()
    {
        // A 503 is reported as a service that isn't set up and offers closing but no new try,
        // unlike the 500 in tryAgainListensAgain().
        _rig->routes->answer(503, QJsonObject{{u"error"_s, u"no model"_s}});
        ConversationSheet* sheet = open();
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        QVERIFY(find<QWidget>(u"conversationListenHint"_s)->isVisible());
        QVERIFY(!find<QPushButton>(u"conversationCloseButton"_s)->isVisible());
        QVERIFY(!find<QWidget>(u"conversationLanguageSwitch"_s)->isEnabled());
        speak(sheet);
        QTRY_COMPARE(sheet->state().phase(), Phase::error);
        QCOMPARE(find<KitText>(u"conversationStateLine"_s)->text(),
                 u"The AI voice service isn't set up on the server."_s);
        QVERIFY(!find<QPushButton>(u"conversationTryAgain"_s)->isVisible());
        QVERIFY(find<QPushButton>(u"conversationCloseButton"_s)->isVisible());
        QTest::mouseClick(find<QPushButton>(u"conversationCloseButton"_s), Qt::LeftButton);
        QTRY_VERIFY(_result.has_value());
        QVERIFY(!_result->has_value());
    }

    void tryAgainListensAgain()
    {
        _rig->routes->queue(500, QJsonObject{{u"error"_s, u"model not loaded"_s}});
        ConversationSheet* sheet = open();
        speak(sheet);
        QTRY_COMPARE(sheet->state().phase(), Phase::error);
        QCOMPARE(find<KitText>(u"conversationStateLine"_s)->text(),
                 u"Voice service is unavailable right now."_s);
        QTest::mouseClick(find<QPushButton>(u"conversationTryAgain"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        QCOMPARE(_rig->recorder->starts.size(), 2);
    }

    void tappingTheOrbEndsTheTurn()
    {
        _rig->routes->answerText(u"my tasks"_s);
        ConversationSheet* sheet = open();
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        // No speech is fed in, so it is the click that has to bring about the upload.
        QTest::mouseClick(sheet->orb(), Qt::LeftButton);
        QTRY_COMPARE(_rig->routes->uploads().size(), 1);
    }

    void switchingToArabicMirrorsTheSheetAndAsksInArabic()
    {
        // The gate holds the greeting unfinished. The switch has to be clicked in this time, since
        // it is disabled while the sheet listens.
        _rig->synth->gate = Deferred<void>();
        ConversationSheet* sheet = open();
        QTRY_COMPARE(_rig->synth->spoken.size(), 1);
        QTest::mouseClick(find<QPushButton>(u"conversationArabic"_s), Qt::LeftButton);
        QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(find<KitText>(u"conversationTitle"_s)->text(), u"مساعد كورفيل"_s);
        QCOMPARE(find<KitText>(u"conversationStateLine"_s)->text(), u"يتكلّم…"_s);
        // The application's language stays as it was.
        QCOMPARE(L10n::language(), AppLanguage::english);
        // Resolving lets the held greeting finish; dropping the gate afterwards leaves later
        // speech unheld. In the other order there would be no gate left to resolve.
        _rig->synth->gate->resolve();
        _rig->synth->gate.reset();
        _rig->routes->answerText(u"مهامي"_s);
        speak(sheet);
        QTRY_COMPARE(_rig->routes->uploads().size(), 1);
        QCOMPARE(_rig->routes->uploads().constFirst().language, u"ar"_s);
    }

    void escapeDismissesWithNothing()
    {
        ConversationSheet* sheet = open();
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        QTest::keyClick(find<KitModalSheet>(u"kitModalSheet"_s), Qt::Key_Escape);
        QTRY_VERIFY(_result.has_value());
        QVERIFY(!_result->has_value());
        // The recording stopped with the sheet.
        QTRY_VERIFY(!_rig->recorder->recording());
    }

    void screenshots_data() { testing::addAppearanceRows(); }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        _rig->brain->arabicAtStart = arabic;

        // Welcome, while the greeting is spoken.
        _rig->synth->gate = Deferred<void>();
        ConversationSheet* sheet = open();
        QTRY_COMPARE(_rig->synth->spoken.size(), 1);
        shoot(u"welcome"_s, dark, arabic);
        _rig->synth->gate->resolve();
        _rig->synth->gate.reset();

        // Listening, with some level.
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        _rig->recorder->amplitudes = {-50, -50, -18};
        _rig->tick(3);
        shoot(u"listening"_s, dark, arabic);

        // A transcript, then the error of a server without the service.
        _rig->routes->queueText(arabic ? u"ما هو اجتماعي القادم"_s : u"what is my next meeting"_s);
        // The queued text serves the first speak() and this standing answer the second, so one
        // sheet gives both the transcript and the error picture.
        _rig->routes->answer(404, QJsonObject{});
        speak(sheet);
        QTRY_COMPARE(sheet->state().turns().size(), 2);
        QTRY_COMPARE(sheet->state().phase(), Phase::listening);
        shoot(u"transcript"_s, dark, arabic);
        speak(sheet);
        QTRY_COMPARE(sheet->state().phase(), Phase::error);
        shoot(u"error"_s, dark, arabic);
        find<QPushButton>(u"conversationCloseButton"_s)->click();
        QTRY_VERIFY(_result.has_value());

        // Thinking, while the server has not answered.
        _result.reset();
        // _result had to be emptied before this: the wait after the next close would otherwise
        // pass at once on the value the previous sheet left.
        sheet = open();
        // With no answer coming, the sheet stays in its thinking phase for as long as the picture
        // takes. The fault is cleared after the sheet has closed.
        _rig->server->setFault("POST", QString::fromLatin1(VoiceTranscribeRoutes::kPath),
                               RouteFault::neverAnswer());
        speak(sheet);
        QTRY_COMPARE(sheet->state().phase(), Phase::thinking);
        shoot(u"thinking"_s, dark, arabic);
        find<QAbstractButton>(u"conversationClose"_s)->click();
        QTRY_VERIFY(_result.has_value());
        _rig->server->clearFaults();

        // Refused.
        _result.reset();
        _rig->recorder->permission = false;
        sheet = open();
        QTRY_COMPARE(sheet->state().phase(), Phase::denied);
        shoot(u"denied"_s, dark, arabic);
        find<QPushButton>(u"conversationCloseButton"_s)->click();
        QTRY_VERIFY(_result.has_value());
    }

    // Needs no window, as the functions are static. QCOMPARE compares doubles fuzzily, so a value
    // like 0.165 need not match to the last bit. The flag alone moves the first ring from 118 to
    // 140; the second ring at 0.75 comes to 96 + 11 = 107.
    void orbGeometry()
    {
        QCOMPARE(ConversationOrb::haloDiameter(0.5), 106.0);
        QCOMPARE(ConversationOrb::firstRingDiameter(0.5, 1.0, true), 140.0);
        QCOMPARE(ConversationOrb::firstRingDiameter(0.5, 1.0, false), 118.0);
        QCOMPARE(ConversationOrb::firstRingOpacity(0.25), 0.165);
        QCOMPARE(ConversationOrb::secondRingDiameter(0.75), 96 + 44 * 0.25);
        QCOMPARE(ConversationOrb::secondRingOpacity(0.0), 0.08);
        QCOMPARE(ConversationOrb::barHeight(0.25, 0), 29.0);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::TstConversationSheet)
#include "tst_conversation_sheet.moc"
