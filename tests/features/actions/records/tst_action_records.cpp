/*
 * Checks the rules of the actions feature that need no server: reading records from JSON, naming
 * and normalising statuses, grouping, filtering, listing priorities and deciding what is overdue.
 * Except for priorities(), each test is paired with a function ending in _data that fills a table,
 * and QtTest runs the test once per row. Columns are found by name and type at run time, so a
 * renamed column must be changed in both functions. Groups and lists of actions are turned into
 * short strings, which keeps the rows readable and shows the whole result when one fails.
 */
#include "core/l10n/l10n.h"
#include "domain/action_item.h"
#include "domain/action_status.h"
#include "domain/meeting_action_item.h"
#include "features/actions/actions_listing.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// JSON that does not parse, or is not an object, gives an empty object. A typing error in a row
// would therefore behave like the "{}" row.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Fields without a parameter keep what fromJson() gives for an empty object: the action is
// editable and has no due date.
ActionItem action(const QString& id, const QString& meetingId, const QString& meetingTitle,
                  const QString& status = u"Open"_s)
{
    ActionItem a = ActionItem::fromJson({});
    a.id = id;
    a.meetingId = meetingId;
    a.meetingTitle = meetingTitle;
    a.status = status;
    return a;
}

// Keeps the order of the list, so comparing the text also checks the sorting.
QString idsOf(const QList<ActionItem>& items)
{
    QStringList ids;
    for (const ActionItem& a : items)
        ids.append(a.id);
    return ids.join(u',');
}

// "title: id id | title: id" for a grouping.
QString describe(const QList<ActionGroup>& groups)
{
    QStringList out;
    // A group without a meeting is written as "(other)" whatever its title is. The commas from
    // idsOf() become blanks, as in "Board Q1: 1 2".
    for (const ActionGroup& g : groups)
        out.append((g.isMeeting ? g.title : u"(other)"_s) + u": "_s + idsOf(g.items).replace(u',', u' '));
    return out.join(u" | "_s);
}

} // namespace

// Lets a list of actions be the type of a test column. The macro specialises a template of Qt's,
// so it has to stand outside any namespace and use the full type name.
Q_DECLARE_METATYPE(QList<quorvel::ActionItem>)

class ActionRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void actionItem_data();
    void actionItem();
    void meetingItem_data();
    void meetingItem();
    void statusLabel_data();
    void statusLabel();
    void normalizedStatus_data();
    void normalizedStatus();
    void grouping_data();
    void grouping();
    void filtering_data();
    void filtering();
    void priorities();
    void overdue_data();
    void overdue();
};

void ActionRecordsTest::actionItem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<QString>("meetingTitle");
    QTest::addColumn<bool>("dated");

    QTest::newRow("defaults") << "{}"_ba << u"Open"_s << false << true << u"-"_s << false;
    // A JSON null reads the same as an absent key.
    QTest::newRow("nulls") << R"({"status":null,"canEdit":null,"meetingTitle":null,"dueDate":null})"_ba
                           << u"Open"_s << false << true << u"-"_s << false;
    // An empty string counts as a value and is kept, while an absent status becomes "Open" and an
    // absent title "-". Meeting items differ: there an empty status becomes "Open".
    QTest::newRow("empty status stays empty")
        << R"({"status":"","meetingTitle":""})"_ba << u""_s << false << true << u""_s << false;
    // This row also shows that a cancelled action counts as done, whatever the case of the word.
    QTest::newRow("only JSON false locks") << R"({"canEdit":false,"status":"CANCELLED"})"_ba << u"CANCELLED"_s
                                           << true << false << u"-"_s << false;
    // Text and numbers do not lock an action: both "false" here and 0 in the next row leave it
    // editable.
    QTest::newRow("false as text") << R"({"canEdit":"false"})"_ba << u"Open"_s << false << true << u"-"_s
                                   << false;
    // A date that cannot be parsed is treated as no date.
    QTest::newRow("zero") << R"({"canEdit":0,"dueDate":"not a date"})"_ba << u"Open"_s << false << true
                          << u"-"_s << false;
    QTest::newRow("dated") << R"({"dueDate":"2026-03-05T09:00:00Z","status":"completed"})"_ba
                           << u"completed"_s << true << true << u"-"_s << true;
}

