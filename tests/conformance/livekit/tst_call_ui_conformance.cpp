#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/widgets/kit_modal_sheet.h"
#include "features/media/audio_input_resolver.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/call_audio_devices_sheet.h"
#include "features/media/ui/call_chat_dock.h"
#include "features/media/ui/call_roster_sheet.h"
#include "gst_web_rtc.h"
#include "livekit_room.h"
#include "pulse_audio.h"
#include "scripted_livekit_server.h"
#include "support/page_window.h"
#include "task_wait.h"
#include "tone_engine.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kMe = u"amira"_s;
const QString kColleague = u"dana"_s;

// The roster row of `identity` shown in `sheet`, or null.
QWidget* rosterRowOf(KitModalSheet* sheet, const QString& identity)
{
    for (QWidget* row : sheet->findChildren<QWidget*>(u"rosterRow"_s)) {
        if (row->property("identity").toString() == identity && row->isVisibleTo(sheet))
            return row;
    }
    return nullptr;
}

QPushButton* muteButtonOf(KitModalSheet* sheet, const QString& identity)
{
    QWidget* row = rosterRowOf(sheet, identity);
    return row ? row->findChild<QPushButton*>(u"rosterMute"_s) : nullptr;
}

// The user packets the server received from `identity` on `topic`, as JSON objects.
QList<QJsonObject> packetsFrom(const testing::ScriptedServer& server, const QString& identity,
                               const QString& topic)
{
    QList<QJsonObject> found;
    for (const QJsonObject& e : server.events(u"data"_s)) {
        if (e.value(u"connection"_s).toString() == u"publisher"_s &&
            e.value(u"identity"_s).toString() == identity && e.value(u"topic"_s).toString() == topic)
            found << QJsonDocument::fromJson(e.value(u"payload"_s).toString().toUtf8()).object();
    }
    return found;
}

// Whether the server's publisher connection of `identity` is up: packets can go.
bool publisherConnected(const testing::ScriptedServer& server, const QString& identity)
{
    return !server
                .where(u"ice"_s,
                       [&](const QJsonObject& e) {
                           return e.value(u"identity"_s).toString() == identity &&
                                  e.value(u"connection"_s).toString() == u"publisher"_s &&
                                  e.value(u"state"_s).toString() == u"connected"_s;
                       })
                .isEmpty();
}

