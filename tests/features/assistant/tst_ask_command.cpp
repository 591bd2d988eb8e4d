/*
 * Runs utterances through the assistant's command parser and compares the resulting intent field
 * by field, then checks the helpers around it. The _data functions fill tables whose columns are
 * fetched by name in the matching test function, so a new case is usually just a new row. The rows
 * also pin precedence: several texts fit more than one action, and the expected action shows which
 * is tried first. The later tests cover leftover words, suggested commands, the two command
 * catalogues and the query classification. They share no state, so they can run in any order.
 */
#include "features/assistant/ask_quorvel_intent.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::intent_detail;

// QTest keeps column values by meta-type, and both enums are column types in parse_data and are
// fetched again in parse.
Q_DECLARE_METATYPE(quorvel::AskAction)
Q_DECLARE_METATYPE(quorvel::AskModule)

namespace {

// Turns the enum into text so that a failed comparison prints a name rather than a number. The
// enum value is the index, without a bounds check, so the table must list the names in enum order:
// an enumerator added in the middle shifts every later name, and one added after unknown reads
// past the end.
const char* nameOf(AskAction a)
{
    static const char* names[] = {
        "createMeeting",      "joinMeeting",       "startMeeting",      "openModule",   "searchDocs",
        "voteResolution",     "completeTask",      "rsvpMeeting",       "readAgenda",   "queryNextMeeting",
        "queryTodayMeetings", "queryWeekMeetings", "queryPendingVotes", "queryMyTasks", "queryMySurveys",
        "queryMySignatures",  "queryUnread",       "queryMyDay",        "unknown"};
    return names[int(a)];
}

// Works like the overload above and has the same ordering rule; none is the tenth and last entry,
// index 9.
const char* nameOf(AskModule m)
{
    static const char* names[] = {"documents",  "meetings",      "resolutions", "tasks", "surveys",
                                  "signatures", "notifications", "calendar",    "help",  "none"};
    return names[int(m)];
}

// A row whose intent carries no query and no choice.
void plain(const char* name, const QString& text, AskAction action, AskModule module = AskModule::none)
{
    // The values must follow the column order of parse_data: text, action, choice, hasQuery,
    // query, module. The false says that the intent has no query at all, which differs from a
    // query that is present but empty.
    QTest::newRow(name) << text << action << QString() << false << QString() << module;
}

// Adds a row whose intent must carry a query, even if that query is empty. The choice is left
// empty for actions that have none, such as search or join.
void withQuery(const char* name, const QString& text, AskAction action, const QString& query,
               const QString& choice = {})
{
    // The choice is streamed before the query because the columns are in that order, although the
    // parameters come the other way round. Both are strings, so swapping them would still compile.
    QTest::newRow(name) << text << action << choice << true << query << AskModule::none;
}

} // namespace

// QTest pairs each test slot with the slot of the same name plus _data, so renaming one of them
// means renaming the other.
class AskCommandTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void remainderAfter_data();
    void remainderAfter();
    void suggestions_data();
    void suggestions();
    void suggestionsNeverRepeatALabel();
    void catalogue();
    void queryActions();
};

