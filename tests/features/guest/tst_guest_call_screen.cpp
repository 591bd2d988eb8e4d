#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/media_rooms.h"
#include "core/platform/permissions.h"
#include "core/platform/platform_registry.h"
#include "core/platform/web_rtc.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "features/auth/sign_in_screens/sign_in_harness.h"
#include "features/guest/ui/guest_call_screen.h"
#include "features/media/live_media_controller.h"
#include "features/media/ui/mic_blocked_view.h"
#include "support/accessibility_check.h"
#include "support/fake_media_rooms.h"
#include "support/fake_platform_plugins.h"
#include "support/fake_web_rtc.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A shared screen's picture: one still frame in a plain colour.
class GuestScreenTrack : public VideoStreamTrack {
public:
    QString id() const override { return u"screen"_s; }
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void stop() override {}
    QString deviceId() const override { return {}; }

private:
    void _videoSinkChanged() override
    {
        QImage image(QSize(320, 180), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        _present(image);
    }
};

// A guest's call page on the application's navigator, with the platform's media rooms, WebRTC engine
// and permissions replaced by ones the test drives.
struct GuestCallRig {
    SignInHarness h;
    explicit GuestCallRig(bool arabic) : GuestCallRig(SignInOptions::inLanguage(arabic)) {}
    std::shared_ptr<FakeMediaRooms> rooms = std::make_shared<FakeMediaRooms>();
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();

    explicit GuestCallRig(SignInHarness::Options options = {}) : h(std::move(options))
    {
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), rooms);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), engine);
        registry.add(QString::fromLatin1(Permissions::kPluginName), permissions);
        rooms->prepare = [](FakeMediaRoom& room) {
            room.joinAs = FakeMediaRoom::participant(u"PA_me"_s, u"guest_t-1"_s, u"Karim Nasser"_s, true);
        };
    }
    ~GuestCallRig()
    {
        while (h.view->canPop())
            h.view->pop();
        QTest::qWait(20);
        PlatformRegistry& registry = PlatformRegistry::instance();
        registry.add(QString::fromLatin1(MediaRooms::kPluginName), nullptr);
        registry.add(QString::fromLatin1(WebRtc::kPluginName), nullptr);
        registry.add(QString::fromLatin1(Permissions::kPluginName), nullptr);
    }

    QPointer<GuestCallScreen> open()
    {
        auto* page = new GuestCallScreen(*h.scope, {.url = u"ws://media.example"_s,
                                                    .token = u"tok-guest"_s,
                                                    .roomName = u"guest-audit"_s,
                                                    .displayName = u"Karim Nasser"_s,
                                                    .ticketId = u"t-1"_s});
        h.view->push(page);
        return page;
    }
    FakeMediaRoom* room() const { return rooms->rooms.isEmpty() ? nullptr : rooms->rooms.last().get(); }
    bool joined(GuestCallScreen* page) const
    {
        return page && page->media()->state() == LiveMediaState::connected && page->media()->micOn();
    }
    std::shared_ptr<RoomParticipant> join(const QString& identity, const QString& name)
    {
        auto person = FakeMediaRoom::participant(u"PA_"_s + identity, identity, name);
        auto mic = std::make_shared<TrackPublication>();
        mic->sid = u"TR_a_"_s + identity;
        mic->kind = u"audio"_s;
        mic->source = TrackSource::Microphone;
        person->publications << mic;
        room()->remotes << person;
        Q_EMIT room()->participantConnected(person);
        Q_EMIT room()->changed();
        return person;
    }
    void pass(std::chrono::seconds time)
    {
        while (time.count() > 0) {
            const std::chrono::seconds step = std::min(time, std::chrono::seconds(5));
            h.clock.advance(step);
            time -= step;
            QTest::qWait(20);
        }
    }
};

QString statusOf(GuestCallScreen* page)
{
    return page->findChild<KitText*>(u"guestCallStatus"_s)->text();
}

