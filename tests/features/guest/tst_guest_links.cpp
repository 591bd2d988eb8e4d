#include "core/platform/app_links.h"
#include "core/util/meeting_link.h"
#include "features/guest/guest_call_link.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(GuestCallLink)

// The link forms the program opens from outside: meeting links, guest-call links, and the gate in
// front of both.
class GuestLinksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void meetingIdFromLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("host meeting") << u"quorvel://meeting/42"_s << std::optional(u"42"_s);
        QTest::newRow("host m, upper case") << u"quorvel://M/abc"_s << std::optional(u"abc"_s);
        QTest::newRow("web path /m/")
            << u"http://127.0.0.1:5185/m/brd-2026-12"_s << std::optional(u"brd-2026-12"_s);
        QTest::newRow("deeper path, any case")
            << u"https://org.example/portal/M/ab12"_s << std::optional(u"ab12"_s);
        QTest::newRow("empty segments dropped")
            << u"https://org.example//meeting//7/"_s << std::optional(u"7"_s);
        QTest::newRow("first marker wins") << u"https://org.example/m/one/m/two"_s << std::optional(u"one"_s);
        QTest::newRow("encoded slash stays in the id")
            << u"https://org.example/m/a%2Fb"_s << std::optional(u"a/b"_s);
        QTest::newRow("blank id") << u"https://org.example/m/%20%20"_s << none;
        QTest::newRow("only segment is the marker") << u"https://org.example/meeting"_s << none;
        QTest::newRow("host m without path") << u"quorvel://m"_s << none;
        QTest::newRow("unrelated path") << u"https://org.example/docs/42"_s << none;
    }

    void meetingIdFromLink()
    {
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(parseMeetingIdFromLink(QUrl(link)), expected);
    }

    void buildMeetingLinkTrims_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two trailing slashes, blanks around the id")
            << u" https://org.example// "_s << u"  42 "_s << u"https://org.example/m/42"_s;
        QTest::newRow("plain") << u"http://127.0.0.1:5185"_s << u"brd-2026-12"_s
                               << u"http://127.0.0.1:5185/m/brd-2026-12"_s;
    }

    void buildMeetingLinkTrims()
    {
        QFETCH(QString, server);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        const QString link = buildMeetingLink(server, id);
        QCOMPARE(link, expected);
        // What one writes, the other reads back.
        QCOMPARE(parseMeetingIdFromLink(QUrl(link)), std::optional(id.trimmed()));
    }

    void guestCallLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("isCall");
        QTest::addColumn<GuestCallLink>("expected");
        QTest::newRow("host join, short keys")
            << u"quorvel://join?c=AB12&s=https://org.example&t=Board%20prep&h=Amira"_s << true
            << GuestCallLink{u"AB12"_s, u"https://org.example"_s, u"Board prep"_s, u"Amira"_s};
        QTest::newRow("host call, long keys, first non-blank wins")
            << u"quorvel://call?code=%20&c=%20Z9%20&server=&api=https://a.example&title=T&by=Omar"_s << true
            << GuestCallLink{u"Z9"_s, u"https://a.example"_s, u"T"_s, u"Omar"_s};
        QTest::newRow("host join without code")
            << u"quorvel://join?s=https://org.example"_s << false << GuestCallLink{};
        QTest::newRow("host j, code from the path")
            << u"quorvel://j/QX7?t=Audit"_s << true << GuestCallLink{u"QX7"_s, {}, u"Audit"_s, {}};
        QTest::newRow("host j, code key wins")
            << u"quorvel://j/QX7?code=K1"_s << true << GuestCallLink{u"K1"_s, {}, {}, {}};
        QTest::newRow("host j without path") << u"quorvel://j"_s << false << GuestCallLink{};
        QTest::newRow("web /j/ path, server is the origin with its port")
            << u"http://127.0.0.1:5185/j/HOST-42"_s << true
            << GuestCallLink{u"HOST-42"_s, u"http://127.0.0.1:5185"_s, {}, {}};
        QTest::newRow("web /J/ path, default port left out")
            << u"https://org.example:443/J/abc?h=Lina"_s << true
            << GuestCallLink{u"abc"_s, u"https://org.example"_s, {}, u"Lina"_s};
        QTest::newRow("web /j/ path, server key wins")
            << u"https://org.example/j/abc?s=https://b.example"_s << true
            << GuestCallLink{u"abc"_s, u"https://b.example"_s, {}, {}};
        QTest::newRow("web /j/ with blank code")
            << u"https://org.example/j/%20"_s << false << GuestCallLink{};
        QTest::newRow("j not first") << u"https://org.example/x/j/abc"_s << false << GuestCallLink{};
        QTest::newRow("meeting link") << u"https://org.example/m/42"_s << false << GuestCallLink{};
    }

    void guestCallLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, isCall);
        QFETCH(GuestCallLink, expected);
        const std::optional<GuestCallLink> found = parseGuestCallLink(QUrl(link));
        QCOMPARE(found.has_value(), isCall);
        if (found) {
            QCOMPARE(found->code, expected.code);
            QCOMPARE(found->server, expected.server);
            QCOMPARE(found->title, expected.title);
            QCOMPARE(found->host, expected.host);
        }
    }

    void onlyProgramAndWebLinksPass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("program scheme") << u"quorvel://m/42"_s << true;
        QTest::newRow("web") << u" https://org.example/m/42 "_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("other scheme") << u"javascript://x/alert(1)"_s << false;
        QTest::newRow("an option") << u"--platform=offscreen"_s << false;
        QTest::newRow("a path") << u"/home/amira/m/42"_s << false;
        QTest::newRow("no host") << u"quorvel:m/42"_s << false;
        QTest::newRow("malformed") << u"https://org example/m/42"_s << false;
        QTest::newRow("overlong") << u"https://org.example/m/"_s + QString(3000, u'a') << false;
    }

    void onlyProgramAndWebLinksPass()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(acceptedAppLink(text).has_value(), accepted);
    }
};

QTEST_GUILESS_MAIN(GuestLinksTest)
#include "tst_guest_links.moc"
