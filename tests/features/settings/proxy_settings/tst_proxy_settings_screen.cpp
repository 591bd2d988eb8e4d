/*
 * Drives the proxy settings page with mouse clicks and key presses, against a local proxy and a
 * local organisation server, and checks what is stored, what is sent and what the page shows while
 * work is running. A test builds a Harness, fills in the fields, presses one of the two buttons
 * and waits for the outcome. Testing sends a request to the root of the server and stores nothing;
 * saving writes the preferences and the keyring, then makes the settings current and closes the
 * page. A gate in the keyring and a route that does not answer can stop either one halfway.
 */
#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/l10n/l10n.h"
#include "core/network/proxy/test_proxy.h"
#include "core/network/proxy_config_provider.h"
#include "core/network/quorvel_http_overrides.h"
#include "core/network/quorvel_proxy.h"
#include "core/platform/error_hooks.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/progress_spinner.h"
#include "features/settings/ui/proxy_settings_screen.h"
#include "org_server/test_org_server.h"
#include "support/accessibility_check.h"
#include "support/fake_secure_store.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Lets a ProxyConfig be a column of a test table. The macro has to stand outside any namespace and
// before the first use of the type there.
Q_DECLARE_METATYPE(quorvel::ProxyConfig)

namespace quorvel {

namespace {

// These are the English texts, so they hold only while the language is English; pictures() brings
// its own Arabic ones.
const QString kInvalid = u"Enter a valid proxy host and port."_s;
const QString kSaved = u"Proxy settings saved."_s;
const QString kReached = u"Reached the server successfully."_s;
const QString kUnreachable =
    u"Could not reach the server: Unable to reach the server. Check your connection and try again."_s;

// Holds the keyring's writes until opened, so a test can look at the page while a save runs.
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so tests that do not touch the gate get plain writes.
    bool closed = false;
    // The flag is cleared before the signal. A write resumed by the signal may be followed at once
    // by another, and that one would find the gate closed and wait for a signal that has already
    // been sent.
    void open()
    {
        closed = false;
        emit opened();
    }
signals:
    void opened();
};

// The fake keyring with a gate in front of its writes. It does not own the gate, which has to live
// for as long as a write can be waiting.
class GatedSecureStorage : public testing::FakeSecureStorage {
public:
    explicit GatedSecureStorage(Gate* gate) : _gate(gate) {}

    // Counts writes that met a closed gate and is not lowered when they go on. A value of 1 tells
    // a test that the save has got as far as the keyring.
    int held = 0;

    // Key and value are taken by value, because the coroutine can be suspended at the gate and
    // references might no longer be valid when it goes on.
    QCoro::Task<> write(QString key, QString value) override
    {
        if (_gate->closed) {
            ++held;
            co_await qCoro(_gate, &Gate::opened);
        }
        co_await FakeSecureStorage::write(key, value);
    }

private:
    Gate* _gate;
};

// The page on a navigator over a start page, in a window with the bottom-message host, against the
// test organisation server as the current server address.
struct Harness : testing::PageWindow {
    // Members are destroyed from the bottom up, so the scope goes before the keyring, the gate,
    // the preferences and the servers that its providers work with.
    TestOrgServer server;
    testing::TestProxy proxy;
    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences;
    // Declared before the keyring, whose initialiser takes its address.
    Gate gate;
    std::shared_ptr<GatedSecureStorage> keyring = std::make_shared<GatedSecureStorage>(&gate);
    std::unique_ptr<ProviderScope> scope;
    // The stack deletes the page when it is popped. This pointer then turns null, and tests wait
    // for that to know that the page is gone.
    QPointer<ProxySettingsScreen> page;

