// Every phrase the assistant's rules know, as data. Phrases are written as people say them, in lower
// case and, for Arabic, mostly already folded; the rules compare them normalised, so a phrase written
// with a hamza or teh marbuta still matches. Order matters: lists are tried first to last, English
// before Arabic.
#include "features/assistant/intent_phrases.h"

using namespace Qt::StringLiterals;

namespace quorvel::intent_detail {

namespace {

// One phrase list per line group, as the lists are read aloud; the formatter would align them in columns.
// clang-format off
IntentPhrases buildPhrases()
{
    // The order of the assignments counts: homeCatalog copies create, search, completeVerbs,
    // agendaWords and, through phrasesOf, lists of queries and modules, and it calls
    // voteTriggers() on this same object. A table filled after it would be copied empty without an
    // error, because phrasesIn answers a missing key with an empty list. suggestCommands would
    // then leave that command's score at 0, below its limit of 0.6, and would not offer it.
    IntentPhrases p;
    // Words that carry no meaning of their own when utterances are compared.
    p.stopWords = {
        u"the"_s, u"a"_s, u"an"_s, u"my"_s, u"to"_s, u"of"_s, u"on"_s, u"in"_s, u"is"_s, u"it"_s, u"me"_s,
        u"you"_s, u"please"_s, u"and"_s, u"or"_s, u"for"_s, u"this"_s, u"that"_s, u"ال"_s, u"في"_s, u"من"_s,
        u"على"_s
    };
    // Short utterances that close a conversation.
    p.closingPhrases = {
        u"that's all"_s, u"thats all"_s, u"that is all"_s, u"nothing else"_s, u"no thanks"_s,
        u"no thank you"_s, u"im done"_s, u"i am done"_s, u"we are done"_s, u"were done"_s, u"done for now"_s,
        u"stop"_s, u"cancel"_s, u"never mind"_s, u"nevermind"_s, u"goodbye"_s, u"bye"_s, u"thank you"_s,
        u"thanks"_s, u"خلاص"_s, u"شكرا"_s, u"شكرا لك"_s, u"مشكور"_s, u"كفايه"_s, u"يكفي"_s, u"توقف"_s,
        u"الغاء"_s, u"خلصنا"_s, u"مع السلامه"_s, u"بس كذا"_s, u"كذا يكفي"_s
    };

    // ---- Commands outside a meeting
    p.create = {
        u"create a new meeting"_s, u"create new meeting"_s, u"create a meeting"_s, u"create meeting"_s,
        u"new meeting"_s, u"start a new meeting"_s, u"start new meeting"_s, u"schedule a meeting"_s,
        u"schedule meeting"_s, u"set up a meeting"_s, u"setup a meeting"_s, u"make a meeting"_s,
        u"quick meeting"_s, u"add a meeting"_s, u"add meeting"_s, u"انشئ اجتماع جديد"_s,
        u"انشئ اجتماعا جديدا"_s, u"اجتماع جديد"_s, u"انشئ اجتماع"_s, u"انشاء اجتماع"_s, u"اجتماع سريع"_s,
        u"اعمل اجتماع"_s, u"سوي اجتماع"_s, u"اضف اجتماع"_s, u"ابدا اجتماع جديد"_s, u"ابدا اجتماعا جديدا"_s,
        u"جدول اجتماع"_s, u"انشأ اجتماع جديد"_s, u"انشأ اجتماع"_s, u"انشأ اجتماعي"_s, u"انشئ اجتماعي"_s,
        u"اجتماعي جديد"_s, u"اجتماع الجديد"_s, u"انشئ لي اجتماع"_s, u"انشا لي اجتماع"_s, u"ابغى اجتماع"_s,
        u"ابي اجتماع"_s, u"ابغي اجتماع"_s, u"ابغى اجتماع جديد"_s, u"ابي اجتماع جديد"_s, u"سو اجتماع"_s,
        u"سوي لي اجتماع"_s, u"سوي اجتماع جديد"_s
    };
    // Bare verbs without a noun. The create list holds "start a new meeting" and "start new
    // meeting", so an utterance with either of them also contains the "start" of this list, and
    // this list alone cannot tell creating a meeting from starting one. The spellings ابدا and
    // ابدأ differ just in the hamza.
    p.start = {
        u"start"_s, u"begin"_s, u"launch"_s, u"go live"_s, u"ابدا"_s, u"ابدأ"_s, u"شغل"_s, u"بلش"_s,
        u"ابده"_s
    };
    // The longer form stands before the shorter one it contains, so "search for budget" meets
    // "search for" before "search" gets its turn; the same goes for ابحث عن and ابحث. With the
    // order reversed, "for" would be left over in front of the subject. homeCatalog copies this
    // list for its "search documents" row.
    p.search = {
        u"search for"_s, u"search"_s, u"look for"_s, u"look up"_s, u"ابحث عن"_s, u"ابحث"_s, u"دور على"_s,
        u"بحث عن"_s
    };
    // "show me" stands before "show" and اذهب الى before اذهب, so the longer form is tried first.
    // "go to" and روح are also entries of join, and "show" is also an agenda verb, so a verb from
    // this list does not settle what is meant; the words after it have to.
    p.open = {
        u"open"_s, u"go to"_s, u"show me"_s, u"show"_s, u"take me to"_s, u"navigate to"_s, u"view"_s,
        u"bring up"_s, u"افتح"_s, u"اذهب الى"_s, u"اذهب"_s, u"روح"_s, u"اعرض"_s, u"وريني"_s, u"ورني"_s,
        u"انتقل الى"_s
    };
    // "open the meeting" and افتح اجتماع begin with verbs of the open list, and the noun is what
    // sets them apart. Here the shorter انضم is tried before انضم الى, which may leave الى behind;
    // startJoinFillers lists that word.
    p.join = {
        u"join"_s, u"enter"_s, u"go to"_s, u"open the meeting"_s, u"open meeting"_s, u"connect to"_s,
        u"انضم"_s, u"انضم الى"_s, u"ادخل"_s, u"افتح اجتماع"_s, u"روح"_s, u"التحق"_s
    };
    // The names a module goes by, one entry per module. Several names are also phrases in queries,
    // such as "tasks", "action items", "surveys", "signature tasks" and "notifications", so the
    // noun alone does not tell opening a list from asking about it. الاجنده names the calendar
    // here and the agenda in agendaWords. homeCatalog has "open" rows for documents, meetings,
    // resolutions, tasks, surveys and notifications; signatures, calendar and help have names here
    // but no such row.
    p.modules = {
        {AskModule::documents, {
            u"documents"_s, u"document"_s, u"doc center"_s, u"document center"_s, u"library"_s, u"files"_s,
            u"مستندات"_s, u"المستندات"_s, u"الوثائق"_s, u"المكتبه"_s, u"الملفات"_s, u"مركز المستندات"_s
        }},
        {AskModule::meetings, {
            u"meetings"_s, u"my meetings"_s, u"meetings list"_s, u"اجتماعات"_s, u"الاجتماعات"_s,
            u"اجتماعاتي"_s
        }},
        {AskModule::resolutions, {
            u"resolutions"_s, u"decisions"_s, u"قرارات"_s, u"القرارات"_s
        }},
        {AskModule::tasks, {
            u"tasks"_s, u"task list"_s, u"actions"_s, u"action items"_s, u"my actions"_s, u"مهام"_s,
            u"المهام"_s, u"مهامي"_s, u"الاجراءات"_s
        }},
        {AskModule::surveys, {
            u"surveys"_s, u"polls"_s, u"استطلاعات"_s, u"الاستطلاعات"_s, u"استبيانات"_s
        }},
        {AskModule::signatures, {
            u"signatures"_s, u"signature tasks"_s, u"my signatures"_s, u"توقيعات"_s, u"التواقيع"_s,
            u"مهام التوقيع"_s
        }},
        {AskModule::notifications, {
            u"notifications"_s, u"alerts"_s, u"اشعارات"_s, u"الاشعارات"_s, u"التنبيهات"_s
        }},
        {AskModule::calendar, {
            u"calendar"_s, u"my calendar"_s, u"التقويم"_s, u"الروزنامه"_s, u"الاجنده"_s
        }},
        {AskModule::help, {
            u"help"_s, u"help center"_s, u"guide"_s, u"user guide"_s, u"مساعده"_s, u"المساعده"_s,
            u"الدليل"_s, u"دليل الاستخدام"_s
        }},
    };
    // Some phrases contain phrases of another entry, so the order of the entries matters when they
    // are tried first to last. "what do i have today" belongs to queryTodayMeetings and contains
    // "what do i have" of queryMyDay; شو عندي اليوم and شو عندي overlap in the same way. With
    // queryMyDay in front, a question about today's meetings would be taken for one about the
    // whole day. "whats new" and "what s new" cover an apostrophe that was dropped and one that
    // became a space.
    p.queries = {
        {AskAction::queryNextMeeting, {
            u"next meeting"_s, u"my next meeting"_s, u"when is my next meeting"_s, u"when is my meeting"_s,
            u"upcoming meeting"_s, u"coming meeting"_s, u"الاجتماع القادم"_s, u"اجتماعي القادم"_s,
            u"متي اجتماعي"_s, u"الاجتماع التالي"_s, u"اجتماعي الجاي"_s, u"اجتماعي الجايه"_s
        }},
        {AskAction::queryTodayMeetings, {
            u"meetings today"_s, u"today meetings"_s, u"today's meetings"_s, u"what do i have today"_s,
            u"anything today"_s, u"my schedule today"_s, u"schedule today"_s, u"اجتماعات اليوم"_s,
            u"عندي اليوم"_s, u"شو عندي اليوم"_s, u"ايش عندي اليوم"_s, u"ماذا لدي اليوم"_s, u"جدولي اليوم"_s
        }},
        {AskAction::queryWeekMeetings, {
            u"this week"_s, u"meetings this week"_s, u"هذا الاسبوع"_s, u"الاسبوع"_s, u"اجتماعات الاسبوع"_s
        }},
        {AskAction::queryPendingVotes, {
            u"vote"_s, u"votes"_s, u"to vote"_s, u"anything to vote"_s, u"pending vote"_s,
            u"pending votes"_s, u"resolutions to vote"_s, u"تصويت"_s, u"تصويتات"_s, u"اصوت"_s,
            u"قرارات للتصويت"_s, u"التصويت"_s
        }},
        {AskAction::queryMyTasks, {
            u"task"_s, u"tasks"_s, u"action item"_s, u"action items"_s, u"my actions"_s, u"my tasks"_s,
            u"مهام"_s, u"مهامي"_s, u"مهمه"_s, u"المهام"_s, u"اجراءات"_s, u"اكشن"_s
        }},
        {AskAction::queryMySurveys, {
            u"survey"_s, u"surveys"_s, u"poll"_s, u"polls"_s, u"استطلاع"_s, u"استبيان"_s, u"استطلاعات"_s,
            u"استبيانات"_s
        }},
        {AskAction::queryMySignatures, {
            u"to sign"_s, u"sign a document"_s, u"documents to sign"_s, u"signature task"_s,
            u"signature tasks"_s, u"need to sign"_s, u"توقيع"_s, u"توقيعات"_s, u"اوقع"_s,
            u"مستندات للتوقيع"_s, u"وثائق للتوقيع"_s, u"التوقيع"_s
        }},
        {AskAction::queryUnread, {
            u"notification"_s, u"notifications"_s, u"unread"_s, u"whats new"_s, u"what s new"_s,
            u"what is new"_s, u"anything new"_s, u"اشعار"_s, u"اشعارات"_s, u"غير مقروء"_s, u"في جديد"_s,
            u"شو الجديد"_s, u"شو جديد"_s
        }},
        {AskAction::queryMyDay, {
            u"my day"_s, u"summary"_s, u"brief me"_s, u"overview"_s, u"what do i have"_s,
            u"anything for me"_s, u"ملخص"_s, u"ملخص يومي"_s, u"يومي"_s, u"شو عندي"_s, u"ايش عندي"_s,
            u"ماذا لدي"_s
        }},
    };
    // The word "vote" alone is missing on purpose of meaning: "vote on the budget" contains no
    // entry of the three choice lists, but does contain "vote" of queryPendingVotes. A bare "yes"
    // is not an entry here either, unlike in the list of MeetingAction::voteYes, which is kept
    // separately and does not follow changes made here.
    p.voteYes = {
        u"approve"_s, u"vote yes"_s, u"vote for"_s, u"vote to approve"_s, u"i approve"_s, u"in favor"_s,
        u"in favour"_s, u"وافق"_s, u"صوت نعم"_s, u"اوافق"_s, u"بالموافقه"_s
    };
    // "disapprove" has "approve" of voteYes inside it, so the two have to be compared as whole
    // words. The similarity test keeps them apart: three edits over ten characters give 1 - 3/10 =
    // 0.7, below both word limits of _fuzzyHit. "decline" counts as a refusal here just together
    // with "the resolution"; alone it is an entry of rsvpDecline.
    p.voteNo = {
        u"reject"_s, u"vote no"_s, u"vote against"_s, u"disapprove"_s, u"vote to reject"_s,
        u"decline the resolution"_s, u"ارفض"_s, u"صوت لا"_s, u"عارض"_s, u"ضد القرار"_s
    };
    // The shorter "abstain" and امتنع are contained in the longer entries, which therefore add no
    // new utterances to an exact search but do give phraseScore more words to compare.
    // MeetingAction::voteAbstain has its own list with partly different Arabic forms.
    p.voteAbstain = {
        u"abstain"_s, u"vote abstain"_s, u"i abstain"_s, u"امتنع عن التصويت"_s, u"امتنع"_s
    };
    // homeCatalog copies these verbs as the phrases of "mark a task done". For a one-word phrase
    // an exact match scores 0.65 + 0.35 = 1.0, so an utterance that was not understood but
    // contains "close" or "finish" ranks that suggestion at the top score, whatever else was said.
    p.completeVerbs = {
        u"mark"_s, u"complete"_s, u"finish"_s, u"close"_s, u"tick off"_s, u"wrap up"_s, u"علم"_s, u"خلص"_s,
        u"اكمل"_s, u"انهي"_s
    };
    // The result or the thing that goes with a verb of completeVerbs: "mark the budget task done"
    // has "mark" from there and both "task" and "done" from here. "complete" is in both lists, so
    // one spoken word can stand for the verb and for the result.
    p.completeObjects = {
        u"done"_s, u"complete"_s, u"completed"_s, u"finished"_s, u"task"_s, u"tasks"_s, u"action"_s,
        u"منجز"_s, u"منجزه"_s, u"مكتمل"_s, u"مهمه"_s, u"المهمه"_s
    };
    // The loose parts of verb phrases: "off" and "up" end "tick off" and "wrap up", and "as"
    // belongs to wordings such as "mark it as done". These four words are also in completeFillers,
    // so they do not end up in a task's name.
    p.completeTriggerExtra = {
        u"off"_s, u"up"_s, u"as"_s, u"it"_s
    };
    p.rsvpAccept = {
        u"accept"_s, u"i will attend"_s, u"ill attend"_s, u"attending"_s, u"confirm attendance"_s,
        u"rsvp yes"_s, u"قبول"_s, u"اقبل"_s, u"بحضر"_s, u"راح احضر"_s, u"موافق احضر"_s
    };
    // Refusals contain acceptances: "not attending" contains "attending", ما راح احضر contains راح
    // احضر, and both مش بحضر and ما بحضر contain بحضر. An utterance of that kind fits both lists,
    // so a refusal has to win over an acceptance or the answer is turned round.
    p.rsvpDecline = {
        u"decline"_s, u"cant attend"_s, u"can not attend"_s, u"not attending"_s, u"wont attend"_s,
        u"wont make it"_s, u"rsvp no"_s, u"اعتذر"_s, u"ما راح احضر"_s, u"مش بحضر"_s, u"ما بحضر"_s
    };
    // Single words, so with _fuzzyHit one similar word covers the whole phrase and the anchor
    // limit decides. One replaced letter in "maybe" gives 1 - 1/5 = 0.8 and still passes; one in
    // the four letters of ربما gives 0.75 and does not.
    p.rsvpTentative = {
        u"tentative"_s, u"maybe"_s, u"possibly"_s, u"ربما"_s, u"يمكن"_s, u"احتمال"_s
    };
    // The noun is listed with and without the Arabic article, because whole words are compared and
    // اجنده and الاجنده are different words: two edits over seven letters give 0.71, below the
    // 0.75 that _fuzzyCoverage asks for. homeCatalog copies this list for "read the agenda".
    p.agendaWords = {
        u"agenda"_s, u"اجنده"_s, u"الاجنده"_s, u"جدول الاعمال"_s, u"بنود"_s, u"البنود"_s
    };
    // Besides verbs, this list has "on the agenda", "in the agenda" and "on my agenda", which let
    // a question without a verb qualify: "whats on the agenda" contains none of "read", "show" or
    // "list". في الاجنده and في الاجندة differ just in the last letter, which normalising folds.
    p.agendaVerbs = {
        u"read"_s, u"show"_s, u"list"_s, u"tell me"_s, u"go over"_s, u"on the agenda"_s, u"in the agenda"_s,
        u"on my agenda"_s, u"اقرا"_s, u"وش"_s, u"ايش"_s, u"اعرض"_s, u"ما هي"_s, u"ماذا"_s, u"في الاجنده"_s,
        u"في الاجندة"_s
    };
    // "whats on", "what is on" and "what s on" are one question as it arrives with the apostrophe
    // dropped, spelled out, or turned into a space. "my next" stands before "next", so the longer
    // form is tried first. The verbs at the front repeat those of agendaVerbs and have to be kept
    // in step by hand.
    p.agendaTriggerExtra = {
        u"read"_s, u"show"_s, u"list"_s, u"tell me"_s, u"go over"_s, u"whats on"_s, u"what is on"_s,
        u"what s on"_s, u"اقرا"_s, u"اعرض"_s, u"القادم"_s, u"التالي"_s, u"my next"_s, u"next"_s
    };
    // Words around the name of a resolution. Taking away the voteYes entry and the words of this
    // list, "approve the budget resolution" comes down to "budget". A title made of these words
    // alone, such as "the proposal", comes down to nothing.
    p.voteFillers = {
        u"the"_s, u"a"_s, u"on"_s, u"to"_s, u"resolution"_s, u"resolutions"_s, u"motion"_s, u"decision"_s,
        u"proposal"_s, u"item"_s, u"vote"_s, u"my"_s, u"قرار"_s, u"القرار"_s, u"على"_s, u"التصويت"_s,
        u"قرارات"_s, u"مقترح"_s
    };
    // With "mark" and "done" taken as verb and result, "mark the budget item as done" loses "the",
    // "item" and "as" to this list and leaves "budget". مهمتي is here in its possessive form
    // because whole words are compared, so مهمه does not cover it.
    p.completeFillers = {
        u"the"_s, u"a"_s, u"my"_s, u"to"_s, u"it"_s, u"as"_s, u"item"_s, u"action"_s, u"off"_s, u"up"_s,
        u"مهمه"_s, u"المهمه"_s, u"مهمتي"_s
    };
    // "accept the invitation to the budget meeting" leaves "budget" once the rsvpAccept entry and
    // these words are gone. With nothing left over, as in "accept the meeting", the utterance
    // names no particular meeting.
    p.rsvpFillers = {
        u"the"_s, u"a"_s, u"to"_s, u"for"_s, u"meeting"_s, u"invitation"_s, u"invite"_s, u"my"_s,
        u"session"_s, u"الاجتماع"_s, u"اجتماع"_s, u"دعوه"_s, u"الى"_s
    };
    // The single "s" is what remains of "what's" when the apostrophe becomes a space. "whats on
    // the agenda of the budget meeting" leaves "budget". "next", القادم and التالي are here too,
    // so they are not taken for part of a meeting's title.
    p.agendaFillers = {
        u"the"_s, u"of"_s, u"for"_s, u"my"_s, u"me"_s, u"meeting"_s, u"on"_s, u"next"_s, u"agenda"_s,
        u"please"_s, u"whats"_s, u"what"_s, u"is"_s, u"s"_s, u"in"_s, u"اجتماع"_s, u"القادم"_s, u"التالي"_s,
        u"اجنده"_s, u"الاجنده"_s
    };
    // Serves starting and joining alike: "join the meeting called budget" leaves "budget". جلسة
    // and الجلسة are written with a teh marbuta, while other lists write the folded ه, so these
    // entries have to be normalised before they are compared with a normalised utterance.
    p.startJoinFillers = {
        u"the"_s, u"a"_s, u"an"_s, u"to"_s, u"my"_s, u"meeting"_s, u"meetings"_s, u"session"_s, u"call"_s,
        u"please"_s, u"quorvel"_s, u"named"_s, u"called"_s, u"titled"_s, u"for"_s, u"of"_s, u"with"_s,
        u"ال"_s, u"اجتماع"_s, u"الاجتماع"_s, u"جلسة"_s, u"الجلسة"_s, u"اسمه"_s, u"المسمى"_s, u"باسم"_s,
        u"رجاء"_s, u"الى"_s, u"مع"_s, u"حق"_s, u"تبع"_s, u"كورفيل"_s
    };
    // "search for the budget in my documents" leaves "budget". "for" and عن are here as well as in
    // the search phrases, which covers utterances where the shorter verb was the one found. The
    // nouns name the place searched, so a file whose title contains "library" or "docs" loses that
    // word.
    p.searchFillers = {
        u"for"_s, u"the"_s, u"a"_s, u"an"_s, u"in"_s, u"my"_s, u"about"_s, u"on"_s, u"named"_s, u"called"_s,
        u"documents"_s, u"document"_s, u"doc"_s, u"docs"_s, u"library"_s, u"files"_s, u"file"_s, u"عن"_s,
        u"في"_s, u"حول"_s, u"مستندات"_s, u"المستندات"_s, u"وثيقه"_s, u"الوثائق"_s, u"ملف"_s, u"ملفات"_s,
        u"المكتبه"_s, u"باسم"_s
    };
    // The suggestions outside a meeting, each with the phrases that stand for it.
    p.homeCatalog = {
        {u"create a meeting"_s, u"أنشئ اجتماعاً"_s, p.create},
        {u"my next meeting"_s, u"اجتماعي القادم"_s, p.phrasesOf(AskAction::queryNextMeeting)},
        {u"what's on today"_s, u"اجتماعات اليوم"_s, p.phrasesOf(AskAction::queryTodayMeetings)},
        {u"meetings this week"_s, u"اجتماعات الأسبوع"_s, p.phrasesOf(AskAction::queryWeekMeetings)},
        {u"anything to vote on"_s, u"التصويتات"_s, p.phrasesOf(AskAction::queryPendingVotes)},
        {u"my tasks"_s, u"مهامي"_s, p.phrasesOf(AskAction::queryMyTasks)},
        {u"my surveys"_s, u"استطلاعاتي"_s, p.phrasesOf(AskAction::queryMySurveys)},
        {u"documents to sign"_s, u"التواقيع"_s, p.phrasesOf(AskAction::queryMySignatures)},
        {u"unread notifications"_s, u"الإشعارات"_s, p.phrasesOf(AskAction::queryUnread)},
        {u"my day"_s, u"ملخص يومي"_s, p.phrasesOf(AskAction::queryMyDay)},
        {u"open documents"_s, u"افتح المستندات"_s, p.phrasesOf(AskModule::documents)},
        {u"open my meetings"_s, u"افتح اجتماعاتي"_s, p.phrasesOf(AskModule::meetings)},
        {u"open resolutions"_s, u"افتح القرارات"_s, p.phrasesOf(AskModule::resolutions)},
        {u"open my tasks"_s, u"افتح مهامي"_s, p.phrasesOf(AskModule::tasks)},
        {u"open surveys"_s, u"افتح الاستطلاعات"_s, p.phrasesOf(AskModule::surveys)},
        {u"open notifications"_s, u"افتح الإشعارات"_s, p.phrasesOf(AskModule::notifications)},
        {u"search documents"_s, u"ابحث في المستندات"_s, p.search},
        {u"vote on a resolution"_s, u"صوّت على قرار"_s, p.voteTriggers()},
        {u"mark a task done"_s, u"علّم مهمة كمنجزة"_s, p.completeVerbs},
        {u"read the agenda"_s, u"اقرأ الأجندة"_s, p.agendaWords},
    };

    // ---- A meeting to create
    // Monday first, as QDate::dayOfWeek counts.
    p.weekdays = {
        {
            u"monday"_s, u"الاثنين"_s, u"الإثنين"_s
        },
        {
            u"tuesday"_s, u"الثلاثاء"_s, u"الثلاثا"_s
        },
        {
            u"wednesday"_s, u"الاربعاء"_s, u"الأربعاء"_s
        },
        {
            u"thursday"_s, u"الخميس"_s
        },
        {
            u"friday"_s, u"الجمعه"_s, u"الجمعة"_s
        },
        {
            u"saturday"_s, u"السبت"_s
        },
        {
            u"sunday"_s, u"الاحد"_s, u"الأحد"_s
        },
    };

    // ---- Commands inside a meeting
    p.meetingPhrases = {
        {MeetingAction::help, {
            u"what can i say"_s, u"what can you do"_s, u"what can i do"_s, u"help me"_s, u"show commands"_s,
            u"list commands"_s, u"what are the commands"_s, u"ايش اقدر اقول"_s, u"وش اقدر اقول"_s,
            u"وش تقدر تسوي"_s, u"ايش الاوامر"_s, u"وش الاوامر"_s, u"ساعدني"_s, u"الاوامر المتاحه"_s
        }},
        {MeetingAction::sendChat, {
            u"send a message"_s, u"send message"_s, u"message everyone"_s, u"tell everyone"_s,
            u"tell the team"_s, u"say in the chat"_s, u"say in chat"_s, u"post in the chat"_s,
            u"post in chat"_s, u"send in the chat"_s, u"send a chat"_s, u"write in the chat"_s,
            u"ارسل رساله"_s, u"ارسل رساله للجميع"_s, u"قول للكل"_s, u"قول للجميع"_s, u"بلغ الكل"_s,
            u"اكتب في الشات"_s, u"اكتب في المحادثه"_s, u"رساله للمجموعه"_s
        }},
        {MeetingAction::readChat, {
            u"read the chat"_s, u"read chat"_s, u"read the messages"_s, u"read messages"_s,
            u"what does the chat say"_s, u"any new messages"_s, u"any messages"_s, u"اقرا الشات"_s,
            u"اقرا المحادثه"_s, u"اقرا الرسائل"_s, u"وش في الشات"_s, u"في رسايل"_s, u"في رسائل جديده"_s
        }},
        {MeetingAction::inviteParticipant, {
            u"invite"_s, u"invite someone"_s, u"invite a participant"_s, u"invite participant"_s,
            u"add participant"_s, u"add a participant"_s, u"add someone"_s, u"add a person"_s,
            u"add a guest"_s, u"invite to the meeting"_s, u"ادعو"_s, u"ادع"_s, u"دعوه"_s, u"اضف مشارك"_s,
            u"اضف مشاركا"_s, u"ضيف"_s, u"اضف شخص"_s, u"اضف عضو"_s, u"اضف واحد"_s, u"ضم شخص"_s,
            u"دعوة مشارك"_s
        }},
        {MeetingAction::addWhiteboard, {
            u"whiteboard"_s, u"white board"_s, u"blank page"_s, u"add a whiteboard"_s, u"add whiteboard"_s,
            u"add a blank page"_s, u"add blank page"_s, u"add a white page"_s, u"white page"_s,
            u"blank slide"_s, u"new blank page"_s, u"سبوره"_s, u"اضف سبوره"_s, u"صفحه بيضاء"_s,
            u"صفحه فارغه"_s, u"اضف صفحه"_s, u"اضف صفحه بيضاء"_s, u"صفحه جديده"_s, u"لوح ابيض"_s,
            u"ورقه بيضاء"_s
        }},
        {MeetingAction::recordDecision, {
            u"record a decision"_s, u"log a decision"_s, u"note a decision"_s, u"capture a decision"_s,
            u"record decision"_s, u"log decision"_s, u"minute this"_s, u"take a decision"_s, u"سجل قرار"_s,
            u"دون قرار"_s, u"سجل قرارا"_s, u"اكتب قرار"_s, u"سجل القرار"_s
        }},
        {MeetingAction::closeVote, {
            u"close the vote"_s, u"close vote"_s, u"end the vote"_s, u"end vote"_s, u"finish the vote"_s,
            u"finish voting"_s, u"tally the vote"_s, u"close voting"_s, u"stop the vote"_s,
            u"اغلق التصويت"_s, u"اقفل التصويت"_s, u"انهي التصويت"_s, u"خلص التصويت"_s, u"احسب التصويت"_s,
            u"اقفال التصويت"_s
        }},
        {MeetingAction::startVote, {
            u"start a vote"_s, u"start vote"_s, u"launch a vote"_s, u"launch vote"_s, u"call a vote"_s,
            u"open a vote"_s, u"open vote"_s, u"new vote"_s, u"create a vote"_s, u"begin a vote"_s,
            u"put it to a vote"_s, u"ابدا تصويت"_s, u"ابدأ تصويت"_s, u"شغل تصويت"_s, u"اطلق تصويت"_s,
            u"سو تصويت"_s, u"افتح تصويت"_s, u"تصويت جديد"_s, u"خذ تصويت"_s, u"نبي نصوت"_s
        }},
        {MeetingAction::stopRecording, {
            u"stop recording"_s, u"stop the recording"_s, u"end recording"_s, u"end the recording"_s,
            u"pause recording"_s, u"stop record"_s, u"وقف التسجيل"_s, u"اوقف التسجيل"_s, u"ايقاف التسجيل"_s,
            u"خلص التسجيل"_s
        }},
        {MeetingAction::startRecording, {
            u"start recording"_s, u"record the meeting"_s, u"begin recording"_s, u"record this meeting"_s,
            u"start the recording"_s, u"record this"_s, u"ابدا التسجيل"_s, u"ابدأ التسجيل"_s,
            u"سجل الاجتماع"_s, u"سجل الجلسه"_s, u"سجل هالاجتماع"_s
        }},
        {MeetingAction::stopPresent, {
            u"stop presenting"_s, u"stop the presentation"_s, u"stop sharing"_s, u"end presenting"_s,
            u"end the presentation"_s, u"stop present"_s, u"وقف العرض"_s, u"اوقف العرض"_s, u"خلص العرض"_s,
            u"ايقاف العرض"_s, u"وقف التقديم"_s
        }},
        {MeetingAction::takeControl, {
            u"take control"_s, u"start presenting"_s, u"present the document"_s, u"present this"_s,
            u"share my screen"_s, u"i will present"_s, u"let me present"_s, u"i want to present"_s,
            u"take over presenting"_s, u"خذ العرض"_s, u"ابدا العرض"_s, u"اعرض المستند"_s, u"بشارك شاشتي"_s,
            u"خليني اعرض"_s, u"ابي اعرض"_s, u"استلم العرض"_s
        }},
        {MeetingAction::unlockScreens, {
            u"unlock the screens"_s, u"unlock screens"_s, u"unlock everyone"_s, u"unlock all screens"_s,
            u"release the screens"_s, u"release screens"_s, u"افتح الشاشات"_s, u"الغاء قفل الشاشات"_s,
            u"فك القفل"_s, u"فك قفل الشاشات"_s
        }},
        {MeetingAction::lockScreens, {
            u"lock the screens"_s, u"lock screens"_s, u"lock everyone"_s, u"lock all screens"_s,
            u"freeze the screens"_s, u"freeze screens"_s, u"اقفل الشاشات"_s, u"قفل الشاشات"_s,
            u"جمد الشاشات"_s, u"اقفل شاشات الجميع"_s
        }},
        {MeetingAction::endMeeting, {
            u"end meeting"_s, u"end the meeting"_s, u"end for everyone"_s, u"end the session"_s,
            u"end session"_s, u"finish the meeting"_s, u"finish meeting"_s, u"close the meeting"_s,
            u"wrap up the meeting"_s, u"انهي الاجتماع"_s, u"انه الاجتماع"_s, u"انهاء الاجتماع"_s,
            u"اقفل الاجتماع"_s, u"خلص الاجتماع"_s, u"اقفال الاجتماع"_s, u"انهي الجلسه"_s, u"انهاء الجلسه"_s,
            u"اغلق الاجتماع"_s
        }},
        {MeetingAction::react, {
            u"react with"_s, u"send a reaction"_s, u"react"_s, u"thumbs up"_s, u"give a thumbs up"_s,
            u"clap"_s, u"applause"_s, u"send a heart"_s, u"celebrate"_s, u"تفاعل"_s, u"ارسل تفاعل"_s,
            u"لايك"_s, u"صفق"_s, u"تصفيق"_s, u"ارسل اعجاب"_s, u"قلب"_s
        }},
        {MeetingAction::nextAgendaItem, {
            u"next agenda item"_s, u"next agenda"_s, u"next topic"_s, u"next item"_s,
            u"move to the next item"_s, u"advance the agenda"_s, u"go to the next item"_s,
            u"next on the agenda"_s, u"البند التالي"_s, u"الموضوع التالي"_s, u"التالي في الاجنده"_s,
            u"انتقل للبند التالي"_s, u"البند الجاي"_s
        }},
        {MeetingAction::prevAgendaItem, {
            u"previous agenda item"_s, u"previous topic"_s, u"previous item"_s, u"last agenda item"_s,
            u"go to the previous item"_s, u"back an item"_s, u"البند السابق"_s, u"الموضوع السابق"_s,
            u"ارجع للبند السابق"_s, u"البند اللي قبل"_s
        }},
        {MeetingAction::unmuteMic, {
            u"unmute"_s, u"unmute me"_s, u"unmute my mic"_s, u"turn on my mic"_s, u"turn my mic on"_s,
            u"open my mic"_s, u"الغاء الكتم"_s, u"الغ الكتم"_s, u"فك الكتم"_s, u"شغل المايك"_s,
            u"افتح المايك"_s, u"رجع صوتي"_s
        }},
        {MeetingAction::muteMic, {
            u"mute"_s, u"mute me"_s, u"mute my mic"_s, u"mute my microphone"_s, u"turn off my mic"_s,
            u"turn my mic off"_s, u"silence me"_s, u"اكتم"_s, u"اكتم الصوت"_s, u"اكتم المايك"_s,
            u"كتم الصوت"_s, u"اغلق المايك"_s, u"اسكت"_s
        }},
        {MeetingAction::raiseHand, {
            u"raise hand"_s, u"raise my hand"_s, u"put my hand up"_s, u"hand up"_s, u"i have a question"_s,
            u"ارفع يدي"_s, u"ارفع اليد"_s, u"رفع اليد"_s, u"عندي سؤال"_s
        }},
        {MeetingAction::lowerHand, {
            u"lower hand"_s, u"lower my hand"_s, u"put my hand down"_s, u"hand down"_s,
            u"take my hand down"_s, u"انزل يدي"_s, u"انزل اليد"_s, u"خفض اليد"_s
        }},
        {MeetingAction::voteAbstain, {
            u"abstain"_s, u"i abstain"_s, u"vote abstain"_s, u"امتنع"_s, u"امتناع"_s, u"ممتنع"_s,
            u"احتفظ بصوتي"_s
        }},
        {MeetingAction::voteNo, {
            u"vote no"_s, u"vote against"_s, u"i reject"_s, u"reject"_s, u"disapprove"_s, u"against"_s,
            u"no"_s, u"صوت لا"_s, u"صوت بلا"_s, u"ارفض"_s, u"رفض"_s, u"معارض"_s, u"ضد"_s, u"لا"_s
        }},
        {MeetingAction::voteYes, {
            u"vote yes"_s, u"vote for"_s, u"i approve"_s, u"approve"_s, u"in favor"_s, u"in favour"_s,
            u"yes"_s, u"صوت نعم"_s, u"صوت بنعم"_s, u"موافق"_s, u"اوافق"_s, u"بالموافقه"_s, u"نعم"_s
        }},
        {MeetingAction::requestPresent, {
            u"request to present"_s, u"request present"_s, u"let me present"_s, u"i want to present"_s,
            u"i would like to present"_s, u"اطلب العرض"_s, u"اطلب التقديم"_s, u"اريد العرض"_s,
            u"اريد ان اعرض"_s
        }},
        {MeetingAction::openChat, {
            u"open chat"_s, u"show chat"_s, u"open the chat"_s, u"show the chat"_s, u"chat"_s,
            u"افتح المحادثه"_s, u"افتح الشات"_s, u"اعرض المحادثه"_s, u"المحادثه"_s, u"الدردشه"_s
        }},
        {MeetingAction::nextItem, {
            u"next"_s, u"next page"_s, u"next slide"_s, u"go forward"_s, u"move forward"_s, u"التالي"_s,
            u"الصفحه التاليه"_s, u"قدام"_s, u"بعده"_s
        }},
        {MeetingAction::prevItem, {
            u"previous"_s, u"previous page"_s, u"previous slide"_s, u"go back"_s, u"back"_s, u"last page"_s,
            u"السابق"_s, u"الصفحه السابقه"_s, u"ارجع"_s, u"رجوع"_s, u"ورا"_s
        }},
        {MeetingAction::leave, {
            u"leave"_s, u"leave meeting"_s, u"leave the meeting"_s, u"exit"_s, u"exit meeting"_s,
            u"hang up"_s, u"end call"_s, u"غادر"_s, u"غادر الاجتماع"_s, u"اخرج"_s, u"اخرج من الاجتماع"_s,
            u"مغادره"_s, u"انهاء المكالمه"_s
        }},
    };
    // Five actions carry free text or a name after the command and have an entry here; for the
    // others fillersOf returns an empty list. "start a vote on the budget" loses its phrase "start
    // a vote" and then "on" and "the", which leaves "budget". The lists differ by action, since a
    // word such as "message" is filler for a chat message but may belong to the subject of a vote.
    p.meetingFillers = {
        {MeetingAction::sendChat, {
            u"a"_s, u"the"_s, u"that"_s, u"to"_s, u"in"_s, u"chat"_s, u"message"_s, u"send"_s, u"tell"_s,
            u"say"_s, u"post"_s, u"write"_s, u"everyone"_s, u"team"_s, u"رساله"_s, u"في"_s, u"الشات"_s,
            u"المحادثه"_s, u"قول"_s, u"اكتب"_s, u"ارسل"_s, u"للكل"_s, u"للجميع"_s, u"بلغ"_s
        }},
        {MeetingAction::inviteParticipant, {
            u"to"_s, u"the"_s, u"meeting"_s, u"please"_s, u"into"_s, u"in"_s, u"a"_s, u"an"_s, u"named"_s,
            u"called"_s, u"الى"_s, u"للاجتماع"_s, u"الاجتماع"_s, u"في"_s, u"رجاء"_s, u"من"_s, u"فضلك"_s,
            u"اسمه"_s, u"باسم"_s
        }},
        {MeetingAction::addWhiteboard, {
            u"called"_s, u"titled"_s, u"named"_s, u"for"_s, u"the"_s, u"a"_s, u"an"_s, u"labelled"_s,
            u"labeled"_s, u"اسمه"_s, u"باسم"_s, u"بعنوان"_s, u"عنوانه"_s
        }},
        {MeetingAction::recordDecision, {
            u"a"_s, u"the"_s, u"that"_s, u"is"_s, u"to"_s, u"record"_s, u"log"_s, u"note"_s, u"capture"_s,
            u"minute"_s, u"take"_s, u"decision"_s, u"قرار"_s, u"ان"_s, u"هو"_s, u"سجل"_s, u"دون"_s, u"اكتب"_s
        }},
        {MeetingAction::startVote, {
            u"on"_s, u"the"_s, u"about"_s, u"for"_s, u"a"_s, u"an"_s, u"regarding"_s, u"to"_s, u"of"_s,
            u"motion"_s, u"subject"_s, u"عن"_s, u"على"_s, u"حول"_s, u"بخصوص"_s, u"موضوع"_s, u"ب"_s, u"في"_s
        }},
    };
    // Rows name an action, not phrases: buildMeetingCatalog looks the phrases up through
    // phrasesOf, so a row needs an entry in meetingPhrases or it cannot score. help is the one
    // action with phrases and no row. Row order breaks ties: the word "hand" scores 0.65 + 0.35 /
    // 2 = 0.825 against both "raise hand" and "lower hand", so "raise your hand" is offered first.
    p.meetingCatalog = {
        {u"mute"_s, u"اكتم"_s, MeetingAction::muteMic},
        {u"unmute"_s, u"شغّل المايك"_s, MeetingAction::unmuteMic},
        {u"raise your hand"_s, u"ارفع يدك"_s, MeetingAction::raiseHand},
        {u"lower your hand"_s, u"انزل يدك"_s, MeetingAction::lowerHand},
        {u"vote yes"_s, u"صوّت نعم"_s, MeetingAction::voteYes},
        {u"vote no"_s, u"صوّت لا"_s, MeetingAction::voteNo},
        {u"abstain"_s, u"امتنع"_s, MeetingAction::voteAbstain},
        {u"next page"_s, u"الصفحة التالية"_s, MeetingAction::nextItem},
        {u"previous page"_s, u"الصفحة السابقة"_s, MeetingAction::prevItem},
        {u"next agenda item"_s, u"البند التالي"_s, MeetingAction::nextAgendaItem},
        {u"previous agenda item"_s, u"البند السابق"_s, MeetingAction::prevAgendaItem},
        {u"open chat"_s, u"افتح المحادثة"_s, MeetingAction::openChat},
        {u"send a message"_s, u"أرسل رسالة"_s, MeetingAction::sendChat},
        {u"read the chat"_s, u"اقرأ المحادثة"_s, MeetingAction::readChat},
        {u"react"_s, u"تفاعل"_s, MeetingAction::react},
        {u"request to present"_s, u"اطلب العرض"_s, MeetingAction::requestPresent},
        {u"take control"_s, u"استلم العرض"_s, MeetingAction::takeControl},
        {u"stop presenting"_s, u"أوقف العرض"_s, MeetingAction::stopPresent},
        {u"invite someone"_s, u"ادعُ شخصاً"_s, MeetingAction::inviteParticipant},
        {u"add a blank page"_s, u"أضف صفحة بيضاء"_s, MeetingAction::addWhiteboard},
        {u"start a vote"_s, u"ابدأ تصويت"_s, MeetingAction::startVote},
        {u"close the vote"_s, u"أغلق التصويت"_s, MeetingAction::closeVote},
        {u"record a decision"_s, u"سجّل قراراً"_s, MeetingAction::recordDecision},
        {u"start recording"_s, u"ابدأ التسجيل"_s, MeetingAction::startRecording},
        {u"stop recording"_s, u"أوقف التسجيل"_s, MeetingAction::stopRecording},
        {u"lock the screens"_s, u"اقفل الشاشات"_s, MeetingAction::lockScreens},
        {u"unlock the screens"_s, u"افتح الشاشات"_s, MeetingAction::unlockScreens},
        {u"end the meeting"_s, u"أنهِ الاجتماع"_s, MeetingAction::endMeeting},
        {u"leave the meeting"_s, u"غادر الاجتماع"_s, MeetingAction::leave},
    };
    // 1 to 7, in order.
    p.numberWords = {
        {
            u"one"_s, u"first"_s, u"واحد"_s, u"الاول"_s, u"اول"_s, u"الاولى"_s
        },
        {
            u"two"_s, u"second"_s, u"اثنين"_s, u"اثنان"_s, u"الثاني"_s, u"ثاني"_s, u"الثانيه"_s
        },
        {
            u"three"_s, u"third"_s, u"ثلاثه"_s, u"ثلاث"_s, u"الثالث"_s, u"ثالث"_s, u"الثالثه"_s
        },
        {
            u"four"_s, u"fourth"_s, u"اربعه"_s, u"اربع"_s, u"الرابع"_s, u"رابع"_s
        },
        {
            u"five"_s, u"fifth"_s, u"خمسه"_s, u"خمس"_s, u"الخامس"_s, u"خامس"_s
        },
        {
            u"six"_s, u"sixth"_s, u"سته"_s, u"السادس"_s
        },
        {
            u"seven"_s, u"seventh"_s, u"سبعه"_s, u"السابع"_s
        },
    };
    // Pairs spoken words with the emoji they stand for. "congrat" is a stem, so it meets
    // "congratulations" when looked for as part of the text, not as a whole word. The heart needs
    // the trailing U+FE0F to be drawn as a colour emoji, because U+2764 alone defaults to text
    // style. The other emoji lie outside the basic plane and take two QChar each.
    p.emojiGroups = {
        {{u"heart"_s, u"love"_s, u"قلب"_s, u"حب"_s, u"احب"_s}, u"\u2764\uFE0F"_s},
        {{u"clap"_s, u"applause"_s, u"bravo"_s, u"صفق"_s, u"تصفيق"_s, u"احسنت"_s, u"برافو"_s}, u"\U0001F44F"_s},
        {{u"laugh"_s, u"haha"_s, u"funny"_s, u"lol"_s, u"ضحك"_s, u"هههه"_s}, u"\U0001F604"_s},
        {{u"celebrate"_s, u"party"_s, u"congrat"_s, u"مبروك"_s, u"احتفال"_s, u"تهاني"_s}, u"\U0001F389"_s},
        {{u"think"_s, u"hmm"_s, u"not sure"_s, u"مفكر"_s, u"تفكير"_s, u"ايش"_s}, u"\U0001F914"_s},
    };
    // The lists in homeCatalog are values of their own, implicitly shared by Qt, so they do not
    // point into p and stay valid when it is returned.
    return p;
}
// clang-format on

template <typename Key> const QStringList& phrasesIn(const QList<std::pair<Key, QStringList>>& table, Key key)
{
    // A linear search where the first entry with the key wins, so a second entry for the same key
    // would be ignored; new phrases belong in the existing entry. The loop binds by reference,
    // because the function returns a reference into the table itself, which has to outlive its
    // use.
    for (const auto& [k, phrases] : table) {
        if (k == key)
            return phrases;
    }
    // Static, because a reference to a local list would dangle after the return. Callers can
    // therefore loop over the result without testing whether the key exists.
    static const QStringList none;
    return none;
}

} // namespace

// Also called on the unfinished object while buildPhrases fills homeCatalog, so queries has to be
// complete by then. An action without an entry in queries gives an empty list.
const QStringList& IntentPhrases::phrasesOf(AskAction query) const
{
    return phrasesIn(queries, query);
}

// The enum type picks the table: AskModule::tasks reads modules and AskAction::queryMyTasks reads
// queries, although both lists contain "tasks".
const QStringList& IntentPhrases::phrasesOf(AskModule module) const
{
    return phrasesIn(modules, module);
}

// buildMeetingCatalog copies what this returns into the suggestions, once, so the table must not
// be expected to change afterwards.
const QStringList& IntentPhrases::phrasesOf(MeetingAction action) const
{
    return phrasesIn(meetingPhrases, action);
}

// An empty list here is an ordinary answer: it says the action has no filler words, not that the
// action is unknown.
const QStringList& IntentPhrases::fillersOf(MeetingAction action) const
{
    return phrasesIn(meetingFillers, action);
}

// The references handed out, such as the homeCatalog that homeCommandCatalog returns, point into
// this one object and stay valid until the program ends.
const IntentPhrases& intentPhrases()
{
    // Built on the first call, with the language guarding against two threads building it at once.
    // buildPhrases must not call intentPhrases(), since entering this initialisation again from
    // within is undefined; that is why it asks its own p for phrases.
    static const IntentPhrases phrases = buildPhrases();
    return phrases;
}

} // namespace quorvel::intent_detail
