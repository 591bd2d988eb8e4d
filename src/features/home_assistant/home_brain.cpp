/*
 * Turns a user's sentence into a reply in English or Arabic and, where something must open, into
 * an AskResult for the caller to carry out. handle() first settles what the previous turn left
 * open, a vote to confirm or a choice between meetings. It then parses the sentence and sends it
 * to the counting questions or to _handleIntent(). Votes, meeting responses and task completions
 * are sent from here, and the providers they make stale are invalidated after success. Their
 * failures become replies rather than exceptions.
 */
#include "features/home_assistant/home_brain.h"

#include "core/diag/diag_log.h"
#include "core/errors/user_error_message.h"
#include "core/pack/agenda_nav_item.h"
#include "core/state/providers.h"
#include "core/util/clock.h"
#include "domain/action_item.h"
#include "domain/meetings_filters.h"
#include "domain/my_signature_task.h"
#include "features/actions/actions_providers.h"
#include "features/actions/actions_repository.h"
#include "features/assistant/assistant_error_text.h"
#include "features/home_assistant/home_brain_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/notifications/notifications_providers.h"
#include "features/resolutions/resolution_item.h"
#include "features/resolutions/resolutions_providers.h"
#include "features/resolutions/resolutions_repository.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "features/surveys/survey_item.h"
#include "features/surveys/surveys_providers.h"
#include "session/session_clock_provider.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

namespace rules = home_brain_rules;

// More candidates are kept than are read out, so the user can also answer with the fourth meeting
// although only three were named.
constexpr int kPendingMeetingsKept = 4;
constexpr int kPendingMeetingsNamed = 3;
constexpr int kAgendaItemsRead = 8;
const QString kAskTag = u"ask"_s;

// The provider's value once it has one; a listener keeps a provider that drops its value when nobody
// watches it alive meanwhile.
template <class P>
auto homeBrainAwait(ProviderScope& scope, const P& provider) -> decltype(scope.read(provider.future))
{
    // The subscription is a local of the coroutine, so it is held across the suspension below. Its
    // callback is empty because only the listening matters; the value comes from the future.
    const auto keepAlive = scope.container().listen(provider, [](const auto&) {});
    auto value = co_await scope.read(provider.future);
    co_return value;
}

QString pick(bool arabic, const QString& english, const QString& arabicText)
{
    return arabic ? arabicText : english;
}

// A reply made here sets only the text and leaves the other fields at their defaults. Replies that
// should end the listening set keepListening to false themselves.
ConvoReply say(QString text)
{
    return ConvoReply{.text = std::move(text)};
}

// The text between straight double quotes in English, between « and » in Arabic.
QString quoted(const QString& text, bool arabic)
{
    return arabic ? u"«"_s + text + u"»"_s : u"\""_s + text + u"\""_s;
}

QString joinedList(const QStringList& parts, bool arabic)
{
    return parts.join(arabic ? u"، "_s : u", "_s);
}

QString actionName(AskAction action)
{
    // The table is indexed by the enum's numeric value, so it must follow the order of AskAction
    // and have an entry for each value. A value added in the middle of the enum alone would shift
    // the names in the log, and one past the end would read outside the array.
    static const char* const names[] = {
        "createMeeting",      "joinMeeting",       "startMeeting",      "openModule",   "searchDocs",
        "voteResolution",     "completeTask",      "rsvpMeeting",       "readAgenda",   "queryNextMeeting",
        "queryTodayMeetings", "queryWeekMeetings", "queryPendingVotes", "queryMyTasks", "queryMySurveys",
        "queryMySignatures",  "queryUnread",       "queryMyDay",        "unknown",
    };
    return QString::fromLatin1(names[int(action)]);
}

// One counted answer: none, one or n, in English; none or n in Arabic.
struct CountTexts {
    QString none;
    QString one;
    QString many; // with %1
    QString noneAr;
    QString manyAr; // with %1
};

// For open tasks, 0 gives "You have no open tasks.", 1 gives "You have 1 open task." and 3 gives
// "You have 3 open tasks." Arabic has no separate text for one, so 1 and 3 both fill its %1.
QString countText(const CountTexts& t, int n, bool arabic)
{
    if (n == 0)
        return pick(arabic, t.none, t.noneAr);
    if (arabic)
        return t.manyAr.arg(n);
    return n == 1 ? t.one : t.many.arg(n);
}

