/*
 * Turns the organisation's settings into password rules and tests passwords against them. The
 * rules are first raised to the fixed minimums; a password then has to pass the length, the
 * character counts and, if enabled, the comparison with the user's own identity. The same policy
 * also supplies the text that explains it to the user.
 */
#include "features/security/password_policy.h"

#include "core/l10n/l10n.h"
#include "domain/security_settings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// letters is the sum of lower and upper. For "Ab12é!" the counts are letters 2, lower 1, upper 1,
// digits 2 and symbols 2.
struct Counts {
    qint64 letters = 0;
    qint64 lower = 0;
    qint64 upper = 0;
    qint64 digits = 0;
    qint64 symbols = 0;
};

Counts countOf(const QString& password)
{
    Counts c;
    // Walks UTF-16 code units, so an emoji stored as a surrogate pair adds two symbols.
    for (const QChar ch : password) {
        const char16_t u = ch.unicode();
        if (u >= u'a' && u <= u'z') {
            ++c.letters;
            ++c.lower;
        } else if (u >= u'A' && u <= u'Z') {
            ++c.letters;
            ++c.upper;
        } else if (u >= u'0' && u <= u'9') {
            ++c.digits;
        } else {
            ++c.symbols;
        }
    }
    return c;
}

QString normalized(const QString& text)
{
    return text.trimmed().toLower();
}

bool looksLikeIdentity(const QString& password, const QString& email, const QString& userName)
{
    const QString p = normalized(password);
    if (p.isEmpty())
        return false;
    for (const QString& identity : {userName, email}) {
        const QString i = normalized(identity);
        if (!i.isEmpty() && i == p)
            return true;
    }
    const qsizetype at = email.indexOf(u'@');
    // Skips an address without "@" (-1) or starting with it (0), as neither has a part before it.
    if (at > 0) {
        const QString local = normalized(email.left(at));
        if (!local.isEmpty() && local == p)
            return true;
    }
    return false;
}

} // namespace

// A setting can only tighten a rule: with a minimum of 2 digits, a setting of 0 gives 2 and a
// setting of 4 gives 4.
PasswordPolicy PasswordPolicy::from(const SecuritySettings& s)
{
    return {
        .minLength = std::max<qint64>(s.minPasswordLength, kMinLength),
        .minLetters = std::max<qint64>(s.minLetters, kMinLetters),
        .minLowerCase = std::max<qint64>(s.minLowerCase, kMinLowerCase),
        .minUpperCase = std::max<qint64>(s.minUpperCase, kMinUpperCase),
        .minDigits = std::max<qint64>(s.minDigits, kMinDigits),
        .minSymbols = std::max<qint64>(s.minSpecialChars, kMinSymbols),
        .disallowIdentity = s.disallowUsernameEmailAsPassword,
    };
}

bool PasswordPolicy::isSatisfiedBy(const QString& password, const QString& email,
                                   const QString& userName) const
{
    if (password.size() < minLength)
        return false;
    const Counts c = countOf(password);
    if (c.letters < minLetters || c.lower < minLowerCase || c.upper < minUpperCase || c.digits < minDigits ||
        c.symbols < minSymbols)
        return false;
    return !disallowIdentity || !looksLikeIdentity(password, email, userName);
}

QString passwordRuleTextFor(const PasswordPolicy& policy)
{
    QString text =
        L10n::f(u"At least {0} characters with {1} digits, {2} uppercase, {3} lowercase, and {4} symbol."_s,
                {QString::number(policy.minLength), QString::number(policy.minDigits),
                 QString::number(policy.minUpperCase), QString::number(policy.minLowerCase),
                 QString::number(policy.minSymbols)});
    if (policy.disallowIdentity)
        text += u' ' + L10n::t(u"It can't be your username or email."_s);
    return text;
}

} // namespace quorvel