void AskCommandTest::parse_data()
{
    // Both row helpers stream their values in this order, so a column added or moved here has to
    // be changed in plain and withQuery too.
    QTest::addColumn<QString>("text");
    QTest::addColumn<AskAction>("action");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("hasQuery");
    QTest::addColumn<QString>("query");
    QTest::addColumn<AskModule>("module");
    using A = AskAction;
    using M = AskModule;

    // Create comes before everything else, even before the start and vote phrases it contains.
    plain("create before start", u"Start a new meeting"_s, A::createMeeting);
    // The text also holds "approve", which is a vote phrase in the catalogue. If votes were tried
    // before create, this would become a vote on the budget.
    plain("create before vote", u"Create a meeting to approve the budget"_s, A::createMeeting);
    plain("create, plain", u"Please schedule a meeting with the audit committee"_s, A::createMeeting);
    // The kasra and tanween marks and the hamza must not stop the match, so the words are compared
    // in a folded spelling.
    plain("create, Arabic with hamza and tanween", u"أنشِئ اجتماعاً جديداً"_s, A::createMeeting);
    plain("create, Arabic with teh marbuta and digits", u"اجتماع جديد بكرة الساعة ٣"_s, A::createMeeting);

    withQuery("vote yes", u"Vote yes on the budget"_s, A::voteResolution, u"budget"_s, u"yes"_s);
    // Both the trigger and the trailing "proposal" are dropped, which leaves just "merger" as the
    // name to look for.
    withQuery("vote no", u"Vote against the merger proposal"_s, A::voteResolution, u"merger"_s, u"no"_s);
    // The query comes back in folded spelling, not as typed: the final teh marbuta of the budget
    // word has become a heh. Code that looks up a title with this query has to fold the title the
    // same way.
    withQuery("vote yes, Arabic fillers folded", u"صوت نعم على قرار الميزانية"_s, A::voteResolution,
              u"الميزانيه"_s, u"yes"_s);
    withQuery("vote yes, Arabic hamza", u"أوافق على قرار التوظيف"_s, A::voteResolution, u"التوظيف"_s,
              u"yes"_s);
    // Every word is a trigger or a filler here, so the query is present but empty. A caller has to
    // handle an action that names no target.
    withQuery("abstain, nothing named", u"أمتنع عن التصويت على القرار"_s, A::voteResolution, QString(),
              u"abstain"_s);

    withQuery("complete task", u"Mark the audit task as done"_s, A::completeTask, u"audit"_s);
    // Both words of "tick off" have to go; removing just "tick" would leave "off" in front of
    // "budget report".
    withQuery("complete with a two-word verb", u"Tick off the budget report task"_s, A::completeTask,
              u"budget report"_s);
    withQuery("complete, Arabic with shadda and teh marbuta", u"علّم مهمة التدقيق منجزة"_s, A::completeTask,
              u"التدقيق"_s);

    // "Maybe" and "attend" point to different answers, and accept is expected, so the order in
    // which the choices are tried matters.
    withQuery("accept before tentative", u"Maybe I will attend the board meeting"_s, A::rsvpMeeting,
              u"board"_s, u"accept"_s);
    withQuery("decline", u"Decline the strategy meeting invitation"_s, A::rsvpMeeting, u"strategy"_s,
              u"decline"_s);
    withQuery("tentative", u"Tentative for the audit meeting"_s, A::rsvpMeeting, u"audit"_s, u"tentative"_s);
    withQuery("accept, Arabic", u"راح أحضر اجتماع الميزانية"_s, A::rsvpMeeting, u"الميزانيه"_s, u"accept"_s);

    withQuery("read agenda", u"Read the agenda of the board meeting"_s, A::readAgenda, u"board"_s);
    // "What's on" and "next meeting" also occur in query commands, yet the agenda wins, and "next"
    // is not kept in the query.
    withQuery("agenda with what's on", u"What's on the agenda for the next board meeting?"_s, A::readAgenda,
              u"board"_s);

    withQuery("start", u"Start the board meeting"_s, A::startMeeting, u"board"_s);
    // Finding the action accepts "start" inside a longer word, while removing triggers works on
    // whole words. "Restart" therefore starts a meeting and also survives as the query "restart".
    withQuery("start inside a word", u"Restart"_s, A::startMeeting, u"restart"_s);
    withQuery("start, Arabic", u"ابدأ اجتماع مجلس الإدارة"_s, A::startMeeting, u"مجلس الاداره"_s);

    withQuery("search", u"Search for the board charter"_s, A::searchDocs, u"board charter"_s);
    withQuery("search, Arabic", u"ابحث عن عقد الإيجار"_s, A::searchDocs, u"عقد الايجار"_s);

    // The open phrase "view" is found inside "review", so this opens the module instead of
    // answering the tasks query.
    plain("module with view inside review", u"Review my tasks"_s, A::openModule, M::tasks);
    plain("show me my documents", u"Show me my documents"_s, A::openModule, M::documents);
    plain("open resolutions", u"Open resolutions"_s, A::openModule, M::resolutions);
    plain("go to notifications", u"Go to notifications"_s, A::openModule, M::notifications);
    plain("show my calendar", u"Show my calendar"_s, A::openModule, M::calendar);
    plain("open documents, Arabic", u"افتح المستندات"_s, A::openModule, M::documents);
    plain("show resolutions, Arabic", u"اعرض القرارات"_s, A::openModule, M::resolutions);
    plain("open the guide, Arabic", u"افتح دليل الاستخدام"_s, A::openModule, M::help);
    // A module word alone is not enough to open anything, and the module stays none rather than
    // being reported with an unknown action.
    plain("module without an open phrase", u"My documents"_s, A::unknown);

    withQuery("join", u"Join the finance committee meeting"_s, A::joinMeeting, u"finance committee"_s);
    withQuery("join, Arabic", u"انضم الى اجتماع اللجنة المالية"_s, A::joinMeeting, u"اللجنه الماليه"_s);
    // The stretching characters inside the verb are ignored, so it matches the same trigger as the
    // row above.
    withQuery("join, Arabic with tatweel", u"انضـــم إلى اجتماع الميزانية"_s, A::joinMeeting, u"الميزانيه"_s);

    plain("next meeting", u"When is my next meeting?"_s, A::queryNextMeeting);
    plain("next meeting, Arabic", u"متى اجتماعي القادم؟"_s, A::queryNextMeeting);
    plain("today before my day", u"What do I have today"_s, A::queryTodayMeetings);
    plain("today, Arabic", u"شو عندي اليوم"_s, A::queryTodayMeetings);
    plain("week", u"Meetings this week"_s, A::queryWeekMeetings);
    plain("week, Arabic", u"اجتماعات هذا الأسبوع"_s, A::queryWeekMeetings);
    // The word "vote" is in the text, but this asks which votes are pending and must not cast one.
    plain("votes", u"Is there anything to vote on"_s, A::queryPendingVotes);
    plain("votes, Arabic", u"هل عندي تصويتات؟"_s, A::queryPendingVotes);
    plain("tasks", u"What are my action items"_s, A::queryMyTasks);
    plain("tasks, Arabic with tatweel", u"مهامـــي"_s, A::queryMyTasks);
    plain("surveys", u"Any surveys for me?"_s, A::queryMySurveys);
    plain("surveys, Arabic", u"هل عندي استبيان"_s, A::queryMySurveys);
    plain("signatures", u"What do I need to sign"_s, A::queryMySignatures);
    plain("signatures, Arabic", u"مستندات للتوقيع"_s, A::queryMySignatures);
    plain("unread", u"What's new?"_s, A::queryUnread);
    plain("unread, Arabic", u"شو الجديد"_s, A::queryUnread);
    plain("my day", u"Brief me"_s, A::queryMyDay);
    plain("my day, Arabic", u"ملخص يومي"_s, A::queryMyDay);

    // Misheard words: each fuzzy stage, and intents that no guess may produce.
    plain("misheard create", u"creat a meetin"_s, A::createMeeting);
    plain("misheard create, Arabic", u"انشئ اجتمع"_s, A::createMeeting);
    // The action is guessed from "serch", but removal needs the exact trigger word. The misspelt
    // word stays in the query while "the" is dropped.
    withQuery("misheard search keeps the words", u"serch the board charter"_s, A::searchDocs,
              u"serch board charter"_s);
    plain("misheard module and open", u"navigat to the documnts"_s, A::openModule, M::documents);
    plain("misheard query", u"Meetngs tody"_s, A::queryTodayMeetings);
    // "opn" is not accepted as an open phrase, so no module is opened, and the rest is still close
    // enough to the tasks query.
    plain("misheard open fails, query hits", u"opn my tsks"_s, A::queryMyTasks);
    plain("misheard query, Arabic", u"اجتماعت اليوم"_s, A::queryTodayMeetings);
    // A near miss on start, vote or join gives unknown in these rows, so a misheard word does not
    // set off an action that affects a meeting or a resolution.
    plain("no guessed start", u"strat the meeting"_s, A::unknown);
    plain("no guessed vote", u"aprove the budget"_s, A::unknown);
    plain("no guessed join", u"joim the finance meeting"_s, A::unknown);

    plain("nothing", u"Blah"_s, A::unknown);
    plain("empty", QString(), A::unknown);
    // Nothing is left to match once the punctuation is ignored, and the result is the same as for
    // empty text: unknown, with no query.
    plain("punctuation only", u"?!"_s, A::unknown);
}

