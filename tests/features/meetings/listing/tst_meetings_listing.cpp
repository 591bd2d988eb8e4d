/*
 * Checks what the meetings screen derives from its feed: the count for each tab and the rows
 * shown, company labels, the clearing of outdated filters, the rail counts, the calendar's grid
 * and day buckets, and the names of pack files. The listing tests follow one path:
 * meetingCompanies() works out the companies for a feed, and buildMeetingsListing() takes these
 * together with the feed, the context and the filter state. Its result refers to meetings by their
 * index in the feed, so both must be read together.
 */
#include "local_zone.h"

#include "features/meetings/calendar_month.h"
#include "features/meetings/meetings_listing.h"
#include "features/meetings/pack_variant.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Makes the type known to Qt's meta-type system, which QTest columns and QFETCH go through. The
// macro specialises a Qt template, so it stands outside any namespace and uses the full name.
Q_DECLARE_METATYPE(quorvel::MeetingsCompanyContext)
Q_DECLARE_METATYPE(quorvel::PackVariant)

namespace {

QDateTime local(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The published flag follows the status word exactly, so a meeting that is completed but was
// published needs the flag set by hand, as railCountsTheWholeFeed() does. A null start means no
// session.
MeetingInvitation meeting(const QString& id, const QString& status, const QDateTime& start,
                          const QString& type = u"Board"_s, const QStringList& workspaces = {u"Main"_s})
{
    MeetingInvitation m;
    m.meetingId = id;
    m.meetingTitle = u"Meeting "_s + id;
    m.lifecycleStatus = status;
    m.isPublished = status == u"Published"_s;
    m.meetingType = type;
    m.workspaceNames = workspaces;
    if (start.isValid())
        m.sessions.append({.sessionTitle = {}, .sessionStart = start, .locationOrLink = {}, .status = {}});
    return m;
}

// The short name and the full name differ on purpose: the tests expect labels such as NWH, which
// shows that the label is the short name.
CompanyBranding company(const QString& id, const QString& shortName)
{
    CompanyBranding c;
    c.companyId = id;
    c.nameEn = shortName + u" Holdings"_s;
    c.shortName = shortName;
    return c;
}

// Counts per tab key, in tab order, as a readable line.
QString countLine(const MeetingsListing& l)
{
    QStringList parts;
    // Counts and tab keys are matched by index, so the listing must hold a count for each key, in
    // the order of meetingTabKeys().
    for (qsizetype i = 0; i < meetingTabKeys().size(); ++i)
        parts.append(meetingTabKeys().at(i) + u'=' + QString::number(l.counts.at(i)));
    return parts.join(u' ');
}

// Late morning, so that a meeting at 16:00 on the same day is still ahead while it belongs to
// today.
const QDateTime kNow = local(2026, 3, 10, 11);

} // namespace

class MeetingsListingTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first data function. The main() comes from a macro here
    // and offers no place for it.
    void initTestCase() { useBerlinTime(); }

    void countsFollowFiltersAndSearch_data();
    void countsFollowFiltersAndSearch();
    void companyRules_data();
    void companyRules();
    void staleFiltersAreCleared();
    void railCountsTheWholeFeed();
    void calendarGrid_data();
    void calendarGrid();
    void dayBuckets();
    void packVariantNames_data();
    void packVariantNames();
};

void MeetingsListingTest::countsFollowFiltersAndSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("shown");
    // last7 is 4 because it takes the days from 3 March to today whatever the status; only
    // next-week falls outside. overdue counts both as current and as pastdue, so the counts of the
    // tabs overlap and do not add up to "all".
    QTest::newRow("everything") << QString() << QString() << u"current"_s
                                << u"current=3 today=1 upcoming=1 pastdue=1 completed=1 cancelled=1 last7=4 "
                                   u"all=5 calendar=5"_s
                                << QStringList{u"later-today"_s, u"next-week"_s, u"overdue"_s};
    // A published meeting later today is current, today, last 7 days and all; never upcoming.
    QTest::newRow("later today only")
        << u"later"_s << QString() << u"upcoming"_s
        << u"current=1 today=1 upcoming=0 pastdue=0 completed=0 cancelled=0 last7=1 "
           u"all=1 calendar=1"_s
        << QStringList{};
    // The type filter leaves overdue and called-off. The counts of all tabs shrink with it, not
    // just that of the chosen tab: "completed" falls to 0 because done is a Board meeting.
    QTest::newRow("committees") << QString() << u"Committee"_s << u"all"_s
                                << u"current=1 today=0 upcoming=0 pastdue=1 completed=0 cancelled=1 last7=2 "
                                   u"all=2 calendar=2"_s
                                << QStringList{u"overdue"_s, u"called-off"_s};
    // Each title begins with "Meeting", so this search, in lower case, keeps all five and gives
    // the same counts as no search.
    QTest::newRow("calendar shows every filtered meeting")
        << u"meeting"_s << QString() << u"calendar"_s
        << u"current=3 today=1 upcoming=1 pastdue=1 completed=1 cancelled=1 last7=4 all=5 calendar=5"_s
        << QStringList{u"later-today"_s, u"next-week"_s, u"overdue"_s, u"done"_s, u"called-off"_s};
}

