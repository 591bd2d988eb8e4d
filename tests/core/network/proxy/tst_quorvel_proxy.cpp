/*
 * Checks how the proxy settings are applied, stored and published. The network tests put a
 * recording TestProxy in front of a TestOrgServer and compare what each of them saw, which tells a
 * proxied request from a direct one. The storage tests run saveTo and loadFrom on a preference
 * file and a fake keyring. The current settings are shared by the whole process, so they are set
 * before a client is made and cleared after each test.
 */
#include "core/diag/diag_log.h"
#include "test_proxy.h"

#include "core/config/shared_preferences_provider.h"
#include "core/device/device_identity_provider.h"
#include "core/network/http/http_client.h"
#include "core/network/proxy_config_provider.h"
#include "core/network/proxy_probe.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/secure_store_provider.h"
#include "org_server/test_org_server.h"
#include "session/offline_controller_provider.h"
#include "support/fake_secure_store.h"
#include "support/task_wait.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The host is padded with spaces on purpose: each test that reaches the proxy with this config
// also shows that the host is trimmed before use.
ProxyConfig through(const TestProxy& proxy, QString user = {}, QString password = {})
{
    return {.enabled = true,
            .host = QStringLiteral(" 127.0.0.1 "),
            .port = proxy.port(),
            .user = user,
            .password = password};
}

// Builds the expected header value apart from TestProxy, so a check against it does not lean on
// the proxy's own comparison.
QByteArray basic(const QByteArray& user, const QByteArray& password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

} // namespace

class QuorvelProxyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test, so the clients and sockets of all tests are made with the
    // overrides in place.
    void initTestCase() { QuorvelHttpOverrides::install(std::make_shared<QuorvelHttpOverrides>()); }
    void init();
    // Without this a test that leaves a proxy set would send the next test's requests to a
    // TestProxy that init() has already replaced.
    void cleanup() { QuorvelProxy::setCurrent({}); }

    void activeProxySeesEveryRequest();
    void inactiveSettingsGoDirect_data();
    void inactiveSettingsGoDirect();
    void credentialsAnswerTheProxy();
    void blankUserSendsNoCredentials();
    void clientKeepsTheSettingsItWasMadeWith();
    void webSocketsTunnelThroughTheProxy();
    void saveWritesPreferencesAndKeyring();
    void loadMovesAnOldPasswordIntoTheKeyring();
    void loadKeepsGoingWhenTheKeyringFails();
    void loadWithoutAProxyUserLeavesTheKeyringAlone();
    void probeUsesTheFormsProxy();
    void providersShareOneStoreAndPublishChanges();

private:
    // The client is made inside the call and so takes the settings current at that moment; set
    // them first. The path is taken by value because the coroutine frame has to keep it across the
    // wait.
    QCoro::Task<HttpResponse> getThroughFactory(QString path)
    {
        HttpClientOptions options;
        options.baseUrl = _server->baseUrl();
        co_return co_await HttpClient::create(options)->get(path);
    }

    std::unique_ptr<TestOrgServer> _server;
    std::unique_ptr<TestProxy> _proxy;
    // One folder serves all tests, so each storage test uses a file name of its own and finds no
    // keys left by another.
    QTemporaryDir _folder;
};

// Runs before each test and each data row, so the request lists of server and proxy start empty
// and the exact counts below hold.
void QuorvelProxyTest::init()
{
    _server = std::make_unique<TestOrgServer>();
    _server->routeJson("GET", "/api/ping", QJsonObject{{"pong", true}});
    _proxy = std::make_unique<TestProxy>();
}

void QuorvelProxyTest::activeProxySeesEveryRequest()
{
    QuorvelProxy::setCurrent(through(*_proxy));
    const HttpResponse r = waitTask(getThroughFactory(QStringLiteral("/api/ping")));
    QCOMPARE(r.data.toObject().value("pong").toBool(), true);
    QCOMPARE(_proxy->seen().size(), 1);
    // The request line carries the whole URL, the form a client uses towards a proxy; a direct
    // request would name just the path. The count on the server then shows that the proxy passed
    // it on once.
    QCOMPARE(_proxy->seen().first().requestLine,
             "GET " + _server->url(QStringLiteral("/api/ping")).toString().toLatin1() + " HTTP/1.1");
    QCOMPARE(_server->requests("GET", "/api/ping").size(), 1);
}

