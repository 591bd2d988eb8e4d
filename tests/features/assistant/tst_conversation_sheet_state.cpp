/*
 * Drives a conversation sheet through whole spoken turns against a fake microphone, speech output
 * and brain, a local test server and a clock the tests move by hand. A test usually sets the
 * server's answer first, opens the sheet, waits for it to listen, and then lets a turn end by
 * silence, by the time limit or by a tap. The clip goes to the server, its transcript to the
 * brain, and the reply to the speech output, after which the sheet listens again, closes or shows
 * an error. Progress is read from counters on the rig and from the sheet's phase, so most steps
 * wait with QTRY macros while the event loop runs.
 */
#include "conversation_rig.h"
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "diag_lines.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/conversation_sheet_state.h"
#include "org_server/test_org_server.h"
#include "org_server/voice_transcribe_routes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using Phase = ConversationSheetState::Phase;

// QTest calls init() and cleanup() around each data row as well as each plain test, so no row sees
// the rig, sheet or log lines of the one before.
class TstConversationSheetState : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::ConversationRig> _rig;
    std::unique_ptr<ConversationSheetState> _state;
    // Two levels of emptiness: an empty optional means the sheet has not closed, while an optional
    // holding an empty any means it closed without a result.
    std::optional<std::any> _closedWith;

    // The recorder is passed separately so that a test can hand over null for a device without
    // audio input. start() is only spawned here, so the caller has to wait for the phase it
    // expects.
    void openConversation(std::shared_ptr<AudioRecorder> recorder)
    {
        ConversationSheetState::Platform platform = _rig->platform();
        platform.recorder = std::move(recorder);
        _state = std::make_unique<ConversationSheetState>(_rig->brain, platform);
        // Connected before start() is spawned, so that even an immediate close is recorded. A
        // second closed signal fails the test instead of overwriting the first result.
        connect(_state.get(), &ConversationSheetState::closed, this, [this](std::any result) {
            QVERIFY(!_closedWith);
            _closedWith = std::move(result);
        });
        spawn(_state->start());
    }

    // A failed check in a helper returns from the helper only; the calling test records the
    // failure but carries on with its next line.
    void openAndListen()
    {
        openConversation(_rig->recorder);
        QTRY_COMPARE(_state->phase(), Phase::listening);
    }

    // The user says something: the microphone's levels run until the silence detector ends the turn.
    void speak()
    {
        // The sheet must already be listening, since a turn can only be ended from that phase.
        QCOMPARE(_state->phase(), Phase::listening);
        const int stops = _rig->recorder->stops;
        _rig->speak();
        // The turn ended (what follows may already have started the next one).
        QCOMPARE(_rig->recorder->stops, stops + 1);
    }

    // Flattens the turns to one string each, so that a single comparison covers speaker, wording
    // and order.
    QStringList turnTexts() const
    {
        QStringList out;
        for (const ConversationSheetState::Turn& turn : _state->turns())
            out << (turn.mine ? u"me: "_s : u"ai: "_s) + turn.text;
        return out;
    }

    // While the sheet listens, the clip being recorded counts too, so an empty list is expected
    // only after a close or an error.
    QStringList clipsOnDisk() const { return QDir(_rig->dir->path()).entryList({u"convo_*"_s}, QDir::Files); }

