#include "core/diag/secret_mask.h"

#include <QRegularExpression>
#include <array>
#include <bit>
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

// The words the patterns start from, in lower case: a line without any of them holds nothing to mask.
// Keys count only in the spellings the pair pattern knows ("apikey", "private_key", ...): the bare
// word "key" is in every summary of an answer ("keys=[...]").
constexpr std::array<std::string_view, 11> kHints{"token",  "pass",       "pwd",        "secret",
                                                  "author", "bearer",     "apikey",     "api_key",
                                                  "eyj",    "privatekey", "private_key"};

// Lower case as the patterns compare, for the letters of the hints: ASCII capitals, and the two
// characters that match an ASCII letter only when case is ignored (long s, Kelvin sign).
constexpr char16_t lowerForHints(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c == u'\u017f')
        return u's';
    if (c == u'\u212a')
        return u'k';
    return c;
}

// Whether any hint appears, in any letter case. One pass over the text that looks further only where a
// hint can start: this runs for every diagnostics line (one per meeting card), so it must stay far
// cheaper than the patterns it guards.
bool mayHoldSecret(const QString& text)
{
    // For each ASCII letter, the hints that start with it (one bit per hint).
    static constexpr std::array<quint16, 128> kStartingWith = [] {
        std::array<quint16, 128> starting{};
        for (std::size_t h = 0; h < kHints.size(); ++h)
            starting[static_cast<unsigned char>(kHints[h][0])] |= quint16(1u << h);
        return starting;
    }();
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t first = lowerForHints(data[i]);
        if (first >= kStartingWith.size())
            continue;
        for (quint16 candidates = kStartingWith[first]; candidates != 0; candidates &= candidates - 1) {
            const std::string_view hint = kHints[std::countr_zero(candidates)];
            if (size - i < qsizetype(hint.size()))
                continue;
            qsizetype k = 1;
            while (k < qsizetype(hint.size()) && lowerForHints(data[i + k]) == char16_t(hint[k]))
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
