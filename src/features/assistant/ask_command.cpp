// Commands outside a meeting: exact phrase stages first, then a fuzzy stage for misheard words.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Pads the utterance, removes each phrase where it stands as whole words, and keeps the words that are
// not fillers.
QString withoutPhrases(const QString& utterance, const QStringList& phrases, const QStringList& fillers)
{
    // The added spaces let a phrase match at either end, while "start" still leaves "restart"
    // whole. The utterance must already be normalised, as only the phrases and fillers are
    // normalised here.
    QString padded = u' ' + utterance + u' ';
    // Phrases are cut in the order given, and one cut can change what the next finds. Each leaves
    // a space so that its neighbours do not run together.
    for (const QString& phrase : phrases)
        padded.replace(u' ' + intent_detail::normalizedPhrase(phrase) + u' ', u" "_s);
    QStringList normalizedFillers;
    for (const QString& f : fillers)
        normalizedFillers.append(intent_detail::normalizedPhrase(f));
    QStringList kept;
    for (const QString& word : padded.split(u' ', Qt::SkipEmptyParts)) {
        if (!normalizedFillers.contains(word))
            kept.append(word);
    }
    // Empty when only phrases and fillers were said. Callers pass that on as a present but empty
    // query, not an absent one.
    return kept.join(u' ').trimmed();
}

// The answer of the first list that the utterance holds as whole words; empty when none.
QString firstAnswer(const QString& utterance,
                    std::initializer_list<std::pair<const QStringList*, QString>> lists)
{
    // The order of the lists settles a conflict: an utterance with both a yes and a no phrase gets
    // the answer listed first.
    for (const auto& [phrases, answer] : lists) {
        if (intent_detail::_hasAnyWord(utterance, *phrases))
            return answer;
    }
    return {};
}

AskIntent intent(AskAction action, std::optional<QString> query = std::nullopt, QString choice = {})
{
    return {.action = action, .choice = std::move(choice), .query = std::move(query)};
}

AskIntent openModule(AskModule module)
{
    AskIntent open;
    open.action = AskAction::openModule;
    open.module = module;
    return open;
}

} // namespace

bool isQuery(AskAction action)
{
    // Relies on the order of the enumerators. A new question has to stand between these two, and
    // nothing else may.
    return action >= AskAction::queryNextMeeting && action <= AskAction::queryMyDay;
}

// Tries the stages in a fixed order and returns at the first hit, so moving a stage changes which
// command wins when an utterance fits several.
AskIntent parseAskCommand(const QString& text)
{
    using namespace intent_detail;
    const IntentPhrases& p = intentPhrases();
    const QString s = _normalize(text);
    if (s.isEmpty())
        return intent(AskAction::unknown);
    if (_containsAny(s, p.create))
        return intent(AskAction::createMeeting);
    // Stands before starting, searching and joining, so an utterance with a vote phrase counts as
    // a vote even if it also holds a search phrase.
    if (const auto home = _detectHomeAction(s))
        return *home;
    if (_containsAny(s, p.start))
        return intent(AskAction::startMeeting, _extractQuery(s));
    if (_containsAny(s, p.search))
        return intent(AskAction::searchDocs, _extractSearchQuery(s));
    // Needs both an area and an opening phrase. Naming an area alone falls through to the later
    // stages.
    if (const AskModule m = _detectModule(s); m != AskModule::none && _containsAny(s, p.open))
        return openModule(m);
    if (_containsAny(s, p.join))
        return intent(AskAction::joinMeeting, _extractQuery(s));
    for (const auto& [action, phrases] : p.queries) {
        if (_containsAny(s, phrases))
            return intent(action);
    }

    // Misheard words: only creating, searching, opening an area and the questions are worth a guess.
    const QStringList w = _sigWords(s);
    // Reached only after every exact stage has failed, so a guess cannot override an exact match.
    // With no words left to compare, the result is unknown.
    if (!w.isEmpty()) {
        if (_fuzzyHit(w, p.create))
            return intent(AskAction::createMeeting);
        if (_fuzzyHit(w, p.search))
            return intent(AskAction::searchDocs, _extractSearchQuery(s));
        if (const AskModule m = _detectModuleFuzzy(w); m != AskModule::none && _fuzzyHit(w, p.open))
            return openModule(m);
        for (const auto& [action, phrases] : p.queries) {
            if (_fuzzyHit(w, phrases))
                return intent(action);
        }
    }
    return intent(AskAction::unknown);
}

