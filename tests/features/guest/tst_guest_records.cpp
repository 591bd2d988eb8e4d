/*
 * Feeds small pieces of JSON to the guest-call records and checks the fields and states they end
 * up with, and in one case the JSON a record writes. Most slots come in pairs, a _data slot that
 * fills the table and a slot that runs once per row. The JSON goes through the helpers object and
 * valueOf and then into a record's fromJson or one of its converters. Several tables squeeze a
 * record into a short text such as "SL-" or "t1/Lina/admitted yes", so that one comparison covers
 * several fields. The rows repeatedly cover null, missing and wrongly typed values, for which the
 * records fall back to defaults instead of failing.
 */
#include "features/guest/call_invite.h"
#include "features/guest/guest_ticket.h"
#include "features/guest/host_call.h"
#include "features/guest/pending_guest.h"
#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_call_details.h"
#include "features/guest/scheduled_invitee.h"
#include "features/guest/scheduled_recipient.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;

Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(ScheduledInvitee)

namespace {

// Text that does not parse, or whose top level is not an object, gives an empty object. A typing
// slip in a row's JSON therefore reads like "{}" and shows up as default values, not as a parse
// error.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Wraps the value in an object, since a JSON document here is read as an object and a bare 45 has
// no place in it. So 45 becomes {"v":45} and is taken out again with its JSON type intact.
QJsonValue valueOf(const QByteArray& json)
{
    return object("{\"v\":" + json + "}").value(u"v"_s);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

} // namespace

// The guest-call records as the server's JSON makes them: text forms, flags, times and numbers.
class GuestRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An offset is taken off to reach UTC, a time without a zone is read as local, and text that
    // is no time gives no value.
    void utcTimes_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        const std::optional<QDateTime> none;
        QTest::newRow("Z") << "\"2025-03-04T09:30:00Z\""_ba << std::optional(utc(2025, 3, 4, 9, 30));
        // 12:30 at three hours ahead of UTC is 09:30 UTC. The next row goes the other way: 04:30
        // at five hours behind is 09:30 as well.
        QTest::newRow("offset") << "\"2025-03-04T12:30:00+03:00\""_ba
                                << std::optional(utc(2025, 3, 4, 9, 30));
        QTest::newRow("negative offset without colon")
            << "\"2025-03-04T04:30:00-0500\""_ba << std::optional(utc(2025, 3, 4, 9, 30));
        // QDateTime holds milliseconds, so of .123456 only 123 is left.
        QTest::newRow("fraction") << "\"2025-03-04T09:30:00.123456Z\""_ba
                                  << std::optional(utc(2025, 3, 4, 9, 30, 0, 123));
        QTest::newRow("space between")
            << "\"2025-03-04 09:30:00Z\""_ba << std::optional(utc(2025, 3, 4, 9, 30));
        QTest::newRow("basic form") << "\"20250304T093000Z\""_ba << std::optional(utc(2025, 3, 4, 9, 30));
        QTest::newRow("no seconds") << "\"2025-03-04T09:30Z\""_ba << std::optional(utc(2025, 3, 4, 9, 30));
        // The expected value is worked out with the machine's own zone, so the row holds wherever
        // it runs. On a machine three hours ahead of UTC it is 06:30 UTC.
        QTest::newRow("no zone is local time")
            << "\"2025-03-04T09:30:00\""_ba
            << std::optional(QDateTime(QDate(2025, 3, 4), QTime(9, 30), QTimeZone::systemTimeZone()).toUTC());
        QTest::newRow("date alone is local midnight")
            << "\"2025-03-04\""_ba
            << std::optional(QDateTime(QDate(2025, 3, 4), QTime(0, 0), QTimeZone::systemTimeZone()).toUTC());
        QTest::newRow("garbage") << "\"next Tuesday\""_ba << none;
        // A day that does not exist is refused and not carried over into March.
        QTest::newRow("no such day") << "\"2025-02-30T09:30:00Z\""_ba << none;
        QTest::newRow("empty") << "\"\""_ba << none;
        QTest::newRow("null") << "null"_ba << none;
        // The number is first turned into text and then read as a date in basic form, 2025-03-04,
        // at local midnight.
        QTest::newRow("a number")
            << "20250304"_ba
            << std::optional(QDateTime(QDate(2025, 3, 4), QTime(0, 0), QTimeZone::systemTimeZone()).toUTC());
    }

    void utcTimes()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QDateTime>, expected);
        const std::optional<QDateTime> read = ScheduledCall::_utc(valueOf(value));
        // Must come before the dereferences below: once it passes, read and expected are either
        // both set or both empty.
        QCOMPARE(read.has_value(), expected.has_value());
        if (read) {
            QCOMPARE(*read, *expected);
            // Comparing two QDateTime values only compares the instant, so a result in local time
            // would pass the line above. This one makes sure that it is really in UTC.
            QCOMPARE(read->timeSpec(), Qt::UTC);
        }
    }

    // The fallback handed in is 60, a value no readable row produces, so 60 in the column means
    // that the value was not accepted as a number.
    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "45"_ba << 45;
        QTest::newRow("numeric text") << "\"45\""_ba << 45;
        QTest::newRow("fraction truncated") << "45.9"_ba << 45;
        // Cutting toward zero gives -3, where rounding down would give -4.
        QTest::newRow("negative fraction toward zero") << "-3.7"_ba << -3;
        QTest::newRow("text") << "\"x\""_ba << 60;
        // Text has to be a whole number. Unlike the JSON number 45.9, "45.5" is not cut to 45 but
        // falls back.
        QTest::newRow("fraction as text") << "\"45.5\""_ba << 60;
        QTest::newRow("null") << "null"_ba << 60;
        // A flag is not counted as 1.
        QTest::newRow("flag") << "true"_ba << 60;
    }

    void wholeNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        QCOMPARE(ScheduledCall::_int(valueOf(value), 60), expected);
    }

    // Each state can come from its own flag or be worked out from the others. In the text, S, L
    // and E mark the states that are set and a dash one that is not.
    void scheduledCallStates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("states"); // started, live, ended
        QTest::newRow("nothing") << "{}"_ba << u"---"_s;
        // A start time without an end time makes the call both started and live, though neither
        // flag was sent.
        QTest::newRow("started time only") << R"({"startedUtc":"2025-03-04T09:30:00Z"})"_ba << u"SL-"_s;
        // It is the presence of a time that counts, not whether it can be read: "x" and "y" are no
        // times, yet the call is started and ended, and so not live.
        QTest::newRow("started and ended times") << R"({"startedUtc":"x","endedUtc":"y"})"_ba << u"S-E"_s;
        QTest::newRow("null times") << R"({"startedUtc":null,"endedUtc":null})"_ba << u"---"_s;
        // A live flag that was sent stands even next to an ended flag, and it does not make the
        // call started.
        QTest::newRow("live and ended flags") << R"({"isLive":true,"isEnded":true})"_ba << u"-LE"_s;
        // Only a real JSON true sets a flag; the text "true" and the number 1 do not.
        QTest::newRow("flags as text") << R"({"isStarted":"true","isLive":1})"_ba << u"---"_s;
        QTest::newRow("started flag") << R"({"isStarted":true})"_ba << u"SL-"_s;
    }

    void scheduledCallStates()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, states);
        const ScheduledCall c = ScheduledCall::fromJson(object(json));
        // The first part is made a QString so that each + appends a character. Between plain
        // char16_t values it would add up their codes.
        const QString read =
            QString(c.isStarted ? u'S' : u'-') + (c.isLive ? u'L' : u'-') + (c.isEnded ? u'E' : u'-');
        QCOMPARE(read, states);
    }

    void scheduledCallFields()
    {
        // Mixes the JSON types on purpose: the id and pin arrive as numbers but are kept as text,
        // while the duration arrives as text and becomes a number.
        const ScheduledCall full = ScheduledCall::fromJson(object(
            R"({"inviteId":7,"title":"Audit","pin":418203,"joinUrl":"o.example/j/K","lobbyEnabled":true,
                "scheduledStartUtc":"2025-03-04T09:30:00Z","durationMinutes":"45","timeZoneId":"Asia/Riyadh",
                "recipientCount":3.0,"agenda":"1. Scope","linkCode":"K"})"));
        QCOMPARE(full.inviteId, u"7"_s);
        QCOMPARE(full.pin, u"418203"_s);
        QVERIFY(full.lobbyEnabled);
        QCOMPARE(full.scheduledStartUtc, std::optional(utc(2025, 3, 4, 9, 30)));
        // The same instant shown in the machine's zone, which makes the comparison hold in every
        // time zone.
        QCOMPARE(full.localStart(), std::optional(utc(2025, 3, 4, 9, 30).toLocalTime()));
        QCOMPARE(full.durationMinutes, 45);
        QCOMPARE(full.timeZoneId, u"Asia/Riyadh"_s);
        QCOMPARE(full.recipientCount, 3);
        QCOMPARE(full.agenda, u"1. Scope"_s);

        // The defaults: a null zone becomes "UTC", a null count 0, and a missing duration 60. A
        // start that cannot be read leaves no value, and localStart then has none either.
        const ScheduledCall bare = ScheduledCall::fromJson(object(
            R"({"timeZoneId":null,"recipientCount":null,"scheduledStartUtc":"soon","lobbyEnabled":"true"})"));
        QCOMPARE(bare.timeZoneId, u"UTC"_s);
        QCOMPARE(bare.recipientCount, 0);
        QCOMPARE(bare.durationMinutes, 60);
        QVERIFY(!bare.scheduledStartUtc);
        QVERIFY(!bare.localStart());
        QVERIFY(!bare.lobbyEnabled);
        // The default zone replaces null but not an empty text, which is kept as sent.
        QCOMPARE(ScheduledCall::fromJson(object(R"({"timeZoneId":""})")).timeZoneId, u""_s);
    }

    void textFormsAndFlags()
    {
        // Numbers and flags are written out as text where text is wanted, and null becomes an
        // empty text.
        const CallInvite invite = CallInvite::fromJson(
            object(R"({"inviteId":12,"pin":4182.5,"title":true,"lobbyEnabled":"true","hostName":null})"));
        QCOMPARE(invite.inviteId, u"12"_s);
        QCOMPARE(invite.pin, u"4182.5"_s);
        QCOMPARE(invite.title, u"true"_s);
        QCOMPARE(invite.hostName, u""_s);
        QVERIFY(!invite.lobbyEnabled);
        // The counterpart to the check above: the same key with a real true is accepted, so it was
        // the text form that was refused.
        QVERIFY(CallInvite::fromJson(object(R"({"lobbyEnabled":true})")).lobbyEnabled);

        // Unlike ScheduledCall, this record keeps its times as the text that was sent. Even
        // "tomorrow" survives, and only null gives no value.
        const HostCall call = HostCall::fromJson(object(
            R"({"inviteId":"c1","createdOnUtc":"2025-03-04T09:30:00Z","startedUtc":null,"scheduledStartUtc":"tomorrow",
                "isLive":"true","isEnded":true,"isScheduled":1,"isExpired":false})"));
        QCOMPARE(call.createdOnUtc, std::optional(u"2025-03-04T09:30:00Z"_s));
        QCOMPARE(call.scheduledStartUtc, std::optional(u"tomorrow"_s));
        QVERIFY(!call.startedUtc);
        QVERIFY(!call.isLive);
        QVERIFY(call.isEnded);
        QVERIFY(!call.isScheduled);
        QVERIFY(!call.isExpired);
    }

    void pendingGuests_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read"); // ticket/name/status admitted?
        QTest::newRow("camelCase") << R"({"ticketId":"t1","displayName":"Lina","status":"admitted"})"_ba
                                   << u"t1/Lina/admitted yes"_s;
        QTest::newRow("PascalCase") << R"({"TicketId":"t2","DisplayName":"Omar","Status":"denied"})"_ba
                                    << u"t2/Omar/denied no"_s;
        // A null under the camelCase key counts as missing, so the PascalCase key is tried next.
        // The name is absent and stays empty, and a missing status becomes "pending".
        QTest::newRow("camelCase null falls to Pascal")
            << R"({"ticketId":null,"TicketId":"t3"})"_ba << u"t3//pending no"_s;
        // The status is kept as sent and compared exactly, so "Admitted" does not let a guest in.
        QTest::newRow("other case is not admitted") << R"({"status":"Admitted"})"_ba << u"//Admitted no"_s;
        QTest::newRow("number id") << R"({"ticketId":42})"_ba << u"42//pending no"_s;
    }

    void pendingGuests()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        const PendingGuest g = PendingGuest::fromJson(object(json));
        QCOMPARE(g.ticketId + u'/' + g.displayName + u'/' + g.status +
                     (g.isAdmitted() ? u" yes"_s : u" no"_s),
                 read);
    }

    // The shown name is the first that is not empty of name, address and kind. A missing kind
    // reads as "external", so there is still something to show for an empty object.
    void recipients_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("internal");
        QTest::newRow("name first") << R"({"kind":"internal","name":"Omar","email":"o@x.org"})"_ba
                                    << u"Omar"_s << true;
        QTest::newRow("then the address") << R"({"name":"","email":"l@x.org"})"_ba << u"l@x.org"_s << false;
        QTest::newRow("then the kind") << "{}"_ba << u"external"_s << false;
        // The kind is shown as sent but compared exactly, so "Internal" is not treated as
        // internal.
        QTest::newRow("kind in other case") << R"({"kind":"Internal"})"_ba << u"Internal"_s << false;
    }

    void recipients()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, display);
        QFETCH(bool, internal);
        const ScheduledRecipient r = ScheduledRecipient::fromJson(object(json));
        QCOMPARE(r.display(), display);
        QCOMPARE(r.isInternal(), internal);
    }

    void details()
    {
        // The call's own fields and the recipients sit side by side in one object. The entry "x"
        // is no object and is skipped, so r2 moves up to index 1 and the list has two entries.
        const std::optional<ScheduledCallDetails> d = ScheduledCallDetails::fromJson(
            object(R"({"inviteId":"sc-1","recipients":[{"id":"r1","kind":"internal"},"x",{"id":"r2"}]})"));
        QVERIFY(d);
        QCOMPARE(d->call.inviteId, u"sc-1"_s);
        QCOMPARE(d->recipients.size(), 2);
        QCOMPARE(d->recipients.at(1).id, u"r2"_s);
        // A null list is read as an empty one, but a value of another type, as in the check below,
        // makes the whole record unreadable.
        QCOMPARE(ScheduledCallDetails::fromJson(object(R"({"recipients":null})")).value().recipients.size(),
                 0);
        QVERIFY(!ScheduledCallDetails::fromJson(object(R"({"recipients":{"id":"r1"}})")));
    }

    // The JSON is compared byte for byte, so the order of the keys is part of the check: kind,
    // userId, email, name, lang. A QJsonObject would sort them and put email first.
    void inviteeJson_data()
    {
        QTest::addColumn<ScheduledInvitee>("invitee");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("member") << ScheduledInvitee{u"internal"_s, u"u7"_s, u"o@x.org"_s, u"Omar"_s,
                                                    std::nullopt}
                                << R"({"kind":"internal","userId":"u7","email":"o@x.org","name":"Omar"})"_ba;
        QTest::newRow("address with a language")
            << ScheduledInvitee{u"external"_s, std::nullopt, u"l@x.org"_s, u"l@x.org"_s, u"ar"_s}
            << R"({"kind":"external","email":"l@x.org","name":"l@x.org","lang":"ar"})"_ba;
        // An empty text is treated like no value: the key is left out and not written as "".
        QTest::newRow("empty user id and language left out")
            << ScheduledInvitee{u"external"_s, u""_s, u"l@x.org"_s, u"Lina"_s, u""_s}
            << R"({"kind":"external","email":"l@x.org","name":"Lina"})"_ba;
    }

    void inviteeJson()
    {
        QFETCH(ScheduledInvitee, invitee);
        QFETCH(QByteArray, json);
        QCOMPARE(invitee.toJson(), json);
    }

    void tickets_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("state");
        QTest::newRow("admitted with a token")
            << R"({"status":"admitted","token":"tk","url":"wss://m"})"_ba << u"admitted"_s;
        // The status alone does not admit a guest. Without a token that is not empty the ticket
        // still counts as waiting.
        QTest::newRow("admitted, empty token") << R"({"status":"admitted","token":""})"_ba << u"waiting"_s;
        QTest::newRow("admitted, no token") << R"({"status":"admitted"})"_ba << u"waiting"_s;
        QTest::newRow("Admitted in other case") << R"({"status":"Admitted","token":"tk"})"_ba << u"waiting"_s;
        QTest::newRow("denied") << R"({"status":"denied"})"_ba << u"denied"_s;
        QTest::newRow("scheduled") << R"({"status":"scheduled"})"_ba << u"scheduled"_s;
        // "waiting" is this test's own word for a ticket that is neither admitted, denied nor
        // scheduled.
        QTest::newRow("pending") << R"({"status":"pending"})"_ba << u"waiting"_s;
    }

    void tickets()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, state);
        const GuestTicket t = GuestTicket::fromJson(object(json));
        const QString read = t.admitted()    ? u"admitted"_s
                             : t.denied()    ? u"denied"_s
                             : t.scheduled() ? u"scheduled"_s
                                             : u"waiting"_s;
        QCOMPARE(read, state);
        // The chain above stops at the first state that holds and would hide a second one, so this
        // line checks that no two hold at once.
        QVERIFY(int(t.admitted()) + int(t.denied()) + int(t.scheduled()) <= 1);
    }

    void ticketFields()
    {
        // A missing token and a null room name both give no value. The two times use different
        // forms, 12:30 at +03:00 for 09:30 UTC and the basic form for 09:00 UTC, and must still
        // come out on the same clock.
        const GuestTicket t = GuestTicket::fromJson(object(
            R"({"status":"scheduled","ticketId":17,"roomName":null,"displayName":"Lina",
                "startsAtUtc":"2025-03-04T12:30:00+03:00","serverNowUtc":"20250304T090000Z"})"));
        QCOMPARE(t.ticketId, u"17"_s);
        QVERIFY(!t.token);
        QVERIFY(!t.roomName);
        QCOMPARE(t.displayName, std::optional(u"Lina"_s));
        QCOMPARE(t.startsAtUtc, std::optional(utc(2025, 3, 4, 9, 30)));
        QCOMPARE(t.serverNowUtc, std::optional(utc(2025, 3, 4, 9, 0)));
    }
};

QTEST_GUILESS_MAIN(GuestRecordsTest)
#include "tst_guest_records.moc"
