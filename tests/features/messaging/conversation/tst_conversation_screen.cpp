#include "chat_test_server.h"

#include "core/l10n/l10n.h"
#include "core/network/signalr/deferred.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/calls/ui/call_screen.h"
#include "features/messaging/chat_mentions.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_watcher.h"
#include "features/messaging/ui/chat_composer.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/messaging/ui/message_view.h"
#include "support/accessibility_check.h"
#include "support/page_window.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kMessages = u"/api/messaging/Messages"_s;
const QString kMarkRead = u"/api/messaging/MarkRead"_s;
const QString kRename = u"/api/messaging/Rename"_s;

QJsonObject messageJson(const QString& id, const QString& sender, const QString& text, const QString& sentOn,
                        const QString& reactions = {})
{
    return {{u"messageId"_s, id},
            {u"threadId"_s, u"t1"_s},
            {u"senderUserId"_s, sender},
            {u"senderName"_s, sender == u"u-1"_s ? u"Amira Haddad"_s : u"Omar Khalil"_s},
            {u"messageText"_s, text},
            {u"sentOn"_s, sentOn},
            {u"reactionsJson"_s, reactions}};
}

// A call service whose hub answers with a call id after `answer` is resolved by the test.
class FakeCalls : public CallService {
public:
    int started = 0;
    Deferred<void> answer;
    bool connected() const override { return true; }
    QCoro::Task<std::optional<QJsonObject>> startCall(QString, bool) override
    {
        ++started;
        const Deferred<void> wait = answer;
        co_await wait;
        co_return QJsonObject{{u"callId"_s, u"call-7"_s}};
    }
};

QJsonObject groupThread(int memberCount = 0)
{
    return threadJson(u"t1"_s, u"Group"_s, u"Budget committee"_s, 2,
                      {person(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, true),
                       person(u"u-3"_s, u"Lina Saad"_s, u"lina@northwind.example"_s)},
                      QString(), QString(), memberCount);
}

struct Harness : PageWindow {
    ManualClock clock{QDateTime(QDate(2024, 11, 13), QTime(10, 30), Qt::UTC)};
    std::shared_ptr<CallService> calls;
    std::unique_ptr<MemberScope> member;
    QJsonArray server;
    ConversationScreen* screen = nullptr;

    explicit Harness(std::shared_ptr<CallService> callService = std::make_shared<CallService>(),
                     bool callsOn = true)
        : calls(std::move(callService))
    {
        member = std::make_unique<MemberScope>(
            memberSession(u"Amira Haddad"_s),
            std::vector<ProviderOverride>{sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                                          callServiceProvider.overrideWithValue(calls)});
        // The hub is there before anything connects to it.
        hub();
        waitTask(
            member->store->writeUser(u"u-1"_s, u"amira"_s, u"Amira Haddad"_s, u"Amira@Northwind.example"_s));
        member->server.route("GET", kMessages, [this](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"messages"_s, server}});
        });
        member->server.route("POST", kMarkRead,
                             [](const RecordedRequest&) { return TestResponse::empty(200); });
        member->server.route("GET", u"/api/messaging/Threads"_s,
                             [](const RecordedRequest&) { return TestResponse::json(QJsonArray()); });
        member->server.routeJson("GET", u"/api/general-settings"_s,
                                 QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"calls"_s, callsOn}}}});
        showWindow(QSize(900, 760));
    }
    ~Harness()
    {
        closePages();
        member.reset();
    }

    void open(const QJsonObject& thread)
    {
        screen = PageWindow::open(new ConversationScreen(*member->scope, ChatThread::fromJson(thread)));
        QTRY_VERIFY(!screen->isLoading());
    }
    HubServer& hub() { return member->server.hub(u"/hubs/chat"_s); }
    void notice(const QString& kind, QJsonObject payload)
    {
        payload.insert(u"threadId"_s, payload.value(u"threadId"_s).toString(u"t1"_s));
        hub().sendToAll(u"direct."_s + kind, QJsonArray{payload});
    }
    QStringList ids() const
    {
        QStringList out;
        for (const ChatMessage& m : screen->messages()->messages())
            out << m.messageId;
        return out;
    }
    int requests(const QByteArray& method, const QString& path) const
    {
        return int(member->server.requests(method, path).size());
    }
};

} // namespace

