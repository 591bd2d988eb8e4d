#include "core/l10n/l10n.h"
#include "features/messaging/chat_time.h"
#include "features/messaging/message_list_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QDateTime kBase(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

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
    explicit ModelSpy(MessageListModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted)
        , changed(&m, &QAbstractItemModel::dataChanged)
        , reset(&m, &QAbstractItemModel::modelReset)
    {
    }
    int total() const { return int(inserted.size() + changed.size() + reset.size()); }
};

} // namespace

class MessageListModelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { L10n::setLanguage(AppLanguage::english); }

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
        QTest::newRow("equal time after an earlier one")
            << QStringList{u"late"_s, u"early"_s, u"late2"_s} << QList<int>{5, 1, 5}
            << QStringList{u"early"_s, u"late"_s, u"late2"_s};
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
        QTest::newRow("sender only") << u"sender"_s << false;
        QTest::newRow("time only") << u"time"_s << false;
        QTest::newRow("attachment only") << u"attachment"_s << false;
    }
    void differs()
    {
        QFETCH(QString, field);
        QFETCH(bool, differs);
        const ChatMessage listed = message(u"m"_s, 1);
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
        QVERIFY(!model.applyRead({read}));
        QCOMPARE(spy.changed.size(), differs ? 1 : 0);
        QCOMPARE(model.at(0).text, differs ? read.text : listed.text);
    }

    void readWithoutChangeEmitsNothing()
    {
        MessageListModel model;
        QList<ChatMessage> server;
        for (int i = 0; i < 150; ++i)
            server.append(message(u"m%1"_s.arg(i), i));
        model.load(server);
        ModelSpy spy(model);
        QVERIFY(!model.applyRead(server));
        QCOMPARE(spy.total(), 0);

        // One new message and one edit: one row in, one row changed, and "something new" is told.
        QList<ChatMessage> next = server;
        next[10].text = u"edited"_s;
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
        const quint64 before = model.revision(1);
        ModelSpy spy(model);
        QCOMPARE(
            model.updateMessage(id, [](const ChatMessage& m) { return m.copyWith({.isRetracted = true}); }),
            applied);
        QCOMPARE(spy.changed.size(), applied ? 1 : 0);
        QCOMPARE(model.at(1).isRetracted, applied);
        QCOMPARE(model.revision(1) != before, applied);
        QCOMPARE(idsOf(model.messages()), (QStringList{u"a"_s, u"b"_s}));
    }

    void loadKeepsServerOrderAndSkipsKnown()
    {
        MessageListModel model;
        // A poll got there first.
        model.add(message(u"b"_s, 2));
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
        QCOMPARE(model.at(0).messageId, u"m9800"_s);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QCOMPARE(model.showMore(), MessageListModel::kWindow);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), MessageListModel::kWindow - 1);
        QCOMPARE(model.at(0).messageId, u"m9600"_s);

        // A late message older than every shown row waits hidden until scrolled to.
        QVERIFY(model.add(message(u"old"_s, -5)));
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
        QTest::newRow("yesterday evening") << QDateTime(QDate(2024, 11, 12), QTime(23, 50)) << u"Yesterday"_s;
        QTest::newRow("two days ago") << QDateTime(QDate(2024, 11, 11), QTime(8, 0)) << u"Mon"_s;
        QTest::newRow("six days ago") << QDateTime(QDate(2024, 11, 7), QTime(8, 0)) << u"Thu"_s;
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
        const QDateTime now(QDate(2024, 11, 13), QTime(10, 30));
        const std::optional<QDateTime> given = time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
        QCOMPARE(formatChatTime(given, now), expected);
    }
};

QTEST_GUILESS_MAIN(MessageListModelTest)
#include "tst_message_list_model.moc"
