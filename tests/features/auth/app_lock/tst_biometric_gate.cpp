/*
 * Follows the biometric gate through start, pause, resume, refusal and sign-out, with a prompt
 * that stays open until the test answers it. Lifecycle changes enter through a provider in the
 * member's scope, and the gate's reaction is read from locked(), lockScreenShown() and the prompts
 * recorded. Those two states are checked separately because the gate can stay locked while its
 * lock screen is not shown. The live meeting flag belongs to a process-wide controller, so it is
 * cleared before each test.
 */
#include "core/desktop/app_lifecycle_provider.h"
#include "core/l10n/l10n.h"
#include "core/pip/pip_controller.h"
#include "core/theme/app_theme.h"
#include "features/auth/ui/biometric_gate.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QCoroTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

// The biometric prompt, answered when the test says so.
class HeldPrompt : public BiometricService {
public:
    QStringList reasons;
    // Empty while the test has not decided. A value set with no prompt open stays here and answers
    // the next one at once.
    std::optional<bool> answer;
    // Counts prompts still waiting, whereas reasons keeps growing with every prompt ever asked.
    int open = 0;

    // Polls for the answer every 5 ms, giving control back to the event loop in between so that
    // the test can go on acting on the gate.
    QCoro::Task<bool> authenticate(QString reason) override
    {
        reasons << reason;
        ++open;
        while (!answer)
            co_await QCoro::sleepFor(5ms);
        // Taking the answer also clears it, so one answer settles one prompt and a second prompt
        // has to wait for its own.
        const bool verified = *std::exchange(answer, std::nullopt);
        --open;
        co_return verified;
    }
};

AuthState session(bool restored)
{
    AuthState s = memberSession(u"Amira Haddad"_s);
    s.restored = restored;
    return s;
}

// The fields are destroyed in reverse order: the window with the gate goes first, then the scope
// it refers to, then this handle on the prompt.
struct Gate {
    std::shared_ptr<HeldPrompt> prompt = std::make_shared<HeldPrompt>();
    MemberScope member;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* child = new QWidget;
    BiometricGate* gate = nullptr;

    Gate(bool restored, bool orgAllows, bool lockOn)
        : member(session(restored),
                 {orgAllowsBiometricProvider.overrideWithValue(orgAllows),
                  biometricServiceProvider.overrideWithValue(std::shared_ptr<BiometricService>(prompt))})
    {
        // Stored before the gate is built, because the gate decides at construction whether to
        // start locked.
        waitTask(member.scope->read(biometricEnabledProvider.notifier).set(lockOn));
        child->setObjectName(u"homeStandIn"_s);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        gate = new BiometricGate(*member.scope, child);
        column->addWidget(gate);
        window->resize(420, 720);
        window->show();
    }

    // The destructor body runs while all fields are still alive, so waiting prompts can finish.
    // Each pass refuses one prompt and waits 10 ms, longer than the prompt's 5 ms poll; the loop
    // repeats in case another is open.
    ~Gate()
    {
        // Every prompt this gate opened has its answer before the gate goes.
        while (prompt->open > 0) {
            prompt->answer = false;
            QTest::qWait(10);
        }
    }

    void notice(AppLifecycleState state) { member.scope->read(appLifecycleProvider.notifier).set(state); }
    // Returns once no prompt is open, so the caller can check the gate straight away. Call it with
    // a prompt open, or the answer is kept for a later one.
    void answer(bool verified)
    {
        prompt->answer = verified;
        QTRY_COMPARE(prompt->open, 0);
    }
    QPushButton* button(const QString& name) const { return gate->findChild<QPushButton*>(name); }
};

} // namespace

class BiometricGateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { PipController::instance().setLiveMeeting(false); }

    void locksAtStartOnlyForARestoredSession_data()
    {
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("orgAllows");
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<bool>("locks");
        QTest::newRow("restored, allowed, on") << true << true << true << true;
        // Starts unlocked because the session is new, but the same row does lock after a pause:
        // being restored matters at start alone.
        QTest::newRow("fresh sign-in") << false << true << true << false;
        QTest::newRow("organisation does not allow") << true << false << true << false;
        QTest::newRow("app lock off") << true << true << false << false;
    }

    void locksAtStartOnlyForARestoredSession()
    {
        QFETCH(bool, restored);
        QFETCH(bool, orgAllows);
        QFETCH(bool, lockOn);
        QFETCH(bool, locks);
        Gate g(restored, orgAllows, lockOn);
        // Checked without running the event loop first: the lock has to be in place as soon as the
        // gate exists, before any prompt appears.
        QCOMPARE(g.gate->locked(), locks);
        QCOMPARE(g.gate->lockScreenShown(), locks);
        if (locks) {
            // The prompt follows the first frame, with the system's own reason.
            QTRY_COMPARE(g.prompt->open, 1);
            QCOMPARE(g.prompt->reasons, QStringList{u"Unlock Quorvel"_s});
            g.answer(true);
            QVERIFY(!g.gate->locked());
            QVERIFY(!g.gate->lockScreenShown());
        } else {
            // A prompt that must not come cannot be waited for, so the event loop gets 50 ms in
            // which a wrong one would show up.
            QTest::qWait(50);
            QVERIFY(g.prompt->reasons.isEmpty());
        }
        // Paused and resumed: only where the lock is allowed.
        g.notice(AppLifecycleState::paused);
        QCOMPARE(g.gate->locked(), orgAllows && lockOn);
        g.notice(AppLifecycleState::resumed);
        // Where the lock applies, the prompt is left open on purpose; the destructor of Gate
        // answers it.
        QTRY_COMPARE(g.prompt->open, orgAllows && lockOn ? 1 : 0);
    }

    void cancelKeepsTheLockAndUnlockAsksAgain()
    {
        // With a session that was not restored there is no prompt at start, so the ones counted
        // below come from the resume and the button.
        Gate g(false, true, true);
        g.notice(AppLifecycleState::paused);
        QVERIFY(g.gate->lockScreenShown());
        g.notice(AppLifecycleState::resumed);
        QTRY_COMPARE(g.prompt->open, 1);
        // One prompt at a time: "Unlock" and a pause during the prompt change nothing.
        QTest::mouseClick(g.button(u"unlockButton"_s), Qt::LeftButton);
        g.notice(AppLifecycleState::paused);
        g.notice(AppLifecycleState::resumed);
        QTest::qWait(30);
        // The size of reasons would reveal a second prompt even if it had already closed, which
        // the open count could not.
        QCOMPARE(g.prompt->reasons.size(), 1);
        g.answer(false);
        QVERIFY(g.gate->locked());
        QVERIFY(g.gate->lockScreenShown());
        QTest::mouseClick(g.button(u"unlockButton"_s), Qt::LeftButton);
        QTRY_COMPARE(g.prompt->open, 1);
        g.answer(true);
        QVERIFY(!g.gate->lockScreenShown());
    }

    void switchingOffUncoversButKeepsTheLock()
    {
        Gate g(false, true, true);
        g.notice(AppLifecycleState::paused);
        waitTask(g.member.scope->read(biometricEnabledProvider.notifier).set(false));
        QVERIFY(!g.gate->lockScreenShown());
        QVERIFY(g.gate->locked());
        // Switching back on covers the window again without another pause, because the lock itself
        // was never released.
        waitTask(g.member.scope->read(biometricEnabledProvider.notifier).set(true));
        QVERIFY(g.gate->lockScreenShown());
    }

    void liveMeetingNeverLocks()
    {
        Gate g(false, true, true);
        // Set before the pause, since pausing is the moment at which the gate locks.
        PipController::instance().setLiveMeeting(true);
        g.notice(AppLifecycleState::paused);
        g.notice(AppLifecycleState::resumed);
        QTest::qWait(30);
        QVERIFY(!g.gate->locked());
        QVERIFY(g.prompt->reasons.isEmpty());
        PipController::instance().setLiveMeeting(false);
    }

    void signOutInsteadEndsTheSession()
    {
        Gate g(true, true, true);
        QTRY_COMPARE(g.prompt->open, 1);
        g.answer(false);
        QTest::mouseClick(g.button(u"signOutInsteadButton"_s), Qt::LeftButton);
        // The gate unlocks within the click, while signing out takes asynchronous work and is
        // waited for.
        QVERIFY(!g.gate->locked());
        QTRY_VERIFY(!g.member.signedIn());
    }

    void lockScreenLooks_data() { addAppearanceRows(); }

    void lockScreenLooks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        {
            // The inner block destroys the gate before theme and language are put back. Pausing
            // without resuming shows the lock screen with no prompt asked.
            Gate g(false, true, true);
            g.notice(AppLifecycleState::paused);
            QVERIFY(g.gate->lockScreenShown());
            QVERIFY(g.window->grab().save(screenshotPath(u"lock_screen_"_s + appearanceName(dark, arabic))));
            QVERIFY(expectAccessible(g.window.get()));
        }
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

QTEST_MAIN(BiometricGateTest)
#include "tst_biometric_gate.moc"
