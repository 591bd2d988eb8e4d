#include "features/assistant/ask_quorvel_intent.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::intent_detail;

namespace {

// Wednesday 15 January 2025, 10:00 local time.
const QDateTime kNow(QDate(2025, 1, 15), QTime(10, 0));

QDateTime jan(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute));
}

QDateTime berlin(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

} // namespace

class MeetingDraftTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parseDraft_data();
    void parseDraft();
    void weekdayOffset_data();
    void weekdayOffset();
    void extractTitle_data();
    void extractTitle();
};

void MeetingDraftTest::initTestCase()
{
    QVERIFY2(QTimeZone("Europe/Berlin").isValid(), "the time zone database is needed");
}

void MeetingDraftTest::parseDraft_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("when"); // invalid: no start time

    const QDateTime none;
    QTest::newRow("title and tomorrow at a bare 3")
        << kNow << u"create a meeting called Budget review tomorrow at 3"_s << u"Budget review"_s
        << jan(16, 15);
    QTest::newRow("in 30 minutes") << kNow << u"new meeting in 30 minutes"_s << QString() << jan(15, 10, 30);
    QTest::newRow("title cut before in 45 min")
        << kNow << u"meeting titled Strategy in 45 min"_s << u"Strategy"_s << jan(15, 10, 45);
    QTest::newRow("in 2 hours") << kNow << u"New meeting in 2 hours"_s << QString() << jan(15, 12);
    QTest::newRow("a past hour rolls to tomorrow")
        << kNow << u"new meeting at 9"_s << QString() << jan(16, 9);
    QTest::newRow("11 am") << kNow << u"new meeting at 11 am"_s << QString() << jan(15, 11);
    QTest::newRow("12 am is midnight") << kNow << u"new meeting at 12 am"_s << QString() << jan(16, 0);
    QTest::newRow("12 pm is noon") << kNow << u"new meeting at 12 PM"_s << QString() << jan(15, 12);
    QTest::newRow("bare 12 stays noon") << kNow << u"new meeting at 12"_s << QString() << jan(15, 12);
    QTest::newRow("bare 5 is the afternoon") << kNow << u"new meeting at 5"_s << QString() << jan(15, 17);
    QTest::newRow("7pm without at") << kNow << u"board sync 7pm"_s << QString() << jan(15, 19);
    QTest::newRow("on friday") << kNow << u"schedule a meeting on friday"_s << QString() << jan(17, 9);
    QTest::newRow("today's weekday is next week")
        << kNow << u"meeting wednesday at 2pm"_s << QString() << jan(22, 14);
    QTest::newRow("day after tomorrow")
        << kNow << u"new meeting day after tomorrow"_s << QString() << jan(17, 9);
    QTest::newRow("tomorrow without a time") << kNow << u"Meeting tomorrow"_s << QString() << jan(16, 9);
    QTest::newRow("today keeps a past time")
        << kNow << u"new meeting today at 8"_s << QString() << jan(15, 8);
    QTest::newRow("tonight means the evening")
        << kNow << u"new meeting tonight at 7"_s << QString() << jan(15, 19);
    QTest::newRow("tonight with a suffix")
        << kNow << u"meeting tonight at 11 pm"_s << QString() << jan(15, 23);
    QTest::newRow("minutes roll into the hour")
        << kNow << u"new meeting at 10:75"_s << QString() << jan(15, 11, 15);
    QTest::newRow("minutes roll past midnight")
        << kNow << u"new meeting at 23:99"_s << QString() << jan(16, 0, 39);
    QTest::newRow("hour clamped") << kNow << u"new meeting at 45"_s << QString() << jan(15, 23);
    QTest::newRow("title cut before on and the weekday")
        << kNow << u"create a meeting called Quarterly Review on Monday at 10"_s << u"Quarterly Review"_s
        << jan(20, 10);
    QTest::newRow("nothing to go on") << kNow << u"quick meeting"_s << QString() << none;

    QTest::newRow("Arabic: tomorrow at 4 in the evening, with a title")
        << kNow << u"اجتماع جديد بكرة الساعة ٤ مساء بعنوان الميزانية"_s << u"الميزانية"_s << jan(16, 16);
    QTest::newRow("Arabic: in two hours") << kNow << u"اجتماع بعد ساعتين"_s << QString() << jan(15, 12);
    QTest::newRow("Arabic: in an hour") << kNow << u"اجتماع بعد ساعة"_s << QString() << jan(15, 11);
    QTest::newRow("Arabic: in 30 minutes, Arabic-Indic digits")
        << kNow << u"اجتماع بعد ٣٠ دقيقة"_s << QString() << jan(15, 10, 30);
    QTest::newRow("Arabic: Thursday at 10 in the morning, tanween")
        << kNow << u"اجتماع الخميس الساعة ١٠ صباحاً"_s << QString() << jan(16, 10);
    QTest::newRow("Arabic: tonight at a bare 8")
        << kNow << u"اجتماع الليلة الساعة ٨"_s << QString() << jan(15, 20);
    QTest::newRow("Arabic: title cut before the hour")
        << kNow << u"اجتماع بعنوان خطة العمل الساعة ٥"_s << u"خطة العمل"_s << jan(15, 17);

    // Days are calendar days: across a change to or from summer time the wall-clock time holds.
    const QDateTime springEve = berlin(3, 29, 10);
    QTest::newRow("DST spring: tomorrow at 10")
        << springEve << u"new meeting tomorrow at 10"_s << QString() << berlin(3, 30, 10);
    QTest::newRow("DST spring: tomorrow")
        << springEve << u"meeting tomorrow"_s << QString() << berlin(3, 30, 9);
    QTest::newRow("DST spring: past hour rolls over")
        << springEve << u"new meeting at 9"_s << QString() << berlin(3, 30, 9);
    QTest::newRow("DST spring: 24 hours are elapsed time")
        << springEve << u"new meeting in 24 hours"_s << QString() << berlin(3, 30, 11);
    QTest::newRow("DST spring: a skipped time moves past the change")
        << springEve << u"new meeting tomorrow at 2:30 am"_s << QString() << berlin(3, 30, 3, 30);
    QTest::newRow("DST autumn: tomorrow at 10")
        << berlin(10, 25, 10) << u"new meeting tomorrow at 10"_s << QString() << berlin(10, 26, 10);
}