// Each row breaks one of the three conditions for an active proxy and keeps the other two, so a
// row that fails names the condition that is not honoured. The blank host is three spaces, which
// has to count as empty.
void QuorvelProxyTest::inactiveSettingsGoDirect_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("withPort");
    QTest::newRow("switched off") << false << "127.0.0.1" << true;
    QTest::newRow("blank host") << true << "   " << true;
    QTest::newRow("no port") << true << "127.0.0.1" << false;
}

void QuorvelProxyTest::inactiveSettingsGoDirect()
{
    QFETCH(bool, enabled);
    QFETCH(QString, host);
    QFETCH(bool, withPort);
    QuorvelProxy::setCurrent({.enabled = enabled,
                              .host = host,
                              .port = withPort ? _proxy->port() : 0,
                              .user = {},
                              .password = {}});
    // A 200 with nothing recorded by the proxy means that the request went straight to the server.
    QCOMPARE(waitTask(getThroughFactory(QStringLiteral("/api/ping"))).status, 200);
    QVERIFY(_proxy->seen().isEmpty());
}

void QuorvelProxyTest::credentialsAnswerTheProxy()
{
    // The user name is trimmed; the password goes exactly as typed.
    _proxy->requireCredentials("board-user", "  p@ss word");
    QuorvelProxy::setCurrent(through(*_proxy, QStringLiteral(" board-user "), QStringLiteral("  p@ss word")));
    QCOMPARE(waitTask(getThroughFactory(QStringLiteral("/api/ping"))).status, 200);
    // The last record is compared, not the first: a client may ask without credentials, get the
    // 407 and repeat the request, and the proxy records both.
    QCOMPARE(_proxy->seen().last().proxyAuthorization, basic("board-user", "  p@ss word"));
}

void QuorvelProxyTest::blankUserSendsNoCredentials()
{
    _proxy->requireCredentials("board-user", "secret");
    // A user of spaces counts as no user, and then the password must not be sent either, although
    // one is set.
    QuorvelProxy::setCurrent(through(*_proxy, QStringLiteral("   "), QStringLiteral("secret")));
    try {
        waitTask(getThroughFactory(QStringLiteral("/api/ping")));
        QFAIL("The proxy let an unauthenticated request through");
    } catch (const HttpClientException& e) {
        // The proxy's refusal surfaces as a connection error, not as a response with status 407.
        QCOMPARE(e.kind(), HttpErrorKind::connectionError);
    }
    // Checks each attempt the proxy recorded, so a retry that added credentials would be noticed
    // as well.
    for (const TestProxy::Seen& seen : _proxy->seen())
        QVERIFY(seen.proxyAuthorization.isEmpty());
}

void QuorvelProxyTest::clientKeepsTheSettingsItWasMadeWith()
{
    HttpClientOptions options;
    options.baseUrl = _server->baseUrl();
    // Made while no proxy is set. Changing the settings afterwards must leave this client direct,
    // while the one made after the change goes through the proxy.
    auto direct = HttpClient::create(options);
    QuorvelProxy::setCurrent(through(*_proxy));
    auto proxied = HttpClient::create(options);
    waitTask(direct->get(QStringLiteral("/api/ping")));
    QVERIFY(_proxy->seen().isEmpty());
    waitTask(proxied->get(QStringLiteral("/api/ping")));
    QCOMPARE(_proxy->seen().size(), 1);
}

void QuorvelProxyTest::webSocketsTunnelThroughTheProxy()
{
    QuorvelProxy::setCurrent(through(*_proxy));
    _server->hub(QStringLiteral("/hubs/test"));
    std::unique_ptr<QWebSocket> socket(createWebSocket());
    QUrl url = _server->url(QStringLiteral("/hubs/test"));
    url.setScheme(QStringLiteral("ws"));
    socket->open(url);
    // The proxy records the CONNECT as soon as its head is complete, so the test need not wait for
    // the WebSocket itself to open.
    QTRY_VERIFY(!_proxy->seen().isEmpty());
    QCOMPARE(_proxy->seen().first().requestLine,
             QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(_server->port()).toLatin1());
}

