#include "features/security/security_providers.h"
#include "features/security/ui/device_integrity_gate.h"
#include "session/settings_providers.h"

#include "features/auth/app_session.h"

#include <QLabel>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Records what it was asked to look for.
class RecordingIntegrityService : public DeviceIntegrityService {
public:
    QList<QPair<bool, bool>> asked; // (screen overlay, root)
    QCoro::Task<DeviceIntegrityResult> evaluate(bool checkScreenOverlay, bool checkRoot) override
    {
        asked.append({checkScreenOverlay, checkRoot});
        co_return co_await DeviceIntegrityService::evaluate(checkScreenOverlay, checkRoot);
    }
};

} // namespace

// The integrity gate around every page: it evaluates the device when the organisation asks for it and
// always shows the page.
class DeviceIntegrityGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void evaluatesWhenAsked_data();
    void evaluatesWhenAsked();
};

void DeviceIntegrityGateTest::evaluatesWhenAsked_data()
{
    QTest::addColumn<QJsonObject>("security");
    QTest::addColumn<int>("evaluations");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<bool>("root");
    QTest::newRow("root detection (the default)") << QJsonObject{} << 1 << false << true;
    QTest::newRow("overlay detection only")
        << QJsonObject{{u"enableRootDetection"_s, false}, {u"enableScreenOverlayDetection"_s, true}} << 1
        << true << false;
    QTest::newRow("nothing asked") << QJsonObject{{u"enableRootDetection"_s, false}} << 0 << false << false;
}

void DeviceIntegrityGateTest::evaluatesWhenAsked()
{
    QFETCH(QJsonObject, security);
    QFETCH(int, evaluations);
    QFETCH(bool, overlay);
    QFETCH(bool, root);
    SessionHarness h;
    h.server->routeJson("GET", u"/api/security-settings"_s, security);
    auto service = std::make_shared<RecordingIntegrityService>();
    AppSession app(h, {deviceIntegrityServiceProvider.overrideWithValue(service)});
    // The settings as loaded, so the gate's first look sees the organisation's answer.
    app.container.read(securitySettingsProvider);
    QVERIFY(AppSession::waitUntil([&] { return !app.container.read(securitySettingsProvider).isLoading(); }));

    ProviderScope scope(app.container);
    auto* page = new QLabel(u"Meetings"_s);
    DeviceIntegrityGate gate(scope, page);
    gate.resize(400, 300);
    gate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gate));
    QTRY_COMPARE(gate.evaluations(), evaluations);
    QTest::qWait(50);
    QCOMPARE(service->asked.size(), evaluations);
    if (evaluations)
        QCOMPARE(service->asked.first(), qMakePair(overlay, root));
    // Whatever it finds, the page is shown and fills the gate.
    QCOMPARE(gate.result(), DeviceIntegrityResult{});
    QVERIFY(page->isVisible());
    QCOMPARE(page->geometry(), gate.rect());

    // A change of the settings looks again.
    h.server->routeJson(
        "GET", u"/api/security-settings"_s,
        QJsonObject{{u"enableRootDetection"_s, true}, {u"enableScreenOverlayDetection"_s, true}});
    app.container.invalidate(securitySettingsProvider);
    QTRY_COMPARE(gate.evaluations(), evaluations + 1);
    QTRY_COMPARE(service->asked.last(), qMakePair(true, true));
}

QTEST_MAIN(DeviceIntegrityGateTest)
#include "tst_device_integrity_gate.moc"
