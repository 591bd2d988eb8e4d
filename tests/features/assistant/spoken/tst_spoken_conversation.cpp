#include "audio_plugin.h"
#include "core/network/http/http_client.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "echo_brain.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/conversation_sheet_state.h"
#include "org_server/phrase_recogniser.h"
#include "org_server/test_org_server.h"
#include "org_server/voice_transcribe_routes.h"
#include "pulse_audio.h"
#include "test_paths.h"
#include "text_to_speech_plugin.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using Phase = ConversationSheetState::Phase;

// A whole spoken turn on the test session's sound server: a synthesised voice says a request into a
// microphone of the test's own, the real recorder records it, the silence after it ends the turn, the
// server's offline recogniser hears the phrase, and the echo brain's reply is spoken by speech-dispatcher.
// Every wait is for a condition; nothing depends on how long a step takes.
class TstSpokenConversation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSpokenRequestIsHeardAnsweredAndSpoken()
    {
        if (!testing::hasSoundServer())
            QSKIP("No PulseAudio server in this session (scripts/test starts one)");
        const QString espeak = QStandardPaths::findExecutable(u"espeak-ng"_s);
        if (espeak.isEmpty() || !PhraseRecogniser::modelInstalled())
            QSKIP("espeak-ng or the recogniser's model is not installed (scripts/setup installs them)");

        // The request, synthesised as the recogniser was measured with it.
        QTemporaryDir folder;
        const QString request = folder.filePath(u"request.wav"_s);
        QProcess synth;
        synth.start(espeak, {u"-v"_s, u"en-us+f2"_s, u"-s"_s, u"160"_s, u"-w"_s, request,
                             u"what is my next meeting"_s});
        QVERIFY(synth.waitForFinished(30000));
        QCOMPARE(synth.exitCode(), 0);

        // A room of the test's own: what is played into its sink is its microphone's input.
        const QString previous = testing::pactl({u"get-default-source"_s}).trimmed();
        testing::PulseModules modules;
        QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name=quorvel_voice_room"_s}));
        QVERIFY(modules.load(u"module-remap-source"_s,
                             {u"master=quorvel_voice_room.monitor"_s, u"source_name=quorvel_voice_mic"_s}));
        QVERIFY(modules.keepTicking(u"quorvel_voice_room"_s));
        testing::pactl({u"set-default-source"_s, u"quorvel_voice_mic"_s});
        auto restore = qScopeGuard([&] {
            if (!previous.isEmpty())
                testing::pactl({u"set-default-source"_s, previous});
        });

        TestOrgServer server;
        PhraseRecogniser recogniser(PhraseRecogniser::readPhraseFile(testing::testPath("VOICE_PHRASES")));
        QVERIFY(recogniser.ready());
        QVERIFY(recogniser.phrases().contains(u"what is my next meeting"_s));
        VoiceTranscribeRoutes& routes = VoiceTranscribeRoutes::install(server);
        routes.setRecogniser([&recogniser](const QByteArray& clip, const QString& language) {
            return recogniser.answer(clip, language);
        });

        auto tts = std::make_shared<QtTextToSpeechPlugin>();
        QStringList ttsStates;
        connect(tts.get(), &QtTextToSpeechPlugin::stateNameChanged, this,
                [&ttsStates](const QString& state) { ttsStates.append(state); });
        auto speaker = std::make_shared<AskSpeaker>(tts, nullptr, nullptr, Clock::system());
        auto brain = std::make_shared<testing::EchoBrain>();
        HttpClientOptions options;
        options.baseUrl = server.baseUrl();
        auto recorder = std::make_shared<GstAudioRecorder>();
        auto sheet = std::make_unique<ConversationSheetState>(
            brain, ConversationSheetState::Platform{recorder, speaker, HttpClient::create(options), nullptr,
                                                    folder.path()});
        ConversationSheetState& state = *sheet;
        spawn(state.start());
        QTRY_COMPARE_WITH_TIMEOUT(state.phase(), Phase::listening, 60000);

        QProcess player;
        player.start(u"paplay"_s, {u"--device=quorvel_voice_room"_s, request});
        QVERIFY(player.waitForStarted(5000));
        // The pause after the request ends the turn; the reply is spoken, and the sheet listens again.
        QTRY_VERIFY_WITH_TIMEOUT(state.turns().size() >= 2, 60000);
        QCOMPARE(state.turns().at(0).mine, true);
        QCOMPARE(state.turns().at(0).text, u"what is my next meeting"_s);
        QCOMPARE(state.turns().at(1).text, u"You said: what is my next meeting"_s);
        QCOMPARE(routes.uploads().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(state.phase(), Phase::listening, 60000);
        // The reply went through speech-dispatcher from start to end.
        const qsizetype spoke = ttsStates.lastIndexOf(u"Speaking"_s);
        QVERIFY2(spoke >= 0 && ttsStates.indexOf(u"Ready"_s, spoke) > spoke,
                 qPrintable(ttsStates.join(u", "_s)));
        player.waitForFinished(10000);
        state._cancel();
        QVERIFY(state.closing());
        // Closing lets the recorder finish its last clip in the background: the sheet goes, and the
        // recorder is let go once that clip is finished and removed.
        sheet.reset();
        QTRY_COMPARE_WITH_TIMEOUT(recorder.use_count(), 1, 30000);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstSpokenConversation)
#include "tst_spoken_conversation.moc"
