/*
 * Puts a call screen under test with no real media server, camera, microphone or permission prompt
 * behind it. The harness registers fakes under the platform's plugin names, opens the page on the
 * navigator, and then plays the far side of the call by editing the fake room's list of remote
 * people and emitting the room's signals. Helpers that act for a remote person need a room to
 * exist, so a test opens the page and waits for the join before using them. The pattern track
 * supplies pictures for cameras and shared screens, and the destructor takes the pages away before
 * it unregisters the fakes.
 */
#pragma once

#include "calls_harness.h"

#include "core/platform/desktop_sources.h"
#include "core/platform/media_rooms.h"
#include "core/platform/permissions.h"
#include "core/platform/web_rtc.h"
#include "features/calling/ui/call_person_tile.h"
#include "features/calling/ui/call_screen.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"
#include "org_server/livekit_token.h"
#include "support/fake_desktop_sources.h"
#include "support/fake_media_rooms.h"
#include "support/fake_web_rtc.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>

namespace quorvel::testing {

// A camera or screen whose picture (colour bars) the test sends when it likes.
class PatternVideoTrack : public VideoStreamTrack {
public:
    explicit PatternVideoTrack(QColor tint = Qt::darkCyan) : _tint(tint) {}
    QString id() const override { return QStringLiteral("pattern"); }
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void stop() override {}
    QString deviceId() const override { return {}; }
    // Without a sink nothing is drawn, so a call made before a view is attached, or after it has
    // gone, has no effect.
    void push(QSize size = QSize(320, 180))
    {
        if (!videoSink())
            return;
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        const QList<QColor> bars{Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
        // Rounding down and adding one makes the seven bars cover the full width: 320 / 7 + 1 =
        // 46, and 7 * 46 = 322. The last bar runs past the edge and is clipped.
        const int w = size.width() / int(bars.size()) + 1;
        for (int i = 0; i < bars.size(); ++i)
            p.fillRect(i * w, 0, w, size.height(), bars.at(i));
        // The lowest quarter carries the tint, at the default size 45 rows from row 135, so a
        // camera and a shared screen can be told apart in a picture.
        p.fillRect(0, size.height() * 3 / 4, size.width(), size.height() / 4, _tint);
        // Painting has to be finished before the image is handed on.
        p.end();
        _present(image);
    }

private:
    // A newly attached sink gets a picture at once, so a view that appears late needs no push from
    // the test.
    void _videoSinkChanged() override { push(); }

    QColor _tint;
};

// The calls harness with the media rooms, WebRTC engine, permissions and desktop sources of the
// platform replaced by ones the test drives, and the call token routes on the test organisation.
struct CallingHarness : CallsHarness {
    // The registry gets these same objects, so a test can change how a fake answers or read what
    // it recorded while the page is using it.
    std::shared_ptr<FakeMediaRooms> rooms = std::make_shared<FakeMediaRooms>();
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeDesktopSources> sources = std::make_shared<FakeDesktopSources>();

