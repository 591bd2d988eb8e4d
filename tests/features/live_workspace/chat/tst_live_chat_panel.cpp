/*
 * Drives a live chat panel through text sending, voice recording, upload and playback, and checks
 * what it shows, posts and leaves on disk. A harness joins a meeting on a fake server, registers
 * the fake audio devices and only then builds the panel. Messages reach the panel either straight
 * from a test or through the server's snapshot, while its callbacks fill a counter and a list of
 * notices. Recorded time passes on a manual clock, so minutes of recording cost no real waiting.
 * Language, theme and the platform registry outlive a single test, so the code that changes them
 * also puts them back.
 */
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_text.h"
#include "features/live/live_providers.h"
#include "features/live/live_repository.h"
#include "features/live/live_snapshot.h"
#include "features/live_workspace/ui/live_chat_panel.h"

#include "org_server/fake_live_meetings.h"
#include "support/accessibility_check.h"
#include "support/fake_audio_devices.h"
#include "support/member_scope.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

// The same id is written out in the voice addresses of playback(), so the two have to change
// together.
const QString kChatMeeting = u"live-chat"_s;
const QString kAmira = u"amira@northwind.example"_s;
const QString kOmar = u"omar@northwind.example"_s;

// Builds a message without the server. The defaults give a plain text from somebody else; a voice
// message is made by passing an address, a voice kind, or both. The duration is left alone, so
// tests that need one set it afterwards.
LiveChatMessage chatMessage(QString id, QString text, QString voiceUrl = {}, QString kind = u"text"_s,
                            bool mine = false)
{
    LiveChatMessage m;
    m.id = std::move(id);
    m.authorName = u"Omar Saleh"_s;
    m.text = std::move(text);
    m.kind = std::move(kind);
    m.voiceUrl = std::move(voiceUrl);
    m.isMine = mine;
    // Without a time zone argument this is local time, which is why bubbles() can expect 14:05 on
    // a machine in any zone.
    m.sentAt = QDateTime(QDate(2026, 12, 17), QTime(14, 5));
    return m;
}

} // namespace

// A chat panel of Amira, joined to a live meeting of the fake server, with the shared fake microphone and
// speaker and its own clock and folder.
struct ChatHarness {
    // Declaration order matters from here on: the fake meetings are built on this member's server,
    // so the member has to exist first and go last.
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    QTemporaryDir folder;
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<LiveRepository> repository;
    QWidget window;
    // Owned by the window through Qt's parent link, yet deleted by hand in the destructor.
    LiveChatPanel* panel = nullptr;
    QStringList messages;
    int sent = 0;

