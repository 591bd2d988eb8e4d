/*
 * Checks which tabs a meeting shows in, when it counts as terminal, current or past, which
 * meetings pass the filters, and which options the filters offer. Three of the four tests are
 * tables: a _data function lists the rows and the function of the same name runs once for each.
 * make() turns a short Spec into a meeting and leaves the remaining fields at their defaults. The
 * time rules take now as a parameter, so fixed dates suffice and only the zone has to be set,
 * which main() does first.
 */
#include "local_zone.h"

#include "domain/meetings_filters.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// An aggregate filled by position, in the order lifecycle, start, session word, live, cancelled
// flag. Rows may leave out the last two, so a new field belongs at the end or the existing rows
// would shift.
struct Spec {
    QString lifecycle;   // server status word
    QDateTime start;     // first session start; null: no sessions
    QString sessionWord; // first session's status word
    bool live = false;
    // Cancellation given by the flag alone, without any status word; the two are separate inputs
    // to the rules.
    bool cancelledFlag = false;
};

MeetingInvitation make(const Spec& s)
{
    MeetingInvitation m;
    m.meetingId = u"m"_s;
    m.lifecycleStatus = s.lifecycle;
    m.isLive = s.live;
    m.isCancelled = s.cancelledFlag;
    // A status word without a start still yields a session, one with a null date. The "closed
    // session word" row needs this: its meeting is undated but its session carries a word.
    if (s.start.isValid() || !s.sessionWord.isEmpty())
        m.sessions.append(
            {.sessionTitle = {}, .sessionStart = s.start, .locationOrLink = {}, .status = s.sessionWord});
    return m;
}

QDateTime local(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// tabs() collects its matches in this order and compares them as a list, so each row must name its
// expected tabs in the same order.
const QStringList kTabs{u"current"_s,   u"today"_s, u"upcoming"_s, u"pastdue"_s, u"completed"_s,
                        u"cancelled"_s, u"last7"_s, u"all"_s,      u"calendar"_s};

} // namespace

class MeetingsFiltersTest : public QObject {
    Q_OBJECT

private slots:
    void tabs_data();
    void tabs();
    void terminalAndCurrent_data();
    void terminalAndCurrent();
    void filters_data();
    void filters();
    void optionLists();
};