// The conversation screen on the offscreen platform against the test server and its chat hub.
class ConversationScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void header_data()
    {
        QTest::addColumn<QJsonObject>("thread");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("group counts the user in")
            << groupThread(0) << u"Budget committee"_s << u"3 members"_s;
        QTest::newRow("group with a count") << groupThread(7) << u"Budget committee"_s << u"7 members"_s;
        QTest::newRow("direct, offline: e-mail")
            << threadJson(u"t1"_s, u"Direct"_s, u"Lina"_s, 0,
                          {person(u"u-3"_s, u"Lina Saad"_s, u"lina@n.example"_s)})
            << u"Lina"_s << u"lina@n.example"_s;
        QTest::newRow("direct, online") << threadJson(u"t1"_s, u"Direct"_s, u"Omar"_s, 0,
                                                      {person(u"u-2"_s, u"Omar"_s, u"o@n.example"_s, true)})
                                        << u"Omar"_s << u"Online"_s;
        QTest::newRow("no participants, no title")
            << threadJson(u"t1"_s, u"Direct"_s, QString(), 0, {}) << u"Conversation"_s << QString();
    }
    void header()
    {
        QFETCH(QJsonObject, thread);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        Harness h;
        h.open(thread);
        QCOMPARE(h.screen->shownTitle(), title);
        QCOMPARE(h.screen->subtitle(), subtitle);
        QVERIFY(h.shown(u"conversationEmpty"_s));
        QCOMPARE(h.text(u"conversationEmpty"_s), u"No messages yet. Say hello!"_s);
    }

    void mergesReadsAndNoticesWithoutDuplicates()
    {
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s),
                    messageJson(u"m2"_s, u"u-1"_s, u"Hi Omar"_s, u"2024-11-13T09:01:00Z"_s)};
        h.open(groupThread());
        QCOMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s}));
        QTRY_COMPARE(h.requests("POST", kMarkRead), 1);
        QCOMPARE(h.member->scope->read(messagingWatcherProvider)->activeThreadId, std::optional(u"t1"_s));

        // Live first, then the poll brings the same message: shown once.
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        const QJsonObject m3 = messageJson(u"m3"_s, u"u-2"_s, u"Numbers are in"_s, u"2024-11-13T09:02:00Z"_s);
        h.notice(u"message"_s, {{u"message"_s, m3}});
        QTRY_COMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s, u"m3"_s}));
        h.server.append(m3);
        QSignalSpy changed(h.screen->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(h.screen->messages(), &QAbstractItemModel::rowsInserted);
        h.clock.advance(3s);
        QTRY_COMPARE(h.requests("GET", kMessages), 2);
        QTest::qWait(30);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(inserted.size(), 0);

        // A poll with a changed reaction redraws that one message.
        h.server[0] =
            messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s, uR"({"👍":["u-1"]})"_s);
        h.clock.advance(3s);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(h.screen->messages()->at(0).reactionsJson, uR"({"👍":["u-1"]})"_s);

        // Edits and deletes patch in place; an id not listed changes nothing.
        h.notice(u"edit"_s, {{u"messageId"_s, u"m3"_s}, {u"text"_s, u"Numbers are final"_s}});
        h.notice(u"delete"_s, {{u"messageId"_s, u"m1"_s}});
        h.notice(u"delete"_s, {{u"messageId"_s, u"elsewhere"_s}});
        h.notice(u"message"_s, {{u"message"_s, u"not an object"_s}});
        h.notice(u"message"_s,
                 {{u"threadId"_s, u"t2"_s},
                  {u"message"_s, messageJson(u"x"_s, u"u-2"_s, u"x"_s, u"2024-11-13T09:03:00Z"_s)}});
        QTRY_VERIFY(h.screen->messages()->at(0).isRetracted);
        QCOMPARE(h.screen->messages()->at(0).text, QString());
        QCOMPARE(h.screen->messages()->at(2).text, u"Numbers are final"_s);
        QVERIFY(h.screen->messages()->at(2).isEdited);
        QCOMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s, u"m3"_s}));
    }

    void anOlderPollAnswerIsDropped()
    {
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"first"_s, u"2024-11-13T09:00:00Z"_s)};
        h.open(groupThread());
        // The first poll is slow and answers with what the server had before the edit.
        h.member->server.setFault("GET", kMessages, RouteFault::delayed(300ms).times(1));
        h.clock.advance(3s);
        QTRY_COMPARE(h.requests("GET", kMessages), 2);
        h.server[0] = messageJson(u"m1"_s, u"u-2"_s, u"edited"_s, u"2024-11-13T09:00:00Z"_s);
        h.clock.advance(3s);
        QTRY_COMPARE(h.screen->messages()->at(0).text, u"edited"_s);
        QTest::qWait(400);
        QCOMPARE(h.screen->messages()->at(0).text, u"edited"_s);
    }

    void statusLine_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("status");
        const QString lastOwn = u"2024-11-13T09:01:00Z"_s;
        QTest::newRow("typing from self, any case")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"U-1"_s}, {u"name"_s, u"Me"_s}} << QString();
        QTest::newRow("typing in a group")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}}
            << u"Omar is typing…"_s;
        QTest::newRow("typing without a name")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}} << u"Someone is typing…"_s;
        QTest::newRow("typing one to one")
            << false << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}} << u"typing…"_s;
        QTest::newRow("read, unparsable time")
            << true << u"read"_s << QJsonObject{{u"userId"_s, u"u-2"_s}, {u"readOn"_s, u"soon"_s}}
            << QString();
        QTest::newRow("read before the last own message")
            << true << u"read"_s
            << QJsonObject{{u"userId"_s, u"u-2"_s},
                           {u"name"_s, u"Omar"_s},
                           {u"readOn"_s, u"2024-11-13T09:00:30Z"_s}}
            << QString();
        QTest::newRow("read at the last own message, group")
            << true << u"read"_s
            << QJsonObject{{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}, {u"readOn"_s, lastOwn}}
            << u"Seen by Omar"_s;
        QTest::newRow("read, group, no name")
            << true << u"read"_s
            << QJsonObject{{u"userId"_s, u"u-2"_s}, {u"readOn"_s, u"2024-11-13T09:05:00Z"_s}} << u"Seen"_s;
        QTest::newRow("read, one to one") << false << u"read"_s
                                          << QJsonObject{{u"userId"_s, u"u-2"_s},
                                                         {u"name"_s, u"Omar"_s},
                                                         {u"readOn"_s, u"2024-11-13T09:05:00Z"_s}}
                                          << u"Seen"_s;
        QTest::newRow("read from self")
            << false << u"read"_s
            << QJsonObject{{u"userId"_s, u"u-1"_s}, {u"readOn"_s, u"2024-11-13T09:05:00Z"_s}} << QString();
    }
    void statusLine()
    {
        QFETCH(bool, group);
        QFETCH(QString, kind);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, status);
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s),
                    messageJson(u"m2"_s, u"u-1"_s, u"Hi"_s, u"2024-11-13T09:01:00Z"_s)};
        h.open(group ? groupThread()
                     : threadJson(u"t1"_s, u"Direct"_s, u"Omar"_s, 0,
                                  {person(u"u-2"_s, u"Omar"_s, u"o@n.example"_s)}));
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        h.notice(kind, payload);
        // A marker notice after it: once it is applied, the one under test was too.
        h.notice(u"edit"_s, {{u"messageId"_s, u"m1"_s}, {u"text"_s, u"marker"_s}});
        QTRY_COMPARE(h.screen->messages()->at(0).text, u"marker"_s);
        QCOMPARE(h.screen->statusText(), status);
        if (kind == u"typing"_s && !status.isEmpty()) {
            // Shown for 4 seconds after the last notice.
            h.clock.advance(3999ms);
            QCOMPARE(h.screen->statusText(), status);
            h.clock.advance(1ms);
            QCOMPARE(h.screen->statusText(), QString());
        }
    }

    void startsCalls_data()
    {
        QTest::addColumn<bool>("fake");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("the hub answers a call id") << true << true;
        QTest::newRow("no hub yet") << false << false;
    }
    void startsCalls()
    {
        QFETCH(bool, fake);
        QFETCH(bool, pushed);
        auto fakeCalls = std::make_shared<FakeCalls>();
        Harness h(fake ? std::shared_ptr<CallService>(fakeCalls) : std::make_shared<CallService>());
        h.open(groupThread());
        QTRY_VERIFY(h.screen->audioCallButton()->isVisibleTo(h.screen));
        spawn(h.screen->startCall(true));
        // A second tap while the first waits does nothing.
        spawn(h.screen->startCall(true));
        // The stand-in answers at once; the fake waits until told.
        QCOMPARE(h.screen->isStartingCall(), fake);
        fakeCalls->answer.resolve();
        if (pushed) {
            QTRY_VERIFY(qobject_cast<CallScreen*>(h.stack->currentWidget()));
            auto* call = qobject_cast<CallScreen*>(h.stack->currentWidget());
            QCOMPARE(call->callId(), u"call-7"_s);
            QCOMPARE(call->threadId(), u"t1"_s);
            QCOMPARE(call->callerName(), u"Budget committee"_s);
            QVERIFY(call->video());
            QCOMPARE(fakeCalls->started, 1);
        } else {
            QTRY_COMPARE(h.message(), u"Could not start the call."_s);
        }
        QTRY_VERIFY(!h.screen->isStartingCall());
    }

    void callButtonsFollowTheSwitch()
    {
        Harness h(std::make_shared<CallService>(), false);
        h.open(groupThread());
        QTRY_VERIFY(!h.screen->audioCallButton()->isVisibleTo(h.screen));
        QVERIFY(!h.screen->videoCallButton()->isVisibleTo(h.screen));
    }

    void renames_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("renamed") << 200 << u"Audit"_s << QString();
        QTest::newRow("refused") << 500 << u"Budget committee"_s << u"Couldn’t rename the group."_s;
    }
    void renames()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Harness h;
        h.member->server.route("POST", kRename,
                               [status](const RecordedRequest&) { return TestResponse::empty(status); });
        h.open(groupThread());
        bool done = false;
        auto run = [](ConversationScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->rename();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        FieldsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = PageWindow::dialog<FieldsDialog>()));
        auto* field = dialog->findChild<QLineEdit*>();
        QVERIFY(field);
        QCOMPARE(field->text(), u"Budget committee"_s);
        field->setText(u"  Audit  "_s);
        dialog->okButton()->click();
        QTRY_VERIFY(done);
        const QJsonObject body = h.member->server.lastRequest("POST", kRename).json().toObject();
        QCOMPARE(body.value(u"threadId"_s).toString(), u"t1"_s);
        QCOMPARE(body.value(u"title"_s).toString(), u"Audit"_s);
        QCOMPARE(h.screen->shownTitle(), title);
        QCOMPARE(h.message(), message);
    }

    void closingHandsTheThreadBack()
    {
        Harness h;
        h.open(groupThread());
        auto watcher = h.member->scope->read(messagingWatcherProvider);
        QCOMPARE(watcher->activeThreadId, std::optional(u"t1"_s));
        delete h.screen;
        QVERIFY(!watcher->activeThreadId);
        // Another screen took the watcher meanwhile: closing leaves its thread alone.
        h.open(groupThread());
        watcher->activeThreadId = u"t9"_s;
        delete h.screen;
        QCOMPARE(watcher->activeThreadId, std::optional(u"t9"_s));
        const int reads = h.requests("GET", kMessages);
        h.clock.advance(10s);
        QTest::qWait(30);
        QCOMPARE(h.requests("GET", kMessages), reads);
    }

    void longHistoryIsLaidOutAWindowAtATime()
    {
        Harness h;
        QJsonArray many;
        const QDateTime start(QDate(2024, 11, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < 10000; ++i)
            many.append(messageJson(u"m%1"_s.arg(i), i % 3 ? u"u-2"_s : u"u-1"_s,
                                    i % 2 ? u"Line %1 of the long history"_s.arg(i)
                                          : u"سطر %1 من التاريخ الطويل"_s.arg(i),
                                    start.addSecs(60 * i).toString(Qt::ISODate)));
        h.server = many;
        h.open(groupThread());
        MessageListModel* model = h.screen->messages();
        QCOMPARE(model->rowCount(), MessageListModel::kWindow);
        MessageView* view = h.screen->view();
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

        // Near the top, older messages come in above and the message in view stays put.
        view->verticalScrollBar()->setValue(view->viewport()->height() + 200);
        QCOMPARE(model->rowCount(), MessageListModel::kWindow);
        const QModelIndex before = view->indexAt(QPoint(20, 20));
        const QString id = model->at(before.row()).messageId;
        const int top = view->visualRect(before).top();
        view->verticalScrollBar()->setValue(view->viewport()->height() - 10);
        QCOMPARE(model->rowCount(), 2 * MessageListModel::kWindow);
        QModelIndex same;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->at(row).messageId == id)
                same = model->index(row);
        QVERIFY(same.isValid());
        // Without the rows above it would be 210 pixels lower for the scroll: that is where it stays.
        QCOMPARE(view->visualRect(same).top(), top + 210);
    }

    void participants_data()
    {
        QTest::addColumn<QJsonObject>("thread");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("group") << groupThread() << u"3 members"_s
                               << QStringList{u"Omar Khalil"_s, u"Lina Saad"_s};
        QTest::newRow("nobody known") << threadJson(u"t1"_s, u"Direct"_s, u"x"_s, 0, {}) << u"Contact"_s
                                      << QStringList{u"No details available."_s};
    }
    void participants()
    {
        QFETCH(QJsonObject, thread);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        Harness h;
        h.open(thread);
        h.screen->showParticipants();
        KitModalSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = h.window.findChild<KitModalSheet*>()));
        QCOMPARE(sheet->findChild<KitText*>(u"participantsTitle"_s)->text(), title);
        QStringList shown;
        for (KitText* t : sheet->findChildren<KitText*>())
            if (t->objectName() == u"participantName"_s || t->objectName() == u"participantsNone"_s)
                shown << t->text();
        QCOMPARE(shown, names);
    }

    void resolvesMentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("one name, any case") << u"thanks @omar khalil!"_s << true << QStringList{u"u-2"_s};
        QTest::newRow("in the thread's order, once")
            << u"@Lina Saad and @Omar Khalil, @lina saad"_s << true << QStringList{u"u-2"_s, u"u-3"_s};
        QTest::newRow("a longer written name is not the shorter one")
            << u"@Ann please"_s << true << QStringList{u"u-5"_s};
        QTest::newRow("Anna is not Ann") << u"@Anna please"_s << true << QStringList{u"u-6"_s};
        QTest::newRow("Ann at the end") << u"over to @ann"_s << true << QStringList{u"u-5"_s};
        QTest::newRow("part of a several-word name") << u"@Omar please"_s << true << QStringList();
        QTest::newRow("no at sign") << u"Omar Khalil"_s << true << QStringList();
        QTest::newRow("one to one has no mentions") << u"@Omar Khalil"_s << false << QStringList();
        QTest::newRow("nobody without a user id") << u"@Nadia"_s << true << QStringList();
    }
    void resolvesMentions()
    {
        QFETCH(QString, text);
        QFETCH(bool, group);
        QFETCH(QStringList, ids);
        const QJsonArray people{person(u"u-2"_s, u"Omar Khalil"_s, u"o@n.example"_s),
                                person(u"u-3"_s, u" Lina Saad "_s, u"l@n.example"_s),
                                person(u"u-5"_s, u"Ann"_s, u"a@n.example"_s),
                                person(u"u-6"_s, u"Anna"_s, u"an@n.example"_s),
                                person(QString(), u"Nadia"_s, u"n@n.example"_s),
                                person(u"u-7"_s, u"  "_s, u"blank@n.example"_s)};
        const ChatThread t = ChatThread::fromJson(threadJson(u"t1"_s, u"Group"_s, u"g"_s, 0, people));
        QCOMPARE(resolveMentionIds(text, t.participants, group), ids);
    }

    void sendsText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("composer");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent") << 200 << QString() << QString();
        QTest::newRow("refused: the text comes back")
            << 500 << u"Hi @Omar Khalil"_s << u"Message could not be sent."_s;
    }
    void sendsText()
    {
        QFETCH(int, status);
        QFETCH(QString, composer);
        QFETCH(QString, message);
        Harness h;
        h.member->server.route("POST", u"/api/messaging/Send"_s, [status](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            return TestResponse::json(
                QJsonObject{
                    {u"message"_s, messageJson(u"sent-1"_s, u"u-1"_s, body.value(u"messageText"_s).toString(),
                                               u"2024-11-13T10:29:00Z"_s)}},
                status);
        });
        h.open(groupThread());
        h.screen->composer()->setText(u"  Hi @Omar Khalil \n"_s);
        bool done = false;
        auto run = [](ConversationScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->send();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        QVERIFY(h.screen->isSending());
        QCOMPARE(h.screen->composer()->text(), QString());
        // A second send while the first runs does nothing.
        spawn(h.screen->send());
        QTRY_VERIFY(done);
        QCOMPARE(h.member->server.requests("POST", u"/api/messaging/Send"_s).size(), 1);
        const QJsonObject body =
            h.member->server.lastRequest("POST", u"/api/messaging/Send"_s).json().toObject();
        QCOMPARE(body.value(u"messageText"_s).toString(), u"Hi @Omar Khalil"_s);
        QCOMPARE(body.value(u"mentionedUserIds"_s).toArray(), QJsonArray{u"u-2"_s});
        QCOMPARE(h.screen->composer()->text(), composer);
        QCOMPARE(h.message(), message);
        QCOMPARE(h.ids(), status == 200 ? QStringList{u"sent-1"_s} : QStringList());
        QVERIFY(!h.screen->isSending());
    }

    void tellsTypingAtMostEveryTwoAndAHalfSeconds()
    {
        Harness h;
        h.hub().onInvoke(u"Typing"_s, [](const QJsonArray&, const QString&) { return QJsonValue(); });
        h.open(groupThread());
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        const auto typed = [&](const QString& text) { h.screen->composer()->setText(text); };
        typed(u"   "_s);
        typed(u"H"_s);
        QTRY_COMPARE(h.hub().invocations(u"Typing"_s).size(), 1);
        h.clock.advance(2499ms);
        typed(u"He"_s);
        h.clock.advance(1ms);
        typed(u"Hel"_s);
        QTRY_COMPARE(h.hub().invocations(u"Typing"_s).size(), 2);
        QTest::qWait(30);
        QCOMPARE(h.hub().invocations(u"Typing"_s).size(), 2);
        QCOMPARE(h.hub().invocations(u"Typing"_s).first().arguments, QJsonArray{u"t1"_s});
    }

    void insertsMentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::newRow("at the caret") << u"Hi there"_s << 3 << 3 << u"Hi @Lina Saad there"_s << 14;
        QTest::newRow("a selection is kept") << u"Hi there"_s << 3 << 8 << u"Hi @Lina Saad there"_s << 14;
        QTest::newRow("empty composer") << QString() << 0 << 0 << u"@Lina Saad "_s << 11;
    }
    void insertsMentions()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        Harness h;
        h.open(groupThread());
        h.screen->composer()->setText(text);
        QTextCursor cursor = h.screen->composer()->field()->textCursor();
        cursor.setPosition(selectionStart);
        cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        h.screen->composer()->field()->setTextCursor(cursor);
        bool done = false;
        auto run = [](ConversationScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->pickMention();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        KitModalSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = h.window.findChild<KitModalSheet*>()));
        QList<TapCard*> rows = sheet->findChildren<TapCard*>(u"mentionRow"_s);
        QCOMPARE(rows.size(), 2);
        rows.at(1)->click();
        QTRY_VERIFY(done);
        QCOMPARE(h.screen->composer()->text(), expected);
        QCOMPARE(h.screen->composer()->field()->textCursor().position(), caret);
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Good morning. The budget draft is in the pack."_s,
                                u"2024-11-13T09:00:00Z"_s),
                    messageJson(u"m2"_s, u"u-1"_s, u"Thanks Omar, I will read it before ten."_s,
                                u"2024-11-13T09:01:00Z"_s),
                    messageJson(u"m3"_s, u"u-3"_s, u"سأرسل ملاحظاتي على البند الثالث بعد الاجتماع."_s,
                                u"2024-11-13T09:02:00Z"_s),
                    messageJson(u"m4"_s, u"u-1"_s, u"Agreed."_s, u"2024-11-13T09:03:00Z"_s)};
        QJsonObject edited = messageJson(u"m5"_s, u"u-2"_s, u"Slides updated"_s, u"2024-11-13T09:04:00Z"_s);
        edited.insert(u"isEdited"_s, true);
        QJsonObject deleted = messageJson(u"m6"_s, u"u-3"_s, QString(), u"2024-11-13T09:05:00Z"_s);
        deleted.insert(u"isRetracted"_s, true);
        h.server.append(edited);
        h.server.append(deleted);
        h.open(groupThread());
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        QVERIFY(expectAccessible(h.screen));
        h.notice(u"typing"_s, {{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}});
        QTRY_VERIFY(!h.screen->statusText().isEmpty());
        QTest::qWait(300);
        h.window.grab().save(screenshotPath(u"conversation_typing_"_s + look));
        h.clock.advance(4s);
        h.notice(u"read"_s,
                 {{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}, {u"readOn"_s, u"2024-11-13T09:06:00Z"_s}});
        QTRY_VERIFY(!h.screen->statusText().isEmpty());
        h.window.grab().save(screenshotPath(u"conversation_seen_"_s + look));
        h.screen->showParticipants();
        QTest::qWait(50);
        h.window.grab().save(screenshotPath(u"conversation_participants_"_s + look));
    }
};

QTEST_MAIN(ConversationScreenTest)
#include "tst_conversation_screen.moc"
