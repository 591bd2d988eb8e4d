#pragma once

#include <QString>

namespace quorvel {

struct SecuritySettings;

// The client's password rules: the organisation's settings, never below fixed minimums. Character
// classes are ASCII; anything that is not an ASCII letter or digit is a symbol. Lengths count UTF-16
// code units.
struct PasswordPolicy {
    static constexpr int kMinLength = 8;
    static constexpr int kMinLetters = 0;
    static constexpr int kMinLowerCase = 1;
    static constexpr int kMinUpperCase = 1;
    static constexpr int kMinDigits = 2;
    static constexpr int kMinSymbols = 1;

    qint64 minLength = kMinLength;
    qint64 minLetters = 1;
    qint64 minLowerCase = kMinLowerCase;
    qint64 minUpperCase = kMinUpperCase;
    qint64 minDigits = kMinDigits;
    qint64 minSymbols = kMinSymbols;
    // Forbids a password that is the user's user name, e-mail or the e-mail's part before the "@".
    bool disallowIdentity = false;

    static PasswordPolicy from(const SecuritySettings& settings);

    bool isSatisfiedBy(const QString& password, const QString& email, const QString& userName) const;
};

// "At least 8 characters with 2 digits, 1 uppercase, 1 lowercase, and 1 symbol." in the interface
// language, with the identity sentence after it when that rule is on.
QString passwordRuleTextFor(const PasswordPolicy& policy);

} // namespace quorvel
