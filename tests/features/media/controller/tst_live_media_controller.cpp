/*
 * Tests joining, leaving, switching, devices and data messages of LiveMediaController against a
 * fake room, engine and permissions and a clock moved by hand. A test builds a controller with
 * _make, joins it, and then drives the fakes: hold flags stop an operation halfway, fail flags
 * make it fail, and emitted signals stand for events from the server. Results are read from the
 * controller's state, from the calls the fake room recorded and from the diagnostic log. init
 * replaces the fakes and clears the log before each data row, so counts and logged lines belong to
 * the current row.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/util/clock.h"
#include "fake_media_rooms.h"
#include "fake_web_rtc.h"
#include "features/media/live_media_controller.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

using testing::FakeMediaRoom;

// The token text is not a JWT and so holds no expiry. leaveKeepsTheTokenForTheNextJoin shows that
// such a token is kept.
VideoTokenInfo token(bool transcript = false)
{
    return {u"wss://media.example"_s, u"secret-token"_s, u"board-7"_s, transcript};
}

// A token as media servers issue them (a JWT) that expires at `expiry`; its signature is not checked here.
VideoTokenInfo expiringToken(const QDateTime& expiry, const QString& identity = u"amira"_s)
{
    // Encodes one part of the JWT: compact JSON in base64url without the trailing equals signs, as
    // the format demands.
    const auto part = [](const QJsonObject& object) {
        return QJsonDocument(object)
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // Header, claims and signature are joined by dots. The expiry is written in whole seconds, and
    // the text depends only on expiry and identity, so tests can build the same token again to
    // compare.
    const QByteArray jwt = part({{u"alg"_s, u"HS256"_s}, {u"typ"_s, u"JWT"_s}}) + '.' +
                           part({{u"sub"_s, identity}, {u"exp"_s, expiry.toSecsSinceEpoch()}}) +
                           ".c2lnbmF0dXJl";
    return {u"wss://media.example"_s, QString::fromLatin1(jwt), u"board-7"_s, false};
}

// Looks for one media line that holds both texts, anywhere and in any order. An empty detail
// matches every line, and "connected" is also found in "reconnected", so the detail should tell
// such events apart.
bool logged(const QString& event, const QString& detail = {})
{
    for (const QString& line : DiagLog::instance().lines())
        if (line.contains("[media]"_L1) && line.contains(event) && line.contains(detail))
            return true;
    return false;
}

std::shared_ptr<TrackPublication> publication(const QString& kind, TrackSource source, bool muted = false,
                                              bool withTrack = true)
{
    auto p = std::make_shared<TrackPublication>();
    // The sid is made of source and kind, so two publications alike in both get the same one
    // unless the test sets another.
    p->sid = u"TR_"_s + QString::number(int(source)) + kind;
    p->kind = kind;
    p->source = source;
    p->muted = muted;
    if (withTrack)
        p->track = std::make_shared<testing::FakeTrack>();
    return p;
}

} // namespace

// The controller shares the fakes with this class, so a test can change them after _make and the
// controller meets the change at its next step. The clock is handed over as a plain pointer and
// must outlive the controllers.
class LiveMediaControllerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectJoinsOnceWithTheRoomSettings();
    void joinFailuresShowTheirText_data();
    void joinFailuresShowTheirText();
    void withoutATokenMediaIsUnavailable();
    void leaveKeepsTheTokenForTheNextJoin();
    void aKeptTokenCloseToItsExpiryIsFetchedAgain_data();
    void aKeptTokenCloseToItsExpiryIsFetchedAgain();
    void aTokenTheServerDidNotTakeIsFetchedOnceMore_data();
    void aTokenTheServerDidNotTakeIsFetchedOnceMore();
    void refusedPermissionLetsAJoinStartAgain_data();
    void refusedPermissionLetsAJoinStartAgain();
    void blockedMicrophoneFails();
    void leaveDuringTheJoinKeepsUserOut();
    void disposeDuringTheJoinLeavesQuietly();
    void toggleMicJoinsFirstAndIgnoresASecondPress();
    void switchFailuresAreLoggedAndKeepTheFlag();
    void republishReassertsALiveMicrophone();
    void leaveWaitsForAHangingCameraAtMostThreeSeconds();
    void toggleCamJoinsFirstAndSwitchesBothWays();
    void roomEvents();
    void participantsAndTracks();
    void devices();
    void sendingChat();
    void incomingData();
    void byeWaitsAtMostItsLimit();

private:
    std::unique_ptr<LiveMediaController> _make(LiveMediaController::Options options = {});
    void _join(LiveMediaController& controller);
    // The room of the latest join. A reference taken earlier still means the older room after
    // another join.
    FakeMediaRoom& _room() { return *_rooms->rooms.last(); }

    QTemporaryDir _dir;
    std::shared_ptr<testing::FakeWebRtc> _engine;
    std::shared_ptr<testing::FakePermissions> _permissions;
    std::shared_ptr<testing::FakeMediaRooms> _rooms;
    std::shared_ptr<PreferenceStore> _preferences;
    std::unique_ptr<ManualClock> _clock;
    // Counts the fetches, which tells a kept token from one that was asked for again.
    int _tokenRequests = 0;
    // What the default fetcher answers. Without a value, media counts as unavailable.
    std::optional<VideoTokenInfo> _token;
    // While set, the default fetcher stays suspended, so a test can act in the middle of a fetch.
    bool _holdToken = false;
};

void LiveMediaControllerTest::init()
{
    _engine = std::make_shared<testing::FakeWebRtc>();
    // The "default" entry is not the first input, so a test that gets it shows a choice by id and
    // not by position.
    _engine->devices = {{u"usb-mic"_s, u"USB microphone"_s, u"audioinput"_s},
                        {u"default"_s, u"Default"_s, u"audioinput"_s},
                        {u"out-1"_s, u"Headphones"_s, u"audiooutput"_s}};
    _permissions = std::make_shared<testing::FakePermissions>();
    _rooms = std::make_shared<testing::FakeMediaRooms>();
    // Each test function has its own file, so a remembered microphone does not reach another test.
    // The data rows of one function share the file, as the name holds no row tag.
    _preferences =
        std::make_shared<PreferenceStore>(_dir.filePath(u"prefs-%1.ini"_s.arg(QTest::currentTestFunction())));
    _clock = std::make_unique<ManualClock>();
    _tokenRequests = 0;
    _token = token();
    _holdToken = false;
    // The log is process-wide; lines of an earlier test would otherwise satisfy logged().
    DiagLog::instance().clear();
}

// The controllers are local to the tests and gone by now, so no controller still points at the
// clock.
void LiveMediaControllerTest::cleanup()
{
    _rooms.reset();
    _clock.reset();
}

std::unique_ptr<LiveMediaController> LiveMediaControllerTest::_make(LiveMediaController::Options options)
{
    // A fetcher set by the test is kept. The default one reads the members at each call, so a test
    // can change the answer between two joins.
    if (!options.tokenFetcher) {
        options.tokenFetcher = [this]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
            // Counted before the wait, so a test can tell from the number that a fetch has begun.
            ++_tokenRequests;
            while (_holdToken)
                co_await QCoro::sleepFor(5ms);
            // Read after the wait, so the answer is what _token holds when the fetch is released.
            const std::optional<VideoTokenInfo> answer = _token;
            co_return answer;
        };
    }
    LiveMediaController::Platform platform;
    platform.rooms = _rooms;
    platform.engine = _engine;
    platform.permissions = _permissions;
    platform.preferences = _preferences;
    platform.clock = _clock.get();
    return std::make_unique<LiveMediaController>(u"m-1"_s, nullptr, std::move(options), platform);
}

void LiveMediaControllerTest::_join(LiveMediaController& controller)
{
    testing::waitTask(controller.connect());
    QCOMPARE(controller.state(), LiveMediaState::connected);
}

void LiveMediaControllerTest::connectJoinsOnceWithTheRoomSettings()
{
    const auto controller = _make();
    // The room is prepared before it joins, and the held join leaves the controller in the
    // connecting state until the flag is cleared.
    _rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
    QSignalSpy changes(controller.get(), &LiveMediaController::changed);
    // A QCoro task starts at once, so connect is already running here. The task is kept to be
    // awaited after the room lets the join go on.
    QCoro::Task<> first = controller->connect();
    QTRY_COMPARE(_rooms->rooms.size(), 1);
    QCOMPARE(controller->state(), LiveMediaState::connecting);
    // A second connect while the first runs returns at once.
    testing::waitTask(controller->connect());
    _room().holdJoin = false;
    testing::waitTask(std::move(first));

    QCOMPARE(_rooms->rooms.size(), 1);
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QVERIFY(controller->everConnected());
    // Joining alone does not switch the microphone on.
    QVERIFY(!controller->micOn());
    QCOMPARE(_room().url, u"wss://media.example"_s);
    QCOMPARE(_room().token, u"secret-token"_s);
    // The resolved input (the "default" entry) is the room's microphone and the remembered choice.
    QCOMPARE(controller->resolvedInputId(), std::optional<QString>(u"default"_s));
    QCOMPARE(controller->selectedMicId(), std::optional<QString>(u"default"_s));
    const MediaRoomOptions& options = _room().options;
    QCOMPARE(options.microphone.deviceId, u"default"_s);
    QVERIFY(options.microphone.echoCancellation && options.microphone.noiseSuppression &&
            options.microphone.autoGainControl && options.microphone.highPassFilter);
    QCOMPARE(options.camera.maxBitrate, 1'700'000);
    QCOMPARE(options.screenShare.frameRate, 15);
    QCOMPARE(options.audioMaxBitrate, 48'000);
    QVERIFY(logged(u"connected"_s, u"room=board-7"_s));
    // token() leaves its transcript flag false, and the log says so in words.
    QVERIFY(logged(u"transcript"_s, u"off (recorder not deployed)"_s));
    // The token reaches the room, but it must not appear in any line of the log.
    QVERIFY(!DiagLog::instance().lines().join(u'\n').contains(u"secret-token"_s));
    // At least the step to connecting and the step to connected are announced.
    QVERIFY(changes.size() >= 2);
    // Joined: connect does nothing more.
    testing::waitTask(controller->connect());
    QCOMPARE(_rooms->rooms.size(), 1);
    // Three connects led to one room and one fetch.
    QCOMPARE(_tokenRequests, 1);
}

void LiveMediaControllerTest::joinFailuresShowTheirText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("arabic");
    QTest::newRow("unreachable") << int(MediaRoomError::Kind::Unreachable)
                                 << u"Could not reach the media server."_s
                                 << u"تعذّر الوصول إلى خادم الوسائط."_s;
    QTest::newRow("refused") << int(MediaRoomError::Kind::TokenRefused)
                             << u"The media server refused the access token."_s
                             << u"رفض خادم الوسائط رمز الوصول."_s;
    QTest::newRow("timed out") << int(MediaRoomError::Kind::TimedOut)
                               << u"Joining the media room timed out."_s
                               << u"انتهت مهلة الانضمام إلى غرفة الوسائط."_s;
}

void LiveMediaControllerTest::joinFailuresShowTheirText()
{
    QFETCH(int, kind);
    QFETCH(QString, english);
    QFETCH(QString, arabic);
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        // Set before the join, so that the error text is made in this language.
        L10n::setLanguage(language);
        const auto controller = _make();
        _rooms->prepare = [&](FakeMediaRoom& room) {
            // The room's error carries the English text in both rounds. The controller shows the
            // Arabic one by the kind of the error, while the log keeps the English.
            room.joinError = MediaRoomError(MediaRoomError::Kind(kind), english);
        };
        testing::waitTask(controller->connect());
        QCOMPARE(controller->state(), LiveMediaState::failed);
        QCOMPARE(controller->error(),
                 std::optional<QString>(language == AppLanguage::arabic ? arabic : english));
        // The half-built room is left.
        QCOMPARE(_room().disconnects, 1);
        // A failed join leaves no room behind, so callers of room() must expect null.
        QVERIFY(!controller->room());
        QVERIFY(logged(u"connect-error"_s, english));
    }
    // This class's init does not set the language, so the test puts it back.
    L10n::setLanguage(AppLanguage::english);
}

void LiveMediaControllerTest::withoutATokenMediaIsUnavailable()
{
    _token.reset();
    const auto controller = _make();
    // Media counts as available until a probe has shown otherwise.
    QVERIFY(controller->videoAvailable());
    testing::waitTask(controller->probe());
    QCOMPARE(controller->state(), LiveMediaState::unavailable);
    QVERIFY(controller->probed());
    QVERIFY(!controller->videoAvailable());
    // A probe runs once; a later connect asks again and, with a token now, joins.
    testing::waitTask(controller->probe());
    // The second probe made no fetch, so the count is still one.
    QCOMPARE(_tokenRequests, 1);
    _token = token();
    testing::waitTask(controller->connect());
    // The earlier answer does not bind connect: it asks again, and the count goes from 1 to 2.
    QCOMPARE(_tokenRequests, 2);
    QCOMPARE(controller->state(), LiveMediaState::connected);
}

void LiveMediaControllerTest::leaveKeepsTheTokenForTheNextJoin()
{
    const auto controller = _make();
    _join(*controller);
    testing::waitTask(controller->leave());
    QCOMPARE(controller->state(), LiveMediaState::idle);
    // Leaving both disconnects and disposes the room, once each.
    QCOMPARE(_room().disconnects, 1);
    QCOMPARE(_room().disposes, 1);
    _join(*controller);
    // Two joins and one fetch: leave gives up the room but keeps the token.
    QCOMPARE(_tokenRequests, 1);
    QCOMPARE(_rooms->rooms.size(), 2);
}

void LiveMediaControllerTest::aKeptTokenCloseToItsExpiryIsFetchedAgain_data()
{
    QTest::addColumn<int>("secondsLeft"); // when the second join starts
    QTest::addColumn<int>("requests");
    QTest::newRow("ten minutes left: kept") << 600 << 1;
    // The limit lies at 60 seconds. With 61 left the kept token is used; with 60 or fewer a new
    // one is fetched.
    QTest::newRow("just over a minute left: kept") << 61 << 1;
    QTest::newRow("a minute left: fetched") << 60 << 2;
    QTest::newRow("expired: fetched") << -5 << 2;
}

void LiveMediaControllerTest::aKeptTokenCloseToItsExpiryIsFetchedAgain()
{
    QFETCH(int, secondsLeft);
    QFETCH(int, requests);
    const QDateTime expiry = _clock->now().addSecs(600);
    _token = expiringToken(expiry);
    const auto controller = _make();
    _join(*controller);
    testing::waitTask(controller->leave());
    // Moves the clock until the wanted time is left: 539 seconds for 61 left, and 605 for -5,
    // which is past the expiry.
    _clock->advance(std::chrono::seconds(600 - secondsLeft));
    // In the row with 600 seconds left the clock does not move and both tokens expire together, so
    // only the other identity makes their texts differ.
    const VideoTokenInfo fresh = expiringToken(_clock->now().addSecs(600), u"fresh"_s);
    _token = fresh;

    _join(*controller);
    QCOMPARE(_tokenRequests, requests);
    // One request means that the first token was used again, two that the fresh one was.
    QCOMPARE(_room().token, requests == 1 ? expiringToken(expiry).token : fresh.token);
    QCOMPARE(controller->tokenInfo()->token, _room().token);
}

void LiveMediaControllerTest::aTokenTheServerDidNotTakeIsFetchedOnceMore_data()
{
    QTest::addColumn<QList<int>>("refusals"); // the status each join is refused with (0: joined)
    QTest::addColumn<bool>("secondToken");    // the token source has another token
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("rooms");
    QTest::addColumn<bool>("joined");
    // A 401 leads to a second fetch and a second room. If that is refused as well, the controller
    // gives up, so there are at most two of each.
    QTest::newRow("refused, then joined with a new token") << QList<int>{401, 0} << true << 2 << 2 << true;
    QTest::newRow("the new token is refused too") << QList<int>{401, 401} << true << 2 << 2 << false;
    // The second fetch answers nothing, so there are two requests but only one room.
    QTest::newRow("no new token") << QList<int>{401} << false << 2 << 1 << false;
    // The 0 at the end of the list is not reached, as a 403 ends the attempt with the first room.
    QTest::newRow("forbidden: not fetched again") << QList<int>{403, 0} << true << 1 << 1 << false;
}

void LiveMediaControllerTest::aTokenTheServerDidNotTakeIsFetchedOnceMore()
{
    QFETCH(QList<int>, refusals);
    QFETCH(bool, secondToken);
    QFETCH(int, requests);
    QFETCH(int, rooms);
    QFETCH(bool, joined);
    const QString refusedText = u"The media server refused the access token."_s;
    _rooms->prepare = [&](FakeMediaRoom& room) {
        // The new room is not in the list yet, so the size is the index of this join: 0 for the
        // first, 1 for the second. Past the end of the list value() gives 0, which means joined.
        const int status = refusals.value(_rooms->rooms.size());
        if (status != 0)
            room.joinError = MediaRoomError(MediaRoomError::Kind::TokenRefused, refusedText, status);
    };
    LiveMediaController::Options options;
    options.tokenFetcher = [&, this]() -> QCoro::Task<std::optional<VideoTokenInfo>> {
        ++_tokenRequests;
        std::optional<VideoTokenInfo> answer;
        // The first fetch has an answer in every row; a later one has it only if the row offers a
        // second token. The request number becomes the identity, so the tokens differ although
        // they expire together.
        if (_tokenRequests == 1 || secondToken)
            answer = expiringToken(_clock->now().addSecs(600), u"token-"_s + QString::number(_tokenRequests));
        co_return answer;
    };
    const auto controller = _make(std::move(options));

    testing::waitTask(controller->connect());
    QCOMPARE(_tokenRequests, requests);
    QCOMPARE(_rooms->rooms.size(), rooms);
    QCOMPARE(controller->state(), joined ? LiveMediaState::connected : LiveMediaState::failed);
    QCOMPARE(controller->error(), joined ? std::nullopt : std::optional<QString>(refusedText));
    // Every room that did not join is left, and the joined one is the last.
    for (qsizetype i = 0; i < _rooms->rooms.size(); ++i)
        QCOMPARE(_rooms->rooms.at(i)->disconnects, joined && i == _rooms->rooms.size() - 1 ? 0 : 1);
    if (joined)
        QCOMPARE(controller->room(), std::static_pointer_cast<MediaRoom>(_rooms->rooms.last()));
    // The rooms joined with the tokens in the order they came.
    QCOMPARE(_rooms->rooms.first()->token, expiringToken(_clock->now().addSecs(600), u"token-1"_s).token);
    // The clock has not moved since the fetches, so building the tokens again gives the same texts
    // to compare with.
    if (rooms == 2)
        QCOMPARE(_rooms->rooms.last()->token, expiringToken(_clock->now().addSecs(600), u"token-2"_s).token);
}

void LiveMediaControllerTest::refusedPermissionLetsAJoinStartAgain_data()
{
    QTest::addColumn<PermissionStatus>("answer");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("denied") << PermissionStatus::Denied << false;
    QTest::newRow("denied for good") << PermissionStatus::PermanentlyDenied << true;
}

void LiveMediaControllerTest::refusedPermissionLetsAJoinStartAgain()
{
    QFETCH(PermissionStatus, answer);
    QFETCH(bool, blocked);
    _permissions->answer = answer;
    const auto controller = _make();
    // A refused permission comes out of toggleMic as an exception, and the state turns to failed
    // as well. QFAIL is reached only if nothing was thrown.
    try {
        testing::waitTask(controller->toggleMic());
        QFAIL("joined without permission");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), u"Microphone permission is required."_s);
    }
    // Only a refusal for good marks the microphone as blocked; after a plain one the user can be
    // asked again.
    QCOMPARE(controller->micBlocked(), blocked);
    QCOMPARE(controller->state(), LiveMediaState::failed);
    // The permission is asked for before a room is made, so there is nothing to leave.
    QVERIFY(_rooms->rooms.isEmpty());
    _permissions->answer = PermissionStatus::Granted;
    // The refusal is not remembered: the same controller asks again and joins.
    _join(*controller);
    QVERIFY(!controller->micBlocked());
}

void LiveMediaControllerTest::blockedMicrophoneFails()
{
    // The engine gives no stream, which stands for a microphone that cannot be opened.
    _engine->userMedia = nullptr;
    const auto controller = _make();
    testing::waitTask(controller->connect());
    QCOMPARE(controller->state(), LiveMediaState::failed);
    // This is a code and not a text for the user; MicBlockedView::failureReason gives nothing for
    // it.
    QCOMPARE(controller->error(), std::optional<QString>(u"mic-blocked"_s));
    QVERIFY(controller->micBlocked());
    // The microphone is tried before the token is asked for, so a blocked one costs no request.
    QCOMPARE(_tokenRequests, 0);
}

void LiveMediaControllerTest::leaveDuringTheJoinKeepsUserOut()
{
    const auto controller = _make();
    _rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
    QCoro::Task<> joining = controller->connect();
    QTRY_COMPARE(_rooms->rooms.size(), 1);
    // The join is still held, so leave has to finish without waiting for it.
    testing::waitTask(controller->leave());
    QCOMPARE(controller->state(), LiveMediaState::idle);

    _room().holdJoin = false;
    testing::waitTask(std::move(joining));
    // The join that completed after leave is left at once; the state stays as leave set it.
    QCOMPARE(controller->state(), LiveMediaState::idle);
    QVERIFY(!controller->room());
    QCOMPARE(_room().disconnects, 1);
    // A join that was left before it ended does not count as having been connected.
    QVERIFY(!controller->everConnected());

    // Leave while the token is still being fetched: nothing joins at all.
    const auto second = _make();
    _holdToken = true;
    QCoro::Task<> fetching = second->connect();
    // The first controller made one request. Tokens are kept per controller, so the second one
    // makes its own.
    QTRY_COMPARE(_tokenRequests, 2);
    testing::waitTask(second->leave());
    // No token has come yet, so leave sets unavailable here, where it set idle after the token had
    // arrived.
    QCOMPARE(second->state(), LiveMediaState::unavailable);
    _holdToken = false;
    testing::waitTask(std::move(fetching));
    QCOMPARE(second->state(), LiveMediaState::unavailable);
    // The one room is that of the first half; the token that came after leave was not used.
    QCOMPARE(_rooms->rooms.size(), 1);
}

void LiveMediaControllerTest::disposeDuringTheJoinLeavesQuietly()
{
    const auto controller = _make();
    _rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
    QCoro::Task<> joining = controller->connect();
    QTRY_COMPARE(_rooms->rooms.size(), 1);
    // The spy starts after the step to connecting, so its count covers only dispose and the late
    // end of the join.
    QSignalSpy changes(controller.get(), &LiveMediaController::changed);
    controller->dispose();
    _room().holdJoin = false;
    testing::waitTask(std::move(joining));
    // A disposed controller still has to leave the room whose join completes late, or the user
    // would stay in it.
    QCOMPARE(_room().disconnects, 1);
    QCOMPARE(changes.size(), 0);
    // The state stays as it was at dispose, since nothing is announced afterwards.
    QCOMPARE(controller->state(), LiveMediaState::connecting);
}

void LiveMediaControllerTest::toggleMicJoinsFirstAndIgnoresASecondPress()
{
    const auto controller = _make();
    // The controller is idle, so one press joins and then switches the microphone on.
    testing::waitTask(controller->toggleMic());
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QVERIFY(controller->micOn());
    QCOMPARE(_room().microphoneCalls, QList<bool>{true});
    // The resolved input is bound to the engine before the microphone goes on.
    QCOMPARE(_engine->selectedInputs, QStringList{u"default"_s});

    // A held camera switch keeps the controller busy, and busy covers the microphone as well as
    // the camera.
    _room().holdCamera = true;
    QCoro::Task<> camera = controller->toggleCam();
    QTRY_VERIFY(controller->busy());
    testing::waitTask(controller->toggleMic()); // dropped while busy
    QCOMPARE(_room().microphoneCalls, QList<bool>{true});
    _room().holdCamera = false;
    testing::waitTask(std::move(camera));
    QVERIFY(!controller->busy());
    QVERIFY(controller->camOn());

    // On a controller that ends unavailable, the press does nothing further.
    _token.reset();
    // A new controller is needed, because the first one keeps the token it already has.
    const auto without = _make();
    testing::waitTask(without->toggleMic());
    QCOMPARE(without->state(), LiveMediaState::unavailable);
    // The list still holds just the first controller's room, so no room was made without a token.
    QCOMPARE(_rooms->rooms.size(), 1);
}

void LiveMediaControllerTest::switchFailuresAreLoggedAndKeepTheFlag()
{
    const auto controller = _make();
    _join(*controller);
    // Set after the join, so that only the switches fail and the room itself stays joined.
    _room().failMicrophone = true;
    _room().failCamera = true;
    testing::waitTask(controller->toggleMic());
    QVERIFY(!controller->micOn());
    // A failed switch has to release busy, or the camera press below would be dropped.
    QVERIFY(!controller->busy());
    QVERIFY(logged(u"mic-error"_s, u"microphone refused"_s));
    testing::waitTask(controller->toggleCam());
    QVERIFY(!controller->camOn());
    QVERIFY(logged(u"cam-error"_s, u"camera refused"_s));
    // A camera switch logs BEGIN and then either OK or CAUGHT, so the missing OK shows that the
    // failure was not taken for a success.
    const QString steps = DiagLog::instance().lines().join(u'\n');
    QVERIFY(steps.contains(u"cam.setEnabled BEGIN next=true"_s));
    QVERIFY(steps.contains(u"cam.setEnabled CAUGHT camera refused"_s));
    QVERIFY(!steps.contains(u"cam.setEnabled OK"_s));
}

void LiveMediaControllerTest::republishReassertsALiveMicrophone()
{
    const auto controller = _make();
    _join(*controller);
    // A microphone that is off is left alone.
    testing::waitTask(controller->republishMic());
    QVERIFY(_room().microphoneCalls.isEmpty());
    testing::waitTask(controller->toggleMic());
    testing::waitTask(controller->republishMic());
    // The first true is the user's press. Republishing then switches off and on again, which adds
    // false and true.
    QCOMPARE(_room().microphoneCalls, (QList<bool>{true, false, true}));
    QVERIFY(logged(u"mic-reasserted"_s, u"call join"_s));
    QVERIFY(controller->micOn());
    // From here on the room refuses the switch: the republish logs the error and does not throw,
    // and busy is released all the same.
    _room().failMicrophone = true;
    testing::waitTask(controller->republishMic());
    QVERIFY(logged(u"mic-reassert-error"_s, u"microphone refused"_s));
    QVERIFY(!controller->busy());
}

void LiveMediaControllerTest::leaveWaitsForAHangingCameraAtMostThreeSeconds()
{
    const auto controller = _make();
    _join(*controller);
    // The camera switch hangs, and leave waits for it for a limited time before it disconnects.
    _room().holdCamera = true;
    QCoro::Task<> camera = controller->toggleCam();
    QTRY_VERIFY(controller->busy());
    QCoro::Task<> leaving = controller->leave();
    // 2900 ms is just inside the three seconds, so the room is still connected. The next 200 ms
    // make 3100 and leave goes on without the camera.
    _clock->advance(2900ms);
    QCOMPARE(_room().disconnects, 0);
    _clock->advance(200ms);
    testing::waitTask(std::move(leaving));
    QCOMPARE(_room().disconnects, 1);
    QCOMPARE(controller->state(), LiveMediaState::idle);
    // Letting the camera go now plays a switch that answers after its room has been left.
    _room().holdCamera = false;
    testing::waitTask(std::move(camera));
    // The late switch does not turn the camera of a room that is gone on.
    QVERIFY(!controller->camOn());
    // The late switch still clears busy, so the controller takes presses again.
    QVERIFY(!controller->busy());
}

void LiveMediaControllerTest::toggleCamJoinsFirstAndSwitchesBothWays()
{
    const auto controller = _make();
    testing::waitTask(controller->toggleCam());
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QVERIFY(controller->camOn());
    testing::waitTask(controller->toggleCam());
    QVERIFY(!controller->camOn());
    // The press that joined also switched the camera on; the second one switched it off.
    QCOMPARE(_room().cameraCalls, (QList<bool>{true, false}));
    const QString steps = DiagLog::instance().lines().join(u'\n');
    // Both directions log their start and their end, with the wanted value in the line.
    for (const QString& line : {u"cam.setEnabled BEGIN next=true"_s, u"cam.setEnabled OK next=true"_s,
                                u"cam.setEnabled BEGIN next=false"_s, u"cam.setEnabled OK next=false"_s})
        QVERIFY2(steps.contains(line), qPrintable(line));
    QVERIFY(!controller->busy());
    // The microphone is not touched by the camera.
    QVERIFY(_room().microphoneCalls.isEmpty());
}

void LiveMediaControllerTest::roomEvents()
{
    const auto controller = _make();
    _join(*controller);
    FakeMediaRoom& room = _room();
    Q_EMIT room.reconnecting();
    QVERIFY(controller->reconnecting());
    // Reconnecting is a flag beside the state, which stays connected meanwhile.
    QCOMPARE(controller->state(), LiveMediaState::connected);
    QSignalSpy changes(controller.get(), &LiveMediaController::changed);
    Q_EMIT room.reconnectAttempt(2, 10);
    // An attempt is only written to the log, so listeners of changed are not called for it.
    QCOMPARE(changes.size(), 0);
    Q_EMIT room.reconnected();
    QVERIFY(!controller->reconnecting());
    const auto guest = FakeMediaRoom::participant(u"PA_g"_s, u"guest_1"_s, u"Guest One"_s);
    Q_EMIT room.participantConnected(guest);
    Q_EMIT room.trackSubscribed(guest, publication(u"audio"_s, TrackSource::Microphone));
    // A disconnect that leave did not ask for ends in failed, not idle.
    Q_EMIT room.disconnected(u"JOIN_FAILURE"_s);
    QCOMPARE(controller->state(), LiveMediaState::failed);
    QVERIFY(!controller->reconnecting());
    QVERIFY(logged(u"reconnecting"_s, u"full rejoin"_s));
    QVERIFY(logged(u"reconnect-attempt"_s, u"2/10"_s));
    // The detail is the start of the room name board-7, which is enough for a match by substring.
    QVERIFY(logged(u"reconnected"_s, u"room=board"_s));
    QVERIFY(logged(u"peer-joined"_s, u"guest_1"_s));
    QVERIFY(logged(u"track-subscribed"_s, u"guest_1 audio"_s));
    QVERIFY(logged(u"disconnected"_s, u"JOIN_FAILURE"_s));

    // After leave the room's events reach the controller no more.
    _join(*controller);
    // A failed controller can join again. This is the new room, and room above still means the
    // first.
    FakeMediaRoom& second = _room();
    testing::waitTask(controller->leave());
    // The list of fake rooms still holds this room after leave, so it can emit once more.
    Q_EMIT second.disconnected(u"SERVER_SHUTDOWN"_s);
    QCOMPARE(controller->state(), LiveMediaState::idle);
}

void LiveMediaControllerTest::participantsAndTracks()
{
    const auto controller = _make();
    QVERIFY(controller->participants().isEmpty());
    _join(*controller);
    FakeMediaRoom& room = _room();
    const auto screen = FakeMediaRoom::participant(u"PA_s"_s, u"u-7#screen"_s, u"Screen"_s);
    const auto shared = publication(u"video"_s, TrackSource::ScreenShare);
    screen->publications << shared;
    // Shares a screen under an ordinary identity, so unlike the screen participant this one is
    // listed.
    const auto quiet = FakeMediaRoom::participant(u"PA_q"_s, u"u-8"_s, u"Quiet"_s);
    quiet->publications << publication(u"video"_s, TrackSource::ScreenShare);
    const auto camera = FakeMediaRoom::participant(u"PA_c"_s, u"u-9"_s, u"Camera"_s);
    const auto mutedCam = publication(u"video"_s, TrackSource::Camera, true);
    const auto liveCam = publication(u"video"_s, TrackSource::Camera);
    // The muted and the live camera would otherwise have the same sid, as both are camera video.
    liveCam->sid = u"TR_live"_s;
    camera->publications << mutedCam << liveCam << publication(u"audio"_s, TrackSource::Microphone, false);
    room.remotes = {screen, quiet, camera};

    // The local participant, u-8 and u-9 make three. The local one comes first, and the screen
    // participant is left out.
    QCOMPARE(controller->participantCount(), 3);
    QCOMPARE(controller->participants().first()->identity, u"me"_s);
    QVERIFY(!controller->participants().contains(screen));
    // The screen participant's track is the room's screen share, although it is not listed; a muted
    // share is passed over.
    QCOMPARE(controller->screenShareTrack(), shared->track);
    shared->muted = true;
    // The search goes on past the muted share and finds the one of u-8.
    QCOMPARE(controller->screenShareTrack(), quiet->publications.first()->track);
    // A screen share does not count as a participant's video, so u-8 has none. For u-9 the muted
    // camera comes first and is passed over for the live one.
    QCOMPARE(LiveMediaController::firstVideo(*quiet), nullptr);
    QCOMPARE(LiveMediaController::firstVideo(*camera), liveCam->track);
    // A participant without a microphone publication counts as muted.
    QVERIFY(LiveMediaController::isMicMuted(*quiet));
    QVERIFY(!LiveMediaController::isMicMuted(*camera));
    QVERIFY(LiveMediaController::isScreenParticipant(*screen));
    QCOMPARE(controller->localAudioTrackId(), std::nullopt);
    // Once the microphone is published the id comes from the track itself, not from the sid of the
    // publication.
    room.local->publications << publication(u"audio"_s, TrackSource::Microphone);
    QCOMPARE(controller->localAudioTrackId(), std::optional<QString>(u"fake-track"_s));
}

void LiveMediaControllerTest::devices()
{
    const auto controller = _make();
    const QList<AudioDevice> inputs = testing::waitTask(controller->audioInputs());
    // The engine lists three devices, and the audiooutput entry is not among the inputs.
    QCOMPARE(inputs.size(), 2);
    // Nothing chosen: the "default" entry.
    QCOMPARE(controller->effectiveInputId(inputs), std::optional<QString>(u"default"_s));
    // An empty list offers nothing to fall back on, not even the default entry.
    QCOMPARE(controller->effectiveInputId({}), std::nullopt);
    // A microphone can be chosen without a join; the choice is written to the preferences at once.
    testing::waitTask(controller->selectMic(u"usb-mic"_s));
    QCOMPARE(controller->effectiveInputId(inputs), std::optional<QString>(u"usb-mic"_s));
    // The key names a stored value, so a changed key would no longer find choices saved under this
    // one.
    QCOMPARE(_preferences->getString(u"audio.input.deviceId"_s), std::optional<QString>(u"usb-mic"_s));
    // An unplugged choice: the default entry again.
    QCOMPARE(controller->effectiveInputId({{u"default"_s, u"Default"_s}}),
             std::optional<QString>(u"default"_s));
    // An empty id follows the system like "__audio_default__".
    testing::waitTask(controller->selectMic(QString()));
    QCOMPARE(controller->selectedMicId(), std::nullopt);
    // Following the system still resolves to a real entry of the list; only the remembered choice
    // is gone.
    QCOMPARE(controller->resolvedInputId(), std::optional<QString>(u"default"_s));
    // The key is removed and not kept with an empty value.
    QVERIFY(!_preferences->contains(u"audio.input.deviceId"_s));

    const QList<AudioDevice> outputs = testing::waitTask(controller->audioOutputs());
    // The outputs hold no default entry, so the only one listed is taken.
    QCOMPARE(controller->effectiveOutputId(outputs), std::optional<QString>(u"out-1"_s));
    // These two ids switch the speakerphone on and off. They do not go through the selection of an
    // output, which below records out-1 alone.
    testing::waitTask(controller->selectSpeaker(u"__speaker__"_s));
    testing::waitTask(controller->selectSpeaker(u"__earpiece__"_s));
    QCOMPARE(_engine->speakerphone, (QList<bool>{true, false}));
    testing::waitTask(controller->selectSpeaker(u"out-1"_s));
    QCOMPARE(_engine->selectedOutputs, QStringList{u"out-1"_s});
    _engine->failSelection = true;
    testing::waitTask(controller->selectSpeaker(u"out-2"_s));
    // The engine refused out-2, so the last choice that worked stays.
    QCOMPARE(controller->selectedSpeakerId(), std::optional<QString>(u"out-1"_s));
}

void LiveMediaControllerTest::sendingChat()
{
    const auto controller = _make();
    QList<CallChatMessage> seen;
    controller->onChatMessage = [&](const CallChatMessage& m) { seen << m; };
    // Without a room the line is dropped and not kept for later.
    testing::waitTask(controller->sendChat(u"before joining"_s));
    QVERIFY(controller->chatMessages().isEmpty());
    _join(*controller);
    // A line of blanks is neither sent nor listed, so the packet below is the first one.
    testing::waitTask(controller->sendChat(u"   "_s));
    testing::waitTask(controller->sendChat(u"  Good morning  "_s));
    QCOMPARE(_room().sent.size(), 1);
    QCOMPARE(_room().sent.first().topic, u"quorvel-call-chat"_s);
    QVERIFY(_room().sent.first().reliable);
    QCOMPARE(_room().sent.first().payload, R"({"t":"chat","name":"Amira Haddad","text":"Good morning"})"_ba);
    // A line that cannot be sent stays in the list, marked as not sent; without a name it is "You".
    _room().failPublish = true;
    _room().local->name.clear();
    testing::waitTask(controller->sendChat(u"Are you there?"_s));
    // The first line was sent and the second failed; the line before the join and the blank one
    // left no entry.
    QCOMPARE(controller->chatMessages().size(), 2);
    const CallChatMessage failed = controller->chatMessages().last();
    QCOMPARE(failed.name, u"You"_s);
    QVERIFY(failed.mine);
    QVERIFY(!failed.sent);
    QVERIFY(controller->chatMessages().first().sent);
    QVERIFY(logged(u"chat-send-error"_s, u"data channel closed"_s));
    // The callback gets own lines too, the failed one included.
    QCOMPARE(seen.size(), 2);
    // Own lines do not count as unread.
    QCOMPARE(controller->unreadChat(), 0);

    // Publishing still fails, so this request ends in the share-send-error line checked at the end
    // and not in an exception.
    testing::waitTask(controller->requestMute(u"u-9"_s));
    _room().failPublish = false;
    testing::waitTask(controller->sendShareControl({{u"t"_s, u"ok"_s}, {u"id"_s, u"u-9"_s}}));
    QCOMPARE(_room().sent.last().payload, R"({"t":"ok","id":"u-9"})"_ba);
    QVERIFY(logged(u"share-send-error"_s));
}

void LiveMediaControllerTest::incomingData()
{
    // The empty fetcher makes _make fill in its default one.
    const auto withChat = _make({.chatEnabled = true, .tokenFetcher = {}});
    _join(*withChat);
    FakeMediaRoom& room = _room();
    const auto host = FakeMediaRoom::participant(u"PA_h"_s, u"u-1"_s, u"Host"_s);
    const auto guest = FakeMediaRoom::participant(u"PA_g"_s, u"guest_5"_s, u"Guest"_s);
    const auto screen = FakeMediaRoom::participant(u"PA_s"_s, u"u-1#screen"_s, u"Screen"_s);
    int mutedByHost = 0;
    QList<QPair<QJsonObject, QString>> signals_;
    withChat->onMutedByHost = [&] { ++mutedByHost; };
    withChat->onShareSignal = [&](const QJsonObject& o, const QString& from) {
        signals_ << qMakePair(o, from);
    };

    // Four packets show how the name is found: a missing name is taken from the sender, an empty
    // one is kept, and without a sender it is "Guest". The last packet is not valid UTF-8 and is
    // dropped.
    Q_EMIT room.dataReceived(R"({"t":"chat","text":" hi "})"_ba, u"quorvel-call-chat"_s, host);
    Q_EMIT room.dataReceived(R"({"t":"chat","name":"","text":"x"})"_ba, u"quorvel-call-chat"_s, host);
    Q_EMIT room.dataReceived(R"({"t":"chat","text":"y"})"_ba, u"quorvel-call-chat"_s, nullptr);
    Q_EMIT room.dataReceived("\xff\xfe"_ba, u"quorvel-call-chat"_s, host);
    QStringList lines;
    for (const CallChatMessage& m : withChat->chatMessages())
        lines << m.name + u':' + m.text;
    QCOMPARE(lines, (QStringList{u"Host:hi"_s, u":x"_s, u"Guest:y"_s}));
    // Three of the four packets became lines, and each counts as unread.
    QCOMPARE(withChat->unreadChat(), 3);
    QSignalSpy changes(withChat.get(), &LiveMediaController::changed);
    withChat->markChatRead();
    // The second call finds nothing unread and announces no change.
    withChat->markChatRead();
    QCOMPARE(changes.size(), 1);

    // Mute requests: a guest's or a screen participant's are ignored; one for somebody else too.
    testing::waitTask(withChat->toggleMic());
    QVERIFY(withChat->micOn());
    Q_EMIT room.dataReceived(R"({"t":"mute"})"_ba, u"quorvel-call-share"_s, guest);
    Q_EMIT room.dataReceived(R"({"t":"mute"})"_ba, u"quorvel-call-share"_s, screen);
    Q_EMIT room.dataReceived(R"({"t":"mute","id":"u-4"})"_ba, u"quorvel-call-share"_s, host);
    QCOMPARE(mutedByHost, 0);
    // Without an id the request is meant for whoever receives it, and it comes from a member.
    Q_EMIT room.dataReceived(R"({"t":"mute"})"_ba, u"quorvel-call-share"_s, host);
    QCOMPARE(mutedByHost, 1);
    // The callback has already run, but switching off is a task, so its end is waited for.
    QTRY_VERIFY(!withChat->micOn());
    Q_EMIT room.dataReceived(R"({"t":"mute","id":"me"})"_ba, u"quorvel-call-share"_s, host);
    // The id names the local participant, but the microphone is off already, so the callback is
    // not called again.
    QCOMPARE(mutedByHost, 1);

    Q_EMIT room.dataReceived(R"({"t":"req","name":"Guest"})"_ba, u"quorvel-call-share"_s, guest);
    Q_EMIT room.dataReceived(R"([1])"_ba, u"quorvel-call-share"_s, guest);
    // An array is not a JSON object, so only the first of the two packets is passed on.
    QCOMPARE(signals_.size(), 1);
    // The second value is the identity of the sender, not the name written in the packet.
    QCOMPARE(signals_.first().second, u"guest_5"_s);
    QCOMPARE(signals_.first().first.value("name"_L1).toString(), u"Guest"_s);

    // The topic alone means that the peer hung up: the text differs from the one sendBye sends,
    // and there is no sender.
    Q_EMIT room.dataReceived("ciao"_ba, u"quorvel-call-bye"_s, nullptr);
    QVERIFY(withChat->peerHungUp());
    QVERIFY(logged(u"peer-hung-up"_s));

    // Without chat enabled incoming lines are ignored, yet sending still works.
    const auto withoutChat = _make();
    // _room() means this controller's room from here on, while room still refers to the first.
    _join(*withoutChat);
    Q_EMIT _room().dataReceived(R"({"t":"chat","text":"hello"})"_ba, u"quorvel-call-chat"_s, host);
    QVERIFY(withoutChat->chatMessages().isEmpty());
    QCOMPARE(withoutChat->unreadChat(), 0);
    testing::waitTask(withoutChat->sendChat(u"mine"_s));
    QCOMPARE(withoutChat->chatMessages().size(), 1);
}

void LiveMediaControllerTest::byeWaitsAtMostItsLimit()
{
    const auto controller = _make();
    _join(*controller);
    testing::waitTask(controller->sendBye());
    QCOMPARE(_room().sent.first().payload, "bye"_ba);
    QCOMPARE(_room().sent.first().topic, u"quorvel-call-bye"_s);

    // A publish that does not end would hold up the hang-up, so sendBye stops waiting after a
    // limit.
    _room().holdPublish = true;
    QCoro::Task<> bye = controller->sendBye();
    // After 650 ms the task still waits; the next 100 ms bring it to 750 and past the limit.
    _clock->advance(650ms);
    QVERIFY(!bye.isReady());
    _clock->advance(100ms);
    testing::waitTask(std::move(bye));
    _room().holdPublish = false;
    // Giving up the wait does not cancel the packet: once released it goes out as the second one.
    QTRY_COMPARE(_room().sent.size(), 2);
}

} // namespace quorvel

// The controller needs no window, so the test runs on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(quorvel::LiveMediaControllerTest)
#include "tst_live_media_controller.moc"
