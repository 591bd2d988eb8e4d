/*
 * Checks two things the audio check relies on: the bytes of the chime built in memory, and the
 * conversion of a microphone reading into a level and a heard flag. The chime is read back at
 * fixed offsets, header first and then samples, so a change in length, format or fade shows up as
 * a mismatch. The readings are table driven, and each row goes through both conversion functions.
 */
#include "features/audiocheck/audio_check_tone.h"

#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace quorvel;

class AudioCheckToneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chimeFileIsTheTwoTonesAfterAWavHeader()
    {
        const QByteArray wav = audio_check::buildToneWav();
        QCOMPARE(wav.size(), 85598);
        const auto u32 = [&wav](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        const auto u16 = [&wav](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        QCOMPARE(wav.left(4), "RIFF"_ba);
        // The RIFF size leaves out the first eight bytes: 85598 - 8 = 85590, which is 36 + 85554.
        QCOMPARE(u32(4), quint32(36 + 85554));
        QCOMPARE(wav.mid(8, 8), "WAVEfmt "_ba);
        QCOMPARE(u32(16), 16u);
        QCOMPARE(u16(20), 1u);     // PCM
        QCOMPARE(u16(22), 1u);     // mono
        QCOMPARE(u32(24), 44100u); // samples per second
        QCOMPARE(u32(28), 88200u); // bytes per second
        QCOMPARE(u16(32), 2u);
        QCOMPARE(u16(34), 16u);
        QCOMPARE(wav.mid(36, 4), "data"_ba);
        QCOMPARE(u32(40), 85554u);

        // Takes a sample index, not a byte offset: samples start after the 44-byte header and take
        // two bytes each, so 85554 bytes hold indexes 0 to 42776.
        const auto sample = [&wav](int index) {
            return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * index);
        };
        QList<int> first, second;
        for (int i = 0; i < 6; ++i)
            first << sample(i);
        // The second tone begins at sample 18522, which is 0.42 s at 44100 samples per second.
        for (int i = 0; i < 4; ++i)
            second << sample(18522 + i);
        QCOMPARE(first, (QList<int>{0, 3, 14, 31, 55, 84}));
        QCOMPARE(second, (QList<int>{0, 5, 21, 46}));
        int loudest = 0;
        for (int i = 0; i < 42777; ++i)
            loudest = std::max(loudest, std::abs(int(sample(i))));
        QVERIFY(loudest <= 16383);
        QVERIFY(loudest > 16000);
        // Both tones fade out to nearly nothing at their ends.
        QVERIFY(std::abs(sample(18521)) < 400);
        QVERIFY(std::abs(sample(42776)) < 400);
    }

    void readingsBecomeLevels_data()
    {
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("heard");
        // The rows from -32 to 0 fit (dbfs + 50) / 50: -32 gives 18 / 50 = 0.36, the lowest level
        // here that counts as heard.
        QTest::newRow("the heard threshold") << -32.0 << 0.36 << true;
        QTest::newRow("just below it") << -32.01 << 0.3598 << false;
        QTest::newRow("below the floor") << -60.0 << 0.0 << false;
        QTest::newRow("digital silence") << -160.0 << 0.0 << false;
        QTest::newRow("full scale") << 0.0 << 1.0 << true;
        QTest::newRow("above full scale") << 3.0 << 1.0 << true;
        // A positive reading up to 1 passes through unchanged, while 3.0 is capped at 1.
        QTest::newRow("a level already") << 0.5 << 0.5 << true;
        QTest::newRow("a low level already") << 0.2 << 0.2 << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0 << false;
    }

    void readingsBecomeLevels()
    {
        QFETCH(double, dbfs);
        QFETCH(double, level);
        QFETCH(bool, heard);
        // An absolute tolerance also works for an expected 0.0, and a NaN result fails because
        // comparing it is false.
        QVERIFY2(std::abs(audio_check::levelFromDbfs(dbfs) - level) < 1e-9,
                 qPrintable(QString::number(audio_check::levelFromDbfs(dbfs), 'g', 12)));
        QCOMPARE(audio_check::micHeardFromDbfs(dbfs), heard);
    }
};

QTEST_GUILESS_MAIN(AudioCheckToneTest)
#include "tst_audio_check_tone.moc"
