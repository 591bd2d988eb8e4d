#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::intent_detail;

Q_DECLARE_METATYPE(quorvel::MeetingAction)

namespace {

const char* nameOf(MeetingAction a)
{
    static const char* names[] = {"muteMic",        "unmuteMic",      "raiseHand",      "lowerHand",
                                  "voteYes",        "voteNo",         "voteAbstain",    "nextItem",
                                  "prevItem",       "openChat",       "requestPresent", "inviteParticipant",
                                  "addWhiteboard",  "startVote",      "closeVote",      "endMeeting",
                                  "nextAgendaItem", "prevAgendaItem", "startRecording", "stopRecording",
                                  "takeControl",    "stopPresent",    "lockScreens",    "unlockScreens",
                                  "recordDecision", "sendChat",       "readChat",       "react",
                                  "help",           "leave",          "unknown"};
    static_assert(std::size(names) == size_t(MeetingAction::unknown) + 1);
    return names[int(a)];
}

const QString kHeart = u"\u2764\uFE0F"_s;

} // namespace

class MeetingCommandTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void rawTail_data();
    void rawTail();
    void selectionNumber_data();
    void selectionNumber();
    void emoji_data();
    void emoji();
};

void MeetingCommandTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MeetingAction>("action");
    QTest::addColumn<QString>("arg");
    using A = MeetingAction;
    auto row = [](const char* name, const QString& text, A action, const QString& arg = {}) {
        QTest::newRow(name) << text << action << arg;
    };

    row("help", u"What can I say"_s, A::help);
    row("help before send", u"help me send a message"_s, A::help);
    row("help, Arabic with hamza", u"وش أقدر أقول"_s, A::help);

    row("send, words as spoken", u"Send a message saying the vote starts at noon"_s, A::sendChat,
        u"saying the vote starts at noon"_s);
    row("tell everyone", u"tell everyone we will start in five minutes"_s, A::sendChat,
        u"we will start in five minutes"_s);
    row("send, Arabic", u"قول للجميع الاستراحة عشر دقائق"_s, A::sendChat, u"الاستراحة عشر دقائق"_s);
    row("send without a message", u"Send a message"_s, A::sendChat);

    row("read the chat", u"Any new messages?"_s, A::readChat);
    row("read the chat, Arabic", u"اقرأ الرسائل"_s, A::readChat);

    row("invite", u"Invite the treasurer to the meeting"_s, A::inviteParticipant, u"treasurer"_s);
    row("invite, Arabic", u"ادعو محمد للاجتماع"_s, A::inviteParticipant, u"محمد"_s);
    row("invite a guest by name", u"Add a guest named Sara Ahmed"_s, A::inviteParticipant, u"sara ahmed"_s);
    row("invite, Arabic with hamza", u"أضف مشارك اسمه خالد"_s, A::inviteParticipant, u"خالد"_s);

    row("blank page with a title", u"Add a blank page called budget notes"_s, A::addWhiteboard,
        u"budget notes"_s);
    row("blank page, Arabic", u"أضف صفحة بيضاء بعنوان الأفكار"_s, A::addWhiteboard, u"الافكار"_s);

    row("record a decision", u"Record a decision that the budget is approved"_s, A::recordDecision,
        u"budget is approved"_s);
    row("record a decision, Arabic", u"سجل قرار الموافقة على الميزانية"_s, A::recordDecision,
        u"الموافقة على الميزانية"_s);

    row("close the vote", u"Close voting"_s, A::closeVote);
    row("stop the vote closes it", u"stop the vote"_s, A::closeVote);
    row("close the vote, Arabic", u"أغلق التصويت"_s, A::closeVote);

    row("start a vote", u"Start a vote on the budget proposal"_s, A::startVote, u"budget proposal"_s);
    row("start a vote, Arabic", u"ابدأ تصويت على الميزانية"_s, A::startVote, u"الميزانية"_s);
    row("start a vote keeps case and punctuation", u"Put it to a vote: should we renew the lease?"_s,
        A::startVote, u"should we renew the lease?"_s);

    row("stop recording", u"Stop the recording"_s, A::stopRecording);
    row("stop recording, Arabic", u"أوقف التسجيل"_s, A::stopRecording);
    row("start recording", u"Record the meeting"_s, A::startRecording);
    row("start recording, Arabic with shadda", u"سجّل الاجتماع"_s, A::startRecording);

    row("stop sharing", u"stop sharing"_s, A::stopPresent);
    row("stop presenting, Arabic", u"وقف العرض"_s, A::stopPresent);
    row("take control", u"Share my screen"_s, A::takeControl);
    row("take control, Arabic", u"خليني أعرض"_s, A::takeControl);

    row("unlock", u"Release the screens"_s, A::unlockScreens);
    row("unlock before lock, Arabic", u"فك قفل الشاشات"_s, A::unlockScreens);
    row("lock", u"Freeze the screens"_s, A::lockScreens);
    row("lock, Arabic", u"اقفل الشاشات"_s, A::lockScreens);

    row("end the meeting", u"end the meeting"_s, A::endMeeting);
    row("end the meeting, Arabic with kasra", u"أنهِ الاجتماع"_s, A::endMeeting);

    row("react with a heart", u"React with a heart"_s, A::react, u"react with a heart"_s);
    row("send a heart", u"send a heart"_s, A::react, u"send a heart"_s);
    row("react, Arabic with shadda", u"صفّق"_s, A::react, u"صفق"_s);

    row("next agenda item", u"Go to the next item"_s, A::nextAgendaItem);
    row("next agenda item, Arabic", u"البند التالي"_s, A::nextAgendaItem);
    row("previous agenda item", u"previous topic"_s, A::prevAgendaItem);
    row("previous agenda item, Arabic", u"البند السابق"_s, A::prevAgendaItem);

    row("unmute", u"Unmute me please"_s, A::unmuteMic);
    row("unmute, Arabic", u"افتح المايك"_s, A::unmuteMic);
    row("mute", u"mute my mic"_s, A::muteMic);
    row("mute, Arabic with damma", u"اكتُم الصوت"_s, A::muteMic);

    row("raise hand", u"I have a question"_s, A::raiseHand);
    row("raise hand, Arabic", u"ارفع يدي"_s, A::raiseHand);
    row("lower hand", u"Put my hand down"_s, A::lowerHand);
    row("lower hand, Arabic", u"انزل يدي"_s, A::lowerHand);

    row("abstain", u"I abstain"_s, A::voteAbstain);
    row("abstain, Arabic", u"أمتنع"_s, A::voteAbstain);
    row("no before yes", u"Yes or no"_s, A::voteNo);
    row("no before yes, Arabic", u"لا أوافق"_s, A::voteNo);
    row("no", u"I reject this"_s, A::voteNo);
    row("no, Arabic", u"أرفض"_s, A::voteNo);
    row("yes", u"I approve"_s, A::voteYes);
    row("yes, Arabic", u"موافق"_s, A::voteYes);
    row("yes, Arabic with teh marbuta", u"بالموافقة"_s, A::voteYes);

    row("request to present", u"I would like to present"_s, A::requestPresent);
    row("request to present, Arabic", u"أريد العرض"_s, A::requestPresent);
    row("open chat", u"Open the chat"_s, A::openChat);
    row("open chat, Arabic", u"افتح الشات"_s, A::openChat);

    row("next slide", u"next slide"_s, A::nextItem);
    row("next page, Arabic", u"الصفحة التالية"_s, A::nextItem);
    row("go back", u"go back"_s, A::prevItem);
    row("go back, Arabic", u"ارجع"_s, A::prevItem);

    row("end call leaves", u"end call"_s, A::leave);
    row("hang up", u"Hang up"_s, A::leave);
    row("leave, Arabic", u"غادر الاجتماع"_s, A::leave);

    // Misheard words go through the fuzzy pass; the votes never do.
    row("misheard blank page", u"Whitebord"_s, A::addWhiteboard, u"whitebord"_s);
    row("misheard hand", u"raize my hand"_s, A::raiseHand);
    row("misheard recording", u"stop recordin"_s, A::stopRecording);
    row("misheard invite keeps the word", u"invte Omar"_s, A::inviteParticipant, u"invte omar"_s);
    row("misheard lock", u"lok the screens"_s, A::lockScreens);
    row("misheard end, Arabic", u"انهي الاجتماعات"_s, A::endMeeting);
    row("anchor below 0.8", u"mut me"_s, A::unknown);
    row("no guessed yes", u"aprove"_s, A::unknown);
    row("no guessed yes, Arabic", u"موافقين"_s, A::unknown);
    row("no guessed abstain", u"abstane"_s, A::unknown);

    row("one letter", u"a"_s, A::unknown);
    row("empty", QString(), A::unknown);
    row("punctuation only", u"..."_s, A::unknown);
}