void QuorvelProxyTest::saveWritesPreferencesAndKeyring()
{
    PreferenceStore preferences(_folder.path() + "/save.ini");
    FakeSecureStore secure;
    // Switched off but filled in: the other fields have to be stored and loaded all the same.
    // Host, user and password carry outer spaces to show which are trimmed; the password keeps its
    // own.
    const ProxyConfig config{.enabled = false,
                             .host = QStringLiteral("  proxy.northwind.example "),
                             .port = 8080,
                             .user = QStringLiteral(" ops "),
                             .password = QStringLiteral(" pw ")};
    waitTask(QuorvelProxy::saveTo(preferences, config, secure.store));
    QCOMPARE(preferences.getBool("proxy_enabled"), false);
    QCOMPARE(preferences.getString("proxy_host"), QStringLiteral("proxy.northwind.example"));
    QCOMPARE(preferences.getInt("proxy_port"), 8080);
    QCOMPARE(preferences.getString("proxy_user"), QStringLiteral("ops"));
    // The password goes to the keyring alone, under the key that older preference files used for
    // it.
    QVERIFY(!preferences.contains("proxy_pass"));
    QCOMPARE(secure.storage->values.value("proxy_pass"), QStringLiteral(" pw "));
    QCOMPARE(QuorvelProxy::current(), config);

    // Cleared first, so that the last check shows the load itself setting the current config and
    // not the save before it.
    QuorvelProxy::setCurrent({});
    const ProxyConfig loaded = waitTask(QuorvelProxy::loadFrom(preferences, secure.store));
    QCOMPARE(loaded.host, QStringLiteral("proxy.northwind.example"));
    QCOMPARE(loaded.port, 8080);
    QCOMPARE(loaded.user, QStringLiteral("ops"));
    QCOMPARE(loaded.password, QStringLiteral(" pw "));
    QCOMPARE(QuorvelProxy::current(), loaded);
}

void QuorvelProxyTest::loadMovesAnOldPasswordIntoTheKeyring()
{
    // The state an older setup leaves: the password sits in the preferences, the keyring is empty
    // and no proxy user is stored. The load has to return the password, write it to the keyring
    // and then remove the preference copy.
    PreferenceStore preferences(_folder.path() + "/old.ini");
    preferences.setBool("proxy_enabled", true);
    preferences.setString("proxy_host", "proxy.example");
    preferences.setInt("proxy_port", 3128);
    preferences.setString("proxy_pass", "left-behind");
    FakeSecureStore secure;
    const ProxyConfig loaded = waitTask(QuorvelProxy::loadFrom(preferences, secure.store));
    QCOMPARE(loaded.password, QStringLiteral("left-behind"));
    QCOMPARE(secure.storage->values.value("proxy_pass"), QStringLiteral("left-behind"));
    QVERIFY(!preferences.contains("proxy_pass"));

    // A password already in the keyring wins; the preference copy is still removed.
    preferences.setString("proxy_pass", "stale");
    QCOMPARE(waitTask(QuorvelProxy::loadFrom(preferences, secure.store)).password,
             QStringLiteral("left-behind"));
    QVERIFY(!preferences.contains("proxy_pass"));
}

void QuorvelProxyTest::loadKeepsGoingWhenTheKeyringFails()
{
    PreferenceStore preferences(_folder.path() + "/failing.ini");
    preferences.setBool("proxy_enabled", true);
    preferences.setString("proxy_host", "proxy.example");
    preferences.setInt("proxy_port", 3128);
    preferences.setString("proxy_pass", "not-moved-yet");
    FakeSecureStore secure;
    secure.storage->failEverything = true;
    const ProxyConfig loaded = waitTask(QuorvelProxy::loadFrom(preferences, secure.store));
    // The failing keyring does not fail the load: the config is active and carries the password
    // from the preferences, which remains the one copy.
    QVERIFY(loaded.isActive());
    QCOMPARE(loaded.password, QStringLiteral("not-moved-yet"));
    QVERIFY(preferences.contains("proxy_pass")); // tried again at the next start
}

