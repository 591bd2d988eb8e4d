/*
 * Runs a ConversationScreen in a test window against an in-process server and chat hub, with a
 * clock the test moves by hand and fakes for calls, file picker, launcher, recorder and player. A
 * typical test builds a Harness, sets its routes and message list, opens a thread, acts through
 * the screen, its widgets or hub notices, and then checks the requests that arrived and the state
 * shown. Polling, recording and the typing line follow the manual clock, while network answers,
 * layout and long presses need the real event loop, hence the mix of clock.advance() and QTRY
 * waits. Routes go in before the step that needs them, and a hub notice is sent once the screen
 * has connected. The slots ending in `_data` supply the rows for the test of the same name.
 */
#include "chat_test_server.h"

#include "core/l10n/l10n.h"
#include "core/network/signalr/deferred.h"
#include "core/platform/audio_player.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/platform_registry.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/calling/ui/call_screen.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/messaging/chat_mentions.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_watcher.h"
#include "features/messaging/ui/chat_composer.h"
#include "features/messaging/ui/chat_file_picker.h"
#include "features/messaging/ui/conversation_screen.h"
#include "features/messaging/ui/message_view.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/fake_audio_devices.h"
#include "support/fake_organisation.h"
#include "support/page_window.h"
#include "support/recording_launcher.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

// Shared by the routes and by the request counts in the tests, so that a count can't quietly look
// at another path than the one the route answers.
const QString kMessages = u"/api/messaging/Messages"_s;
const QString kMarkRead = u"/api/messaging/MarkRead"_s;
const QString kRename = u"/api/messaging/Rename"_s;

QJsonObject messageJson(const QString& id, const QString& sender, const QString& text, const QString& sentOn,
                        const QString& reactions = {})
{
    const QString name = sender == u"u-1"_s   ? u"Amira Haddad"_s
                         : sender == u"u-3"_s ? u"Lina Saad"_s
                                              : u"Omar Khalil"_s;
    return {{u"messageId"_s, id},
            {u"threadId"_s, u"t1"_s},
            {u"senderUserId"_s, sender},
            {u"senderName"_s, name},
            {u"senderEmail"_s, name.section(u' ', 0, 0).toLower() + u"@northwind.example"_s},
            {u"messageText"_s, text},
            {u"sentOn"_s, sentOn},
            {u"reactionsJson"_s, reactions}};
}

// Lays the fields of `more` over a message. The message is taken by value, so the caller's object
// stays as it was and one base can serve several rows, as `plain` does in attaches_data(). Where
// both have a key, insert() replaces the value, so `more` wins.
QJsonObject with(QJsonObject message, const QJsonObject& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        message.insert(it.key(), it.value());
    return message;
}

// The attachment fields alone, to be laid over a message using with(). A negative size leaves the
// size field out altogether, while 0 is still written: the empty-file row of
// opensAttachments_data() lists its attachment with a size of 0.
QJsonObject attachment(const QString& kind, const QString& url, const QString& name, qint64 size = -1)
{
    QJsonObject a{{u"attachmentKind"_s, kind}, {u"attachmentUrl"_s, url}, {u"attachmentName"_s, name}};
    if (size >= 0)
        a.insert(u"attachmentSize"_s, double(size));
    return a;
}

// The desktop's file dialog in a test: gives what the test put in `next`, or fails when told to.
class ScriptedFilePicker : public ChatFilePicker {
public:
    // Left unset it stands for a cancelled dialog: pickFile() then hands back an empty optional.
    std::optional<PickedFile> next;
    bool fails = false;
    int asked = 0;
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget*) override
    {
        // Counted before a possible failure, so `asked` tells how often the screen went for the
        // picker, whatever came of it. attaches() uses this to show that a second attach during an
        // upload opens no second picker.
        ++asked;
        // The co_return below makes this function a coroutine, so the exception is kept in the
        // task and comes out where the screen awaits it, not at the call itself.
        if (fails)
            throw std::runtime_error("no file dialog here");
        co_return next;
    }
};

// Takes the desktop's place for links: records every address handed to it.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds its handler by method name, so this must stay an invokable slot that
    // takes one QUrl, under the name the test registers: "open".
    void open(const QUrl& url) { opened.append(url); }
};

// Points of a row where the view finds `part`, scanned every three pixels.
QList<QPoint> pointsOf(MessageView* view, int row, MessageDelegate::Hit::Part part)
{
    // Points are gathered from top to bottom and, within a line, from left to right, so first()
    // lies in the topmost line with a hit and last() in the lowest one; bubbles() leans on that
    // order. A row that isn't laid out has an empty rectangle, the loops don't run and the list
    // comes back empty, which is why callers retry until it has points. A part thinner than three
    // pixels can fall between the steps.
    QList<QPoint> points;
    const QRect r = view->visualRect(view->model()->index(row, 0));
    for (int y = r.top(); y <= r.bottom(); y += 3) {
        for (int x = r.left(); x <= r.right(); x += 3) {
            if (view->hitAt(QPoint(x, y)).part == part)
                points.append(QPoint(x, y));
        }
    }
    return points;
}

// Sends the context menu event itself, because a right click simulated with QTest delivers mouse
// events to the widget without the menu event that a window system adds. It goes to the viewport,
// whose coordinates are those hitAt() and pointsOf() work in. sendEvent() returns after delivery,
// so an event on the stack will do.
void rightClick(MessageView* view, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

// A picture file of the given size.
QByteArray pngOf(QSize size, QColor colour)
{
    // A plain area of one colour, encoded in memory. The buffer writes straight into `bytes`,
    // which therefore holds the finished picture once save() returns.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A call service whose hub answers with a call id after `answer` is resolved by the test.
class FakeCalls : public CallService {
public:
    // Goes up before the wait on `answer`, so a second call that got as far as the service would
    // show as 2 even while the first still hangs.
    int started = 0;
    Deferred<void> answer;
    bool connected() const override { return true; }
    QCoro::Task<std::optional<QJsonObject>> startCall(QString, bool) override
    {
        ++started;
        // The coroutine waits on a copy while startsCalls() resolves the member: this works
        // because copies of a Deferred share one outcome.
        const Deferred<void> wait = answer;
        co_await wait;
        co_return QJsonObject{{u"callId"_s, u"call-7"_s}};
    }
};

// The group most tests open: Omar, who is online, and Lina. The signed-in user isn't among the
// participants, so a member count of 0 makes the header count 2 + 1 = "3 members", while a count
// such as 7 is shown as given.
QJsonObject groupThread(int memberCount = 0)
{
    return threadJson(u"t1"_s, u"Group"_s, u"Budget committee"_s, 2,
                      {person(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, true),
                       person(u"u-3"_s, u"Lina Saad"_s, u"lina@northwind.example"_s)},
                      QString(), QString(), memberCount);
}

// Everything one test needs, built fresh for each data row. The fakes are held here as shared
// pointers as well as handed to the scope or the registry, so that a test can set them up
// beforehand and read what they recorded afterwards.
struct Harness : PageWindow {
    // Stands at 10:30 UTC on the day of most test messages and moves when a test calls advance().
    // The scope gets a bare pointer to it, so the clock has to outlive `member`; the destructor
    // sees to that by resetting `member` first.
    ManualClock clock{QDateTime(QDate(2024, 11, 13), QTime(10, 30), Qt::UTC)};
    std::shared_ptr<CallService> calls;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    // Held through a pointer so that it can be built in the constructor body, after the fakes it
    // refers to, and torn down in the destructor at a chosen moment instead of at the end of
    // member destruction.
    std::unique_ptr<MemberScope> member;
    // What the message route answers with. The route reads it anew at each request, so a test
    // changes the next poll's answer by changing this array.
    QJsonArray server;
    // Null until open(). After a test deletes the screen the pointer is stale until open() sets it
    // again; in between use helpers such as requests(), which go through `member` alone.
    ConversationScreen* screen = nullptr;

    // By default the plain CallService, which yields no call, and calling switched on. `callsOn`
    // reaches the screen through the general-settings answer below, not directly, so the call
    // buttons take their state a little after the screen opens.
    explicit Harness(std::shared_ptr<CallService> callService = std::make_shared<CallService>(),
                     bool callsOn = true)
        : calls(std::move(callService))
    {
        // The casts hand over the clock and the picker as their base types instead of as the test
        // classes, so the screen meets them through the same interfaces as in the application.
        member = std::make_unique<MemberScope>(
            memberSession(u"Amira Haddad"_s),
            std::vector<ProviderOverride>{
                sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                callServiceProvider.overrideWithValue(calls),
                chatFilePickerProvider.overrideWithValue(std::shared_ptr<ChatFilePicker>(picker))});
        // The registry is one object for the whole process. These entries would still be there for
        // the next test, so the destructor clears them again.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioRecorder::kPluginName), recorder);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        // The hub is there before anything connects to it.
        hub();
        // Makes `u-1` the signed-in user, before a screen opens. Tests depend on this id for own
        // messages, for own typing and read notices, and for whom an action sheet offers "Delete".
        // The capitals in the e-mail differ from the lower-case address that messageJson() writes
        // for the same person.
        waitTask(
            member->store->writeUser(u"u-1"_s, u"amira"_s, u"Amira Haddad"_s, u"Amira@Northwind.example"_s));
        // The array is read when the request is answered, through `this`, and not copied when the
        // route is set.
        member->server.route("GET", kMessages, [this](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"messages"_s, server}});
        });
        member->server.route("POST", kMarkRead,
                             [](const RecordedRequest&) { return TestResponse::empty(200); });
        member->server.route("GET", u"/api/messaging/Threads"_s,
                             [](const RecordedRequest&) { return TestResponse::json(QJsonArray()); });
        // The switch that shows or hides the audio and video call buttons.
        member->server.routeJson("GET", u"/api/general-settings"_s,
                                 QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"calls"_s, callsOn}}}});
        // The size matters to the scrolling tests: 40 one-line messages must overflow the view for
        // readerAtTheEndStaysThereWhenTheLastMessageGrows() to have a scroll bar to check.
        showWindow(QSize(900, 760));
    }
    // The order counts. Pages close while the scope and its server are still there, because a
    // closing conversation gives its thread back to the watcher it read from that scope. Then the
    // scope goes, while the clock it points to is still alive, and last the process-wide registry
    // is emptied for the next test.
    ~Harness()
    {
        closePages();
        member.reset();
        PlatformRegistry::instance().clear();
    }

    // Returns once the first read of the messages is over, so a test may look at the list directly
    // afterwards. The message list and the fault for the first read must be in place before this
    // call. On a timeout QTRY_VERIFY leaves just this helper: the failure is recorded, but the
    // calling test goes on. It may be called again after the screen was deleted.
    void open(const QJsonObject& thread)
    {
        screen = PageWindow::open(new ConversationScreen(*member->scope, ChatThread::fromJson(thread)));
        QTRY_VERIFY(!screen->isLoading());
    }
    HubServer& hub() { return member->server.hub(u"/hubs/chat"_s); }
    // Sends a chat notice to the connected clients. For example, kind "edit" becomes the hub
    // method "direct.edit" with the payload as its one argument. The thread is `t1` unless the
    // payload names another as a string, as the `t2` notice does in
    // mergesReadsAndNoticesWithoutDuplicates(). Tests wait for connectionCount() to reach 1 first,
    // so that there is somebody to receive it.
    void notice(const QString& kind, QJsonObject payload)
    {
        payload.insert(u"threadId"_s, payload.value(u"threadId"_s).toString(u"t1"_s));
        hub().sendToAll(u"direct."_s + kind, QJsonArray{payload});
    }
    // The ids of the whole held history in its order, including older messages that have no row in
    // the view yet; rowOf() turns a place in this list into a row.
    QStringList ids() const
    {
        QStringList out;
        for (const ChatMessage& m : screen->messages()->messages())
            out << m.messageId;
        return out;
    }
    // Counts since the harness was built, so tests compare with a running total: opening a thread
    // is the first read and the first poll makes it 2.
    int requests(const QByteArray& method, const QString& path) const
    {
        return int(member->server.requests(method, path).size());
    }
    // An empty object when the last body wasn't a JSON object, so a comparison fails instead of
    // crashing.
    QJsonObject lastBody(const QString& path) const
    {
        return member->server.lastRequest("POST", path).json().toObject();
    }
    // Whether the last upload sent one file part of that name and contents.
    bool uploaded(const QString& name, const QByteArray& body) const
    {
        const std::optional<MultipartPart> part =
            member->server.lastRequest("POST", u"/api/messaging/Upload"_s).part(u"file"_s);
        // A missing part gives false rather than a look into an empty optional.
        return part && part->fileName == name && part->body == body;
    }
    // Null while no sheet is open, so tests use it both to wait for a sheet and to wait until a
    // dismissed one has gone.
    KitModalSheet* sheet() const { return window.findChild<KitModalSheet*>(); }
    // The action rows of the open actions sheet, by their texts.
    QStringList actionTexts() const
    {
        // Needs an open sheet, since sheet() is used without a check; wait for h.sheet() first.
        QStringList out;
        for (TapCard* row : sheet()->findChildren<TapCard*>(u"messageAction"_s))
            out << row->text();
        return out;
    }
    // Clicks the first action row with this text. The texts are compared as shown, so it works
    // with the English that init() sets. It returns straight after the click, because handling the
    // click may take the sheet down and with it the remaining rows of the loop. As in open(),
    // QFAIL ends this helper and not the test that called it.
    void chooseAction(const QString& text)
    {
        for (TapCard* row : sheet()->findChildren<TapCard*>(u"messageAction"_s)) {
            if (row->text() == text) {
                row->click();
                return;
            }
        }
        QFAIL(qPrintable(u"no action "_s + text));
    }
    // The model has rows for the newest part of the history alone, and hiddenCount() is how many
    // older messages lie before the first row. With two messages and none hidden, `m2` is 1 - 0 =
    // row 1. An unknown id, or one still hidden, gives a negative number.
    int rowOf(const QString& id) const { return int(ids().indexOf(id)) - screen->messages()->hiddenCount(); }
};

} // namespace