CountTexts countTextsOf(AskAction action)
{
    switch (action) {
    case AskAction::queryTodayMeetings:
        return {u"You have no meetings today."_s, u"You have 1 meeting today."_s,
                u"You have %1 meetings today."_s, u"ما عندك اجتماعات اليوم."_s, u"عندك %1 اجتماع اليوم."_s};
    case AskAction::queryWeekMeetings:
        return {u"You have no meetings this week."_s, u"You have 1 meeting this week."_s,
                u"You have %1 meetings this week."_s, u"ما عندك اجتماعات هالأسبوع."_s,
                u"عندك %1 اجتماع هالأسبوع."_s};
    case AskAction::queryPendingVotes:
        return {u"You have nothing awaiting your vote."_s, u"You have 1 resolution awaiting your vote."_s,
                u"You have %1 resolutions awaiting your vote."_s, u"ما عندك تصويتات تنتظرك."_s,
                u"عندك %1 تصويت ينتظر صوتك."_s};
    case AskAction::queryMyTasks:
        return {u"You have no open tasks."_s, u"You have 1 open task."_s, u"You have %1 open tasks."_s,
                u"ما عندك مهام مفتوحة."_s, u"عندك %1 مهمة مفتوحة."_s};
    case AskAction::queryMySurveys:
        return {u"You have no surveys to complete."_s, u"You have 1 survey to complete."_s,
                u"You have %1 surveys to complete."_s, u"ما عندك استبيانات تنتظرك."_s,
                u"عندك %1 استبيان ينتظرك."_s};
    case AskAction::queryMySignatures:
        return {u"You have nothing to sign."_s, u"You have 1 document to sign."_s,
                u"You have %1 documents to sign."_s, u"ما عندك مستندات للتوقيع."_s,
                u"عندك %1 مستند ينتظر توقيعك."_s};
    // Serves the unread notifications, and would also serve an action without a case of its own.
    // The last branch of _queryText() falls back the same way, so a new counting question needs a
    // case here and a branch there.
    default:
        return {u"You have no unread notifications."_s, u"You have 1 unread notification."_s,
                u"You have %1 unread notifications."_s, u"ما عندك إشعارات جديدة."_s,
                u"عندك %1 إشعار جديد."_s};
    }
}

// A part of the day's summary; empty when the count is 0.
QString dayPart(int n, const QString& one, const QString& many, const QString& arabicMany, bool arabic)
{
    // The empty string makes _answerMyDay() leave the part out, so the summary has no "0 open
    // tasks".
    if (n <= 0)
        return {};
    if (arabic)
        return arabicMany.arg(n);
    return n == 1 ? one : many.arg(n);
}

// The item a request names among `labels`, or the only one when it names none; otherwise the reply
// that says what is missing.
struct HomeBrainPick {
    // A negative index means that nothing was picked and that reply holds the text to say. Callers
    // must test it before using it to index their list.
    int index = -1;
    QString reply = {};
};

HomeBrainPick pickByText(const std::optional<QString>& query, const QStringList& labels,
                         const QString& missing, const QString& which)
{
    // A query of blanks counts as no query.
    if (query && !query->trimmed().isEmpty()) {
        const int chosen = home_brain_rules::bestByText(*query, labels);
        // A query that matches nothing fails even when there is just one label, so the lone item
        // is not taken in place of the one the user named.
        return chosen < 0 ? HomeBrainPick{.reply = missing} : HomeBrainPick{.index = chosen};
    }
    if (labels.size() == 1)
        return {.index = 0};
    // Reached with several labels and no query. An empty list would end here too, but both callers
    // answer that case before calling.
    return {.reply = which};
}

const QString kNoMeeting = u"I couldn't find that meeting."_s;
const QString kNoMeetingAr = u"ما لقيت الاجتماع."_s;

} // namespace

HomeBrain::HomeBrain(ProviderScope& scope, HomeBrainScreens screens, bool startArabic)
    : _scope(scope)
    , _screens(std::move(screens))
    , _startArabic(startArabic)
{
}

QString HomeBrain::title(bool arabic) const
{
    return pick(arabic, u"Quorvel Co-pilot"_s, u"مساعد كورفيل"_s);
}

QString HomeBrain::greeting(bool arabic) const
{
    return pick(arabic, u"Hi — how can I help?"_s, u"أهلاً، وش تحتاج؟"_s);
}

QStringList HomeBrain::hints(bool arabic) const
{
    if (arabic)
        return {u"اجتماعي القادم"_s, u"مهامي"_s, u"أنشئ اجتماع"_s, u"ابحث عن تقرير"_s};
    return {u"My next meeting"_s, u"My tasks"_s, u"Create a meeting"_s, u"Search docs"_s};
}

QString HomeBrain::goodbye(bool arabic) const
{
    return pick(arabic, u"Anytime."_s, u"تمام، بالتوفيق."_s);
}

QDateTime HomeBrain::_now() const
{
    // The provider may give no clock, and then the system time is used. Both are turned into local
    // time, because the day and week windows and the spoken times are worked out from this value.
    Clock* clock = _scope.read(sessionClockProvider);
    return (clock ? clock->now() : QDateTime::currentDateTimeUtc()).toLocalTime();
}