private Q_SLOTS:
    void init()
    {
        _rig = std::make_unique<testing::ConversationRig>();
        _closedWith.reset();
        // The log is one instance for the whole process. Lines left by an earlier test would
        // satisfy the contains() checks of a later one.
        DiagLog::instance().clear();
    }

    void cleanup()
    {
        // The sheet was built from the rig's brain and platform, so it is destroyed before them.
        _state.reset();
        _rig.reset();
    }

    void greetsThenListensWithTheClipSettings()
    {
        openAndListen();
        QCOMPARE(_rig->synth->texts(), QStringList{u"Hi — how can I help?"_s});
        // The greeting is spoken but does not count as a turn.
        QVERIFY(_state->turns().isEmpty());
        QCOMPARE(_rig->recorder->starts.size(), 1);
        // The file name is built from the rig clock's time in milliseconds. The comparison below
        // works because the test does not advance that clock after the recording starts.
        const testing::FileAudioRecorder::Start start = _rig->recorder->starts.constFirst();
        QCOMPARE(start.path,
                 _rig->dir->filePath(u"convo_%1.m4a"_s.arg(_rig->clock->now().toMSecsSinceEpoch())));
        QCOMPARE(start.bitRate, 128000);
        QCOMPARE(start.sampleRate, 16000);
        QCOMPARE(start.channels, 1);
        // The clip is the user's voice: nobody else may read it.
        QCOMPARE(QFileInfo(start.path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void aTurnIsTranscribedAnsweredSpokenAndTheSheetListensAgain()
    {
        // The blanks around the transcript must be gone from the turn, from what the brain hears
        // and from the log line.
        _rig->routes->answerText(u"  what is my next meeting "_s);
        openAndListen();
        speak();
        // The second recording is awaited before the phase. The phase alone could still be the
        // listening of the first turn, and the checks below would run too early.
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        QCOMPARE(_rig->routes->uploads().size(), 1);
        QCOMPARE(_rig->routes->uploads().constFirst().language, u"en"_s);
        QCOMPARE(turnTexts(),
                 (QStringList{u"me: what is my next meeting"_s, u"ai: You said: what is my next meeting"_s}));
        QCOMPARE(_rig->synth->texts().last(), u"You said: what is my next meeting"_s);
        // The brain's record appends the language it was given, which shows that the language of
        // the upload also reaches the brain.
        QCOMPARE(_rig->brain->heard, QStringList{u"what is my next meeting (en)"_s});
        const QStringList lines = testing::diagLinesOf(u"ask"_s);
        QVERIFY(lines.contains(u"convo.captured  bytes=4000"_s));
        QVERIFY(lines.contains(u"convo.heard  what is my next meeting"_s));
        // The transcribed clip is gone; only the one being recorded is there.
        QCOMPARE(clipsOnDisk().size(), 1);
    }

    void levelFollowsTheMicrophone()
    {
        openAndListen();
        // One sample and one tick: a reading of -22.5 has to come out as a level of 0.5.
        _rig->recorder->amplitudes = {-22.5};
        _rig->tick(1);
        QCOMPARE(_state->inputLevel(), 0.5);
    }

    // The two rows sit on either side of the limit: a clip of 1199 bytes is dropped and one of
    // 1200 bytes is uploaded.
    void clipSizeDecidesWhetherItIsSent_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("sent");
        QTest::newRow("1199 bytes") << 1199 << false;
        QTest::newRow("1200 bytes") << 1200 << true;
    }

    void clipSizeDecidesWhetherItIsSent()
    {
        QFETCH(int, bytes);
        QFETCH(bool, sent);
        _rig->recorder->bytes = bytes;
        // The answer is set for the short clip too, so a missing upload can only come from the
        // clip's size.
        _rig->routes->answerText(u"my tasks"_s);
        openAndListen();
        speak();
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        QCOMPARE(_rig->routes->uploads().size(), sent ? 1 : 0);
        // A dropped clip is treated as a miss: it leaves no turn of the user, only the sheet's
        // prompt.
        QCOMPARE(turnTexts().constFirst(),
                 sent ? u"me: my tasks"_s : u"ai: I didn't catch that — go ahead."_s);
        QVERIFY(testing::diagLinesOf(u"ask"_s).contains(u"convo.captured  bytes=%1"_s.arg(bytes)));
    }

    // The first miss brings a prompt and a new recording, the second one in a row a goodbye and a
    // close without a result.
    void twoMissesInARowEndTheConversation()
    {
        openAndListen();
        speak(); // an empty transcript
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        speak();
        QTRY_VERIFY(_closedWith.has_value());
        QVERIFY(!_closedWith->has_value());
        QCOMPARE(turnTexts(), (QStringList{u"ai: I didn't catch that — go ahead."_s,
                                           u"ai: Okay — I'm here whenever you need me."_s}));
        QCOMPARE(_rig->synth->texts().last(), u"Okay — I'm here whenever you need me."_s);
        QTRY_VERIFY(clipsOnDisk().isEmpty());
    }

    // The count runs 1 after the first miss, 0 after the understood request and 1 after the next
    // miss. Without the reset the third turn would be the second miss and would close the sheet.
    void aRequestBetweenMissesStartsTheCountAgain()
    {
        openAndListen();
        speak();
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        // Queued only after the first turn is over, so that the first upload cannot use it up. It
        // serves one upload, and the third turn gets an empty transcript again.
        _rig->routes->queueText(u"my tasks"_s);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        speak();
        QTRY_COMPARE(_rig->recorder->starts.size(), 3);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        QCOMPARE(_state->noInputCount(), 0);
        speak();
        QTRY_COMPARE(_rig->recorder->starts.size(), 4);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        QVERIFY(!_closedWith);
        QCOMPARE(_state->noInputCount(), 1);
    }

    void silenceAndTheTurnLimitTogetherProcessTheClipOnce()
    {
        openAndListen();
        // Quiet until the seventh quiet sample falls on the turn's limit: 80 samples of 150 ms are 12 s.
        QList<double> levels(66, -50.0);
        // 66 quiet, 7 loud and 7 quiet samples make 80. The loud part ends at sample 73, or 10.95
        // s, and the seventh quiet sample after it falls at exactly 12 s.
        levels << QList<double>(7, -20.0) << QList<double>(7, -50.0);
        // Guards the arithmetic above: if the sample interval or the turn limit changes, this
        // fails rather than letting the two endings drift apart unnoticed.
        QCOMPARE(levels.size() * ConversationSheetState::kAmplitudeInterval,
                 ConversationSheetState::kMaxTurn);
        _rig->recorder->amplitudes = levels;
        _rig->routes->answerText(u"my tasks"_s);
        // A single advance makes the last sample and the turn limit fall due at the same moment.
        // Both want to end the turn, but only one stop and one upload may result.
        _rig->clock->advance(ConversationSheetState::kMaxTurn);
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QTRY_COMPARE(_state->phase(), Phase::listening);
        QCOMPARE(_rig->recorder->stops, 1);
        QCOMPARE(_rig->routes->uploads().size(), 1);
    }

    void theTurnLimitEndsAListeningCycle()
    {
        openAndListen();
        // One millisecond short of the limit nothing may happen; the next millisecond ends the
        // turn.
        _rig->clock->advance(ConversationSheetState::kMaxTurn - 1ms);
        QCOMPARE(_state->phase(), Phase::listening);
        _rig->clock->advance(1ms);
        QTRY_COMPARE(_rig->recorder->stops, 1);
    }

    void tappingTheOrbEndsTheTurnOnlyWhileListening()
    {
        openAndListen();
        // The gate keeps the recorder's stop pending, so the second tap arrives while the first is
        // still being carried out. It must not stop the recorder again.
        _rig->recorder->stopGate = Deferred<void>();
        _state->tapOrb();
        _state->tapOrb();
        QCOMPARE(_state->phase(), Phase::listening);
        // The copy still reaches the pending stop after the recorder's own gate is cleared, and
        // resolving it lets the turn go on.
        const Deferred<void> gate = *_rig->recorder->stopGate;
        _rig->recorder->stopGate.reset();
        _rig->routes->queue(200, QJsonObject{{u"text"_s, u"my tasks"_s}});
        // The delay keeps the sheet in the thinking phase long enough for the polling check to see
        // it and for a tap to fall into it.
        _rig->server->setFault("POST", QString::fromLatin1(VoiceTranscribeRoutes::kPath),
                               RouteFault::delayed(300ms).times(1));
        gate.resolve();
        QTRY_COMPARE(_state->phase(), Phase::thinking);
        // A tap while thinking changes nothing: the counts below stay at one stop and one upload.
        _state->tapOrb();
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QCOMPARE(_rig->recorder->stops, 1);
        QCOMPARE(_rig->routes->uploads().size(), 1);
    }

    void aStopPhraseSpeaksTheGoodbyeAndClosesWithNothing()
    {
        _rig->routes->answerText(u"thanks, bye"_s);
        openAndListen();
        speak();
        QTRY_VERIFY(_closedWith.has_value());
        QVERIFY(!_closedWith->has_value());
        // The stop phrase is recognised before the brain is asked, so the brain hears nothing.
        QVERIFY(_rig->brain->heard.isEmpty());
        QCOMPARE(turnTexts(), (QStringList{u"me: thanks, bye"_s, u"ai: Anytime."_s}));
        QCOMPARE(_rig->synth->texts().last(), u"Anytime."_s);
    }

    void aReplyThatClosesCompletesWithItsResult_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spoken");
        QTest::newRow("with text") << u"Sure — opening Board Q3."_s << true;
        QTest::newRow("blank text") << u"  "_s << false;
    }

    void aReplyThatClosesCompletesWithItsResult()
    {
        QFETCH(QString, text);
        QFETCH(bool, spoken);
        _rig->routes->answerText(u"open the board meeting"_s);
        // The false in the middle goes with a reply that ends the conversation; the last value is
        // handed on as the result of the close.
        _rig->brain->replies = {ConvoReply{text, false, u"meeting-7"_s}};
        openAndListen();
        speak();
        QTRY_VERIFY(_closedWith.has_value());
        // any_cast throws unless the stored type is exactly QString, so this checks the type as
        // well as the value.
        QCOMPARE(std::any_cast<QString>(*_closedWith), u"meeting-7"_s);
        // With text there are the greeting and the reply, so 2 spoken texts, and 2 turns. Blank
        // text is neither spoken nor shown, which leaves the greeting and the user's own turn.
        QCOMPARE(_rig->synth->texts().size(), spoken ? 2 : 1);
        QCOMPARE(_state->turns().size(), spoken ? 2 : 1);
        QCOMPARE(_rig->recorder->starts.size(), 1);
    }

    // A brain that fails does not lead to the error phase: the apology becomes an ordinary turn,
    // the cause goes to the log, and the sheet records again.
    void aFailingBrainApologisesAndListensAgain()
    {
        _rig->brain->fail = true;
        _rig->routes->answerText(u"my tasks"_s);
        openAndListen();
        speak();
        QTRY_COMPARE(_rig->recorder->starts.size(), 2);
        QCOMPARE(turnTexts().last(), u"ai: Something went wrong — please try again."_s);
        QVERIFY(testing::diagLinesOf(u"ask"_s).contains(u"convo.handle.FAIL  the brain is out"_s));
    }

    // Status 0 stands for a connection that drops before any HTTP answer, and it is also the code
    // logged for it. 404 and 503 offer no retry, while 500 and a dropped connection do.
    void transcriptionFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("retry");
        QTest::newRow("404") << 404 << u"Voice commands aren't enabled on the server yet."_s << false;
        QTest::newRow("503") << 503 << u"The AI voice service isn't set up on the server."_s << false;
        QTest::newRow("500") << 500 << u"Voice service is unavailable right now."_s << true;
        QTest::newRow("dropped") << 0 << u"Voice service is unavailable right now."_s << true;
    }

    void transcriptionFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(bool, retry);
        if (status == 0)
            _rig->server->setFault("POST", QString::fromLatin1(VoiceTranscribeRoutes::kPath),
                                   RouteFault::dropConnection());
        else
            _rig->routes->answer(status, QJsonObject{{u"error"_s, u"model not loaded"_s}});
        openAndListen();
        speak();
        QTRY_COMPARE(_state->phase(), Phase::error);
        // The wording depends on the status alone; the server's own "model not loaded" text is not
        // shown to the user.
        QCOMPARE(_state->errorText(), error);
        QCOMPARE(_state->retryAllowed(), retry);
        QVERIFY(testing::diagLinesOf(u"ask"_s).contains(u"convo.error  code=%1"_s.arg(status)));
        // Checked without waiting, so the clip has to be deleted by the time the error phase is
        // visible.
        QVERIFY(clipsOnDisk().isEmpty());
        _rig->server->clearFaults();
        // Trying again starts a fresh recording, which is why a second start is expected. Where
        // retry is not allowed, the call leaves phase and recorder as they are.
        _state->tryAgain();
        if (retry) {
            QTRY_COMPARE(_state->phase(), Phase::listening);
            QCOMPARE(_rig->recorder->starts.size(), 2);
        } else {
            QCOMPARE(_state->phase(), Phase::error);
            QCOMPARE(_rig->recorder->starts.size(), 1);
        }
    }

    void refusedOrMissingMicrophoneIsDenied_data()
    {
        QTest::addColumn<bool>("hasRecorder");
        QTest::newRow("refused") << true;
        QTest::newRow("no audio input") << false;
    }

    // A null recorder and a refused permission must end in the same phase, and neither may start a
    // recording.
    void refusedOrMissingMicrophoneIsDenied()
    {
        QFETCH(bool, hasRecorder);
        _rig->recorder->permission = false;
        openConversation(hasRecorder ? _rig->recorder : nullptr);
        QTRY_COMPARE(_state->phase(), Phase::denied);
        QVERIFY(_rig->recorder->starts.isEmpty());
    }

    void aRecorderThatCannotStartOffersToTryAgain()
    {
        // With 0 the very first start fails; -1 further down lets starts succeed again.
        _rig->recorder->failStartAfter = 0;
        openConversation(_rig->recorder);
        QTRY_COMPARE(_state->phase(), Phase::error);
        QCOMPARE(_state->errorText(), u"Could not start listening."_s);
        QVERIFY(_state->retryAllowed());
        _rig->recorder->failStartAfter = -1;
        _state->tryAgain();
        QTRY_COMPARE(_state->phase(), Phase::listening);
    }

    void switchingLanguageWhileGreetingAsksInArabicNext()
    {
        // The gate holds the greeting back, which keeps the sheet in the speaking phase while the
        // language is switched.
        _rig->synth->gate = Deferred<void>();
        openConversation(_rig->recorder);
        QTRY_COMPARE(_rig->synth->spoken.size(), 1);
        QCOMPARE(_state->phase(), Phase::speaking);
        _state->switchLanguage(true);
        QVERIFY(_state->arabic());
        _rig->synth->gate->resolve();
        _rig->synth->gate.reset();
        QTRY_COMPARE(_state->phase(), Phase::listening);
        // Inert while listening.
        _state->switchLanguage(false);
        // The switch back was ignored. The clip being recorded is therefore still sent as Arabic,
        // and the reply is spoken with the ar-SA voice.
        QVERIFY(_state->arabic());
        QVERIFY(!_state->languageSwitchEnabled());
        _rig->routes->answerText(u"مهامي"_s);
        speak();
        QTRY_COMPARE(_rig->routes->uploads().size(), 1);
        QCOMPARE(_rig->routes->uploads().constFirst().language, u"ar"_s);
        QTRY_COMPARE(_rig->brain->heard, QStringList{u"مهامي (ar)"_s});
        QTRY_COMPARE(_rig->synth->spoken.last().language, u"ar-SA"_s);
    }

    void closingDuringTranscriptionAsksAndSaysNothingMore()
    {
        _rig->routes->answerText(u"my tasks"_s);
        _rig->server->setFault("POST", QString::fromLatin1(VoiceTranscribeRoutes::kPath),
                               RouteFault::delayed(100ms));
        openAndListen();
        // Starts at a value no size can have, so the later comparison fails if the request handler
        // never ran.
        qsizetype spokenBefore = -1;
        // The sheet closes the moment the clip reaches the server, before any answer.
        connect(_rig->server.get(), &TestOrgServer::requestReceived, this, [this, &spokenBefore] {
            spokenBefore = _rig->synth->spoken.size();
            _state->_cancel();
        });
        speak();
        QTRY_VERIFY(_closedWith.has_value());
        QVERIFY(!_closedWith->has_value());
        // The answer arrives after the close; nothing follows it.
        QTRY_VERIFY(testing::diagLinesOf(u"ask"_s).contains(u"transcribe  lang=en HTTP 200"_s));
        // Lets work queued by the late answer run first; otherwise the checks for nothing
        // happening could pass too soon.
        QCoreApplication::processEvents();
        QVERIFY(_rig->brain->heard.isEmpty());
        QCOMPARE(_rig->synth->spoken.size(), spokenBefore);
        QVERIFY(_state->turns().isEmpty());
        QTRY_VERIFY(clipsOnDisk().isEmpty());
    }
};

} // namespace quorvel

// Creates a core application without a GUI, which supplies the event loop that the waits, timers
// and local server need.
QTEST_GUILESS_MAIN(quorvel::TstConversationSheetState)
#include "tst_conversation_sheet_state.moc"