void ActionRecordsTest::actionItem()
{
    QFETCH(QByteArray, json);
    const ActionItem a = ActionItem::fromJson(object(json));
    QTEST(a.status, "status");
    QTEST(a.isDone(), "done");
    QTEST(a.canEdit, "canEdit");
    QTEST(a.meetingTitle, "meetingTitle");
    QTEST(a.dueDate.isValid(), "dated");
    // The instant below is fixed, so any row with "dated" set has to use 2026-03-05T09:00:00Z.
    if (a.dueDate.isValid()) {
        QCOMPARE(a.dueDate.toUTC(), QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
        // Shown as the device's local time.
        QCOMPARE(a.dueDate.time(), a.dueDate.toLocalTime().time());
    }
}

void ActionRecordsTest::meetingItem_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("reminder"); // -1: none
    QTest::addColumn<int>("page");     // -1: none
    QTest::addColumn<QString>("source");

    QTest::newRow("defaults") << "{}"_ba << u""_s << u"Open"_s << -1 << -1 << u""_s;
    // An all-zero id means that there is none, both for the item itself and for the annotation it
    // came from.
    QTest::newRow("zero guids read empty")
        << R"({"id":"00000000-0000-0000-0000-000000000000","sourceAnnotationId":"00000000-0000-0000-0000-000000000000"})"_ba
        << u""_s << u"Open"_s << -1 << -1 << u""_s;
    // Neither the id nor the status is trimmed or normalised while reading; that is left to the
    // callers.
    QTest::newRow("status as sent") << R"({"id":" a ","status":"in progress"})"_ba << u" a "_s
                                    << u"in progress"_s << -1 << -1 << u""_s;
    QTest::newRow("empty status") << R"({"status":""})"_ba << u""_s << u"Open"_s << -1 << -1 << u""_s;
    // Numbers sent as text are ignored rather than converted, so "7" gives no reminder and "3" no
    // page.
    QTest::newRow("numbers only")
        << R"({"reminderDaysBefore":"7","sourcePageNo":"3","sourceAnnotationId":"ann-1"})"_ba << u""_s
        << u"Open"_s << -1 << -1 << u"ann-1"_s;
    // The fraction is dropped: 7.9 gives 7, not 8, and -2.5 gives -2, not -3.
    QTest::newRow("reals cut toward zero")
        << R"({"reminderDaysBefore":7.9,"sourcePageNo":-2.5})"_ba << u""_s << u"Open"_s << 7 << -2 << u""_s;
}

void ActionRecordsTest::meetingItem()
{
    QFETCH(QByteArray, json);
    QFETCH(int, reminder);
    QFETCH(int, page);
    const MeetingActionItem i = MeetingActionItem::fromJson(object(json));
    QTEST(i.id, "id");
    QTEST(i.status, "status");
    // -1 stands for an empty optional, so a row cannot tell a real -1 from a missing value.
    QCOMPARE(i.reminderDaysBefore.value_or(-1), reminder);
    QCOMPARE(i.sourcePageNo.value_or(-1), page);
    QTEST(i.sourceAnnotationId, "source");
}

void ActionRecordsTest::statusLabel_data()
{
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    // An action without a status is labelled like an open one, which matches the filter keeping it
    // in the open tab.
    QTest::newRow("empty") << false << u""_s << u"Outstanding"_s;
    QTest::newRow("open") << false << u"OPEN"_s << u"Outstanding"_s;
    QTest::newRow("in progress") << false << u"InProgress"_s << u"In Progress"_s;
    QTest::newRow("completed") << false << u"completed"_s << u"Completed"_s;
    QTest::newRow("cancelled") << false << u"Cancelled"_s << u"Cancelled"_s;
    QTest::newRow("overdue in capitals") << false << u"OVERDUE"_s << u"Overdue"_s;
    QTest::newRow("escalated") << false << u"escalated"_s << u"Escalated"_s;
    QTest::newRow("other kept as sent") << false << u"On Hold"_s << u"On Hold"_s;
    // Case is ignored when a status is matched but blanks are not: "in progress" is not
    // "InProgress", so it is shown as it came.
    QTest::newRow("blank written out") << false << u"in progress"_s << u"in progress"_s;
    // The labels follow the language; a status the application does not know stays the server's word.
    QTest::newRow("arabic open") << true << u"open"_s << u"غير منجزة"_s;
    QTest::newRow("arabic in progress") << true << u"InProgress"_s << u"قيد التنفيذ"_s;
    QTest::newRow("arabic escalated") << true << u"Escalated"_s << u"مُصعَّدة"_s;
    QTest::newRow("arabic other kept as sent") << true << u"On Hold"_s << u"On Hold"_s;
}

