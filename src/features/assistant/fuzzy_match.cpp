// Word and phrase similarity: how close a misheard utterance comes to a phrase of the tables.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <algorithm>
#include <vector>

namespace quorvel::intent_detail {

namespace {

// Thresholds of the similarity tests: a suggestion's word counts as matched above kSuggestWordMatch; a
// misheard phrase needs kCoverWord on enough of its words and kAnchorWord on one long word.
constexpr double kSuggestWordMatch = 0.7;
constexpr double kCoverWord = 0.75;
constexpr double kCoverShare = 0.75;
constexpr double kAnchorWord = 0.8;
constexpr qsizetype kAnchorLength = 4;

} // namespace

// Keeps two rows of the edit-distance table: previous holds the distances from the characters of a
// read so far to the prefixes of b. An insertion, deletion or substitution costs 1. An empty a
// gives the length of b, and an empty b that of a.
int _levenshtein(const QString& a, const QString& b)
{
    std::vector<int> previous(size_t(b.size()) + 1);
    std::vector<int> current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int substitute = previous[size_t(j)] + (a.at(i) == b.at(j) ? 0 : 1);
            current[size_t(j) + 1] =
                std::min({previous[size_t(j) + 1] + 1, current[size_t(j)] + 1, substitute});
        }
        std::swap(previous, current);
    }
    return previous.back();
}

// "mute" against "unmute" takes 2 edits over 6 characters: 1 - 2/6 = 0.67. Two empty words are
// equal and give 1, so the equality test has to come first.
double _wordSim(const QString& a, const QString& b)
{
    if (a == b)
        return 1.0;
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    return 1.0 - double(_levenshtein(a, b)) / double(std::max(a.size(), b.size()));
}

double _phraseSim(const QString& utterance, const QString& phrase)
{
    return phraseScore(_sigWords(utterance), phrase);
}

// Pairs each phrase word with its closest utterance word, so extra words in the utterance cost
// nothing. One exact word of two, with the other unmatched, gives 0.65 + 0.35 / 2 = 0.825.
double phraseScore(const QStringList& u, const QString& phrase)
{
    const QStringList p = phraseSignificantWords(phrase);
    if (u.isEmpty() || p.isEmpty())
        return 0.0;
    double top = 0.0;
    int matched = 0;
    for (const QString& pw : p) {
        double best = 0.0;
        for (const QString& uw : u)
            best = std::max(best, _wordSim(uw, pw));
        top = std::max(top, best);
        if (best > kSuggestWordMatch)
            ++matched;
    }
    return 0.65 * top + 0.35 * matched / double(p.size());
}

double _fuzzyCoverage(const QStringList& utteranceWords, const QStringList& phraseWords)
{
    if (phraseWords.isEmpty())
        return 0.0;
    const auto covered = std::count_if(phraseWords.begin(), phraseWords.end(), [&](const QString& p) {
        return std::any_of(utteranceWords.begin(), utteranceWords.end(),
                           [&p](const QString& u) { return _wordSim(u, p) >= kCoverWord; });
    });
    return double(covered) / double(phraseWords.size());
}

bool _fuzzyHit(const QStringList& utteranceWords, const QStringList& phrases)
{
    if (utteranceWords.isEmpty())
        return false;
    for (const QString& phrase : phrases) {
        const QStringList p = phraseSignificantWords(phrase);
        // Without a word of at least four characters a phrase cannot hit, so short words do not
        // carry a match. One replaced letter in a four-letter word gives 0.75 and misses
        // kAnchorWord; in a five-letter word it gives 0.8 and passes.
        const bool anchored = std::any_of(p.begin(), p.end(), [&](const QString& word) {
            return word.size() >= kAnchorLength &&
                   std::any_of(utteranceWords.begin(), utteranceWords.end(),
                               [&word](const QString& u) { return _wordSim(u, word) >= kAnchorWord; });
        });
        if (anchored && _fuzzyCoverage(utteranceWords, p) >= kCoverShare)
            return true;
    }
    return false;
}

} // namespace quorvel::intent_detail
