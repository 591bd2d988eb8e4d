#include "core/diag/secret_mask.h"

#include "core/util/whole_characters.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <tuple>
#include <utility>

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

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || (c > 0x7f && QChar::isSpace(c)) || (c >= 0x0a && c <= 0x0d);
}

// Between a value and the key of the next pair: "a=1 b=2", "a: 1, b: 2", "\"a\":\"1\",\"b\"".
bool isPairGap(char16_t c)
{
    return isBlank(c) || c == u',' || c == u';' || c == u'"' || c == u'\'';
}

// What may stand right after a whole value: the end of a query item or line, a gap before the next
// pair, or the close of the JSON around it.
bool endsValue(char16_t c)
{
    return isPairGap(c) || c == u'&' || c == u'}' || c == u']';
}

// What ends a bearer credential besides blanks and closing quotes: the close of the list or object
// around it, the end of its query item, or a list separator. Any other character, whether a token may
// hold it or not, is part of the credential: masking stops only where the credential does.
bool endsCredential(char16_t c)
{
    return isBlank(c) || c == u',' || c == u';' || c == u'&' || c == u')' || c == u']' || c == u'}' ||
           c == u'>';
}

// Finds the secrets of one text in a single pass from left to right. Each step either moves on or
// consumes what it looked at, and no look-ahead is repeated from a later start, so the work grows
// with the length of the text, whatever it holds. Replacements are collected in order; the text is
// copied only when something is masked.
//
// Masking its own output changes nothing: every value is masked up to the same place a second pass
// finds its "***" ending, and nothing that is masked (a token inside a word) decides where a value
// ends.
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
        if (_isBearer(start, end)) {
            _maskTokens(start, end - qsizetype(kBearer.size()));
            return _bearerCredential(end);
        }
        bool quotedKey = false;
        const qsizetype value = _valueStart(end, quotedKey);
        _maskTokens(start, end);
        if (value >= 0) {
            if (_endsWith(start, end, kAuthorization))
                return _value(value, quotedKey, true);
            if (_isSecretKey(start, end))
                return _value(value, quotedKey, false);
        }
        return end;
    }

    // "Bearer" and a blank: a credential follows, whatever else the word could be.
    bool _isBearer(qsizetype start, qsizetype end) const
    {
        const qsizetype schemeStart = end - qsizetype(kBearer.size());
        return _endsWith(start, end, kBearer) &&
               (schemeStart == start || !isAsciiAlnum(_s[schemeStart - 1])) && end < _n && isBlank(_s[end]);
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

    // A value already masked: "***" and then nothing more of it.
    bool _maskedValue(qsizetype p) const { return _masked(p) && (p + 3 == _n || endsValue(_s[p + 3])); }

    void _replaceUnlessMasked(qsizetype from, qsizetype to)
    {
        if (to > from && !(to - from == 3 && _masked(from)))
            _replace(from, to);
    }

    // Masks the value at `p` whole, as its syntax delimits it: a quoted text to its closing quote, a bare
    // JSON value to the next comma or bracket, and any other bare value up to the end of its query item,
    // its line, or the next "key=" / "key:". An array or object is skipped whole to its closing bracket,
    // and what follows it up to where a bare value would end is masked with it: "***" then ends where
    // a second pass ends the bare value it sees.
    qsizetype _value(qsizetype p, bool quotedKey, bool keepScheme)
    {
        if (p >= _n)
            return p;
        const char16_t c = _s[p];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = _closingQuote(p + 1, c);
            const qsizetype content = keepScheme ? _afterSchemes(p + 1, close) : p + 1;
            _replaceUnlessMasked(content, close);
            return close < _n ? close + 1 : _n;
        }
        const qsizetype content = keepScheme ? _afterSchemes(p, _n) : p;
        // After a scheme the value is a credential, masked as one wherever it stands: a second pass
        // that no longer sees the key (a token glued to it is masked) still sees the scheme.
        if (content > p)
            return _credential(content);
        if (_maskedValue(content))
            return content + 3;
        const qsizetype rest = c == u'[' || c == u'{' ? _closingBracket(p) : content;
        const qsizetype end = std::max(quotedKey ? _jsonValueEnd(rest) : _bareValueEnd(rest), rest);
        _replaceUnlessMasked(content, end);
        return end;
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
        // A word with a token in it is masked, and "Bearer" starts a credential, so neither ends the
        // value: a second pass would find "***" there and not take it for a key.
        if (_tokenIn(p, end).first >= 0 || _isBearer(p, end))
            return false;
        bool quoted = false;
        return _valueStart(end, quoted) >= 0;
    }

    // "Bearer <credential>" wherever it stands, also more than once ("Bearer Bearer <credential>"), the
    // blank after "Bearer" at `p`. Returns past the scheme words and the masked credential. Scheme words
    // without a credential after them are passed over whole: a later "Bearer" among them would find the
    // same nothing. The credential is what follows up to a blank or the close of what holds it, whatever
    // its characters ("Bearer key=value", "Bearer tökén"), or a quoted text ("Bearer \"abc\"").
    qsizetype _bearerCredential(qsizetype p) { return _credential(_afterSchemes(_skipBlanks(p), _n)); }

    // The credential at `start`, after its scheme words.
    qsizetype _credential(qsizetype start)
    {
        if (_isQuote(start) && !_credentialEnds(start + 1)) {
            const qsizetype close = _closingQuote(start + 1, _s[start]);
            _replaceUnlessMasked(start + 1, close);
            return close < _n ? close + 1 : _n;
        }
        qsizetype end = start;
        while (!_credentialEnds(end))
            ++end;
        _replaceUnlessMasked(start, end);
        return end;
    }

    bool _isQuote(qsizetype p) const { return p < _n && (_s[p] == u'"' || _s[p] == u'\''); }

    // A quote ends a credential where it closes the text around it: at the end, or before what ends a
    // credential (or a ':' after a JSON key); inside ("Bearer ab\"cd") it is one of its characters.
    bool _credentialEnds(qsizetype p) const
    {
        if (p >= _n || endsCredential(_s[p]))
            return true;
        return _isQuote(p) &&
               (p + 1 == _n || endsCredential(_s[p + 1]) || _s[p + 1] == u':' || _isQuote(p + 1));
    }

    // The first JSON web token inside [start, end): "eyJ" header, '.', payload, optionally '.' and
    // signature. {-1, end} when there is none.
    std::pair<qsizetype, qsizetype> _tokenIn(qsizetype start, qsizetype end) const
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
            return {p, r};
        }
        return {-1, end};
    }

    // Every JSON web token inside a word.
    void _maskTokens(qsizetype start, qsizetype end)
    {
        for (auto [from, to] = _tokenIn(start, end); from >= 0; std::tie(from, to) = _tokenIn(to, end))
            _replace(from, to);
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