void MeetingCommandTest::parse()
{
    QFETCH(QString, text);
    QFETCH(MeetingAction, action);
    QFETCH(QString, arg);
    const MeetingCommand command = parseMeetingCommandEx(text);
    QCOMPARE(nameOf(command.action), nameOf(action));
    QCOMPARE(command.arg, arg);
}

void MeetingCommandTest::rawTail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tail");
    QTest::newRow("case and punctuation kept") << u"Send a message: Hello, Team!"_s << u"Hello, Team!"_s;
    QTest::newRow("only leading words skipped") << u"tell everyone the chat is open"_s << u"is open"_s;
    QTest::newRow("punctuation words skipped") << u"— send a message — hi"_s << u"hi"_s;
    QTest::newRow("runs of space") << u"  send\t message   see   you  "_s << u"see you"_s;
    QTest::newRow("everything skipped") << u"send   message   "_s << QString();
}

void MeetingCommandTest::rawTail()
{
    QFETCH(QString, text);
    QFETCH(QString, tail);
    const IntentPhrases& p = intentPhrases();
    QCOMPARE(_rawTail(text, p.phrasesOf(MeetingAction::sendChat), p.fillersOf(MeetingAction::sendChat)),
             tail);
}

void MeetingCommandTest::selectionNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // 0: none
    QTest::newRow("word order decides") << u"the second one"_s << 2;
    QTest::newRow("digit") << u"number 2"_s << 2;
    QTest::newRow("first digit only") << u"10"_s << 1;
    QTest::newRow("zero ignored") << u"رقم ٠"_s << 0;
    QTest::newRow("Arabic-Indic digit") << u"رقم ٣"_s << 3;
    QTest::newRow("Arabic ordinal") << u"الثاني"_s << 2;
    QTest::newRow("Arabic with teh marbuta") << u"خمسة"_s << 5;
    QTest::newRow("Arabic with alef maksura and hamza") << u"الأولى"_s << 1;
    QTest::newRow("seventh") << u"The seventh"_s << 7;
    QTest::newRow("earlier word wins") << u"first or second"_s << 1;
    QTest::newRow("word must end in a space") << u"two."_s << 0;
    QTest::newRow("not inside a word") << u"none"_s << 0;
    QTest::newRow("beyond seven") << u"eight"_s << 0;
}