void clickNamed(QWidget* root, const QString& name)
{
    auto* button = root->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

class GuestCallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::apply(AppTheme::light());
    }

    void columns()
    {
        const QList<int> expected{1, 1, 2, 2, 2, 3, 3};
        for (int count = 0; count < expected.size(); ++count)
            QCOMPARE(GuestCallScreen::columnsFor(count), expected.at(count));
    }

    // The admission's token joins its room with no request to the organisation; alone, the guest waits
    // in one column; a second person makes two and the microphone is published again, once; the host's
    // mute is told; the room dropping after the guest was in thanks the guest.
    void aCallFromJoinToTheEnd()
    {
        GuestCallRig rig;
        QPointer<GuestCallScreen> page = rig.open();
        QTRY_VERIFY(rig.joined(page));
        QCOMPARE(rig.room()->url, u"ws://media.example"_s);
        QCOMPARE(rig.room()->token, u"tok-guest"_s);
        QVERIFY(rig.h.server.requests().isEmpty());
        QCOMPARE(rig.room()->microphoneCalls, QList<bool>({true}));
        QTRY_COMPARE(statusOf(page), u"Connected — waiting for others"_s);
        QTRY_COMPARE(page->gridColumns(), 1);

        rig.join(u"amira.haddad@northwind.example"_s, u"Amira Haddad"_s);
        QTRY_COMPARE(statusOf(page), u"2 in the call"_s);
        QTRY_COMPARE(page->gridColumns(), 2);
        QTRY_COMPARE(rig.room()->microphoneCalls, QList<bool>({true, false, true}));
        rig.join(u"guest_t-2"_s, QString());
        QTRY_COMPARE(statusOf(page), u"3 in the call"_s);
        QTest::qWait(50);
        QCOMPARE(rig.room()->microphoneCalls.size(), 3);

        Q_EMIT rig.room()->disconnected(u"ROOM_DELETED"_s);
        QTRY_VERIFY(page->ended());
        QTRY_VERIFY(page->findChild<QWidget*>(u"guestCallThanks"_s) &&
                    page->findChild<QWidget*>(u"guestCallThanks"_s)->isVisible());
        QCOMPARE(page->findChildren<KitText*>(u"guestCallChip"_s).size(), 6);
        clickNamed(page, u"guestCallThanksClose"_s);
        QTRY_VERIFY(!page);
    }

    // Hang-up pressed twice leaves once.
    void hangUpTwiceLeavesOnce()
    {
        GuestCallRig rig;
        QPointer<GuestCallScreen> page = rig.open();
        QTRY_VERIFY(rig.joined(page));
        FakeMediaRoom* room = rig.room();
        QPointer<QAbstractButton> hangUp = page->findChild<QAbstractButton*>(u"guestCallHangUp"_s);
        hangUp->click();
        if (hangUp)
            hangUp->click();
        QTRY_VERIFY(!page);
        QTest::qWait(50);
        QCOMPARE(room->disconnects, 1);
    }

    // A refused microphone shows the blocked view at once; a room that never answers shows the
    // failure view after 40 seconds and keeps it.
    void failures()
    {
        {
            GuestCallRig rig;
            rig.permissions->answer = PermissionStatus::PermanentlyDenied;
            QPointer<GuestCallScreen> page = rig.open();
            QTRY_VERIFY(page->failed());
            auto* blocked = page->findChild<MicBlockedView*>(u"guestCallMicBlocked"_s);
            QVERIFY(blocked && blocked->isVisible());
        }
        {
            GuestCallRig rig;
            rig.rooms->prepare = [](FakeMediaRoom& room) { room.holdJoin = true; };
            QPointer<GuestCallScreen> page = rig.open();
            QTRY_VERIFY(rig.room());
            QCOMPARE(statusOf(page), u"Connecting…"_s);
            rig.pass(35s);
            QVERIFY(!page->failed());
            rig.pass(5s);
            QTRY_VERIFY(page->failed());
            QVERIFY(page->findChild<QWidget*>(u"guestCallFailed"_s)->isVisible());
            // Connecting after the watchdog gave up leaves the room; the view stays.
            rig.room()->holdJoin = false;
            QTRY_COMPARE(rig.room()->disconnects, 1);
            QVERIFY(page->failed());
            clickNamed(page, u"guestCallFailedClose"_s);
            QTRY_VERIFY(!page);
        }
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString variant = appearanceName(dark, arabic);
        const auto shoot = [&](GuestCallRig& rig, QWidget* page, const QString& name) {
            QTest::qWait(60);
            QVERIFY(expectAccessible(page));
            QVERIFY(rig.h.window->grab().save(screenshotPath(u"guest_call_"_s + name + u"_"_s + variant)));
        };
        {
            GuestCallRig rig(arabic);
            rig.h.window->resize(900, 640);
            QPointer<GuestCallScreen> page = rig.open();
            QTRY_VERIFY(rig.joined(page));
            QTRY_COMPARE(page->gridColumns(), 1);
            shoot(rig, page, u"alone"_s);
            rig.join(u"amira.haddad@northwind.example"_s, u"Amira Haddad"_s);
            rig.join(u"omar.farouk@northwind.example"_s, u"Omar Farouk"_s);
            QTRY_COMPARE(page->gridColumns(), 2);
            shoot(rig, page, u"grid"_s);
            auto screen =
                FakeMediaRoom::participant(u"PA_s"_s, u"amira.haddad@northwind.example#screen"_s, QString());
            auto publication = std::make_shared<TrackPublication>();
            publication->sid = u"TR_s"_s;
            publication->kind = u"video"_s;
            publication->source = TrackSource::ScreenShare;
            publication->track = std::make_shared<GuestScreenTrack>();
            screen->publications << publication;
            rig.room()->remotes << screen;
            Q_EMIT rig.room()->changed();
            QTRY_VERIFY(page->findChild<QWidget*>(u"guestCallPresentation"_s));
            shoot(rig, page, u"presentation"_s);
            Q_EMIT rig.room()->disconnected(u"ROOM_DELETED"_s);
            QTRY_VERIFY(page->ended());
            shoot(rig, page, u"thanks"_s);
        }
        {
            GuestCallRig rig(arabic);
            rig.h.window->resize(900, 640);
            rig.permissions->answer = PermissionStatus::PermanentlyDenied;
            QPointer<GuestCallScreen> page = rig.open();
            QTRY_VERIFY(page->failed());
            shoot(rig, page, u"blocked"_s);
        }
        {
            GuestCallRig rig(arabic);
            rig.h.window->resize(900, 640);
            rig.rooms->prepare = [](FakeMediaRoom& room) {
                room.joinError = MediaRoomError(MediaRoomError::Kind::Unreachable, u"No answer."_s);
            };
            QPointer<GuestCallScreen> page = rig.open();
            QTRY_VERIFY(page->failed());
            shoot(rig, page, u"failed"_s);
        }
    }
};

QTEST_MAIN(GuestCallScreenTest)
#include "tst_guest_call_screen.moc"
