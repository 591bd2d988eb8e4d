/*
 * Turns each utterance of a meeting conversation into one reply. handle looks at slot first: a
 * pending question takes the utterance as its answer, and with none pending the utterance is
 * parsed as a command and passed to MeetingVoiceActions::dispatch. The voice actions write slot
 * back into the brain when they need a follow-up, so the two classes share that state from turn to
 * turn. Spoken answers are judged by saidAny, which folds both sides and skips negated words.
 * Departures are not carried out here; they go back as a MeetingExit in the reply, with listening
 * switched off.
 */
#include "features/live_workspace/voice/meeting_voice.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace meeting_voice {

namespace {

// How many words after a negation it still covers ("don't want to end" covers "end").
constexpr int kNegationReach = 3;

bool isArabicLetter(QChar c)
{
    // The Unicode Arabic block, U+0600 to U+06FF; the Arabic presentation forms lie outside it.
    return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
}

bool hasArabic(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isArabicLetter);
}

// The folded utterance's words; "don t" (from "don't") is one negation.
bool voiceNegationAt(const QStringList& words, int i)
{
    static const QStringList single = {u"not"_s, u"لا"_s, u"ما"_s, u"مو"_s, u"dont"_s};
    if (single.contains(words.at(i)))
        return true;
    if (i + 1 < words.size()) {
        const QString pair = words.at(i) + u' ' + words.at(i + 1);
        return pair == u"don t"_s || pair == u"do not"_s;
    }
    return false;
}

// Whether the word at index `at` falls within reach of an earlier negation.
bool voiceNegated(const QStringList& words, int at)
{
    // The extra step back reaches the first half of a two-word negation. In "don t want to end",
    // "end" is word 4, so the scan starts at 4 - 3 - 1 = 0 and finds "don". Its reach counts from
    // "t" at 1, and 4 - 1 = 3 is just within kNegationReach.
    for (int i = std::max(0, at - kNegationReach - 1); i < at; ++i) {
        if (!voiceNegationAt(words, i))
            continue;
        // "don t" spans two words: its reach starts after the "t".
        const bool twoWords = i + 1 < words.size() && (words.at(i) == u"don"_s || words.at(i) == u"do"_s);
        const int last = twoWords ? i + 1 : i;
        if (at > last && at - last <= kNegationReach)
            return true;
    }
    return false;
}

} // namespace

bool saidAny(const QString& utterance, const QStringList& wordsToFind)
{
    const QStringList words = intent_detail::_normalize(utterance).split(u' ', Qt::SkipEmptyParts);
    for (const QString& raw : wordsToFind) {
        const QStringList phrase = intent_detail::_normalize(raw).split(u' ', Qt::SkipEmptyParts);
        if (phrase.isEmpty())
            continue;
        // Loose matching needs more than two letters because contains would find a word as short
        // as "اي" inside unrelated longer words.
        const bool loose = phrase.size() == 1 && hasArabic(phrase.first()) && phrase.first().size() > 2;
        for (int i = 0; i + phrase.size() <= words.size(); ++i) {
            bool hit = true;
            for (int k = 0; k < phrase.size() && hit; ++k)
                hit = loose ? words.at(i + k).contains(phrase.at(k)) : words.at(i + k) == phrase.at(k);
            // A negated hit does not end the search: a later occurrence, or another phrase from
            // the list, can still match.
            if (hit && !voiceNegated(words, i))
                return true;
        }
    }
    return false;
}

// Negation carries over from saidAny, so "not sure" is no yes although "sure" is in the list.
bool isYes(const QString& utterance)
{
    static const QStringList yes = {
        u"yes"_s,     u"yeah"_s,  u"yep"_s,      u"sure"_s, u"okay"_s, u"ok"_s,   u"correct"_s, u"right"_s,
        u"confirm"_s, u"do it"_s, u"go ahead"_s, u"نعم"_s,  u"ايوه"_s, u"اي"_s,   u"اوك"_s,     u"اكيد"_s,
        u"تمام"_s,    u"ماشي"_s,  u"صح"_s,       u"زين"_s,  u"ادعه"_s, u"ادعوه"_s};
    return saidAny(utterance, yes);
}

QString pick(bool arabic, const QString& english, const QString& arabicText)
{
    return arabic ? arabicText : english;
}

QString quoted(const QString& text, bool arabic)
{
    return arabic ? u"«"_s + text + u"»"_s : u"\""_s + text + u"\""_s;
}

} // namespace meeting_voice

using meeting_voice::pick;

namespace {

ConvoReply voiceSay(QString text)
{
    return ConvoReply{.text = std::move(text)};
}

// Ends the conversation with a departure: listening stops, and result tells the workspace which
// way to leave.
ConvoReply voiceExit(QString text, MeetingExit exit)
{
    return ConvoReply{.text = std::move(text), .keepListening = false, .result = exit};
}

// The example first name of the second hint.
constexpr auto kHintNameEn = u"Layla";
constexpr auto kHintNameAr = u"ليلى";

} // namespace

