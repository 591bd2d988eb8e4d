/*
 * Checks the text that buildInviteIcs writes and the link that googleCalendarUrl makes, character
 * by character where escaping matters. One test compares a whole calendar file with a stored
 * fixture; the others build small invitations and pick single properties out with line(), or count
 * lines through linesOf(). Each test that makes a calendar file gives it its own ManualClock, so
 * time stamps and generated ids are repeatable. The tests share only the constants kStart and kEnd
 * and do not depend on each other's order.
 */
#include "core/util/clock.h"
#include "features/guest/invite_calendar.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// 12:30 at three hours east of UTC is 09:30 UTC, so a file written in local time would differ from
// one written in UTC. kEnd lies 1800 seconds, half an hour, later.
const QDateTime kStart(QDate(2025, 3, 4), QTime(12, 30), QTimeZone(3 * 3600));
const QDateTime kEnd = kStart.addSecs(1800);

QStringList linesOf(const QString& ics)
{
    // Splits on the full CR LF pair, so a lone CR or LF stays inside its line. 17 entries mean 16
    // breaks.
    return ics.split(u"\r\n"_s);
}

// The line of the file that starts with `name`.
QString line(const QString& ics, const QString& name)
{
    for (const QString& l : linesOf(ics)) {
        // The first match wins, and the prefix may stop short of the colon: X-ALT-DESC finds a
        // line that goes on with ;FMTTYPE=text/html. Without a match the result is empty, so a
        // comparison with real text fails.
        if (l.startsWith(name))
            return l;
    }
    return {};
}

} // namespace