void AskCommandTest::parse()
{
    QFETCH(QString, text);
    QFETCH(AskAction, action);
    QFETCH(QString, choice);
    QFETCH(bool, hasQuery);
    QFETCH(QString, query);
    QFETCH(AskModule, module);

    const AskIntent intent = parseAskCommand(text);
    QCOMPARE(nameOf(intent.action), nameOf(action));
    QCOMPARE(intent.choice, choice);
    // Presence is compared on its own because value_or below turns a missing query into an empty
    // string. Without this line, the abstain row and a row with no query would look alike.
    QCOMPARE(intent.query.has_value(), hasQuery);
    QCOMPARE(intent.query.value_or(QString()), query);
    QCOMPARE(nameOf(intent.module), nameOf(module));
}

void AskCommandTest::remainderAfter_data()
{
    QTest::addColumn<QString>("utterance");
    QTest::addColumn<QStringList>("triggers");
    QTest::addColumn<QStringList>("fillers");
    QTest::addColumn<QString>("expected");
    // Removing "vote" and "approve" first would leave "to the plan", and so "to plan" after the
    // filler. Taking "vote to approve" first leaves "the plan", then "plan".
    QTest::newRow("longest trigger first")
        << u"vote to approve the plan"_s << QStringList{u"vote"_s, u"approve"_s, u"vote to approve"_s}
        << QStringList{u"the"_s} << u"plan"_s;
    QTest::newRow("whole words only")
        << u"restart now"_s << QStringList{u"start"_s} << QStringList{} << u"restart now"_s;
    // The utterance is already in folded spelling while the filler is not. It is dropped only if
    // fillers are folded before they are compared.
    QTest::newRow("triggers and fillers normalised") << u"انضم الي اجتماع اللجنه"_s << QStringList{u"انضم"_s}
                                                     << QStringList{u"إلى"_s, u"اجتماع"_s} << u"اللجنه"_s;
    QTest::newRow("every word dropped")
        << u"the vote"_s << QStringList{u"vote"_s} << QStringList{u"the"_s} << QString();
}

