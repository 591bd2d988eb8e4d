#include "core/diag/secret_mask.h"

#include "core/util/whole_characters.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kMask = "***"_L1;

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

} // namespace

namespace {

// Words a key may end in to name a secret, in lower case.
constexpr std::array<std::u16string_view, 12> kSecretWords{
    u"token",      u"tokens", u"password", u"passwd",  u"pwd",        u"secret",
    u"passphrase", u"pass",   u"apikey",   u"api_key", u"privatekey", u"private_key"};
// Credential schemes an Authorization value starts with; they stay readable.
constexpr std::array<std::u16string_view, 5> kSchemes{u"bearer", u"basic", u"digest", u"negotiate", u"ntlm"};
constexpr std::u16string_view kAuthorization = u"authorization";
constexpr std::u16string_view kBearer = u"bearer";

constexpr bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Characters of keys (and of the words that are values): what a key of JSON, a query or a header is
// written with, and the two characters that spell an ASCII letter once case is ignored.
constexpr bool isKeyChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'_' || c == u'.' || c == u'-' || c == u'\u017f' || c == u'\u212a';
}

constexpr bool isJwtChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'_' || c == u'-';
}

// The characters of an RFC 6750 bearer token, besides its '=' padding.
constexpr bool isTokenChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~' || c == u'+' || c == u'/';
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || (c > 0x7f && QChar::isSpace(c)) || (c >= 0x0a && c <= 0x0d);
}

// Between a value and the key of the next pair: "a=1 b=2", "a: 1, b: 2", "\"a\":\"1\",\"b\"".
bool isPairGap(char16_t c)
{
    return isBlank(c) || c == u',' || c == u';' || c == u'"' || c == u'\'';
}

// Finds the secrets of one text in a single pass from left to right. Each step either moves on or
// consumes what it looked at, and no look-ahead is repeated from a later start, so the work grows
// with the length of the text, whatever it holds. Replacements are collected in order; the text is
// copied only when something is masked.
class Masker {
public:
    explicit Masker(const QString& text)
        : _text(text)
        , _s(reinterpret_cast<const char16_t*>(_text.constData()))
        , _n(text.size())
    {
    }

    QString run()
    {
        qsizetype i = 0;
        while (i < _n) {
            if (!isKeyChar(_s[i])) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < _n && isKeyChar(_s[end]))
                ++end;
            i = _word(i, end);
        }
        if (!_changed)
            return _text;
        _out += QStringView(_s + _copied, _n - _copied);
        return _out;
    }

