/*
 * Runs tables of sample links and typed addresses through the program's link functions and
 * compares what comes back. Qt Test calls each slot ending in _data first to fill a table, then
 * runs the slot of the same name once per row, where QFETCH picks the values by column name. The
 * functions under test answer with an optional, so a refused input shows up as an empty result and
 * not as an error. The exception is buildMeetingLink, which returns plain text that is then fed
 * back to the parser. Rows share no state and can be added or moved freely.
 */
#include "core/platform/app_links.h"
#include "core/util/meeting_link.h"
#include "features/guest/guest_call_link.h"
#include "features/guest/guest_server_address.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// addColumn and QFETCH move values through Qt's metatype system, which needs these declarations
// for types it does not know itself. They have to stand at global scope, before the first slot
// that uses the types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(GuestCallLink)

// The link forms the program opens from outside: meeting links, guest-call links, and the gate in
// front of both.
class GuestLinksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An id is found in two ways: the host itself is the marker and the id comes from the path, or
    // a path segment is the marker and the id is the segment after it.
    void meetingIdFromLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("host meeting") << u"quorvel://meeting/42"_s << std::optional(u"42"_s);
        // QUrl turns the host to lower case while parsing, so M arrives as m; the path keeps its
        // case.
        QTest::newRow("host m, upper case") << u"quorvel://M/abc"_s << std::optional(u"abc"_s);
        QTest::newRow("web path /m/")
            << u"http://127.0.0.1:5185/m/brd-2026-12"_s << std::optional(u"brd-2026-12"_s);
        // Here the marker sits behind another segment and is in capitals. QUrl does not fold the
        // path, so the parser has to ignore case itself.
        QTest::newRow("deeper path, any case")
            << u"https://org.example/portal/M/ab12"_s << std::optional(u"ab12"_s);
        // Splitting at the slashes gives "", "", "meeting", "", "7", "". With the empty parts left
        // in, the segment after the marker would be blank and the 7 would be missed.
        QTest::newRow("empty segments dropped")
            << u"https://org.example//meeting//7/"_s << std::optional(u"7"_s);
        QTest::newRow("first marker wins") << u"https://org.example/m/one/m/two"_s << std::optional(u"one"_s);
        // The path must be split while still encoded and the id decoded afterwards. Decoded first,
        // a%2Fb would fall into two segments and the id would be cut to "a".
        QTest::newRow("encoded slash stays in the id")
            << u"https://org.example/m/a%2Fb"_s << std::optional(u"a/b"_s);
        // The segment exists but decodes to two spaces, so the blank check has to come after
        // decoding.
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
        // The blank after the slashes has to go before the slashes do, or it would shield them and
        // the link would contain "//" before m.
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

    // The column isCall says whether a result is due at all. Where it is false, the empty
    // GuestCallLink only fills the column and is not compared.
    void guestCallLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("isCall");
        QTest::addColumn<GuestCallLink>("expected");
        QTest::newRow("host join, short keys")
            << u"quorvel://join?c=AB12&s=https://org.example&t=Board%20prep&h=Amira"_s << true
            << GuestCallLink{u"AB12"_s, u"https://org.example"_s, u"Board prep"_s, u"Amira"_s};
        // A blank value counts as missing, so code=%20 gives way to c, whose value is trimmed to
        // Z9, and the empty server gives way to api.
        QTest::newRow("host call, long keys, first non-blank wins")
            << u"quorvel://call?code=%20&c=%20Z9%20&server=&api=https://a.example&title=T&by=Omar"_s << true
            << GuestCallLink{u"Z9"_s, u"https://a.example"_s, u"T"_s, u"Omar"_s};
        QTest::newRow("host join without code")
            << u"quorvel://join?s=https://org.example"_s << false << GuestCallLink{};
        // The host j may take its code from the path, which join and call are not shown to do. The
        // server stays empty, because the host of an app link is a command and no address.
        QTest::newRow("host j, code from the path")
            << u"quorvel://j/QX7?t=Audit"_s << true << GuestCallLink{u"QX7"_s, {}, u"Audit"_s, {}};
        QTest::newRow("host j, code key wins")
            << u"quorvel://j/QX7?code=K1"_s << true << GuestCallLink{u"K1"_s, {}, {}, {}};
        QTest::newRow("host j without path") << u"quorvel://j"_s << false << GuestCallLink{};
        QTest::newRow("web /j/ path, server is the origin with its port")
            << u"http://127.0.0.1:5185/j/HOST-42"_s << true
            << GuestCallLink{u"HOST-42"_s, u"http://127.0.0.1:5185"_s, {}, {}};
        // 443 is the default port of https, so naming it must give the same server text as leaving
        // it out.
        QTest::newRow("web /J/ path, default port left out")
            << u"https://org.example:443/J/abc?h=Lina"_s << true
            << GuestCallLink{u"abc"_s, u"https://org.example"_s, {}, u"Lina"_s};
        QTest::newRow("web /j/ path, server key wins")
            << u"https://org.example/j/abc?s=https://b.example"_s << true
            << GuestCallLink{u"abc"_s, u"https://b.example"_s, {}, {}};
        QTest::newRow("web /j/ with blank code")
            << u"https://org.example/j/%20"_s << false << GuestCallLink{};
        QTest::newRow("j not first") << u"https://org.example/x/j/abc"_s << true
                                     << GuestCallLink{u"abc"_s, u"https://org.example"_s, {}, {}};
        QTest::newRow("meeting link") << u"https://org.example/m/42"_s << false << GuestCallLink{};

        // The forms a server hands out and the app registers.
        QTest::newRow("web link, server is the origin")
            << u"https://org.example/j/K1"_s << true
            << GuestCallLink{u"K1"_s, u"https://org.example"_s, {}, {}};
        QTest::newRow("web link, own port, J deeper, title and by")
            << u"https://org.example:8443/app/J/K1?t=Board%20call&by=Chair"_s << true
            << GuestCallLink{u"K1"_s, u"https://org.example:8443"_s, u"Board call"_s, u"Chair"_s};
        // On a web link the query alone does not make a call: a j segment with a code after it is
        // required, or ordinary pages with a c parameter would be taken for calls.
        QTest::newRow("web link without a j segment, code in the query")
            << u"https://org.example/?c=K1"_s << false << GuestCallLink{};
        QTest::newRow("blank query code, code from the path")
            << u"https://org.example/j/K2?c=%20%20"_s << true
            << GuestCallLink{u"K2"_s, u"https://org.example"_s, {}, {}};
        QTest::newRow("path ends in j") << u"https://org.example/x/j"_s << false << GuestCallLink{};
        // The code is just the segment after j; what follows it, here y, is ignored.
        QTest::newRow("j in the middle") << u"https://org.example/x/j/K3/y"_s << true
                                         << GuestCallLink{u"K3"_s, u"https://org.example"_s, {}, {}};
        // The search ends at the first j. Its code is blank, so the link is refused even though K4
        // follows a second one.
        QTest::newRow("first j decides, blank code after it")
            << u"https://org.example/j/%20/j/K4"_s << false << GuestCallLink{};
        QTest::newRow("http on port 80 drops the port")
            << u"http://org.example:80/j/K5"_s << true
            << GuestCallLink{u"K5"_s, u"http://org.example"_s, {}, {}};
        // Whether a port is the default depends on the scheme: 80 is dropped for http in the row
        // above but must stay for https, or the server would be reached on 443.
        QTest::newRow("https on port 80 keeps it")
            << u"https://org.example:80/j/K5"_s << true
            << GuestCallLink{u"K5"_s, u"https://org.example:80"_s, {}, {}};
        QTest::newRow("host CALL in capitals")
            << u"quorvel://CALL?c=K6"_s << true << GuestCallLink{u"K6"_s, {}, {}, {}};
        // Plus signs must become spaces before percent decoding. In the other order A%2BB would
        // first turn into A+B and then into "A B".
        QTest::newRow("plus is a space, %2B a plus") << u"quorvel://join?c=K7&t=Board+call&h=A%2BB"_s << true
                                                     << GuestCallLink{u"K7"_s, {}, u"Board call"_s, u"A+B"_s};
        QTest::newRow("server without a scheme is kept as given")
            << u"quorvel://join?c=K8&s=org.example"_s << true
            << GuestCallLink{u"K8"_s, u"org.example"_s, {}, {}};

        // Links come from outside: only the app's own and web links, and only web servers.
        QTest::newRow("file scheme, host join") << u"file://join?c=x"_s << false << GuestCallLink{};
        QTest::newRow("file scheme, j path") << u"file:///j/K1"_s << false << GuestCallLink{};
        QTest::newRow("javascript scheme") << u"javascript://j/K1"_s << false << GuestCallLink{};
        QTest::newRow("data scheme") << u"data:text/html,j/K1"_s << false << GuestCallLink{};
        QTest::newRow("app link of another host") << u"quorvel://evil/x"_s << false << GuestCallLink{};
        // A j segment in the path counts for web links only. An app link has to name one of the
        // known hosts.
        QTest::newRow("app link of another host with j")
            << u"quorvel://evil/j/K1"_s << false << GuestCallLink{};
        // The reverse also holds: on a web link, join is just a server's name and not a command.
        QTest::newRow("web link with host join") << u"https://join?c=K1"_s << false << GuestCallLink{};
        // An unusable server does not spoil the link. The call is still found, with an empty
        // server, or with the link's own origin where it is a web link, as in the next row.
        QTest::newRow("ftp server counts as absent")
            << u"quorvel://join?c=K1&s=ftp://x"_s << true << GuestCallLink{u"K1"_s, {}, {}, {}};
        QTest::newRow("server with user info counts as absent")
            << u"https://org.example/j/K1?s=https://u:p@x.example"_s << true
            << GuestCallLink{u"K1"_s, u"https://org.example"_s, {}, {}};
        QTest::newRow("javascript server counts as absent")
            << u"quorvel://j/K1?s=javascript:alert(1)"_s << true << GuestCallLink{u"K1"_s, {}, {}, {}};
    }

    void guestCallLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, isCall);
        QFETCH(GuestCallLink, expected);
        const std::optional<GuestCallLink> found = parseGuestCallLink(QUrl(link));
        // QCOMPARE leaves the slot on failure, so past this line found is set exactly when a call
        // was expected. The fields are then compared one by one, which lets a failure name the
        // field.
        QCOMPARE(found.has_value(), isCall);
        if (found) {
            QCOMPARE(found->code, expected.code);
            QCOMPARE(found->server, expected.server);
            QCOMPARE(found->title, expected.title);
            QCOMPARE(found->host, expected.host);
        }
    }

    void guestServerAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("bare host") << u" org.example/ "_s << std::optional(u"https://org.example"_s);
        QTest::newRow("http kept, slashes dropped")
            << u"http://127.0.0.1:5185//"_s << std::optional(u"http://127.0.0.1:5185"_s);
        QTest::newRow("path kept") << u"https://org.example/api/"_s
                                   << std::optional(u"https://org.example/api"_s);
        QTest::newRow("other scheme") << u"ftp://x"_s << none;
        QTest::newRow("user info") << u"https://u:p@x.example"_s << none;
        QTest::newRow("user info without a scheme") << u"amira@evil.example"_s << none;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << none;
        QTest::newRow("blank") << u"   "_s << none;
        QTest::newRow("space in the host") << u"org example"_s << none;
    }

    void guestServerAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(guestServerAddress(typed), expected);
    }

    // The gate takes raw text, such as a command-line argument, and looks at its form only.
    // Passing it does not mean that the link names a meeting or a call.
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
        // Without the two slashes QUrl puts m/42 into the path and leaves the host empty.
        QTest::newRow("no host") << u"quorvel:m/42"_s << false;
        QTest::newRow("malformed") << u"https://org example/m/42"_s << false;
        // The text is 22 + 3000 = 3022 characters long and otherwise well formed, so only its
        // length can refuse it. The exact limit is not fixed by this row.
        QTest::newRow("overlong") << u"https://org.example/m/"_s + QString(3000, u'a') << false;
    }

    void onlyProgramAndWebLinksPass()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(acceptedAppLink(text).has_value(), accepted);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(GuestLinksTest)
#include "tst_guest_links.moc"