// The conversation screen on the offscreen platform against the test server and its chat hub.
class ConversationScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Language and theme are
    // global, so without it the Arabic or dark rows of bubbles() and screenshots() would carry
    // over into the tests after them.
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
        // Two participants and no count from the server: 2 plus the user makes 3. In the next row
        // the server's 7 is taken as it is, with nobody added.
        QTest::newRow("group counts the user in")
            << groupThread(0) << u"Budget committee"_s << u"3 members"_s;
        QTest::newRow("group with a count") << groupThread(7) << u"Budget committee"_s << u"7 members"_s;
        // One to one, the line under the title tells about the other person: the e-mail while
        // offline, "Online" in the next row, where the last argument of person() is true.
        QTest::newRow("direct, offline: e-mail")
            << threadJson(u"t1"_s, u"Direct"_s, u"Lina"_s, 0,
                          {person(u"u-3"_s, u"Lina Saad"_s, u"lina@n.example"_s)})
            << u"Lina"_s << u"lina@n.example"_s;
        QTest::newRow("direct, online") << threadJson(u"t1"_s, u"Direct"_s, u"Omar"_s, 0,
                                                      {person(u"u-2"_s, u"Omar"_s, u"o@n.example"_s, true)})
                                        << u"Omar"_s << u"Online"_s;
        // With nobody to name, the title falls back to "Conversation" and the second line stays
        // empty.
        QTest::newRow("no participants, no title")
            << threadJson(u"t1"_s, u"Direct"_s, QString(), 0, {}) << u"Conversation"_s << QString();
    }
    void header()
    {
        QFETCH(QJsonObject, thread);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // The message list is left empty, so the same rows also check the greeting of an empty
        // conversation.
        Harness h;
        h.open(thread);
        QCOMPARE(h.screen->shownTitle(), title);
        QCOMPARE(h.screen->subtitle(), subtitle);
        QVERIFY(h.shown(u"conversationEmpty"_s));
        QCOMPARE(h.text(u"conversationEmpty"_s), u"No messages yet. Say hello!"_s);
    }

    // Follows one message list through its sources: the first read, live notices from the hub and
    // the poll every 3 seconds. A message is known by its id, so whichever source comes second
    // must merge into the row that is there.
    void mergesReadsAndNoticesWithoutDuplicates()
    {
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s),
                    messageJson(u"m2"_s, u"u-1"_s, u"Hi Omar"_s, u"2024-11-13T09:01:00Z"_s)};
        h.open(groupThread());
        QCOMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s}));
        // Opening reports the thread as read once, and names it to the watcher as the one on
        // screen; closingHandsTheThreadBack() covers the other half.
        QTRY_COMPARE(h.requests("POST", kMarkRead), 1);
        QCOMPARE(h.member->scope->read(messagingWatcherProvider)->activeThreadId, std::optional(u"t1"_s));

        // Live first, then the poll brings the same message: shown once.
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        const QJsonObject m3 = messageJson(u"m3"_s, u"u-2"_s, u"Numbers are in"_s, u"2024-11-13T09:02:00Z"_s);
        h.notice(u"message"_s, {{u"message"_s, m3}});
        QTRY_COMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s, u"m3"_s}));
        h.server.append(m3);
        // Set up after `m3` has arrived live, so the spies count what the polls do and not that
        // first insertion.
        QSignalSpy changed(h.screen->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(h.screen->messages(), &QAbstractItemModel::rowsInserted);
        h.clock.advance(3s);
        QTRY_COMPARE(h.requests("GET", kMessages), 2);
        // The request count goes up when the server gets the poll, before the screen has merged
        // the answer. This pause lets the answer come in, so that the two zeros below mean "merged
        // without a change" and not "nothing merged yet".
        QTest::qWait(30);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(inserted.size(), 0);

        // A poll with a changed reaction redraws that one message.
        h.server[0] =
            messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s, uR"({"👍":["u-1"]})"_s);
        h.clock.advance(3s);
        // The spy stood at 0 after the first poll, so 1 means that a single change was reported
        // for three polled messages, two of them unchanged.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(h.screen->messages()->at(0).reactionsJson, uR"({"👍":["u-1"]})"_s);

        // Edits and deletes patch in place; an id not listed changes nothing.
        h.notice(u"edit"_s, {{u"messageId"_s, u"m3"_s}, {u"text"_s, u"Numbers are final"_s}});
        h.notice(u"delete"_s, {{u"messageId"_s, u"m1"_s}});
        h.notice(u"delete"_s, {{u"messageId"_s, u"elsewhere"_s}});
        // Neither this notice nor the next may touch the list: here the message isn't an object,
        // and the one after it belongs to thread `t2` although this screen shows `t1`.
        h.notice(u"message"_s, {{u"message"_s, u"not an object"_s}});
        h.notice(u"message"_s,
                 {{u"threadId"_s, u"t2"_s},
                  {u"message"_s, messageJson(u"x"_s, u"u-2"_s, u"x"_s, u"2024-11-13T09:03:00Z"_s)}});
        // Waiting for the deletion is enough for the edit as well: the edit of `m3` was sent
        // before it on the same connection and is applied first.
        QTRY_VERIFY(h.screen->messages()->at(0).isRetracted);
        QCOMPARE(h.screen->messages()->at(0).text, QString());
        QCOMPARE(h.screen->messages()->at(2).text, u"Numbers are final"_s);
        // A deleted message keeps its row and loses its text, so the three ids still stand in
        // their places after the edit and the deletion.
        QVERIFY(h.screen->messages()->at(2).isEdited);
        QCOMPARE(h.ids(), (QStringList{u"m1"_s, u"m2"_s, u"m3"_s}));
    }

    // Two polls overlap and their answers come in the wrong order: the second request of the test
    // is held for 300 ms, the third is answered at once. The screen has to keep the answer of the
    // later request.
    void anOlderPollAnswerIsDropped()
    {
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"first"_s, u"2024-11-13T09:00:00Z"_s)};
        h.open(groupThread());
        // The first poll is slow and answers with what the server had before the edit.
        h.member->server.setFault("GET", kMessages, RouteFault::delayed(300ms).times(1));
        h.clock.advance(3s);
        // The slow request must have reached the server before the array changes, because the test
        // needs its answer to carry the old text.
        QTRY_COMPARE(h.requests("GET", kMessages), 2);
        h.server[0] = messageJson(u"m1"_s, u"u-2"_s, u"edited"_s, u"2024-11-13T09:00:00Z"_s);
        h.clock.advance(3s);
        QTRY_COMPARE(h.screen->messages()->at(0).text, u"edited"_s);
        // Longer than the 300 ms delay, so the late answer has come in by now; if it were applied,
        // the text would go back to "first".
        QTest::qWait(400);
        QCOMPARE(h.screen->messages()->at(0).text, u"edited"_s);
    }

    void statusLine_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("status");
        // The time of `m2`, the user's last message in statusLine(). Reading counts as seen from
        // this very time on: 09:01:00 gives "Seen by Omar", while 09:00:30 covers just the older
        // message and gives nothing.
        const QString lastOwn = u"2024-11-13T09:01:00Z"_s;
        // The id is written "U-1" while the signed-in user is `u-1`: ids are compared without
        // regard to case, or the user would be told of his own typing.
        QTest::newRow("typing from self, any case")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"U-1"_s}, {u"name"_s, u"Me"_s}} << QString();
        QTest::newRow("typing in a group")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}}
            << u"Omar is typing…"_s;
        QTest::newRow("typing without a name")
            << true << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}} << u"Someone is typing…"_s;
        QTest::newRow("typing one to one")
            << false << u"typing"_s << QJsonObject{{u"userId"_s, u"u-2"_s}} << u"typing…"_s;
        // A time that can't be read must not count as having seen the message.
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
        // With a single other person the name adds nothing, so it is left out although the notice
        // carries one; typing is treated the same way further up.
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
        // Needed above all by the rows that expect an empty status: the line is empty before the
        // notice arrives too, so without the marker they would pass before anything was handled.
        QTRY_COMPARE(h.screen->messages()->at(0).text, u"marker"_s);
        QCOMPARE(h.screen->statusText(), status);
        // The time limit is exact: after 3999 ms the text still stands, and with one more, at 4000
        // ms, it is gone. The manual clock makes this checkable without waiting for real.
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
    // Runs a call start with two services. FakeCalls holds its answer back, so the waiting state
    // can be looked at, and then leads to the call page; the plain service gives no call, and the
    // user gets a message instead.
    void startsCalls()
    {
        QFETCH(bool, fake);
        QFETCH(bool, pushed);
        // Made in both rows, though the second doesn't hand it to the screen, so that resolve()
        // below needs no condition.
        auto fakeCalls = std::make_shared<FakeCalls>();
        Harness h(fake ? std::shared_ptr<CallService>(fakeCalls) : std::make_shared<CallService>());
        h.open(groupThread());
        // The button appears once the general settings have arrived with calls switched on, hence
        // the wait.
        QTRY_VERIFY(h.screen->audioCallButton()->isVisibleTo(h.screen));
        // Runs until the first real wait and then returns here, which is why the state can be
        // checked a few lines further on without running the event loop.
        spawn(h.screen->startCall(true));
        // A second tap while the first waits does nothing.
        spawn(h.screen->startCall(true));
        // The stand-in answers at once; the fake waits until told.
        QCOMPARE(h.screen->isStartingCall(), fake);
        fakeCalls->answer.resolve();
        if (pushed) {
            QTRY_VERIFY(qobject_cast<CallScreen*>(h.stack->currentWidget()));
            auto* call = qobject_cast<CallScreen*>(h.stack->currentWidget());
            // The call id comes from the service, while the thread, the title used as caller name
            // and the video choice come from the screen that started the call.
            QCOMPARE(call->callId(), u"call-7"_s);
            QCOMPARE(call->threadId(), u"t1"_s);
            QCOMPARE(call->callerName(), u"Budget committee"_s);
            QVERIFY(call->video());
            // startCall() ran twice, yet the service was asked once: the second run stopped before
            // reaching it.
            QCOMPARE(fakeCalls->started, 1);
        } else {
            QTRY_COMPARE(h.message(), u"Could not start the call."_s);
        }
        QTRY_VERIFY(!h.screen->isStartingCall());
    }

    void callButtonsFollowTheSwitch()
    {
        // The counterpart of startsCalls(): the settings answer says calls are off, so both
        // buttons have to be hidden. isVisibleTo() asks whether the button is hidden relative to
        // the screen, whatever the state of the window around it.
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
        // The new title is taken over after the server agrees, so on a 500 the old one stays in
        // the header and a message explains why.
        QTest::newRow("refused") << 500 << u"Budget committee"_s << u"Couldn’t rename the group."_s;
    }
    void renames()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Harness h;
        // The route goes in before the dialog is confirmed, with the status of the row; `status`
        // is copied because the handler is kept by the server.
        h.member->server.route("POST", kRename,
                               [status](const RecordedRequest&) { return TestResponse::empty(status); });
        h.open(groupThread());
        bool done = false;
        // rename() doesn't finish until the dialog has been answered, so the test lets it run
        // beside itself and drives the dialog meanwhile. The screen and the flag are parameters,
        // not captures: a coroutine copies its parameters into its own frame, whereas captures are
        // read from the lambda object.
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
        // The blanks around the name must not reach the server: the body checked below holds
        // "Audit".
        field->setText(u"  Audit  "_s);
        dialog->okButton()->click();
        // Waits for the whole of rename(), past the server's answer, so that the title and the
        // message below have their final state.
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
        // Opening set the watcher's thread to `t1`; the watcher belongs to the scope and outlives
        // the screen, so it can still be asked after the screen is deleted.
        QCOMPARE(watcher->activeThreadId, std::optional(u"t1"_s));
        delete h.screen;
        QVERIFY(!watcher->activeThreadId);
        // Another screen took the watcher meanwhile: closing leaves its thread alone.
        h.open(groupThread());
        // Plays the part of another conversation that became active later. The closing screen may
        // clear the field just when it still holds its own `t1`; clearing `t9` would undo the
        // other screen's claim.
        watcher->activeThreadId = u"t9"_s;
        delete h.screen;
        QCOMPARE(watcher->activeThreadId, std::optional(u"t9"_s));
        // Polling must end with the screen. At one poll every 3 seconds, 10 seconds would bring
        // three more reads if its timer lived on.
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
        // One message a minute from 1 November, 08:00, so the last of the 10000 falls on 8
        // November, 06:39, before the clock's present. Every third message is the user's own, and
        // Arabic and English lines alternate, so the layout meets both sides and both directions.
        for (int i = 0; i < 10000; ++i)
            many.append(messageJson(u"m%1"_s.arg(i), i % 3 ? u"u-2"_s : u"u-1"_s,
                                    i % 2 ? u"Line %1 of the long history"_s.arg(i)
                                          : u"سطر %1 من التاريخ الطويل"_s.arg(i),
                                    start.addSecs(60 * i).toString(Qt::ISODate)));
        h.server = many;
        h.open(groupThread());
        MessageListModel* model = h.screen->messages();
        // The whole history is held, but rows exist for one window of it alone, so opening doesn't
        // have to lay out 10000 bubbles.
        QCOMPARE(model->rowCount(), MessageListModel::kWindow);
        MessageView* view = h.screen->view();
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        // A conversation opens at its newest message, which is the lower end of the bar.
        QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

        // Near the top, older messages come in above and the message in view stays put.
        view->verticalScrollBar()->setValue(view->viewport()->height() + 200);
        // At 200 pixels beyond one view height from the top, nothing is loaded yet. The next
        // setValue() goes to 10 pixels less than one view height, past the limit, so exactly one
        // more window of rows comes in.
        QCOMPARE(model->rowCount(), MessageListModel::kWindow);
        const QModelIndex before = view->indexAt(QPoint(20, 20));
        // Rows get new numbers when older messages are put in above, so the message is remembered
        // by its id and searched for again below.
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
        // The title counts the user in, the names listed below it don't: "3 members" over two
        // names.
        QTest::newRow("group") << groupThread() << u"3 members"_s
                               << QStringList{u"Omar Khalil"_s, u"Lina Saad"_s};
        // Without participants the sheet has a neutral title and one line in place of the names.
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
        // Names and the "none" line are gathered into one list, so a sheet that showed both, or
        // neither, would fail the comparison as well.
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
        // The result follows the participants, not the text: Lina is written first and twice, yet
        // the ids come out as `u-2`, `u-3`, each once.
        QTest::newRow("in the thread's order, once")
            << u"@Lina Saad and @Omar Khalil, @lina saad"_s << true << QStringList{u"u-2"_s, u"u-3"_s};
        // "Ann" begins the name "Anna", so a plain search by prefix would mix them up. The text
        // after the "@" has to end where the name ends: "@Ann please" finds `u-5` and "@Anna
        // please" finds `u-6`.
        QTest::newRow("a longer written name is not the shorter one")
            << u"@Ann please"_s << true << QStringList{u"u-5"_s};
        QTest::newRow("Anna is not Ann") << u"@Anna please"_s << true << QStringList{u"u-6"_s};
        QTest::newRow("Ann at the end") << u"over to @ann"_s << true << QStringList{u"u-5"_s};
        // The full name must be written; "@Omar" alone doesn't stand for "Omar Khalil".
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
        // Three of these people are edge cases. Lina's name has blanks around it and must match
        // without them, Nadia has no user id and so can't be mentioned, and the blank name of
        // `u-7` must not match at every "@".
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
        // The text comes back without the blanks and the line break it was typed with, since what
        // returns is the trimmed text that was sent.
        QTest::newRow("refused: the text comes back")
            << 500 << u"Hi @Omar Khalil"_s << u"Message could not be sent."_s;
    }
    void sendsText()
    {
        QFETCH(int, status);
        QFETCH(QString, composer);
        QFETCH(QString, message);
        Harness h;
        // The organisation keeps what is sent and lists it with the thread.
        FakeOrganisation org(h.member->server, u"amira@northwind.example"_s);
        // Gives the organisation the same `u-1` that the harness made the signed-in user, so that
        // it stores the sent message under that sender and the screen can tell it as its own.
        org.setUserIdentity(u"u-1"_s, u"Amira Haddad"_s);
        org.setNow(QDateTime(QDate(2024, 11, 13), QTime(10, 29), Qt::UTC));
        // The fault stands in front of the send route, so in the refused row the organisation
        // holds nothing afterwards, as checked below.
        if (status != 200)
            h.member->server.setFault("POST", u"/api/messaging/Send"_s, RouteFault::withStatus(status));
        h.open(groupThread());
        h.screen->composer()->setText(u"  Hi @Omar Khalil \n"_s);
        bool done = false;
        auto run = [](ConversationScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->send();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        // These two checks come without a wait on purpose: the composer is emptied and the sending
        // state set before send() first waits for the network, so the user can't send the same
        // text twice.
        QVERIFY(h.screen->isSending());
        QCOMPARE(h.screen->composer()->text(), QString());
        // A second send while the first runs does nothing.
        spawn(h.screen->send());
        QTRY_VERIFY(done);
        QCOMPARE(h.member->server.requests("POST", u"/api/messaging/Send"_s).size(), 1);
        const QJsonObject body =
            h.member->server.lastRequest("POST", u"/api/messaging/Send"_s).json().toObject();
        QCOMPARE(body.value(u"messageText"_s).toString(), u"Hi @Omar Khalil"_s);
        // Nobody was picked from a list here: the id was found by looking for participants' names
        // in the text.
        QCOMPARE(body.value(u"mentionedUserIds"_s).toArray(), QJsonArray{u"u-2"_s});
        QCOMPARE(h.screen->composer()->text(), composer);
        QCOMPARE(h.message(), message);
        const QList<QJsonObject> held = org.chatMessages(u"t1"_s);
        QCOMPARE(held.size(), status == 200 ? 1 : 0);
        // The row on screen carries the id the organisation gave the message, not one made up by
        // the screen.
        QCOMPARE(h.ids(),
                 status == 200 ? QStringList{held.first().value(u"messageId"_s).toString()} : QStringList());
        if (status == 200) {
            QCOMPARE(held.first().value(u"messageText"_s).toString(), u"Hi @Omar Khalil"_s);
            QCOMPARE(held.first().value(u"senderUserId"_s).toString(), u"u-1"_s);
        }
        QVERIFY(!h.screen->isSending());
    }

    void tellsTypingAtMostEveryTwoAndAHalfSeconds()
    {
        Harness h;
        // Gives the hub method an answer; the calls are recorded by the hub and counted below.
        h.hub().onInvoke(u"Typing"_s, [](const QJsonArray&, const QString&) { return QJsonValue(); });
        h.open(groupThread());
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        // Setting the text of the composer stands in for typing: it raises the same change that
        // the screen reacts to.
        const auto typed = [&](const QString& text) { h.screen->composer()->setText(text); };
        // Blanks alone aren't typing and send nothing. Then "H" sends the first notice at 0 ms,
        // "He" at 2499 ms falls inside the pause, and "Hel" at 2500 ms sends the second.
        typed(u"   "_s);
        typed(u"H"_s);
        QTRY_COMPARE(h.hub().invocations(u"Typing"_s).size(), 1);
        h.clock.advance(2499ms);
        typed(u"He"_s);
        h.clock.advance(1ms);
        typed(u"Hel"_s);
        QTRY_COMPARE(h.hub().invocations(u"Typing"_s).size(), 2);
        // QTRY_COMPARE stops as soon as it sees 2. The short wait and the second look catch a
        // third notice that arrives late.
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
        // "Hi " is 3 characters, "@Lina Saad" is 10 and the blank after it 1, so the caret ends at
        // 14, ready for further typing. In the empty composer it is 10 + 1 = 11.
        QTest::newRow("at the caret") << u"Hi there"_s << 3 << 3 << u"Hi @Lina Saad there"_s << 14;
        // "there" is selected, from 3 to 8. The mention goes in at the start of the selection and
        // doesn't replace it, so the result equals that of the first row.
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
        // textCursor() returns a copy, so the changed cursor has to be set back into the field.
        // The second setPosition() keeps the anchor and thereby makes the selection; with equal
        // positions it is just a caret.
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
        // Two rows, for Omar and Lina: the user isn't offered himself. They stand in the thread's
        // order, so row 1 is Lina.
        QCOMPARE(rows.size(), 2);
        rows.at(1)->click();
        QTRY_VERIFY(done);
        QCOMPARE(h.screen->composer()->text(), expected);
        QCOMPARE(h.screen->composer()->field()->textCursor().position(), caret);
    }

    void actionsPerMessageKind_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("actions");
        // The rows together give the rules: Copy needs a text, Delete needs an own message, Edit
        // needs an own text without attachment, and a deleted message opens no sheet at all.
        const QString at = u"2024-11-13T09:00:00Z"_s;
        QTest::newRow("another member's text: reactions and Copy")
            << messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, at) << true << QStringList{u"Copy"_s};
        QTest::newRow("own text: Copy, Edit, Delete") << messageJson(u"m1"_s, u"u-1"_s, u"Hi"_s, at) << true
                                                      << QStringList{u"Copy"_s, u"Edit"_s, u"Delete"_s};
        QTest::newRow("own voice note: Delete only")
            << with(messageJson(u"m1"_s, u"u-1"_s, QString(), at),
                    attachment(u"voice"_s, u"/api/files/v.m4a"_s, u"Voice message"_s))
            << true << QStringList{u"Delete"_s};
        QTest::newRow("own file with a caption: no Edit")
            << with(messageJson(u"m1"_s, u"u-1"_s, u"The minutes"_s, at),
                    attachment(u"file"_s, u"/api/files/m.pdf"_s, u"m.pdf"_s, 2048))
            << true << QStringList{u"Copy"_s, u"Delete"_s};
        QTest::newRow("another member's picture: reactions only")
            << with(messageJson(u"m1"_s, u"u-2"_s, QString(), at),
                    attachment(u"image"_s, u"/api/files/none.png"_s, u"p.png"_s))
            << true << QStringList();
        QTest::newRow("deleted: nothing opens")
            << with(messageJson(u"m1"_s, u"u-1"_s, QString(), at), {{u"isRetracted"_s, true}}) << false
            << QStringList();
    }
    void actionsPerMessageKind()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, opens);
        QFETCH(QStringList, actions);
        Harness h;
        h.server = {message};
        h.open(groupThread());
        // Asks the rule directly first, then the sheet below, so a failure shows whether the rule
        // or the building of the sheet is at fault.
        QCOMPARE(ConversationScreen::messageActions(h.screen->messages()->at(0),
                                                    h.screen->isMine(h.screen->messages()->at(0))),
                 actions);
        // A right click on the bubble asks for the sheet.
        QList<QPoint> bubble;
        // The row has no points until the view has laid it out, so the search is repeated until it
        // finds the bubble.
        QTRY_VERIFY(!(bubble = pointsOf(h.screen->view(), 0, MessageDelegate::Hit::Part::bubble)).isEmpty());
        rightClick(h.screen->view(), bubble.first());
        if (!opens) {
            // Something that must not appear can't be waited for, so the test gives a sheet time
            // to open and then looks.
            QTest::qWait(50);
            QVERIFY(!h.sheet());
            return;
        }
        QTRY_VERIFY(h.sheet());
        QStringList emoji;
        for (QToolButton* b : h.sheet()->findChildren<QToolButton*>(u"reaction"_s))
            emoji << b->text();
        // The reactions are offered for another member's messages and for own ones alike, in this
        // fixed order. The heart is written as two code units, U+2764 and the variation selector
        // U+FE0F, because the selector can't be seen in an editor and is part of what is sent.
        QCOMPARE(emoji,
                 (QStringList{u"👍"_s, QString::fromUtf16(u"\u2764\uFE0F"), u"😂"_s, u"😮"_s, u"😢"_s, u"👏"_s}));
        QCOMPARE(h.actionTexts(), actions);
        h.sheet()->dismiss();
        QTRY_VERIFY(!h.sheet());
    }

    void longPressOpensTheActionsAndAClickDoesNot()
    {
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s)};
        h.open(groupThread());
        QList<QPoint> bubble;
        QTRY_VERIFY(!(bubble = pointsOf(h.screen->view(), 0, MessageDelegate::Hit::Part::bubble)).isEmpty());
        QWidget* viewport = h.screen->view()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, bubble.first());
        // Longer than a long press takes: had the release not ended the press, the sheet would
        // open during this wait.
        QTest::qWait(MessageView::kLongPressMs + 100);
        QVERIFY(!h.sheet());
        // The button stays down. The sheet must come while it is held, and the release follows
        // afterwards so that the simulated mouse isn't left pressed.
        QTest::mousePress(viewport, Qt::LeftButton, {}, bubble.first());
        QTRY_VERIFY(h.sheet());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, bubble.first());
        h.sheet()->dismiss();
        QTRY_VERIFY(!h.sheet());
    }

    void reactsEditsAndDeletes_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("the server agrees") << 200;
        QTest::newRow("the server refuses") << 400;
    }
    void reactsEditsAndDeletes()
    {
        QFETCH(int, status);
        // The refused rows go through the same steps: each request is still sent once, but the
        // message keeps its text and isn't marked as edited or deleted.
        const bool agreed = status == 200;
        Harness h;
        for (const QString& path :
             {u"/api/messaging/React"_s, u"/api/messaging/Edit"_s, u"/api/messaging/Delete"_s})
            h.member->server.route("POST", path,
                                   [status](const RecordedRequest&) { return TestResponse::empty(status); });
        h.server = {messageJson(u"m1"_s, u"u-2"_s, u"Hello"_s, u"2024-11-13T09:00:00Z"_s),
                    messageJson(u"m2"_s, u"u-1"_s, u"Draft is in the pack"_s, u"2024-11-13T09:01:00Z"_s)};
        h.open(groupThread());
        // Looks the message up anew at every use and returns a copy, so a check sees the present
        // state and not one from before the change.
        const auto own = [&] { return h.screen->messages()->at(h.rowOf(u"m2"_s)); };

        // A reaction goes to the server; the chips wait for the server's own word.
        h.screen->showMessageActions(own(), true);
        QTRY_VERIFY(h.sheet());
        // Index 1 is the heart, the second in the order checked by actionsPerMessageKind(); the
        // body below expects it with its variation selector.
        h.sheet()->findChildren<QToolButton*>(u"reaction"_s).at(1)->click();
        QTRY_COMPARE(h.requests("POST", u"/api/messaging/React"_s), 1);
        QCOMPARE(h.lastBody(u"/api/messaging/React"_s),
                 (QJsonObject{{u"messageId"_s, u"m2"_s}, {u"emoji"_s, QString::fromUtf16(u"\u2764\uFE0F")}}));
        QTRY_VERIFY(!h.sheet());
        QCOMPARE(own().reactionsJson, QString());

        // Edit: the text as written, trimmed; shown edited only once saved.
        h.screen->showMessageActions(own(), true);
        QTRY_VERIFY(h.sheet());
        h.chooseAction(u"Edit"_s);
        FieldsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = PageWindow::dialog<FieldsDialog>()));
        QCOMPARE(dialog->windowTitle(), u"Edit message"_s);
        auto* field = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(field);
        QCOMPARE(field->toPlainText(), u"Draft is in the pack"_s);
        // The blanks and the line break are taken off before sending, as for a new message.
        field->setPlainText(u"  Final draft is in the pack \n"_s);
        dialog->okButton()->click();
        QTRY_COMPARE(h.requests("POST", u"/api/messaging/Edit"_s), 1);
        QCOMPARE(h.lastBody(u"/api/messaging/Edit"_s),
                 (QJsonObject{{u"messageId"_s, u"m2"_s}, {u"text"_s, u"Final draft is in the pack"_s}}));
        // In the refused row this holds from the start, because the old text never left the list.
        QTRY_COMPARE(own().text, agreed ? u"Final draft is in the pack"_s : u"Draft is in the pack"_s);
        QCOMPARE(own().isEdited, agreed);

        // Delete asks first; "Cancel" sends nothing.
        for (const bool confirm : {false, true}) {
            h.screen->showMessageActions(own(), true);
            QTRY_VERIFY(h.sheet());
            h.chooseAction(u"Delete"_s);
            ConfirmDialog* ask = nullptr;
            QTRY_VERIFY((ask = PageWindow::dialog<ConfirmDialog>(u"deleteMessageDialog"_s)));
            QCOMPARE(ask->windowTitle(), u"Delete message?"_s);
            QCOMPARE(ask->findChild<KitText*>(u"confirmDialogText"_s)->text(),
                     u"This message will be removed for everyone."_s);
            QCOMPARE(ask->cancelButton()->text(), u"Cancel"_s);
            QCOMPARE(ask->confirmButton()->text(), u"Delete"_s);
            (confirm ? ask->confirmButton() : ask->cancelButton())->click();
            QTRY_VERIFY(!PageWindow::dialog<ConfirmDialog>(u"deleteMessageDialog"_s));
            // Gives a request sent in spite of "Cancel" the time to arrive before the count is
            // compared with 0.
            QTest::qWait(30);
            QTRY_COMPARE(h.requests("POST", u"/api/messaging/Delete"_s), confirm ? 1 : 0);
        }
        QCOMPARE(h.lastBody(u"/api/messaging/Delete"_s), (QJsonObject{{u"messageId"_s, u"m2"_s}}));
        QTRY_COMPARE(own().isRetracted, agreed);
        QCOMPARE(own().text.isEmpty(), agreed);
        // No message is shown in either row: a refused reaction, edit or deletion passes without a
        // word.
        QCOMPARE(h.message(), QString());
    }

    void attaches_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("sendStatus");
        QTest::addColumn<QJsonObject>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cleared");
        // The text every sent row shares: the composer holds it with blanks around it, the body
        // without. An upload status of 0 means that no upload is expected, and an empty `sent`
        // that nothing is sent.
        const QJsonObject plain{{u"threadId"_s, u"t1"_s}, {u"messageText"_s, u"Minutes attached"_s}};
        const auto sent = [&](const QJsonObject& more) { return with(plain, more); };
        QTest::newRow("cancelled") << u"cancel"_s << 0 << QJsonObject() << 0 << QJsonObject() << QString()
                                   << false;
        QTest::newRow("picker fails: silent")
            << u"fails"_s << 0 << QJsonObject() << 0 << QJsonObject() << QString() << false;
        QTest::newRow("no local path")
            << u"no path"_s << 0 << QJsonObject() << 0 << QJsonObject() << QString() << false;
        QTest::newRow("upload refused") << u"file"_s << 500 << QJsonObject() << 0 << QJsonObject()
                                        << u"Couldn’t upload the file. Please try again."_s << false;
        QTest::newRow("sent with the caption") << u"file"_s << 200
                                               << QJsonObject{{u"kind"_s, u"file"_s},
                                                              {u"url"_s, u"/api/files/1"_s},
                                                              {u"name"_s, u"minutes.pdf"_s},
                                                              {u"size"_s, 2048}}
                                               << 200
                                               << sent({{u"attachmentKind"_s, u"file"_s},
                                                        {u"attachmentUrl"_s, u"/api/files/1"_s},
                                                        {u"attachmentName"_s, u"minutes.pdf"_s},
                                                        {u"attachmentSize"_s, 2048}})
                                               << QString() << true;
        // The server's answer leaves gaps here. Without a name, that of the picked file is used;
        // 10.5 is no whole number of bytes, so the size is left out instead of rounded.
        QTest::newRow("no name, fractional size: the picked name, no size")
            << u"file"_s << 200
            << QJsonObject{{u"kind"_s, u"image"_s}, {u"url"_s, u"/api/files/2"_s}, {u"size"_s, 10.5}} << 200
            << sent({{u"attachmentKind"_s, u"image"_s},
                     {u"attachmentUrl"_s, u"/api/files/2"_s},
                     {u"attachmentName"_s, u"Q3 minutes.pdf"_s}})
            << QString() << true;
        // Without an address there is nothing to attach, so the other attachment fields are
        // dropped as well and the caption goes out as an ordinary message.
        QTest::newRow("no url: the text alone")
            << u"file"_s << 200 << QJsonObject{{u"kind"_s, u"file"_s}, {u"name"_s, u"x.pdf"_s}} << 200
            << plain << QString() << true;
        // The upload worked and the send did not: the caption has to stay in the composer so that
        // the user can try again.
        QTest::newRow("uploaded but not sent: said so")
            << u"file"_s << 200 << QJsonObject{{u"kind"_s, u"file"_s}, {u"url"_s, u"/api/files/3"_s}} << 500
            << sent({{u"attachmentKind"_s, u"file"_s},
                     {u"attachmentUrl"_s, u"/api/files/3"_s},
                     {u"attachmentName"_s, u"Q3 minutes.pdf"_s}})
            << u"Message could not be sent."_s << false;
    }
    void attaches()
    {
        QFETCH(QString, picked);
        QFETCH(int, uploadStatus);
        QFETCH(QJsonObject, answer);
        QFETCH(int, sendStatus);
        QFETCH(QJsonObject, sent);
        QFETCH(QString, message);
        QFETCH(bool, cleared);
        // A real file, because the picker hands over a path and the contents are read from there.
        // The folder and the file go away with this object at the end of the row.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Q3 minutes.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 minutes");
        file.close();
        Harness h;
        const QString kUpload = u"/api/messaging/Upload"_s;
        const QString kSend = u"/api/messaging/Send"_s;
        h.member->server.route("POST", kUpload, [uploadStatus, answer](const RecordedRequest&) {
            return TestResponse::json(answer, uploadStatus);
        });
        // Keeps the first upload under way for 150 ms, long enough to look at the waiting state
        // below.
        h.member->server.setFault("POST", kUpload, RouteFault::delayed(150ms).times(1));
        h.member->server.route("POST", kSend, [sendStatus](const RecordedRequest& r) {
            return TestResponse::json(
                QJsonObject{{u"message"_s, messageJson(u"sent-1"_s, u"u-1"_s,
                                                       r.json().toObject().value(u"messageText"_s).toString(),
                                                       u"2024-11-13T10:29:00Z"_s)}},
                sendStatus);
        });
        // "cancel" sets neither `fails` nor `next`, so the picker comes back empty-handed. "no
        // path" gives a file name with an empty path, which the screen must treat like a cancelled
        // dialog.
        h.picker->fails = picked == u"fails"_s;
        if (picked == u"file"_s)
            h.picker->next = PickedFile(u"Q3 minutes.pdf"_s, std::nullopt, path);
        else if (picked == u"no path"_s)
            h.picker->next = PickedFile(u"Q3 minutes.pdf"_s, std::nullopt, QString());
        h.open(groupThread());
        h.screen->composer()->setText(u"  Minutes attached  "_s);
        bool done = false;
        auto run = [](ConversationScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->attach();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        // Rows without an upload never reach the waiting state, so there is nothing to look at.
        if (uploadStatus) {
            // One at a time: the button waits and a second attach opens no picker.
            QTRY_VERIFY(h.screen->isUploading());
            QVERIFY(!h.screen->composer()->attachButton()->isEnabled());
            spawn(h.screen->attach());
            QCOMPARE(h.picker->asked, 1);
        }
        QTRY_VERIFY(done);
        QVERIFY(!h.screen->isUploading());
        QVERIFY(h.screen->composer()->attachButton()->isEnabled());
        QCOMPARE(h.requests("POST", kUpload), uploadStatus ? 1 : 0);
        if (uploadStatus)
            QVERIFY(h.uploaded(u"Q3 minutes.pdf"_s, "%PDF-1.4 minutes"));
        QCOMPARE(h.requests("POST", kSend), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(h.lastBody(kSend), sent);
        QCOMPARE(h.message(), message);
        // A text that was not sent keeps its blanks: unlike send(), attach() leaves the composer
        // alone until the message has gone out.
        QCOMPARE(h.screen->composer()->text(), cleared ? QString() : u"  Minutes attached  "_s);
        QCOMPARE(h.ids(), cleared ? QStringList{u"sent-1"_s} : QStringList());
    }

    void opensAttachments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("a document opens")
            << u"report.pdf"_s << 200 << "%PDF-1.4"_ba << u"report.pdf"_s << QString();
        // The name is used for the saved file, so blanks around it are taken off; with no name at
        // all in the next row, the file is called "file".
        QTest::newRow("name trimmed")
            << u"  minutes.docx "_s << 200 << "PK"_ba << u"minutes.docx"_s << QString();
        QTest::newRow("no name: file") << QString() << 200 << "data"_ba << u"file"_s << QString();
        QTest::newRow("a script is refused")
            << u"install.sh"_s << 200 << "#!/bin/sh"_ba << QString() << u"refused"_s;
        QTest::newRow("a launcher is refused")
            << u"x.desktop"_s << 200 << "[Desktop Entry]"_ba << QString() << u"refused"_s;
        QTest::newRow("not found") << u"report.pdf"_s << 404 << "{}"_ba << QString()
                                   << u"Couldn’t download the file. Check your connection and try again."_s;
        // A successful answer without contents counts as a failed download and isn't opened.
        QTest::newRow("empty") << u"report.pdf"_s << 200 << QByteArray() << QString()
                               << u"Couldn’t download the file. Check your connection and try again."_s;
    }
    void opensAttachments()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        Harness h;
        h.member->server.route("GET", u"/api/files/doc"_s, [status, body](const RecordedRequest&) {
            return TestResponse::bytes(body, "application/octet-stream", status);
        });
        h.server = {with(messageJson(u"m1"_s, u"u-2"_s, QString(), u"2024-11-13T09:00:00Z"_s),
                         attachment(u"file"_s, u"/api/files/doc"_s, name, body.size()))};
        h.open(groupThread());
        // A click on the file chip opens it.
        QList<QPoint> chip;
        QTRY_VERIFY(
            !(chip = pointsOf(h.screen->view(), 0, MessageDelegate::Hit::Part::attachment)).isEmpty());
        // The middle of the list of points lies well inside the chip, away from its edges.
        QTest::mouseClick(h.screen->view()->viewport(), Qt::LeftButton, {}, chip.at(chip.size() / 2));
        QTRY_COMPARE(h.message(), u"Opening…"_s);
        // The refused rows download once too: the refusal shows in the message and in the launcher
        // that isn't called, not in a missing request.
        QTRY_COMPARE(h.requests("GET", u"/api/files/doc"_s), 1);
        if (!opened.isEmpty()) {
            QTRY_COMPARE(h.launcher->opened.size(), 1);
            // The file is opened from a local copy under its shown name, so the other program
            // shows a sensible title; the contents must be byte for byte what the server sent.
            QCOMPARE(QFileInfo(h.launcher->opened.first().toLocalFile()).fileName(), opened);
            QFile saved(h.launcher->opened.first().toLocalFile());
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), body);
            return;
        }
        // "refused" is a mark used by the rows, not the shown text. The real message is recognised
        // by a phrase of it, so the rest of its wording may change.
        if (message == u"refused"_s)
            QTRY_VERIFY(h.message().contains(u"can run programs"_s));
        else
            QTRY_COMPARE(h.message(), message);
        // Covers the refused and the failed rows: in none of them may anything have reached the
        // launcher.
        QCOMPARE(h.launcher->opened.size(), 0);
    }

    void linksOpenOnlyWebAndMailAddresses()
    {
        LinkRecorder recorder;
        // Handlers are set for the unwanted schemes too. If one of those links did open, it would
        // land in the recorder and fail the comparison instead of starting a program on the
        // machine that runs the tests.
        const QStringList schemes{u"http"_s, u"https"_s, u"mailto"_s, u"ftp"_s, u"file"_s, u"javascript"_s};
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        Harness h;
        h.server = {messageJson(u"m1"_s, u"u-2"_s,
                                u"Pack https://board.example/pack and mailto:sec@northwind.example — not "
                                "ftp://files.example/a nor javascript:alert(1) nor file:///etc/passwd"_s,
                                u"2024-11-13T09:00:00Z"_s)};
        h.open(groupThread());
        QList<QPoint> links;
        QTRY_VERIFY(!(links = pointsOf(h.screen->view(), 0, MessageDelegate::Hit::Part::link)).isEmpty());
        // A map sorts by its key and keeps one point per address. That fixes the order, https
        // before mailto, for the keys, the clicks and the recorded addresses alike.
        QMap<QString, QPoint> byUrl;
        for (const QPoint& at : links)
            byUrl.insert(h.screen->view()->hitAt(at).url.toString(), at);
        QCOMPARE(byUrl.keys(),
                 (QStringList{u"https://board.example/pack"_s, u"mailto:sec@northwind.example"_s}));
        for (const QPoint& at : byUrl)
            QTest::mouseClick(h.screen->view()->viewport(), Qt::LeftButton, {}, at);
        // Elsewhere on the bubble nothing opens.
        const QList<QPoint> plain = pointsOf(h.screen->view(), 0, MessageDelegate::Hit::Part::bubble);
        // The three other addresses stand in the bubble as plain text, so a point reported as
        // bubble isn't a link, and the click on it must add nothing to the list below.
        QVERIFY(!plain.isEmpty());
        QTest::mouseClick(h.screen->view()->viewport(), Qt::LeftButton, {}, plain.last());
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(u"https://board.example/pack"_s),
                                               QUrl(u"mailto:sec@northwind.example"_s)}));
        // Handlers are global to the process and point at the local `recorder`, so they have to be
        // taken out before it goes.
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void bubbles_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void bubbles()
    {
        QFETCH(bool, arabic);
        // Set before the harness builds its window, so that the widgets start out in the right
        // direction.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        Harness h;
        // Pads the minute to two digits, 5 becoming "05", since the time must stay a valid ISO
        // text.
        const auto at = [](int minute) {
            return u"2024-11-13T09:%1:00Z"_s.arg(minute, 2, 10, QLatin1Char('0'));
        };
        const auto omar = [&](const QString& id, int minute, const QString& reactions = {}) {
            return messageJson(id, u"u-2"_s, u"Line "_s + id, at(minute), reactions);
        };
        h.server = {omar(u"m1"_s, 1),
                    omar(u"m2"_s, 2, uR"({"😮":[]})"_s),
                    omar(u"m3"_s, 3, uR"({"👍":["u-1","u-3"]})"_s),
                    messageJson(u"m4"_s, u"u-1"_s, u"Mine"_s, at(4)),
                    omar(u"m5"_s, 5),
                    messageJson(u"m6"_s, u"u-3"_s, u"Me too"_s, at(6))};
        h.open(groupThread());
        MessageView* view = h.screen->view();
        auto* delegate = qobject_cast<MessageDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        // A run of one sender shows his avatar and name once; own and other senders start new runs.
        QList<bool> heads;
        for (int row = 0; row < 6; ++row)
            heads << delegate->showsSender(*h.screen->messages(), row);
        // Traced by row: m1 starts Omar's run; m2 and m3 continue it; m4 is the user's own, which
        // shows no sender; m5 is Omar again after the own message broke his run, so he is named
        // anew; m6 is Lina, a new sender.
        QCOMPARE(heads, (QList<bool>{true, false, false, false, true, true}));
        // Chips only for reactions that someone gave: an empty list adds nothing under the bubble.
        const auto height = [&](int row) {
            return view->visualRect(h.screen->messages()->index(row)).height();
        };
        QTRY_VERIFY(height(0) > 0);
        QVERIFY(height(1) < height(0)); // the first of a run carries the name line
        // m2 has a reaction with nobody in its list, m3 one with two people. Otherwise both are
        // one-line messages inside the same run, so the difference of 28 pixels is the row of
        // chips alone.
        QCOMPARE(height(2), height(1) + 24 + 4);
        // Own messages at the end side, others' at the start side.
        const auto centre = [&](int row) {
            // Half way between the first and the last point of the bubble. The -1 for a row
            // without points is ruled out before the comparisons, as it would otherwise pass for a
            // bubble on the left.
            const QList<QPoint> points = pointsOf(view, row, MessageDelegate::Hit::Part::bubble);
            return points.isEmpty() ? -1 : (points.first().x() + points.last().x()) / 2;
        };
        const int middle = view->viewport()->width() / 2;
        QVERIFY(centre(3) >= 0 && centre(1) >= 0);
        // In a right-to-left layout the sides change places: the user's own message lies to the
        // right of the middle in English and to the left in Arabic, and Omar's the other way
        // round.
        QCOMPARE(centre(3) > middle, !arabic);
        QCOMPARE(centre(1) > middle, arabic);
    }

    void readerAtTheEndStaysThereWhenTheLastMessageGrows()
    {
        Harness h;
        QJsonArray history;
        // 40 messages from 09:00 to 09:39, so the minute stays a valid number and `m39` is the
        // newest.
        for (int i = 0; i < 40; ++i)
            history.append(messageJson(u"m%1"_s.arg(i), u"u-2"_s, u"Line %1"_s.arg(i),
                                       u"2024-11-13T09:%1:00Z"_s.arg(i, 2, 10, QLatin1Char('0'))));
        h.server = history;
        h.open(groupThread());
        QScrollBar* bar = h.screen->view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Kept to see the growth: the bar's maximum goes up when the chips make the last row
        // higher, and the view has to follow it to the new end.
        const int before = bar->maximum();

        // Chips come under the newest message: the end, not the old position, stays in view.
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        h.notice(u"reaction"_s, {{u"messageId"_s, u"m39"_s}, {u"reactionsJson"_s, uR"({"👍":["u-1"]})"_s}});
        QTRY_VERIFY(bar->maximum() > before);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // A reader further up is left where he is.
        bar->setValue(bar->maximum() - 200);
        // Taking the chips away shortens the list by far less than the 200 pixels up to the
        // reader's place, so his position remains within the bar's range and has no reason to
        // move.
        const int kept = bar->value();
        h.notice(u"reaction"_s, {{u"messageId"_s, u"m39"_s}, {u"reactionsJson"_s, QString()}});
        QTRY_COMPARE(h.screen->messages()->at(h.screen->messages()->rowCount() - 1).reactionsJson, QString());
        // The model changes at once, the layout after it; without this pause the position would be
        // compared before the view had reacted.
        QTest::qWait(50);
        QCOMPARE(bar->value(), kept);
    }

    void sendsVoiceNotes_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<int>("uploadStatus");
        // A raw JSON value, so that one row can answer with a number and another with the same
        // number as text. Only the number is passed on with the message.
        QTest::addColumn<QJsonValue>("size");
        QTest::addColumn<int>("sendStatus");
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent, size a number") << u"file"_s << 200 << QJsonValue(2048) << 200 << true;
        QTest::newRow("size as text is left out") << u"file"_s << 200 << QJsonValue(u"2048"_s) << 200 << true;
        // Two ways for the recording itself to go wrong: the recorder ends without having written
        // a file, or stopping it throws an error. Both end before the upload, with the same
        // message to the user as a refused upload or send.
        QTest::newRow("no file from the recorder") << u"none"_s << 200 << QJsonValue(1) << 200 << false;
        QTest::newRow("the recorder fails") << u"fails"_s << 200 << QJsonValue(1) << 200 << false;
        QTest::newRow("upload refused") << u"file"_s << 500 << QJsonValue(1) << 200 << false;
        QTest::newRow("send refused") << u"file"_s << 200 << QJsonValue(1) << 500 << false;
    }
    void sendsVoiceNotes()
    {
        QFETCH(QString, recording);
        QFETCH(int, uploadStatus);
        QFETCH(QJsonValue, size);
        QFETCH(int, sendStatus);
        QFETCH(bool, sent);
        Harness h;
        const QString kUpload = u"/api/messaging/Upload"_s;
        const QString kSend = u"/api/messaging/Send"_s;
        h.member->server.route("POST", kUpload, [uploadStatus, size](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"url"_s, u"/api/files/v9.m4a"_s}, {u"size"_s, size}},
                                      uploadStatus);
        });
        h.member->server.route("POST", kSend, [sendStatus](const RecordedRequest&) {
            return TestResponse::json(
                QJsonObject{
                    {u"message"_s, with(messageJson(u"v9"_s, u"u-1"_s, QString(), u"2024-11-13T10:29:00Z"_s),
                                        attachment(u"voice"_s, u"/api/files/v9.m4a"_s, u"Voice message"_s))}},
                sendStatus);
        });
        // Set before recording starts. `writes` decides whether the fake leaves a file behind,
        // `failStop` whether ending the recording fails.
        h.recorder->writes = recording != u"none"_s;
        h.recorder->failStop = recording == u"fails"_s;
        h.open(groupThread());
        waitTask(h.screen->startVoice());
        QVERIFY(h.screen->isRecording());
        QVERIFY(h.screen->composer()->isRecording());
        QCOMPARE(QFileInfo(h.recorder->path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // The file is named after the clock's milliseconds. The manual clock hasn't moved since
        // the start, so the test can work out the same name, and it must do so before the ticks
        // below.
        QCOMPARE(QFileInfo(h.recorder->path).fileName(),
                 u"dm_voice_%1.m4a"_s.arg(h.clock.now().toMSecsSinceEpoch()));
        QCOMPARE(h.recorder->settings, (QList<int>{128000, 16000, 1}));
        // Twelve steps of a second each: the counter shows 12, the composer "00:12", and the
        // message later carries a length of 12 × 1000 = 12000 ms.
        for (int tick = 0; tick < 12; ++tick)
            h.clock.advance(1s);
        QCOMPARE(h.screen->recordingSeconds(), 12);
        QCOMPARE(h.screen->composer()->recordingText(), u"Recording…  00:12"_s);
        h.screen->composer()->voiceSendButton()->click();
        QTRY_VERIFY(!h.screen->isSending());
        QVERIFY(!h.screen->isRecording());
        QVERIFY(!h.screen->composer()->isRecording());
        const bool recorded = recording == u"file"_s;
        // The upload is tried whenever there is a recording, the send further down just after an
        // upload that worked.
        QCOMPARE(h.requests("POST", kUpload), recorded ? 1 : 0);
        if (recorded)
            QVERIFY(h.uploaded(u"voice_message.m4a"_s, "m4a voice"));
        QCOMPARE(h.requests("POST", kSend), recorded && uploadStatus == 200 ? 1 : 0);
        if (h.requests("POST", kSend)) {
            // The note goes out with an empty text. Its kind and its shown name come from the
            // screen, not from the server's answer, which holds no more than an address and a
            // size.
            QJsonObject expected{{u"threadId"_s, u"t1"_s},
                                 {u"messageText"_s, QString()},
                                 {u"attachmentKind"_s, u"voice"_s},
                                 {u"attachmentUrl"_s, u"/api/files/v9.m4a"_s},
                                 {u"attachmentName"_s, u"Voice message"_s},
                                 {u"attachmentDurationMs"_s, 12000}};
            if (size.isDouble())
                expected.insert(u"attachmentSize"_s, size);
            QCOMPARE(h.lastBody(kSend), expected);
        }
        QCOMPARE(h.message(), sent ? QString() : u"Voice message could not be sent."_s);
        QCOMPARE(h.ids(), sent ? QStringList{u"v9"_s} : QStringList());
        // A sent note's recording is deleted; one that was not sent stays to be found again.
        if (recording != u"none"_s)
            QCOMPARE(QFile::exists(h.recorder->path), !sent);
    }

    // A recording ends by itself after five minutes and is sent. The danger is a second send from
    // a tap at that moment, so the test taps while the first is still on its way.
    void fiveMinutesSendOneNote()
    {
        Harness h;
        h.member->server.route("POST", u"/api/messaging/Upload"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"url"_s, u"/api/files/v1.m4a"_s}});
        });
        // Holds the upload so that the automatic send is still running when sendVoice() is called
        // by hand.
        h.member->server.setFault("POST", u"/api/messaging/Upload"_s, RouteFault::delayed(100ms).times(1));
        h.open(groupThread());
        waitTask(h.screen->startVoice());
        // One second short of the limit the recording still runs; the next second makes it 300 and
        // sets off the send, without a tap.
        h.clock.advance(299s);
        QVERIFY(h.screen->isRecording());
        h.clock.advance(1s);
        // The 5:00 send is under way; a tap now sends nothing more.
        QVERIFY(!h.screen->isRecording());
        QVERIFY(h.screen->isSending());
        waitTask(h.screen->sendVoice());
        QTRY_VERIFY(!h.screen->isSending());
        QCOMPARE(h.requests("POST", u"/api/messaging/Upload"_s), 1);
        QCOMPARE(h.requests("POST", u"/api/messaging/Send"_s), 1);
        // 300 seconds are 300000 ms. One upload, one message and one stop of the recorder show
        // that the second call did nothing.
        QCOMPARE(h.lastBody(u"/api/messaging/Send"_s).value(u"attachmentDurationMs"_s).toInt(), 300000);
        QCOMPARE(h.recorder->stops, 1);
    }

    void voiceRecordingRefusalsAndCancel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no microphone")
            << u"no permission"_s << u"Microphone permission is needed to record a voice message."_s;
        QTest::newRow("the recorder does not start") << u"fails"_s << u"Could not start recording."_s;
        // Refused without a message, since the button is disabled in that state anyway;
        // startVoice() still has to refuse when it is called directly.
        QTest::newRow("a text on its way") << u"sending"_s << QString();
        QTest::newRow("cancelled: deleted, nothing sent") << u"cancel"_s << QString();
        QTest::newRow("cancelled while the recorder fails") << u"cancel, stuck"_s << QString();
    }
    void voiceRecordingRefusalsAndCancel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Harness h;
        h.recorder->permission = kind != u"no permission"_s;
        h.recorder->failStart = kind == u"fails"_s;
        h.recorder->failStop = kind == u"cancel, stuck"_s;
        // Of use to the "sending" row: it keeps the text on its way while recording is asked for.
        // The other rows send nothing.
        h.member->server.setFault("POST", u"/api/messaging/Send"_s, RouteFault::delayed(200ms).times(1));
        h.open(groupThread());
        if (kind == u"sending"_s) {
            h.screen->composer()->setText(u"Hello"_s);
            spawn(h.screen->send());
            QVERIFY(!h.screen->composer()->voiceButton()->isEnabled());
        }
        waitTask(h.screen->startVoice());
        QCOMPARE(h.message(), message);
        if (!kind.startsWith(u"cancel"_s)) {
            QVERIFY(!h.screen->isRecording());
            // An empty path shows that the fake recorder never began, so there is no file to clear
            // away either.
            QCOMPARE(h.recorder->path, QString());
            return;
        }
        QVERIFY(h.screen->isRecording());
        h.clock.advance(3s);
        h.screen->composer()->voiceCancelButton()->click();
        QTRY_VERIFY(!h.screen->isRecording());
        QVERIFY(!h.screen->composer()->isRecording());
        // A cancelled recording is deleted, except when the recorder couldn't be stopped: then the
        // file is still there and the test removes it itself on the next line.
        QCOMPARE(QFile::exists(h.recorder->path), kind == u"cancel, stuck"_s);
        QFile::remove(h.recorder->path);
        // The count stays at the 3 seconds reached before the cancel: if the timer ran on, it
        // would now show 8.
        h.clock.advance(5s);
        QCOMPARE(h.screen->recordingSeconds(), 3);
        QCOMPARE(h.requests("POST", u"/api/messaging/Upload"_s), 0);
    }

    void playsVoiceNotesOneAtATime()
    {
        Harness h;
        for (const QString& name : {u"a"_s, u"b"_s, u"gone"_s}) {
            // The name is copied into the handler, because the list it comes from is gone after
            // the loop while the server keeps the handler. "gone" answers 404, the others some
            // bytes with their own name in them.
            h.member->server.route("GET", u"/api/files/"_s + name, [name](const RecordedRequest&) {
                return name == u"gone"_s ? TestResponse::empty(404)
                                         : TestResponse::bytes(("voice " + name).toUtf8(), "audio/mp4");
            });
        }
        // Keeps the first fetch open long enough for the second tap to fall into it.
        h.member->server.setFault("GET", u"/api/files/a"_s, RouteFault::delayed(150ms).times(1));
        const auto voice = [](const QString& id, const QString& file, int minute) {
            return with(messageJson(id, u"u-2"_s, QString(), u"2024-11-13T09:0%1:00Z"_s.arg(minute)),
                        attachment(u"voice"_s, u"/api/files/"_s + file, u"Voice message"_s));
        };
        // The first id holds a colon and a slash on purpose. Neither may get into a file name, so
        // both become underscores: "note:1/a" is saved as "dm_play_note_1_a.m4a".
        h.server = {voice(u"note:1/a"_s, u"a"_s, 1), voice(u"n2"_s, u"b"_s, 2), voice(u"n3"_s, u"gone"_s, 3)};
        h.open(groupThread());
        // Two quick taps fetch once; the note plays from its own copy in the temporary folder.
        spawn(h.screen->toggleVoicePlay(u"note:1/a"_s, u"/api/files/a"_s));
        QVERIFY(h.screen->isFetching(u"note:1/a"_s));
        spawn(h.screen->toggleVoicePlay(u"note:1/a"_s, u"/api/files/a"_s));
        QTRY_COMPARE(h.screen->playingId(), u"note:1/a"_s);
        QCOMPARE(h.requests("GET", u"/api/files/a"_s), 1);
        QVERIFY(!h.screen->isFetching(u"note:1/a"_s));
        const QString copy = QDir::tempPath() + u"/dm_play_note_1_a.m4a"_s;
        QCOMPARE(h.player->played, QStringList{copy});
        QCOMPARE(h.player->contents, QList<QByteArray>{"voice a"});
        // Another note stops the first, then plays.
        const int stops = h.player->stops;
        waitTask(h.screen->toggleVoicePlay(u"n2"_s, u"/api/files/b"_s));
        QCOMPARE(h.player->stops, stops + 1);
        QCOMPARE(h.screen->playingId(), u"n2"_s);
        // A tap on the playing note stops it.
        waitTask(h.screen->toggleVoicePlay(u"n2"_s, u"/api/files/b"_s));
        QCOMPARE(h.screen->playingId(), QString());
        QCOMPARE(h.player->stops, stops + 2);
        // Still two: the tap on the playing note stopped it and didn't start it again.
        QCOMPARE(h.player->played.size(), 2);
        // Played to its end: nothing shows as playing.
        waitTask(h.screen->toggleVoicePlay(u"n2"_s, u"/api/files/b"_s));
        QCOMPARE(h.screen->playingId(), u"n2"_s);
        // The player reports the end by itself here; nobody taps, and the screen has to clear the
        // playing note on its own.
        h.player->end();
        QCOMPARE(h.screen->playingId(), QString());
        // A note that can not be fetched.
        waitTask(h.screen->toggleVoicePlay(u"n3"_s, u"/api/files/gone"_s));
        QCOMPARE(h.message(), u"Couldn’t play the voice message."_s);
        QCOMPARE(h.screen->playingId(), QString());
        QVERIFY(!h.screen->isFetching(u"n3"_s));
        // The copies go when the conversation closes.
        QVERIFY(QFile::exists(copy));
        delete h.screen;
        QVERIFY(!QFile::exists(copy));
        // Both notes that were played left a copy, and both must be gone, not just the last one.
        QVERIFY(!QFile::exists(QDir::tempPath() + u"/dm_play_n2.m4a"_s));
    }

    // Supplies the `dark` and `arabic` columns that the test fetches below.
    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before the harness for the same reason as in bubbles();
        // `look` then keeps the pictures of the rows apart by name.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        Harness h;
        h.member->server.route("GET", u"/api/files/boardroom.png"_s, [](const RecordedRequest&) {
            return TestResponse::bytes(pngOf(QSize(480, 320), QColor(0x5B, 0x8D, 0xB8)), "image/png");
        });
        // A full address with the server's host, whereas the other attachments use a bare path;
        // the picture has to load from this form too.
        const QString picture = h.member->server.url(u"/api/files/boardroom.png"_s).toString();
        const auto at = [](int minute) {
            return u"2024-11-13T09:%1:00Z"_s.arg(minute, 2, 10, QLatin1Char('0'));
        };
        QJsonObject edited = messageJson(u"m7"_s, u"u-2"_s, u"Slides updated"_s, at(7));
        edited.insert(u"isEdited"_s, true);
        // One message of each look: links and mentions, reactions, Arabic text, a picture, files
        // with and without caption, voice notes long and very short, an edited and a deleted
        // message. They stand in order of time, not of id, which is why `m8` at minute 6 comes
        // before `m7` at minute 7.
        h.server = {
            messageJson(
                u"m1"_s, u"u-2"_s,
                u"Good morning @lina saad. The budget draft is in the pack: https://board.example/pack"_s,
                at(0)),
            messageJson(u"m2"_s, u"u-1"_s, u"Thanks @Omar Khalil, I will read it before ten."_s, at(1),
                        uR"({"👍":["u-2","u-3"],"❤️":["u-2"]})"_s),
            messageJson(u"m3"_s, u"u-3"_s, u"سأرسل ملاحظاتي على البند الثالث بعد الاجتماع."_s, at(2)),
            with(messageJson(u"m4"_s, u"u-3"_s, QString(), at(3)),
                 attachment(u"image"_s, picture, u"Boardroom.png"_s, 48213)),
            with(messageJson(u"m5"_s, u"u-2"_s, QString(), at(4)),
                 attachment(u"file"_s, u"/api/files/budget.pdf"_s, u"Budget 2025 draft.pdf"_s, 482113)),
            with(messageJson(u"m6"_s, u"u-1"_s, u"The minutes, for Thursday"_s, at(5)),
                 attachment(u"file"_s, u"/api/files/minutes.docx"_s, u"Q3 minutes.docx"_s, 1572864)),
            with(messageJson(u"m8"_s, u"u-2"_s, QString(), at(6)),
                 with(attachment(u"voice"_s, u"/api/files/v1.m4a"_s, u"Voice message"_s, 20480),
                      {{u"attachmentDurationMs"_s, 65000}})),
            edited,
            with(messageJson(u"m9"_s, u"u-1"_s, QString(), at(8)),
                 with(attachment(u"voice"_s, u"/api/files/v2.m4a"_s, u"Voice message"_s, 4096),
                      {{u"attachmentDurationMs"_s, 400}})),
            with(messageJson(u"m10"_s, u"u-3"_s, QString(), at(9), uR"({"👏":["u-1"]})"_s),
                 {{u"isRetracted"_s, true}}),
        };
        h.open(groupThread());
        QTRY_COMPARE(h.hub().connectionCount(), 1);
        QVERIFY(expectAccessible(h.screen));
        // The picture has come in and its bubble has grown to it.
        QTRY_VERIFY(h.screen->view()->visualRect(h.screen->messages()->index(3)).height() > 150);
        // The fixed pauses before the pictures let the layout settle, so that nothing is caught
        // half way.
        QTest::qWait(300);
        h.screen->view()->verticalScrollBar()->setValue(0);
        QTest::qWait(50);
        h.window.grab().save(screenshotPath(u"conversation_bubbles_top_"_s + look));
        h.screen->view()->jumpToBottom();
        QTest::qWait(400);
        h.window.grab().save(screenshotPath(u"conversation_bubbles_"_s + look));
        h.notice(u"typing"_s, {{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}});
        QTRY_VERIFY(!h.screen->statusText().isEmpty());
        QTest::qWait(300);
        h.window.grab().save(screenshotPath(u"conversation_typing_"_s + look));
        // Ends the 4 seconds of the typing line, so the status waited for next can come from the
        // read notice alone. Its time, 09:16, is later than the user's last message at 09:08, so
        // it counts as seen.
        h.clock.advance(4s);
        h.notice(u"read"_s,
                 {{u"userId"_s, u"u-2"_s}, {u"name"_s, u"Omar"_s}, {u"readOn"_s, u"2024-11-13T09:16:00Z"_s}});
        QTRY_VERIFY(!h.screen->statusText().isEmpty());
        h.window.grab().save(screenshotPath(u"conversation_seen_"_s + look));
        // Row 1 is `m2`, a text of the user's own, so the sheet shows its full set of actions.
        h.screen->showMessageActions(h.screen->messages()->at(1), true);
        QTRY_VERIFY(h.sheet());
        QTest::qWait(300);
        h.window.grab().save(screenshotPath(u"conversation_actions_"_s + look));
        h.sheet()->dismiss();
        QTRY_VERIFY(!h.sheet());
        spawn(h.screen->pickMention());
        QTRY_VERIFY(h.sheet());
        QTest::qWait(300);
        h.window.grab().save(screenshotPath(u"conversation_mention_"_s + look));
        h.sheet()->dismiss();
        QTRY_VERIFY(!h.sheet());
        h.member->server.route("GET", u"/api/files/v1.m4a"_s, [](const RecordedRequest&) {
            return TestResponse::bytes("m4a", "audio/mp4");
        });
        // A note is started before the recording, so the next picture is taken after both have
        // been set going.
        waitTask(h.screen->toggleVoicePlay(u"m8"_s, u"/api/files/v1.m4a"_s));
        QCOMPARE(h.screen->playingId(), u"m8"_s);
        waitTask(h.screen->startVoice());
        for (int tick = 0; tick < 7; ++tick)
            h.clock.advance(1s);
        QTest::qWait(300);
        h.window.grab().save(screenshotPath(u"conversation_recording_"_s + look));
        // Puts the composer back to its usual state and clears the recording away before the last
        // picture.
        waitTask(h.screen->cancelVoice());
        h.screen->showParticipants();
        QTest::qWait(50);
        h.window.grab().save(screenshotPath(u"conversation_participants_"_s + look));
    }
};

// The generated code included below is needed because classes with Q_OBJECT are defined in this
// .cpp and not in a header; without it LinkRecorder and the test class wouldn't link.
QTEST_MAIN(ConversationScreenTest)
#include "tst_conversation_screen.moc"