QCoro::Task<ConvoReply> HomeBrain::handle(QString text, bool arabic)
{
    // A vote waits for nothing but a yes: whatever else is said, no vote is cast.
    if (std::optional<PendingVote> vote = std::exchange(_pendingVote, std::nullopt)) {
        // The yes confirms the question, not the choice: after "Vote no on ...?" a yes casts a no.
        // The pending vote has already been taken out above, so a second yes finds nothing left to
        // confirm and is parsed as an ordinary sentence.
        if (parseMeetingCommandEx(text).action == MeetingAction::voteYes) {
            ConvoReply cast = co_await _castVote(*vote, arabic);
            co_return cast;
        }
        // The turn ends here, and the sentence is not run as a command as well. A user who asked
        // for something else has to say it again.
        co_return say(pick(arabic, u"Okay — no vote was cast."_s, u"تمام، ما سجّلت أي صوت."_s));
    }
    if (!_pendingMeetings.isEmpty()) {
        // The candidates are cleared whatever the answer turns out to be. A sentence that matches
        // none of them falls through and is parsed as a new command, so the user can change the
        // subject without being asked again.
        const QList<MeetingInvitation> pending = std::exchange(_pendingMeetings, {});
        const QList<rules::MeetingMatch> matches = rules::matchMeetings(text, pending);
        if (!matches.isEmpty())
            co_return _openMeeting(_pendingAction, matches.first().meeting, arabic);
    }
    const AskIntent intent = parseAskCommand(text);
    DiagLog::instance().log(kAskTag, u"convo.intent"_s,
                            u"action="_s + actionName(intent.action) + u" query=\""_s +
                                intent.query.value_or(QString()) + u"\""_s);
    // _answerQuery() turns a failed load into a reply. _handleIntent() has no such catch: an
    // exception while loading the feed, the tasks or the resolutions passes on to whoever awaits
    // handle().
    if (isQuery(intent.action)) {
        ConvoReply answer = co_await _answerQuery(intent.action, arabic);
        co_return answer;
    }
    ConvoReply reply = co_await _handleIntent(intent, text, arabic);
    co_return reply;
}

// The arguments are taken by value because a coroutine can outlive the expression that called it.
// The copies live in its frame and stay valid across each co_await.
QCoro::Task<ConvoReply> HomeBrain::_handleIntent(AskIntent intent, QString text, bool arabic)
{
    ConvoReply reply;
    switch (intent.action) {
    case AskAction::createMeeting:
        reply = _createMeeting(text, arabic);
        break;
    case AskAction::joinMeeting:
    // Joining and starting share the search. The action travels with the intent and decides the
    // wording and the result in _openMeeting().
    case AskAction::startMeeting:
        reply = co_await _findAndOpen(intent, arabic);
        break;
    case AskAction::openModule:
        reply = _openModule(intent.module, text, arabic);
        break;
    case AskAction::searchDocs:
        reply = _searchDocs(intent.query, arabic);
        break;
    case AskAction::voteResolution:
        reply = co_await _handleVoteResolution(intent.choice, intent.query, arabic);
        break;
    case AskAction::completeTask:
        reply = co_await _handleCompleteTask(intent.query, arabic);
        break;
    case AskAction::rsvpMeeting:
        reply = co_await _handleRsvp(intent.choice, intent.query, arabic);
        break;
    case AskAction::readAgenda:
        reply = co_await _handleReadAgenda(intent.query, arabic);
        break;
    // The isQuery() actions were taken by handle() beforehand, so what arrives here is a sentence
    // without a command this class can run.
    default:
        reply = _huh(text, arabic);
        break;
    }
    co_return reply;
}

// ---- Reading the user's data -------------------------------------------------------------------------

QCoro::Task<QList<MeetingInvitation>> HomeBrain::_feed()
{
    QList<MeetingInvitation> feed = co_await homeBrainAwait(_scope, myMeetingsFeedProvider);
    co_return feed;
}

QCoro::Task<QList<ActionItem>> HomeBrain::_openTasks()
{
    const ActionListResult all = co_await homeBrainAwait(_scope, actionsProvider);
    QList<ActionItem> open;
    for (const ActionItem& a : all.items) {
        if (!a.isDone())
            open.append(a);
    }
    co_return open;
}

QCoro::Task<QList<ResolutionItem>> HomeBrain::_votable()
{
    // The argument selects one of the lists that _castVote() invalidates after a vote.
    const ResolutionsResponse current = co_await homeBrainAwait(_scope, resolutionsProvider(u"current"_s));
    QList<ResolutionItem> out;
    for (const ResolutionItem& r : current.items) {
        // The same filter feeds both the spoken count and the choice in _handleVoteResolution(),
        // so the user can vote on exactly what was counted.
        if (r.canVote)
            out.append(r);
    }
    co_return out;
}

