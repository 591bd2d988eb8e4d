/*
 * Checks how a reply is turned into speech: English goes to the system synthesiser, while Arabic
 * is first rendered to a file by the neural voice and played, with the synthesiser as the
 * fallback. The fakes record what they were asked and can be told to fail or stay silent, so a
 * test sets them up, runs _say and reads the records. A manual clock drives the time limit, and
 * the diagnostic log shows which path was taken. The last tests check the choice of an Arabic
 * voice and the cache key, which need none of this set-up.
 */
#include "core/diag/diag_log.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "diag_lines.h"
#include "fake_speech.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/on_device_arabic_tts.h"
#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// A neural voice that renders every text to one file, or to none.
class ScriptedNeuralVoice : public OnDeviceArabicTts {
public:
    using OnDeviceArabicTts::OnDeviceArabicTts;
    // Left empty, as init leaves it, this stands for a voice that cannot render, which sends
    // Arabic replies to the synthesiser.
    std::optional<QString> file;
    // Filled even when nothing is rendered, so an empty list proves that the neural voice was not
    // tried.
    QStringList asked;

    // The text is taken by value so that it lives in the coroutine's own frame for as long as the
    // task runs.
    QCoro::Task<std::optional<QString>> synthesizeToWav(QString text) override
    {
        asked.append(text);
        const std::optional<QString> out = file;
        co_return out;
    }
};

// An empty quality leaves the key out of the map altogether, so the scoring also meets voices that
// do not state one.
QVariantMap voiceRow(const QString& name, const QString& locale, const QString& quality = {})
{
    QVariantMap voice{{u"name"_s, name}, {u"locale"_s, locale}};
    if (!quality.isEmpty())
        voice.insert(u"quality"_s, quality);
    return voice;
}

} // namespace

class TstAskSpeaker : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<testing::FakeTextToSpeech> _synth;
    std::shared_ptr<testing::FakeAudioPlayer> _player;
    std::shared_ptr<ScriptedNeuralVoice> _neural;
    // The speaker is given a reference to this clock, so the clock must outlive it. Declaring it
    // before _speaker gives the right order of destruction.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<AskSpeaker> _speaker;

