/*
 * Checks the free functions linesFor, saveFileName and probeOutcome of diagnostics_page from data
 * tables, without building a widget. Qt Test calls each _data method first, then runs the method
 * of the same name once per row with that row's columns. The rows share nothing but the interface
 * language, which is set again before each of them.
 */
#include "core/l10n/l10n.h"
#include "features/live/diagnostics_page.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Lets the struct travel in a QVariant, which is how a test column stores its values and how
// QFETCH gets them back.
Q_DECLARE_METATYPE(quorvel::AiServiceInfo)

// What the diagnostics page shows, without the page: the filter, the saved file's name and the probe's
// sentence.
class DiagnosticsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, because the probe sentences are compared as English text.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void filterMatchesTheBracketedTagOnly_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << u"all"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        // Line b has the event "join.peer" but the tag [audio], so a search through the whole line
        // would return b as well as a.
        QTest::newRow("join, not an audio line that mentions join") << u"join"_s << QStringList{u"a"_s};
        QTest::newRow("audio") << u"audio"_s << QStringList{u"b"_s};
        QTest::newRow("media is not screenshare") << u"media"_s << QStringList{u"e"_s};
        // "[recording]" begins with "record", so a match on the start of the tag would wrongly
        // return line d.
        QTest::newRow("record is not recording") << u"record"_s << QStringList();
        QTest::newRow("no line of that tag") << u"ask"_s << QStringList();
    }

    void filterMatchesTheBracketedTagOnly()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        const QStringList lines{
            u"09:00:00.001  [join]  hub.connected  a"_s, u"09:00:00.002  [audio]  join.peer  b"_s,
            u"09:00:00.003  [screenshare]  start  c"_s,  u"09:00:00.004  [recording]  upload  d"_s,
            u"09:00:00.005  [media]  track.added  e"_s,
        };
        QStringList found;
        // The fields are parted by two spaces and index -1 takes the last one, so "09:00:00.002
        // [audio]  join.peer  b" is reduced to "b". Comparing the letters as a list checks the
        // order of the lines too.
        for (const QString& line : diagnostics_page::linesFor(lines, filter))
            found.append(line.section(u"  "_s, -1));
        QCOMPARE(found, expected);
    }

    void saveFileNameUsesTheLocalTime_data()
    {
        // A QDateTime built from a date and a time alone is in local time, so the expected names
        // hold in whatever zone the test runs.
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        QTest::newRow("single digits are padded")
            << QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)) << u"quorvel-diag-20260305-070809.txt"_s;
        // The 999 milliseconds are dropped, not rounded up, or the name would move on to midnight
        // of the next day.
        QTest::newRow("24-hour clock") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))
                                       << u"quorvel-diag-20261231-235959.txt"_s;
    }

    void saveFileNameUsesTheLocalTime()
    {
        QFETCH(QDateTime, at);
        QTEST(diagnostics_page::saveFileName(at), "name");
    }

    void probeSentences_data()
    {
        QTest::addColumn<AiServiceInfo>("info");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("up") << AiServiceInfo{true, true, 200} << true
                            << u"Quorvel AI is reachable through your server."_s;
        // Differs from the row above only in the status: with 500 instead of 200 the same flags no
        // longer count as reachable.
        QTest::newRow("up flag with another status") << AiServiceInfo{true, true, 500} << false
                                                     << u"Unexpected response from your server (HTTP 500)."_s;
        QTest::newRow("forbidden")
            << AiServiceInfo{false, true, 403} << false
            << u"The server rejected your session (HTTP 403). Sign out and back in, then "
               "retry."_s;
        // A missing status is worded as 0, so the sentence still has a number.
        QTest::newRow("reached without a status") << AiServiceInfo{false, true, std::nullopt} << false
                                                  << u"Unexpected response from your server (HTTP 0)."_s;
        // A default-made value has to read as "not reached", without any field being set.
        QTest::newRow("not reached") << AiServiceInfo{} << false
                                     << u"Cannot reach your sign-in server — check your connection."_s;
    }

    void probeSentences()
    {
        QFETCH(AiServiceInfo, info);
        const diagnostics_page::ProbeOutcome outcome = diagnostics_page::probeOutcome(info);
        // QTEST compares with the current row's column of that name, so these two columns need no
        // QFETCH.
        QTEST(outcome.reachable, "reachable");
        QTEST(outcome.message, "message");
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(DiagnosticsPageTest)
#include "tst_diagnostics_page.moc"
