/*
 * Checks the lines that diag() writes to the process-wide DiagLog, and the masking that keeps
 * secrets out of them. The log cases write through diag() and read back through lines(), dump()
 * and the change count, while the masking tables call maskSecrets() directly. Before each case
 * init() empties the log and installs a manual clock standing at 14:03:07.052, so expected lines
 * can be spelled out in full. The change count runs on from case to case, so the tests compare
 * differences and not absolute values.
 */
#include "core/diag/diag_log.h"
#include "core/diag/secret_mask.h"
#include "core/util/address_sanitizer.h"
#include "core/util/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

class DiagLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so a row never
    // sees the lines of the row before it.
    void init()
    {
        DiagLog::instance().clear();
        // The assignment destroys the clock of the previous case, which cleanup() has already
        // detached from the log. The small seconds and milliseconds make zero padding visible: 7 s
        // and 52 ms print as 07.052.
        _clock =
            std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 2), QTime(14, 3, 7, 52), Qt::LocalTime));
        // The log gets a bare pointer while _clock keeps the ownership, so the clock has to
        // outlive its use by the log.
        DiagLog::instance().setClock(_clock.get());
    }
    // Runs after a failed case too. It also drops the pointers to the stack clocks of lineFormat()
    // and timeComesFromTheClockInLocalTime(), which are gone by then, so nothing may log between
    // the end of those functions and this call.
    void cleanup() { DiagLog::instance().setClock(nullptr); }

    void lineFormat_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with detail") << QTime(14, 3, 7, 52) << u"audio"_s << u"join.ok"_s << u"meeting=42"_s
                                     << u"14:03:07.052  [audio]  join.ok  meeting=42"_s;
        // An empty detail takes its separator with it: the line ends with the event, without two
        // trailing blanks.
        QTest::newRow("empty detail ends after the event")
            << QTime(9, 0, 0, 5) << u"tray"_s << u"hide-on-close"_s << QString()
            << u"09:00:00.005  [tray]  hide-on-close"_s;
        QTest::newRow("midnight, 24-hour clock") << QTime(0, 0, 0, 0) << u"idle"_s << u"tick"_s << u"s=1"_s
                                                 << u"00:00:00.000  [idle]  tick  s=1"_s;
        QTest::newRow("afternoon is not 12-hour")
            << QTime(23, 59, 59, 999) << u"http"_s << u">> GET /api/x"_s << u"?a=1"_s
            << u"23:59:59.999  [http]  >> GET /api/x  ?a=1"_s;
    }
    void lineFormat()
    {
        QFETCH(QTime, time);
        QFETCH(QString, tag);
        QFETCH(QString, event);
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        // Replaces the clock from init() for this row. The date does not matter, since a line
        // holds the time of day alone.
        ManualClock clock(QDateTime(QDate(2024, 5, 2), time, Qt::LocalTime));
        DiagLog::instance().setClock(&clock);
        diag(tag, event, detail);
        // Comparing the whole list also proves that one call writes exactly one line.
        QCOMPARE(DiagLog::instance().lines(), QStringList{expected});
    }

    void wallClockLineHasTheFormat()
    {
        // Without a clock of its own the log uses the wall clock, so the test can match the shape
        // of the line but not its digits.
        DiagLog::instance().setClock(nullptr);
        diag(u"cache"_s, u"save"_s, u"/api/meetings"_s);
        // value(0) gives an empty string for an empty log, so a lost line shows up as a failed
        // match and not as an access out of range.
        const QString line = DiagLog::instance().lines().value(0);
        QVERIFY2(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  \\[cache\\]  save  /api/meetings$"_s)
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
    }

    // Writes one line more than the log holds: of 1 to 2001 the first is dropped, which leaves 2
    // to 2001.
    void keepsTheNewest2000Lines()
    {
        DiagLog& log = DiagLog::instance();
        // clear() raises the count instead of resetting it, so it is not zero here.
        const qint64 before = log.changeCount();
        QSignalSpy spy(&log, &DiagLog::changed);
        for (int i = 1; i <= 2001; ++i)
            diag(u"t"_s, u"e"_s, QString::number(i));
        QCOMPARE(log.size(), 2000);
        QCOMPARE(log.lines().first(), u"14:03:07.052  [t]  e  2"_s);
        QCOMPARE(log.lines().last(), u"14:03:07.052  [t]  e  2001"_s);
        // Dropping the oldest line is no change of its own: the last call both adds and drops, yet
        // 2001 calls give 2001 changes and 2001 signals.
        QCOMPARE(log.changeCount() - before, 2001);
        QCOMPARE(spy.count(), 2001);
        // The signal carries the count that includes its own change, so the last one agrees with
        // the log.
        QCOMPARE(spy.last().at(0).toLongLong(), log.changeCount());
    }

    void newestFirstIsACopyInReverse()
    {
        for (int i = 1; i <= 3; ++i)
            diag(u"t"_s, u"e"_s, QString::number(i));
        const QStringList newest = DiagLog::instance().linesNewestFirst();
        // Written after the list was taken: the list must still hold three lines while the log
        // holds four.
        diag(u"t"_s, u"e"_s, u"4"_s);
        // The parentheses around the list keep its commas from being read as further macro
        // arguments.
        QCOMPARE(newest, (QStringList{u"14:03:07.052  [t]  e  3"_s, u"14:03:07.052  [t]  e  2"_s,
                                      u"14:03:07.052  [t]  e  1"_s}));
        QCOMPARE(DiagLog::instance().size(), 4);
    }

    void dumpJoinsWithoutTrailingLineFeed()
    {
        // A null and an empty QString compare equal, so either is accepted for the empty log.
        QCOMPARE(DiagLog::instance().dump(), QString());
        diag(u"a"_s, u"one"_s);
        QCOMPARE(DiagLog::instance().dump(), u"14:03:07.052  [a]  one"_s);
        diag(u"b"_s, u"two"_s, u"x"_s);
        QCOMPARE(DiagLog::instance().dump(), u"14:03:07.052  [a]  one\n14:03:07.052  [b]  two  x"_s);
    }

    // init() has already emptied the log, so this clear() removes nothing and must still count as
    // one change.
    void clearOnEmptyLogStillCounts()
    {
        const qint64 before = DiagLog::instance().changeCount();
        DiagLog::instance().clear();
        QCOMPARE(DiagLog::instance().changeCount(), before + 1);
        QCOMPARE(DiagLog::instance().size(), 0);
    }

    // Callers pass raw text and rely on the log for the masking.
    void secretsAreMaskedInTheLog()
    {
        diag(u"http"_s, u">> GET /hubs/chat"_s, u"?id=abc&access_token=eyJhbGciOi.eyJzdWIi.c2ln"_s);
        diag(u"http"_s, u"headers"_s, u"Authorization: Bearer s3cr3t-Token"_s);
        const QString dump = DiagLog::instance().dump();
        // Looks for fragments, so a half-masked secret fails as well: eyJ begins both the header
        // and the payload of the token.
        QVERIFY2(!dump.contains(u"eyJ"_s) && !dump.contains(u"s3cr3t"_s), qPrintable(dump));
        QVERIFY2(dump.contains(u"?id=abc&access_token=***"_s), qPrintable(dump));
        QVERIFY2(dump.contains(u"Authorization: Bearer ***"_s), qPrintable(dump));
    }

    // The test feeds the expected text back in as well, so a new row needs an expected text that
    // masking leaves alone. Keys, quotes and schemes stay readable, and *** takes the place of the
    // value.
    void maskSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query token") << u"?id=1&access_token=abc.def&x=2"_s
                                     << u"?id=1&access_token=***&x=2"_s;
        QTest::newRow("camel token") << u"accessToken=zzz refreshToken: yyy"_s
                                     << u"accessToken=*** refreshToken: ***"_s;
        // The escaped quote inside the value does not end it. Stopping there would leave the rest
        // of the password in the log.
        QTest::newRow("json password") << u"{\"userName\":\"ann\",\"password\":\"p\\\"w d\"}"_s
                                       << u"{\"userName\":\"ann\",\"password\":\"***\"}"_s;
        QTest::newRow("proxy password key")
            << u"proxy_pass=hunter2 proxy_user=bob"_s << u"proxy_pass=*** proxy_user=bob"_s;
        QTest::newRow("biometric password key")
            << u"bio_login_pass: 'secret'"_s << u"bio_login_pass: '***'"_s;
        // The scheme stays for diagnosis, and just the credential after it is masked.
        QTest::newRow("authorization basic")
            << u"authorization=Basic dXNlcjpwdw=="_s << u"authorization=Basic ***"_s;
        QTest::newRow("authorization json")
            << u"\"Authorization\": \"Bearer abc\""_s << u"\"Authorization\": \"Bearer ***\""_s;
        QTest::newRow("authorization without scheme")
            << u"Authorization: abc123"_s << u"Authorization: ***"_s;
        QTest::newRow("bare bearer") << u"sent Bearer abc-123_x= to hub"_s << u"sent Bearer *** to hub"_s;
        // No key announces this token, so its shape alone has to give it away.
        QTest::newRow("lone jwt") << u"tok eyJhbGc.eyJzdWI.sig end"_s << u"tok *** end"_s;
        QTest::newRow("api key") << u"apiKey=k1 api_key=k2"_s << u"apiKey=*** api_key=***"_s;
        QTest::newRow("private key") << u"PrivateKey: k3, private_key=k4"_s
                                     << u"PrivateKey: ***, private_key=***"_s;
        QTest::newRow("api key, the only hint of the line")
            << u"{\"APIKEY\":\"k5\"}"_s << u"{\"APIKEY\":\"***\"}"_s;
        // U+017F is equal to s when case is ignored, so the key still counts as password. The
        // output keeps the key as it was written.
        QTest::newRow("long s spells a secret")
            << u"pa\u017f\u017fword=hunter2"_s << u"pa\u017f\u017fword=***"_s;
        // U+212A is equal to k when case is ignored. replace() minds the case here, so it swaps
        // the K of the key and leaves the k of the value k6.
        QTest::newRow("Kelvin sign spells a key")
            << u"apiKey=k6"_s.replace(u'K', u'\u212a') << u"api\u212aey=***"_s;
        // The secret word has to stand as a word at the end of a key: bypass and compass merely
        // contain pass, tokenLifetimeSeconds merely begins with token, and the token in the list
        // is a value.
        QTest::newRow("words that only look alike")
            << u"bypass=1 compass=n keys=[token,user] tokenLifetimeSeconds=30"_s
            << u"bypass=1 compass=n keys=[token,user] tokenLifetimeSeconds=30"_s;
        QTest::newRow("ordinary text")
            << u"status=200 12ms keys=[id,title]"_s << u"status=200 12ms keys=[id,title]"_s;
        // Unlike Bearer, the word Basic masks nothing by itself; it needs an authorization key
        // before it.
        QTest::newRow("basic is an ordinary word")
            << u"basic settings loaded"_s << u"basic settings loaded"_s;
        QTest::newRow("already masked stays") << u"token=*** Bearer ***"_s << u"token=*** Bearer ***"_s;
        // Values masked whole, as their syntax delimits them.
        QTest::newRow("bearer twice") << u"Bearer Bearer x9"_s << u"Bearer Bearer ***"_s;
        // The whole word after Bearer is the credential, even if it looks like a key with a value,
        // so the key name disappears too.
        QTest::newRow("bearer before a pair") << u"Bearer password=abc"_s << u"Bearer ***"_s;
        QTest::newRow("authorization bearer twice")
            << u"Authorization: Bearer Bearer x9"_s << u"Authorization: Bearer Bearer ***"_s;
        // The bracket inside the string "b]" does not close the list. A masked list is replaced
        // with its brackets, so the mask stands there without quotes.
        QTest::newRow("json array value") << u"{\"password\":[\"a\",\"b]\"],\"user\":\"ann\"}"_s
                                          << u"{\"password\":***,\"user\":\"ann\"}"_s;
        QTest::newRow("json list of tokens")
            << u"\"tokens\": [{\"t\": \"x\"}, \"y\"] next"_s << u"\"tokens\": *** next"_s;
        // Nested braces are paired: the value ends at the second closing brace and n stays
        // readable.
        QTest::newRow("json object value")
            << u"{\"secret\":{\"k\":{\"v\":1}},\"n\":2}"_s << u"{\"secret\":***,\"n\":2}"_s;
        QTest::newRow("json number value") << u"{\"pwd\":123456,\"n\":2}"_s << u"{\"pwd\":***,\"n\":2}"_s;
        // A key that is not secret must not swallow its value unread, since a secret pair may
        // start inside it.
        QTest::newRow("rejected key before a secret")
            << u"bypass=password=hunter2"_s << u"bypass=password=***"_s;
        QTest::newRow("secret inside an ordinary value")
            << u"q=token=abc&page=2"_s << u"q=token=***&page=2"_s;
        // An unquoted value may contain blanks, so a blank does not end the mask.
        QTest::newRow("value with a blank") << u"password=Demo 2026"_s << u"password=***"_s;
        // A comma ends the value when a key follows it. The comma before 2026 therefore belongs to
        // the password, and the one before user: does not.
        QTest::newRow("value with a comma, then a key")
            << u"password: Demo, 2026, user: bob"_s << u"password: ***, user: bob"_s;
        QTest::newRow("value ends at its query item") << u"?password=a%20b&x=1"_s << u"?password=***&x=1"_s;
        QTest::newRow("value ends at its line") << u"token=a b\nnext line"_s << u"token=***\nnext line"_s;
        QTest::newRow("value up to a quoted key")
            << u"\"detail\":\"password=abc\",\"code\":4"_s << u"\"detail\":\"password=***\",\"code\":4"_s;
        // With no closing quote the mask runs to the end of the text.
        QTest::newRow("unterminated quoted value") << u"token=\"abc def"_s << u"token=\"***"_s;
        QTest::newRow("jwt glued to a word") << u"x=AeyJa.eyJb.c end"_s << u"x=A*** end"_s;
        // The key itself has the shape of a token, so both sides of the equals sign are masked.
        QTest::newRow("jwt in a secret key") << u"eyJa.b_token=x"_s << u"***=***"_s;
        // A word that will be masked does not end the value before it, as its mask would not.
        QTest::newRow("jwt-shaped key after an empty value") << u"pass:;eyJa.a:"_s << u"pass:***"_s;
        QTest::newRow("bearer word after an empty value")
            << u"Bearertoken =,Bearer = apikey"_s << u"Bearertoken =***"_s;
        // What follows the closing bracket still belongs to the value, up to the comma before the
        // next key.
        QTest::newRow("list value, then more of it")
            << u"pass=[1] more, user=bob"_s << u"pass=***, user=bob"_s;
        QTest::newRow("json list value, then more of it")
            << u"{\"pass\":[1]x, \"n\":2}"_s << u"{\"pass\":***, \"n\":2}"_s;
        // A value counts as masked already when *** is all of it; here abc would stay readable
        // otherwise.
        QTest::newRow("mask look-alike with more after it") << u"pass=***abc"_s << u"pass=***"_s;
        // A bearer credential is masked whole, whatever its characters.
        QTest::newRow("bearer before a letter no token holds")
            << u"sent Bearer \u00e9abc to hub"_s << u"sent Bearer *** to hub"_s;
        QTest::newRow("letter no token holds inside a bearer token")
            << u"Bearer ab\u00e9cd next"_s << u"Bearer *** next"_s;
        QTest::newRow("bearer before a quoted token")
            << u"Bearer \"q1w2\" next"_s << u"Bearer \"***\" next"_s;
        QTest::newRow("quote inside a bearer token") << u"Bearer ab\"cd next"_s << u"Bearer *** next"_s;
        // This quote is followed by a comma of the JSON text, so it closes the token, unlike the
        // quote inside ab"cd above.
        QTest::newRow("bearer token closed by its json text")
            << u"{\"h\":\"Bearer k1\",\"n\":1}"_s << u"{\"h\":\"Bearer ***\",\"n\":1}"_s;
        QTest::newRow("authorization credential after its scheme, quoted")
            << u"Authorization:Bearer \"h:"_s << u"Authorization:Bearer \"***"_s;
        QTest::newRow("authorization credential with a quote inside")
            << u"Authorization: Bearer abc\"def: x"_s << u"Authorization: Bearer *** x"_s;
        QTest::newRow("authorization key glued to a token")
            << u"eyJJ.Authorization:Bearer \"h:"_s << u"***:Bearer \"***"_s;
        // The token shape ends right before Bearer, so that word still introduces a credential of
        // its own.
        QTest::newRow("jwt glued before bearer") << u"x eyJa.b-Bearer tok end"_s << u"x ***Bearer *** end"_s;
        // Either half of a surrogate pair is invalid UTF-16 when it stands alone. Such a unit
        // comes out as the replacement character, and the text after it must still be masked.
        const QString high(QChar(0xd800));
        const QString low(QChar(0xdc00));
        const QString emoji = u"\U0001F600"_s;
        const QString replacement(QChar::ReplacementCharacter);
        QTest::newRow("lone surrogate keeps masking on")
            << high + u" password=hunter2, token: abc"_s << replacement + u" password=***, token: ***"_s;
        // Just the stray half is replaced; the emoji after it is a complete pair and stays whole.
        QTest::newRow("low surrogate first")
            << low + emoji + u" token=t"_s << replacement + emoji + u" token=***"_s;
        // Here the stray half is part of the credential, so the mask covers it and no replacement
        // character appears.
        QTest::newRow("bearer before a lone surrogate")
            << u"Bearer "_s + high + u"abc next"_s << u"Bearer *** next"_s;
        QTest::newRow("lone surrogate inside a bearer token")
            << u"Bearer ab"_s + low + u"cd next"_s << u"Bearer *** next"_s;
    }
    void maskSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // This test has the same name as the function and hides it inside the class, hence the
        // qualified call.
        QCOMPARE(quorvel::maskSecrets(text), expected);
        // Masking what is masked changes nothing.
        QCOMPARE(quorvel::maskSecrets(expected), expected);
    }

    // The units are near misses repeated without end: beginnings of keys, tokens, values and
    // brackets that tempt a pattern to start over at each position.
    void maskingTimeGrowsWithTheLine_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("key-like run") << u"a"_s;
        QTest::newRow("secret key prefixes") << u"xpassword"_s;
        QTest::newRow("token headers") << u"eyJ"_s;
        QTest::newRow("token headers and dots") << u"eyJa."_s;
        QTest::newRow("bearer words") << u"Bearer "_s;
        QTest::newRow("blanks after a secret") << u"password= "_s;
        QTest::newRow("gaps in a value") << u" ,x"_s;
        QTest::newRow("open brackets") << u"{\"token\":["_s;
    }
    void maskingTimeGrowsWithTheLine()
    {
        // A hostile line 50 times longer may take at most about 50 times as long (with room for noise):
        // a pattern that backtracks takes thousands of times as long.
#if defined(QUORVEL_ADDRESS_SANITIZER)
        QSKIP("The instrumented build's memory checks do not grow linearly with the line.");
#endif
        QFETCH(QString, unit);
        // The line begins with a real secret, so there is something to mask even when the unit
        // holds none.
        auto line = [&](qsizetype length) {
            QString text = u"password=x "_s;
            while (text.size() < length)
                text += unit;
            return text;
        };
        // Takes the fastest of three rounds, because interruptions by the system can only make a
        // round longer.
        auto bestOf = [](const QString& text) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int round = 0; round < 3; ++round) {
                QElapsedTimer timer;
                timer.start();
                const QString masked = quorvel::maskSecrets(text);
                best = std::min(best, timer.nsecsElapsed());
                if (masked.isEmpty())
                    return std::numeric_limits<qint64>::max();
            }
            return best;
        };
        // The floor keeps timer and cache noise on a tiny 20 KB time from deciding the outcome.
        const qint64 small = std::max<qint64>(bestOf(line(20'000)), 1'000'000);
        const qint64 large = bestOf(line(1'000'000));
        // The line grows 50 times and the factor 2 is the room for noise. With the floor of 1 ms
        // the long line may take up to 100 ms, whereas quadratic growth would multiply the time by
        // 2500.
        QVERIFY2(large < 50 * 2 * small,
                 qPrintable(u"20 KB: %1 us, 1 MB: %2 us"_s.arg(small / 1000).arg(large / 1000)));
    }

    void longFieldsAreCutBetweenWholeCharacters()
    {
        // The limit counts UTF-16 units. The emoji takes the units at max - 1 and max, so a cut
        // after max units would keep half of it.
        const qsizetype max = DiagLog::kMaxFieldLength;
        // The cut would fall between the halves of the emoji: it goes before it instead.
        const QString detail = QString(max - 1, u'a') + u"\U0001F600 token=abc"_s;
        diag(u"hub"_s, u"signalr.handler.missing"_s, detail);
        const QString line = DiagLog::instance().lines().constLast();
        // The two blanks in front fix where the detail starts, so this proves its length as well
        // as its end.
        QVERIFY(line.endsWith(u"  "_s + QString(max - 1, u'a')));
        // A secret inside the kept part is still masked.
        diag(u"hub"_s, QString(max + 500, u'e'), u"password=a"_s + QString(max, u'b'));
        QVERIFY(DiagLog::instance().lines().constLast().endsWith(u"  password=***"_s));
        // 21 is the time (12), two blanks, [hub] (5) and two blanks. The event is cut from max +
        // 500 to max, then come two blanks and password=*** with its 12 characters.
        QCOMPARE(DiagLog::instance().lines().constLast().size(), 21 + max + 2 + 12);
    }

    void timeComesFromTheClockInLocalTime()
    {
        // 07.052 plus 1.001 seconds gives 08.053, with a carry into the seconds.
        _clock->advance(std::chrono::milliseconds(1001));
        diag(u"idle"_s, u"tick"_s);
        // The expected text is converted from UTC at run time, so the case holds in whatever time
        // zone the machine uses.
        const QDateTime utc = QDateTime(QDate(2024, 5, 2), QTime(9, 30), Qt::UTC);
        ManualClock utcClock(utc);
        // Changing the clock affects later lines alone; the line already written keeps its time.
        DiagLog::instance().setClock(&utcClock);
        diag(u"idle"_s, u"tock"_s);
        QCOMPARE(DiagLog::instance().lines(),
                 (QStringList{u"14:03:08.053  [idle]  tick"_s,
                              utc.toLocalTime().time().toString(u"HH:mm:ss.zzz"_s) + u"  [idle]  tock"_s}));
    }

private:
    std::unique_ptr<ManualClock> _clock;
};

} // namespace quorvel

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included below it.
QTEST_GUILESS_MAIN(quorvel::DiagLogTest)
#include "tst_diag_log.moc"
