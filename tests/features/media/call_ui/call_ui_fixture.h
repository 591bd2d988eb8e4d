/*
 * Gives the call UI tests a controller that has already joined a fake room before the test body
 * starts. The constructor hands it shared fakes for rooms, engine and permissions and a preference
 * store in a temporary directory, then runs connect to its end. A test plays the far side of the
 * call through join and chatLine, which emit the room's own signals, so the controller handles
 * them like real events. The destructor closes the pages before it disposes the controller they
 * were built on.
 */
#pragma once

#include "core/platform/preference_store.h"
#include "core/util/clock.h"
#include "fake_media_rooms.h"
#include "fake_web_rtc.h"
#include "features/media/live_media_controller.h"
#include "support/page_window.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace quorvel::testing {

// A joined controller over a room the test drives, in a window with the app's messenger.
struct CallUiFixture : PageWindow {
    QTemporaryDir dir;
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeMediaRooms> rooms = std::make_shared<FakeMediaRooms>();
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    // The platform gets this clock's address, so it is declared before the controller and outlives
    // it.
    ManualClock clock;
    std::unique_ptr<LiveMediaController> controller;

    CallUiFixture()
    {
        LiveMediaController::Options options;
        options.chatEnabled = true;
        options.tokenFetcher = []() -> QCoro::Task<std::optional<VideoTokenInfo>> {
            co_return VideoTokenInfo{QStringLiteral("wss://media.example"), QStringLiteral("t"),
                                     QStringLiteral("call-1"), false};
        };
        LiveMediaController::Platform platform;
        platform.rooms = rooms;
        platform.engine = engine;
        platform.permissions = permissions;
        platform.preferences = preferences;
        platform.clock = &clock;
        controller = std::make_unique<LiveMediaController>(QStringLiteral("c-1"), nullptr, std::move(options),
                                                           platform);
        waitTask(controller->connect());
    }
    ~CallUiFixture()
    {
        closePages();
        controller->dispose();
    }

    // The latest room. A join must have created one, as last() needs a list that is not empty.
    FakeMediaRoom& room() { return *rooms->rooms.last(); }
    // A remote participant with a microphone publication.
    std::shared_ptr<RoomParticipant> join(const QString& identity, const QString& name, bool muted = false)
    {
        auto person = FakeMediaRoom::participant(QStringLiteral("PA_") + identity, identity, name);
        auto mic = std::make_shared<TrackPublication>();
        mic->sid = QStringLiteral("TR_") + identity;
        mic->kind = QStringLiteral("audio");
        mic->source = TrackSource::Microphone;
        mic->muted = muted;
        person->publications << mic;
        // Listed before the signal, so that a slot which reads the remotes already finds the
        // newcomer.
        room().remotes << person;
        Q_EMIT room().participantConnected(person);
        return person;
    }
    void chatLine(const std::shared_ptr<RoomParticipant>& from, const QByteArray& json)
    {
        Q_EMIT room().dataReceived(json, QStringLiteral("quorvel-call-chat"), from);
    }
};

} // namespace quorvel::testing