void MeetingsListingTest::countsFollowFiltersAndSearch()
{
    QFETCH(QString, search);
    QFETCH(QString, type);
    QFETCH(QString, tab);
    QFETCH(QString, counts);
    QFETCH(QStringList, shown);
    const QList<MeetingInvitation> feed{
        meeting(u"later-today"_s, u"Published"_s, local(2026, 3, 10, 16)),
        meeting(u"next-week"_s, u"Published"_s, local(2026, 3, 17, 9)),
        meeting(u"overdue"_s, u"Published"_s, local(2026, 3, 8, 9), u"Committee"_s),
        meeting(u"done"_s, u"Completed"_s, local(2026, 3, 5, 9)),
        meeting(u"called-off"_s, u"Cancelled"_s, local(2026, 3, 9, 9), u"Committee"_s),
    };
    // A default context has no companies, so only search, type and tab can narrow the list in this
    // test.
    const MeetingsCompanyContext context;
    const MeetingsFilterState state{.tab = tab, .search = search, .company = {}, .type = type};
    const MeetingsListing l =
        buildMeetingsListing(feed, meetingCompanies(feed, context), context, state, kNow);
    QCOMPARE(countLine(l), counts);
    QStringList ids;
    // shown holds positions in the feed, not meetings. Translating them to ids also checks that
    // the feed's order is kept.
    for (qsizetype i : l.shown)
        ids.append(feed.at(i).meetingId);
    QCOMPARE(ids, shown);
}

void MeetingsListingTest::companyRules_data()
{
    QTest::addColumn<MeetingsCompanyContext>("context");
    QTest::addColumn<bool>("chip");
    QTest::addColumn<QString>("companyLabel");
    QTest::addColumn<QString>("externalLabel");

    // The keys for names are lower-case and trimmed, and the owners are keyed by workspace id. The
    // meeting in companyRules() is spelled differently, so a lookup has to normalise before it can
    // hit.
    const QHash<QString, CompanyBranding> names{{u"main"_s, company(u"c1"_s, u"NWH"_s)}};
    const WorkspaceCompanies owners{{u"ws-main"_s, company(u"c1"_s, u"NWH"_s)},
                                    {u"ws-partner"_s, company(u"c9"_s, u"PTR"_s)}};
    // The user belongs to two companies and has chosen neither, the one row in which companies
    // need telling apart and a label is shown. c9 is not one of the user's, so its workspace makes
    // the meeting external.
    MeetingsCompanyContext two{.selectedCompany = std::nullopt,
                               .myCompanies = {company(u"c1"_s, u"NWH"_s), company(u"c2"_s, u"NFS"_s)},
                               .selectedCompanyWorkspaceNames = {},
                               .workspaceNameCompany = names,
                               .feedWorkspaceCompanies = owners,
                               .selectedWorkspace = {}};
    QTest::newRow("two companies") << two << true << u"NWH"_s << u"PTR"_s;
    // Choosing a company removes the chip and the company label, but the external label stays: it
    // marks a foreign company and does not depend on how many the user has.
    MeetingsCompanyContext selected = two;
    selected.selectedCompany = u"c1"_s;
    QTest::newRow("company chosen for the app") << selected << false << QString() << u"PTR"_s;
    MeetingsCompanyContext one = two;
    one.myCompanies = {company(u"c1"_s, u"NWH"_s)};
    QTest::newRow("one company") << one << false << QString() << u"PTR"_s;
    // With no companies of the user's own there is nothing to measure "foreign" against, so even
    // c9 gets no label.
    MeetingsCompanyContext none = two;
    none.myCompanies = {};
    QTest::newRow("no companies: nothing is external") << none << false << QString() << QString();
}

void MeetingsListingTest::companyRules()
{
    QFETCH(MeetingsCompanyContext, context);
    QFETCH(bool, chip);
    QFETCH(QString, companyLabel);
    QFETCH(QString, externalLabel);
    // Neither the first name, which has no entry, nor the first id, which belongs to c9, leads to
    // c1, so a lookup must not stop at the first one.
    MeetingInvitation m = meeting(u"m"_s, u"Published"_s, kNow, u"Board"_s, {u"  Other "_s, u" MAIN "_s});
    m.workspaceIds = {u" ws-partner "_s, u"ws-main"_s};
    QCOMPARE(showsCompanies(context), chip);
    const QList<MeetingCompanies> companies = meetingCompanies({m}, context);
    // The id is expected in each row, also where the label is empty: hiding the chip does not lose
    // the company itself.
    QCOMPARE(companies.first().companyId, u"c1"_s);
    QCOMPARE(companies.first().companyLabel, companyLabel);
    QCOMPARE(companies.first().externalLabel, externalLabel);
}