MeetingConvoBrain::MeetingConvoBrain(MeetingVoiceActions* owner, bool startArabic)
    : _owner(owner)
    , _startArabic(startArabic)
{
}

QString MeetingConvoBrain::title(bool arabic) const
{
    return pick(arabic, u"Quorvel Co-pilot"_s, u"مساعد كورفيل"_s);
}

QString MeetingConvoBrain::greeting(bool arabic) const
{
    return pick(arabic, u"How can I help?"_s, u"تحت أمرك، وش تحتاج؟"_s);
}

QStringList MeetingConvoBrain::hints(bool arabic) const
{
    if (arabic)
        return {u"اكتم"_s, u"ادعُ "_s + QString::fromUtf16(kHintNameAr), u"البند التالي"_s, u"أنهِ الاجتماع"_s};
    return {u"Mute me"_s, u"Invite "_s + QString::fromUtf16(kHintNameEn), u"Next agenda item"_s,
            u"End the meeting"_s};
}

QString MeetingConvoBrain::goodbye(bool arabic) const
{
    return pick(arabic, u"Anytime — I'm here."_s, u"تمام، أنا موجود وقت ما تحتاج."_s);
}

QCoro::Task<ConvoReply> MeetingConvoBrain::handle(QString text, bool arabic)
{
    QPointer<MeetingVoiceActions> owner = _owner;
    if (!owner || !owner->shown())
        co_return ConvoReply{.text = {}, .keepListening = false};
    // Slots whose answer goes straight to the owner are cleared before the call, not after it.
    // recordDecision and sendChat set the slot again when the text is blank, and clearing it
    // afterwards would lose that question.
    switch (slot) {
    case ConvoSlot::inviteName: {
        slot = ConvoSlot::none;
        ConvoReply reply = co_await owner->invite(text, arabic, this);
        co_return reply;
    }
    case ConvoSlot::inviteConfirm: {
        ConvoReply reply = co_await _handleInviteConfirm(text, arabic);
        co_return reply;
    }
    case ConvoSlot::inviteSelect: {
        ConvoReply reply = co_await _handleInviteSelect(text, arabic);
        co_return reply;
    }
    case ConvoSlot::endChoice:
        co_return _handleEndChoice(text, arabic);
    case ConvoSlot::leaveConfirm:
        co_return _handleLeaveConfirm(text, arabic);
    case ConvoSlot::decisionText: {
        slot = ConvoSlot::none;
        ConvoReply reply = co_await owner->recordDecision(text, arabic, this);
        co_return reply;
    }
    case ConvoSlot::chatMessage: {
        slot = ConvoSlot::none;
        ConvoReply reply = co_await owner->sendChat(text, arabic, this);
        co_return reply;
    }
    case ConvoSlot::none:
        break;
    }
    const MeetingCommand command = parseMeetingCommandEx(text);
    if (command.action == MeetingAction::unknown) {
        const QStringList labels = suggestCommands(text, meetingCommandCatalog(), arabic);
        // A suggestion leaves slot at none, so the next utterance is parsed as a new command.
        // Without a suggestion the unknown command goes on to dispatch, which answers with the
        // general fallback.
        if (!labels.isEmpty()) {
            QStringList shown;
            for (const QString& label : labels)
                shown.append(meeting_voice::quoted(label, arabic));
            if (arabic)
                co_return voiceSay(u"ما فهمتها بالضبط. تقصد "_s + shown.join(u" أو "_s) + u"؟"_s);
            co_return voiceSay(u"I didn't quite get that. Did you mean "_s + shown.join(u" or "_s) + u"?"_s);
        }
    }
    ConvoReply reply = co_await owner->dispatch(command, arabic, this);
    co_return reply;
}

// The offered match is used up by either answer, so its fields are copied and cleared first. An
// answer that is not a yes is not read as a name itself: "no, Sara" leads to the question of who
// to invite instead, and the next utterance supplies the name.
QCoro::Task<ConvoReply> MeetingConvoBrain::_handleInviteConfirm(QString text, bool arabic)
{
    const QString email = pendingEmail;
    const QString name = pendingName;
    pendingEmail.clear();
    pendingName.clear();
    if (!meeting_voice::isYes(text)) {
        slot = ConvoSlot::inviteName;
        co_return voiceSay(
            pick(arabic, u"Okay — who should I invite instead?"_s, u"تمام، مين تبي أدعو بدله؟"_s));
    }
    slot = ConvoSlot::none;
    QPointer<MeetingVoiceActions> owner = _owner;
    ConvoReply reply = co_await owner->doInvite(email, name, arabic);
    co_return reply;
}