void QuorvelProxyTest::loadWithoutAProxyUserLeavesTheKeyringAlone()
{
    // Start-up waits for this load: without a proxy user the password serves nothing, so the keyring
    // (slow or locked on some desktops) is not asked. A failing keyring shows whether it was.
    PreferenceStore preferences(_folder.path() + "/nouser.ini");
    preferences.setBool("proxy_enabled", true);
    preferences.setString("proxy_host", "proxy.example");
    preferences.setInt("proxy_port", 3128);
    FakeSecureStore secure;
    secure.storage->failEverything = true;
    // The log is one instance for the whole process, and the failing keyring of an earlier test
    // may have written the same line.
    DiagLog::instance().clear();
    const ProxyConfig loaded = waitTask(QuorvelProxy::loadFrom(preferences, secure.store));
    QVERIFY(loaded.isActive());
    QVERIFY(!DiagLog::instance().dump().contains(QStringLiteral("password.FAIL")));

    // The counter-check: with a user set, the same failing keyring does leave its line, so the
    // missing line above means that the keyring was not asked.
    preferences.setString("proxy_user", "ops");
    waitTask(QuorvelProxy::loadFrom(preferences, secure.store));
    QVERIFY(DiagLog::instance().dump().contains(QStringLiteral("password.FAIL")));
}

void QuorvelProxyTest::probeUsesTheFormsProxy()
{
    // Saved: direct. The form's proxy is what the probe goes through.
    QCOMPARE(waitTask(probeProxy(through(*_proxy), _server->baseUrl())), std::nullopt);
    QCOMPARE(_proxy->seen().size(), 1);

    // A port out of range reaches no proxy.
    ProxyConfig wrongPort = through(*_proxy);
    // Above 65535, the highest port. Cut to 16 bits it would become 4464, so the probe has to
    // refuse it instead of narrowing it.
    wrongPort.port = 70000;
    const std::optional<QString> failure = waitTask(probeProxy(wrongPort, _server->baseUrl()));
    QVERIFY(failure.has_value());
    QVERIFY2(failure->startsWith(QStringLiteral("Could not reach the server: ")), qPrintable(*failure));

    // Saved active proxy, form switched off: the factory still applies the saved one.
    QuorvelProxy::setCurrent(through(*_proxy));
    ProxyConfig off = through(*_proxy);
    off.enabled = false;
    QCOMPARE(waitTask(probeProxy(off, _server->baseUrl())), std::nullopt);
    // One request from the first probe, none from the one with the bad port, and one from this
    // probe through the saved proxy.
    QCOMPARE(_proxy->seen().size(), 2);
}

void QuorvelProxyTest::providersShareOneStoreAndPublishChanges()
{
    auto preferences = std::make_shared<PreferenceStore>(_folder.path() + "/providers.ini");
    FakeSecureStore secure;
    // Both stores are replaced, so the providers work on the test's file and the fake keyring
    // instead of the user's own.
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                 secureStoreProvider.overrideWithValue(secure.store)});

    // The proxy settings: loaded ones first, a save publishes the new ones.
    QuorvelProxy::setCurrent(through(*_proxy));
    QCOMPARE(container.read(proxyConfigProvider), through(*_proxy));
    QList<ProxyConfig> published;
    auto subscription = container.listen(proxyConfigProvider, [&](const ProxyConfig& c) { published << c; });
    const ProxyConfig saved{.enabled = true,
                            .host = QStringLiteral("proxy.example"),
                            .port = 3128,
                            .user = QStringLiteral("ops"),
                            .password = QStringLiteral("pw")};
    waitTask(container.read(proxyConfigProvider.notifier).save(saved));
    // Exactly one entry: subscribing does not report the value already there, and one save
    // publishes once.
    QCOMPARE(published, QList<ProxyConfig>{saved});
    QCOMPARE(QuorvelProxy::current(), saved);
    QCOMPARE(secure.storage->values.value("proxy_pass"), QStringLiteral("pw"));
    QCOMPARE(preferences->getInt("proxy_port"), 3128);

    // The device identity keeps its fingerprint in the same store.
    const QString fingerprint = waitTask(container.read(deviceIdentityProvider)->fingerprint());
    // The same fake keyring that received the proxy password also holds the fingerprint, which
    // shows that both providers use the overridden store.
    QCOMPARE(secure.storage->values.value("device_fingerprint"), fingerprint);

    // The offline status follows the controller.
    QCOMPARE(container.read(offlineControllerProvider).isOnline, true);
    container.read(offlineControllerProvider.notifier).controller().markOffline();
    // Read without waiting: the provider's state has changed by the time markOffline() returns.
    QCOMPARE(container.read(offlineControllerProvider).isOnline, false);
}

// Supplies a main with an application object but no GUI, which the sockets and coroutines need for
// their event loop.
QTEST_GUILESS_MAIN(QuorvelProxyTest)
#include "tst_quorvel_proxy.moc"