void MeetingsListingTest::staleFiltersAreCleared()
{
    const QList<MeetingInvitation> feed{meeting(u"a"_s, u"Published"_s, kNow, u"Board"_s, {u"Main"_s}),
                                        meeting(u"b"_s, u"Published"_s, kNow, u"Committee"_s, {u"Fleet"_s})};
    MeetingsCompanyContext context{.selectedCompany = std::nullopt,
                                   .myCompanies = {company(u"c1"_s, u"NWH"_s), company(u"c2"_s, u"NFS"_s)},
                                   .selectedCompanyWorkspaceNames = {},
                                   .workspaceNameCompany = {{u"main"_s, company(u"c1"_s, u"NWH"_s)},
                                                            {u"fleet"_s, company(u"c2"_s, u"NFS"_s)}},
                                   .feedWorkspaceCompanies = {},
                                   .selectedWorkspace = {}};
    MeetingsFilterState state{.tab = u"all"_s, .search = {}, .company = u"c2"_s, .type = u"Committee"_s};
    // Both filters still have a match, since Committee is in the feed and c2 is one of the user's
    // companies. settleFilters() then returns false for "nothing changed"; when it clears a filter
    // it edits state in place and returns true.
    QVERIFY(!settleFilters(state, meetingsFeedOptions(feed), context));
    const MeetingsListing l =
        buildMeetingsListing(feed, meetingCompanies(feed, context), context, state, kNow);
    // Index 1 is meeting b: its workspace Fleet maps to c2 and its type is Committee.
    QCOMPARE(l.shown, QList<qsizetype>{1});

    // The last committee meeting leaves: the type filter goes and the list widens again.
    const QList<MeetingInvitation> boardOnly{feed.first()};
    // With the company emptied first, the true result below can only come from the type filter.
    state.company.clear();
    QVERIFY(settleFilters(state, meetingsFeedOptions(boardOnly), context));
    QCOMPARE(state.type, QString());
    // A company that is no longer one of the user's goes too.
    state.company = u"c7"_s;
    QVERIFY(settleFilters(state, meetingsFeedOptions(boardOnly), context));
    QCOMPARE(state.company, QString());
}

void MeetingsListingTest::railCountsTheWholeFeed()
{
    MeetingInvitation pending = meeting(u"p"_s, u"Published"_s, local(2026, 3, 12, 9));
    // The copies share the id "p" and differ from pending in one field each. The expected total of
    // 5 current ones shows that the rail counts records without joining equal ids.
    MeetingInvitation answered = pending;
    answered.participantResponseStatus = 1;
    MeetingInvitation organised = pending;
    organised.participantRole = u"Organizer"_s;
    MeetingInvitation viewOnly = pending;
    viewOnly.accessOnly = true;
    MeetingInvitation draft = meeting(u"d"_s, u"Draft"_s, local(2026, 3, 12, 9));
    MeetingInvitation over = meeting(u"o"_s, u"Completed"_s, local(2026, 3, 1, 9));
    // The helper sets the flag only for the word Published. With it set here, the meeting is
    // published and completed at once.
    over.isPublished = true;
    MeetingInvitation overdue = meeting(u"late"_s, u"Published"_s, local(2026, 3, 9, 9));
    const MeetingsRailCounts counts =
        meetingsRailCounts({pending, answered, organised, viewOnly, draft, over, overdue}, kNow);
    // The four variants of 12 March and the draft make 5. The draft shows that being current does
    // not require being published.
    QCOMPARE(counts.current, 5);
    QCOMPARE(counts.past, 2); // the completed one and the one that started before today
    // Six of the seven records are published but two are pending, so being published is not enough
    // to wait for an answer.
    QCOMPARE(counts.pendingRsvps, 2);

    QList<ActionItem> actions(4);
    actions[0].status = u"Open"_s;
    actions[1].status = u"COMPLETED"_s;
    actions[2].status = u"cancelled"_s;
    actions[3].status = u"Overdue"_s;
    // Open and Overdue make the 2. Completed and cancelled actions drop out whatever their case.
    QCOMPARE(openActionCount(actions), 2);
}