QCoro::Task<ConvoReply> MeetingConvoBrain::_handleInviteSelect(QString text, bool arabic)
{
    static const QStringList refusals = {u"none"_s,     u"neither"_s, u"no one"_s,  u"nobody"_s, u"cancel"_s,
                                         u"ولا واحد"_s, u"محد"_s,     u"ولا احد"_s, u"الغاء"_s};
    // Refusals are tested before the number, so "no one" is a refusal whatever
    // parseSelectionNumber would make of its "one".
    if (meeting_voice::saidAny(text, refusals)) {
        choices.clear();
        slot = ConvoSlot::inviteName;
        co_return voiceSay(pick(arabic, u"Okay — who should I invite?"_s, u"تمام، مين تبي أدعو؟"_s));
    }
    const std::optional<int> n = parseSelectionNumber(text);
    // Spoken numbers start at 1 and the list at 0: with three choices, 2 picks choices.at(1),
    // while 0 or 4 falls through to the prompt below. That prompt leaves slot and choices as they
    // are, so the question stays open.
    if (n && *n >= 1 && *n <= choices.size()) {
        // A copy, since the clear below removes the list entry.
        const InviteChoice chosen = choices.at(*n - 1);
        choices.clear();
        slot = ConvoSlot::none;
        QPointer<MeetingVoiceActions> owner = _owner;
        ConvoReply reply = co_await owner->doInvite(chosen.email, chosen.name, arabic);
        co_return reply;
    }
    const QString count = QString::number(choices.size());
    co_return voiceSay(
        pick(arabic, u"Say the number, 1 to "_s + count + u"."_s, u"قل الرقم، من ١ إلى "_s + count + u"."_s));
}

ConvoReply MeetingConvoBrain::_handleEndChoice(const QString& text, bool arabic)
{
    using meeting_voice::saidAny;
    if (saidAny(text, {u"hand"_s, u"assign"_s, u"transfer"_s, u"سلم"_s, u"حول"_s, u"فوض"_s})) {
        slot = ConvoSlot::none;
        return voiceExit(pick(arabic, u"Okay — choose who takes over."_s, u"تمام، اختر مين يستلم."_s),
                         MeetingExit::handOff);
    }
    if (saidAny(text, {u"everyone"_s, u"every one"_s, u"end"_s, u"finish"_s, u"close"_s, u"للجميع"_s,
                       u"الجميع"_s, u"للكل"_s, u"انهي"_s, u"انهاء"_s, u"خلص"_s, u"اقفل"_s})) {
        slot = ConvoSlot::none;
        return voiceExit(
            pick(arabic, u"Ending the meeting for everyone."_s, u"جاري إنهاء الاجتماع للجميع."_s),
            MeetingExit::endForAll);
    }
    if (saidAny(text, {u"leave"_s, u"keep"_s, u"stay live"_s, u"غادر"_s, u"اترك"_s, u"اطلع"_s, u"طلعني"_s})) {
        slot = ConvoSlot::none;
        return voiceExit(
            pick(arabic, u"Leaving — the meeting stays live."_s, u"بتطلع والاجتماع بيظل شغّال."_s),
            MeetingExit::leaveKeepLive);
    }
    if (saidAny(text, {u"stay"_s, u"cancel"_s, u"back"_s, u"never"_s, u"ابقى"_s, u"رجوع"_s, u"خليني"_s,
                       u"الغاء"_s})) {
        slot = ConvoSlot::none;
        return voiceSay(pick(arabic, u"Okay, staying. What next?"_s, u"تمام، باقي. وش بعد؟"_s));
    }
    return voiceSay(pick(arabic, u"Say: end for everyone, leave and keep it live, or hand over."_s,
                         u"قل: أنهِ للجميع، اطلع وخلّه شغّال، ولا سلّم."_s));
}

// Asks just once: slot is cleared before the answer is read, and an answer without one of the
// leave words, an unclear one included, means staying.
ConvoReply MeetingConvoBrain::_handleLeaveConfirm(const QString& text, bool arabic)
{
    slot = ConvoSlot::none;
    static const QStringList leaveWords = {
        u"yes"_s, u"yeah"_s, u"yep"_s, u"sure"_s, u"okay"_s, u"ok"_s,   u"leave"_s, u"confirm"_s,
        u"نعم"_s, u"ايوه"_s, u"اي"_s,  u"اوك"_s,  u"غادر"_s, u"اكيد"_s, u"تمام"_s,  u"ماشي"_s};
    if (meeting_voice::saidAny(text, leaveWords))
        return voiceExit(pick(arabic, u"Leaving the meeting."_s, u"جاري المغادرة."_s),
                         MeetingExit::leaveSimple);
    return voiceSay(pick(arabic, u"Okay, staying. What next?"_s, u"تمام، باقي. وش بعد؟"_s));
}

} // namespace quorvel
