/*
 * Checks a chat message list model and the text helpers around it: chat times, mentions, text
 * direction, file sizes, voice labels and links. Qt Test pairs a slot named X with X_data, which
 * fills a table by column name, and then runs X once per row, so names and types in QFETCH must
 * match the columns. Model tests build messages from a fixed base time, put them in through load,
 * add or applyRead, then compare ids, row counts and emitted signals. Each run makes its own
 * model, so rows share no state beyond the language that init sets.
 */
#include "core/l10n/l10n.h"
#include "features/messaging/chat_mentions.h"
#include "features/messaging/chat_text.h"
#include "features/messaging/chat_time.h"
#include "features/messaging/message_list_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A fixed UTC instant, so that offsets in minutes give the same order on any machine, whatever its
// time zone.
const QDateTime kBase(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Messages from here share one thread and differ by id, offset and text. The offset may be
// negative: -5 gives 11:55, which sorts before a message at offset 0.
ChatMessage message(const QString& id, int minutes, const QString& text = u"hi"_s)
{
    ChatMessage m;
    m.messageId = id;
    m.threadId = u"t1"_s;
    m.text = text;
    m.sentOn = kBase.addSecs(60 * minutes);
    return m;
}

QStringList idsOf(const QList<ChatMessage>& list)
{
    QStringList out;
    for (const ChatMessage& m : list)
        out << m.messageId;
    return out;
}

// Every signal a view would react to.
struct ModelSpy {
    QSignalSpy inserted;
    QSignalSpy changed;
    QSignalSpy reset;
    // The spies record from construction onward, so tests build this after the initial load or
    // add; built earlier, it would count the signals of the setup too.
    explicit ModelSpy(MessageListModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted)
        , changed(&m, &QAbstractItemModel::dataChanged)
        , reset(&m, &QAbstractItemModel::modelReset)
    {
    }
    // Counts signals, not rows: one rowsInserted that covers many rows adds 1. Removals, moves and
    // layout changes are not watched.
    int total() const { return int(inserted.size() + changed.size() + reset.size()); }
};

} // namespace

class MessageListModelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row. Expected strings such as "Attachment", "Yesterday",
    // "Mon" and "Voice" are English and depend on it.
    void init() { L10n::setLanguage(AppLanguage::english); }

    // Assistive tools read a message by its text and its attachment: a file sent alone still has a name.
    void messagesAreReadWithTheirAttachment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("read");
        QTest::newRow("text only") << u"See you at 9"_s << QString() << QString() << u"See you at 9"_s;
        QTest::newRow("file alone") << QString() << u"/files/1"_s << u"Minutes.pdf"_s << u"Minutes.pdf"_s;
        QTest::newRow("file with text")
            << u"Here"_s << u"/files/1"_s << u"Minutes.pdf"_s << u"Here\nMinutes.pdf"_s;
        // The URL is what marks an attachment here: with a URL and no name the reader gets a
        // generic word, while the "text only" row has neither and gets its text alone.
        QTest::newRow("unnamed file") << QString() << u"/files/2"_s << QString() << u"Attachment"_s;
    }
    void messagesAreReadWithTheirAttachment()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(QString, read);
        ChatMessage m = message(u"m1"_s, 0, text);
        m.attachmentUrl = url;
        m.attachmentName = file;
        MessageListModel model;
        model.load({m});
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(), read);
        // The display role stays the bare text, so a file sent alone is empty here although its
        // accessible text is the file name.
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), text);
    }

    // Arrivals and minutes are parallel lists: the message at position i arrives i-th and carries
    // the time at position i.
    void addKeepsTimeOrder_data()
    {
        QTest::addColumn<QStringList>("arrivals");
        QTest::addColumn<QList<int>>("minutes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("in order") << QStringList{u"a"_s, u"b"_s, u"c"_s} << QList<int>{1, 2, 3}
                                  << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("an older one goes to its place")
            << QStringList{u"a"_s, u"c"_s, u"b"_s} << QList<int>{1, 3, 2}
            << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("equal times keep arrival order")
            << QStringList{u"x"_s, u"y"_s, u"z"_s} << QList<int>{5, 5, 5}
            << QStringList{u"x"_s, u"y"_s, u"z"_s};
        // A new message goes after those with an equal time. "late" (5) is listed, "early" (1)
        // goes before it, and "late2" (5) lands behind "late", not in front of it.
        QTest::newRow("equal time after an earlier one")
            << QStringList{u"late"_s, u"early"_s, u"late2"_s} << QList<int>{5, 1, 5}
            << QStringList{u"early"_s, u"late"_s, u"late2"_s};
        // The second "a" has a later time, 9, yet it neither adds a row nor moves the first one:
        // the id decides, not the time.
        QTest::newRow("a known id is dropped")
            << QStringList{u"a"_s, u"b"_s, u"a"_s} << QList<int>{1, 2, 9} << QStringList{u"a"_s, u"b"_s};
    }
    void addKeepsTimeOrder()
    {
        QFETCH(QStringList, arrivals);
        QFETCH(QList<int>, minutes);
        QFETCH(QStringList, expected);
        MessageListModel model;
        for (qsizetype i = 0; i < arrivals.size(); ++i)
            model.add(message(arrivals.at(i), minutes.at(i)));
        QCOMPARE(idsOf(model.messages()), expected);
        // Holds because these lists are far shorter than the window; in a long history rowCount is
        // smaller than the number of messages held.
        QCOMPARE(model.rowCount(), int(expected.size()));
    }

    void differs_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("differs");
        QTest::newRow("text") << u"text"_s << true;
        QTest::newRow("edited") << u"edited"_s << true;
        QTest::newRow("retracted") << u"retracted"_s << true;
        QTest::newRow("reactions") << u"reactions"_s << true;
        // A change in sender, time or attachment alone does not count as a difference, so such a
        // read leaves the listed row as it is and sends no signal.
        QTest::newRow("sender only") << u"sender"_s << false;
        QTest::newRow("time only") << u"time"_s << false;
        QTest::newRow("attachment only") << u"attachment"_s << false;
    }
    void differs()
    {
        QFETCH(QString, field);
        QFETCH(bool, differs);
        const ChatMessage listed = message(u"m"_s, 1);
        // Starts as a full copy with the same id, so that exactly one field differs and the model
        // matches it to the listed row.
        ChatMessage read = listed;
        if (field == u"text")
            read.text = u"changed"_s;
        else if (field == u"edited")
            read.isEdited = true;
        else if (field == u"retracted")
            read.isRetracted = true;
        else if (field == u"reactions")
            read.reactionsJson = uR"({"👍":["u2"]})"_s;
        else if (field == u"sender")
            read.senderName = u"Other"_s;
        else if (field == u"time")
            read.sentOn = read.sentOn.addSecs(30);
        else
            read.attachmentUrl = u"/f/1"_s;
        QCOMPARE(MessageListModel::differs(listed, read), differs);

        // A read applies exactly when it differs, and then to that one row.
        MessageListModel model;
        model.add(listed);
        ModelSpy spy(model);
        // The result tells whether a new message came in, not whether something changed: it is
        // false even for rows where the edit is applied, and the dataChanged count shows the edit.
        QVERIFY(!model.applyRead({read}));
        QCOMPARE(spy.changed.size(), differs ? 1 : 0);
        QCOMPARE(model.at(0).text, differs ? read.text : listed.text);
    }

    void readWithoutChangeEmitsNothing()
    {
        MessageListModel model;
        QList<ChatMessage> server;
        // 150 messages fit inside the window of 200 rows, so nothing is hidden and row 10 is m10,
        // also after one more arrives.
        for (int i = 0; i < 150; ++i)
            server.append(message(u"m%1"_s.arg(i), i));
        model.load(server);
        ModelSpy spy(model);
        QVERIFY(!model.applyRead(server));
        QCOMPARE(spy.total(), 0);

        // One new message and one edit: one row in, one row changed, and "something new" is told.
        QList<ChatMessage> next = server;
        next[10].text = u"edited"_s;
        // At minute 500 it is later than the last message, at minute 149, so it goes to the end
        // and the edited message stays at row 10.
        next.append(message(u"new"_s, 500));
        QVERIFY(model.applyRead(next));
        QCOMPARE(spy.inserted.size(), 1);
        QCOMPARE(spy.changed.size(), 1);
        QCOMPARE(model.at(10).text, u"edited"_s);
    }

    void updateMessage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("applied");
        QTest::newRow("listed") << u"b"_s << true;
        QTest::newRow("another thread's") << u"zz"_s << false;
        QTest::newRow("empty id") << QString() << false;
    }
    void updateMessage()
    {
        QFETCH(QString, id);
        QFETCH(bool, applied);
        MessageListModel model;
        model.load({message(u"a"_s, 1), message(u"b"_s, 2)});
        // Read after the load, so a later difference can come only from updateMessage. The
        // revision must change when the update applies and stay the same when the id is unknown or
        // empty.
        const quint64 before = model.revision(1);
        ModelSpy spy(model);
        // The callback gets the listed message and returns a changed copy. An id that isn't listed
        // must give false, with no signal and no changed row.
        QCOMPARE(
            model.updateMessage(id, [](const ChatMessage& m) { return m.copyWith({.isRetracted = true}); }),
            applied);
        QCOMPARE(spy.changed.size(), applied ? 1 : 0);
        QCOMPARE(model.at(1).isRetracted, applied);
        QCOMPARE(model.revision(1) != before, applied);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(idsOf(model.messages()), (QStringList{u"a"_s, u"b"_s}));
    }

    void loadKeepsServerOrderAndSkipsKnown()
    {
        MessageListModel model;
        // A poll got there first.
        model.add(message(u"b"_s, 2));
        // Unlike add, load does not sort by time: "c" (3) stays ahead of "a" (1) as given, both go
        // after the "b" already there, and the second "b" is skipped.
        model.load({message(u"c"_s, 3), message(u"a"_s, 1), message(u"b"_s, 2)});
        QCOMPARE(idsOf(model.messages()), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    }

    void windowsALongHistory()
    {
        MessageListModel model;
        QList<ChatMessage> history;
        for (int i = 0; i < 10000; ++i)
            history.append(message(u"m%1"_s.arg(i), i));
        model.load(history);
        QCOMPARE(model.rowCount(), MessageListModel::kWindow);
        QCOMPARE(model.hiddenCount(), 10000 - MessageListModel::kWindow);
        // Only the newest rows are shown: 10000 messages less a window of 200 leaves m9800 as row
        // 0.
        QCOMPARE(model.at(0).messageId, u"m9800"_s);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(model.showMore(), MessageListModel::kWindow);
        QCOMPARE(inserted.size(), 1);
        // The signal's arguments are parent, first and last, so older rows must arrive in one
        // block at the top, rows 0 to 199.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), MessageListModel::kWindow - 1);
        // Row numbers count from the first shown message, so row 0 has moved back by one window,
        // from 9800 to 9600.
        QCOMPARE(model.at(0).messageId, u"m9600"_s);

        // A late message older than every shown row waits hidden until scrolled to.
        QVERIFY(model.add(message(u"old"_s, -5)));
        // add returned true because the message was stored, but the insert count is still the one
        // from showMore: a view must not be told of a row it can't reach. The total grows to 10001
        // while the shown rows stay at 400.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 2 * MessageListModel::kWindow);
        QCOMPARE(model.totalCount(), 10001);
        QCOMPARE(model.messages().first().messageId, u"old"_s);
    }

    void formatsChatTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        const QDateTime now(QDate(2024, 11, 13), QTime(10, 30)); // a Wednesday, local time
        QTest::newRow("earlier today") << QDateTime(QDate(2024, 11, 13), QTime(9, 5)) << u"09:05"_s;
        QTest::newRow("just after midnight") << QDateTime(QDate(2024, 11, 13), QTime(0, 1)) << u"00:01"_s;
        // Calendar days decide, not elapsed hours: 23:50 is under eleven hours before 10:30 and
        // still reads "Yesterday".
        QTest::newRow("yesterday evening") << QDateTime(QDate(2024, 11, 12), QTime(23, 50)) << u"Yesterday"_s;
        QTest::newRow("two days ago") << QDateTime(QDate(2024, 11, 11), QTime(8, 0)) << u"Mon"_s;
        QTest::newRow("six days ago") << QDateTime(QDate(2024, 11, 7), QTime(8, 0)) << u"Thu"_s;
        // Seven days back is the same weekday as today, so a weekday name would be ambiguous; from
        // here on the full date is shown.
        QTest::newRow("seven days ago") << QDateTime(QDate(2024, 11, 6), QTime(8, 0)) << u"06/11/2024"_s;
        QTest::newRow("long ago") << QDateTime(QDate(2023, 3, 3), QTime(8, 0)) << u"03/03/2023"_s;
        QTest::newRow("tomorrow") << QDateTime(QDate(2024, 11, 14), QTime(8, 0)) << u"Thu"_s;
        QTest::newRow("later today") << QDateTime(QDate(2024, 11, 13), QTime(18, 0)) << u"18:00"_s;
        QTest::newRow("no time") << QDateTime() << QString();
    }
    void formatsChatTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        // The table's expected texts are worked out against this moment; moving it would change
        // which rows count as today, yesterday or within the week.
        const QDateTime now(QDate(2024, 11, 13), QTime(10, 30));
        // An invalid QDateTime in the table stands for "no time" and is passed on as an empty
        // optional.
        const std::optional<QDateTime> given = time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
        QCOMPARE(formatChatTime(given, now), expected);
    }

    void mentionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("shown");
        // Each mention as the text it shows, in order.
        QTest::addColumn<QStringList>("mentions");
        // Names chosen to collide: "Omar" begins "Omar Khalil" and "Ann" begins "Anna". The padded
        // name must match and show without its spaces, and the blank one must not turn a lone "@ "
        // into a mention.
        const QStringList group{u"Omar"_s, u"Omar Khalil"_s, u" Lina Saad "_s, u"Ann"_s, u"Anna"_s, u"  "_s};
        QTest::newRow("the longer of two names that begin alike")
            << u"@Omar Khalil, see this"_s << group << u"@Omar Khalil, see this"_s
            << QStringList{u"@Omar Khalil"_s};
        QTest::newRow("the shorter one alone")
            << u"ask @omar."_s << group << u"ask @Omar."_s << QStringList{u"@Omar"_s};
        QTest::newRow("any case, shown as listed")
            << u"hi @LINA SAAD and @omar khalil"_s << group << u"hi @Lina Saad and @Omar Khalil"_s
            << QStringList{u"@Lina Saad"_s, u"@Omar Khalil"_s};
        QTest::newRow("Anna is not Ann") << u"@Anna"_s << group << u"@Anna"_s << QStringList{u"@Anna"_s};
        QTest::newRow("Ann at the end") << u"to @ann"_s << group << u"to @Ann"_s << QStringList{u"@Ann"_s};
        QTest::newRow("a longer word is no mention")
            << u"@Annabel and @Omari"_s << group << u"@Annabel and @Omari"_s << QStringList();
        QTest::newRow("one to one: no names, plain")
            << u"@Omar Khalil"_s << QStringList() << u"@Omar Khalil"_s << QStringList();
        QTest::newRow("no at sign") << u"Omar Khalil"_s << group << u"Omar Khalil"_s << QStringList();
        QTest::newRow("a lone at sign and an e-mail")
            << u"@ mail omar@x.example @"_s << group << u"@ mail omar@x.example @"_s << QStringList();
        QTest::newRow("Arabic name") << u"شكراً @ليلى الحسيني"_s << QStringList{u"ليلى الحسيني"_s}
                                     << u"شكراً @ليلى الحسيني"_s << QStringList{u"@ليلى الحسيني"_s};
    }
    void mentionText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, shown);
        QFETCH(QStringList, mentions);
        // The namespace is needed because this slot has the same name and hides the free function
        // inside the class. The same holds for textDirOf, fmtSize and voiceLabel below.
        const MentionText out = quorvel::mentionText(text, names);
        QCOMPARE(out.shown, shown);
        QStringList runs;
        // Runs index the shown text, not the input, since a name may be rewritten as listed.
        for (const MentionText::Run& r : out.mentions)
            runs << out.shown.mid(r.start, r.length);
        QCOMPARE(runs, mentions);
    }

    void textDirOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        // The first Latin, Hebrew or Arabic letter decides. Digits, punctuation and emoji are
        // skipped, and text without such a letter falls back to left to right.
        QTest::newRow("digits and punctuation, then Arabic") << u"12:30 — مرحبا"_s << true;
        QTest::newRow("Latin first, Arabic after") << u"OK مرحبا"_s << false;
        QTest::newRow("emoji and digits only") << u"👍 123 !"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("Hebrew") << u"(שלום)"_s << true;
        QTest::newRow("Arabic presentation form") << u"\uFEFB"_s << true;
        QTest::newRow("Latin with accent") << u"1. Élan"_s << false;
        QTest::newRow("Greek is passed over") << u"αβγ مرحبا"_s << true;
        QTest::newRow("emoji pair before Arabic") << u"😀😀 سلام"_s << true;
        // Half of a surrogate pair with nothing after it: reading on for the second half would run
        // past the end of the string.
        QTest::newRow("a high surrogate alone at the end") << QString(QChar(0xD83D)) << false;
    }
    void textDirOf()
    {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QCOMPARE(quorvel::textDirOf(text), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void fmtSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0 B"_s;
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("1024") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("1535 rounds down") << qint64(1535) << u"1 KB"_s;
        QTest::newRow("1536 rounds up") << qint64(1536) << u"2 KB"_s;
        // The unit is chosen from the byte count before rounding: one byte short of a megabyte is
        // 1023.999 KB, which rounds to "1024 KB" and not to "1.0 MB".
        QTest::newRow("1048575") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("one and a half MB") << qint64(1572864) << u"1.5 MB"_s;
    }
    void fmtSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(quorvel::fmtSize(bytes), text);
    }

    void voiceLabel_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("label");
        QTest::newRow("65000") << qint64(65000) << u"01:05"_s;
        // 400 ms rounds to 0 seconds, and a zero length gets the plain word instead of "00:00";
        // 500 ms rounds up to one second.
        QTest::newRow("400") << qint64(400) << u"Voice"_s;
        QTest::newRow("500 rounds away from zero") << qint64(500) << u"00:01"_s;
        QTest::newRow("none") << qint64(-1) << u"Voice"_s;
        QTest::newRow("12000") << qint64(12000) << u"00:12"_s;
        QTest::newRow("five minutes") << qint64(300000) << u"05:00"_s;
    }
    void voiceLabel()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, label);
        // A negative number in the table stands for an unknown length and becomes an empty
        // optional.
        QCOMPARE(quorvel::voiceLabel(ms < 0 ? std::nullopt : std::optional<qint64>(ms)), label);
    }

    void findsOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        // The comma and the full stop after the links belong to the sentence and stay outside
        // them, while the query string stays inside.
        QTest::newRow("web and mail") << u"See https://a.example/x?y=1, or mailto:c@d.example."_s
                                      << QStringList{u"https://a.example/x?y=1"_s, u"mailto:c@d.example"_s};
        QTest::newRow("http in brackets") << u"(http://b.example/)"_s << QStringList{u"http://b.example/"_s};
        QTest::newRow("other schemes stay text")
            << u"ftp://f.example file:///etc/passwd javascript:alert(1) quorvel://x"_s << QStringList();
        QTest::newRow("a scheme inside a word is no link") << u"xhttp://a.example"_s << QStringList();
        QTest::newRow("no host") << u"https:// and mailto:"_s << QStringList();
        QTest::newRow("any case") << u"HTTPS://A.example"_s << QStringList{u"HTTPS://A.example"_s};
    }
    void findsOnlyWebAndMailLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QStringList found;
        for (const TextLink& link : findLinks(text)) {
            found << text.mid(link.start, link.length);
            QVERIFY(QStringList({u"http"_s, u"https"_s, u"mailto"_s}).contains(link.url.scheme().toLower()));
        }
        QCOMPARE(found, links);
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The .moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MessageListModelTest)
#include "tst_message_list_model.moc"