void MeetingDraftTest::parseDraft()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QDateTime, when);

    const MeetingDraft draft = parseMeetingDraft(text, now);
    QCOMPARE(draft.title, title);
    QCOMPARE(draft.hasTitle(), !title.isEmpty());
    QCOMPARE(draft.when.has_value(), when.isValid());
    if (when.isValid()) {
        QCOMPARE(draft.when->date(), when.date());
        QCOMPARE(draft.when->time(), when.time());
        QCOMPARE(*draft.when, when);
    }
}

void MeetingDraftTest::weekdayOffset_data()
{
    QTest::addColumn<QString>("t");
    QTest::addColumn<int>("offset"); // 0: none named
    QTest::newRow("monday") << u"meeting monday"_s << 5;
    QTest::newRow("tuesday") << u"tuesday at 4"_s << 6;
    QTest::newRow("today's weekday means next week") << u"wednesday"_s << 7;
    QTest::newRow("thursday") << u"on thursday"_s << 1;
    QTest::newRow("Arabic friday, folded") << u"يوم الجمعه"_s << 2;
    QTest::newRow("Arabic saturday") << u"السبت"_s << 3;
    QTest::newRow("Arabic sunday") << u"الاحد"_s << 4;
    QTest::newRow("Arabic tuesday, short form") << u"الثلاثا"_s << 6;
    QTest::newRow("inside a word") << u"mondays"_s << 5;
    QTest::newRow("Monday comes first") << u"friday or monday"_s << 5;
    QTest::newRow("none") << u"next week"_s << 0;
}

void MeetingDraftTest::weekdayOffset()
{
    QFETCH(QString, t);
    QFETCH(int, offset);
    QCOMPARE(_weekdayOffset(t, kNow).value_or(0), offset);
}

void MeetingDraftTest::extractTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("English, any case") << u"Meeting NAMED Board Sync at 4"_s << u"Board Sync"_s;
    QTest::newRow("about") << u"a meeting about the audit plan"_s << u"the audit plan"_s;
    QTest::newRow("in before a number") << u"meeting regarding Hiring in 2 weeks"_s << u"Hiring"_s;
    QTest::newRow("on kept when no day word follows")
        << u"meeting called Notes on budget tomorrow"_s << u"Notes on budget"_s;
    QTest::newRow("on taken with the day word") << u"meeting called Budget on Friday"_s << u"Budget"_s;
    QTest::newRow("earliest cut wins") << u"meeting called Plan at 5 tomorrow"_s << u"Plan"_s;
    QTest::newRow("a word that ends in called") << u"Recalled the plan"_s << QString();
    QTest::newRow("only white space after called") << u"meeting called   "_s << QString();
    QTest::newRow("Arabic, cut before the hour") << u"اجتماع بعنوان خطة العمل الساعة ٥"_s << u"خطة العمل"_s;
    QTest::newRow("Arabic, cut before after") << u"اجتماع باسم المراجعة بعد ٣ ساعات"_s << u"المراجعة"_s;
    QTest::newRow("Arabic, cut before tomorrow") << u"اجتماع اسمه التخطيط بكرة"_s << u"التخطيط"_s;
    QTest::newRow("Arabic, cut before the weekday") << u"اجتماع حول الميزانية الأحد"_s << u"الميزانية"_s;
    QTest::newRow("none named") << u"quick meeting"_s << QString();
}

void MeetingDraftTest::extractTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QCOMPARE(_extractMeetingTitle(text), title);
}

QTEST_APPLESS_MAIN(MeetingDraftTest)
#include "tst_meeting_draft.moc"