QCoro::Task<int> HomeBrain::_awaitingSurveys()
{
    const SurveysResponse surveys = co_await homeBrainAwait(_scope, surveysProvider);
    int n = 0;
    for (const SurveyItem& s : surveys.items) {
        // A survey counts only if it is published, not yet completed and not organised by the
        // user. Of five surveys, with one unpublished, one completed and one organised by the
        // user, 2 are counted.
        if (s.published && !s.isCompleted && !s.isOrganizer)
            ++n;
    }
    co_return n;
}

QCoro::Task<int> HomeBrain::_pendingSignatures()
{
    // Signatures are asked of the repository on each call, unlike the other counts, which come
    // from providers. The local shared pointer keeps the repository alive while the request is
    // pending.
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    const QList<MySignatureTask> tasks = co_await repository->listMyTasks();
    int n = 0;
    for (const MySignatureTask& t : tasks) {
        if (t.isPending())
            ++n;
    }
    co_return n;
}

QCoro::Task<int> HomeBrain::_unread()
{
    const int n = co_await homeBrainAwait(_scope, unreadCountProvider);
    co_return n;
}

// ---- Results that close the sheet ------------------------------------------------------------------

ConvoReply HomeBrain::_createMeeting(const QString& text, bool arabic)
{
    // The current time is passed in so that the parser has a reference point for the time in the
    // sentence.
    const MeetingDraft draft = parseMeetingDraft(text, _now());
    // Nothing is created here: the title, possibly empty, and the time, possibly unset, go to the
    // caller. The spoken text has three forms: with a time, with only a title, and with neither. A
    // time without a title is spoken as "the meeting", but the title in the result stays as
    // parsed.
    AskResult result{.action = AskAction::createMeeting, .title = draft.title.trimmed(), .when = draft.when};
    QString spoken;
    if (draft.when) {
        // The meeting is made after the sheet closes and can still fail: its own message confirms it.
        const QString title = draft.hasTitle() ? result.title : pick(arabic, u"the meeting"_s, u"الاجتماع"_s);
        spoken = arabic ? u"أبشر، جاري جدولة "_s + quoted(title, true) + u" "_s +
                              rules::fmtWhen(*draft.when, _now(), true) + u"."_s
                        : u"On it — scheduling "_s + quoted(title, false) + u" "_s +
                              rules::fmtWhen(*draft.when, _now(), false) + u"."_s;
    } else if (draft.hasTitle()) {
        spoken = arabic ? u"أبشر، جاري تجهيز "_s + quoted(result.title, true) + u"."_s
                        : u"On it — setting up "_s + quoted(result.title, false) + u"."_s;
    } else {
        spoken =
            pick(arabic, u"On it — setting up your meeting."_s, u"أبشر طال عمرك، جاري تجهيز الاجتماع."_s);
    }
    // The result is moved only now, since the texts above still read its title.
    return ConvoReply{.text = spoken, .keepListening = false, .result = std::move(result)};
}

ConvoReply HomeBrain::_openModule(AskModule module, const QString& text, bool arabic)
{
    // Without a module, or without a builder for module screens, the request is answered like a
    // sentence that was not understood.
    if (module == AskModule::none || !_screens.module)
        return _huh(text, arabic);
    std::function<QWidget*(AskModule)> build = _screens.module;
    // The lambda owns a copy of the builder and does not capture this, so the caller can build the
    // screen later without going back to this object.
    AskResult result{.action = AskAction::openModule, .screen = [build, module] { return build(module); }};
    return ConvoReply{.text = pick(arabic, u"Opening it now."_s, u"أبشر، جاري الفتح."_s),
                      .keepListening = false,
                      .result = std::move(result)};
}

ConvoReply HomeBrain::_searchDocs(const std::optional<QString>& query, bool arabic)
{
    const QString q = query.value_or(QString()).trimmed();
    std::function<QWidget*(QString)> build = _screens.search;
    AskResult result{.action = AskAction::searchDocs};
    // Without a search builder the result still carries the action, but its screen stays unset. An
    // empty query is passed on as it is and is spoken as "Opening search."
    if (build)
        result.screen = [build, q] { return build(q); };
    QString spoken;
    if (!q.isEmpty())
        spoken = arabic ? u"حاضر، أدوّر لك عن "_s + q + u"."_s : u"Searching for "_s + q + u"."_s;
    else
        spoken = pick(arabic, u"Opening search."_s, u"حاضر، جاري فتح البحث."_s);
    return ConvoReply{.text = spoken, .keepListening = false, .result = std::move(result)};
}

