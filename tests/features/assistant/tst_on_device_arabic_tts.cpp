#include "core/diag/diag_log.h"
#include "core/util/app_assets.h"
#include "diag_lines.h"
#include "features/assistant/on_device_arabic_tts.h"
#include "features/assistant/sherpa_onnx_tts_api.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kVoice = u"ar_JO-kareem"_s;

// A zip of these entries (name → content; a name ending in "/" is a folder).
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return {};
    for (const auto& [name, content] : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return {};
        file.write(content);
        file.close();
    }
    zip.close();
    return bytes;
}

QByteArray modelZip()
{
    return zipOf({{kVoice + u"-high.onnx"_s, "onnx"},
                  {u"tokens.txt"_s, "a 1\n"},
                  {u"espeak-ng-data/"_s, {}},
                  {u"espeak-ng-data/ar_dict"_s, "dict"}});
}

} // namespace

class TstOnDeviceArabicTts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> _assets;
    std::unique_ptr<QTemporaryDir> _support;
    QString _library;

    void shipAsset(const QByteArray& zip)
    {
        QDir(_assets->path()).mkpath(u"assets/tts"_s);
        QFile file(_assets->filePath(u"assets/tts/"_s + kVoice + u"-high.zip"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(zip);
    }

    std::unique_ptr<OnDeviceArabicTts> voice(const QString& id = kVoice)
    {
        return std::make_unique<OnDeviceArabicTts>(id, _support->path(), _library);
    }

    int generatedCount()
    {
        using Count = int (*)();
        auto count = reinterpret_cast<Count>(QLibrary::resolve(_library, "FakeSherpaGeneratedCount"));
        return count ? count() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _library = testing::testPath("FAKE_SHERPA_LIBRARY");
        QVERIFY(QFileInfo::exists(_library));
    }

    void init()
    {
        _assets = std::make_unique<QTemporaryDir>();
        _support = std::make_unique<QTemporaryDir>();
        AppAssets::setRoot(_assets->path());
        DiagLog::instance().clear();
        qunsetenv("QUORVEL_FAKE_SHERPA_VERSION");
    }

    void cleanup() { AppAssets::setRoot({}); }

    void withoutAVoiceTheNeuralVoiceIsOff()
    {
        shipAsset(modelZip());
        auto tts = voice(QString());
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"أبشر"_s)));
        QVERIFY(testing::diagLinesOf(u"ask"_s).isEmpty());
        QVERIFY(!QFileInfo::exists(_support->filePath(u"tts"_s)));
    }

    void rendersOnceAndPlaysTheCachedReplyAfter()
    {
        shipAsset(modelZip());
        auto tts = voice();
        const int before = generatedCount();
        const std::optional<QString> first = testing::waitTask(tts->synthesizeToWav(u"أبشر، جاري الفتح."_s));
        QVERIFY(first);
        QCOMPARE(*first,
                 _support->filePath(u"tts-cache/"_s + tts->cacheKey(u"أبشر، جاري الفتح."_s) + u".wav"_s));
        QVERIFY(QFileInfo(*first).size() > 44);
        QCOMPARE(generatedCount(), before + 1);
        QCOMPARE(testing::diagLinesOf(u"ask"_s),
                 (QStringList{u"tts.ondevice  model extracted"_s, u"tts.ondevice  engine ready 22050Hz"_s}));
        QVERIFY(QFileInfo::exists(_support->filePath(u"tts/"_s + kVoice + u"/espeak-ng-data/ar_dict"_s)));
        QCOMPARE(QFileInfo(_support->filePath(u"tts/"_s + kVoice + u"/tokens.txt"_s)).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        const std::optional<QString> again = testing::waitTask(tts->synthesizeToWav(u"أبشر، جاري الفتح."_s));
        QCOMPARE(again, first);
        QCOMPARE(generatedCount(), before + 1);

        // The engine got the model's settings.
        using Config = const sherpa::OfflineTtsConfig* (*)();
        auto config = reinterpret_cast<Config>(QLibrary::resolve(_library, "FakeSherpaLastConfig"))();
        QCOMPARE(QString::fromUtf8(config->model.vits.tokens), tts->modelFolder() + u"/tokens.txt"_s);
        QCOMPARE(config->model.vits.noise_scale, 0.667f);
        QCOMPARE(config->model.vits.noise_scale_w, 0.8f);
        QCOMPARE(config->model.num_threads, 2);
        QCOMPARE(QString::fromUtf8(config->model.provider), u"cpu"_s);
        QCOMPARE(config->max_num_sentences, 1);
        QCOMPARE(config->silence_scale, 0.2f);
        QVERIFY(!config->model.kokoro.model);
    }

    void aMissingAssetFailsOnceForTheRun()
    {
        auto tts = voice();
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"أبشر"_s)));
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"تمام"_s)));
        const QStringList lines = testing::diagLinesOf(u"ask"_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().startsWith(u"tts.ondevice.FAIL  extract: "_s),
                 qPrintable(lines.constFirst()));
    }

    void unsafeOrBrokenZipsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::newRow("not a zip") << QByteArray("PK\x03\x04 this is not a zip at all");
        QTest::newRow("parent folder") << zipOf({{u"tokens.txt"_s, "a"}, {u"../outside.txt"_s, "escaped"}});
        QTest::newRow("inner parent folder") << zipOf({{u"espeak-ng-data/../../outside.txt"_s, "escaped"}});
        QTest::newRow("backslashes") << zipOf({{u"..\\outside.txt"_s, "escaped"}});
        QTest::newRow("absolute") << zipOf({{u"/tmp/quorvel-outside.txt"_s, "escaped"}});
        QTest::newRow("drive letter") << zipOf({{u"C:/outside.txt"_s, "escaped"}});
    }

    void unsafeOrBrokenZipsAreRefused()
    {
        QFETCH(QByteArray, zip);
        QVERIFY(!zip.isEmpty());
        const QString dir = _support->filePath(u"tts/"_s + kVoice);
        QVERIFY(!OnDeviceArabicTts::_extractZipSync(zip, dir));
        QVERIFY(!QFileInfo::exists(dir + u"/.ready"_s));
        QVERIFY(!QFileInfo::exists(_support->filePath(u"tts/outside.txt"_s)));
        QVERIFY(!QFileInfo::exists(_support->filePath(u"outside.txt"_s)));
        QVERIFY(!QFileInfo::exists(u"/tmp/quorvel-outside.txt"_s));

        // Shipped as the asset, the reply goes to the OS voice.
        shipAsset(zip);
        auto tts = voice();
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"أبشر"_s)));
        QVERIFY(testing::diagLinesOf(u"ask"_s).constFirst().startsWith(u"tts.ondevice.FAIL  extract: "_s));
    }

    void anEngineOfAnotherVersionIsRefused()
    {
        shipAsset(modelZip());
        qputenv("QUORVEL_FAKE_SHERPA_VERSION", "1.9.0");
        auto tts = voice();
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"أبشر"_s)));
        QVERIFY(!testing::waitTask(tts->synthesizeToWav(u"أبشر"_s)));
        QCOMPARE(testing::diagLinesOf(u"ask"_s),
                 (QStringList{u"tts.ondevice  model extracted"_s,
                              u"tts.ondevice.FAIL  init: engine version 1.9.0 is not 1.10.46"_s}));
    }

    void aMissingMarkerUnpacksAgainAndDropsTheOldReplies()
    {
        shipAsset(modelZip());
        std::optional<QString> reply = testing::waitTask(voice()->synthesizeToWav(u"أبشر"_s));
        QVERIFY(reply && QFileInfo::exists(*reply));
        QVERIFY(QFile::remove(_support->filePath(u"tts/"_s + kVoice + u"/.ready"_s)));
        DiagLog::instance().clear();
        auto nextRun = voice();
        QVERIFY(testing::waitTask(nextRun->_ensureExtracted()));
        QVERIFY(!QFileInfo::exists(*reply));
        QCOMPARE(testing::diagLinesOf(u"ask"_s), QStringList{u"tts.ondevice  model extracted"_s});
    }

    void nothingRenderedIsNone()
    {
        shipAsset(modelZip());
        QVERIFY(!testing::waitTask(voice()->synthesizeToWav(u"…"_s)));
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstOnDeviceArabicTts)
#include "tst_on_device_arabic_tts.moc"