private Q_SLOTS:
    // Runs before every test function and every data row, so no recorded call or remembered voice
    // carries over.
    void init()
    {
        _synth = std::make_shared<testing::FakeTextToSpeech>();
        _player = std::make_shared<testing::FakeAudioPlayer>();
        _neural = std::make_shared<ScriptedNeuralVoice>(u"ar_JO-kareem"_s, QDir::tempPath());
        _clock = std::make_unique<ManualClock>();
        _speaker = std::make_unique<AskSpeaker>(_synth, _player, _neural, *_clock);
        // The log is one shared instance and the tests compare its whole list of "ask" lines, so
        // earlier lines have to go.
        DiagLog::instance().clear();
    }

    void cleanup()
    {
        // The speaker goes first because the next init replaces the clock it refers to.
        _speaker.reset();
        _synth.reset();
    }

    void blankReplySpeaksNothing()
    {
        testing::waitTask(_speaker->_say(u"  \n "_s, true));
        QVERIFY(_synth->spoken.isEmpty());
        // A blank reply does not even stop the synthesiser, so it cannot cut off speech that is
        // still running.
        QCOMPARE(_synth->stops, 0);
        QVERIFY(_neural->asked.isEmpty());
    }

    void englishGoesToTheOsVoiceWithItsSettings()
    {
        // The neural voice is made able to render, so it stays unused because of the language and
        // not because it failed.
        _neural->file = u"/never/used.wav"_s;
        testing::waitTask(_speaker->_say(u" Anytime. "_s, false));
        QCOMPARE(_synth->texts(), QStringList{u"Anytime."_s});
        const testing::FakeTextToSpeech::Spoken spoken = _synth->spoken.constFirst();
        QCOMPARE(spoken.language, u"en-US"_s);
        QCOMPARE(spoken.rate, 0.5);
        QCOMPARE(spoken.volume, 1.0);
        QCOMPARE(spoken.pitch, 1.0);
        QVERIFY(_neural->asked.isEmpty());
        QVERIFY(_player->played.isEmpty());
        QCOMPARE(_synth->voiceLookups, 0);
    }

    void arabicWithoutNeuralVoiceFallsBackAndLooksUpTheVoiceOnce()
    {
        // The chosen voice has the bare locale "ar", while the language requested stays ar-SA; the
        // two are passed on separately.
        _synth->installedVoices =
            QVariantList{voiceRow(u"English"_s, u"en-US"_s), voiceRow(u"Arabic"_s, u"ar"_s)};
        testing::waitTask(_speaker->_say(u"تمام، بالتوفيق."_s, true));
        testing::waitTask(_speaker->_say(u"أبشر"_s, true));
        QCOMPARE(_synth->texts(), (QStringList{u"تمام، بالتوفيق."_s, u"أبشر"_s}));
        QCOMPARE(_synth->spoken.constFirst().language, u"ar-SA"_s);
        QCOMPARE(_synth->spoken.constFirst().voiceName, u"Arabic"_s);
        QCOMPARE(_synth->spoken.constFirst().voiceLocale, u"ar"_s);
        // Two replies cause one lookup, as the chosen voice is remembered. The log shows the same:
        // the second reply adds a fallback line but no voice line.
        QCOMPARE(_synth->voiceLookups, 1);
        QCOMPARE(testing::diagLinesOf(u"ask"_s),
                 (QStringList{u"tts.fallback  neural unavailable → OS voice"_s, u"tts.voice  Arabic (ar)"_s,
                              u"tts.fallback  neural unavailable → OS voice"_s}));
    }

    void noArabicVoiceLeavesTheEngineItsOwnChoice()
    {
        _synth->installedVoices = QVariantList{voiceRow(u"English"_s, u"en-GB"_s)};
        testing::waitTask(_speaker->_say(u"أبشر"_s, true));
        QCOMPARE(_synth->spoken.constFirst().language, u"ar-SA"_s);
        QVERIFY(_synth->spoken.constFirst().voiceName.isEmpty());
        // With no Arabic voice installed the name stays empty, yet the reply is still spoken with
        // the Arabic language set.
        QVERIFY(!_speaker->chosenArabicVoice());
    }

    void arabicPlaysTheNeuralVoiceWhenItRenders()
    {
        _neural->file = u"/cache/1a47e90b.wav"_s;
        testing::waitTask(_speaker->_say(u"أبشر"_s, true));
        QCOMPARE(_player->played, QStringList{u"/cache/1a47e90b.wav"_s});
        QVERIFY(_synth->spoken.isEmpty());
        QCOMPARE(testing::diagLinesOf(u"ask"_s), QStringList{u"tts  neural(wait)"_s});
    }

    void aPlayerThatFailsHandsTheReplyToTheOsVoice()
    {
        _neural->file = u"/cache/a.wav"_s;
        _player->failPlaying = true;
        testing::waitTask(_speaker->_say(u"أبشر"_s, true));
        QCOMPARE(_synth->texts(), QStringList{u"أبشر"_s});
        // value(0) gives an empty string if nothing was logged, so the comparison fails cleanly.
        // Just the first line is checked because the fallback may log more.
        QCOMPARE(testing::diagLinesOf(u"ask"_s).value(0), u"tts.ondevice.FAIL  play: no output device"_s);
    }

    void aSilentPlayerHoldsTheReplyForAtMost25Seconds()
    {
        _neural->file = u"/cache/a.wav"_s;
        _player->silent = true;
        bool done = false;
        // The lambda takes its pointers as parameters, which are copied into the coroutine frame.
        // Captures would live in the temporary lambda and be gone once this statement ends, while
        // the task is still waiting.
        spawn([](AskSpeaker* speaker, bool* finished) -> QCoro::Task<> {
            co_await speaker->_say(u"أبشر"_s, true);
            *finished = true;
        }(_speaker.get(), &done));
        // The clock must not move until the player has the file, since time that passes before the
        // wait begins would not count towards it.
        QTRY_COMPARE(_player->played.size(), 1);
        _clock->advance(24900ms);
        // Lets the event loop run for a moment, so a reply released too early would show up in the
        // next check. The clock stands at 24.9 s here, and the last 100 ms bring it to exactly 25
        // s.
        QTest::qWait(20);
        QVERIFY(!done);
        _clock->advance(100ms);
        QTRY_VERIFY(done);
        // Running out of time is not treated as a failure to play, so the reply is not spoken a
        // second time by the synthesiser.
        QVERIFY(_synth->spoken.isEmpty());
    }

    void aSilentSynthesiserHoldsTheReplyForAtMost25Seconds()
    {
        _synth->silent = true;
        bool done = false;
        spawn([](AskSpeaker* speaker, bool* finished) -> QCoro::Task<> {
            co_await speaker->_say(u"Anytime."_s, false);
            *finished = true;
        }(_speaker.get(), &done));
        // As with the player, the clock moves only once the synthesiser has been given the text.
        QTRY_COMPARE(_synth->spoken.size(), 1);
        _clock->advance(24900ms);
        QTest::qWait(20);
        QVERIFY(!done);
        _clock->advance(100ms);
        QTRY_VERIFY(done);
    }

    void aFailingSynthesiserIsSwallowed()
    {
        _synth->failSpeaking = true;
        testing::waitTask(_speaker->_say(u"Anytime."_s, false));
        QVERIFY(_synth->spoken.isEmpty());
    }

    void voiceScoring_data()
    {
        QTest::addColumn<QVariant>("voices");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("not a list") << QVariant(u"voices"_s) << QString();
        QTest::newRow("no arabic") << QVariant(QVariantList{voiceRow(u"Samantha"_s, u"en-US"_s)})
                                   << QString();
        // The ar-SA voice is second in the list, so it wins by its score and not by its position.
        QTest::newRow("ar-SA over other arabic")
            << QVariant(QVariantList{voiceRow(u"Maged"_s, u"ar-EG"_s), voiceRow(u"Tarik"_s, u"ar-SA"_s)})
            << u"Tarik"_s;
        // The neural bonus lifts the ar-AE voice just level with ar-SA, and the earlier entry wins
        // a tie. With the two swapped, Hala Neural would be chosen.
        QTest::newRow("a neural voice of another locale only ties ar-SA")
            << QVariant(
                   QVariantList{voiceRow(u"Tarik"_s, u"ar-SA"_s), voiceRow(u"Hala Neural"_s, u"ar-AE"_s)})
            << u"Tarik"_s;
        QTest::newRow("enhanced ar-SA wins")
            << QVariant(QVariantList{voiceRow(u"Tarik"_s, u"ar-SA"_s),
                                     voiceRow(u"Laila"_s, u"ar-SA"_s, u"enhanced"_s)})
            << u"Laila"_s;
        QTest::newRow("compact loses to a plain voice")
            << QVariant(
                   QVariantList{voiceRow(u"Compact Maged"_s, u"ar-SA"_s), voiceRow(u"Tarik"_s, u"ar-SA"_s)})
            << u"Tarik"_s;
        QTest::newRow("first wins a tie")
            << QVariant(QVariantList{voiceRow(u"ar"_s, u"ar"_s), voiceRow(u"ar+m2"_s, u"ar"_s)}) << u"ar"_s;
        // A plain string is passed over even if it reads like a locale, and "AR-eg" shows that the
        // case of the locale does not matter.
        QTest::newRow("entries that are not maps skipped")
            << QVariant(QVariantList{u"ar-SA"_s, voiceRow(u"Hoda"_s, u"AR-eg"_s)}) << u"Hoda"_s;
        // The nameless ar-SA entry wins the scoring and only then counts as no choice; the search
        // does not go on to Hoda.
        QTest::newRow("best without a name chooses none")
            << QVariant(QVariantList{QVariantMap{{u"locale"_s, u"ar-SA"_s}}, voiceRow(u"Hoda"_s, u"ar-EG"_s)})
            << QString();
    }

    void voiceScoring()
    {
        QFETCH(QVariant, voices);
        QFETCH(QString, chosen);
        const std::optional<AskSpeaker::Voice> voice = AskSpeaker::chooseArabicVoice(voices);
        // No voice and a voice without a name both read as an empty string here.
        QCOMPARE(voice ? voice->name : QString(), chosen);
    }

    void cacheKeyIsFnv1aOverUtf16()
    {
        // For ASCII text the 16-bit units have the same values as the bytes, so the usual FNV-1a
        // result for "abc" applies. With no input the hash stays at its starting value, as the
        // next line checks.
        QCOMPARE(OnDeviceArabicTts::fnv1a32(u"abc"_s), 0x1a47e90bu);
        QCOMPARE(OnDeviceArabicTts::fnv1a32(QString()), 0x811c9dc5u);
        // Whole 16-bit units: an Arabic letter is one unit, not two bytes.
        const OnDeviceArabicTts tts(u"v"_s, QDir::tempPath());
        // The key is the hash in hexadecimal of voice, "1.0" and text joined by bars, so the same
        // text under another voice is hashed from a different string.
        QCOMPARE(tts.cacheKey(u"x"_s), QString::number(OnDeviceArabicTts::fnv1a32(u"v|1.0|x"_s), 16));
        // The number is written without padding, so a key can be shorter than eight digits.
        QVERIFY(!tts.cacheKey(u"ب"_s).startsWith(u'0'));
    }
};

} // namespace quorvel

// Creates an application object without a GUI, which gives the QTRY checks and the coroutines an
// event loop and needs no display.
QTEST_GUILESS_MAIN(quorvel::TstAskSpeaker)
#include "tst_ask_speaker.moc"
