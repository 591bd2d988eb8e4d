// Two small readers for the meeting's commands: a spoken choice number and the emoji of a reaction.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

using namespace Qt::StringLiterals;

namespace quorvel {

std::optional<int> parseSelectionNumber(const QString& text)
{
    const QString t = intent_detail::_asciiDigits(normalizeArabic(text.toLower()));
    for (const QChar c : t) {
        if (c >= u'1' && c <= u'9')
            return c.unicode() - u'0';
    }
    const QString padded = u' ' + t + u' ';
    const QList<QStringList>& numbers = intent_detail::intentPhrases().numberWords;
    std::optional<int> found;
    qsizetype foundAt = -1;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        for (const QString& word : numbers[i]) {
            // The words are folded like the text, so "الاولى" is found as it is said.
            const qsizetype at = padded.indexOf(u' ' + normalizeArabic(word) + u' ');
            if (at >= 0 && (foundAt < 0 || at < foundAt)) {
                found = int(i) + 1;
                foundAt = at;
            }
        }
    }
    return found;
}

QString emojiForReaction(const QString& text)
{
    const QString t = normalizeArabic(text.toLower());
    for (const auto& [words, emoji] : intent_detail::intentPhrases().emojiGroups) {
        for (const QString& word : words) {
            if (t.contains(normalizeArabic(word)))
                return emoji;
        }
    }
    return u"\U0001F44D"_s;
}

} // namespace quorvel