void MeetingCommandTest::selectionNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(parseSelectionNumber(text).value_or(0), number);
}

void MeetingCommandTest::emoji_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emoji");
    QTest::newRow("clap") << u"bravo everyone"_s << u"\U0001F44F"_s;
    QTest::newRow("heart group first") << u"I love this, haha"_s << kHeart;
    QTest::newRow("heart from the parsed reaction")
        << parseMeetingCommandEx(u"React with a heart"_s).arg << kHeart;
    QTest::newRow("laugh, Arabic") << u"هههههه"_s << u"\U0001F604"_s;
    QTest::newRow("party, inside a word") << u"Congratulations!"_s << u"\U0001F389"_s;
    QTest::newRow("party, Arabic") << u"مبروك"_s << u"\U0001F389"_s;
    QTest::newRow("thinking") << u"hmm, not sure"_s << u"\U0001F914"_s;
    QTest::newRow("heart, Arabic") << u"أحب هذا"_s << kHeart;
    QTest::newRow("nothing named") << u"ok"_s << u"\U0001F44D"_s;
}

void MeetingCommandTest::emoji()
{
    QFETCH(QString, text);
    QFETCH(QString, emoji);
    QCOMPARE(emojiForReaction(text), emoji);
}

QTEST_APPLESS_MAIN(MeetingCommandTest)
#include "tst_meeting_command.moc"
