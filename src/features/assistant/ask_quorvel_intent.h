#pragma once

// The assistant's understanding of English and Arabic utterances: rules over phrase tables, no model.
// Every function here is pure: no state, no I/O, the same answer for the same text.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// ---- Text matching ---------------------------------------------------------------------------------

// Removes Arabic short vowels and tatweel and folds hamza, madda, wasla, alef maksura and teh marbuta
// forms onto their plain letters. Case, punctuation, digits and spacing stay as they are.
QString normalizeArabic(const QString& text);

// True when the utterance is a short closing phrase ("thanks", "no thanks, bye", "خلاص").
bool isStopPhrase(const QString& text);

// ---- Commands outside a meeting -------------------------------------------------------------------

enum class AskAction {
    createMeeting,
    joinMeeting,
    startMeeting,
    openModule,
    searchDocs,
    voteResolution,
    completeTask,
    rsvpMeeting,
    readAgenda,
    queryNextMeeting,
    queryTodayMeetings,
    queryWeekMeetings,
    queryPendingVotes,
    queryMyTasks,
    queryMySurveys,
    queryMySignatures,
    queryUnread,
    queryMyDay,
    unknown,
};

enum class AskModule {
    documents,
    meetings,
    resolutions,
    tasks,
    surveys,
    signatures,
    notifications,
    calendar,
    help,
    none,
};

struct AskIntent {
    AskAction action = AskAction::unknown;
    // "yes", "no" or "abstain" for a vote; "accept", "decline" or "tentative" for an answer to an
    // invitation; empty otherwise.
    QString choice;
    // The name, title or search text the action works on; absent where the action takes none.
    std::optional<QString> query;
    AskModule module = AskModule::none;

    bool operator==(const AskIntent&) const = default;
};

// A command the assistant can suggest: what it shows or says in each language, and the phrases that
// stand for it.
struct CommandInfo {
    QString label;
    QString labelAr;
    QStringList phrases;
};

// True for the nine questions about the user's day (next meeting ... my day).
bool isQuery(AskAction action);

AskIntent parseAskCommand(const QString& text);

// The commands offered as "did you mean" outside a meeting, built once.
const QList<CommandInfo>& homeCommandCatalog();

// At most two labels (Arabic ones when `arabic`) of the catalogue entries that resemble the text,
// closest first, none repeated.
QStringList suggestCommands(const QString& text, const QList<CommandInfo>& catalog, bool arabic);

// ---- A meeting to create --------------------------------------------------------------------------

struct MeetingDraft {
    QString title;                 // as spoken; empty when none was named
    std::optional<QDateTime> when; // absent when the utterance names no time

    bool hasTitle() const { return !title.trimmed().isEmpty(); }
};

// Title and start time of a meeting asked for in words ("called Budget review tomorrow at 3"); `now` is
// the current local time, and the start is given in its time zone.
MeetingDraft parseMeetingDraft(const QString& text, const QDateTime& now);

// ---- Commands inside a meeting --------------------------------------------------------------------

enum class MeetingAction {
    muteMic,
    unmuteMic,
    raiseHand,
    lowerHand,
    voteYes,
    voteNo,
    voteAbstain,
    nextItem,
    prevItem,
    openChat,
    requestPresent,
    inviteParticipant,
    addWhiteboard,
    startVote,
    closeVote,
    endMeeting,
    nextAgendaItem,
    prevAgendaItem,
    startRecording,
    stopRecording,
    takeControl,
    stopPresent,
    lockScreens,
    unlockScreens,
    recordDecision,
    sendChat,
    readChat,
    react,
    help,
    leave,
    unknown,
};

struct MeetingCommand {
    MeetingAction action = MeetingAction::unknown;
    // The person to invite, the page's title, the vote's subject, the decision, the chat message or,
    // for a reaction, the whole normalised utterance; empty for every other action.
    QString arg;

    bool operator==(const MeetingCommand&) const = default;
};

MeetingCommand parseMeetingCommandEx(const QString& text);

// The commands offered as "did you mean" inside a meeting, built once.
const QList<CommandInfo>& meetingCommandCatalog();

// A spoken choice number 1 to 9 ("the second one", "٣", "الثاني"); absent when none was said.
std::optional<int> parseSelectionNumber(const QString& text);

// The emoji a spoken reaction asks for; a thumbs up when the words name none.
QString emojiForReaction(const QString& text);

// ---- The rules' building blocks, for the tests ----------------------------------------------------

namespace intent_detail {

QString _normalize(const QString& text);
QString _asciiDigits(const QString& text);
bool _hasAnyWord(const QString& utterance, const QStringList& phrases);
bool _containsPhrase(const QString& utterance, const QString& phrase);
bool _containsAny(const QString& utterance, const QStringList& phrases);
QStringList _sigWords(const QString& utterance);
int _levenshtein(const QString& a, const QString& b);
double _wordSim(const QString& a, const QString& b);
double _phraseSim(const QString& utterance, const QString& phrase);
double _fuzzyCoverage(const QStringList& utteranceWords, const QStringList& phraseWords);
bool _fuzzyHit(const QStringList& utteranceWords, const QStringList& phrases);

QString _remainderAfter(const QString& utterance, const QStringList& triggers, const QStringList& fillers);
QString _extractQuery(const QString& utterance);
QString _extractSearchQuery(const QString& utterance);
std::optional<AskIntent> _detectHomeAction(const QString& utterance);
QString _voteChoice(const QString& utterance);
QString _rsvpResponse(const QString& utterance);
AskModule _detectModule(const QString& utterance);
AskModule _detectModuleFuzzy(const QStringList& utteranceWords);

std::optional<QDateTime> _parseWhen(const QString& t, const QDateTime& now);
std::optional<int> _weekdayOffset(const QString& t, const QDateTime& now);
QString _extractMeetingTitle(const QString& text);

QString _rawTail(const QString& text, const QStringList& phrases, const QStringList& fillers);

} // namespace intent_detail

} // namespace quorvel
