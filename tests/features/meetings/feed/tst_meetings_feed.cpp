/*
 * Checks how a list of invitations and an organiser's overview list become one feed, and how rows
 * of additional access are joined to it. The tests build small records with meeting(), run
 * mergeMeetingsFeed() or joinAdditionalAccess(), and compare the resulting ids in order. Two tests
 * read the outcome from the shared DiagLog instead, which is why it is cleared before each test.
 * Dates are made in local time, so main() fixes the zone before the test data is built.
 */
#include "local_zone.h"

#include "core/diag/diag_log.h"
#include "features/meetings/merge_meetings_feed.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A meeting of the given id whose first session starts at `start` (none when null).
MeetingInvitation meeting(const QString& id, const QDateTime& start = {}, bool live = false)
{
    MeetingInvitation m;
    m.meetingId = id;
    m.meetingTitle = u"Title "_s + id;
    m.isLive = live;
    // A null start leaves the session list empty instead of adding a session with a null date, so
    // an undated meeting here has no session at all.
    if (start.isValid())
        m.sessions.append({.sessionTitle = {}, .sessionStart = start, .locationOrLink = {}, .status = {}});
    return m;
}

// Reduces a feed to its ids in list order, so that one comparison checks membership, duplicates
// and order together.
QStringList ids(const QList<MeetingInvitation>& list)
{
    QStringList out;
    for (const MeetingInvitation& m : list)
        out.append(m.meetingId);
    return out;
}

// Reads the parts as wall-clock time in the process's zone: with Berlin set, local(2024, 5, 10,
// 12) is 10:00 UTC.
QDateTime local(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Keeps the log lines that carry the feed tag, in log order, and cuts off whatever stands before
// the tag, so the comparisons do not depend on a line's prefix.
QStringList feedLines()
{
    QStringList out;
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains("[feed]"_L1))
            out.append(line.mid(line.indexOf("[feed]"_L1)));
    }
    return out;
}

} // namespace

class MeetingsFeedTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row. DiagLog is one shared
    // instance, so feedLines() would otherwise also return lines left by an earlier test.
    void init() { DiagLog::instance().clear(); }

    void invitationWinsAndKeepsFirstPlace();
    void emptyIdsAreDropped();
    void listsTheCallerKeepsStayWhole();
    void mergeAndCardLines();
    void longFeedKeepsTheNewestCards();
    void ordering_data();
    void ordering();
    void onlyTheFirstSessionCounts();
    void additionalAccessJoin();
};