    explicit ChatHarness(bool voice = true, QSize size = {900, 640})
    {
        // The fakes go into the registry before the panel is built, so they are in place whenever
        // it looks for a recorder or player. Tests keep their own pointers to steer them and read
        // back what they were given.
        PlatformRegistry::instance().add(QString::fromLatin1(AudioRecorder::kPluginName), recorder);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        FakeLiveMeeting m;
        m.id = kChatMeeting;
        m.title = u"Board meeting"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = kAmira, .name = u"Amira Haddad"_s},
                     FakeLiveMember{.email = kOmar, .name = u"Omar Saleh"_s}};
        // Omar is in the meeting from the start; Amira gets in through the real join call below,
        // as a user would.
        m.joined = {kOmar};
        live.add(m);
        repository = member.scope->read(liveRepositoryProvider);
        waitTask(repository->join(kChatMeeting, u"day-1"_s));
        // The panel gets a bare pointer to the clock and callbacks that capture this harness, so
        // it must not outlive either. The folder receives both the recordings and the copies
        // fetched for playback, which lets tests inspect the files.
        panel = new LiveChatPanel({.repository = repository,
                                   .meetingId = kChatMeeting,
                                   .voiceEnabled = voice,
                                   .folder = folder.path(),
                                   .clock = &clock,
                                   .onClose = {},
                                   .onSent = [this] { ++sent; },
                                   .onMessage = [this](const QString& text) { messages << text; }},
                                  &window);
        auto* layout = new QVBoxLayout(&window);
        // With no margins the panel can fill the window, so bubbles() may measure bubble widths
        // against the window's width.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panel->setCanChat(true);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    ~ChatHarness()
    {
        // The panel goes while every member is still alive. Left to the window's destructor it
        // would go after the list of messages, which is declared later and so destroyed earlier,
        // though a callback writes to it. Deleting a child also takes it off its parent's list, so
        // the window does not delete it again.
        delete panel;
        PlatformRegistry::instance().add(QString::fromLatin1(AudioRecorder::kPluginName), nullptr);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), nullptr);
    }

    // Hands out the server's own record, not a copy: a test that changes its chats changes what
    // the next reload() brings. It relies on the constructor having added the meeting.
    FakeLiveMeeting& meeting() { return *live.meeting(kChatMeeting); }
    // What the server's snapshot now holds, shown in the panel.
    void reload()
    {
        const LiveSnapshot snap = waitTask(repository->snapshot(kChatMeeting, u"day-1"_s));
        panel->setMessages(snap.chats);
    }
    QPlainTextEdit* field() { return panel->findChild<QPlainTextEdit*>(u"liveChatField"_s); }
    QToolButton* tool(const QString& name) { return panel->findChild<QToolButton*>(name); }
    QJsonObject lastChat() const
    {
        // The pattern covers the chat post alone. An upload to the longer address ending in /voice
        // is counted apart, which lets recordingAndSending() show one upload and no post.
        return member.server.lastRequest("POST", u"/api/live-workspace/{id}/chat"_s).json().toObject();
    }
    int posts(const QString& pattern) const { return int(member.server.requests("POST", pattern).size()); }
    QStringList texts(const QString& objectName) const
    {
        QStringList out;
        // Matches both the type and the object name, in the order of the child tree, so the lists
        // that tests compare also check the order on screen. Labels of another type, such as the
        // recording text, are looked up separately.
        for (KitText* t : panel->findChildren<KitText*>(objectName))
            out << t->text();
        return out;
    }
    QList<QToolButton*> playButtons() const { return panel->findChildren<QToolButton*>(u"liveChatPlay"_s); }
    void record(int seconds)
    {
        // Starts a recording and lets the given seconds pass one by one; 0 leaves it just started.
        // Stay below the limit of 300, where the panel sends by itself:
        // recordingLimitsAndRefusals() records 299 and adds the last second on its own.
        waitTask(panel->startRecording());
        QVERIFY(panel->recording());
        for (int i = 0; i < seconds; ++i)
            clock.advance(1s);
        QCOMPARE(panel->elapsedSeconds(), seconds);
    }
};

