// The commands offered as "did you mean" when an utterance was not understood.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

// With phraseScore's weights a phrase with no matched word stays out: a best word at 0.7 does not
// count as matched and gives 0.65 * 0.7 = 0.455. One exact word out of four gives 0.65 + 0.35 / 4
// = 0.7375 and is enough.
constexpr double kSuggestMinScore = 0.6;
constexpr qsizetype kMaxSuggestions = 2;

QList<CommandInfo> buildMeetingCatalog()
{
    QList<CommandInfo> catalog;
    for (const intent_detail::MeetingCatalogRow& row : intent_detail::intentPhrases().meetingCatalog)
        catalog.append({row.label, row.labelAr, intent_detail::intentPhrases().phrasesOf(row.action)});
    return catalog;
}

} // namespace

const QList<CommandInfo>& homeCommandCatalog()
{
    return intent_detail::intentPhrases().homeCatalog;
}

QStringList suggestCommands(const QString& text, const QList<CommandInfo>& catalog, bool arabic)
{
    const QString s = intent_detail::_normalize(text);
    if (s.isEmpty())
        return {};
    struct Candidate {
        double score;
        const CommandInfo* command;
    };
    // Split once, because the same words are scored against each phrase of the catalog.
    const QStringList words = intent_detail::_sigWords(s);
    std::vector<Candidate> candidates;
    for (const CommandInfo& command : catalog) {
        double score = 0.0;
        for (const QString& phrase : command.phrases)
            score = std::max(score, intent_detail::phraseScore(words, phrase));
        if (score >= kSuggestMinScore)
            candidates.push_back({score, &command});
    }
    // Stable, so commands with equal scores keep the catalog's order and the earlier row is
    // offered first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    QStringList labels;
    for (const Candidate& c : candidates) {
        const QString& label = arabic ? c.command->labelAr : c.command->label;
        // A repeated label is skipped without using up one of the two places.
        if (!labels.contains(label))
            labels.append(label);
        if (labels.size() == kMaxSuggestions)
            break;
    }
    return labels;
}

const QList<CommandInfo>& meetingCommandCatalog()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<CommandInfo> catalog = buildMeetingCatalog();
    return catalog;
}

} // namespace quorvel
