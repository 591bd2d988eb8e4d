#pragma once

// The phrase tables the assistant's rules read: one data file (intent_phrases.cpp), written as the
// phrases are said and compared after normalisation, so a table can be reviewed against its list line
// by line.

#include "features/assistant/ask_quorvel_intent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace quorvel::intent_detail {

struct MeetingCatalogRow {
    QString label;
    QString labelAr;
    MeetingAction action;
};

struct IntentPhrases {
    QStringList stopWords;
    QStringList closingPhrases;

    // Outside a meeting. Each list holds its English phrases, then its Arabic ones.
    QStringList create;
    QStringList start;
    QStringList search;
    QStringList open;
    QStringList join;
    QList<std::pair<AskModule, QStringList>> modules; // in the order they are tried
    QList<std::pair<AskAction, QStringList>> queries; // in the order they are tried
    QStringList voteYes;
    QStringList voteNo;
    QStringList voteAbstain;
    QStringList completeVerbs;
    QStringList completeObjects;
    QStringList completeTriggerExtra; // removed from the task's name after the verbs and objects
    QStringList rsvpAccept;
    QStringList rsvpDecline;
    QStringList rsvpTentative;
    QStringList agendaWords;
    QStringList agendaVerbs;
    QStringList agendaTriggerExtra; // removed from the meeting's name after the agenda words
    QStringList voteFillers;
    QStringList completeFillers;
    QStringList rsvpFillers;
    QStringList agendaFillers;
    QStringList startJoinFillers;
    QStringList searchFillers;
    QList<CommandInfo> homeCatalog;

    // A meeting to create: the weekday names, Monday first.
    QList<QStringList> weekdays;

    // Inside a meeting: the phrases in the order they are tried, the words dropped in front of an
    // action's argument, the suggestions, the choice numbers 1 to 7 and the reactions.
    QList<std::pair<MeetingAction, QStringList>> meetingPhrases;
    QList<std::pair<MeetingAction, QStringList>> meetingFillers;
    QList<MeetingCatalogRow> meetingCatalog;
    QList<QStringList> numberWords;
    QList<std::pair<QStringList, QString>> emojiGroups;

    QStringList voteTriggers() const { return voteYes + voteNo + voteAbstain; }
    QStringList completeTriggers() const { return completeVerbs + completeObjects + completeTriggerExtra; }
    QStringList rsvpTriggers() const { return rsvpAccept + rsvpDecline + rsvpTentative; }
    QStringList agendaTriggers() const { return agendaWords + agendaTriggerExtra; }
    const QStringList& phrasesOf(AskAction query) const;
    const QStringList& phrasesOf(AskModule module) const;
    const QStringList& phrasesOf(MeetingAction action) const;
    const QStringList& fillersOf(MeetingAction action) const;
};

// Built on first use and kept for the life of the process.
const IntentPhrases& intentPhrases();

// `_normalize` of a table phrase or word, remembered: the same phrases are compared for every utterance.
QString normalizedPhrase(const QString& phrase);

// `_sigWords` of a table phrase's normalised form, remembered likewise.
QStringList phraseSignificantWords(const QString& phrase);

// `_phraseSim` for an utterance whose significant words are already known.
double phraseScore(const QStringList& utteranceWords, const QString& phrase);

} // namespace quorvel::intent_detail