// Qt Test runs each private slot as a test and takes the rows for X from X_data. Tests that need a
// panel build their own harness, so requests, messages and files start from nothing, and counts
// can be compared as absolute numbers.
class LiveChatPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void voiceFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("text") << QString() << u"text"_s << false << QString() << false;
        // The kind alone makes it a voice message, but with no address there is no file name, and
        // an empty name is not accepted as safe.
        QTest::newRow("voice kind without url") << QString() << u"voice"_s << true << QString() << false;
        QTest::newRow("path") << u"/api/live-workspace/m/chat/voice/clip-1.m4a"_s << u"voice"_s << true
                              << u"clip-1.m4a"_s << true;
        // The query has to be cut off before the last slash is looked for. Done the other way
        // round, the slash in sig=a/b would give the name "b" instead of "clip-2.m4a".
        QTest::newRow("query") << u"/v/clip-2.m4a?sig=a/b"_s << u"mixed"_s << true << u"clip-2.m4a"_s << true;
        // The reverse of the row without an address: the kind says text, yet the address is enough
        // to make it voice.
        QTest::newRow("bare name") << u"clip-3.m4a"_s << u"text"_s << true << u"clip-3.m4a"_s << true;
        // In this row and the next the name is still returned as it stands; it is the separate
        // check that refuses it. Backslashes are no separators when the name is cut out, so they
        // stay in it and must be caught there.
        QTest::newRow("parent") << u"/v/.."_s << u"voice"_s << true << u".."_s << false;
        QTest::newRow("backslashes") << u"/v/..\\..\\x"_s << u"voice"_s << true << u"..\\..\\x"_s << false;
    }

    void voiceFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, kind);
        QFETCH(bool, voice);
        QFETCH(QString, name);
        QFETCH(bool, safe);
        const LiveChatMessage m = chatMessage(u"1"_s, {}, url, kind);
        QCOMPARE(m.isVoice(), voice);
        QCOMPARE(m.voiceFileName(), name);
        // Static, so the rule can be tried without building a panel; an empty optional means
        // refused.
        QCOMPARE(LiveChatPanel::safeVoiceFileName(m).has_value(), safe);
    }

    // The bubbles: own at the end without a sender, others with it, voice with its duration and text,
    // no time for the epoch; nothing yet shows the empty text.
    void bubbles()
    {
        ChatHarness h;
        QVERIFY(h.texts(u"liveChatEmpty"_s) == QStringList{u"Messages will appear here."_s});
        LiveChatMessage epoch = chatMessage(u"4"_s, u"No time"_s);
        // Zero milliseconds stands for a message without a time. Five messages are set below, and
        // just four time labels are expected.
        epoch.sentAt = QDateTime::fromMSecsSinceEpoch(0);
        LiveChatMessage negative = chatMessage(u"5"_s, {}, u"/v/clip-5.m4a"_s, u"voice"_s);
        // A negative duration must not reach the label: it is shown as 0:00.
        negative.voiceDurationSeconds = -4;
        LiveChatMessage mixed = chatMessage(u"3"_s, u"See the figures"_s, u"/v/clip-3.m4a?x=1"_s, u"mixed"_s);
        // 65 seconds become one minute and five, shown as 1:05 with the seconds padded to two
        // digits.
        mixed.voiceDurationSeconds = 65;
        h.panel->setMessages({chatMessage(u"1"_s, u"Good morning"_s),
                              chatMessage(u"2"_s, u"Hello"_s, {}, u"text"_s, true), mixed, epoch, negative});
        QVERIFY(h.texts(u"liveChatEmpty"_s).isEmpty());
        QCOMPARE(h.panel->findChildren<QWidget*>(u"liveChatMine"_s).size(), 1);
        QCOMPARE(h.panel->findChildren<QWidget*>(u"liveChatOther"_s).size(), 4);
        // Only the two voice messages have a duration, in message order: the mixed one first, then
        // the negative one.
        QCOMPARE(h.texts(u"liveChatDuration"_s), (QStringList{u"1:05"_s, u"0:00"_s}));
        // Four texts for five messages, since the pure voice message has no text and gets no empty
        // label.
        QCOMPARE(h.texts(u"liveChatText"_s),
                 (QStringList{u"Good morning"_s, u"Hello"_s, u"See the figures"_s, u"No time"_s}));
        QCOMPARE(h.texts(u"liveChatTime"_s).size(), 4);
        QCOMPARE(h.texts(u"liveChatTime"_s).first(), u"14:05"_s);
        QCOMPARE(h.playButtons().size(), 2);
        // A bubble takes at most 72 percent of the width, here about 648 of 900 pixels; the extra
        // pixel allows for rounding.
        for (QWidget* bubble : h.panel->findChildren<QWidget*>(u"liveChatBubble"_s))
            QVERIFY(bubble->width() <= int(h.window.width() * 0.72) + 1);
    }

    // A message from the server that names nobody is shown as from "Someone" in the user's language.
    void senderWithoutAName()
    {
        for (const bool arabic : {false, true}) {
            // The language is set before the harness is built, so the panel is created in it.
            L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
            ChatHarness h;
            h.meeting().chats = {QJsonObject{{u"id"_s, u"c1"_s},
                                             {u"messageText"_s, u"Hello"_s},
                                             {u"sentOn"_s, u"2026-12-17T09:00:00Z"_s}},
                                 QJsonObject{{u"id"_s, u"c2"_s},
                                             {u"createdBy"_s, kOmar},
                                             {u"messageText"_s, u"Hi"_s},
                                             {u"sentOn"_s, u"2026-12-17T09:01:00Z"_s}}};
            h.reload();
            QCOMPARE(h.texts(u"liveChatSender"_s), (QStringList{arabic ? u"شخص ما"_s : u"Someone"_s, kOmar}));
        }
        // The language is shared by the whole process, and later tests compare English texts.
        L10n::setLanguage(AppLanguage::english);
    }

    // Text: blanks are not sent, a send posts and refreshes, a failure puts the text back; without a
    // session everything is off.
    void sendingText()
    {
        ChatHarness h;
        h.field()->setPlainText(u"   "_s);
        waitTask(h.panel->sendText());
        QCOMPARE(h.posts(u"/api/live-workspace/{id}/chat"_s), 0);
        // A refused blank is left in the field untouched, not cleared as after a real send.
        QCOMPARE(h.field()->toPlainText(), u"   "_s);

        h.field()->setPlainText(u"  Shall we vote?  "_s);
        // A key press gives back no task to wait for, so the next line polls until the callback
        // has counted the send.
        QTest::keyClick(h.field(), Qt::Key_Return);
        QTRY_COMPARE(h.sent, 1);
        // The whole object is compared, so an additional field fails as well. The text arrives
        // without the blanks around it.
        QCOMPARE(h.lastChat(), (QJsonObject{{u"messageText"_s, u"Shall we vote?"_s},
                                            {u"channelType"_s, u"meeting"_s},
                                            {u"messageKind"_s, u"text"_s}}));
        QCOMPARE(h.field()->toPlainText(), QString());
        QVERIFY(h.field()->isEnabled());
        h.reload();
        QCOMPARE(h.texts(u"liveChatText"_s), QStringList{u"Shall we vote?"_s});
        QCOMPARE(h.panel->findChildren<QWidget*>(u"liveChatMine"_s).size(), 1);

        // From here the server answers the chat post with 400, and its own message is expected
        // after the panel's prefix.
        h.member.server.routeJson("POST", u"/api/live-workspace/{id}/chat"_s,
                                  QJsonObject{{u"message"_s, u"Chat is closed."_s}}, 400);
        h.field()->setPlainText(u"Again"_s);
        waitTask(h.panel->sendText());
        // The complete list is compared, which also shows that the successful send before it
        // raised no notice.
        QCOMPARE(h.messages, QStringList{u"Message failed: Chat is closed."_s});
        QCOMPARE(h.field()->toPlainText(), u"Again"_s);
        QVERIFY(!h.panel->sending());

        // The field still holds "Again", so the send button is off for want of a session and not
        // because there is nothing to send.
        h.panel->setCanChat(false);
        QVERIFY(!h.field()->isEnabled());
        QVERIFY(!h.tool(u"liveChatSend"_s)->isEnabled());
        QVERIFY(!h.tool(u"liveChatMic"_s)->isEnabled());
        QCOMPARE(h.field()->placeholderText(), u"Join the meeting to chat"_s);
        h.panel->setVoiceEnabled(false);
        // Voice switched off removes the microphone button altogether, whereas a missing session
        // only disables it.
        QVERIFY(h.tool(u"liveChatMic"_s)->isHidden());
    }

    // Recording: the file and its settings, the ticker, the upload and the post, the answer's fallbacks,
    // and the file gone afterwards.
    void recordingAndSending_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("duration");
        const QJsonObject full{{u"voiceUrl"_s, u"/v/clip.m4a"_s},
                               {u"voiceMimeType"_s, u"audio/aac"_s},
                               {u"voiceDurationSeconds"_s, 4}};
        // The recorded and the answered duration differ on purpose: the upload has to say 3, while
        // the chat post has to carry the server's 4.
        QTest::newRow("answered in full") << 3 << full << QString() << u"audio/aac"_s << 4;
        // A duration given as text does not count as a number, so the post falls back to the 2
        // seconds recorded; the missing type becomes audio/mp4.
        QTest::newRow("no type, duration as text")
            << 2 << QJsonObject{{u"voiceUrl"_s, u"/v/clip.m4a"_s}, {u"voiceDurationSeconds"_s, u"9"_s}}
            << QString() << u"audio/mp4"_s << 2;
        // Without an address there is nothing to post, so the upload counts as failed even though
        // the request itself was answered.
        QTest::newRow("no url") << 2 << QJsonObject{{u"voiceMimeType"_s, u"audio/mp4"_s}}
                                << u"Voice message failed: upload failed"_s << QString() << 0;
        // Less than a second is dropped quietly: no upload, no notice. The full answer is there so
        // that an upload would succeed if one were made.
        QTest::newRow("under a second") << 0 << full << QString() << QString() << 0;
    }

    void recordingAndSending()
    {
        QFETCH(int, seconds);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        QFETCH(QString, mime);
        QFETCH(int, duration);
        ChatHarness h;
        // Set before recording, so the upload is answered from the row and not by the fake
        // meeting.
        h.member.server.routeJson("POST", u"/api/live-workspace/{id}/chat/voice"_s, answer);
        h.record(seconds);
        QCOMPARE(QFileInfo(h.recorder->path).absolutePath(), QFileInfo(h.folder.path()).absoluteFilePath());
        QVERIFY(QFileInfo(h.recorder->path).fileName().startsWith(u"voice_"_s));
        QVERIFY(QFileInfo(h.recorder->path).fileName().endsWith(u".m4a"_s));
        QCOMPARE(h.recorder->settings, (QList<int>{128000, 16000, 1}));
        auto* text = h.panel->findChild<QLabel*>(u"liveChatRecordingText"_s);
        // The fixed zero before the number holds only for rows of fewer than ten seconds.
        QCOMPARE(text->text(), u"Recording  0:0%1"_s.arg(seconds));
        QVERIFY(!h.field()->isVisible());
        waitTask(h.panel->stopAndSend());
        QVERIFY(!h.panel->recording());
        QVERIFY(!h.panel->sending());
        // Checked before the branches below, so it holds for every row: sent, failed or dropped,
        // the recording is removed.
        QVERIFY(!QFile::exists(h.recorder->path));
        if (seconds < 1) {
            QCOMPARE(h.posts(u"/api/live-workspace/{id}/chat/voice"_s), 0);
            QVERIFY(h.messages.isEmpty());
            return;
        }
        const std::optional<MultipartPart> seconds_ =
            h.member.server.lastRequest("POST", u"/api/live-workspace/{id}/chat/voice"_s)
                .part(u"durationSeconds"_s);
        // The upload carries the panel's own count of seconds, whatever the server answers later.
        QCOMPARE(seconds_->body, QByteArray::number(seconds));
        if (!failure.isEmpty()) {
            QCOMPARE(h.messages, QStringList{failure});
            QCOMPARE(h.posts(u"/api/live-workspace/{id}/chat"_s), 0);
            return;
        }
        QCOMPARE(h.lastChat(), (QJsonObject{{u"messageText"_s, QString()},
                                            {u"channelType"_s, u"meeting"_s},
                                            {u"messageKind"_s, u"voice"_s},
                                            {u"voiceUrl"_s, u"/v/clip.m4a"_s},
                                            {u"voiceDurationSeconds"_s, duration},
                                            {u"voiceMimeType"_s, mime}}));
        QCOMPARE(h.sent, 1);
    }

    // The limit sends on its own at 5:00; a refused microphone, a recorder that does not start and a
    // cancel leave nothing behind.
    void recordingLimitsAndRefusals()
    {
        ChatHarness h;
        h.record(299);
        QVERIFY(h.panel->recording());
        h.clock.advance(1s);
        // The clock sets off this send, so there is no task to wait for. Both flags are polled,
        // because the recording is over before the upload and the post are.
        QTRY_VERIFY(!h.panel->recording() && !h.panel->sending());
        QCOMPARE(h.meeting().chats.size(), 1);
        QCOMPARE(h.meeting().chats.first().value(u"voiceDurationSeconds"_s).toInt(), 300);
        QCOMPARE(h.meeting().clips.size(), 1);
        QCOMPARE(h.meeting().clips.begin().value(), QByteArray("m4a voice"));

        h.record(2);
        waitTask(h.panel->cancelRecording());
        QVERIFY(!h.panel->recording());
        QVERIFY(!QFile::exists(h.recorder->path));
        // Still the one upload made at the limit; the cancelled recording added none.
        QCOMPARE(h.posts(u"/api/live-workspace/{id}/chat/voice"_s), 1);

        // The refusals differ: without permission the user is told that it is needed, while a
        // failed start passes on the recorder's own reason.
        h.recorder->permission = false;
        waitTask(h.panel->startRecording());
        QCOMPARE(h.messages.last(), u"Microphone permission is needed to record a voice message."_s);
        QVERIFY(!h.panel->recording());
        h.recorder->permission = true;
        h.recorder->failStart = true;
        waitTask(h.panel->startRecording());
        QCOMPARE(h.messages.last(), u"Could not start recording: no microphone"_s);
        QVERIFY(!h.panel->recording());

        // The recorder hands back no file.
        h.recorder->failStart = false;
        // The recording runs normally and only its file is missing, so the failure shows up on
        // stopping and not on starting.
        h.recorder->writes = false;
        h.record(2);
        waitTask(h.panel->stopAndSend());
        QCOMPARE(h.messages.last(), u"Voice message failed: recording was empty"_s);
        // Covers the whole test: after a send, a cancel, two refusals and an empty recording, no
        // file remains in the folder.
        QVERIFY(QDir(h.folder.path()).entryList(QDir::Files).isEmpty());
    }

    // The counter stands still while the panel is off screen and goes on from there when it shows again;
    // the limit is reached only by time shown.
    void recordingPausesWhileHidden()
    {
        ChatHarness h;
        h.record(2);
        h.window.hide();
        // 400 seconds is well past the limit of 300, so if hidden time counted, the recording
        // would have ended and been uploaded.
        for (int i = 0; i < 400; ++i)
            h.clock.advance(1s);
        QCOMPARE(h.panel->elapsedSeconds(), 2);
        QVERIFY(h.panel->recording());
        QCOMPARE(h.posts(u"/api/live-workspace/{id}/chat/voice"_s), 0);
        h.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));
        h.clock.advance(1s);
        // One second after showing again it is 3, not 403: the hidden time is left out and not
        // made up for.
        QCOMPARE(h.panel->elapsedSeconds(), 3);
        QCOMPARE(h.panel->findChild<QLabel*>(u"liveChatRecordingText"_s)->text(), u"Recording  0:03"_s);
        waitTask(h.panel->cancelRecording());
    }

    // Playback: fetched at each play into the private folder, one clip at a time, stopped on a second
    // tap, cleared at the end; a name that would leave the folder is refused.
    void playback()
    {
        ChatHarness h;
        // The server stores clips by bare file name, so the address of the first message, which
        // ends in ?t=1, has to lose its query to find this one.
        h.meeting().clips.insert(u"clip-a.m4a"_s, "voice a");
        h.meeting().clips.insert(u"clip-b.m4a"_s, "voice b");
        const LiveChatMessage a =
            chatMessage(u"a"_s, {}, u"/api/live-workspace/live-chat/chat/voice/clip-a.m4a?t=1"_s, u"voice"_s);
        const LiveChatMessage b =
            chatMessage(u"b"_s, {}, u"/api/live-workspace/live-chat/chat/voice/clip-b.m4a"_s, u"voice"_s);
        const LiveChatMessage bad = chatMessage(u"c"_s, {}, u"/x/..\\..\\escaped.m4a"_s, u"voice"_s);
        const LiveChatMessage missing = chatMessage(u"d"_s, {}, u"/x/none.m4a"_s, u"voice"_s);
        h.panel->setMessages({a, b, bad, missing});

        // Clicked as a user would, to cover the button's connection; the later steps call
        // togglePlay() directly so that they can wait for its task.
        h.playButtons().at(0)->click();
        QTRY_COMPARE(h.panel->playingId(), u"a"_s);
        // The copy keeps the clip's name behind a play_ prefix, which sets it apart from
        // recordings, whose names start with voice_.
        const QString copy = QDir(h.folder.path()).filePath(u"play_clip-a.m4a"_s);
        QCOMPARE(h.player->played, QStringList{copy});
        QCOMPARE(h.player->contents, QList<QByteArray>{"voice a"});
        // Masks out all but the read rights of group and others, and expects none of them to be
        // set.
        QCOMPARE(QFile(copy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QTRY_COMPARE(h.playButtons().at(0)->property("voiceState").toString(), u"playing"_s);

        // Another clip stops the first.
        const int stops = h.player->stops;
        // The count of stops was taken just before, so the comparison shows that starting this
        // clip stopped the player again.
        waitTask(h.panel->togglePlay(b));
        QCOMPARE(h.panel->playingId(), u"b"_s);
        QVERIFY(h.player->stops > stops);
        // A second tap stops it; played again, it is fetched again.
        waitTask(h.panel->togglePlay(b));
        QCOMPARE(h.panel->playingId(), QString());
        waitTask(h.panel->togglePlay(b));
        // Three fetches: one for the first clip and two for the second. The tap that stopped it
        // asked for nothing, and the replay did not reuse the copy on disk.
        QCOMPARE(int(h.member.server.requests("GET", u"/api/live-workspace/{id}/chat/voice/{file}"_s).size()),
                 3);
        // The clip running out by itself must clear the playing id just as a tap does.
        h.player->end();
        QCOMPARE(h.panel->playingId(), QString());

        // The escaping name: nothing asked, nothing written outside the folder.
        const int fetches =
            int(h.member.server.requests("GET", u"/api/live-workspace/{id}/chat/voice/{file}"_s).size());
        waitTask(h.panel->togglePlay(bad));
        QVERIFY(h.messages.last().startsWith(u"Could not play voice message: "_s));
        // An unchanged count shows that the name is checked before the server is asked.
        QCOMPARE(int(h.member.server.requests("GET", u"/api/live-workspace/{id}/chat/voice/{file}"_s).size()),
                 fetches);
        QVERIFY(!QFile::exists(QDir(h.folder.path()).filePath(u"../escaped.m4a"_s)));
        // A refusal must not leave the message marked as being fetched.
        QVERIFY(!h.panel->fetching(u"c"_s));
        // A clip the server does not have.
        waitTask(h.panel->togglePlay(missing));
        QVERIFY(h.messages.last().startsWith(u"Could not play voice message: "_s));
        QCOMPARE(h.panel->playingId(), QString());
    }

    // --- looks -----------------------------------------------------------------------------------------

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        // A wide and a narrow window for each appearance; the 600 below merely picks the word for
        // the picture's name.
        for (const QSize size : {QSize(900, 640), QSize(420, 720)}) {
            ChatHarness h(true, size);
            // Set on the window itself, as choosing the language here is not relied on to turn the
            // layout round.
            h.window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            LiveChatMessage voice =
                chatMessage(u"3"_s, u"The draft is attached"_s, u"/v/clip-3.m4a"_s, u"mixed"_s);
            voice.voiceDurationSeconds = 42;
            h.panel->setMessages({chatMessage(u"1"_s, u"Good morning, everyone"_s),
                                  chatMessage(u"2"_s, u"Morning! Ready when you are."_s, {}, u"text"_s, true),
                                  voice});
            const QString name = u"live_chat_"_s + (size.width() > 600 ? u"wide"_s : u"narrow"_s);
            // Lets the event loop run for a moment, so that layout and painting can settle before
            // the check and the picture.
            QTest::qWait(50);
            QVERIFY2(expectAccessible(&h.window), qPrintable(name));
            QVERIFY(h.window.grab().save(screenshotPath(name + u'_' + look)));
            // Recording replaces the text field with other controls, so this state gets its own
            // accessibility check and picture.
            h.record(7);
            QTest::qWait(50);
            QVERIFY2(expectAccessible(&h.window), "recording");
            QVERIFY(h.window.grab().save(screenshotPath(name + u"_recording_"_s + look)));
            waitTask(h.panel->cancelRecording());
        }
        // Both settings are global; without this, the last row's language and theme would stay on
        // after the test.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

// The test class is declared in a .cpp file, so the generated moc code is included after it;
// without that include its meta-object would be undefined at link time.
QTEST_MAIN(quorvel::LiveChatPanelTest)
#include "tst_live_chat_panel.moc"
