/*
 * Checks the chat list: which rows it shows, how they are painted, when it reloads or searches,
 * and which pages it opens. Some tests call the filter and paint functions directly; the others
 * use a Harness that joins a window with a page stack to a signed-in member and a set of server
 * routes. The screen's polling and search delays run on the manual clock, while requests, delayed
 * answers and QTest waits take real time. Tests therefore advance the clock first and then wait
 * for the request or its result to show.
 */
#include "chat_test_server.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/tap_card.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest_schedule/ui/scheduled_calls_screen.h"
#include "features/messaging/chat_realtime.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/ui/chat_list_view.h"
#include "features/messaging/ui/chats_screen.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/messaging/ui/new_chat_screen.h"
#include "support/accessibility_check.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kSnapshot = u"/api/messaging/Snapshot"_s;
const QString kSearch = u"/api/messaging/Search"_s;
const QString kContacts = u"/api/messaging/Contacts"_s;
const QString kCreate = u"/api/messaging/Thread"_s;

// Each thread stands for a case: a group with 100 unread, a direct chat with 99, a direct chat
// whose participant has no user id, and one with neither title nor participants. Tests refer to
// them by id and by position, so the order matters.
QJsonArray defaultThreads()
{
    return {threadJson(u"t-board"_s, u"Group"_s, u"Budget committee"_s, 100,
                       {person(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, true),
                        person(u"u-3"_s, u"Lina Saad"_s, u"lina@northwind.example"_s)},
                       u"Omar: the numbers are in"_s, u"2024-11-13T09:05:00Z"_s, 3),
            threadJson(u"t-omar"_s, u"Direct"_s, u"Omar Khalil"_s, 99,
                       {person(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, true)},
                       u"See you at ten"_s, u"2024-11-12T18:00:00Z"_s),
            threadJson(u"t-lina"_s, u"Direct"_s, u"Lina Saad"_s, 0,
                       {person(QString(), u"Lina Saad"_s, u"lina@northwind.example"_s, true)}, QString(),
                       u"2024-11-08T08:00:00Z"_s),
            threadJson(u"t-none"_s, u"Direct"_s, QString(), 0, {})};
}

// Bases are destroyed in reverse order, so ChatMember with its scope and clock goes before
// PageWindow with the widgets. The destructor has to close the pages for that reason.
struct Harness : PageWindow, ChatMember {
    // The snapshot route reads this list and the status below at each request, so a test can
    // change the answer while the screen is running.
    QJsonArray threads = defaultThreads();
    int snapshotStatus = 200;
    ChatsScreen* screen = nullptr;

    Harness()
    {
        // The hub is there before anything connects to it.
        hub();
        member.server.route("GET", kSnapshot, [this](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"threads"_s, threads}, {u"contacts"_s, QJsonArray()}},
                                      snapshotStatus);
        });
        // Queries starting with bu get one hit and others none. The snippet repeats the query, so
        // budget gives "the budget draft" and a test can tell which request an answer belongs to.
        // The hit's thread is not among the default ones.
        member.server.route("GET", kSearch, [](const RecordedRequest& r) {
            const QString q = r.queryValue(u"q"_s);
            QJsonArray hits;
            if (q.startsWith(u"bu"_s))
                hits.append(QJsonObject{{u"threadId"_s, u"t-elsewhere"_s},
                                        {u"threadTitle"_s, u"Audit group"_s},
                                        {u"threadType"_s, u"Group"_s},
                                        {u"senderName"_s, u"Lina Saad"_s},
                                        {u"snippet"_s, u"the "_s + q + u" draft"_s}});
            return TestResponse::json(QJsonObject{{u"hits"_s, hits}});
        });
        // This route and the two after it give empty answers, so a conversation opened from the
        // list has no messages to show.
        member.server.route("GET", u"/api/messaging/Messages"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"messages"_s, QJsonArray()}});
        });
        member.server.route("POST", u"/api/messaging/MarkRead"_s,
                            [](const RecordedRequest&) { return TestResponse::empty(200); });
        member.server.route("GET", u"/api/messaging/Threads"_s,
                            [](const RecordedRequest&) { return TestResponse::json(QJsonArray()); });
        showWindow(QSize(900, 760));
    }
    // Closes the pages while the scope and clock they use still exist.
    ~Harness() { closePages(); }

    // Waits for the first snapshot, so a test that wants to see the loading state opens the screen
    // itself. This name hides PageWindow::open, which then has to be called with its class name.
    void open()
    {
        screen = PageWindow::open(new ChatsScreen(*member.scope));
        QTRY_VERIFY(!screen->isLoading());
    }
    // Writes each row as a letter for its kind and a text, so one comparison covers kind, order
    // and content. T and M carry a thread id, H and N the text shown.
    QStringList rowTexts() const
    {
        QStringList out;
        for (const ChatListRow& r : screen->model()->rows()) {
            switch (r.kind) {
            case ChatListRow::Kind::thread:
                out << u"T:"_s + r.thread.threadId;
                break;
            case ChatListRow::Kind::header:
                out << u"H:"_s + r.text;
                break;
            case ChatListRow::Kind::hit:
                out << u"M:"_s + r.hit.threadId;
                break;
            case ChatListRow::Kind::noHits:
                out << u"N:"_s + r.text;
                break;
            }
        }
        return out;
    }
    // What the search field reports as the user edits it.
    void type(const QString& text) { screen->setQuery(text); }
    QWidget* top() const { return stack->currentWidget(); }
};

} // namespace

