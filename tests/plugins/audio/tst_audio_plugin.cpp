/*
 * Records two seconds with GstAudioRecorder, then checks the file three ways: its MPEG-4 boxes are
 * read byte by byte, QAudioDecoder measures its length, and QtAudioPlayer plays it to the end. The
 * two other tests need no microphone and look at the player alone: when it makes its Qt Multimedia
 * objects, and how it reports a file that is not there. Tasks are run to their end with waitTask,
 * while signals are caught by spies made before the action that raises them.
 */
#include "audio_plugin.h"

#include "task_wait.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// The desktop's recorder and player on a real sound server: a voice note is AAC in MPEG-4 at 16 kHz,
// one channel, and plays back to its end.
class AudioPluginTest : public QObject {
    Q_OBJECT

private slots:
    void recordsAacAtSixteenKilohertzMono()
    {
        if (QMediaDevices::audioInputs().isEmpty())
            QSKIP("no sound server with a microphone in this session");
        QTemporaryDir folder;
        const QString path = folder.filePath(u"dm_voice_1.m4a"_s);
        GstAudioRecorder recorder;
        QVERIFY(waitTask(recorder.hasPermission()));
        // The 16000 and the 1 are the sample rate and channel count looked for in the file below.
        waitTask(recorder.start(path, 128000, 16000, 1));
        QTest::qWait(2000);
        const std::optional<QString> written = waitTask(recorder.stop());
        QVERIFY(written);
        // Canonical paths, since the temporary folder may be reached through a symbolic link and
        // the two strings could then differ for the same file.
        QCOMPARE(QFileInfo(*written).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An MPEG-4 box starts with a four-byte size and then its four-letter type, so the first
        // box's type is at bytes 4 to 7.
        QVERIFY2(bytes.mid(4, 4) == "ftyp", bytes.left(16).toHex().constData());
        // The MPEG-4 audio sample entry: its channel count and its sample rate (16.16 fixed point).
        const qsizetype entry = bytes.indexOf("mp4a");
        QVERIFY(entry > 0);
        // Big-endian, as MPEG-4 stores numbers: the bytes 0x3E 0x80 give (62 << 8) | 128 = 16000.
        const auto u16 = [&](qsizetype at) { return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)); };
        // `entry` is at the type's letters, so + 4 steps to the body. The channel count lies 16
        // bytes into it and the rate 24; of the rate the upper 16 bits are read, which are its
        // whole hertz.
        QCOMPARE(u16(entry + 4 + 16), 1);
        QCOMPARE(u16(entry + 4 + 24), 16000);
        // Its decoder configuration: AAC-LC (object type 2), 16 kHz (index 8), one channel.
        const qsizetype esds = bytes.indexOf("esds");
        QVERIFY(esds > 0);
        // Past the four letters and the four bytes of version and flags, to the first descriptor.
        qsizetype at = esds + 8;
        // Reads a descriptor's length and moves `at` past it: seven bits a byte, the high bit
        // saying that another follows, four bytes at most. 80 80 80 22 and a lone 22 (hex) both
        // give 34. The calls below drop the value and are made for the move.
        const auto length = [&] {
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const quint8 b = quint8(bytes.at(at++));
                n = (n << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return n;
        };
        // The descriptors are nested: 0x03 for the stream holds 0x04 for the decoder, which holds
        // 0x05 with the codec's own bytes. Each tag is checked, so a wrong step in between fails
        // here and not as a strange value later.
        QCOMPARE(quint8(bytes.at(at++)), quint8(0x03));
        length();
        // The stream's two-byte id.
        at += 2;
        const quint8 flags = quint8(bytes.at(at++));
        // Optional fields that the flag bits announce; with none of the three bits set `at` stays
        // where it is.
        at += (flags & 0x80 ? 2 : 0) + (flags & 0x40 ? 1 + quint8(bytes.at(at)) : 0) + (flags & 0x20 ? 2 : 0);
        QCOMPARE(quint8(bytes.at(at++)), quint8(0x04));
        length();
        QCOMPARE(quint8(bytes.at(at)), quint8(0x40)); // MPEG-4 audio
        // The object type just compared (1), the stream type (1), the buffer size (3) and the two
        // bit rates (4 each) make 13 bytes.
        at += 13;
        QCOMPARE(quint8(bytes.at(at++)), quint8(0x05));
        length();
        const quint8 b0 = quint8(bytes.at(at));
        const quint8 b1 = quint8(bytes.at(at + 1));
        // Five bits of object type, four of rate index, four of channels, running across the byte
        // border. 0x14 0x08 reads as 2, then (4 << 1) | 0 = 8, then 1.
        QCOMPARE(b0 >> 3, 2);
        QCOMPARE(((b0 & 7) << 1) | (b1 >> 7), 8);
        QCOMPARE((b1 >> 3) & 0xF, 1);

        // And it decodes: about two seconds of sound.
        QAudioDecoder decoder;
        decoder.setSource(QUrl::fromLocalFile(path));
        QSignalSpy finished(&decoder, &QAudioDecoder::finished);
        QAudioFormat format;
        qint64 frames = 0;
        // Runs while finished.wait() below turns the event loop. A frame is one sample for each
        // channel, so the sum divided by the rate is seconds: 32000 frames at 16000 Hz are 2.
        connect(&decoder, &QAudioDecoder::bufferReady, this, [&] {
            const QAudioBuffer buffer = decoder.read();
            format = buffer.format();
            frames += buffer.frameCount();
        });
        decoder.start();
        QVERIFY(finished.wait(20000));
        QCOMPARE(decoder.error(), QAudioDecoder::NoError);
        // The format stays invalid, with rate 0, if no buffer came; this stops the test before the
        // division.
        QVERIFY(format.sampleRate() > 0);
        const double seconds = double(frames) / format.sampleRate();
        // Wide bounds, because starting and stopping a recording take time of their own around the
        // two seconds waited.
        QVERIFY2(seconds > 1.5 && seconds < 4, qPrintable(QString::number(seconds)));

        QtAudioPlayer player;
        QSignalSpy ended(&player, &AudioPlayer::finished);
        waitTask(player.play(path));
        QVERIFY(ended.wait(10000));
    }

    void nothingOfQtMultimediaIsMadeBeforeTheFirstPlay()
    {
        // The player is made at start-up: the media back end must wait until something is played.
        QtAudioPlayer player;
        // Stopping a player that never played must not create the back end either.
        player.stop();
        QVERIFY(player.findChildren<QMediaPlayer*>().isEmpty());
        QVERIFY(player.findChildren<QAudioOutput*>().isEmpty());
        // The file is missing on purpose: play() has to make the media player even so, and whether
        // it throws is left to the next test.
        try {
            waitTask(player.play(u"/nonexistent/dm_play_x.m4a"_s));
        } catch (const std::exception&) {
        }
        QCOMPARE(player.findChildren<QMediaPlayer*>().size(), 1);
    }

    void aMissingFileDoesNotPlay()
    {
        QtAudioPlayer player;
        bool failed = false;
        try {
            waitTask(player.play(u"/nonexistent/dm_play_x.m4a"_s));
        } catch (const std::exception&) {
            // Set when waitTask passes on the error of the play() task, so a play that ends
            // without an exception leaves it false and fails.
            failed = true;
        }
        QVERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(AudioPluginTest)
#include "tst_audio_plugin.moc"