void MeetingsFiltersTest::tabs_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<MeetingInvitation>("meeting");
    QTest::addColumn<QStringList>("tabs"); // the tabs it shows in, out of kTabs

    const QDateTime now = local(2024, 5, 15, 14);
    // A cancelled meeting stays out of "today" even though it starts on that day, but it does
    // count among the last seven days.
    QTest::newRow("cancelled today") << now << make({u"Cancelled"_s, local(2024, 5, 15, 9), {}})
                                     << QStringList{u"cancelled"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    QTest::newRow("open since yesterday")
        << now << make({u"Published"_s, local(2024, 5, 14, 9), {}})
        << QStringList{u"current"_s, u"pastdue"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    // A deleted meeting is expected in neither "all" nor "completed" nor "cancelled". The next row
    // takes the date out of the seven-day range, which leaves "calendar" as its one tab.
    QTest::newRow("deleted last week")
        << now << make({u"Deleted"_s, local(2024, 5, 10, 9), {}}) << QStringList{u"last7"_s, u"calendar"_s};
    QTest::newRow("deleted long ago")
        << now << make({u"Deleted"_s, local(2024, 1, 10, 9), {}}) << QStringList{u"calendar"_s};
    // Without a date the tabs that depend on one drop out: today, upcoming, pastdue and last7.
    // Whether the meeting is "current" or "completed" then rests on its status word.
    QTest::newRow("no sessions") << now << make({u"Published"_s, {}, {}})
                                 << QStringList{u"current"_s, u"all"_s, u"calendar"_s};
    QTest::newRow("no sessions, completed")
        << now << make({u"Completed"_s, {}, {}}) << QStringList{u"completed"_s, u"all"_s, u"calendar"_s};
    // The session's word is compared trimmed and in any case, and it ends the meeting although the
    // lifecycle still says Published. That removes it from "current" but does not put it in
    // "completed", and it stays in "today".
    QTest::newRow("ended session word while published")
        << now << make({u"Published"_s, local(2024, 5, 15, 9), u"  ENDED "_s})
        << QStringList{u"today"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    // Midnight is the first moment of the next day, so this is upcoming and no longer today. The
    // row after it tests the other side of the border, 23:59, which is today and not upcoming,
    // though it is still ahead of now.
    QTest::newRow("tomorrow") << now << make({u"Scheduled"_s, local(2024, 5, 16, 0), {}})
                              << QStringList{u"current"_s, u"upcoming"_s, u"all"_s, u"calendar"_s};
    QTest::newRow("last minute of today")
        << now << make({u"Scheduled"_s, local(2024, 5, 15, 23, 59), {}})
        << QStringList{u"current"_s, u"today"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    // Here the live flag stands with an empty lifecycle word. Being live keeps the meeting in
    // "current" but does not take it out of "pastdue", which goes by the start day.
    QTest::newRow("live started yesterday")
        << now << make({{}, local(2024, 5, 14, 22), {}, true})
        << QStringList{u"current"_s, u"pastdue"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    // The range goes back seven calendar days from today's midnight: 15 May less 7 is 8 May 00:00.
    // That start lies 7 days and 14 hours before now and is still inside; one minute earlier, in
    // the next row, is outside.
    QTest::newRow("seven days ago at midnight")
        << now << make({u"Completed"_s, local(2024, 5, 8, 0), {}})
        << QStringList{u"completed"_s, u"last7"_s, u"all"_s, u"calendar"_s};
    QTest::newRow("eight days ago") << now << make({u"Completed"_s, local(2024, 5, 7, 23, 59), {}})
                                    << QStringList{u"completed"_s, u"all"_s, u"calendar"_s};
    // 2024-10-27 has 25 hours in Berlin; 23:30 still belongs to it.
    QTest::newRow("long day, 23:30") << local(2024, 10, 27, 8)
                                     << make({u"Scheduled"_s, local(2024, 10, 27, 23, 30), {}})
                                     << QStringList{u"current"_s, u"today"_s, u"last7"_s, u"all"_s,
                                                    u"calendar"_s};
    // 2024-03-31 has 23 hours; the next day's first minutes are not today.
    QTest::newRow("short day, next 00:30")
        << local(2024, 3, 31, 1) << make({u"Scheduled"_s, local(2024, 4, 1, 0, 30), {}})
        << QStringList{u"current"_s, u"upcoming"_s, u"all"_s, u"calendar"_s};
    QTest::newRow("short day, 23:30")
        << local(2024, 3, 31, 1) << make({u"Scheduled"_s, local(2024, 3, 31, 23, 30), {}})
        << QStringList{u"current"_s, u"today"_s, u"last7"_s, u"all"_s, u"calendar"_s};
}

void MeetingsFiltersTest::tabs()
{
    QFETCH(QDateTime, now);
    QFETCH(MeetingInvitation, meeting);
    QFETCH(QStringList, tabs);
    QStringList matched;
    // Asks for every tab, not just the expected ones, so a meeting that turns up in one tab too
    // many fails as well.
    for (const QString& tab : kTabs) {
        if (meetingMatchesTab(meeting, tab, now))
            matched.append(tab);
    }
    QCOMPARE(matched, tabs);
    // A tab key the rules do not know hides nothing: each meeting in the table must match it.
    QVERIFY(meetingMatchesTab(meeting, u"some-new-tab"_s, now));
}

void MeetingsFiltersTest::terminalAndCurrent_data()
{
    QTest::addColumn<MeetingInvitation>("meeting");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<bool>("current");
    const QDateTime yesterday = local(2024, 5, 14, 9);
    // meetingIsCurrent() is stricter than the "current" tab: a published meeting of yesterday is
    // not current here, while the same kind of meeting shows in that tab in tabs_data().
    QTest::newRow("published yesterday") << make({u"Published"_s, yesterday, {}}) << false << false;
    // The start is almost 14 hours before now, but a meeting stays current until its day is over.
    QTest::newRow("published earlier today")
        << make({u"Published"_s, local(2024, 5, 15, 0, 1), {}}) << false << true;
    QTest::newRow("undated draft") << make({{}, {}, {}}) << false << true;
    QTest::newRow("closed session word") << make({{}, {}, u"Closed"_s}) << true << false;
    QTest::newRow("cancelled flag") << make({{}, {}, {}, false, true}) << true << false;
    // Terminal and current are not opposites: live wins for "current", even over a finished
    // session of yesterday, while the meeting still counts as terminal.
    QTest::newRow("live and terminal word is still current")
        << make({{}, yesterday, u"finished"_s, true}) << true << true;
    QTest::newRow("deleted") << make({u"deleted"_s, {}, {}}) << true << false;
}

void MeetingsFiltersTest::terminalAndCurrent()
{
    QFETCH(MeetingInvitation, meeting);
    QFETCH(bool, terminal);
    QFETCH(bool, current);
    const QDateTime now = local(2024, 5, 15, 14);
    QCOMPARE(meetingIsTerminal(meeting), terminal);
    QCOMPARE(meetingIsCurrent(meeting, now), current);
    // Past is the exact complement of current, so the live and finished meeting above is terminal
    // without being past.
    QCOMPARE(meetingIsPast(meeting, now), !current);
}

void MeetingsFiltersTest::filters_data()
{
    QTest::addColumn<QStringList>("workspaces");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("companyNames");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("selectedType");
    QTest::addColumn<QString>("selectedWorkspace");
    QTest::addColumn<bool>("passes");

    // An empty set of company names, like an empty search, type or workspace, means that this
    // filter is off.
    const QStringList none;
    QTest::newRow("nothing selected")
        << QStringList{u"Board"_s} << u"Board"_s << none << QString() << QString() << QString() << true;
    QTest::newRow("workspace trimmed, any case")
        << QStringList{u"  board "_s} << QString() << none << QString() << QString() << u"Board"_s << true;
    QTest::newRow("other workspace") << QStringList{u"Audit"_s} << QString() << none << QString() << QString()
                                     << u"Board"_s << false;
    QTest::newRow("one of several workspaces") << QStringList{u"Audit"_s, u"Board"_s} << QString() << none
                                               << QString() << QString() << u" board"_s << true;
    // A meeting without workspaces cannot be judged by them, so it passes both the workspace
    // filter and, in the next row, the company filter.
    QTest::newRow("no workspaces pass workspace filter")
        << QStringList() << QString() << none << QString() << QString() << u"Board"_s << true;
    QTest::newRow("no workspaces pass company filter")
        << QStringList() << QString() << QStringList{u"Board"_s} << QString() << QString() << QString()
        << true;
    QTest::newRow("company names compared trimmed, any case")
        << QStringList{u"BOARD"_s} << QString() << QStringList{u" Board "_s, u"Risk"_s} << QString()
        << QString() << QString() << true;
    QTest::newRow("other company") << QStringList{u"Audit"_s} << QString() << QStringList{u"Board"_s}
                                   << QString() << QString() << QString() << false;
    // Case is ignored on both sides, but only the meeting's own type is trimmed. The next row
    // shows the other half: a trailing space in the selected type prevents the match.
    QTest::newRow("type any case, meeting's trimmed")
        << QStringList() << u" Board "_s << none << QString() << u"BOARD"_s << QString() << true;
    QTest::newRow("selected type is not trimmed")
        << QStringList() << u"Board"_s << none << QString() << u"Board "_s << QString() << false;
    QTest::newRow("other type") << QStringList() << u"Committee"_s << none << QString() << u"Board"_s
                                << QString() << false;
    // "q3" occurs only in the code and, in the next row, "audit" only in the committee name, so
    // each row proves that its own field is searched.
    QTest::newRow("search in code") << QStringList() << QString() << none << u"q3"_s << QString() << QString()
                                    << true;
    QTest::newRow("search in committee")
        << QStringList() << QString() << none << u"audit"_s << QString() << QString() << true;
    QTest::newRow("search misses") << QStringList() << QString() << none << u"budget"_s << QString()
                                   << QString() << false;
    // The leading space is part of the search text, and none of the fixed texts in filters()
    // contains a space followed by q3.
    QTest::newRow("search is not trimmed")
        << QStringList() << QString() << none << u" q3"_s << QString() << QString() << false;
}

void MeetingsFiltersTest::filters()
{
    QFETCH(QStringList, workspaces);
    QFETCH(QString, type);
    QFETCH(QStringList, companyNames);
    QFETCH(QString, search);
    QFETCH(QString, selectedType);
    QFETCH(QString, selectedWorkspace);
    QFETCH(bool, passes);
    MeetingInvitation m;
    m.meetingTitle = u"Quarterly review"_s;
    m.committeeName = u"Audit Committee"_s;
    m.meetingCode = u"Q3-BOARD"_s;
    m.meetingType = type;
    m.workspaceNames = workspaces;
    // The names go in as the row spells them, spaces and capitals included, so the trimming and
    // case folding must happen inside the function under test.
    const QSet<QString> company(companyNames.cbegin(), companyNames.cend());
    QCOMPARE(meetingMatchesFilters(m, company, search, selectedType, selectedWorkspace), passes);
}

void MeetingsFiltersTest::optionLists()
{
    auto withWorkspaces = [](QStringList names, QString type) {
        MeetingInvitation m;
        m.workspaceNames = names;
        m.meetingType = type;
        return m;
    };
    const QList<MeetingInvitation> meetings{withWorkspaces({u" Board "_s, u"audit"_s}, u"Board"_s),
                                            withWorkspaces({u"board"_s, u"Board"_s, u" "_s}, u" committee"_s),
                                            withWorkspaces({}, QString())};
    const QStringList workspaces = distinctWorkspaces(meetings);
    // After trimming, the names are Board, audit, board, Board and an empty one. The empty one is
    // dropped and the second Board is a duplicate, but Board and board differ in case and both
    // stay, which makes three.
    QCOMPARE(workspaces.size(), 3);
    // audit comes first only if sorting ignores case; by character code the capital B would
    // precede it. Board and board are then equal to the sort, so the rest is compared as a set.
    QCOMPARE(workspaces[0], u"audit"_s);
    QCOMPARE(QSet<QString>(workspaces.cbegin() + 1, workspaces.cend()),
             (QSet<QString>{u"Board"_s, u"board"_s}));
    QCOMPARE(distinctTypes(meetings), (QStringList{u"Board"_s, u"committee"_s}));
}

int main(int argc, char** argv)
{
    // Set before any test builds a date, since local() depends on the process's zone.
    useBerlinTime();
    QCoreApplication app(argc, argv);
    MeetingsFiltersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_meetings_filters.moc"