// The chat list on the offscreen platform against the test server, on a manual clock.
class ChatsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row, so the language and theme left by a screenshot do not reach the
    // next one.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void cleanupTestCase()
    {
        // The chat hub's connection attempts of the last screens end once their closed sockets are heard.
        QTest::qWait(300);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("ids");
        QTest::newRow("empty") << QString() << u"t-board,t-omar,t-lina,t-none"_s;
        QTest::newRow("spaces only") << u"   "_s << u"t-board,t-omar,t-lina,t-none"_s;
        QTest::newRow("title, any case") << u"BUDGET"_s << u"t-board"_s;
        // The group is found through its participant Lina Saad, as its title does not contain the
        // word.
        QTest::newRow("participant name") << u"lina"_s << u"t-board,t-lina"_s;
        // No title or name contains this text, so it can match by address alone.
        QTest::newRow("participant e-mail only") << u"omar@north"_s << u"t-board,t-omar"_s;
        // The spaces are dropped and the s is found in Saad. The preview "See you at ten" has one
        // as well, yet t-omar is not listed: previews are not searched.
        QTest::newRow("one letter around spaces") << u" s "_s << u"t-board,t-lina"_s;
        QTest::newRow("nothing") << u"zzz"_s << QString();
    }
    // Works on parsed threads without a window. The ids are joined, so their order is checked
    // along with the selection.
    void filters()
    {
        QFETCH(QString, query);
        QFETCH(QString, ids);
        QList<ChatThread> threads;
        for (const QJsonValue& t : defaultThreads())
            threads.append(ChatThread::fromJson(t.toObject()));
        QStringList shown;
        for (const ChatThread& t : ChatsScreen::visibleThreads(threads, query))
            shown << t.threadId;
        QCOMPARE(shown.join(u','), ids);
    }

    void threadRows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("dot");
        QTest::newRow("group: no dot, 99+") << 0 << u"99+"_s << QString() << QString();
        // 99 is the highest count written out; the 100 of the row above already reads 99+.
        QTest::newRow("direct with user id: live dot") << 1 << u"99"_s << u"OK"_s << u"presence"_s;
        // This person is sent with isOnline true but without a userId, which gives the dot kind
        // online instead of presence.
        QTest::newRow("direct without user id: green dot") << 2 << u"0"_s << u"LS"_s << u"online"_s;
        QTest::newRow("no participants: ? and no dot") << 3 << u"0"_s << u"?"_s << QString();
    }
    void threadRows()
    {
        QFETCH(int, index);
        QFETCH(QString, badge);
        QFETCH(QString, initials);
        QFETCH(QString, dot);
        const ChatThread t = ChatThread::fromJson(defaultThreads().at(index).toObject());
        QCOMPARE(unreadBadgeText(t.unreadCount), badge);
        const ChatAvatarSpec spec = threadAvatar(t, 22);
        QCOMPARE(spec.initials, initials);
        Harness h;
        auto* avatar = new ChatAvatar(*h.member.scope, spec, &h.window);
        QCOMPARE(avatar->dotKind(), dot);
        // The side of 44 is twice the 22 passed to threadAvatar, so that number is a radius.
        QCOMPARE(avatar->size(), QSize(44, 44));
    }

    void unreadPillReadsLeftToRightInEitherDirection()
    {
        // The same pill painted by a left-to-right and by a right-to-left painter must look the same:
        // in Arabic "99+" used to come out as "+99".
        QFont font;
        font.setPixelSize(11);
        font.setBold(true);
        const auto pill = [&](Qt::LayoutDirection direction) {
            QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setLayoutDirection(direction);
            paintUnreadPill(p, QRect(0, 0, 40, 20), u"99+"_s, font);
            // Painting has to end before the image is handed back, since a painter must not stay
            // active on it.
            p.end();
            return image;
        };
        const QImage ltr = pill(Qt::LeftToRight);
        QVERIFY(ltr != QImage(40, 20, QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(pill(Qt::RightToLeft), ltr);
    }

    // A line wholly in one direction reads in that direction whatever the row's, set at the row's
    // side: in Arabic "Thanks both." came out as ".Thanks both". A mixed line keeps the row's direction.
    void linesReadInTheirOwnDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sameInBothRows");
        QTest::newRow("english sentence") << u"Thanks both."_s << true;
        QTest::newRow("english question") << u"Can we put it first?"_s << true;
        QTest::newRow("arabic sentence") << u"نحتاج موافقة المجلس."_s << true;
        QTest::newRow("mixed") << u"Board مجلس الإدارة."_s << false;
    }
    void linesReadInTheirOwnDirection()
    {
        QFETCH(QString, text);
        QFETCH(bool, sameInBothRows);
        QFont font;
        font.setPixelSize(13);
        const auto line = [&](Qt::LayoutDirection direction) {
            QImage image(240, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setLayoutDirection(direction);
            // AlignAbsolute keeps the line at the right edge in both paintings. Qt otherwise
            // mirrors AlignRight for a right-to-left painter, and the images could differ by
            // position alone.
            paintChatLine(p, QRect(0, 0, 240, 20), text, font, Qt::black, Qt::AlignRight | Qt::AlignAbsolute);
            p.end();
            return image;
        };
        const QImage leftToRight = line(Qt::LeftToRight);
        QVERIFY(leftToRight != QImage(240, 20, QImage::Format_ARGB32_Premultiplied));
        // Compared as a truth value, so that the mixed line can demand a difference between the
        // two images.
        QCOMPARE(line(Qt::RightToLeft) == leftToRight, sameInBothRows);
    }

    // Follows the number of snapshot requests through the screen's life: one at opening, a second
    // and third by polling, a fourth after the hub's notices, and none once the screen is deleted.
    void loadsPollsAndFollowsTheHub()
    {
        Harness h;
        // Without the delay the answer could come before the loading view has been looked at.
        h.member.server.setFault("GET", kSnapshot, RouteFault::delayed(200ms).times(1));
        h.screen = h.PageWindow::open(new ChatsScreen(*h.member.scope));
        QVERIFY(h.screen->isLoading());
        QVERIFY(h.shown(u"chatsLoading"_s));
        QTRY_VERIFY(!h.screen->isLoading());
        QCOMPARE(h.rowTexts(), (QStringList{u"T:t-board"_s, u"T:t-omar"_s, u"T:t-lina"_s, u"T:t-none"_s}));
        QCOMPARE(h.count("GET", kSnapshot), 1);
        QCOMPARE(h.member.server.lastRequest("GET", kSnapshot).queryValue(u"threadTake"_s), u"40"_s);

        // Polling runs on the manual clock, so this step makes a poll due without any real
        // waiting.
        h.clock.advance(6s);
        QTRY_COMPARE(h.count("GET", kSnapshot), 2);

        // A failed reload keeps the list on screen.
        h.snapshotStatus = 500;
        h.clock.advance(6s);
        QTRY_COMPARE(h.count("GET", kSnapshot), 3);
        // The server counts a request when it arrives; the pause lets the failed answer reach the
        // screen before the list is checked.
        QTest::qWait(50);
        QCOMPARE(h.screen->threads().size(), 4);
        QVERIFY(h.shown(u"chatsList"_s));
        h.snapshotStatus = 200;

        // Ten hub notices 100 ms apart: one reload, 400 ms after the last.
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        // The spy shows that the client has heard a notice before the clock moves on. Without it
        // the clock could run ahead of notices still on their way, and the spacing of 100 ms would
        // be lost.
        QSignalSpy heard(h.member.scope->read(chatRealtimeProvider).get(), &ChatRealtime::events);
        const QJsonArray typing{QJsonObject{{u"threadId"_s, u"t-omar"_s}, {u"userId"_s, u"u-2"_s}}};
        for (int i = 0; i < 10; ++i) {
            h.hub().sendToAll(u"direct.typing"_s, typing);
            QTRY_COMPARE(heard.size(), i + 1);
            h.clock.advance(100ms);
        }
        QCOMPARE(h.count("GET", kSnapshot), 3);
        // The loop's last step has already put 100 ms after the tenth notice, so this makes 399 ms
        // and the single millisecond further down reaches 400. The whole burst takes 1.3 s of the
        // clock, less than the 6 s step used for a poll, so the fourth request comes from the hub.
        h.clock.advance(299ms);
        QTest::qWait(30);
        QCOMPARE(h.count("GET", kSnapshot), 3);
        h.clock.advance(1ms);
        QTRY_COMPARE(h.count("GET", kSnapshot), 4);

        // Closed: no timer of the screen fires again.
        const int before = h.count("GET", kSnapshot);
        delete h.screen;
        // Five times the step that made a poll due above, so a timer that outlived the screen
        // would show as a new request.
        h.clock.advance(30s);
        QTest::qWait(30);
        QCOMPARE(h.count("GET", kSnapshot), before);
    }

    // One letter filters the loaded threads and asks the server nothing. From two letters on the
    // list is split into conversations and messages, and a request follows after 300 ms of the
    // manual clock.
    void searches()
    {
        Harness h;
        h.open();
        h.type(u"b"_s);
        QCOMPARE(h.rowTexts(), (QStringList{u"T:t-board"_s}));
        h.type(u"bu"_s);
        // Search mode at once, with the count 0 until the answer of 300 ms later.
        QCOMPARE(h.rowTexts(), (QStringList{u"H:Conversations"_s, u"T:t-board"_s, u"H:Messages (0)"_s,
                                            u"N:No messages found."_s}));
        // One millisecond short of the delay; the real pause after it gives a request time to
        // arrive if one had been sent.
        h.clock.advance(299ms);
        QTest::qWait(30);
        QCOMPARE(h.count("GET", kSearch), 0);
        h.clock.advance(1ms);
        QTRY_COMPARE(h.screen->hits().size(), 1);
        QCOMPARE(h.member.server.lastRequest("GET", kSearch).queryValue(u"q"_s), u"bu"_s);
        QCOMPARE(h.rowTexts(), (QStringList{u"H:Conversations"_s, u"T:t-board"_s, u"H:Messages (1)"_s,
                                            u"M:t-elsewhere"_s}));

        // Back to one letter: hits cleared, the list filtered by it.
        h.type(u"b"_s);
        QVERIFY(h.screen->hits().isEmpty());
        QCOMPARE(h.rowTexts(), (QStringList{u"T:t-board"_s}));

        // An older answer that comes last is not shown over the newer one.
        h.member.server.setFault("GET", kSearch, RouteFault::delayed(300ms).times(1));
        // The answer to this query is the delayed one, so the answer to budget, asked later,
        // overtakes it.
        h.type(u"bud"_s);
        h.clock.advance(300ms);
        // The request for bud must have reached the server before the next query is typed, or the
        // one-time delay would fall on budget instead.
        QTRY_COMPARE(h.count("GET", kSearch), 2);
        h.type(u"budget"_s);
        h.clock.advance(300ms);
        QTRY_COMPARE(h.count("GET", kSearch), 3);
        QTRY_VERIFY(!h.screen->hits().isEmpty() && h.screen->hits().first().snippet == u"the budget draft"_s);
        // Longer than the delay of 300 ms, so the late answer to bud has come in by now and would
        // have replaced the snippet if it were accepted.
        QTest::qWait(400);
        QCOMPARE(h.screen->hits().first().snippet, u"the budget draft"_s);
    }

    void emptyViews_data()
    {
        QTest::addColumn<bool>("withThreads");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::newRow("no threads") << false << QString() << u"No conversations yet"_s;
        // Typed spaces filter nothing out, but they already count as a query for the title.
        QTest::newRow("no threads, spaces typed") << false << u"  "_s << u"No matches"_s;
        // No title, name or address contains a q. A single letter also stays below search mode,
        // where section headers would keep the list from being empty.
        QTest::newRow("no match") << true << u"q"_s << u"No matches"_s;
    }
    void emptyViews()
    {
        QFETCH(bool, withThreads);
        QFETCH(QString, query);
        QFETCH(QString, title);
        Harness h;
        // Emptied before the screen opens, so that its first snapshot already has no threads.
        if (!withThreads)
            h.threads = {};
        h.open();
        h.type(query);
        QVERIFY(h.shown(u"chatsEmpty"_s));
        QCOMPARE(h.text(u"chatsEmptyTitle"_s), title);
        QCOMPARE(h.text(u"chatsEmptyHint"_s), u"Start a chat with the compose button."_s);
    }

    void opensThreadsAndHits()
    {
        Harness h;
        h.open();
        // Spawned, not waited for, because the test has to go on and pop the page that this opens.
        spawn(h.screen->openThread(h.screen->threads().at(1)));
        QTRY_VERIFY(qobject_cast<ConversationScreen*>(h.top()));
        auto* conversation = qobject_cast<ConversationScreen*>(h.top());
        QCOMPARE(conversation->threadId(), u"t-omar"_s);
        // The server still counts it unread: the badge goes at once, the reload follows.
        h.member.server.setFault("GET", kSnapshot, RouteFault::delayed(300ms).times(1));
        const int loads = h.count("GET", kSnapshot);
        h.stack->pop();
        // The reload is held back for 300 ms, which leaves time to see the badge at 0 while one
        // load is still running.
        QTRY_COMPARE(h.screen->threads().at(1).unreadCount, 0);
        QCOMPARE(h.screen->loadsRunning(), 1);
        QTRY_COMPARE(h.screen->loadsRunning(), 0);
        QCOMPARE(h.count("GET", kSnapshot), loads + 1);
        // The MarkRead route changes nothing in the served threads, so the snapshot still says 99
        // and the reload puts that number back over the local 0.
        QCOMPARE(h.screen->threads().at(1).unreadCount, 99);

        // A hit whose thread is not listed opens a thread made from it.
        ChatSearchHit hit;
        hit.threadId = u"t-elsewhere"_s;
        hit.threadTitle = u"Audit group"_s;
        hit.threadType = u"Group"_s;
        // Only these three fields of the hit are set, so the title and the group state checked
        // below can come from nowhere else.
        spawn(h.screen->openHit(hit));
        QTRY_VERIFY(qobject_cast<ConversationScreen*>(h.top()));
        conversation = qobject_cast<ConversationScreen*>(h.top());
        QCOMPARE(conversation->threadId(), u"t-elsewhere"_s);
        QCOMPARE(conversation->shownTitle(), u"Audit group"_s);
        QVERIFY(conversation->isGroup());
        h.stack->pop();
        QTRY_VERIFY(h.top() == h.screen);
        // Coming back starts a reload here too; waiting for it lets the test end with no load
        // under way.
        QTRY_COMPARE(h.screen->loadsRunning(), 0);
    }

    // The server answers the creation with t-lina, which the list already holds in third place. It
    // must move to the top without appearing twice, so four ids are expected and not five.
    void newChatGoesOnTopOnce()
    {
        Harness h;
        h.member.server.route("GET", kContacts, [](const RecordedRequest&) {
            return TestResponse::json(
                QJsonArray{person(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s)});
        });
        h.member.server.route("POST", kCreate, [](const RecordedRequest&) {
            return TestResponse::json(
                QJsonObject{{u"thread"_s, threadJson(u"t-lina"_s, u"Direct"_s, u"Lina Saad"_s, 0, {})}});
        });
        h.open();
        spawn(h.screen->newChat());
        QTRY_VERIFY(qobject_cast<NewChatScreen*>(h.top()));
        auto* chooser = qobject_cast<NewChatScreen*>(h.top());
        QTRY_VERIFY(!chooser->isLoading());
        // The one contact offered is Omar, while the created thread is Lina's. Which conversation
        // opens is thus decided by the server's answer and not by the person chosen.
        chooser->toggle(chooser->results().first());
        spawn(chooser->start());
        QTRY_VERIFY(qobject_cast<ConversationScreen*>(h.top()));
        QCOMPARE(qobject_cast<ConversationScreen*>(h.top())->threadId(), u"t-lina"_s);
        // Read before the conversation is popped, because the reload that follows brings back the
        // order of the snapshot.
        QStringList ids;
        for (const ChatThread& t : h.screen->threads())
            ids << t.threadId;
        QCOMPARE(ids, (QStringList{u"t-lina"_s, u"t-board"_s, u"t-omar"_s, u"t-none"_s}));
        h.stack->pop();
        QTRY_VERIFY(h.top() == h.screen);
        QTRY_COMPARE(h.screen->loadsRunning(), 0);
    }

    // The first column is the object name of a card in the sheet, the second the class of the page
    // it must open.
    void createMenu_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("page");
        QTest::newRow("meet a guest") << u"createMeetGuest"_s << u"MeetGuestScreen"_s;
        QTest::newRow("schedule a call") << u"createScheduleCall"_s << u"ScheduledCallsScreen"_s;
        QTest::newRow("new chat") << u"createNewChat"_s << u"NewChatScreen"_s;
    }
    void createMenu()
    {
        QFETCH(QString, row);
        QFETCH(QString, page);
        Harness h;
        h.open();
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        KitModalSheet* sheet = nullptr;
        // The assignment sits inside the condition, so the search is repeated until the sheet
        // exists and the pointer found last is kept.
        QTRY_VERIFY((sheet = h.window.findChild<KitModalSheet*>()));
        auto* tap = sheet->findChild<TapCard*>(row);
        QVERIFY(tap);
        tap->click();
        // A qualified class name such as quorvel::NewChatScreen is cut to the part after the last
        // pair of colons. The wait is needed because the page may come up some time after the
        // click.
        QTRY_COMPARE(QString::fromLatin1(h.top()->metaObject()->className()).section(u"::"_s, -1), page);
    }

    void screenshots_data() { addAppearanceRows(); }
    // Saves four pictures for each look. The empty list needs a different first snapshot, so it
    // gets a Harness of its own after the first has been closed at the end of its block.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Set before the screen is built, so it is created in this language and theme.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        {
            Harness h;
            h.open();
            QTest::qWait(50);
            QVERIFY(expectAccessible(h.screen));
            h.window.grab().save(screenshotPath(u"chats_list_"_s + look));
            h.type(u"bu"_s);
            // The search delay runs on the manual clock and would never end by real waiting. The
            // hit is awaited next, so the picture shows the answer and not the count of 0.
            h.clock.advance(300ms);
            QTRY_COMPARE(h.screen->hits().size(), 1);
            h.window.grab().save(screenshotPath(u"chats_search_"_s + look));
            // Ends search mode, so the menu is pictured over the plain list.
            h.type(QString());
            h.screen->showCreateMenu();
            QTest::qWait(50);
            h.window.grab().save(screenshotPath(u"chats_create_menu_"_s + look));
        }
        {
            Harness h;
            h.threads = {};
            h.open();
            h.window.grab().save(screenshotPath(u"chats_empty_"_s + look));
        }
    }
};

QTEST_MAIN(ChatsScreenTest)
#include "tst_chats_screen.moc"