    explicit CallingHarness(std::optional<CompanyBranding> brand = std::nullopt)
        : CallsHarness(std::move(brand))
    {
        // The registry is shared by the whole process. The fakes go in before a page can be
        // opened, and the destructor has to take them out again.
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), rooms);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), engine);
        registry.add(QString::fromLatin1(Permissions::kPluginName), permissions);
        registry.add(QString::fromLatin1(DesktopSources::kPluginName), sources);
        // The grant goes with open()'s default call: "call-c1" carries its id "c1", and Amira
        // Haddad is the person the tests expect to see as "(You)".
        LiveKitGrant grant{QStringLiteral("key"), QStringLiteral("secret-of-the-test-media-server"),
                           QStringLiteral("u-1"), QStringLiteral("Amira Haddad"), QStringLiteral("call-c1")};
        member->server.routeMediaTokens(QStringLiteral("ws://media.example"), grant);
    }

    ~CallingHarness()
    {
        // Pages first, so that their rooms are released while the fakes are still registered.
        while (view->canPop())
            view->pop();
        // A popped page may be destroyed later, from the event loop, so the loop gets time to run
        // before the fakes are unregistered.
        QTest::qWait(20);
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), nullptr);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), nullptr);
        registry.add(QString::fromLatin1(Permissions::kPluginName), nullptr);
        registry.add(QString::fromLatin1(DesktopSources::kPluginName), nullptr);
    }

    // Opens the call's page on the navigator, as a placed or answered call does.
    QPointer<CallScreen> open(const QString& callId = QStringLiteral("c1"), bool video = false,
                              const QString& title = QStringLiteral("Omar Khalil"))
    {
        // The thread is "t1" for whatever call is opened. The result is a guarded pointer because
        // the page can be deleted when its call ends, and tests then see null.
        auto* page = new CallScreen(scope(), callId, QStringLiteral("t1"), title, video);
        view->push(page);
        return page;
    }

    // The page's media room, once made.
    FakeMediaRoom* room(int index = 0) const
    {
        // Null until the page has made its room. The helpers below dereference the result, so they
        // need a room at that index.
        return rooms->rooms.size() > index ? rooms->rooms.at(index).get() : nullptr;
    }

    bool connected(CallScreen* page) const
    {
        // A null page counts as not connected, so this can be polled while a page may be closing.
        return page && page->media()->state() == LiveMediaState::connected && page->media()->room();
    }

    // Someone joins the call's room with a microphone (and a camera picture when asked).
    std::shared_ptr<RoomParticipant> join(const QString& identity, const QString& name, bool camera = false,
                                          int index = 0)
    {
        FakeMediaRoom& r = *room(index);
        auto person = FakeMediaRoom::participant(QStringLiteral("PA_") + identity, identity, name);
        // The microphone is published first and the camera last; tests rely on this order when
        // they take publications.first() or publications.last().
        auto mic = std::make_shared<TrackPublication>();
        mic->sid = QStringLiteral("TR_a_") + identity;
        mic->kind = QStringLiteral("audio");
        mic->source = TrackSource::Microphone;
        person->publications << mic;
        if (camera) {
            auto cam = std::make_shared<TrackPublication>();
            cam->sid = QStringLiteral("TR_v_") + identity;
            cam->kind = QStringLiteral("video");
            cam->source = TrackSource::Camera;
            cam->track = std::make_shared<PatternVideoTrack>();
            person->publications << cam;
        }
        // The list is changed before the signals go out, so a listener that reads the room again
        // already finds the new person.
        r.remotes << person;
        Q_EMIT r.participantConnected(person);
        Q_EMIT r.changed();
        return person;
    }

    // Someone's shared screen: a participant "<identity>#screen" publishing a screen picture.
    std::shared_ptr<RoomParticipant> shareScreen(const QString& identity, int index = 0)
    {
        FakeMediaRoom& r = *room(index);
        // The screen is a participant of its own: "u-omar" shares as "u-omar#screen" with an empty
        // name. It therefore ends through leave(), while the person's own entry stays.
        auto screen = FakeMediaRoom::participant(QStringLiteral("PA_s_") + identity,
                                                 identity + QStringLiteral("#screen"), QString());
        auto publication = std::make_shared<TrackPublication>();
        publication->sid = QStringLiteral("TR_s_") + identity;
        publication->kind = QStringLiteral("video");
        publication->source = TrackSource::ScreenShare;
        publication->track = std::make_shared<PatternVideoTrack>(Qt::darkYellow);
        screen->publications << publication;
        r.remotes << screen;
        Q_EMIT r.participantConnected(screen);
        Q_EMIT r.changed();
        return screen;
    }

    // Takes someone out of the room without a goodbye, as a lost connection would. For a
    // deliberate hang-up, call bye() first.
    void leave(const std::shared_ptr<RoomParticipant>& person, int index = 0)
    {
        FakeMediaRoom& r = *room(index);
        r.remotes.removeAll(person);
        Q_EMIT r.participantDisconnected(person);
        Q_EMIT r.changed();
    }

    void bye(const std::shared_ptr<RoomParticipant>& from, int index = 0)
    {
        // The message leaves the room's list of people as it is.
        Q_EMIT room(index)->dataReceived(room_data::byePayload(), QString::fromLatin1(room_data::kByeTopic),
                                         from);
    }

    int byesSent(int index = 0) const
    {
        int count = 0;
        for (const FakeMediaRoom::Sent& sent : room(index)->sent)
            count += sent.topic == QLatin1String(room_data::kByeTopic);
        return count;
    }

    int leaves(const QString& callId = QStringLiteral("c1")) const
    {
        // Counts recorded hub calls that equal "Leave c1" for the default call.
        return int(sent().count(QStringLiteral("Leave ") + callId));
    }

    // The organisation serves a person's picture at `path`: a head and shoulders on a `tint` ground.
    void servePhoto(const QString& path, QColor tint)
    {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(tint);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x24, 0x38, 0x4F));
        // The shoulders reach from row 66 to row 126, so the image's edge at 96 cuts them off.
        p.drawEllipse(QRectF(14, 66, 68, 60));
        p.setBrush(QColor(0xD9, 0xA4, 0x7E));
        p.drawEllipse(QRectF(30, 22, 36, 42));
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The route holds its own copy of the bytes, because it answers requests long after this
        // function has returned.
        member->server.route("GET", path,
                             [png](const RecordedRequest&) { return TestResponse::bytes(png, "image/png"); });
    }
};

} // namespace quorvel::testing