void MeetingsFeedTest::invitationWinsAndKeepsFirstPlace()
{
    const QDateTime now = local(2024, 5, 10, 12);
    const QDateTime day = local(2024, 5, 20, 9); // all upcoming, same start: order is insertion order
    // b1 and bOverview share an id but differ in role and published flag, so the surviving record
    // shows which list it came from.
    MeetingInvitation b1 = meeting(u"B"_s, day);
    b1.participantRole = u"Member"_s;
    MeetingInvitation bOverview = meeting(u"B"_s, day);
    bOverview.participantRole = u"Organizer"_s;
    bOverview.isPublished = true;
    MeetingInvitation a2 = meeting(u"A"_s, day);
    a2.meetingTitle = u"later copy"_s;

    // Five records with three ids: a2 takes over the slot of the first A, so A stays ahead of B;
    // bOverview gives way to b1; C is new and goes last.
    const QList<MeetingInvitation> merged =
        mergeMeetingsFeed({meeting(u"A"_s, day), b1, a2}, {bOverview, meeting(u"C"_s, day)}, now);
    QCOMPARE(ids(merged), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(merged[0].meetingTitle,
             u"later copy"_s); // the later invitation replaced the earlier one in place
    QCOMPARE(merged[1].participantRole, u"Member"_s); // the invitation, not the overview copy
    QVERIFY(!merged[1].isPublished);
}

void MeetingsFeedTest::emptyIdsAreDropped()
{
    const QList<MeetingInvitation> merged = mergeMeetingsFeed(
        {meeting(QString()), meeting(u"A"_s)}, {meeting(QString()), meeting(u"B"_s)}, local(2024, 5, 10, 12));
    QCOMPARE(ids(merged), (QStringList{u"A"_s, u"B"_s}));
}

// The merge moves records out of the lists it is handed; a list the caller still holds (the
// invitations are also the invitations provider's value) must come through untouched.
void MeetingsFeedTest::listsTheCallerKeepsStayWhole()
{
    const QDateTime now = local(2024, 5, 10, 12);
    const QList<MeetingInvitation> invitations{meeting(u"A"_s, local(2024, 5, 20, 9)), meeting(u"B"_s)};
    const QList<MeetingInvitation> organized{meeting(u"B"_s), meeting(u"C"_s, local(2024, 5, 1, 9))};

    // Passed as they are, both lists stay held by this test while the merge runs, which is the
    // case where moving records out could damage the caller's data.
    const QList<MeetingInvitation> fromKept = mergeMeetingsFeed(invitations, organized, now);
    QCOMPARE(ids(invitations), (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(ids(organized), (QStringList{u"B"_s, u"C"_s}));
    QCOMPARE(invitations[0].meetingTitle, u"Title A"_s);
    QCOMPARE(organized[1].sessions.size(), 1);

    QList<MeetingInvitation> handedOver = invitations;
    QList<MeetingInvitation> organizedHandedOver = organized;
    // QList is implicitly shared, so the two copies still point at the data of invitations and
    // organized. detach() gives each its own storage, and with std::move the merge then receives
    // lists that nobody else holds.
    handedOver.detach();
    organizedHandedOver.detach();
    const QList<MeetingInvitation> fromMoved =
        mergeMeetingsFeed(std::move(handedOver), std::move(organizedHandedOver), now);
    QCOMPARE(ids(fromKept), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(ids(fromMoved), ids(fromKept));
    // Equal ids would not reveal a record that lost its title or sessions on one of the two ways,
    // so these are compared one by one.
    for (qsizetype i = 0; i < fromKept.size(); ++i) {
        QCOMPARE(fromMoved[i].meetingTitle, fromKept[i].meetingTitle);
        QCOMPARE(fromMoved[i].sessions.size(), fromKept[i].sessions.size());
    }
}

void MeetingsFeedTest::mergeAndCardLines()
{
    MeetingInvitation a = meeting(u"A"_s);
    // A card starts with the meeting code when there is one, as here, and with the id otherwise,
    // as for B. The quotes inside the title are written without escaping.
    a.meetingCode = u"Q3-BOARD"_s;
    a.meetingTitle = u"Board \"Q3\""_s;
    a.participantRole = u"ORGANIZER"_s;
    a.isReviewed = true;
    MeetingInvitation b = meeting(u"B"_s, {}, true);
    b.participantRole = u"Member"_s;
    b.isPublished = true;
    // The counts in the merge line are the sizes of the lists handed in, so the record with the
    // empty id still counts in overview=2, while shown=2 is what remains. Cards follow the order
    // in which records are met: B is live and would lead the sorted feed, yet its card comes
    // second.
    mergeMeetingsFeed({a, b}, {meeting(u"B"_s), meeting(QString())}, local(2024, 5, 10, 12));
    QCOMPARE(
        feedLines(),
        (QStringList{
            u"[feed]  merge  invitations=2 overview=2 shown=2"_s,
            uR"([feed]  card  Q3-BOARD "Board "Q3"" role=ORGANIZER organizer=true published=false reviewed=true live=false)"_s,
            uR"([feed]  card  B "Title B" role=Member organizer=false published=true reviewed=false live=true)"_s,
        }));
}

// A feed longer than the log leaves the log as writing every card would: the newest cards, oldest first,
// ending with the last record met.
void MeetingsFeedTest::longFeedKeepsTheNewestCards()
{
    QList<MeetingInvitation> many;
    // Fifty more invitations than the log has lines. With X there are count + 1 cards, since the
    // second M0 adds none.
    const qsizetype count = DiagLog::kMaxLines + 50;
    for (qsizetype i = 0; i < count; ++i)
        many.append(meeting(u"M%1"_s.arg(i)));
    mergeMeetingsFeed(many, {meeting(u"M0"_s), meeting(u"X"_s)}, local(2024, 5, 10, 12));
    const QStringList lines = feedLines();
    QCOMPARE(lines.size(), DiagLog::kMaxLines);
    // The log keeps the last kMaxLines of count + 1 cards, so the first one kept has index count +
    // 1 - kMaxLines, which is 51. The merge line and the cards M0 to M50 have been pushed out.
    QVERIFY2(lines.first().startsWith(u"[feed]  card  M%1 "_s.arg(count + 1 - DiagLog::kMaxLines)),
             qPrintable(lines.first()));
    QVERIFY2(lines[lines.size() - 2].startsWith(u"[feed]  card  M%1 "_s.arg(count - 1)),
             qPrintable(lines[lines.size() - 2]));
    QVERIFY2(lines.last().startsWith(u"[feed]  card  X "_s), qPrintable(lines.last()));
}

void MeetingsFeedTest::ordering_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<MeetingInvitation>>("input");
    QTest::addColumn<QStringList>("expected");

    const QDateTime now = local(2024, 5, 10, 15);
    const QDateTime t = local(2024, 5, 10, 0); // midnight of today
    // Live comes first, then dated from today on, then undated, then past. earlier-today began at
    // 01:00, fourteen hours before now, and still ranks as today because the border is midnight,
    // not the time of now.
    QTest::newRow("buckets around midnight")
        << now
        << QList<MeetingInvitation>{meeting(u"past-1min"_s, t.addSecs(-60)), meeting(u"undated"_s),
                                    meeting(u"earlier-today"_s, t.addSecs(3600)),
                                    meeting(u"live-undated"_s, {}, true)}
        << QStringList{u"live-undated"_s, u"earlier-today"_s, u"undated"_s, u"past-1min"_s};
    // The starts are 10 April, 17 May, 3 May and 11 May, with today being 10 May. On both sides of
    // today the date nearest to it comes first.
    QTest::newRow("past is most recent first, upcoming soonest first")
        << now
        << QList<MeetingInvitation>{meeting(u"last-month"_s, t.addDays(-30)),
                                    meeting(u"next-week"_s, t.addDays(7)),
                                    meeting(u"last-week"_s, t.addDays(-7)),
                                    meeting(u"tomorrow"_s, t.addDays(1))}
        << QStringList{u"tomorrow"_s, u"next-week"_s, u"last-week"_s, u"last-month"_s};
    // The live flag outweighs the start three days back, which would otherwise put live-dated
    // among the past meetings.
    QTest::newRow("dated live before undated live")
        << now
        << QList<MeetingInvitation>{meeting(u"live-undated"_s, {}, true),
                                    meeting(u"live-dated"_s, t.addDays(-3), true)}
        << QStringList{u"live-dated"_s, u"live-undated"_s};
    QTest::newRow("midnight itself is today")
        << now << QList<MeetingInvitation>{meeting(u"past"_s, t.addMSecs(-1)), meeting(u"at-midnight"_s, t)}
        << QStringList{u"at-midnight"_s, u"past"_s};
    // 2024-03-31 has 23 hours in Berlin: 00:30 of the next day is not "today" however the day is counted.
    const QDateTime dstNow = local(2024, 3, 31, 23, 45);
    // now is 23:45, so next-0030 is 45 minutes ahead and today-0030 lies over 22 hours back, yet
    // today-0030 leads: from today's midnight on, the earlier start comes first.
    QTest::newRow("short day")
        << dstNow
        << QList<MeetingInvitation>{meeting(u"next-0030"_s, local(2024, 4, 1, 0, 30)),
                                    meeting(u"today-0030"_s, local(2024, 3, 31, 0, 30)),
                                    meeting(u"yesterday-2330"_s, local(2024, 3, 30, 23, 30))}
        << QStringList{u"today-0030"_s, u"next-0030"_s, u"yesterday-2330"_s};
    // `now` given in UTC still means the local day: 23:30 UTC on 10 May is already 11 May in Berlin.
    QTest::newRow("now in another zone")
        << QDateTime(QDate(2024, 5, 10), QTime(23, 30), Qt::UTC)
        << QList<MeetingInvitation>{meeting(u"may-10-noon"_s, local(2024, 5, 10, 12)),
                                    meeting(u"may-11-0100"_s, local(2024, 5, 11, 1))}
        << QStringList{u"may-11-0100"_s, u"may-10-noon"_s};
}

// Runs once per row. In the UTC row now is 01:30 on 11 May in Berlin, so 11 May 01:00 is today and
// 10 May noon is past. By the UTC day both would count as today and noon would come first.
void MeetingsFeedTest::ordering()
{
    QFETCH(QDateTime, now);
    QFETCH(QList<MeetingInvitation>, input);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(mergeMeetingsFeed(input, {}, now)), expected);
    // The organiser's list is ordered the same way when it is the only source.
    QCOMPARE(ids(mergeMeetingsFeed({}, input, now)), expected);
}

void MeetingsFeedTest::onlyTheFirstSessionCounts()
{
    const QDateTime now = local(2024, 5, 10, 12);
    // The first session is over and the second lies ahead. Judged by the second, the meeting would
    // stand before the undated one; it is expected behind it, as a past meeting.
    MeetingInvitation twoDays = meeting(u"yesterday-and-tomorrow"_s, local(2024, 5, 9, 10));
    twoDays.sessions.append(
        {.sessionTitle = {}, .sessionStart = local(2024, 5, 11, 10), .locationOrLink = {}, .status = {}});
    QCOMPARE(ids(mergeMeetingsFeed({twoDays, meeting(u"undated"_s)}, {}, now)),
             (QStringList{u"undated"_s, u"yesterday-and-tomorrow"_s}));
}

void MeetingsFeedTest::additionalAccessJoin()
{
    auto row = [](const QString& id, const QString& accessType) {
        AdditionalAccessMeeting r;
        r.boardMeetingId = id;
        r.meetingTitle = u"Observed "_s + id;
        r.grant.accessType = accessType;
        return r;
    };
    // Of the four rows, mine-1 is already in the feed and one has no id, so two are added. They
    // follow the user's own meetings in row order, view-2 before view-1, and only they leave a
    // grant.
    const MeetingsFeed feed =
        joinAdditionalAccess({meeting(u"mine-1"_s), meeting(u"mine-2"_s)},
                             {row(u"view-2"_s, u"Auditor"_s), row(u"mine-1"_s, u"Observer"_s),
                              row(QString(), u"Observer"_s), row(u"view-1"_s, u"Observer"_s)});
    QCOMPARE(ids(feed.meetings), (QStringList{u"mine-1"_s, u"mine-2"_s, u"view-2"_s, u"view-1"_s}));
    QVERIFY(!feed.meetings[0].accessOnly);
    QVERIFY(feed.meetings[2].isAccessOnly());
    QCOMPARE(feed.grants.size(), 2);
    QVERIFY(!feed.grants.contains(u"mine-1"_s));
    QCOMPARE(feed.grants.value(u"view-2"_s).accessType, u"Auditor"_s);

    const MeetingsFeed nothingExtra = joinAdditionalAccess({meeting(u"mine-1"_s)}, {});
    QCOMPARE(ids(nothingExtra.meetings), QStringList{u"mine-1"_s});
    QVERIFY(nothingExtra.grants.isEmpty());
}

int main(int argc, char** argv)
{
    // Has to come before qExec(), because the data functions and tests that build local dates run
    // inside it.
    useBerlinTime();
    QCoreApplication app(argc, argv);
    MeetingsFeedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_meetings_feed.moc"