void ActionRecordsTest::statusLabel()
{
    QFETCH(bool, arabic);
    QFETCH(QString, status);
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    // The language is shared by the whole program. The guard restores English even when QTEST
    // fails and returns early; otherwise later rows and tests could run in Arabic. It needs a
    // name, since a temporary would restore English before the check.
    const auto english = qScopeGuard([] { L10n::setLanguage(AppLanguage::english); });
    QTEST(actionStatusLabel(status), "label");
}

void ActionRecordsTest::normalizedStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("normal");
    QTest::newRow("empty") << u""_s << u"Open"_s;
    // Blanks around the word are removed before matching, and "done" is accepted as another word
    // for completed.
    QTest::newRow("done with blanks") << u"  done "_s << u"Completed"_s;
    QTest::newRow("complete") << u"Complete"_s << u"Completed"_s;
    QTest::newRow("started in capitals") << u"STARTED"_s << u"InProgress"_s;
    QTest::newRow("inprogress") << u"inprogress"_s << u"InProgress"_s;
    // Blanks inside the word are not removed, so this is an unknown status and falls back to
    // "Open".
    QTest::newRow("in progress with a blank") << u"in progress"_s << u"Open"_s;
    // Cancelled, overdue and escalated are not kept for a meeting's item. Normalising such a
    // status turns it into "Open", so the original word is lost.
    QTest::newRow("cancelled") << u"Cancelled"_s << u"Open"_s;
    QTest::newRow("overdue") << u"Overdue"_s << u"Open"_s;
    QTest::newRow("escalated") << u"Escalated"_s << u"Open"_s;
}

void ActionRecordsTest::normalizedStatus()
{
    QFETCH(QString, status);
    QTEST(normalizeMeetingActionStatus(status), "normal");
}

void ActionRecordsTest::grouping_data()
{
    QTest::addColumn<QList<ActionItem>>("actions");
    QTest::addColumn<QString>("groups");

    // Ids are compared trimmed and without regard to case, so "ABC-1" and " abc-1 " are one
    // meeting. The group shows the later action's title, trimmed.
    QTest::newRow("one meeting despite case and blanks")
        << QList<ActionItem>{action(u"1"_s, u"ABC-1"_s, u"Board"_s),
                             action(u"2"_s, u" abc-1 "_s, u" Board Q1 "_s)}
        << u"Board Q1: 1 2"_s;
    // Actions 1 to 4 each lack something different: an all-zero id, the placeholder title "-", an
    // empty id and a blank title. Both a usable id and a usable title are needed for a meeting
    // group. Action 5 has them, so its group comes first although it is last in the list.
    QTest::newRow("no usable meeting goes last")
        << QList<ActionItem>{action(u"1"_s, u"00000000-0000-0000-0000-000000000000"_s, u"Zero"_s),
                             action(u"2"_s, u"m1"_s, u"-"_s), action(u"3"_s, u""_s, u"Empty id"_s),
                             action(u"4"_s, u"m2"_s, u"   "_s), action(u"5"_s, u"m3"_s, u"Audit"_s)}
        << u"Audit: 5 | (other): 1 2 3 4"_s;
    // Meeting m1 is met first but its group is sorted last. Actions 1 and 4 share it although
    // others stand between them, and they keep their order.
    QTest::newRow("ordered by lower-cased title")
        << QList<ActionItem>{action(u"1"_s, u"m1"_s, u"finance"_s), action(u"2"_s, u"m2"_s, u"Audit"_s),
                             action(u"3"_s, u"m3"_s, u"Board"_s), action(u"4"_s, u"m1"_s, u"Finance"_s)}
        << u"Audit: 2 | Board: 3 | Finance: 1 4"_s;
    // An empty list gives no groups at all, not an empty "(other)" group.
    QTest::newRow("nothing") << QList<ActionItem>{} << u""_s;
}

void ActionRecordsTest::grouping()
{
    QFETCH(QList<ActionItem>, actions);
    QTEST(describe(groupActions(actions)), "groups");
}