void AskCommandTest::remainderAfter()
{
    QFETCH(QString, utterance);
    QFETCH(QStringList, triggers);
    QFETCH(QStringList, fillers);
    QFETCH(QString, expected);
    QCOMPARE(_remainderAfter(utterance, triggers, fillers), expected);
}

void AskCommandTest::suggestions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inMeeting");
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QStringList>("expected");
    // "search documents" is in the catalogue too but is not offered, as the answer holds just the
    // two closest labels.
    QTest::newRow("two, closest first")
        << u"My documents"_s << false << false << QStringList{u"open documents"_s, u"documents to sign"_s};
    // The same English text finds the same two entries, so the flag selects the language of the
    // labels and not the phrases searched.
    QTest::newRow("two, Arabic labels")
        << u"My documents"_s << false << true << QStringList{u"افتح المستندات"_s, u"التواقيع"_s};
    QTest::newRow("none close enough") << u"blah"_s << false << false << QStringList{};
    // Blank text must give no suggestions, rather than being treated as close to everything.
    QTest::newRow("empty text") << u"  "_s << false << false << QStringList{};
    QTest::newRow("one") << u"agend"_s << false << false << QStringList{u"read the agenda"_s};
    QTest::newRow("one, Arabic") << u"اجنده"_s << false << true << QStringList{u"اقرأ الأجندة"_s};
    QTest::newRow("in a meeting, misheard mute") << u"mut me"_s << true << false << QStringList{u"mute"_s};
    QTest::newRow("in a meeting") << u"whitebord please"_s << true << false
                                  << QStringList{u"add a blank page"_s};
    QTest::newRow("in a meeting, Arabic")
        << u"اكتم صوتي"_s << true << true << QStringList{u"اكتم"_s, u"شغّل المايك"_s};
}

void AskCommandTest::suggestions()
{
    QFETCH(QString, text);
    QFETCH(bool, inMeeting);
    QFETCH(bool, arabic);
    QFETCH(QStringList, expected);
    const QList<CommandInfo>& catalog = inMeeting ? meetingCommandCatalog() : homeCommandCatalog();
    QCOMPARE(suggestCommands(text, catalog, arabic), expected);
}

