#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "diag_lines.h"
#include "features/assistant/silence_detector.h"
#include "features/assistant/voice_transcription.h"
#include "org_server/test_org_server.h"
#include "org_server/voice_transcribe_routes.h"
#include "task_wait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

class TstVoiceTranscription : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestOrgServer> _server;
    VoiceTranscribeRoutes* _routes = nullptr;
    std::shared_ptr<HttpClient> _http;
    QTemporaryDir _dir;
    QString _clip;

private Q_SLOTS:
    void initTestCase()
    {
        _clip = _dir.filePath(u"convo_1.m4a"_s);
        QFile file(_clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'x'));
    }

    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _routes = &VoiceTranscribeRoutes::install(*_server);
        HttpClientOptions options;
        options.baseUrl = _server->baseUrl();
        _http = HttpClient::create(options);
        DiagLog::instance().clear();
    }

    void uploadsTheClipAsCommandM4aWithTheLanguage()
    {
        _routes->answerText(u"what is my next meeting"_s);
        const QString text = testing::waitTask(transcribeVoiceClip(_http, u"ar"_s, _clip));
        QCOMPARE(text, u"what is my next meeting"_s);
        QCOMPARE(_routes->uploads().size(), 1);
        const VoiceTranscribeRoutes::Upload upload = _routes->uploads().constFirst();
        QCOMPARE(upload.language, u"ar"_s);
        QCOMPARE(upload.fileName, u"command.m4a"_s);
        QCOMPARE(upload.bytes, QByteArray(3000, 'x'));
        QCOMPARE(testing::diagLinesOf(u"ask"_s), QStringList{u"transcribe  lang=ar HTTP 200"_s});
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        // -1: the text comes back; otherwise the VoiceError's status.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("failLine");

        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("200 with text")
            << 200 << QJsonValue(QJsonObject{{u"text"_s, u"my tasks"_s}}) << -1 << u"my tasks"_s << QString();
        QTest::newRow("200 empty text")
            << 200 << QJsonValue(QJsonObject{{u"text"_s, u""_s}}) << -1 << QString() << QString();
        QTest::newRow("200 without text") << 200 << QJsonValue(QJsonObject{{u"words"_s, 3}}) << 200
                                          << QString() << u"transcribe.fail  HTTP 200 — {\"words\":3}"_s;
        QTest::newRow("200 text not a string") << 200 << QJsonValue(QJsonObject{{u"text"_s, 5}}) << 200
                                               << QString() << u"transcribe.fail  HTTP 200 — {\"text\":5}"_s;
        QTest::newRow("404") << 404 << none << 404 << QString() << u"transcribe.fail  HTTP 404"_s;
        QTest::newRow("503") << 503 << QJsonValue(QJsonObject{{u"error"_s, u"no recogniser"_s}}) << 503
                             << QString() << u"transcribe.fail  HTTP 503 — no recogniser"_s;
        QTest::newRow("500 model not loaded")
            << 500 << QJsonValue(QJsonObject{{u"error"_s, u"model not loaded"_s}}) << 500 << QString()
            << u"transcribe.fail  HTTP 500 — model not loaded"_s;
        QTest::newRow("long detail cut at 120")
            << 502 << QJsonValue(QJsonObject{{u"error"_s, u"e"_s.repeated(300)}}) << 502 << QString()
            << u"transcribe.fail  HTTP 502 — "_s + u"e"_s.repeated(120);
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(int, failure);
        QFETCH(QString, expected);
        QFETCH(QString, failLine);
        _routes->answer(status, body);
        try {
            const QString text = testing::waitTask(transcribeVoiceClip(_http, u"en"_s, _clip));
            QCOMPARE(failure, -1);
            QCOMPARE(text, expected);
        } catch (const VoiceError& e) {
            QCOMPARE(e.status(), failure);
        }
        const QStringList lines = testing::diagLinesOf(u"ask"_s);
        QCOMPARE(lines.value(0), u"transcribe  lang=en HTTP %1"_s.arg(status));
        QCOMPARE(lines.value(1), failLine);
    }

    void droppedConnectionIsStatusZero()
    {
        _server->setFault("POST", QString::fromLatin1(VoiceTranscribeRoutes::kPath),
                          RouteFault::dropConnection());
        try {
            testing::waitTask(transcribeVoiceClip(_http, u"en"_s, _clip));
            QFAIL("a dropped connection gave a text");
        } catch (const VoiceError& e) {
            QCOMPARE(e.status(), 0);
        }
        const QStringList lines = testing::diagLinesOf(u"ask"_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().startsWith(u"transcribe.FAIL  "_s), qPrintable(lines.constFirst()));
    }

    void unreadableFileFailsUnsent()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, testing::waitTask(transcribeVoiceClip(
                                                         _http, u"en"_s, _dir.filePath(u"none.m4a"_s))));
        QVERIFY(_routes->uploads().isEmpty());
        QVERIFY(_server->requests().isEmpty());
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::newRow("404") << 404 << u"Voice commands aren't enabled on the server yet."_s << false;
        QTest::newRow("503") << 503 << u"The AI voice service isn't set up on the server."_s << false;
        QTest::newRow("500") << 500 << u"Voice service is unavailable right now."_s << true;
        QTest::newRow("0") << 0 << u"Voice service is unavailable right now."_s << true;
    }

    void failureTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, retry);
        const VoiceFailure failure = VoiceFailure::forStatus(status);
        QCOMPARE(failure.text, text);
        QCOMPARE(failure.retry, retry);
    }

    // --- the silence detector ---------------------------------------------------------------------------

    void steadyBackgroundNeverEndsTheTurn()
    {
        SilenceDetector detector;
        for (int i = 0; i < 200; ++i)
            QVERIFY(!detector.addSample(-50));
        QVERIFY(!detector.speechStarted());
    }

    void speechThenQuietEndsOnTheSeventhQuietSample()
    {
        SilenceDetector detector;
        for (int i = 0; i < 5; ++i)
            QVERIFY(!detector.addSample(-50));
        QVERIFY(!detector.addSample(-20));
        QVERIFY(detector.speechStarted());
        QVERIFY(qAbs(*detector.noiseFloor() - -49.4) < 0.001);
        QCOMPARE(*detector.peak(), -20.0);
        for (int i = 1; i < 10; ++i)
            QVERIFY(!detector.addSample(-20));
        QVERIFY(qAbs(*detector.noiseFloor() - -44.5) < 0.1);
        // The first quiet sample drops the floor back and counts.
        QVERIFY(!detector.addSample(-50));
        QCOMPARE(*detector.noiseFloor(), -50.0);
        QCOMPARE(detector.quietCount(), 1);
        for (int i = 2; i < 7; ++i)
            QVERIFY(!detector.addSample(-50));
        QVERIFY(detector.addSample(-50));
        QVERIFY(detector.addSample(-50));
    }

    void aLoudSampleAmongQuietOnesStartsTheCountAgain()
    {
        SilenceDetector detector;
        for (int i = 0; i < 5; ++i)
            detector.addSample(-50);
        for (int i = 0; i < 10; ++i)
            detector.addSample(-20);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!detector.addSample(-50));
        QVERIFY(!detector.addSample(-20));
        QCOMPARE(detector.quietCount(), 0);
        for (int i = 0; i < 6; ++i)
            QVERIFY(!detector.addSample(-50));
        QVERIFY(detector.addSample(-50));
    }

    void samplesAreClampedToTheMeterRange()
    {
        SilenceDetector detector;
        detector.addSample(-90);
        QCOMPARE(*detector.noiseFloor(), -60.0);
        detector.addSample(12);
        QCOMPARE(*detector.peak(), 0.0);
    }

    void level_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<double>("level");
        QTest::newRow("-60") << -60.0 << 0.0;
        QTest::newRow("-45") << -45.0 << 0.0;
        QTest::newRow("-22.5") << -22.5 << 0.5;
        QTest::newRow("0") << 0.0 << 1.0;
        QTest::newRow("+6") << 6.0 << 1.0;
    }

    void level()
    {
        QFETCH(double, db);
        QFETCH(double, level);
        QCOMPARE(SilenceDetector::level(db), level);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstVoiceTranscription)
#include "tst_voice_transcription.moc"