namespace intent_detail {

QString _remainderAfter(const QString& utterance, const QStringList& triggers, const QStringList& fillers)
{
    // Longer triggers go first because cutting a short one can break a longer one. With "vote" and
    // "vote for", the text "vote for budget" leaves "budget"; the other way round, "vote for" no
    // longer matches and "for" stays unless it is a filler. Equal lengths keep their table order.
    QStringList longestFirst = triggers;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return withoutPhrases(utterance, longestFirst, fillers);
}

QString _extractQuery(const QString& utterance)
{
    const IntentPhrases& p = intentPhrases();
    // Cuts the phrases of both actions whichever one matched, so a start phrase does not end up in
    // the name of a meeting to join.
    return withoutPhrases(utterance, p.start + p.join, p.startJoinFillers);
}

QString _extractSearchQuery(const QString& utterance)
{
    const IntentPhrases& p = intentPhrases();
    return withoutPhrases(utterance, p.search, p.searchFillers);
}

QString _voteChoice(const QString& utterance)
{
    const IntentPhrases& p = intentPhrases();
    // An empty result means no vote was heard, and _detectHomeAction relies on that to go on to
    // its next test.
    return firstAnswer(utterance,
                       {{&p.voteYes, u"yes"_s}, {&p.voteNo, u"no"_s}, {&p.voteAbstain, u"abstain"_s}});
}

QString _rsvpResponse(const QString& utterance)
{
    const IntentPhrases& p = intentPhrases();
    return firstAnswer(
        utterance,
        {{&p.rsvpAccept, u"accept"_s}, {&p.rsvpDecline, u"decline"_s}, {&p.rsvpTentative, u"tentative"_s}});
}

// Expects a normalised utterance. The order of tests is again the precedence: vote, finished task,
// answer to an invitation, agenda.
std::optional<AskIntent> _detectHomeAction(const QString& s)
{
    const IntentPhrases& p = intentPhrases();
    if (QString choice = _voteChoice(s); !choice.isEmpty())
        return intent(AskAction::voteResolution, _remainderAfter(s, p.voteTriggers(), p.voteFillers),
                      std::move(choice));
    // A verb alone is not enough. Without a matching object the utterance goes on to the
    // invitation test.
    if (_hasAnyWord(s, p.completeVerbs) && _hasAnyWord(s, p.completeObjects))
        return intent(AskAction::completeTask, _remainderAfter(s, p.completeTriggers(), p.completeFillers));
    if (QString answer = _rsvpResponse(s); !answer.isEmpty())
        return intent(AskAction::rsvpMeeting, _remainderAfter(s, p.rsvpTriggers(), p.rsvpFillers),
                      std::move(answer));
    if (_hasAnyWord(s, p.agendaWords) && _hasAnyWord(s, p.agendaVerbs))
        return intent(AskAction::readAgenda, _remainderAfter(s, p.agendaTriggers(), p.agendaFillers));
    // Absent rather than an unknown intent, so that parseAskCommand carries on with its remaining
    // stages.
    return std::nullopt;
}

AskModule _detectModule(const QString& utterance)
{
    // The first area in table order wins when the utterance names several.
    for (const auto& [module, phrases] : intentPhrases().modules) {
        if (_containsAny(utterance, phrases))
            return module;
    }
    return AskModule::none;
}

AskModule _detectModuleFuzzy(const QStringList& utteranceWords)
{
    for (const auto& [module, phrases] : intentPhrases().modules) {
        // Takes the first area that is close enough, not the closest one, so table order matters
        // here too.
        if (_fuzzyHit(utteranceWords, phrases))
            return module;
    }
    return AskModule::none;
}

} // namespace intent_detail

} // namespace quorvel