QCoro::Task<ConvoReply> HomeBrain::_findAndOpen(AskIntent intent, bool arabic)
{
    const QList<MeetingInvitation> feed = co_await _feed();
    const QList<rules::MeetingMatch> matches = rules::matchMeetings(intent.query.value_or(QString()), feed);
    QString detail = u"n="_s + QString::number(matches.size());
    if (!matches.isEmpty())
        detail += u" top="_s + matches.first().meeting.meetingTitle;
    DiagLog::instance().log(kAskTag, u"convo.match"_s, detail);
    if (matches.isEmpty())
        co_return say(pick(arabic, kNoMeeting, u"ما لقيت اجتماع بهالاسم."_s));
    // The first match wins outright only if its score is at least kClearLead times the second's.
    // If the lead were 1.5, scores of 6 and 4 would open the first meeting at once, while 5 and 4
    // would lead to the question. This relies on the matches coming best first.
    if (matches.size() > 1 && matches.at(0).score < rules::kClearLead * matches.at(1).score) {
        QStringList names;
        // handle() has already emptied _pendingMeetings when it gets here, so this starts a new
        // list.
        for (qsizetype i = 0; i < matches.size() && i < kPendingMeetingsKept; ++i) {
            _pendingMeetings.append(matches.at(i).meeting);
            const QString title = matches.at(i).meeting.meetingTitle;
            // A meeting without a title stays a candidate but is not named, and it takes none of
            // the three places. With five matches of which the second has no title, the first four
            // are kept and the first, third and fourth are read out.
            if (!title.trimmed().isEmpty() && names.size() < kPendingMeetingsNamed)
                names.append(title);
        }
        // Remembered so that the answer to "Which one?" still joins or starts the meeting, as
        // first asked.
        _pendingAction = intent.action;
        const QString list = joinedList(names, arabic);
        co_return say(arabic ? u"عندي أكثر من اجتماع: "_s + list + u". أي واحد؟"_s
                             : u"I found a few: "_s + list + u". Which one?"_s);
    }
    co_return _openMeeting(intent.action, matches.first().meeting, arabic);
}

ConvoReply HomeBrain::_openMeeting(AskAction action, const MeetingInvitation& meeting, bool arabic)
{
    const QString& t = meeting.meetingTitle;
    QString spoken;
    if (action == AskAction::startMeeting)
        spoken = arabic ? u"حاضر، جاري تشغيل "_s + t + u"."_s : u"Sure — starting "_s + t + u"."_s;
    else
        spoken = arabic ? u"حاضر، بفتح لك "_s + t + u"."_s : u"Sure — opening "_s + t + u"."_s;
    // The meeting is not opened here. The caller gets the action and the meeting and acts on them.
    return ConvoReply{
        .text = spoken, .keepListening = false, .result = AskResult{.action = action, .meeting = meeting}};
}

// ---- Small actions -----------------------------------------------------------------------------------

QCoro::Task<ConvoReply> HomeBrain::_handleReadAgenda(std::optional<QString> query, bool arabic)
{
    const QList<MeetingInvitation> feed = co_await _feed();
    std::optional<MeetingInvitation> meeting;
    // A named meeting is taken from the best match without asking back, unlike in _findAndOpen(),
    // since reading an agenda changes nothing. With no name, the next meeting is used.
    if (query && !query->trimmed().isEmpty()) {
        const QList<rules::MeetingMatch> matches = rules::matchMeetings(*query, feed);
        if (!matches.isEmpty())
            meeting = matches.first().meeting;
    } else {
        const int next = rules::nextMeetingIndex(feed, _now());
        if (next >= 0)
            meeting = feed.at(next);
    }
    if (!meeting)
        co_return say(pick(arabic, kNoMeeting, kNoMeetingAr));
    QList<AgendaNavItem> items;
    // A failed load and an agenda without items get different replies, so the failure has its own
    // flag instead of being read from an empty list.
    bool failed = false;
    try {
        const std::shared_ptr<ReviewPackRepository> repository = _scope.read(reviewPackRepositoryProvider);
        items = co_await repository->agendaNavigation(meeting->meetingId);
    } catch (...) {
        failed = true;
    }
    if (failed)
        co_return say(pick(arabic, u"I couldn't load the agenda."_s, u"ما قدرت أجيب الأجندة."_s));
    QStringList titles;
    for (const AgendaNavItem& item : items) {
        const QString t = item.agendaTitle.trimmed();
        // Blank titles do not use up the limit: of ten items with the second one blank, the first
        // and the third to ninth are read.
        if (!t.isEmpty() && titles.size() < kAgendaItemsRead)
            titles.append(t);
    }
    const QString title = meeting->meetingTitle;
    // This also covers an agenda that has items but only blank titles.
    if (titles.isEmpty()) {
        co_return say(arabic ? u"ما فيه بنود أجندة في "_s + quoted(title, true) + u"."_s
                             : u"There are no agenda items in "_s + quoted(title, false) + u"."_s);
    }
    const QString list = joinedList(titles, arabic);
    co_return say(arabic ? u"أجندة "_s + quoted(title, true) + u": "_s + list + u"."_s
                         : u"Agenda for "_s + quoted(title, false) + u": "_s + list + u"."_s);
}

