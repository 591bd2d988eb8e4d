#include "core/diag/secret_mask.h"

#include <QRegularExpression>
#include <array>
#include <string_view>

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

// Whether any word that can introduce a secret appears, in any letter case. One pass over the text:
// this runs for every diagnostics line, so it must stay far cheaper than the patterns it guards.
bool mayHoldSecret(const QString& text)
{
    static constexpr std::array<std::string_view, 8> hints{"token",  "pass",   "pwd", "secret",
                                                           "author", "bearer", "key", "eyj"};
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t first = lower(data[i]);
        for (std::string_view hint : hints) {
            if (first != char16_t(hint[0]) || size - i < qsizetype(hint.size()))
                continue;
            qsizetype k = 1;
            while (k < qsizetype(hint.size()) && lower(data[i + k]) == char16_t(hint[k]))
                ++k;
            if (k == qsizetype(hint.size()))
                return true;
        }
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