// Whether the server measures a tone of `hz` (±5 Hz) on what `identity` publishes, among its reports
// after the first `since`, within `timeoutMs`.
bool serverHears(const testing::ScriptedServer& server, const QString& identity, double hz, qsizetype since,
                 int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [&] {
            const QList<QJsonObject> tones = server.events(u"tone"_s);
            for (qsizetype i = since; i < tones.size(); ++i) {
                if (tones[i].value(u"identity"_s).toString() == identity &&
                    std::abs(tones[i].value(u"hz"_s).toDouble() - hz) <= 5.0)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

// A page the sheets open over, in a window with the app's messenger.
struct CallPage : testing::PageWindow {
    QWidget* page = new QWidget;
    CallPage()
    {
        open(page);
        showWindow({520, 640});
    }
    ~CallPage() { closePages(); }
};

// The scripted server with a colleague who is muted on request and answers chat lines, and this user's
// controller in its room.
struct ColleagueRoom {
    testing::ScriptedServer server{
        {{u"toneHz"_s, 0},
         {u"colleague"_s, QJsonObject{{u"identity"_s, kColleague}, {u"name"_s, u"Dana Reyes"_s}}}}};
    std::unique_ptr<LiveMediaController> controller;
    ~ColleagueRoom()
    {
        if (controller)
            controller->dispose();
    }
};

} // namespace

// The pieces around a call (roster, chat, device sheet) on a controller in a room of the scripted media
// server, whose colleague is muted when asked and answers chat lines.
class CallUiConformanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void muteInTheRosterReachesTheServerAndTheRowFollows();
    void aTypedChatLineReachesTheServerAndTheAnswerShows();
    void theDeviceSheetMovesTheMicrophone();

private:
    // Starts the server and joins its room (synthetic microphone), up to the point packets can go.
    void _join(ColleagueRoom& room);
    std::unique_ptr<LiveMediaController> _make(const testing::ScriptedServer& server,
                                               std::shared_ptr<GstWebRtc> engine, bool synthetic);

    QTemporaryDir _dir;
    std::shared_ptr<PreferenceStore> _preferences;
};

void CallUiConformanceTest::initTestCase()
{
    QString problem;
    if (NodePeer::modulesDir(testing::kPeers, u"@livekit/protocol"_s, &problem).isEmpty())
        QFAIL(qPrintable(problem));
    L10n::setLanguage(AppLanguage::english);
}

std::unique_ptr<LiveMediaController> CallUiConformanceTest::_make(const testing::ScriptedServer& server,
                                                                  std::shared_ptr<GstWebRtc> engine,
                                                                  bool synthetic)
{
    LiveMediaController::Options options;
    options.chatEnabled = true;
    const VideoTokenInfo token{server.url(),
                               testing::mintLiveKitToken({testing::kApiKey, testing::kApiSecret, kMe,
                                                          u"Amira Haddad"_s, u"board"_s}),
                               u"board"_s, false};
    options.tokenFetcher = [token]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        const std::optional<VideoTokenInfo> answer = token;
        co_return answer;
    };
    _preferences = std::make_shared<PreferenceStore>(
        _dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".ini"_s));
    LiveMediaController::Platform platform;
    platform.rooms = std::make_shared<LiveKitRooms>(engine);
    platform.engine = engine;
    platform.preferences = _preferences;
    if (synthetic)
        platform.syntheticMicrophone = SyntheticAudio{SyntheticAudio::Kind::Tone, 440.0, 0.5};
    platform.localAddresses = {u"127.0.0.1"_s};
    return std::make_unique<LiveMediaController>(u"c-1"_s, nullptr, std::move(options), platform);
}

void CallUiConformanceTest::_join(ColleagueRoom& room)
{
    QVERIFY2(room.server.start(), room.server.transcript());
    room.controller = _make(room.server, std::make_shared<testing::ToneEngine>(), true);
    testing::waitTask(room.controller->connect(), 60s);
    QCOMPARE(room.controller->state(), LiveMediaState::connected);
    QTRY_VERIFY_WITH_TIMEOUT(publisherConnected(room.server, kMe), 20000);
    // Packets go once the data channels are open, a little after the connection: until one reaches the
    // server, a mute request for no one in the room is sent again (the colleague lets it pass).
    const QString share = u"quorvel-call-share"_s;
    const QDeadlineTimer deadline(30000);
    while (packetsFrom(room.server, kMe, share).isEmpty() && !deadline.hasExpired()) {
        testing::waitTask(room.controller->requestMute(u"nobody"_s));
        QTest::qWait(100);
    }
    QVERIFY2(!packetsFrom(room.server, kMe, share).isEmpty(),
             room.server.transcript().right(4000).constData());
}

