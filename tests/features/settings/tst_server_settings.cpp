#include "session/settings_providers.h"

#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "features/auth/app_session.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/realtime/settings_realtime_sync.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QStringList kPaths{u"/api/general-settings"_s,  u"/api/security-settings"_s,
                         u"/api/meeting-settings"_s,  u"/api/resolution-settings"_s,
                         u"/api/document-settings"_s, u"/api/review-room-settings"_s};

QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

template <class T> T valueOf(ProviderContainer& container, const FutureProvider<T>& provider)
{
    AppSession::waitUntil([&] { return !container.read(provider).isLoading(); });
    return container.read(provider).value();
}

} // namespace

// The organisation's settings: how each group reads, what a failed read gives, the feature switches
// and the reload on the hub's "SettingsChanged".
class ServerSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generalSettings_data();
    void generalSettings();
    void securitySettings_data();
    void securitySettings();
    void textSettings_data();
    void textSettings();
    void failedReadsGiveDefaults_data();
    void failedReadsGiveDefaults();
    void generalReadIsLogged();
    void featureSwitches();
    void settingsChangedReloadsTheSixGroups();
};

void ServerSettingsTest::generalSettings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("quickMeeting");
    QTest::addColumn<qint64>("timeout");
    QTest::addColumn<QStringList>("kept"); // name=on|off
    QTest::newRow("defaults") << "{}"_ba << true << qint64(30) << QStringList();
    QTest::newRow("timeout as whole-number text")
        << R"({"mobileSessionTimeoutMinutes":" 45 "})"_ba << true << qint64(45) << QStringList();
    QTest::newRow("timeout as a word")
        << R"({"mobileSessionTimeoutMinutes":"soon"})"_ba << true << qint64(30) << QStringList();
    QTest::newRow("timeout as a real number")
        << R"({"mobileSessionTimeoutMinutes":12.9})"_ba << true << qint64(12) << QStringList();
    QTest::newRow("quick meeting only from a flag")
        << R"({"enableQuickMeeting":"false"})"_ba << true << qint64(30) << QStringList();
    QTest::newRow("quick meeting off")
        << R"({"enableQuickMeeting":false})"_ba << false << qint64(30) << QStringList();
    QTest::newRow("switches: only flags are kept")
        << R"({"mobileFeatures":{"live.chat":false,"pack.search":"false","help":true,"calls":0}})"_ba << true
        << qint64(30) << QStringList{u"help=on"_s, u"live.chat=off"_s};
    QTest::newRow("switches not an object")
        << R"({"mobileFeatures":["live.chat"]})"_ba << true << qint64(30) << QStringList();
}

void ServerSettingsTest::generalSettings()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, quickMeeting);
    QFETCH(qint64, timeout);
    QFETCH(QStringList, kept);
    const GeneralSettings s = GeneralSettings::fromJson(parse(json));
    QCOMPARE(s.enableQuickMeeting, quickMeeting);
    QCOMPARE(s.mobileSessionTimeoutMinutes, timeout);
    QStringList read;
    for (auto it = s.mobileFeatures.begin(); it != s.mobileFeatures.end(); ++it)
        read << it.key() + (it.value() ? u"=on"_s : u"=off"_s);
    QCOMPARE(read, kept);
    QVERIFY(s.feature(u"pack.search"_s));
    QVERIFY(s.feature(u"never.sent"_s));
}

void ServerSettingsTest::securitySettings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("minPasswordLength");
    QTest::addColumn<qint64>("retentionDays");
    QTest::addColumn<bool>("biometrics");
    QTest::addColumn<bool>("deleteOnSignOut");
    QTest::newRow("defaults") << "{}"_ba << qint64(8) << qint64(0) << true << false;
    QTest::newRow("numeric text is not a number")
        << R"({"minPasswordLength":"12"})"_ba << qint64(8) << qint64(0) << true << false;
    QTest::newRow("numbers and flags")
        << R"({"minPasswordLength":12,"autoDeleteOfflineDataDays":30.7,"enableBiometricAuthentication":false,"autoDeleteLocalDataOnSignOut":true})"_ba
        << qint64(12) << qint64(30) << false << true;
    QTest::newRow("flag as text") << R"({"enableBiometricAuthentication":"false"})"_ba << qint64(8)
                                  << qint64(0) << true << false;
}

