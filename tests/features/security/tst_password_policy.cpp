/*
 * Checks how an organisation's settings turn into a password policy, both as the sentence shown to
 * the user and as the decision on a password. Both tests take the same way, from JSON through
 * SecuritySettings to PasswordPolicy, so defaults and limits applied at either stage are covered.
 * Each row sets only the keys it is about and leaves the others to their defaults.
 */
#include "core/l10n/l10n.h"
#include "domain/security_settings.h"
#include "features/security/password_policy.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

class PasswordPolicyTest : public QObject {
    Q_OBJECT

private slots:
    void fromSettings_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("rule");
        QTest::newRow("defaults")
            << QJsonObject()
            << u"At least 8 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol."_s;
        QTest::newRow("longer minimum wins")
            << QJsonObject{{u"minPasswordLength"_s, 12}}
            << u"At least 12 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol."_s;
        // The built-in minimums are a floor: a length of 4 and a digit count of 0 are raised back
        // to 8 and 2.
        QTest::newRow("shorter setting keeps eight")
            << QJsonObject{{u"minPasswordLength"_s, 4}, {u"minDigits"_s, 0}}
            << u"At least 8 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol."_s;
        // The sentence puts in the numbers only; "symbol" stays singular with a count of 2.
        QTest::newRow("every count raised")
            << QJsonObject{{u"minPasswordLength"_s, 10},
                           {u"minDigits"_s, 3},
                           {u"minUpperCase"_s, 2},
                           {u"minLowerCase"_s, 4},
                           {u"minSpecialChars"_s, 2}}
            << u"At least 10 characters with 3 digits, 2 uppercase, 4 lowercase, and 2 symbol."_s;
        QTest::newRow("identity rule")
            << QJsonObject{{u"disallowUsernameEmailAsPassword"_s, true}}
            << u"At least 8 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol. "
               "It can't be your username or email."_s;
    }

    void fromSettings()
    {
        QFETCH(QJsonObject, settings);
        QTEST(passwordRuleTextFor(PasswordPolicy::from(SecuritySettings::fromJson(settings))), "rule");
    }

    void checks_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QJsonObject defaults;
        const QJsonObject identity{{u"disallowUsernameEmailAsPassword"_s, true}};
        QTest::newRow("meets the defaults") << defaults << u"Board#2026"_s << true;
        // Refused for the digit count alone: it has nine characters, both cases and a symbol, but
        // one digit where two are needed.
        QTest::newRow("nine characters one digit") << defaults << u"Boardx#2a"_s << false;
        QTest::newRow("seven characters") << defaults << u"Bo#2026"_s << false;
        QTest::newRow("no upper case") << defaults << u"board#2026"_s << false;
        QTest::newRow("no lower case") << defaults << u"BOARD#2026"_s << false;
        QTest::newRow("no symbol") << defaults << u"Board12026"_s << false;
        QTest::newRow("space is a symbol") << defaults << u"Board 2026"_s << true;
        // Only ASCII letters count as upper or lower case. Here é supplies the symbol; in the next
        // row it does so again, but leaves the password without a lower-case letter.
        QTest::newRow("non-ASCII letter is a symbol") << defaults << u"Boardé2026"_s << true;
        QTest::newRow("non-ASCII letter is no lower case") << defaults << u"BOARDé2026"_s << false;
        QTest::newRow("twelve needed")
            << QJsonObject{{u"minPasswordLength"_s, 12}} << u"Board#2026x"_s << false;
        // Would pass the defaults; it fails because B, o and a are three letters where six are
        // asked for.
        QTest::newRow("letters setting counts")
            << QJsonObject{{u"minLetters"_s, 6}} << u"Boa#20261"_s << false;
        // The identity rule, for the user name "Amira.H#12" and the e-mail
        // "Amira.Haddad#12@northwind.example".
        QTest::newRow("rule on: user name ignoring case and spaces")
            << identity << u"  AMIRA.h#12 "_s << false;
        // The outer spaces count as characters here. That this passes shows the row above is
        // refused by the identity rule and not by a count.
        QTest::newRow("rule off: the same by the counts") << defaults << u"  AMIRA.h#12 "_s << true;
        QTest::newRow("rule on: e-mail's local part") << identity << u" amira.HADDAD#12"_s << false;
        QTest::newRow("rule on: whole e-mail") << identity << u"AMIRA.HADDAD#12@northwind.example"_s << false;
        // One digit more than the user name: the rule compares whole values, so a password that
        // merely contains the name is accepted.
        QTest::newRow("rule on: other password") << identity << u"Amira.H#123"_s << true;
    }

    void checks()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, password);
        const PasswordPolicy policy = PasswordPolicy::from(SecuritySettings::fromJson(settings));
        // The e-mail comes before the user name; both are strings, so the compiler would not
        // notice a swap.
        QTEST(policy.isSatisfiedBy(password, u"Amira.Haddad#12@northwind.example"_s, u"Amira.H#12"_s),
              "accepted");
    }
};

QTEST_GUILESS_MAIN(PasswordPolicyTest)
#include "tst_password_policy.moc"
