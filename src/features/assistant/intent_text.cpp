// Text normalisation and the phrase tests every rule of the assistant rests on.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <QChar>
#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr qsizetype kClosingMaxWords = 3;

bool isLetterNumberOrSpace(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return QChar::isSpace(c);
    }
}

// Calls `visit` with each code point of the text: a surrogate pair as one, an unpaired surrogate as it is.
template <typename Visit> void forEachCodePoint(const QString& text, Visit visit)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            visit(char32_t(c.unicode()));
        }
    }
}

void appendCodePoint(QString& out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

QStringList normalizedAll(const QStringList& phrases)
{
    QStringList out;
    out.reserve(phrases.size());
    for (const QString& p : phrases)
        out.append(intent_detail::_normalize(p));
    return out;
}

// A phrase's normalised form and its significant words. Every rule compares the same few hundred table
// phrases again for each utterance, so they are worked out once per thread; a caller that passes ever
// new phrases only refills the memo.
struct PhraseForms {
    QString normalized;
    QStringList significant;
};
constexpr qsizetype kPhraseMemoLimit = 4096;

PhraseForms phraseForms(const QString& phrase)
{
    thread_local QHash<QString, PhraseForms> memo;
    if (const auto it = memo.constFind(phrase); it != memo.cend())
        return *it;
    if (memo.size() >= kPhraseMemoLimit)
        memo.clear();
    PhraseForms forms;
    forms.normalized = intent_detail::_normalize(phrase);
    forms.significant = intent_detail::_sigWords(forms.normalized);
    memo.insert(phrase, forms);
    return forms;
}

} // namespace

QString normalizeArabic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t c) {
        if ((c >= 0x064B && c <= 0x0652) || c == 0x0640)
            return; // short vowels, shadda, sukun, tatweel
        switch (c) {
        case 0x0623: // alef with hamza above
        case 0x0625: // alef with hamza below
        case 0x0622: // alef with madda
        case 0x0671: // alef wasla
            c = 0x0627;
            break;
        case 0x0649: // alef maksura
        case 0x0626: // yeh with hamza
            c = 0x064A;
            break;
        case 0x0629: // teh marbuta
            c = 0x0647;
            break;
        case 0x0624: // waw with hamza
            c = 0x0648;
            break;
        default:
            break;
        }
        appendCodePoint(out, c);
    });
    return out;
}

bool isStopPhrase(const QString& text)
{
    const QString n = intent_detail::_normalize(text);
    if (n.isEmpty() || n.split(u' ', Qt::SkipEmptyParts).size() > kClosingMaxWords)
        return false;
    return intent_detail::_hasAnyWord(n, intent_detail::intentPhrases().closingPhrases);
}

namespace intent_detail {

QString normalizedPhrase(const QString& phrase)
{
    return phraseForms(phrase).normalized;
}

QStringList phraseSignificantWords(const QString& phrase)
{
    return phraseForms(phrase).significant;
}

QString _normalize(const QString& text)
{
    const QString folded = normalizeArabic(text.toLower().trimmed());
    QString out;
    out.reserve(folded.size());
    forEachCodePoint(folded, [&out](char32_t c) {
        if (isLetterNumberOrSpace(c))
            appendCodePoint(out, c);
        else
            out.append(u' ');
    });
    return out.simplified();
}

QString _asciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(u'0' + (c.unicode() - 0x0660));
    }
    return out;
}

bool _hasAnyWord(const QString& utterance, const QStringList& phrases)
{
    const QString padded = u' ' + utterance + u' ';
    for (const QString& phrase : phrases) {
        const QString p = normalizedPhrase(phrase);
        if (!p.isEmpty() && padded.contains(u' ' + p + u' '))
            return true;
    }
    return false;
}

bool _containsPhrase(const QString& utterance, const QString& phrase)
{
    const QString p = normalizedPhrase(phrase);
    if (p.isEmpty())
        return false;
    // A whole-word occurrence is also a substring: one test covers both.
    return utterance.contains(p);
}

bool _containsAny(const QString& utterance, const QStringList& phrases)
{
    return std::any_of(phrases.begin(), phrases.end(),
                       [&utterance](const QString& p) { return _containsPhrase(utterance, p); });
}

QStringList _sigWords(const QString& utterance)
{
    static const QStringList stopWords = normalizedAll(intentPhrases().stopWords);
    QStringList out;
    for (const QString& word : utterance.split(u' ')) {
        if (word.size() >= 2 && !stopWords.contains(word))
            out.append(word);
    }
    return out;
}

} // namespace intent_detail

} // namespace quorvel