// The invitation's calendar file and web-calendar link.
class InviteCalendarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileMatchesTheFixture()
    {
        const ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(8, 0, 5, 750), QTimeZone::utc()));
        const QString ics =
            buildInviteIcs(kStart, kEnd, u"Board, Q1; review"_s, u"https://org.example/j/K1?t=a+b%2Fc"_s,
                           u"418203"_s, u"  Sofia <b>Haddad</b> & Co, Ltd "_s, u"inv-1@quorvel"_s, clock);
        QFile fixture(quorvel::testing::testPath("TEST_DATA") + u"/invite_fixture.ics"_s);
        // Opened without QIODevice::Text, so the CR LF pairs reach the byte comparison
        // untranslated.
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QCOMPARE(ics.toUtf8(), fixture.readAll());
        QCOMPARE(linesOf(ics).size(), 17);
        // A break after the last line would fail here, and would also have added an empty 18th
        // entry to the count above.
        QVERIFY(ics.endsWith(u"END:VCALENDAR"_s));
    }

    void summaries_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        // Each doubled backslash in these literals is one backslash in the text: the comma comes
        // out as backslash and comma, and in the next row a line feed becomes a backslash and the
        // letter n.
        QTest::newRow("comma and semicolon") << u"Board, Q1; review"_s << u"SUMMARY:Board\\, Q1\\; review"_s;
        QTest::newRow("line feed") << u"Board\nreview"_s << u"SUMMARY:Board\\nreview"_s;
        // A lone CR goes through raw. line() still returns the whole summary, since it splits only
        // at CR LF.
        QTest::newRow("carriage return kept") << u"Board\rreview"_s << u"SUMMARY:Board\rreview"_s;
        QTest::newRow("backslash doubled") << u"A\\B"_s << u"SUMMARY:A\\\\B"_s;
    }

    void summaries()
    {
        QFETCH(QString, title);
        QFETCH(QString, summary);
        const ManualClock clock;
        const QString ics =
            buildInviteIcs(kStart, kEnd, title, u"https://o.example/j/K"_s, u"1"_s, {}, u"u"_s, clock);
        QCOMPARE(line(ics, u"SUMMARY:"_s), summary);
        // A line feed never breaks a line; the file keeps its 17.
        QCOMPARE(ics.split(u'\n').size(), 17);
    }

    void hostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("plainEnd");
        QTest::addColumn<QString>("htmlEnd");
        QTest::newRow("none") << u""_s << u"PIN: 7"_s << u"<b>7</b>"_s;
        QTest::newRow("blank") << u"   "_s << u"PIN: 7"_s << u"<b>7</b>"_s;
        QTest::newRow("trimmed") << u"  Sofia "_s << u"PIN: 7\\n\\nHosted by Sofia"_s
                                 << u"<b>7</b><br><br>Hosted by Sofia"_s;
        QTest::newRow("comma escaped in both")
            << u"Haddad, Sofia"_s << u"PIN: 7\\n\\nHosted by Haddad\\, Sofia"_s
            << u"<b>7</b><br><br>Hosted by Haddad\\, Sofia"_s;
        // In the page two escapes follow each other: HTML turns a bracket into an entity that ends
        // in a semicolon, then the calendar rule puts a backslash before that semicolon. In the
        // reverse order the semicolons would stay bare. The plain description takes only the
        // calendar rule, which leaves brackets alone.
        QTest::newRow("markup is text in the page")
            << u"<i>S</i>"_s << u"PIN: 7\\n\\nHosted by <i>S</i>"_s
            << u"<b>7</b><br><br>Hosted by &lt\\;i&gt\\;S&lt\\;/i&gt\\;"_s;
    }

    void hostNames()
    {
        QFETCH(QString, host);
        QFETCH(QString, plainEnd);
        QFETCH(QString, htmlEnd);
        const ManualClock clock;
        const QString ics =
            buildInviteIcs(kStart, kEnd, u"T"_s, u"https://o.example/j/K"_s, u"7"_s, host, u"u"_s, clock);
        // Matching the end of the line also proves that nothing follows the PIN when the host is
        // blank.
        QVERIFY2(line(ics, u"DESCRIPTION:"_s).endsWith(plainEnd), qPrintable(line(ics, u"DESCRIPTION:"_s)));
        QVERIFY2(line(ics, u"X-ALT-DESC"_s).endsWith(htmlEnd), qPrintable(line(ics, u"X-ALT-DESC"_s)));
        const QString link =
            googleCalendarUrl(kStart, kEnd, u"T"_s, u"https://o.example/j/K"_s, u"7"_s, host);
        // The link keeps the same rule: a host of spaces trims to nothing and leaves the Hosted
        // line out.
        QCOMPARE(link.contains(u"Hosted"_s), !host.trimmed().isEmpty());
    }

    void linkAndPinEscapedOnlyInThePage()
    {
        const ManualClock clock;
        const QString url = u"https://o.example/j/K?a=1&b=\"2\""_s;
        const QString ics = buildInviteIcs(kStart, kEnd, u"T"_s, url, u"<7>"_s, {}, u"u"_s, clock);
        // The URL property takes the link unchanged. The ampersand and the quotes become entities
        // only inside the page, where a bare quote would end the href attribute early.
        QCOMPARE(line(ics, u"URL:"_s), u"URL:"_s + url);
        QCOMPARE(
            line(ics, u"DESCRIPTION:"_s),
            u"DESCRIPTION:Join the call: https://o.example/j/K?a=1&b=\"2\"\\n\\nOr open the Quorvel app and enter PIN: <7>"_s);
        QCOMPARE(line(ics, u"X-ALT-DESC"_s),
                 u"X-ALT-DESC;FMTTYPE=text/html:<a "
                 u"href=\"https://o.example/j/K?a=1&amp\\;b=&quot\\;2&quot\\;\">Join the "
                 u"call</a><br><br>Or open the Quorvel app and enter PIN: <b>&lt\\;7&gt\\;</b>"_s);
    }

    void backslashNInTheLinkRoundTrips()
    {
        const ManualClock clock;
        const QString ics =
            buildInviteIcs(kStart, kEnd, u"T"_s, u"https://o.example/j/K\\n1"_s, u"7"_s, {}, u"u"_s, clock);
        QVERIFY(line(ics, u"DESCRIPTION:"_s)
                    .startsWith(u"DESCRIPTION:Join the call: https://o.example/j/K\\n1\\n\\nOr"_s));
    }

    void timesInUtc()
    {
        const ManualClock clock(QDateTime(QDate(2025, 6, 1), QTime(10, 0), QTimeZone::utc()));
        // 00:30:59.999 on 1 January, three hours east of UTC, is 21:30:59 on 31 December, so day,
        // month and year all change. The milliseconds are cut off, not rounded up to 21:31:00.
        const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 30, 59, 999), QTimeZone(3 * 3600));
        const QString ics =
            buildInviteIcs(newYear, newYear.addSecs(1800), u"T"_s, u"u"_s, u"7"_s, {}, {}, clock);
        QCOMPARE(line(ics, u"DTSTART:"_s), u"DTSTART:20241231T213059Z"_s);
        QCOMPARE(line(ics, u"DTEND:"_s), u"DTEND:20241231T220059Z"_s);
        // The stamp is the clock's time and has nothing to do with when the meeting starts.
        QCOMPARE(line(ics, u"DTSTAMP:"_s), u"DTSTAMP:20250601T100000Z"_s);
        // Without a uid, one from the clock.
        QCOMPARE(line(ics, u"UID:"_s),
                 u"UID:quorvel-"_s + QString::number(clock.now().toMSecsSinceEpoch()) + u"@quorvel"_s);
    }

    void longDescriptionStaysOnOneLine()
    {
        const ManualClock clock;
        // The link alone is 220 characters. Were the description folded, the count would rise
        // above 17 and the host at its end would land on another line.
        const QString url = u"https://o.example/j/"_s + QString(200, u'k');
        const QString ics = buildInviteIcs(kStart, kEnd, u"T"_s, url, u"7"_s, u"Sofia"_s, u"u"_s, clock);
        QVERIFY(line(ics, u"DESCRIPTION:"_s).size() > 75);
        QVERIFY(line(ics, u"DESCRIPTION:"_s).endsWith(u"Hosted by Sofia"_s));
        QCOMPARE(linesOf(ics).size(), 17);
    }

    void webCalendarLink()
    {
        const QDateTime start(QDate(2025, 3, 4), QTime(9, 30), QTimeZone::utc());
        // A slash joins the two UTC times and is itself encoded as %2F. The details are a piece of
        // HTML, percent-encoded as a whole, with spaces written as plus signs.
        QCOMPARE(googleCalendarUrl(start, start.addSecs(1800), u"Board call"_s, u"https://o.example/j/K1"_s,
                                   u"4182"_s, u""_s),
                 u"https://calendar.google.com/calendar/render?action=TEMPLATE&text=Board+call"
                 u"&dates=20250304T093000Z%2F20250304T100000Z"
                 u"&details=%3Ca+href%3D%22https%3A%2F%2Fo.example%2Fj%2FK1%22%3EJoin+the+call%3C%2Fa%3E%"
                 u"3Cbr%3E%3Cbr%3E"
                 u"Or+open+the+Quorvel+app+and+enter+PIN%3A+%3Cb%3E4182%3C%2Fb%3E&location=Quorvel"_s);
    }

    void webCalendarLinkEncodesEverythingElse()
    {
        const QDateTime start(QDate(2025, 3, 4), QTime(9, 30), QTimeZone::utc());
        // A literal plus in the title has to become %2B, because a bare one stands for a space; é
        // becomes its two UTF-8 bytes. Start and end are equal since the dates play no part in
        // these checks.
        const QString link = googleCalendarUrl(start, start, u"Q1 ~ a-b_c.d + é"_s,
                                               u"https://o.example/j/K+1%2F"_s, u"1"_s, u"<S>"_s);
        QVERIFY2(link.contains(u"&text=Q1+~+a-b_c.d+%2B+%C3%A9&"_s), qPrintable(link));
        // "+" and "%2F" in the link are the link's own characters.
        QVERIFY2(link.contains(u"K%2B1%252F"_s), qPrintable(link));
        // The host's markup is text in the details.
        QVERIFY2(link.contains(u"Hosted+by+%26lt%3BS%26gt%3B"_s), qPrintable(link));
    }
};

// No GUI application is started, so a test added here cannot use widgets. The moc include has to
// follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(InviteCalendarTest)
#include "tst_invite_calendar.moc"
