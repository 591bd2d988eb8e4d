/*
 * Checks which microphone AudioInputResolver picks from a fake engine's device list and a stored
 * choice, and what it writes to the diagnostic log while deciding. Before each test and each table
 * row, init opens the preference file and empties it, makes a new engine and clears the log, so a
 * row sees only its own lines. Devices are written as short text entries that deviceList turns
 * into engine records. The later tests cover the list of inputs on its own, its labels in two
 * languages, and saving and forgetting the choice.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "fake_web_rtc.h"
#include "features/media/audio_input_resolver.h"
#include "task_wait.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// "id|label" entries; kind "audioinput" unless the entry names one as "id|label|kind".
QList<MediaDeviceInfo> deviceList(const QStringList& entries)
{
    // "default|Default|audiooutput" becomes an output with id "default"; "mic|Microphone" has two
    // parts and becomes an input. An entry that starts with "|" gets an empty id, which is how the
    // tests make a device without one.
    QList<MediaDeviceInfo> devices;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(u'|');
        devices.append({parts.value(0), parts.value(1), parts.size() > 2 ? parts[2] : u"audioinput"_s});
    }
    return devices;
}

QStringList resolveDetails()
{
    // Keeps what follows "input.resolve" in the [audio] lines, in log order. A line ending in
    // "input.resolve bind default (2 inputs)" yields "bind default (2 inputs)", so the rows need
    // not know what the log puts in front.
    QStringList details;
    for (const QString& line : DiagLog::instance().lines()) {
        const qsizetype at = line.indexOf("input.resolve"_L1);
        if (line.contains("[audio]"_L1) && at >= 0)
            details << line.mid(at + qsizetype(strlen("input.resolve"))).trimmed();
    }
    return details;
}

} // namespace

class TstAudioInputResolver : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run, so prefs.ini outlives a single test; init has to clear the
    // store after opening it.
    QTemporaryDir _dir;
    std::shared_ptr<PreferenceStore> _preferences;
    std::shared_ptr<testing::FakeWebRtc> _engine;

private Q_SLOTS:
    void init()
    {
        _preferences = std::make_shared<PreferenceStore>(_dir.filePath(u"prefs.ini"_s));
        _preferences->clear();
        _engine = std::make_shared<testing::FakeWebRtc>();
        // The log is one instance for the whole process and would otherwise still hold the
        // previous row's lines.
        DiagLog::instance().clear();
    }

    void resolve_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("saved");    // "" = no choice stored
        QTest::addColumn<QString>("expected"); // "" = none
        QTest::addColumn<QStringList>("logged");

        // The number counts the usable inputs, loopback ones included. Entries with an empty id
        // and other kinds are left out: the "empty id never listed" row has three entries and
        // still logs 2.
        const QStringList defaultOf2{u"bind default (2 inputs)"_s};
        QTest::newRow("usb microphone after stereo mix")
            << QStringList{u"sm|Stereo Mix (Realtek)"_s, u"usb|USB Microphone"_s} << QString() << u"usb"_s
            << defaultOf2;
        QTest::newRow("only loopback inputs: the first")
            << QStringList{u"sm|Stereo Mix"_s, u"wi|Wave In"_s} << QString() << u"sm"_s << defaultOf2;
        QTest::newRow("what u hear and loopback skipped")
            << QStringList{u"a|What U Hear"_s, u"b|Loopback Audio"_s, u"c|Headset"_s} << QString() << u"c"_s
            << QStringList{u"bind default (3 inputs)"_s};
        // The list order decides between a matching label and a matching id: c1 stands before the
        // entry with id "default", so c1 wins.
        QTest::newRow("communications label before a later default id")
            << QStringList{u"usb|USB Mic"_s, u"c1|Communications - Headset"_s, u"default|Default"_s}
            << QString() << u"c1"_s << QStringList{u"bind default (3 inputs)"_s};
        QTest::newRow("id default") << QStringList{u"usb|USB Mic"_s, u"default|Something"_s} << QString()
                                    << u"default"_s << defaultOf2;
        QTest::newRow("id communications") << QStringList{u"usb|USB Mic"_s, u"communications|Headset"_s}
                                           << QString() << u"communications"_s << defaultOf2;
        QTest::newRow("label begins with default, any case")
            << QStringList{u"usb|USB Mic"_s, u"x|DEFAULT - Built-in"_s} << QString() << u"x"_s << defaultOf2;
        QTest::newRow("label default only at the start")
            << QStringList{u"usb|USB Mic"_s, u"x|Not default"_s} << QString() << u"usb"_s << defaultOf2;
        QTest::newRow("empty id never listed")
            << QStringList{u"|Default"_s, u"mic|Microphone"_s, u"sm|Stereo Mix"_s} << QString() << u"mic"_s
            << defaultOf2;
        QTest::newRow("other kinds ignored")
            << QStringList{u"default|Default|audiooutput"_s, u"mic|Microphone"_s} << QString() << u"mic"_s
            << QStringList{u"bind default (1 inputs)"_s};
        QTest::newRow("saved present") << QStringList{u"default|Default"_s, u"usb|USB Mic"_s} << u"usb"_s
                                       << u"usb"_s << QStringList{u"saved present → bind"_s};
        // Two lines are expected in this order: first that the saved device is gone, then the
        // result of the default rule, which passes over Stereo Mix.
        QTest::newRow("saved absent: default rule")
            << QStringList{u"sm|Stereo Mix"_s, u"usb|USB Mic"_s} << u"gone"_s << u"usb"_s
            << QStringList{u"saved absent → fallback to default"_s, u"bind default (2 inputs)"_s};
        // With nothing to choose from, the saved id is not reported as absent; the one line logged
        // is about the empty list.
        QTest::newRow("no inputs") << QStringList() << u"usb"_s << QString()
                                   << QStringList{u"no enumerable input → OS default"_s};
    }

    void resolve()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        QFETCH(QStringList, logged);
        _engine->devices = deviceList(devices);
        if (!saved.isEmpty())
            _preferences->setString(u"audio.input.deviceId"_s, saved);

        const std::optional<QString> resolved =
            testing::waitTask(AudioInputResolver::resolve(_engine, _preferences));

        QCOMPARE(resolved.value_or(QString()), expected);
        // value_or above makes nullopt and an empty string look alike. This line tells them apart:
        // "none" must be nullopt.
        QCOMPARE(resolved.has_value(), !expected.isEmpty());
        QCOMPARE(resolveDetails(), logged);
        // Resolving never changes the stored choice, also when its device is missing.
        QCOMPARE(_preferences->getString(u"audio.input.deviceId"_s).value_or(QString()), saved);
        // Resolving only answers with an id; it does not select the input on the engine.
        QVERIFY(_engine->selectedInputs.isEmpty());
    }

    void failingEngineListsNothing()
    {
        // The engine does hold a microphone, so the empty results below come from the failed
        // listing and not from an empty list.
        _engine->devices = deviceList({u"mic|Microphone"_s});
        _engine->failListing = true;
        QVERIFY(testing::waitTask(AudioInputResolver::inputs(_engine)).isEmpty());
        QCOMPARE(testing::waitTask(AudioInputResolver::resolve(_engine, _preferences)), std::nullopt);
        QVERIFY(testing::waitTask(AudioInputResolver::inputs(nullptr)).isEmpty());
    }

    void inputsKeepOrderAndLabels()
    {
        _engine->devices =
            deviceList({u"b|Second"_s, u"|Nameless"_s, u"spk|Speakers|audiooutput"_s, u"a|First"_s});
        // The two entries left keep the engine's order, Second before First, without sorting. The
        // one with an empty id and the speakers are gone.
        const QList<AudioDevice> expected{{u"b"_s, u"Second"_s}, {u"a"_s, u"First"_s}};
        QCOMPARE(testing::waitTask(AudioInputResolver::inputs(_engine)), expected);
    }

    void defaultEntryIsNamedInTheAppLanguage()
    {
        _engine->devices =
            deviceList({u"default|Default"_s, u"default|Default|audiooutput"_s, u"mic|Default mic"_s});
        // The language is shared by the whole process, and a failing QCOMPARE returns early. The
        // guard reads the language before it is changed below and puts it back on every way out.
        const auto restore = qScopeGuard([language = L10n::language()] { L10n::setLanguage(language); });
        L10n::setLanguage(AppLanguage::arabic);
        // Only the entry whose id is "default" gets a translated label. "Default mic" keeps the
        // engine's text although it starts with the same word.
        const QList<AudioDevice> arabic{{u"default"_s, u"الافتراضي"_s}, {u"mic"_s, u"Default mic"_s}};
        QCOMPARE(testing::waitTask(AudioInputResolver::inputs(_engine)), arabic);
        // The default rule goes by the id, whatever the label says.
        QCOMPARE(testing::waitTask(AudioInputResolver::resolve(_engine, _preferences)).value_or(QString()),
                 u"default"_s);
        // The engine's list stays the same, so the label has to follow the language in force when
        // the inputs are listed.
        L10n::setLanguage(AppLanguage::english);
        const QList<AudioDevice> english{{u"default"_s, u"Default"_s}, {u"mic"_s, u"Default mic"_s}};
        QCOMPARE(testing::waitTask(AudioInputResolver::inputs(_engine)), english);
    }

    void savedChoiceSurvivesReopenAndEmptyForgets()
    {
        AudioInputResolver::saveDeviceId(_preferences, u"usb"_s);
        // Written through: a store opened on the same file afterwards sees it.
        const auto reopened = std::make_shared<PreferenceStore>(_preferences->filePath());
        QCOMPARE(AudioInputResolver::savedDeviceId(reopened), std::optional<QString>(u"usb"_s));

        AudioInputResolver::saveDeviceId(_preferences, QString());
        // Saving an empty id removes the key instead of storing an empty text.
        QVERIFY(!_preferences->contains(u"audio.input.deviceId"_s));
        QCOMPARE(AudioInputResolver::savedDeviceId(_preferences), std::nullopt);

        // Saved again first, so that the nullopt below has a key to remove.
        AudioInputResolver::saveDeviceId(_preferences, u"usb"_s);
        AudioInputResolver::saveDeviceId(_preferences, std::nullopt);
        QVERIFY(!_preferences->contains(u"audio.input.deviceId"_s));

        // A stored empty text reads as no choice; a missing store reads as none and ignores writes.
        _preferences->setString(u"audio.input.deviceId"_s, QString());
        QCOMPARE(AudioInputResolver::savedDeviceId(_preferences), std::nullopt);
        QCOMPARE(AudioInputResolver::savedDeviceId(nullptr), std::nullopt);
        AudioInputResolver::saveDeviceId(nullptr, u"usb"_s);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::TstAudioInputResolver)
#include "tst_audio_input_resolver.moc"
