/*
 * Checks the rules behind scheduling as plain functions: relative start texts, duration labels,
 * address checks, selection keys and the invitee list. No server, window or clock takes part; the
 * current time is passed in as an argument, so results depend on the given values alone. Tables
 * cover the values on either side of a limit.
 */
#include "features/guest_schedule/ui/schedule_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// A missing userId stays distinct from an empty one, because the keys depend on whether it is
// there.
ChatContact person(std::optional<QString> userId, const QString& fullName, const QString& email)
{
    ChatContact c;
    c.userId = std::move(userId);
    c.fullName = fullName;
    c.email = email;
    return c;
}

} // namespace

class ScheduleRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void relativeStartRoundsDown_data()
    {
        QTest::addColumn<std::optional<qint64>>("secondsAhead");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("expected");
        using S = std::optional<qint64>;
        QTest::newRow("no start") << S() << false << u""_s;
        // Once a call has started the text is empty, even with a start an hour ahead.
        QTest::newRow("started, start ahead") << S(3600) << true << u""_s;
        // A single second past the start is enough for "Overdue" when the call hasn't started.
        QTest::newRow("past, not started") << S(-1) << false << u"Overdue"_s;
        QTest::newRow("30 s") << S(30) << false << u"Starting now"_s;
        // 90 s is one and a half minutes and counts as 1; anything below a full minute reads
        // "Starting now".
        QTest::newRow("90 s") << S(90) << false << u"in 1 min"_s;
        QTest::newRow("59:59") << S(59 * 60 + 59) << false << u"in 59 min"_s;
        QTest::newRow("60 min") << S(3600) << false << u"in 1 h"_s;
        QTest::newRow("23:59") << S(23 * 3600 + 59 * 60) << false << u"in 23 h"_s;
        QTest::newRow("24 h") << S(24 * 3600) << false << u"in 1 d"_s;
        // Just short of two days: 47 / 24 rounds down to 1.
        QTest::newRow("47 h") << S(47 * 3600) << false << u"in 1 d"_s;
    }
    void relativeStartRoundsDown()
    {
        QFETCH(std::optional<qint64>, secondsAhead);
        QFETCH(bool, started);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2027, 3, 1), QTime(9, 0), Qt::UTC);
        ScheduledCall call;
        call.isStarted = started;
        // Without a value the start stays unset, which differs from a start at now.
        if (secondsAhead)
            call.scheduledStartUtc = now.addSecs(*secondsAhead);
        QCOMPARE(schedule_rules::relativeStart(call, now), expected);
    }

    void durationLabels()
    {
        QCOMPARE(schedule_rules::durationLabel(15), u"15m"_s);
        QCOMPARE(schedule_rules::durationLabel(45), u"45m"_s);
        QCOMPARE(schedule_rules::durationLabel(60), u"1h"_s);
        // 90 splits into 1 hour and 30 minutes; when no minutes remain, as with 120, that part is
        // dropped.
        QCOMPARE(schedule_rules::durationLabel(90), u"1h 30m"_s);
        QCOMPARE(schedule_rules::durationLabel(120), u"2h"_s);
    }

    void guestAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // One character on each side of the at sign is enough, and the domain needs no dot.
        QTest::newRow("one letter each side") << u"a@b"_s << true;
        QTest::newRow("no at sign") << u"lina.example.com"_s << false;
        QTest::newRow("at sign first") << u"@example.com"_s << false;
        QTest::newRow("at sign last") << u"lina@"_s << false;
        QTest::newRow("plain") << u"lina@example.com"_s << true;
    }
    void guestAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(schedule_rules::plausibleEmail(text), accepted);
    }

    void selectionKeys()
    {
        const ChatContact withId = person(u"U-7"_s, u"Omar"_s, u"Omar@X.example"_s);
        const ChatContact withoutId = person(std::nullopt, u"Sara"_s, u"Sara@X.example"_s);
        // The id wins over the address and keeps its case, while an address used as key is
        // lower-cased.
        QCOMPARE(schedule_rules::formKey(withId), u"u:U-7"_s);
        QCOMPARE(schedule_rules::formKey(withoutId), u"e:sara@x.example"_s);
        // The sheet keys a member without an id by the address as it is; a guest of the same address is
        // a separate entry.
        QCOMPARE(schedule_rules::sheetMemberKey(withoutId), u"u:Sara@X.example"_s);
        // Guest keys are trimmed and lower-cased, so different spellings of one address meet in
        // one entry.
        QCOMPARE(schedule_rules::sheetGuestKey(u"  Sara@X.example "_s), u"e:sara@x.example"_s);
    }

    void inviteesSkipBlankAddressesAndKeepOrder()
    {
        const QList<ChatContact> people{
            person(u"u-2"_s, u" Omar Khalil "_s, u" omar@northwind.example "_s),
            person(u"u-3"_s, u"Blank"_s, u"   "_s),
            person(std::nullopt, u"Dana"_s, u"dana@northwind.example"_s),
        };
        // Colleagues come first, then guests, each group in its given order. "Blank" drops out
        // because nothing is left of the address after trimming.
        const QList<ScheduledInvitee> invitees =
            schedule_rules::buildInvitees(people, {{.email = u"Guest@Acme.example"_s, .lang = u"ar"_s},
                                                   {.email = u"b@c"_s, .lang = u"en"_s}});
        // The values are kind, user id, address, name and language. Colleagues have no language,
        // and their names and addresses are trimmed. A guest's address keeps its capitals here,
        // unlike in the keys, and serves as the name too.
        const QList<ScheduledInvitee> expected{
            {u"internal"_s, u"u-2"_s, u"omar@northwind.example"_s, u"Omar Khalil"_s, std::nullopt},
            {u"internal"_s, std::nullopt, u"dana@northwind.example"_s, u"Dana"_s, std::nullopt},
            {u"external"_s, std::nullopt, u"Guest@Acme.example"_s, u"Guest@Acme.example"_s, u"ar"_s},
            {u"external"_s, std::nullopt, u"b@c"_s, u"b@c"_s, u"en"_s},
        };
        QCOMPARE(invitees, expected);
    }
};

} // namespace quorvel

// These rules need no windows, so the test runs without a GUI application and so without a
// display.
QTEST_GUILESS_MAIN(quorvel::ScheduleRulesTest)
#include "tst_schedule_rules.moc"
