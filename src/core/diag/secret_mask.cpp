#include "core/diag/secret_mask.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kMask = "***"_L1;

// "Authorization: <scheme> <credentials>" in any spelling of header, JSON or query; the scheme stays.
const QRegularExpression& authorizationPattern()
{
    static const QRegularExpression pattern(
        uR"((authorization["']?\s*[:=]\s*["']?)(?:((?:Bearer|Basic|Digest|Negotiate|NTLM)\s+))?([^\s"',;&]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A bearer token is a secret wherever it stands, also without its header name.
const QRegularExpression& bearerPattern()
{
    static const QRegularExpression pattern(uR"(\b(Bearer\s+)[A-Za-z0-9\-._~+/]+=*)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// key=value, key: value, "key":"value" where the key is, or ends in, a word naming a secret.
// The key's prefix is one flat character class: no nested repetition for the engine to backtrack on.
const QRegularExpression& secretPairPattern()
{
    static const QRegularExpression pattern(
        uR"((?<![A-Za-z0-9])([A-Za-z0-9_.\-]*?))"
        uR"((token|tokens|password|passwd|pwd|secret|passphrase|pass|apikey|api_key|privatekey|private_key))"
        uR"((["']?\s*[:=]\s*))"
        uR"(("(?:[^"\\]|\\.)*"|'[^']*'|[^\s"',;&}\])]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& jwtPattern()
{
    static const QRegularExpression pattern(
        uR"(eyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+(?:\.[A-Za-z0-9_\-]*)?)"_s);
    return pattern;
}

// "pass" stands for a password only as a whole key or after a separator ("proxy_pass",
// "bio_login_pass"); glued to a word ("bypass", "compass") it is an ordinary word.
bool isSecretKey(const QString& prefix, const QString& word)
{
    if (word.compare("pass"_L1, Qt::CaseInsensitive) != 0)
        return true;
    return prefix.isEmpty() || prefix.endsWith(u'_') || prefix.endsWith(u'-') || prefix.endsWith(u'.');
}

QString maskValue(const QString& value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\''))
        return value.front() + kMask + value.back();
    return kMask;
}

bool mayHoldSecret(const QString& text)
{
    static const std::array<QLatin1StringView, 8> hints{"token"_L1,  "pass"_L1,   "pwd"_L1, "secret"_L1,
                                                        "author"_L1, "bearer"_L1, "key"_L1, "eyJ"_L1};
    for (QLatin1StringView hint : hints) {
        if (text.contains(hint, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

template <class Replace>
QString replaceAll(const QString& text, const QRegularExpression& pattern, Replace replace)
{
    auto it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString maskSecrets(const QString& text)
{
    if (text.isEmpty() || !mayHoldSecret(text))
        return text;
    QString out = replaceAll(text, authorizationPattern(), [](const QRegularExpressionMatch& m) {
        return m.captured(1) + m.captured(2) + kMask;
    });
    out = replaceAll(out, bearerPattern(),
                     [](const QRegularExpressionMatch& m) { return m.captured(1) + kMask; });
    out = replaceAll(out, secretPairPattern(), [](const QRegularExpressionMatch& m) {
        if (!isSecretKey(m.captured(1), m.captured(2)) || m.captured(4) == kMask)
            return m.captured(0);
        return m.captured(1) + m.captured(2) + m.captured(3) + maskValue(m.captured(4));
    });
    return replaceAll(out, jwtPattern(), [](const QRegularExpressionMatch&) { return QString(kMask); });
}

} // namespace quorvel