void ServerSettingsTest::securitySettings()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, minPasswordLength);
    QFETCH(qint64, retentionDays);
    QFETCH(bool, biometrics);
    QFETCH(bool, deleteOnSignOut);
    const SecuritySettings s = SecuritySettings::fromJson(parse(json));
    QCOMPARE(s.minPasswordLength, minPasswordLength);
    QCOMPARE(s.autoDeleteOfflineDataDays, retentionDays);
    QCOMPARE(s.enableBiometricAuthentication, biometrics);
    QCOMPARE(s.autoDeleteLocalDataOnSignOut, deleteOnSignOut);
    QCOMPARE(s.minLetters, 1);
    QCOMPARE(s.minDigits, 1);
    QVERIFY(s.enableRootDetection);
    QVERIFY(!s.enableScreenOverlayDetection);
}

void ServerSettingsTest::textSettings_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("laser");
    QTest::addColumn<QString>("annotations");
    QTest::addColumn<bool>("abstain");
    QTest::newRow("defaults") << "{}"_ba << u"Anyone"_s << u"Shared"_s << true;
    QTest::newRow("blank text gives the default")
        << R"({"laserPointer":"   ","defaultAnnotationMode":""})"_ba << u"Anyone"_s << u"Shared"_s << true;
    QTest::newRow("text kept untrimmed")
        << R"({"laserPointer":" PresenterOnly","defaultAnnotationMode":"Private"})"_ba << u" PresenterOnly"_s
        << u"Private"_s << true;
    QTest::newRow("not a text") << R"({"laserPointer":1,"enableAbstainVoteOption":false})"_ba << u"Anyone"_s
                                << u"Shared"_s << false;
}

void ServerSettingsTest::textSettings()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, laser);
    QFETCH(QString, annotations);
    QFETCH(bool, abstain);
    QCOMPARE(MeetingSettings::fromJson(parse(json)).laserPointer, laser);
    const ResolutionSettings r = ResolutionSettings::fromJson(parse(json));
    QCOMPARE(r.defaultAnnotationMode, annotations);
    QCOMPARE(r.enableAbstainVoteOption, abstain);
    QVERIFY(r.allowVotersToChangeVotesBeforeEnd);
    QVERIFY(!r.requireVoteNoteOnNo);
}

void ServerSettingsTest::failedReadsGiveDefaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("meeting 404") << u"/api/meeting-settings"_s << 404
                                 << u"Failed to load meeting settings (404)."_s;
    QTest::newRow("review room 400") << u"/api/review-room-settings"_s << 400
                                     << u"Failed to load review room settings (400)."_s;
    QTest::newRow("security 200 without an object")
        << u"/api/security-settings"_s << 200 << u"Failed to load security settings (200)."_s;
}

void ServerSettingsTest::failedReadsGiveDefaults()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, message);
    SessionHarness h;
    h.server->route("GET", path, [&](const RecordedRequest&) {
        return TestResponse::bytes("[]", "application/json", status);
    });
    const auto client = h.client();
    QString failure;
    try {
        if (path == "/api/meeting-settings"_L1)
            waitTask(MeetingSettingsRepository(client).get());
        else if (path == "/api/security-settings"_L1)
            waitTask(SecuritySettingsRepository(client).get());
        else
            waitTask(ReviewRoomSettingsRepository(client).get());
    } catch (const ServerRefusal& e) {
        failure = e.text();
    }
    QCOMPARE(failure, message);

    AppSession app(h);
    QCOMPARE(valueOf(app.container, meetingSettingsProvider).laserPointer, u"Anyone"_s);
    QCOMPARE(valueOf(app.container, securitySettingsProvider), SecuritySettings{});
    QVERIFY(!app.container.read(securitySettingsProvider).hasError());
    QCOMPARE(app.container.read(effectiveSecuritySettingsProvider), SecuritySettings{});
}

void ServerSettingsTest::generalReadIsLogged()
{
    SessionHarness h;
    h.server->routeJson(
        "GET", u"/api/general-settings"_s,
        parse(R"({"mobileFeatures":{"pack.search":"no","live.chat":false,"calls":false,"help":true}})"));
    DiagLog::instance().clear();
    waitTask(GeneralSettingsRepository(h.client()).get());
    QVERIFY2(DiagLog::instance().dump().contains(
                 "[settings]  general  mobileFeatures field=true count=3 off=[calls,live.chat]"_L1),
             qPrintable(DiagLog::instance().dump()));

    h.server->routeJson("GET", u"/api/general-settings"_s, QJsonObject{});
    waitTask(GeneralSettingsRepository(h.client()).get());
    QVERIFY(DiagLog::instance().dump().contains("mobileFeatures field=false count=0 off=[]"_L1));
}