void CallUiConformanceTest::muteInTheRosterReachesTheServerAndTheRowFollows()
{
    ColleagueRoom room;
    _join(room);
    if (QTest::currentTestFailed())
        return;
    const auto& controller = room.controller;
    const testing::ScriptedServer& server = room.server;

    CallPage call;
    KitModalSheet* sheet = showCallRoster(call.page, controller.get(), {.canMute = true, .onMute = {}});
    QTRY_VERIFY(sheet->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(muteButtonOf(sheet, kColleague), 10000);
    QVERIFY(rosterRowOf(sheet, kMe));
    QVERIFY(!muteButtonOf(sheet, kMe));

    QTest::mouseClick(muteButtonOf(sheet, kColleague), Qt::LeftButton);
    QCOMPARE(call.message(), u"Muted Dana Reyes"_s);
    // The request went to the room on the share topic, and the server muted her for everyone.
    const auto forHer = [&] {
        return packetsFrom(server, kMe, u"quorvel-call-share"_s)
            .contains(QJsonObject{{u"t"_s, u"mute"_s}, {u"id"_s, kColleague}});
    };
    QTRY_VERIFY_WITH_TIMEOUT(forHer(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(server.events(u"colleague-muted"_s).size(), 1, 10000);
    // Her row, rebuilt from the server's update, shows her muted and offers no button any more.
    QTRY_VERIFY_WITH_TIMEOUT(rosterRowOf(sheet, kColleague) && !muteButtonOf(sheet, kColleague), 10000);
    QVERIFY(rosterRowOf(sheet, kColleague)->findChild<QWidget*>(u"rosterMicOff"_s));
    sheet->dismiss();
    testing::waitTask(controller->leave());
}

void CallUiConformanceTest::aTypedChatLineReachesTheServerAndTheAnswerShows()
{
    ColleagueRoom room;
    _join(room);
    if (QTest::currentTestFailed())
        return;
    const auto& controller = room.controller;
    const testing::ScriptedServer& server = room.server;

    testing::PageWindow window;
    auto* dock = window.open(new CallChatDock(controller.get(), new QWidget));
    window.showWindow({900, 600});
    dock->setOpen(true);
    CallChatPanel* panel = dock->panel();
    QTRY_VERIFY(panel->isVisible());
    QTest::keyClicks(panel->field(), u"  Item 3 next  "_s);
    QTest::keyClick(panel->field(), Qt::Key_Return);

    // The line, trimmed, under this user's name, on the chat topic.
    QTRY_COMPARE_WITH_TIMEOUT(packetsFrom(server, kMe, u"quorvel-call-chat"_s).size(), 1, 10000);
    QCOMPARE(
        packetsFrom(server, kMe, u"quorvel-call-chat"_s).first(),
        (QJsonObject{{u"t"_s, u"chat"_s}, {u"name"_s, u"Amira Haddad"_s}, {u"text"_s, u"Item 3 next"_s}}));
    QVERIFY(panel->field()->text().isEmpty());
    // The colleague's answer arrives in the open panel, and counts as read there.
    QTRY_VERIFY_WITH_TIMEOUT(panel->findChild<QWidget*>(u"chatBubbleOther"_s), 10000);
    QStringList texts;
    for (QWidget* bubble : panel->findChildren<QWidget*>(u"chatBubbleText"_s))
        texts << bubble->property("text").toString();
    QVERIFY2(texts.contains(u"Noted: Item 3 next"_s), qPrintable(texts.join(u" | "_s)));
    QCOMPARE(panel->findChild<QWidget*>(u"chatBubbleOther"_s)
                 ->findChild<QWidget*>(u"chatBubbleHead"_s)
                 ->property("text")
                 .toString(),
             u"Dana Reyes"_s);
    QTRY_COMPARE(controller->unreadChat(), 0);
    testing::waitTask(controller->leave());
}

void CallUiConformanceTest::theDeviceSheetMovesTheMicrophone()
{
    if (!testing::hasSoundServer())
        QSKIP("No PulseAudio server in this session (scripts/test starts one)");
    // Two microphones, each hearing its own tone: a null sink playing a sine, recorded from its monitor.
    testing::PulseModules modules;
    for (const auto& [name, label, frequency] :
         {std::tuple{u"quorvel_desk_mic"_s, u"Desk\\ microphone"_s, 330},
          std::tuple{u"quorvel_headset_mic"_s, u"Headset\\ microphone"_s, 550}}) {
        QVERIFY(modules.load(u"module-null-sink"_s, {u"sink_name="_s + name + u"_sink"_s, u"rate=48000"_s}));
        QVERIFY(modules.load(u"module-sine"_s,
                             {u"sink="_s + name + u"_sink"_s, u"frequency="_s + QString::number(frequency)}));
        QVERIFY(modules.load(u"module-remap-source"_s,
                             {u"master="_s + name + u"_sink.monitor"_s, u"source_name="_s + name,
                              u"source_properties=\"device.description='"_s + label + u"'\""_s}));
        QVERIFY(modules.keepTicking(name + u"_sink"_s));
    }
    const QString previous = testing::pactl({u"get-default-source"_s});
    testing::pactl({u"set-default-source"_s, u"quorvel_desk_mic"_s});
    auto restore = qScopeGuard([&] {
        if (!previous.isEmpty())
            testing::pactl({u"set-default-source"_s, previous});
    });
    QCOMPARE(testing::pactl({u"get-default-source"_s}), u"quorvel_desk_mic"_s);

    testing::ScriptedServer server({{u"toneHz"_s, 0}});
    QVERIFY2(server.start(), server.transcript());
    const auto controller = _make(server, std::make_shared<GstWebRtc>(), false);
    auto done = qScopeGuard([&] { controller->dispose(); });
    CallPage call;
    // Nothing chosen yet: the system's default leads the list and is the one checked.
    KitModalSheet* sheet = testing::waitTask(showCallAudioDevices(call.page, controller.get()));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QList<QRadioButton*> rows = sheet->findChildren<QRadioButton*>(u"microphoneRow"_s);
    QVERIFY(rows.size() >= 3);
    QCOMPARE(rows.first()->text(), u"Default (system)"_s);
    QVERIFY(rows.first()->isChecked());
    sheet->dismiss();

    // In the call, the default microphone (the desk one) is heard.
    testing::waitTask(controller->toggleMic(), 60s);
    QVERIFY(controller->micOn());
    QVERIFY2(serverHears(server, kMe, 330, 0), server.transcript().right(4000).constData());
    sheet = testing::waitTask(showCallAudioDevices(call.page, controller.get()));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    rows = sheet->findChildren<QRadioButton*>(u"microphoneRow"_s);
    QRadioButton* headset = nullptr;
    for (QRadioButton* row : std::as_const(rows))
        if (row->text() == u"Headset microphone"_s)
            headset = row;
    QVERIFY(headset);

    // Picking the headset: the call now sends what it hears, and the choice is remembered.
    const QPointer<KitModalSheet> first(sheet);
    qsizetype since = server.events(u"tone"_s).size();
    QTest::mouseClick(headset, Qt::LeftButton);
    QTRY_VERIFY(!first);
    QTRY_COMPARE_WITH_TIMEOUT(controller->selectedMicId(), std::optional<QString>(u"quorvel_headset_mic"_s),
                              10000);
    QVERIFY2(serverHears(server, kMe, 550, since), server.transcript().right(4000).constData());
    const QString key = QString::fromLatin1(AudioInputResolver::kPreferenceKey);
    QCOMPARE(_preferences->getString(key), std::optional<QString>(u"quorvel_headset_mic"_s));

    // Back to the system's default: the remembered microphone is gone and the desk microphone is heard.
    sheet = testing::waitTask(showCallAudioDevices(call.page, controller.get()));
    rows = sheet->findChildren<QRadioButton*>(u"microphoneRow"_s);
    QVERIFY(!rows.first()->isChecked());
    for (QRadioButton* row : std::as_const(rows))
        QCOMPARE(row->isChecked(), row->text() == u"Headset microphone"_s);
    since = server.events(u"tone"_s).size();
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->selectedMicId(), 10000);
    QCOMPARE(_preferences->getString(key), std::nullopt);
    QVERIFY2(serverHears(server, kMe, 330, since), server.transcript().right(4000).constData());
    testing::waitTask(controller->leave());
}

} // namespace quorvel

QTEST_MAIN(quorvel::CallUiConformanceTest)
#include "tst_call_ui_conformance.moc"
