// Spoken commands inside a live meeting.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Opening a vote with startVote is not on this list, so the fuzzy pass may still choose it.
bool isVote(MeetingAction action)
{
    return action == MeetingAction::voteYes || action == MeetingAction::voteNo ||
           action == MeetingAction::voteAbstain;
}

QString argumentOf(MeetingAction action, const QString& text, const QString& normalized)
{
    const intent_detail::IntentPhrases& p = intent_detail::intentPhrases();
    switch (action) {
    case MeetingAction::sendChat:
    case MeetingAction::recordDecision:
    case MeetingAction::startVote:
        // These arguments are cut from the raw text, so they keep the speaker's own spelling; the
        // two cases below take theirs from the normalized text.
        return intent_detail::_rawTail(text, p.phrasesOf(action), p.fillersOf(action));
    case MeetingAction::inviteParticipant:
    case MeetingAction::addWhiteboard:
        return intent_detail::_remainderAfter(normalized, p.phrasesOf(action), p.fillersOf(action));
    case MeetingAction::react:
        // The whole sentence is kept, because the words that pick an emoji can stand anywhere in
        // it.
        return normalized;
    default:
        return {};
    }
}

} // namespace

MeetingCommand parseMeetingCommandEx(const QString& text)
{
    const QString n = intent_detail::_normalize(text);
    if (n.isEmpty())
        return {};
    const auto& table = intent_detail::intentPhrases().meetingPhrases;
    // The first matching row wins, so the table's order settles a sentence that fits two actions.
    // The whole table is tried here before any fuzzy match.
    for (const auto& [action, phrases] : table) {
        if (intent_detail::_hasAnyWord(n, phrases))
            return {action, argumentOf(action, text, n)};
    }
    const QStringList w = intent_detail::_sigWords(n);
    if (w.isEmpty())
        return {};
    // A misheard word may start or stop many things, but never cast a vote.
    for (const auto& [action, phrases] : table) {
        if (!isVote(action) && intent_detail::_fuzzyHit(w, phrases))
            return {action, argumentOf(action, text, n)};
    }
    return {};
}

namespace intent_detail {

// Compares words in normalized form but returns them raw, from the first word that is neither a
// command word nor a filler. With the phrase "send message" and the filler "that", "send message
// that Lunch is ready" gives "Lunch is ready". Later command words stay, and runs of whitespace
// become one space.
QString _rawTail(const QString& text, const QStringList& phrases, const QStringList& fillers)
{
    QSet<QString> skip;
    for (const QString& f : fillers)
        skip.insert(normalizedPhrase(f));
    for (const QString& phrase : phrases) {
        for (const QString& word : normalizedPhrase(phrase).split(u' '))
            skip.insert(word);
    }
    static const QRegularExpression space(uR"(\s+)"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = text.trimmed().split(space, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString word = _normalize(words[i]);
        if (!word.isEmpty() && !skip.contains(word))
            return words.mid(i).join(u' ').trimmed();
    }
    return {};
}

} // namespace intent_detail

} // namespace quorvel