void ActionRecordsTest::filtering_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("ids");

    // The ids refer to the five actions built in filtering(). Action 3 is cancelled and 4
    // completed, so both count as done, while 5 has an empty status and stays open.
    QTest::newRow("open hides done, keeps empty status") << u"open"_s << u""_s << u""_s << u"1,2,5"_s;
    QTest::newRow("done") << u"done"_s << u""_s << u""_s << u"3,4"_s;
    QTest::newRow("all") << u"all"_s << u""_s << u""_s << u"1,2,3,4,5"_s;
    // Action 1 has the priority " High" with a leading blank and still matches "High".
    QTest::newRow("priority trimmed") << u"all"_s << u""_s << u"High"_s << u"1,3"_s;
    // The search ignores case: the description of action 2 says "Auditor".
    QTest::newRow("search in the description") << u"all"_s << u"auditor"_s << u""_s << u"2"_s;
    QTest::newRow("search in the owner") << u"all"_s << u"lindqvist"_s << u""_s << u"5"_s;
    QTest::newRow("search in the meeting") << u"open"_s << u"finance"_s << u""_s << u"1"_s;
    // Action 2 has "Ask the Auditor" as its description and "Audit" as its meeting. Neither field
    // holds the whole search text, so a match needs both.
    QTest::newRow("search across fields") << u"all"_s << u"auditor audit"_s << u""_s << u"2"_s;
}

void ActionRecordsTest::filtering()
{
    QFETCH(QString, tab);
    QFETCH(QString, search);
    QFETCH(QString, priority);
    QFETCH(QString, ids);
    QList<ActionItem> all{action(u"1"_s, u"m"_s, u"Finance"_s), action(u"2"_s, u"m"_s, u"Audit"_s),
                          action(u"3"_s, u"m"_s, u"Board"_s, u"Cancelled"_s),
                          action(u"4"_s, u"m"_s, u"Board"_s, u"COMPLETED"_s),
                          action(u"5"_s, u""_s, u"-"_s, u""_s)};
    // An index is one less than the action's id, so all[0] is action 1 in the expected results.
    all[0].title = u"Revise the budget"_s;
    all[0].priority = u" High"_s;
    all[1].description = u"Ask the Auditor"_s;
    all[2].priority = u"High"_s;
    all[4].ownerName = u"Sofia Lindqvist"_s;
    // Designated initialisers have to follow the order in which the filter's fields are declared.
    QCOMPARE(idsOf(filterActions(all, {.tab = tab, .search = search, .priority = priority})), ids);
}

void ActionRecordsTest::priorities()
{
    QList<ActionItem> all(5, action(u"x"_s, u"m"_s, u"M"_s));
    all[0].priority = u" High"_s;
    all[1].priority = u"medium"_s;
    all[2].priority = u"High"_s;
    all[3].priority = u"Low "_s;
    all[4].priority = u"  "_s;
    // Five actions give three priorities: " High" and "High" become one after trimming and the
    // blank one is dropped. The order is alphabetical, not by urgency, and "medium" keeps its
    // lower case.
    QCOMPARE(actionPriorities(all), (QStringList{u"High"_s, u"Low"_s, u"medium"_s}));
}

void ActionRecordsTest::overdue_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("dueInDays"); // 0: no date
    QTest::addColumn<bool>("overdue");
    QTest::newRow("open and past") << u"Open"_s << -1 << true;
    QTest::newRow("open and ahead") << u"Open"_s << 1 << false;
    // A finished action is not overdue however old its date is, and the next row shows the same
    // for a cancelled one.
    QTest::newRow("done and past") << u"Completed"_s << -1 << false;
    QTest::newRow("cancelled and past") << u"cancelled"_s << -3 << false;
    // The server's word is enough: with this status the action is overdue even five days before
    // its date, or with no date at all as in the next row.
    QTest::newRow("status overdue and ahead") << u"OVERDUE"_s << 5 << true;
    QTest::newRow("status overdue undated") << u"Overdue"_s << 0 << true;
    QTest::newRow("open undated") << u"Open"_s << 0 << false;
}

void ActionRecordsTest::overdue()
{
    QFETCH(QString, status);
    QFETCH(int, dueInDays);
    // A fixed moment is passed in, so the result does not depend on the day the test runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(11, 0));
    ActionItem a = action(u"1"_s, u"m"_s, u"M"_s, status);
    // 0 leaves the date invalid instead of setting it to now. With -1 the action is due on 9 March
    // at 11:00, one day before now.
    if (dueInDays != 0)
        a.dueDate = now.addDays(dueInDays);
    QTEST(isOverdueAction(a, now), "overdue");
}

QTEST_GUILESS_MAIN(ActionRecordsTest)
#include "tst_action_records.moc"