void MeetingsListingTest::calendarGrid_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The month may be given by any of its days. The grid starts on the Sunday on or before the
    // 1st and always spans 42 days: 1 March is a Sunday, so it leads the grid, and 41 days later
    // is 11 April.
    QTest::newRow("starts on a Sunday") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << QDate(2026, 4, 11);
    QTest::newRow("starts on a Monday") << QDate(2026, 6, 15) << QDate(2026, 5, 31) << QDate(2026, 7, 11);
    // The longest lead-in: 1 August is a Saturday, so six days of July come before it.
    QTest::newRow("starts on a Saturday") << QDate(2026, 8, 1) << QDate(2026, 7, 26) << QDate(2026, 9, 5);
    // 28 days from a Sunday still fill six rows: two trailing weeks of March.
    QTest::newRow("February from a Sunday") << QDate(2026, 2, 20) << QDate(2026, 2, 1) << QDate(2026, 3, 14);
    // The week in which Berlin's clocks go forward (29 March 2026) is still seven days.
    QTest::newRow("clock change") << QDate(2026, 3, 29) << QDate(2026, 3, 1) << QDate(2026, 4, 11);
}

void MeetingsListingTest::calendarGrid()
{
    QFETCH(QDate, month);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const QList<QDate> days = calendarGridDays(month);
    // Six rows of seven days whatever the month's length, so the grid keeps its size from month to
    // month.
    QCOMPARE(days.size(), 42);
    QCOMPARE(days.first(), first);
    QCOMPARE(days.last(), last);
    // QDate numbers the days from Monday as 1, so 7 is Sunday.
    QCOMPARE(days.first().dayOfWeek(), 7);
    for (qsizetype i = 1; i < days.size(); ++i)
        QCOMPARE(days.at(i), days.at(i - 1).addDays(1));
    // The result is the first of the target month, not the same day number, so a 31st never has to
    // fit into a shorter month. Both calls also cross a year's end.
    QCOMPARE(shiftMonth(QDate(2026, 12, 31), 1), QDate(2027, 1, 1));
    QCOMPARE(shiftMonth(QDate(2026, 1, 15), -1), QDate(2025, 12, 1));
}

void MeetingsListingTest::dayBuckets()
{
    // late-4th and early-5th are 31 minutes apart but fall on different days. The two meetings of
    // the 5th are listed latest first, so the buckets must sort them.
    const QList<MeetingInvitation> feed{
        meeting(u"late-4th"_s, u"Published"_s, local(2026, 3, 4, 23, 59)),
        meeting(u"second-5th"_s, u"Cancelled"_s, local(2026, 3, 5, 10)),
        meeting(u"early-5th"_s, u"Published"_s, local(2026, 3, 5, 0, 30)),
        meeting(u"undated"_s, u"Published"_s, {}),
        // Given in UTC: counted on its local day (Berlin is an hour ahead).
        meeting(u"utc-6th"_s, u"Published"_s, QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC)),
    };
    const QHash<QDate, QList<MeetingInvitation>> buckets = bucketByDay(feed);
    // Five meetings fill three days: the undated one gets no bucket, and 23:30 UTC on the 5th is
    // 00:30 on the 6th in Berlin. The cancelled meeting is kept.
    QCOMPARE(buckets.size(), 3);
    QCOMPARE(buckets.value(QDate(2026, 3, 4)).size(), 1);
    const QList<MeetingInvitation> fifth = buckets.value(QDate(2026, 3, 5));
    QCOMPARE(fifth.size(), 2);
    QCOMPARE(fifth.at(0).meetingId, u"early-5th"_s);
    QCOMPARE(fifth.at(1).meetingId, u"second-5th"_s);
    QCOMPARE(buckets.value(QDate(2026, 3, 6)).first().meetingId, u"utc-6th"_s);
}

void MeetingsListingTest::packVariantNames_data()
{
    QTest::addColumn<PackVariant>("variant");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("file");
    QTest::newRow("original") << PackVariant::original << u" Board review "_s << u"original"_s
                              << u"Board review-original.pdf"_s;
    // The word and the file suffix are separate names: full becomes "annotated" and mine, below,
    // becomes "my-notes". Changing one must not be expected to change the other.
    QTest::newRow("full") << PackVariant::full << u"Board review"_s << u"full"_s
                          << u"Board review-annotated.pdf"_s;
    QTest::newRow("mine") << PackVariant::mine << u"Board review"_s << u"mine"_s
                          << u"Board review-my-notes.pdf"_s;
    // The title is trimmed before it is used, so one made of spaces counts as empty and "meeting"
    // takes its place.
    QTest::newRow("blank title") << PackVariant::original << u"   "_s << u"original"_s
                                 << u"meeting-original.pdf"_s;
}

void MeetingsListingTest::packVariantNames()
{
    QFETCH(PackVariant, variant);
    QFETCH(QString, title);
    QFETCH(QString, word);
    QFETCH(QString, file);
    QCOMPARE(packVariantWord(variant), word);
    QCOMPARE(packVariantFileName(title, variant), file);
}

QTEST_GUILESS_MAIN(MeetingsListingTest)
#include "tst_meetings_listing.moc"