    // The order matters: the server address and the current proxy are set first, because the page
    // takes its starting values from them when it is built.
    explicit Harness(const ProxyConfig& saved = {})
    {
        // Stored in a temporary folder, so a run neither reads nor changes real settings.
        preferences = std::make_shared<PreferenceStore>(folder.filePath(u"preferences.ini"_s));
        preferences->setString(kApiBaseUrlKey, server.baseUrl().toString());
        QuorvelProxy::setCurrent(saved);
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            secureStoreProvider.overrideWithValue(std::make_shared<SecureStore>(keyring))});
        page = push(new ProxySettingsScreen(*scope));
        showWindow(QSize(520, 860));
    }

    ~Harness()
    {
        // The page goes before the container it reads from.
        closePages();
    }

    // Types a whole proxy address into the page and leaves the switch on. The switch comes first,
    // because the fields take no input while it is off; a test that needs it off turns it off
    // afterwards.
    void fill(const QString& host, const QString& port, const QString& user = {},
              const QString& password = {})
    {
        if (!page->proxySwitch()->isChecked())
            QTest::mouseClick(page->proxySwitch(), Qt::LeftButton);
        // Typed key by key and not set as a text, so the filter of the port field sees each
        // character as it would from a person.
        const auto type = [](QLineEdit* field, const QString& text) {
            field->clear();
            QTest::keyClicks(field, text);
        };
        type(page->hostField(), host);
        type(page->portField(), port);
        type(page->userField(), user);
        type(page->passwordField(), password);
    }

    // Ends a probe held by a route that never answers: the connection closes, and so does the one
    // request the network layer repeats after it.
    void failHangingProbe()
    {
        // The new fault is set before the connections are dropped. In the other order the repeated
        // request could meet the route that does not answer and hang again.
        server.setFault("GET", u"/"_s, RouteFault::dropConnection());
        server.dropAllConnections();
    }

    // Returns the page, or null if the test is still running after 20 seconds, so callers can put
    // it straight into QVERIFY. It relies on the click setting isTesting() at once; otherwise the
    // wait would end before the test had begun.
    ProxySettingsScreen* waitForResult()
    {
        QTest::mouseClick(page->testButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !page->isTesting(); }, 20000))
            return nullptr;
        return page;
    }

    bool labelShown(QPushButton* button) const
    {
        auto* label = button->findChild<KitText*>(u"buttonLabel"_s);
        return label && label->isVisible();
    }

    // A ring that does not exist counts the same as a hidden one, so callers need not know how the
    // button removes it.
    bool ringShown(QPushButton* button) const
    {
        auto* ring = button->findChild<ProgressSpinner*>();
        return ring && ring->isVisible();
    }
};

// The cast is unchecked and relies on the block having an opacity effect set on it.
double fieldsOpacity(ProxySettingsScreen* page)
{
    return static_cast<QGraphicsOpacityEffect*>(page->fieldsBlock()->graphicsEffect())->opacity();
}

} // namespace

class ProxySettingsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once, before the first page is built; later tests change the proxy through
    // QuorvelProxy and leave this alone.
    void initTestCase() { QuorvelHttpOverrides::install(std::make_shared<QuorvelHttpOverrides>()); }

    // These four are shared by the whole process. The hook matters most:
    // failedSaveLeavesThePageSaving() installs one that refers to a local list, which is gone when
    // that test returns.
    void cleanup()
    {
        QuorvelProxy::setCurrent({});
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
        ErrorHooks::setPlatformHook({});
    }

    // Three starting points: nothing saved, where the port field is empty and shows no number; a
    // proxy in use, whose password begins with a blank that must be kept; and one that is switched
    // off but keeps its address.
    void fieldsStartFromTheSettingsInUse_data()
    {
        QTest::addColumn<ProxyConfig>("saved");
        QTest::addColumn<QString>("portText");
        QTest::newRow("nothing saved") << ProxyConfig{} << QString();
        QTest::newRow("active proxy") << ProxyConfig{.enabled = true,
                                                     .host = u"proxy.northwind.example"_s,
                                                     .port = 3128,
                                                     .user = u"ops"_s,
                                                     .password = u" pw"_s}
                                      << u"3128"_s;
        QTest::newRow("switched off, address kept") << ProxyConfig{.enabled = false,
                                                                   .host = u"proxy.northwind.example"_s,
                                                                   .port = 8080,
                                                                   .user = {},
                                                                   .password = {}}
                                                    << u"8080"_s;
    }

    void fieldsStartFromTheSettingsInUse()
    {
        QFETCH(ProxyConfig, saved);
        QFETCH(QString, portText);
        Harness h(saved);
        QCOMPARE(h.page->title(), u"Proxy & connection"_s);
        QCOMPARE(h.page->proxySwitch()->isChecked(), saved.enabled);
        QCOMPARE(h.page->hostField()->text(), saved.host);
        QCOMPARE(h.page->portField()->text(), portText);
        QCOMPARE(h.page->userField()->text(), saved.user);
        QCOMPARE(h.page->passwordField()->text(), saved.password);
        QCOMPARE(h.page->passwordField()->echoMode(), QLineEdit::Password);
        // The fields can be used only if the saved proxy is on, even when they show a kept
        // address.
        QCOMPARE(h.page->fieldsBlock()->isEnabled(), saved.enabled);
        QCOMPARE(h.page->resultText(), QString());
    }

    // Off: the four fields are shown at half strength and take no input; a tap on the switch or its card
    // brings them back.
    void switchGreysOutTheFields()
    {
        Harness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        ProxySettingsScreen* page = h.page;
        QVERIFY(!page->fieldsBlock()->isEnabled());
        QCOMPARE(fieldsOpacity(page), 0.5);
        QTest::keyClicks(page->hostField(), u"typed"_s);
        QCOMPARE(page->hostField()->text(), QString());

        QTest::mouseClick(page->proxySwitch(), Qt::LeftButton);
        QVERIFY(page->fieldsBlock()->isEnabled());
        QCOMPARE(fieldsOpacity(page), 1.0);
        QTest::keyClicks(page->hostField(), u"typed"_s);
        QCOMPARE(page->hostField()->text(), u"typed"_s);

        QWidget* card = page->findChild<QWidget*>(u"proxySwitchCard"_s);
        // The click goes to the card itself, near its top edge, so the card has to pass it on to
        // the switch.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
        QVERIFY(!page->proxySwitch()->isChecked());
        QVERIFY(!page->fieldsBlock()->isEnabled());
        // Switching off disables the fields but does not empty them.
        QCOMPARE(page->hostField()->text(), u"typed"_s);
    }

    // A change of the switch removes the last test's result.
    void switchRemovesTheLastResult()
    {
        Harness h;
        // The switch needs a result to remove, so a test through the real local proxy is run
        // first.
        h.fill(u"127.0.0.1"_s, QString::number(h.proxy.port()));
        QVERIFY(h.waitForResult());
        QCOMPARE(h.page->resultText(), kReached);
        QTest::mouseClick(h.page->proxySwitch(), Qt::LeftButton);
        QCOMPARE(h.page->resultText(), QString());
    }

    void passwordEyeShowsAndHides()
    {
        Harness h;
        h.fill(u"proxy.example"_s, u"8080"_s, u"ops"_s, u"secret"_s);
        QLineEdit* password = h.page->passwordField();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // displayText() is what the field draws, so this checks the masking a person sees and not
        // just the mode.
        QVERIFY(password->displayText() != u"secret"_s);
        h.page->passwordToggle()->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->displayText(), u"secret"_s);
        h.page->passwordToggle()->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void portTakesDigitsOnly()
    {
        Harness h;
        // The letter, the dash and the blank are dropped one by one, and the digits 8, 0, 8, 0
        // remain.
        h.fill(u"proxy.example"_s, u"8a0-8 0"_s);
        QCOMPARE(h.page->portField()->text(), u"8080"_s);
    }

    // The second row saves with the switch off; the typed address must be kept then too, not
    // thrown away.
    void saveWritesTheSettingsAndMakesThemCurrent_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("proxy on") << true;
        QTest::newRow("proxy off, host typed in") << false;
    }

    // Checks the save in each place it should reach: preferences, keyring, the current proxy and
    // the provider.
    void saveWritesTheSettingsAndMakesThemCurrent()
    {
        QFETCH(bool, enabled);
        Harness h;
        // Collects what the provider publishes. The last compare expects a single entry, so the
        // settings have to arrive in one piece and not field by field.
        QList<ProxyConfig> published;
        auto subscription =
            h.scope->container().listen(proxyConfigProvider, [&](const ProxyConfig& c) { published << c; });
        // Blanks around host and user are trimmed and the port field refuses its blank, but a
        // password may really contain blanks, so "  pass word " has to come through unchanged.
        h.fill(u"  proxy.northwind.example "_s, u" 3128"_s, u" ops "_s, u"  pass word "_s);
        // fill() has turned the switch on, so it is turned off after the typing.
        if (!enabled)
            QTest::mouseClick(h.page->proxySwitch(), Qt::LeftButton);
        QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);

        // The page closes when the save is complete, so what follows can be checked without
        // waiting, and the page is no longer used.
        QTRY_COMPARE(h.stack->depth(), 1);
        QCOMPARE(h.message(), kSaved);
        const ProxyConfig expected{.enabled = enabled,
                                   .host = u"proxy.northwind.example"_s,
                                   .port = 3128,
                                   .user = u"ops"_s,
                                   .password = u"  pass word "_s};
        QCOMPARE(h.preferences->getBool(u"proxy_enabled"_s), enabled);
        QCOMPARE(h.preferences->getString(u"proxy_host"_s), u"proxy.northwind.example"_s);
        QCOMPARE(h.preferences->getInt(u"proxy_port"_s), 3128);
        QCOMPARE(h.preferences->getString(u"proxy_user"_s), u"ops"_s);
        // The password belongs in the keyring alone and must not appear in the plain preferences
        // file.
        QVERIFY(!h.preferences->contains(u"proxy_pass"_s));
        QCOMPARE(h.keyring->values.value(u"proxy_pass"_s), u"  pass word "_s);
        QCOMPARE(QuorvelProxy::current(), expected);
        QCOMPARE(h.scope->read(proxyConfigProvider), expected);
        QCOMPARE(published, QList<ProxyConfig>{expected});
    }

    // With the switch on, a blank host or a port that is no number stops both buttons with the same
    // message; nothing is stored and nothing is sent.
    void incompleteProxyIsRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("host of blanks") << u"   "_s << u"8080"_s;
        QTest::newRow("port empty") << u"proxy.example"_s << QString();
        // Zero is a number but not a port to connect to, so it is refused just like an empty
        // field.
        QTest::newRow("port zero") << u"proxy.example"_s << u"0"_s;
    }

    void incompleteProxyIsRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        Harness h;
        h.fill(host, port);
        for (QPushButton* button : {h.page->testButton(), h.page->saveButton()}) {
            // Removes the message of the first button, so the second one has to bring up its own.
            h.messages->hide();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(h.message(), kInvalid);
            QVERIFY(!h.page->isTesting());
            QVERIFY(!h.page->isSaving());
            QVERIFY(button->isEnabled());
        }
        // Gives work started by mistake 50 ms to leave a trace; without the pause the checks below
        // could pass too early.
        QTest::qWait(50);
        QCOMPARE(h.stack->depth(), 2);
        QVERIFY(!h.preferences->contains(u"proxy_enabled"_s));
        QVERIFY(h.keyring->calls.isEmpty());
        QVERIFY(h.proxy.seen().isEmpty());
        QVERIFY(h.server.requests().isEmpty());
        QCOMPARE(h.page->resultText(), QString());
    }

    // The test goes through the typed proxy to the current server address and shows how it ended.
    void connectionTestReportsItsOutcome_data()
    {
        QTest::addColumn<QByteArray>("requiredPassword");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("portOutOfRange");
        QTest::addColumn<bool>("reached");
        QTest::newRow("open proxy") << QByteArray() << QString() << QString() << false << true;
        QTest::newRow("credentials accepted") << " pw"_ba << u"ops"_s << u" pw"_s << false << true;
        QTest::newRow("credentials refused") << " pw"_ba << u"ops"_s << u"pw"_s << false << false;
        QTest::newRow("port 70000") << QByteArray() << QString() << QString() << true << false;
    }

    void connectionTestReportsItsOutcome()
    {
        QFETCH(QByteArray, requiredPassword);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, portOutOfRange);
        QFETCH(bool, reached);
        Harness h;
        // An empty required password stands for a proxy that asks for none.
        if (!requiredPassword.isEmpty())
            h.proxy.requireCredentials("ops", requiredPassword);
        h.fill(u" 127.0.0.1 "_s, portOutOfRange ? u"70000"_s : QString::number(h.proxy.port()), user,
               password);

        QVERIFY(h.waitForResult());
        QCOMPARE(h.page->resultIsSuccess(), reached);
        if (reached) {
            QCOMPARE(h.page->resultText(), kReached);
            QVERIFY(h.server.lastRequest("GET", u"/"_s).method == "GET");
        } else {
            QVERIFY2(h.page->resultText().startsWith(u"Could not reach the server: "_s),
                     qPrintable(h.page->resultText()));
            // A failed test may not go round the proxy: had it reached the server directly, the
            // request would be recorded here.
            QVERIFY(h.server.requests().isEmpty());
        }
        if (!portOutOfRange) {
            QVERIFY(!h.proxy.seen().isEmpty());
            // A proxy gets the full address in the request line, not just the path. The base
            // address has no slash at the end, so one is added for the root.
            QCOMPARE(h.proxy.seen().first().requestLine,
                     u"GET %1/ HTTP/1.1"_s.arg(h.server.baseUrl().toString()).toLatin1());
        }
        QVERIFY(h.page->testButton()->isEnabled());
        // Testing stores nothing.
        QVERIFY(!h.preferences->contains(u"proxy_enabled"_s));
        QCOMPARE(QuorvelProxy::current(), ProxyConfig{});
    }

    // Switched off, the test goes the way new clients would: through the saved proxy.
    void switchedOffTestUsesTheSavedProxy()
    {
        Harness h;
        // Set after the page was built, so the page's own switch stays off and its fields stay
        // empty. The test can only pass if the current proxy is looked up when the button is
        // pressed.
        QuorvelProxy::setCurrent(
            {.enabled = true, .host = u"127.0.0.1"_s, .port = h.proxy.port(), .user = {}, .password = {}});
        QVERIFY(!h.page->proxySwitch()->isChecked());
        QVERIFY(h.waitForResult());
        QCOMPARE(h.page->resultText(), kReached);
        QCOMPARE(h.proxy.seen().size(), 1);
    }

    // Holds a connection test halfway to look at the buttons, then lets it fail and checks that
    // they come back.
    void buttonsWaitWhileATestRuns()
    {
        Harness h;
        h.server.setFault("GET", u"/"_s, RouteFault::neverAnswer());
        QTest::mouseClick(h.page->testButton(), Qt::LeftButton);
        // Once the request has arrived, the test is surely in progress and will stay so, because
        // the route does not answer.
        QVERIFY(h.server.waitForRequest("GET", u"/"_s));
        QVERIFY(h.page->isTesting());
        QVERIFY(!h.page->testButton()->isEnabled());
        QVERIFY(!h.page->saveButton()->isEnabled());
        QVERIFY(h.ringShown(h.page->testButton()));
        QVERIFY(!h.ringShown(h.page->saveButton()));
        // The test button keeps its label next to the ring, while the save button hides its label
        // during a save.
        QVERIFY(h.labelShown(h.page->testButton()));
        QCOMPARE(h.page->testButton()->accessibleName(), u"Test connection"_s);

        h.failHangingProbe();
        QTRY_VERIFY(!h.page->isTesting());
        QCOMPARE(h.page->resultText(), kUnreachable);
        QVERIFY(!h.page->resultIsSuccess());
        QVERIFY(h.page->testButton()->isEnabled());
        QVERIFY(h.page->saveButton()->isEnabled());
        QVERIFY(!h.ringShown(h.page->testButton()));
    }

    // Holds a save at the keyring to look at the page before the settings take effect.
    void buttonsWaitWhileSaving()
    {
        Harness h;
        h.fill(u"proxy.example"_s, u"8080"_s);
        h.gate.closed = true;
        QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
        // The password is empty here and the keyring is written all the same, so the gate catches
        // this save too.
        QTRY_COMPARE(h.keyring->held, 1);
        QVERIFY(h.page->isSaving());
        QVERIFY(!h.page->saveButton()->isEnabled());
        QVERIFY(!h.page->testButton()->isEnabled());
        QVERIFY(h.ringShown(h.page->saveButton()));
        QVERIFY(!h.labelShown(h.page->saveButton()));
        QCOMPARE(h.stack->depth(), 2);
        // The new proxy becomes current only after the keyring has finished, so a save that stops
        // halfway does not change the connection.
        QCOMPARE(QuorvelProxy::current(), ProxyConfig{});

        h.gate.open();
        QTRY_COMPARE(h.stack->depth(), 1);
        QCOMPARE(h.message(), kSaved);
        QCOMPARE(QuorvelProxy::current().host, u"proxy.example"_s);
    }

    // A failed save is an uncaught error: the page stays open, still saving.
    void failedSaveLeavesThePageSaving()
    {
        // Declared before the harness, so it still exists for an error that is reported while the
        // page closes.
        QList<QString> uncaught;
        ErrorHooks::setPlatformHook([&](std::exception_ptr error, const QString&) {
            uncaught << ErrorHooks::describe(error);
            return true;
        });
        Harness h;
        h.keyring->failingKeys.insert(u"proxy_pass"_s);
        h.fill(u"proxy.example"_s, u"8080"_s, QString(), u"secret"_s);
        QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(uncaught.size(), 1);
        QVERIFY2(uncaught.first().contains(u"proxy_pass"_s), qPrintable(uncaught.first()));
        // The report may name the key that failed, but not the password that was being written.
        QVERIFY(!uncaught.first().contains(u"secret"_s));
        QCOMPARE(h.stack->depth(), 2);
        QVERIFY(h.page->isSaving());
        QVERIFY(!h.page->saveButton()->isEnabled());
        QCOMPARE(h.message(), QString());
        QCOMPARE(QuorvelProxy::current(), ProxyConfig{});
    }

    // Work that ends after the page closed shows nothing; a save still completes.
    void closedPageIgnoresLateOutcomes()
    {
        // Plays both cases in turn on two pages: first a test whose page closes, then a save whose
        // page closes.
        Harness h;
        h.server.setFault("GET", u"/"_s, RouteFault::neverAnswer());
        QTest::mouseClick(h.page->testButton(), Qt::LeftButton);
        QVERIFY(h.server.waitForRequest("GET", u"/"_s));
        h.stack->pop();
        QTRY_VERIFY(h.page.isNull());
        h.failHangingProbe();
        // The second request is the network layer's repeat. Waiting for it makes sure the held
        // test is really ending before the check that no message appears.
        QVERIFY(h.server.waitForRequest("GET", u"/"_s, 2));
        QTest::qWait(50);
        QCOMPARE(h.message(), QString());

        // The first page is gone, so the harness gets a new one; fill() and the checks below work
        // through this pointer.
        h.page = new ProxySettingsScreen(*h.scope);
        h.stack->push(h.page);
        h.fill(u"proxy.example"_s, u"8080"_s);
        h.gate.closed = true;
        QTest::mouseClick(h.page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(h.keyring->held, 1);
        h.stack->pop();
        QTRY_VERIFY(h.page.isNull());
        h.gate.open();
        // The page no longer exists here, so the save must not depend on it to publish the
        // settings.
        QTRY_COMPARE(QuorvelProxy::current().host, u"proxy.example"_s);
        QCOMPARE(h.scope->read(proxyConfigProvider).port, 8080);
        QCOMPARE(h.message(), QString());
    }

    // The page in both appearances and languages, after a successful test; written as pictures.
    void pictures_data() { testing::addAppearanceRows(); }

    void pictures()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the harness, so the page is built in this look and in this reading direction.
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        Harness h;
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        QCOMPARE(h.page->title(), arabic ? u"الخادم الوكيل والاتصال"_s : u"Proxy & connection"_s);
        QCOMPARE(h.page->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        h.fill(u"127.0.0.1"_s, QString::number(h.proxy.port()), u"board.ops"_s, u"secret"_s);
        QVERIFY(h.waitForResult());
        QCOMPARE(h.page->resultText(), arabic ? u"تم الوصول إلى الخادم بنجاح."_s : kReached);
        QTest::qWait(50);
        const QString variant = testing::appearanceName(dark, arabic);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"proxy_settings_"_s + variant)));
        QVERIFY(testing::expectAccessible(&h.window));
        // Keyboard focus moves only in an active window, so the tab order cannot be checked before
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        QVERIFY(testing::expectTabOrderFollowsLayout(h.page));

        // A failed test and a running one, for a look at the other states.
        h.fill(u"127.0.0.1"_s, u"70000"_s);
        QVERIFY(h.waitForResult());
        QVERIFY(!h.page->resultIsSuccess());
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"proxy_settings_failed_"_s + variant)));
        // Brings back the port that works, so the third picture shows a running test and not the
        // earlier failure.
        h.fill(u"127.0.0.1"_s, QString::number(h.proxy.port()), u"board.ops"_s, u"secret"_s);
        h.server.setFault("GET", u"/"_s, RouteFault::neverAnswer());
        QTest::mouseClick(h.page->testButton(), Qt::LeftButton);
        QVERIFY(h.server.waitForRequest("GET", u"/"_s));
        // Leaves the ring some time to appear and turn before the picture is taken.
        QTest::qWait(200);
        QVERIFY(h.window.grab().save(testing::screenshotPath(u"proxy_settings_testing_"_s + variant)));
        QVERIFY(testing::expectAccessible(&h.window));
        // Ends the held test, so that no request is open when the harness closes the page.
        h.failHangingProbe();
        QTRY_VERIFY(!h.page->isTesting());
    }
};

} // namespace quorvel

// Stands outside the namespace because the macro defines main(), so the class needs its full name.
// The moc code included below serves Gate as well as the test class.
QTEST_MAIN(quorvel::ProxySettingsScreenTest)
#include "tst_proxy_settings_screen.moc"
