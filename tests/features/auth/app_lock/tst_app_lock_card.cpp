/*
 * Checks the app lock's status wording as a plain function of its facts, then drives the card
 * itself in a shown window with a biometric service chosen by the test. The tests find the
 * switches by object name, click them, and read back both the widgets and the settings held in the
 * member's scope. Stored settings and the fake's support are put in place before open(), which
 * builds the card and waits for its probing to end.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "features/auth/app_lock_status.h"
#include "features/auth/ui/app_lock_card.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// QFETCH and addColumn carry these structs through QVariant, which needs them registered as
// metatypes. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(quorvel::AppLockFacts)
Q_DECLARE_METATYPE(quorvel::AppLockStatusLines)

namespace {

// Its coroutines return without suspending, so a prompt is answered as soon as it is asked. Tests
// set the public fields to choose the answers.
class FakeBiometrics : public BiometricService {
public:
    bool supported = true;
    QList<BiometricKind> kinds{BiometricKind::face, BiometricKind::fingerprint};
    bool verifies = true;
    // Each prompt's text in the order asked, which lets a test see both that a prompt happened and
    // what it said.
    QStringList reasons;

    QCoro::Task<bool> isSupported() override { co_return supported; }
    QCoro::Task<QList<BiometricKind>> availableMethods() override { co_return kinds; }
    QCoro::Task<bool> authenticate(QString reason) override
    {
        reasons << reason;
        co_return verifies;
    }
};

// The card on the profile's scope, with the build's own prompt (never possible) or a fake one.
struct Card {
    // Declared before the window so that it is destroyed after it: the card inside the window is
    // built on a reference to this scope.
    MemberScope member;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Null until open() runs; afterwards the window owns it as a child widget.
    AppLockCard* card = nullptr;

    // Builds the scope but no card, which leaves room for a test to store settings before open().
    Card(std::shared_ptr<BiometricService> biometrics, bool orgAllows = true)
        : member(memberSession(u"Amira Haddad"_s),
                 {orgAllowsBiometricProvider.overrideWithValue(orgAllows),
                  biometricServiceProvider.overrideWithValue(std::move(biometrics))})
    {
    }

    void open()
    {
        auto* column = new QVBoxLayout(window.get());
        card = new AppLockCard(*member.scope, window.get());
        column->addWidget(card);
        column->addStretch(1);
        window->resize(420, 320);
        window->show();
        // The switches depend on what the device supports, so nothing is checked until the
        // asynchronous probe has finished.
        QTRY_VERIFY(!card->probing());
    }
    // Maps a short name to the switch's object name, so "appLock" finds "appLockSwitch". The
    // result is null when the card has no such switch.
    QCheckBox* toggle(const QString& name) const { return card->findChild<QCheckBox*>(name + u"Switch"_s); }
};

} // namespace

class AppLockCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The language is process-wide and the expected texts are English, so it is set again before
    // each test row.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void statusLines_data()
    {
        QTest::addColumn<AppLockFacts>("facts");
        QTest::addColumn<AppLockStatusLines>("lines");
        const QString both = u"Face & Fingerprint"_s;
        // Default facts stand for the time before the probe has answered. The other rows set the
        // first flag to false, then give support, the method label and the three stored switches.
        QTest::newRow("probing") << AppLockFacts{}
                                 << AppLockStatusLines{u"Checking…"_s, u"Not available"_s,
                                                       u"Not available"_s};
        // Lack of support wins over the stored switches: all three are on here, yet no line says
        // "On".
        QTest::newRow("not supported, switches on")
            << AppLockFacts{false, false, {}, true, true, true}
            << AppLockStatusLines{u"Set up a fingerprint or face on your device to use this"_s,
                                  u"Not available"_s, u"Not available"_s};
        QTest::newRow("all on, label")
            << AppLockFacts{false, true, both, true, true, true}
            << AppLockStatusLines{u"On · unlocks with Face & Fingerprint"_s,
                                  u"On · sign in with Face & Fingerprint"_s,
                                  u"On · Face & Fingerprint is required to sign"_s};
        // An empty label selects generic wording instead of leaving a gap in the sentence.
        QTest::newRow("all on, no label") << AppLockFacts{false, true, {}, true, true, true}
                                          << AppLockStatusLines{u"On · unlocks with your biometrics"_s,
                                                                u"On · sign in with your biometrics"_s,
                                                                u"On · a biometric is required to sign"_s};
        QTest::newRow("all off, label")
            << AppLockFacts{false, true, both, false, false, false}
            << AppLockStatusLines{u"Require Face & Fingerprint to open the app"_s,
                                  u"Use Face & Fingerprint instead of your password"_s,
                                  u"Require Face & Fingerprint before adding a signature"_s};
        QTest::newRow("all off, no label")
            << AppLockFacts{false, true, {}, false, false, false}
            << AppLockStatusLines{u"Require your biometrics to open the app"_s,
                                  u"Use biometrics instead of your password"_s,
                                  u"Require a biometric before adding a signature"_s};
    }

    void statusLines()
    {
        QFETCH(AppLockFacts, facts);
        QFETCH(AppLockStatusLines, lines);
        const AppLockStatusLines found = appLockStatusLines(facts);
        // Comparing line by line makes a failure name the line that differs.
        QCOMPARE(found.lock, lines.lock);
        QCOMPARE(found.login, lines.login);
        QCOMPARE(found.sign, lines.sign);
    }

    void thisBuildDisablesEverySwitch()
    {
        // The build's own prompt service: never possible on this desktop.
        Card c(std::make_shared<BiometricService>());
        // Stored before the card is built, so that a switch can be both on and disabled. The sign
        // setting is left alone and serves as the unchecked counterpart.
        waitTask(c.member.scope->read(biometricEnabledProvider.notifier).set(true));
        c.open();
        for (const QString& name : {u"appLock"_s, u"biometricLogin"_s, u"biometricSign"_s}) {
            QVERIFY(c.toggle(name));
            QVERIFY(!c.toggle(name)->isEnabled());
        }
        // Disabled switches still show what is stored.
        QVERIFY(c.toggle(u"appLock"_s)->isChecked());
        QVERIFY(!c.toggle(u"biometricSign"_s)->isChecked());
        QCOMPARE(c.card->statusLines().lock, u"Set up a fingerprint or face on your device to use this"_s);
    }

    void appLockChangesOnlyAfterThePrompt_data()
    {
        QTest::addColumn<bool>("verifies");
        QTest::newRow("confirmed") << true;
        QTest::newRow("refused") << false;
    }

    void appLockChangesOnlyAfterThePrompt()
    {
        QFETCH(bool, verifies);
        // The test keeps its own shared pointer, so it can read the recorded reasons while the
        // scope uses the same object.
        auto fake = std::make_shared<FakeBiometrics>();
        fake->verifies = verifies;
        Card c(fake);
        c.open();
        QVERIFY(c.toggle(u"appLock"_s)->isEnabled());
        QCOMPARE(c.card->statusLines().lock, u"Require Face & Fingerprint to open the app"_s);
        QTest::mouseClick(c.toggle(u"appLock"_s), Qt::LeftButton);
        // The click starts asynchronous work, so the prompt is waited for. Comparing the whole
        // list also fails if more than one prompt was asked.
        QTRY_COMPARE(fake->reasons, QStringList{u"Confirm to turn on app lock"_s});
        QTRY_VERIFY(c.toggle(u"appLock"_s)->isVisible());
        // The stored setting and the switch must agree with the answer: a refusal leaves both
        // false, although the click itself would have toggled a plain check box.
        QCOMPARE(c.member.scope->read(biometricEnabledProvider), verifies);
        QCOMPARE(c.toggle(u"appLock"_s)->isChecked(), verifies);
        QCOMPARE(c.member.scope->read(biometricSignRequiredProvider), false);
    }

    void absentWhileTheOrganisationForbids()
    {
        Card c(std::make_shared<FakeBiometrics>(), false);
        c.open();
        // isHidden() tests the card's own hidden state; isVisible() would also be false merely
        // because a parent was not shown.
        QVERIFY(c.card->isHidden());
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Theme and language are set before the card is built, and both are put back after the
        // loop because later tests share them.
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // Each appearance row saves two pictures, with the support state in the name so that the
        // second does not overwrite the first.
        for (const bool supported : {false, true}) {
            auto fake = std::make_shared<FakeBiometrics>();
            fake->supported = supported;
            Card c(fake);
            c.open();
            const QString name =
                (supported ? u"app_lock_card_supported_"_s : u"app_lock_card_unsupported_"_s) +
                appearanceName(dark, arabic);
            QVERIFY(c.window->grab().save(screenshotPath(name)));
            QVERIFY(expectAccessible(c.window.get()));
        }
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

// Widgets and screenshots need a full QApplication, which this macro creates when Qt Widgets is in
// use.
QTEST_MAIN(AppLockCardTest)
#include "tst_app_lock_card.moc"