void ServerSettingsTest::featureSwitches()
{
    SessionHarness h;
    h.server->routeJson("GET", u"/api/general-settings"_s,
                        parse(R"({"mobileFeatures":{"live.chat":false,"pack.search":"false"}})"));
    h.server->setFault("GET", u"/api/general-settings"_s,
                       RouteFault::delayed(std::chrono::milliseconds(300)));
    h.server->routeJson("GET", u"/api/security-settings"_s,
                        parse(R"({"enableBiometricAuthentication":false})"));
    AppSession app(h);

    // While the general settings load, every switch is on.
    QVERIFY(app.container.read(mobileFeatureProvider(u"live.chat"_s)));
    QStringList seen;
    auto watch = app.container.listen(mobileFeatureProvider(u"live.chat"_s),
                                      [&](bool on) { seen << (on ? u"on"_s : u"off"_s); });
    QVERIFY(AppSession::waitUntil([&] { return !seen.isEmpty(); }));
    QCOMPARE(seen, QStringList{u"off"_s});
    QVERIFY(app.container.read(mobileFeatureProvider(u"pack.search"_s)));
    QVERIFY(app.container.read(mobileFeatureProvider(u"live.pip"_s)));

    QVERIFY(app.container.read(orgAllowsBiometricProvider)); // defaults while loading
    auto security = app.container.listen(securitySettingsProvider, [](const auto&) {});
    QVERIFY(AppSession::waitUntil([&] { return !app.container.read(orgAllowsBiometricProvider); }));
}

void ServerSettingsTest::settingsChangedReloadsTheSixGroups()
{
    SessionHarness h;
    h.fake->values.insert(u"access_token"_s, u"tok-1"_s);
    HubServer& hub = h.server->hub(QString::fromLatin1(MeetingRealtimeService::kHubPath));
    hub.setAcceptedTokens({u"tok-1"_s});
    for (const QString& path : kPaths)
        h.server->routeJson("GET", path, QJsonObject{});
    AppSession app(h);
    app.restored();
    auto sync = app.container.listen(settingsRealtimeSyncProvider, [](int) {});
    std::vector<std::unique_ptr<ProviderSubscription>> watching;
    watching.push_back(app.container.listen(generalSettingsProvider, [](const auto&) {}));
    watching.push_back(app.container.listen(securitySettingsProvider, [](const auto&) {}));
    watching.push_back(app.container.listen(meetingSettingsProvider, [](const auto&) {}));
    watching.push_back(app.container.listen(resolutionSettingsProvider, [](const auto&) {}));
    watching.push_back(app.container.listen(documentSettingsProvider, [](const auto&) {}));
    watching.push_back(app.container.listen(reviewRoomSettingsProvider, [](const auto&) {}));
    const auto reads = [&] {
        QList<int> counts;
        for (const QString& path : kPaths)
            counts << h.server->requests("GET", path).size();
        return counts;
    };
    QVERIFY(AppSession::waitUntil([&] { return reads() == QList<int>(6, 1) && hub.connectionCount() == 1; }));

    // A notice that is not about the settings reloads nothing.
    hub.sendToAll(u"DeviceCommand"_s, {QJsonObject{{u"action"_s, u"noop"_s}}});
    QTest::qWait(100);
    QCOMPARE(reads(), QList<int>(6, 1));

    hub.sendToAll(u"SettingsChanged"_s, {});
    QVERIFY(AppSession::waitUntil([&] { return reads() == QList<int>(6, 2); }));
    // Two notices in quick succession reload each group at most twice.
    hub.sendToAll(u"SettingsChanged"_s, {});
    hub.sendToAll(u"SettingsChanged"_s, {});
    QVERIFY(
        AppSession::waitUntil([&] { return std::ranges::all_of(reads(), [](int n) { return n >= 3; }); }));
    QTest::qWait(100);
    QVERIFY(std::ranges::all_of(reads(), [](int n) { return n <= 4; }));
}

QTEST_GUILESS_MAIN(ServerSettingsTest)
#include "tst_server_settings.moc"