private:
    // A run of key characters at [start, end): a scheme, a key whose value is secret, or a word that
    // may hold a token. Returns where scanning goes on.
    qsizetype _word(qsizetype start, qsizetype end)
    {
        if (_endsWith(start, end, kBearer) &&
            (end - start == qsizetype(kBearer.size()) || !isAsciiAlnum(_s[end - kBearer.size() - 1]))) {
            const qsizetype next = _bearerCredential(end);
            if (next > end)
                return next;
        }
        bool quotedKey = false;
        const qsizetype value = _valueStart(end, quotedKey);
        if (value >= 0) {
            if (_endsWith(start, end, kAuthorization))
                return _value(value, quotedKey, true);
            if (_isSecretKey(start, end))
                return _value(value, quotedKey, false);
        }
        _maskTokens(start, end);
        return end;
    }

    bool _endsWith(qsizetype start, qsizetype end, std::u16string_view word) const
    {
        const qsizetype length = qsizetype(word.size());
        if (end - start < length)
            return false;
        for (qsizetype k = 0; k < length; ++k) {
            if (lowerForHints(_s[end - length + k]) != word[k])
                return false;
        }
        return true;
    }

    // "pass" stands for a password only as a whole key or after a separator ("proxy_pass",
    // "bio_login_pass"); glued to a word ("bypass", "compass") it is an ordinary word.
    bool _isSecretKey(qsizetype start, qsizetype end) const
    {
        for (const std::u16string_view word : kSecretWords) {
            if (!_endsWith(start, end, word))
                continue;
            if (word != u"pass")
                return true;
            const qsizetype prefixEnd = end - qsizetype(word.size());
            if (prefixEnd == start || _s[prefixEnd - 1] == u'_' || _s[prefixEnd - 1] == u'-' ||
                _s[prefixEnd - 1] == u'.')
                return true;
        }
        return false;
    }

    // After a key: its closing quote, blanks, ':' or '=' and blanks. Where the value starts, or -1 when
    // the word is not a key.
    qsizetype _valueStart(qsizetype p, bool& quotedKey) const
    {
        quotedKey = p < _n && (_s[p] == u'"' || _s[p] == u'\'');
        if (quotedKey)
            ++p;
        p = _skipBlanks(p);
        if (p >= _n || (_s[p] != u':' && _s[p] != u'='))
            return -1;
        return _skipBlanks(p + 1);
    }

    qsizetype _skipBlanks(qsizetype p) const
    {
        while (p < _n && isBlank(_s[p]))
            ++p;
        return p;
    }

    bool _masked(qsizetype p) const
    {
        return p + 3 <= _n && _s[p] == u'*' && _s[p + 1] == u'*' && _s[p + 2] == u'*';
    }

    // Masks the value at `p` whole, as its syntax delimits it: a quoted text to its closing quote, an
    // array or object to its closing bracket, a bare JSON value to the next comma or bracket, and any
    // other bare value up to the end of its query item, its line, or the next "key=" / "key:".
    qsizetype _value(qsizetype p, bool quotedKey, bool keepScheme)
    {
        if (p >= _n)
            return p;
        const char16_t c = _s[p];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = _closingQuote(p + 1, c);
            const qsizetype content = keepScheme ? _afterSchemes(p + 1, close) : p + 1;
            if (content < close && !(_masked(content) && content + 3 == close))
                _replace(content, close);
            return close < _n ? close + 1 : _n;
        }
        if (c == u'[' || c == u'{') {
            const qsizetype close = _closingBracket(p);
            _replace(p, close);
            return close;
        }
        const qsizetype content = keepScheme ? _afterSchemes(p, _n) : p;
        if (_masked(content))
            return content + 3;
        const qsizetype end = quotedKey ? _jsonValueEnd(content) : _bareValueEnd(content);
        if (end > content)
            _replace(content, end);
        return std::max(end, content);
    }

    // Past the scheme words ("Bearer ", "Bearer Bearer ") at the start of [p, limit).
    qsizetype _afterSchemes(qsizetype p, qsizetype limit) const
    {
        for (;;) {
            qsizetype end = p;
            while (end < limit && isAsciiAlnum(_s[end]))
                ++end;
            if (end == p || end >= limit || !isBlank(_s[end]))
                return p;
            bool scheme = false;
            for (const std::u16string_view word : kSchemes)
                scheme = scheme || (end - p == qsizetype(word.size()) && _endsWith(p, end, word));
            if (!scheme)
                return p;
            p = end;
            while (p < limit && isBlank(_s[p]))
                ++p;
        }
    }

    // The closing quote of a text that started before `p`: a '"' not escaped, or the matching '\''.
    // The end of the input when there is none.
    qsizetype _closingQuote(qsizetype p, char16_t quote) const
    {
        while (p < _n && _s[p] != quote) {
            if (quote == u'"' && _s[p] == u'\\')
                ++p;
            ++p;
        }
        return std::min(p, _n);
    }

    // Just past the bracket that closes the one at `p` (texts inside skipped), or the end of the input.
    qsizetype _closingBracket(qsizetype p) const
    {
        int depth = 0;
        while (p < _n) {
            const char16_t c = _s[p];
            if (c == u'"') {
                p = _closingQuote(p + 1, u'"');
            } else if (c == u'[' || c == u'{') {
                ++depth;
            } else if ((c == u']' || c == u'}') && --depth == 0) {
                return p + 1;
            }
            ++p;
        }
        return _n;
    }

    // A number, true, false or null after a quoted key.
    qsizetype _jsonValueEnd(qsizetype p) const
    {
        while (p < _n && !isBlank(_s[p]) && _s[p] != u',' && _s[p] != u'}' && _s[p] != u']')
            ++p;
        return p;
    }

    qsizetype _bareValueEnd(qsizetype p) const
    {
        const qsizetype start = p;
        while (p < _n) {
            const char16_t c = _s[p];
            if (c == u'&' || c == u'\r' || c == u'\n')
                break;
            if (!isPairGap(c)) {
                ++p;
                continue;
            }
            qsizetype resume = p;
            if (_keyFollows(p, resume))
                break;
            p = resume;
        }
        while (p > start && isBlank(_s[p - 1]))
            --p;
        return p;
    }

    // Whether the gap at `p` leads to another "key=" or "key:". When not, `resume` is where no key can
    // start before: past the gap and the word after it.
    bool _keyFollows(qsizetype p, qsizetype& resume) const
    {
        while (p < _n && isPairGap(_s[p]) && _s[p] != u'\r' && _s[p] != u'\n')
            ++p;
        qsizetype end = p;
        while (end < _n && isKeyChar(_s[end]))
            ++end;
        resume = std::max(end, p);
        if (end == p)
            return false;
        bool quoted = false;
        return _valueStart(end, quoted) >= 0;
    }

    // "Bearer <token>" wherever it stands, also more than once ("Bearer Bearer <token>"). Returns `p`
    // when no blank follows; else past the scheme words, masked token included. Scheme words without a
    // token after them are passed over whole: a later "Bearer" among them would find the same nothing.
    qsizetype _bearerCredential(qsizetype p)
    {
        if (p >= _n || !isBlank(_s[p]))
            return p;
        const qsizetype start = _afterSchemes(_skipBlanks(p), _n);
        // '=' belongs to the token wherever it stands: "Bearer key=value" must not leave "value" out.
        qsizetype end = start;
        while (end < _n && (isTokenChar(_s[end]) || _s[end] == u'='))
            ++end;
        if (end > start)
            _replace(start, end);
        return end;
    }

    // JSON web tokens inside a word: "eyJ" header, '.', payload, optionally '.' and signature.
    void _maskTokens(qsizetype start, qsizetype end)
    {
        qsizetype p = start;
        while (p + 3 < end) {
            if (_s[p] != u'e' || _s[p + 1] != u'y' || _s[p + 2] != u'J') {
                ++p;
                continue;
            }
            // A token starting later inside the same header would end at the same place: skip past it.
            qsizetype q = p + 3;
            while (q < end && isJwtChar(_s[q]))
                ++q;
            if (q == p + 3 || q >= end || _s[q] != u'.') {
                p = q;
                continue;
            }
            qsizetype r = q + 1;
            while (r < end && isJwtChar(_s[r]))
                ++r;
            if (r == q + 1) {
                p = r;
                continue;
            }
            if (r < end && _s[r] == u'.') {
                ++r;
                while (r < end && isJwtChar(_s[r]))
                    ++r;
            }
            _replace(p, r);
            p = r;
        }
    }

    void _replace(qsizetype from, qsizetype to)
    {
        _out += QStringView(_s + _copied, from - _copied);
        _out += kMask;
        _copied = to;
        _changed = true;
    }

    const QString _text;
    const char16_t* _s;
    qsizetype _n;
    QString _out;
    qsizetype _copied = 0;
    bool _changed = false;
};

} // namespace

QString maskSecrets(const QString& text)
{
    if (text.isEmpty() || !mayHoldSecret(text))
        return withoutLoneSurrogates(text);
    return Masker(withoutLoneSurrogates(text)).run();
}

} // namespace quorvel