QCoro::Task<ConvoReply> HomeBrain::_handleRsvp(QString choice, std::optional<QString> query, bool arabic)
{
    const QList<MeetingInvitation> feed = co_await _feed();
    // Terminal meetings are dropped before the choice, so neither a name nor the search for the
    // next meeting can send a response to one.
    QList<MeetingInvitation> open;
    for (const MeetingInvitation& m : feed) {
        if (!meetingIsTerminal(m))
            open.append(m);
    }
    std::optional<MeetingInvitation> meeting;
    if (query && !query->trimmed().isEmpty()) {
        const QList<rules::MeetingMatch> matches = rules::matchMeetings(*query, open);
        if (matches.isEmpty())
            co_return say(pick(arabic, kNoMeeting, kNoMeetingAr));
        meeting = matches.first().meeting;
    } else {
        const int next = rules::nextMeetingIndex(open, _now());
        if (next < 0) {
            co_return say(pick(arabic, u"You have no upcoming meetings to respond to."_s,
                               u"ما عندك اجتماعات جاية للرد عليها."_s));
        }
        // The index belongs to the filtered list it was computed from. Using it on feed could pick
        // another meeting.
        meeting = open.at(next);
    }
    QString failure;
    try {
        const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
        co_await repository->respond(meeting->meetingId, choice);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // An empty text stands for success here, as in _handleCompleteTask() and _castVote(). That
    // relies on userErrorMessage() giving some text for every exception.
    if (!failure.isEmpty()) {
        co_return say(arabic ? u"ما قدرت أرسل ردّك: "_s + failure
                             : u"Could not send your response: "_s + failure);
    }
    // Both meeting providers are invalidated, and only after a successful response. After a
    // failure the loaded lists still hold.
    _scope.invalidate(meetingsProvider);
    _scope.invalidate(myMeetingsFeedProvider);
    const QString en = quoted(meeting->meetingTitle, false);
    const QString ar = quoted(meeting->meetingTitle, true);
    if (choice == u"accept")
        co_return say(arabic ? u"قبلت "_s + ar + u"."_s : u"You accepted "_s + en + u"."_s);
    if (choice == u"decline")
        co_return say(arabic ? u"اعتذرت عن "_s + ar + u"."_s : u"You declined "_s + en + u"."_s);
    // Any choice other than accept or decline is confirmed as tentative, though the choice was
    // sent to the repository exactly as it came.
    co_return say(arabic ? u"وسمت كاحتمال "_s + ar + u"."_s : u"You marked tentative for "_s + en + u"."_s);
}

QCoro::Task<ConvoReply> HomeBrain::_handleCompleteTask(std::optional<QString> query, bool arabic)
{
    const QList<ActionItem> open = co_await _openTasks();
    if (open.isEmpty())
        co_return say(pick(arabic, u"You have no open tasks."_s, u"ما عندك مهام مفتوحة."_s));
    // The titles keep the order of the open tasks, so the picked index fits both lists.
    QStringList titles;
    for (const ActionItem& a : open)
        titles.append(a.title);
    const HomeBrainPick picked =
        pickByText(query, titles, pick(arabic, u"I couldn't find that task."_s, u"ما لقيت المهمة."_s),
                   pick(arabic, u"Which task? Say part of its title."_s, u"أي مهمة؟ قل جزء من عنوانها."_s));
    if (picked.index < 0)
        co_return say(picked.reply);
    const int chosen = picked.index;
    const ActionItem task = open.at(chosen);
    QString failure;
    try {
        const std::shared_ptr<ActionsRepository> repository = _scope.read(actionsRepositoryProvider);
        // The status is a fixed value for the repository and is not translated, whatever the
        // language of the conversation.
        co_await repository->updateStatus(task.id, u"Completed"_s);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure.isEmpty())
        co_return say(arabic ? u"ما قدرت أكمّلها: "_s + failure : u"Could not complete it: "_s + failure);
    // Makes the next reading of the tasks load them again, so the finished one is no longer
    // counted as open.
    _scope.invalidate(actionsProvider);
    co_return say(arabic ? u"علّمت "_s + quoted(task.title, true) + u" كمنجزة."_s
                         : u"Marked "_s + quoted(task.title, false) + u" as done."_s);
}

QCoro::Task<ConvoReply> HomeBrain::_handleVoteResolution(QString choice, std::optional<QString> query,
                                                         bool arabic)
{
    const QList<ResolutionItem> votable = co_await _votable();
    if (votable.isEmpty())
        co_return say(pick(arabic, u"You have nothing awaiting your vote."_s, u"ما عندك تصويتات تنتظرك."_s));
    QStringList subjects;
    for (const ResolutionItem& r : votable)
        subjects.append(r.subject);
    const HomeBrainPick picked = pickByText(
        query, subjects, pick(arabic, u"I couldn't find that resolution."_s, u"ما لقيت القرار."_s),
        pick(arabic, u"Which resolution? Say part of its title."_s, u"أي قرار؟ قل جزء من عنوانه."_s));
    if (picked.index < 0)
        co_return say(picked.reply);
    const int chosen = picked.index;
    const ResolutionItem& r = votable.at(chosen);
    // A request that states no choice is taken as a yes. The question below speaks the choice
    // aloud, so the user hears it before confirming.
    const QString c = choice.isEmpty() ? u"yes"_s : choice;
    // No vote is sent yet. The id, subject and choice are stored together, so _castVote() needs no
    // second search and votes on the resolution that was named in the question, even if the list
    // has changed meanwhile. Only the next sentence can confirm it.
    _pendingVote = PendingVote{.resolutionId = r.id, .subject = r.subject, .choice = c};
    if (arabic) {
        // Anything other than yes or no is read out as an abstention, and _castVote() words its
        // confirmation by the same rule.
        const QString word = c == u"yes" ? u"نعم"_s : c == u"no" ? u"لا"_s : u"امتناع"_s;
        co_return say(u"أصوّت ("_s + word + u") على "_s + quoted(r.subject, true) + u"؟ قل نعم للتأكيد."_s);
    }
    co_return say(u"Vote "_s + c + u" on "_s + quoted(r.subject, false) + u"? Say yes to confirm."_s);
}

QCoro::Task<ConvoReply> HomeBrain::_castVote(PendingVote vote, bool arabic)
{
    QString failure;
    try {
        const std::shared_ptr<ResolutionsRepository> repository = _scope.read(resolutionsRepositoryProvider);
        // A vote kept on this device for later counts as recorded.
        co_await repository->vote(vote.resolutionId, vote.choice, QString(), u"{}"_s);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure.isEmpty())
        co_return say(arabic ? u"ما قدرت أسجّل صوتك: "_s + failure
                             : u"Could not submit your vote: "_s + failure);
    // Each filter has a provider of its own, so all three must be invalidated. Otherwise a list
    // already loaded under another filter would still show the resolution as it was before the
    // vote.
    for (const QString& filter : {u"current"_s, u"past"_s, u"all"_s})
        _scope.invalidate(resolutionsProvider(filter));
    if (arabic) {
        const QString word = vote.choice == u"yes" ? u"نعم"_s : vote.choice == u"no" ? u"لا"_s : u"امتناع"_s;
        co_return say(u"سجّلت صوتك ("_s + word + u") على "_s + quoted(vote.subject, true) + u"."_s);
    }
    const QString word = vote.choice == u"yes"  ? u"approve"_s
                         : vote.choice == u"no" ? u"reject"_s
                                                : u"abstain"_s;
    co_return say(u"Recorded your vote to "_s + word + u" "_s + quoted(vote.subject, false) + u"."_s);
}

// ---- Questions ---------------------------------------------------------------------------------------

QCoro::Task<ConvoReply> HomeBrain::_answerQuery(AskAction action, bool arabic)
{
    QString text;
    try {
        text = co_await _queryText(action, arabic);
    } catch (...) {
        // The details of the error go to the log, while the user hears only a general request to
        // try again.
        DiagLog::instance().log(kAskTag, u"query.FAIL"_s, assistantErrorText(std::current_exception()));
        text = pick(arabic, u"I couldn't fetch that right now. Please try again."_s,
                    u"ما قدرت أجيب المعلومة الحين، جرّب مرة ثانية."_s);
    }
    co_return say(text);
}

QCoro::Task<QString> HomeBrain::_queryText(AskAction action, bool arabic)
{
    if (action == AskAction::queryNextMeeting) {
        const QString next = co_await _answerNextMeeting(arabic);
        co_return next;
    }
    if (action == AskAction::queryMyDay) {
        const QString day = co_await _answerMyDay(arabic);
        co_return day;
    }
    int n = 0;
    if (action == AskAction::queryTodayMeetings || action == AskAction::queryWeekMeetings) {
        const QList<MeetingInvitation> feed = co_await _feed();
        const bool today = action == AskAction::queryTodayMeetings;
        // The window opens at the start of the day or week, not at the present moment, and spans 1
        // or 7 days from there.
        const QDateTime from = today ? rules::todayStart(_now()) : rules::weekStart(_now());
        n = rules::countInWindow(feed, from, today ? 1 : 7);
    } else if (action == AskAction::queryPendingVotes) {
        const QList<ResolutionItem> votable = co_await _votable();
        n = int(votable.size());
    } else if (action == AskAction::queryMyTasks) {
        const QList<ActionItem> open = co_await _openTasks();
        n = int(open.size());
    } else if (action == AskAction::queryMySurveys) {
        n = co_await _awaitingSurveys();
    } else if (action == AskAction::queryMySignatures) {
        n = co_await _pendingSignatures();
    } else {
        // Answers the unread count, in line with the default texts of countTextsOf().
        n = co_await _unread();
    }
    co_return countText(countTextsOf(action), n, arabic);
}

QCoro::Task<QString> HomeBrain::_answerNextMeeting(bool arabic)
{
    const QList<MeetingInvitation> feed = co_await _feed();
    const int next = rules::nextMeetingIndex(feed, _now());
    if (next < 0)
        co_return pick(arabic, u"You have no upcoming meetings."_s, u"ما عندك اجتماعات جاية."_s);
    const MeetingInvitation& m = feed.at(next);
    // A meeting that is live now can be the next one. It is announced as running, without a start
    // time.
    if (m.isLive) {
        co_return arabic ? u"اجتماع \""_s + m.meetingTitle + u"\" شغّال الحين."_s
                         : u"\""_s + m.meetingTitle + u"\" is live now."_s;
    }
    const QString when = rules::fmtWhen(m.firstStart(), _now(), arabic);
    co_return arabic ? u"اجتماعك الجاي: \""_s + m.meetingTitle + u"\"، "_s + when + u"."_s
                     : u"Your next meeting is \""_s + m.meetingTitle + u"\", "_s + when + u"."_s;
}

QCoro::Task<QString> HomeBrain::_answerMyDay(bool arabic)
{
    // The meeting feed must answer; the other counts fall back to 0.
    const QList<MeetingInvitation> feed = co_await _feed();
    // A feed that fails to load throws past this method into _answerQuery(), which then answers
    // for the whole summary.
    const int meetings = rules::countInWindow(feed, rules::todayStart(_now()), 1);
    int votes = 0;
    int tasks = 0;
    int signatures = 0;
    int unread = 0;
    // Each load has its own try, so one that fails costs only its own part and the later ones
    // still run. A throw leaves the variable at its initial 0. The loads run one after another,
    // not side by side.
    try {
        const QList<ResolutionItem> votable = co_await _votable();
        votes = int(votable.size());
    } catch (...) {
    }
    try {
        const QList<ActionItem> open = co_await _openTasks();
        tasks = int(open.size());
    } catch (...) {
    }
    try {
        signatures = co_await _pendingSignatures();
    } catch (...) {
    }
    try {
        unread = co_await _unread();
    } catch (...) {
    }
    // The order below is the spoken order. With 2 meetings, no votes, 1 task, no signatures and
    // nothing unread, the answer is "Your day: 2 meetings today, 1 open task."
    QStringList parts;
    for (const QString& part : {
             dayPart(meetings, u"1 meeting today"_s, u"%1 meetings today"_s, u"%1 اجتماع"_s, arabic),
             dayPart(votes, u"1 to vote"_s, u"%1 to vote"_s, u"%1 تصويت"_s, arabic),
             dayPart(tasks, u"1 open task"_s, u"%1 open tasks"_s, u"%1 مهمة"_s, arabic),
             dayPart(signatures, u"1 to sign"_s, u"%1 to sign"_s, u"%1 توقيع"_s, arabic),
             dayPart(unread, u"1 unread"_s, u"%1 unread"_s, u"%1 إشعار"_s, arabic),
         }) {
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        co_return pick(arabic, u"You're all clear — nothing pending."_s, u"يومك فاضي، ما عندك شي معلّق."_s);
    const QString list = joinedList(parts, arabic);
    co_return arabic ? u"يومك: "_s + list + u"."_s : u"Your day: "_s + list + u"."_s;
}

ConvoReply HomeBrain::_huh(const QString& text, bool arabic) const
{
    // The labels are commands that resemble the sentence. When there are none, the reply falls
    // back to fixed examples.
    const QStringList labels = suggestCommands(text, homeCommandCatalog(), arabic);
    if (labels.isEmpty()) {
        return say(pick(
            arabic,
            u"I didn't catch that. Try: \"my next meeting\", \"open my tasks\", or \"create a meeting\"."_s,
            u"سم، ما فهمت عليك. جرّب: «اجتماعي القادم»، «افتح مهامي»، أو «أنشئ اجتماع»."_s));
    }
    QStringList quotedLabels;
    for (const QString& l : labels)
        quotedLabels.append(quoted(l, arabic));
    // Two labels are joined as "A" or "B", each in quotes. The suggestions are not remembered, so
    // the user has to say the command itself: a plain yes is parsed as a new sentence.
    const QString list = quotedLabels.join(arabic ? u" أو "_s : u" or "_s);
    return say(arabic ? u"ما فهمتها بالضبط. تقصد "_s + list + u"؟"_s
                      : u"I didn't quite get that. Did you mean "_s + list + u"?"_s);
}

} // namespace quorvel
