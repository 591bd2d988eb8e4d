/*
 * Turns the facts about the device's biometrics into the three sentences under the app lock card's
 * switches. Each line function tests its cases from the most to the least restrictive and returns
 * at the first match, so the order of the tests decides the wording. Nothing is kept between
 * calls.
 */
#include "features/auth/app_lock_status.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The label, or the looked-up fallback word where the device named no kind.
QString labelOr(const QString& label, const QString& fallback)
{
    return label.isEmpty() ? L10n::t(fallback) : label;
}

QString lockLine(const AppLockFacts& f)
{
    // Must come first: fresh AppLockFacts have probing true and supported false, and would
    // otherwise ask the user to set up a fingerprint before the device has answered.
    if (f.probing)
        return L10n::t(u"Checking…"_s);
    if (!f.supported)
        return L10n::t(u"Set up a fingerprint or face on your device to use this"_s);
    if (f.lockOn)
        return L10n::f(u"On · unlocks with {0}"_s, {labelOr(f.label, u"your biometrics"_s)});
    if (!f.label.isEmpty())
        return L10n::f(u"Require {0} to open the app"_s, {f.label});
    return L10n::t(u"Require your biometrics to open the app"_s);
}

QString loginLine(const AppLockFacts& f)
{
    if (!f.supported)
        return L10n::t(u"Not available"_s);
    if (f.loginOn)
        return L10n::f(u"On · sign in with {0}"_s, {labelOr(f.label, u"your biometrics"_s)});
    return L10n::f(u"Use {0} instead of your password"_s, {labelOr(f.label, u"biometrics"_s)});
}

QString signLine(const AppLockFacts& f)
{
    if (!f.supported)
        return L10n::t(u"Not available"_s);
    // Looked up once because both remaining sentences use it.
    const QString label = labelOr(f.label, u"a biometric"_s);
    if (f.signOn)
        return L10n::f(u"On · {0} is required to sign"_s, {label});
    return L10n::f(u"Require {0} before adding a signature"_s, {label});
}

} // namespace

AppLockStatusLines appLockStatusLines(const AppLockFacts& facts)
{
    return {.lock = lockLine(facts), .login = loginLine(facts), .sign = signLine(facts)};
}

} // namespace quorvel
