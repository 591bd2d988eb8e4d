/*
 * Records a short note through the real microphone in the live chat panel, sends it to a fake
 * meeting server and plays it back. The recorder and player are registered by name first, then a
 * signed-in member joins the fake meeting through the repository the panel also uses. Sending
 * fills the server's stored clips and chats, and a fresh snapshot carries the note back into the
 * panel for playback. The sound hardware runs in real time while the panel's clock is moved by
 * hand, so the test has to drive both.
 */
#include "audio_plugin.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "features/live/live_providers.h"
#include "features/live/live_repository.h"
#include "features/live/live_snapshot.h"
#include "features/live_workspace/ui/live_chat_panel.h"

#include "org_server/fake_live_meetings.h"
#include "support/member_scope.h"
#include "support/task_wait.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

// The chat panel with the desktop's recorder and player: a recorded note reaches the server as AAC in
// MPEG-4, comes back in the snapshot and plays to its end.
class LiveChatVoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordedNoteTravelsAndPlays()
    {
        // With no input device there is nothing to capture, so the test is skipped instead of
        // failing on such a machine.
        if (QMediaDevices::audioInputs().isEmpty())
            QSKIP("no sound server with a microphone in this session");
        auto recorder = std::make_shared<GstAudioRecorder>();
        auto player = std::make_shared<QtAudioPlayer>();
        // The panel's Args name neither recorder nor player, so both are put in the registry
        // before the panel is built.
        PlatformRegistry::instance().add(QString::fromLatin1(AudioRecorder::kPluginName), recorder);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        MemberScope member{memberSession(u"Amira Haddad"_s)};
        FakeLiveMeetings live{member.server};
        FakeLiveMeeting m;
        m.id = u"live-voice"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = u"amira@northwind.example"_s, .name = u"Amira Haddad"_s}};
        live.add(m);
        const std::shared_ptr<LiveRepository> repository = member.scope->read(liveRepositoryProvider);
        waitTask(repository->join(m.id, m.sessionDayId));
        ManualClock clock;
        QTemporaryDir folder;
        QStringList messages;
        auto panel = std::make_unique<LiveChatPanel>(
            LiveChatPanel::Args{.repository = repository,
                                .meetingId = m.id,
                                .voiceEnabled = true,
                                .folder = folder.path(),
                                .clock = &clock,
                                .onClose = {},
                                .onSent = {},
                                .onMessage = [&messages](const QString& text) { messages << text; }});
        panel->setCanChat(true);
        // The counter runs only while the chat is on screen, as it is when a person records.
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));

        waitTask(panel->startRecording());
        QVERIFY2(panel->recording(), qPrintable(messages.join(u'\n')));
        // Two seconds of the microphone, as the panel's ticker counts them.
        QTest::qWait(2000);
        // The wait above gives the recorder real sound; these two steps give the panel its count.
        // Together they make the 2 seconds compared below, whatever the real wait came to.
        clock.advance(1s);
        clock.advance(1s);
        waitTask(panel->stopAndSend());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        // The folder must be empty again once the note is sent, so no recording stays on the
        // member's disk.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        FakeLiveMeeting& stored = *live.meeting(m.id);
        QCOMPARE(stored.clips.size(), 1);
        // An MPEG-4 file opens with a four-byte box size followed by the box type, so "ftyp" sits
        // at offset 4.
        QCOMPARE(stored.clips.begin().value().mid(4, 4), QByteArray("ftyp"));
        QCOMPARE(stored.chats.size(), 1);
        QCOMPARE(stored.chats.first().value(u"voiceDurationSeconds"_s).toInt(), 2);

        const LiveSnapshot snap = waitTask(repository->snapshot(m.id, m.sessionDayId));
        QCOMPARE(snap.chats.size(), 1);
        QVERIFY(snap.chats.first().isVoice());
        panel->setMessages(snap.chats);
        // The spy is attached before playback starts, so a very short clip cannot finish unseen.
        QSignalSpy ended(player.get(), &AudioPlayer::finished);
        waitTask(panel->togglePlay(snap.chats.first()));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(panel->playingId(), snap.chats.first().id);
        QVERIFY(ended.wait(15000));
        QTRY_COMPARE(panel->playingId(), QString());
        // The panel goes first, while its clock, folder and message list still exist. The registry
        // outlives this test, so its two entries are then set back to null.
        panel.reset();
        PlatformRegistry::instance().add(QString::fromLatin1(AudioRecorder::kPluginName), nullptr);
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), nullptr);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::LiveChatVoiceTest)
#include "tst_live_chat_voice.moc"