void AskCommandTest::suggestionsNeverRepeatALabel()
{
    // The first two entries differ in their phrases but share both labels. They must count as one
    // suggestion, so the second place goes to "read the chat", and "chat history" no longer fits.
    const QList<CommandInfo> catalog = {
        {u"open chat"_s, u"افتح المحادثة"_s, {u"chat"_s}},
        {u"open chat"_s, u"افتح المحادثة"_s, {u"open chat"_s}},
        {u"read the chat"_s, u"اقرأ المحادثة"_s, {u"read chat"_s}},
        {u"chat history"_s, u"سجل المحادثة"_s, {u"chat history"_s}},
    };
    QCOMPARE(suggestCommands(u"chat"_s, catalog, false), (QStringList{u"open chat"_s, u"read the chat"_s}));
    QCOMPARE(suggestCommands(u"chat"_s, catalog, true),
             (QStringList{u"افتح المحادثة"_s, u"اقرأ المحادثة"_s}));
}

void AskCommandTest::catalogue()
{
    const QList<CommandInfo>& home = homeCommandCatalog();
    // Comparing addresses shows that the catalogue is built once and handed out by reference, so a
    // caller can keep that reference.
    QCOMPARE(&home, &homeCommandCatalog());
    QCOMPARE(home.size(), 20);
    QStringList labels;
    for (const CommandInfo& c : home)
        labels.append(c.label);
    // The order is fixed as well as the content, since the checks below pick entries by position:
    // 17 is the vote, 18 the task and 19 the agenda.
    QCOMPARE(labels, (QStringList{u"create a meeting"_s,     u"my next meeting"_s,
                                  u"what's on today"_s,      u"meetings this week"_s,
                                  u"anything to vote on"_s,  u"my tasks"_s,
                                  u"my surveys"_s,           u"documents to sign"_s,
                                  u"unread notifications"_s, u"my day"_s,
                                  u"open documents"_s,       u"open my meetings"_s,
                                  u"open resolutions"_s,     u"open my tasks"_s,
                                  u"open surveys"_s,         u"open notifications"_s,
                                  u"search documents"_s,     u"vote on a resolution"_s,
                                  u"mark a task done"_s,     u"read the agenda"_s}));
    // The phrase counts here and below are exact, so adding or removing a phrase means updating
    // its number.
    QCOMPARE(home[0].phrases.size(), 43);
    QCOMPARE(home[17].labelAr, u"صوّت على قرار"_s);
    // The vote entry stands for the yes, no and abstain phrases in that order.
    QCOMPARE(home[17].phrases.size(), 26);
    QCOMPARE(home[17].phrases.first(), u"approve"_s);
    // This phrase is spelt without the hamza that the abstain row in parse_data types, so the two
    // meet only after folding.
    QCOMPARE(home[17].phrases.last(), u"امتنع"_s);
    QCOMPARE(home[18].phrases.size(), 10);
    QCOMPARE(home[19].phrases.size(), 6);

    const QList<CommandInfo>& meeting = meetingCommandCatalog();
    QCOMPARE(&meeting, &meetingCommandCatalog());
    QCOMPARE(meeting.size(), 29);
    QCOMPARE(meeting.first().label, u"mute"_s);
    QCOMPARE(meeting.first().phrases.first(), u"mute"_s);
    QCOMPARE(meeting.first().phrases.size(), 13);
    QCOMPARE(meeting.last().labelAr, u"غادر الاجتماع"_s);
    QCOMPARE(meeting.last().phrases.size(), 13);
}

void AskCommandTest::queryActions()
{
    int queries = 0;
    // The loop relies on unknown being the last enumerator; one placed after it would not be
    // counted.
    for (int a = 0; a <= int(AskAction::unknown); ++a)
        queries += isQuery(AskAction(a)) ? 1 : 0;
    // Nine matches the names that begin with "query" in the table of nameOf. The checks below test
    // both ends of that range and the neighbour on each side.
    QCOMPARE(queries, 9);
    QVERIFY(isQuery(AskAction::queryNextMeeting));
    QVERIFY(isQuery(AskAction::queryMyDay));
    QVERIFY(!isQuery(AskAction::readAgenda));
    QVERIFY(!isQuery(AskAction::unknown));
}

// No application object is created, so the code under test has to work without an event loop.
QTEST_APPLESS_MAIN(AskCommandTest)
#include "tst_ask_command.moc"
