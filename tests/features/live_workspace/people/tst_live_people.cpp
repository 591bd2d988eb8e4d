#include "core/l10n/l10n.h"
#include "core/network/signalr/hub_connection.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/sound_glyph_view.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_roster_overlay.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/media/audio_meeting_service.h"
#include "features/reviewpack/ui/reviewpack_screens.h"
#include "router/screen_registry.h"

#include "org_server/audio_room.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/hub_invocation.h"
#include "org_server/hub_server.h"
#include "support/accessibility_check.h"
#include "support/drain_live_pages.h"
#include "support/fake_web_rtc.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/refresh_live_snapshot.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

const QString kPeopleMeeting = u"live-people"_s;
const QString kAmira = u"amira@northwind.example"_s;
const QString kOmar = u"omar@northwind.example"_s;
const QString kLayla = u"layla@northwind.example"_s;
const QString kSara = u"sara@northwind.example"_s;

QJsonObject boardIdentity(const QString& title, const QString& classification, const QString& code)
{
    return {{u"hasBoardRole"_s, true},
            {u"primaryTitleEn"_s, title},
            {u"primaryTitleAr"_s, u"رئيس المجلس"_s},
            {u"primaryClassificationEn"_s, classification},
            {u"primaryClassificationAr"_s, u"مستقل"_s},
            {u"primaryClassificationCode"_s, code}};
}

QJsonObject device(const QString& session, const QString& name, bool thisOne, bool controller)
{
    return {{u"sessionId"_s, session},
            {u"deviceName"_s, name},
            {u"isThisDevice"_s, thisOne},
            {u"isController"_s, controller}};
}

} // namespace

// The live workspace of Amira over the fake live meetings: Omar (chair, hand up) and Layla in the room,
// Sara invited, board identities and the audio room served.
struct PeopleHarness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    QPointer<LiveWorkspaceScreen> screen;
    QStringList toasts;
    QHash<QString, QJsonObject> identities;
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    AudioRoomHandler* room = nullptr;

    explicit PeopleHarness(bool organizer = true)
    {
        static const bool registered = [] {
            registerReviewpackScreens(screenRegistry());
            return true;
        }();
        Q_UNUSED(registered);
        FakeLiveMeeting m;
        m.id = kPeopleMeeting;
        m.title = u"Board meeting"_s;
        m.sessionDayId = u"day-1"_s;
        m.members = {FakeLiveMember{.email = kAmira, .name = u"Amira Haddad"_s, .organizer = organizer},
                     FakeLiveMember{.email = kOmar, .name = u"Omar Saleh"_s, .role = u"Chair"_s},
                     FakeLiveMember{.email = kLayla, .name = u"Layla Nasser"_s}};
        m.guests = {QJsonObject{
            {u"name"_s, u"Guest Auditor"_s}, {u"presenceStatus"_s, u"Joined"_s}, {u"isMuted"_s, true}}};
        m.joined = {kOmar, kLayla};
        m.raisedHands = {kOmar};
        // Omar joined under his address in capitals; the entry without an address is never listed.
        m.invited = {QJsonObject{{u"name"_s, u"Omar Saleh"_s}, {u"email"_s, u" OMAR@northwind.example "_s}},
                     QJsonObject{{u"name"_s, u"No Address"_s}, {u"email"_s, u"  "_s}},
                     QJsonObject{{u"name"_s, u"Sara Odeh"_s}, {u"email"_s, kSara}, {u"role"_s, u"Member"_s}}};
        live.add(m);
        live.routePeople();
        live.activeUsers = {
            QJsonObject{{u"fullName"_s, u"Sara Odeh"_s}, {u"email"_s, kSara}},
            QJsonObject{{u"fullName"_s, u"Karim Aziz"_s}, {u"email"_s, u"karim@northwind.example"_s}},
            QJsonObject{{u"fullName"_s, u"No Mail"_s}, {u"email"_s, u""_s}}};
        identities.insert(kOmar, boardIdentity(u"Chair of the Board"_s, u"Independent"_s, u"INDEPENDENT"_s));
        identities.insert(kLayla, boardIdentity(u"Director"_s, u"Executive"_s, u"executive"_s));
        member.server.route("POST", u"/api/org-structure/identities"_s, [this](const RecordedRequest& r) {
            QJsonObject found;
            for (const QJsonValue& e :
                 QJsonDocument::fromJson(r.body).object().value(u"emails"_s).toArray()) {
                if (identities.contains(e.toString()))
                    found.insert(e.toString(), identities.value(e.toString()));
            }
            return TestResponse::json(QJsonObject{{u"identities"_s, found}});
        });
        member.server.routeJson("GET", u"/api/live-workspace/{m}/agenda-navigation-map"_s,
                                QJsonObject{{u"navigation"_s, QJsonArray()}});
        room = &AudioRoomHandler::install(member.server.hub(u"/hubs/audio-meeting"_s));
    }
    ~PeopleHarness()
    {
        closePages();
        drainLivePages(member.server, clock);
    }

    void open(QSize size = {900, 720})
    {
        LiveWorkspaceServices services;
        services.clock = &clock;
        services.makeAudio = [this](const QString& apiBase, LiveWorkspaceServices::TokenReader token,
                                    QObject* parent) {
            AudioMeetingService::Platform platform;
            platform.engine = engine;
            platform.preferences = std::make_shared<PreferenceStore>(member.folder.filePath(u"mesh.ini"_s));
            auto* audio = new AudioMeetingService(apiBase, std::move(token), platform, parent);
            audio->setLocalAddresses({u"127.0.0.1"_s});
            return audio;
        };
        LiveWorkspaceController::Args args{kPeopleMeeting, u"Board meeting"_s, u"Amira Haddad"_s, {}};
        screen = push(new LiveWorkspaceScreen(*member.scope, args, services));
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow(size);
        QTRY_VERIFY(c().state().snapshot && !c().state().refreshing);
        QTRY_COMPARE(c().state().invited.size(), 3);
    }
    LiveWorkspaceController& c() { return *screen->controller(); }
    LiveCockpit& cockpit() { return *screen->cockpit(); }
    LiveRosterOverlay& roster() { return *screen->cockpit()->roster(); }
    FakeLiveMeeting& meeting() { return *live.meeting(kPeopleMeeting); }
    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(member.server.requests(method, pattern).size());
    }
    // A snapshot asked for after the server's change, and taken in.
    void refresh()
    {
        const int before = c().state().refreshCount;
        QVERIFY(refreshLiveSnapshot(c()));
        QVERIFY(c().state().refreshCount > before);
    }
    void openRoster()
    {
        if (!c().state().rosterOpen)
            c().toggleRoster();
        QTRY_VERIFY(roster().isVisible());
    }
    QStringList rowNames(const QString& objectName)
    {
        QStringList names;
        for (QWidget* row : roster().findChildren<QWidget*>(objectName)) {
            if (!row->isHidden())
                names << row->accessibleName();
        }
        return names;
    }
    QWidget* joinedRow(const QString& name)
    {
        for (QWidget* row : roster().findChildren<QWidget*>(u"liveRosterJoined"_s)) {
            if (row->accessibleName() == name)
                return row;
        }
        return nullptr;
    }
    QPushButton* button(const QString& objectName)
    {
        return screen->window()->findChild<QPushButton*>(objectName);
    }
};

class LivePeopleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The roster merges entries by address, lists the invited who are not in, and marks hands, presence,
    // the snapshot's mute and board identities; the dim closes it and the sheet does not.
    void rosterListsJoinedAndInvited()
    {
        PeopleHarness h;
        h.open();
        h.openRoster();
        QTRY_COMPARE(h.rowNames(u"liveRosterJoined"_s), (QStringList{u"Amira Haddad"_s, u"Omar Saleh"_s,
                                                                     u"Layla Nasser"_s, u"Guest Auditor"_s}));
        QCOMPARE(h.rowNames(u"liveRosterInvited"_s), QStringList{u"Sara Odeh"_s});
        QVERIFY(h.roster().findChild<QWidget*>(u"liveInvitedHeading"_s));
        QCOMPARE(h.c().pendingInvited().size(), 1);

        // Omar's hand is up; before the mesh has joined only the snapshot's mute shows, in grey.
        QVERIFY(h.joinedRow(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveRosterHand"_s));
        QVERIFY(!h.joinedRow(u"Layla Nasser"_s)->findChild<QWidget*>(u"liveRosterHand"_s));
        QVERIFY(h.joinedRow(u"Guest Auditor"_s)->findChild<QWidget*>(u"liveRosterMuted"_s));
        for (const QString& state : {u"liveAudioMuted"_s, u"liveAudioSpeaking"_s, u"liveAudioIdle"_s})
            QVERIFY(!h.roster().findChild<QWidget*>(state));

        // Board tags: Omar's classification in its colour; Layla's lower-case code keeps the muted one.
        QTRY_VERIFY(h.joinedRow(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveBoardTag"_s));
        auto* omarPill = h.joinedRow(u"Omar Saleh"_s)->findChild<AppPill*>(u"liveBoardClassification"_s);
        QVERIFY(omarPill);
        QCOMPARE(omarPill->color(), QColor(0x0E, 0x7C, 0x5A));
        auto* laylaPill = h.joinedRow(u"Layla Nasser"_s)->findChild<AppPill*>(u"liveBoardClassification"_s);
        QVERIFY(laylaPill);
        QCOMPARE(laylaPill->color(), QColor(0x5E, 0x74, 0x86));
        QCOMPARE(h.joinedRow(u"Omar Saleh"_s)->findChild<KitText*>(u"liveRosterRole"_s)->text(), u"Chair"_s);

        // Once Sara joins she leaves the invited list.
        h.meeting().members.append(FakeLiveMember{.email = kSara, .name = u"Sara Odeh"_s});
        h.meeting().joined.insert(kSara);
        h.refresh();
        QTRY_VERIFY(h.rowNames(u"liveRosterInvited"_s).isEmpty());
        QVERIFY(!h.roster().findChild<QWidget*>(u"liveInvitedHeading"_s));

        // A tap on the sheet keeps it; one on the dim closes it.
        QTest::mouseClick(h.roster().sheet(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(h.c().state().rosterOpen);
        QTest::mouseClick(&h.roster(), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY(!h.c().state().rosterOpen);
        QTRY_VERIFY(!h.roster().isVisible());
    }

    // The list is rebuilt as people come and go; it stays where the user scrolled to.
    void rosterKeepsItsPlace()
    {
        PeopleHarness h;
        h.open({700, 420});
        h.openRoster();
        const auto list = [&h] { return h.roster().findChild<QScrollArea*>(u"liveRosterList"_s); };
        // Once the identities are in, nothing else rebuilds the list.
        QTRY_VERIFY(h.joinedRow(u"Omar Saleh"_s) &&
                    h.joinedRow(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveBoardTag"_s));
        QTRY_VERIFY(list() && list()->verticalScrollBar()->maximum() > 0);
        list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
        const int at = list()->verticalScrollBar()->value();
        QScrollArea* before = list();
        h.meeting().raisedHands.insert(kLayla);
        h.refresh();
        QTRY_VERIFY(list() != before);
        QTRY_VERIFY(h.joinedRow(u"Layla Nasser"_s)->findChild<QWidget*>(u"liveRosterHand"_s));
        // Back at the end it was at (the new rows may lay out a little shorter), not at the top.
        QTRY_VERIFY(list()->verticalScrollBar()->value() > 0);
        QTRY_COMPARE(list()->verticalScrollBar()->value(),
                     std::min(at, list()->verticalScrollBar()->maximum()));
    }

    // Identities are asked again only when the set of addresses changes; an empty roster empties them.
    void boardIdentitiesFollowTheAddresses()
    {
        PeopleHarness h;
        h.open();
        const QString path = u"/api/org-structure/identities"_s;
        QTRY_COMPARE(h.requests("POST", path), 1);
        QTRY_VERIFY(h.c().boardIdentityOf(h.c().joinedPeople().at(1)).has_value());
        // A new connection state only: no new lookup.
        h.meeting().joined.remove(kLayla);
        h.refresh();
        QCOMPARE(h.requests("POST", path), 1);
        // A new address: a lookup.
        h.meeting().members.append(FakeLiveMember{.email = kSara, .name = u"Sara Odeh"_s});
        h.refresh();
        QTRY_COMPARE(h.requests("POST", path), 2);
        // An identity without a board role does not count.
        LiveParticipant stranger;
        stranger.email = u"  LAYLA@northwind.example"_s;
        QVERIFY(h.c().boardIdentityOf(stranger).has_value());
        h.identities[kLayla].insert(u"hasBoardRole"_s, false);
        h.meeting().members.removeLast();
        h.refresh();
        QTRY_COMPARE(h.requests("POST", path), 3);
        QTRY_VERIFY(!h.c().boardIdentityOf(stranger).has_value());
        // Nobody with an address: the identities go, without a request.
        QTRY_VERIFY(!h.c().state().boardIdentities.isEmpty());
        h.c().maybeRefreshBoardIdentities(LiveSnapshot());
        QVERIFY(h.c().state().boardIdentities.isEmpty());
        QCOMPARE(h.requests("POST", path), 3);
    }

    // The presenter pickers name each person as the roster does: role, board title and classification in
    // its colour; the hand-over sheet puts those connected first and marks the others.
    void presenterPickersShowBoardTags()
    {
        PeopleHarness h;
        // A second guest who has left: in the room's list, not connected.
        h.meeting().guests.append(
            QJsonObject{{u"name"_s, u"Guest Observer"_s}, {u"presenceStatus"_s, u"Left"_s}});
        h.open();
        QTRY_VERIFY(h.c().boardIdentityOf(h.c().joinedPeople().at(1)).has_value());
        const auto pickerRows = [&h](const QString& sheetName) {
            QHash<QString, QPushButton*> rows;
            QStringList order;
            QWidget* sheet = h.screen->window()->findChild<QWidget*>(sheetName);
            for (QPushButton* row : sheet->findChildren<QPushButton*>(u"livePickPerson"_s)) {
                rows.insert(row->accessibleName(), row);
                order << row->accessibleName();
            }
            return std::make_pair(rows, order);
        };

        spawn(h.cockpit().assignPresenter());
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveAssignSheet"_s));
        auto [rows, order] = pickerRows(u"liveAssignSheet"_s);
        QCOMPARE(order, (QStringList{u"Amira Haddad"_s, u"Omar Saleh"_s, u"Layla Nasser"_s,
                                     u"Guest Auditor"_s, u"Guest Observer"_s}));
        QPushButton* omar = rows.value(u"Omar Saleh"_s);
        QCOMPARE(omar->findChild<KitText*>(u"liveBoardTitle"_s)->text(), u"Chair of the Board"_s);
        QCOMPARE(omar->findChild<AppPill*>(u"liveBoardClassification"_s)->color(), QColor(0x0E, 0x7C, 0x5A));
        QCOMPARE(omar->accessibleDescription(), u"Chair, Chair of the Board, Independent"_s);
        // A lower-case code is no known classification: muted.
        QCOMPARE(rows.value(u"Layla Nasser"_s)->findChild<AppPill*>(u"liveBoardClassification"_s)->color(),
                 QColor(0x5E, 0x74, 0x86));
        // Without a board role: the role only; the assign sheet shows no presence dots.
        QVERIFY(!rows.value(u"Amira Haddad"_s)->findChild<QWidget*>(u"liveBoardTag"_s));
        QVERIFY(!omar->findChild<QWidget*>(u"liveRosterOnline"_s));
        QTest::mouseClick(omar, Qt::LeftButton);
        QTRY_COMPARE(h.meeting().controllerEmail, kOmar);

        spawn([](LiveCockpit* c) -> QCoro::Task<> { co_await c->assignPresenterThenLeave(); }(&h.cockpit()));
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveHandOverSheet"_s));
        std::tie(rows, order) = pickerRows(u"liveHandOverSheet"_s);
        QCOMPARE(order,
                 (QStringList{u"Omar Saleh"_s, u"Layla Nasser"_s, u"Guest Auditor"_s, u"Guest Observer"_s}));
        QVERIFY(rows.value(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveRosterOnline"_s));
        QVERIFY(rows.value(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveBoardTag"_s));
        QVERIFY(rows.value(u"Guest Observer"_s)->findChild<QWidget*>(u"liveRosterOffline"_s));
        QVERIFY(!rows.value(u"Guest Observer"_s)->findChild<QWidget*>(u"liveRosterOnline"_s));
        KitModalSheet::of(h.screen->window()->findChild<QWidget*>(u"liveHandOverSheet"_s))->dismiss();
        QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveHandOverSheet"_s));
    }

    // Once the mesh has joined, the rows show its state: the own row from the own flags, others from the
    // peer with the same address in any case, a person without a peer keeps the snapshot's grey mute.
    void audioIndicatorsAfterTheMeshJoined()
    {
        using Indicator = LiveWorkspaceController::AudioIndicator;
        PeopleHarness h;
        h.open();
        h.openRoster();
        // Layla's client is in the audio room first, under her address in other letters, so the
        // workspace's mesh offers her a connection when it joins.
        HubConnectionOptions options;
        options.url = QUrl(h.member.server.baseUrl().toString() + u"/hubs/audio-meeting"_s);
        options.accessTokenFactory = []() -> QCoro::Task<QString> {
            co_return QString::fromLatin1(MemberScope::kToken);
        };
        HubConnection layla(options);
        waitTask(layla.start());
        waitTask(layla.invoke(u"JoinAudioRoom"_s,
                              QJsonArray{QJsonObject{{u"meetingId"_s, kPeopleMeeting},
                                                     {u"displayName"_s, u"Layla Nasser"_s},
                                                     {u"email"_s, u"Layla@Northwind.example"_s}}}));
        QPointer<AudioMeetingService> audio = h.c().state().audio;
        QVERIFY(audio);
        waitTask(h.c().joinAudio());
        QVERIFY(audio->joined());
        QTRY_COMPARE(audio->peers().size(), 1);

        const auto indicator = [&h](const QString& name) {
            for (const LiveParticipant& p : h.c().joinedPeople()) {
                if (p.name == name)
                    return h.c().audioIndicatorFor(p);
            }
            return Indicator::none;
        };
        const auto rowShows = [&h](const QString& name, const QString& state) {
            QWidget* row = h.joinedRow(name);
            return row && row->findChild<QWidget*>(state);
        };
        // The mesh starts muted, and so does a peer on arrival; Omar has no peer.
        QVERIFY(audio->isMuted());
        QCOMPARE(indicator(u"Amira Haddad"_s), Indicator::muted);
        QCOMPARE(indicator(u"Layla Nasser"_s), Indicator::muted);
        QCOMPARE(indicator(u"Omar Saleh"_s), Indicator::none);
        QTRY_VERIFY(rowShows(u"Layla Nasser"_s, u"liveAudioMuted"_s));
        QVERIFY(rowShows(u"Amira Haddad"_s, u"liveAudioMuted"_s));
        QVERIFY(!h.joinedRow(u"Omar Saleh"_s)->findChild<SoundGlyphView*>());
        // The guest has no address, so no peer: the snapshot's mute in grey stays.
        QVERIFY(rowShows(u"Guest Auditor"_s, u"liveRosterMuted"_s));

        // Layla unmutes: a plain microphone; her level rises: speaking.
        waitTask(layla.invoke(u"UpdateMute"_s, QJsonArray{QJsonObject{{u"isMuted"_s, false}}}));
        QTRY_COMPARE(indicator(u"Layla Nasser"_s), Indicator::idle);
        QTRY_VERIFY(rowShows(u"Layla Nasser"_s, u"liveAudioIdle"_s));
        QTRY_COMPARE(h.engine->connections.size(), 1);
        h.engine->connections.first()->stats = {
            RtcStatsReport{u"in"_s, u"inbound-rtp"_s, {{u"audioLevel"_s, 0.4}}},
            RtcStatsReport{u"out"_s, u"media-source"_s, {{u"audioLevel"_s, 0.3}}}};
        QTRY_COMPARE(indicator(u"Layla Nasser"_s), Indicator::speaking);
        QTRY_VERIFY(rowShows(u"Layla Nasser"_s, u"liveAudioSpeaking"_s));
        // The own row: muted even with sound at the microphone; unmuted, speaking.
        QCOMPARE(indicator(u"Amira Haddad"_s), Indicator::muted);
        waitTask(audio->toggleMute());
        QTRY_COMPARE(indicator(u"Amira Haddad"_s), Indicator::speaking);
        QTRY_VERIFY(rowShows(u"Amira Haddad"_s, u"liveAudioSpeaking"_s));

        waitTask(audio->leave());
        QCOMPARE(indicator(u"Layla Nasser"_s), Indicator::none);
        waitTask(layla.stop());
    }

    // The hand: refused before joining, raised and lowered on the server, put back when the request fails.
    void handRaisesAndReverts()
    {
        PeopleHarness h;
        h.open();
        h.openRoster();
        QTRY_VERIFY(h.button(u"liveHandButton"_s));
        QCOMPARE(h.button(u"liveHandButton"_s)->text(), u"Raise hand"_s);
        QTest::mouseClick(h.button(u"liveHandButton"_s), Qt::LeftButton);
        QTRY_VERIFY(h.meeting().raisedHands.contains(kAmira));
        QVERIFY(h.c().state().handRaised);
        QTRY_COMPARE(h.button(u"liveHandButton"_s)->text(), u"Lower hand"_s);
        const QList<RecordedRequest> sent = h.member.server.requests("POST", u"/LiveMeeting/RaiseHand"_s);
        QCOMPARE(sent.last().queryValue(u"isRaised"_s), u"true"_s);
        QCOMPARE(sent.last().queryValue(u"meetingId"_s), kPeopleMeeting);
        QCOMPARE(sent.last().queryValue(u"participantSessionId"_s), h.meeting().sessionOf(kAmira));

        // The server refuses: the hand goes back up, with a message.
        h.member.server.routeJson("POST", u"/LiveMeeting/RaiseHand"_s, QJsonObject{{u"message"_s, u"No."_s}},
                                  500);
        spawn(h.c().toggleHand());
        QVERIFY(!h.c().state().handRaised);
        QTRY_VERIFY(h.toasts.contains(u"Could not update your hand."_s));
        QVERIFY(h.c().state().handRaised);

        // Without a session in the meeting nothing is sent.
        h.meeting().joined.remove(kAmira);
        h.refresh();
        QVERIFY(h.c().state().snapshot->participantSessionId.isEmpty());
        const int before = h.requests("POST", u"/LiveMeeting/RaiseHand"_s);
        waitTask(h.c().toggleHand());
        QVERIFY(h.toasts.contains(u"Join the meeting to raise your hand."_s));
        QCOMPARE(h.requests("POST", u"/LiveMeeting/RaiseHand"_s), before);
    }

    // A snapshot read while the member's hand change is on its way still has the old hand: it neither
    // flips the button back nor leaves it wrong once the change lands; later snapshots count again.
    void ownHandHoldsWhileItsChangeIsOnItsWay()
    {
        PeopleHarness h;
        h.open();
        h.openRoster();
        QTRY_VERIFY(h.button(u"liveHandButton"_s));
        h.member.server.setFault("POST", u"/LiveMeeting/RaiseHand"_s,
                                 RouteFault::delayed(std::chrono::milliseconds(1500)).times(1));
        QTest::mouseClick(h.button(u"liveHandButton"_s), Qt::LeftButton);
        QVERIFY(h.c().state().handRaised);
        h.refresh();
        QVERIFY(!h.meeting().raisedHands.contains(kAmira));
        QVERIFY(h.c().state().handRaised);
        QCOMPARE(h.button(u"liveHandButton"_s)->text(), u"Lower hand"_s);
        QTRY_VERIFY_WITH_TIMEOUT(h.meeting().raisedHands.contains(kAmira), 10000);
        QVERIFY(h.c().state().handRaised);

        // The chair lowers it: once the change's answer is in, snapshots are believed again.
        h.meeting().raisedHands.remove(kAmira);
        for (int i = 0; i < 40 && h.c().state().handRaised; ++i) {
            QTest::qWait(50);
            h.refresh();
        }
        QVERIFY(!h.c().state().handRaised);
        QCOMPARE(h.button(u"liveHandButton"_s)->text(), u"Raise hand"_s);
    }

    // A reaction goes through the hub to the room (the sender hears it too); without a hub it cannot.
    void reactionsReachTheRoom()
    {
        PeopleHarness h;
        QList<HubInvocation> calls;
        QObject::connect(&h.member.server.hub(u"/hubs/governance-live"_s), &HubServer::invocationReceived,
                         [&calls](const HubInvocation& call) {
                             if (call.target == u"BroadcastRoomEvent"_s)
                                 calls << call;
                         });
        h.open();
        QTRY_VERIFY(!h.live.groupOf(kPeopleMeeting).isEmpty());
        h.openRoster();
        QTRY_VERIFY(h.button(u"liveReactButton"_s));
        QTest::mouseClick(h.button(u"liveReactButton"_s), Qt::LeftButton);
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveReactionSheet"_s));
        QList<QPushButton*> emoji = h.screen->window()
                                        ->findChild<QWidget*>(u"liveReactionSheet"_s)
                                        ->findChildren<QPushButton*>(u"liveReaction"_s);
        QCOMPARE(emoji.size(), 6);
        QCOMPARE(emoji.at(1)->text(), QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"));
        QTest::mouseClick(emoji.at(2), Qt::LeftButton);
        QTRY_VERIFY(h.toasts.contains(u"👏 sent"_s));
        QTRY_VERIFY(h.toasts.contains(u"👏 Amira Haddad"_s));
        QCOMPARE(calls.size(), 1);
        const QJsonArray args = calls.first().arguments;
        QCOMPARE(args.at(0).toString(), kPeopleMeeting);
        QCOMPARE(args.at(1).toString(), u"participant.reaction"_s);
        QCOMPARE(args.at(2).toObject(),
                 (QJsonObject{{u"emoji"_s, u"👏"_s},
                              {u"reaction"_s, u"👏"_s},
                              {u"participantSessionId"_s, h.meeting().sessionOf(kAmira)},
                              {u"displayName"_s, u"Amira Haddad"_s},
                              {u"participantName"_s, u"Amira Haddad"_s}}));

        // Before joining, the payload names nobody.
        h.meeting().joined.remove(kAmira);
        h.refresh();
        const QJsonObject anonymous = h.c().reactionPayload(u"🎉"_s);
        QCOMPARE(anonymous.value(u"participantSessionId"_s).toString(), QString());
        QCOMPARE(anonymous.value(u"displayName"_s).toString(), QString());

        // The hub fails the broadcast: the reaction did not travel.
        h.member.server.hub(u"/hubs/governance-live"_s)
            .onInvoke(u"BroadcastRoomEvent"_s, [](const QJsonArray&, const QString&) -> QJsonValue {
                throw std::runtime_error("The room is closed.");
            });
        waitTask(h.c().sendReaction(u"🎉"_s));
        QVERIFY(h.toasts.contains(u"Reactions need a live connection."_s));
    }

    // Inviting from the sheet: a searched user, a typed address (blank keeps it open), one already
    // invited in another case, and a refusal.
    void invitingParticipants()
    {
        PeopleHarness h;
        h.open();
        h.openRoster();
        QTRY_VERIFY(h.button(u"liveInviteParticipant"_s));
        QVERIFY(h.button(u"liveInviteGuest"_s));
        QCOMPARE(h.c().guestInviteSessionDay(), u"day-1"_s);

        const auto openSheet = [&h] {
            QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s));
            QTest::mouseClick(h.button(u"liveInviteParticipant"_s), Qt::LeftButton);
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s));
            QTRY_VERIFY(!h.screen->window()->findChildren<QPushButton*>(u"liveInviteUser"_s).isEmpty());
        };
        openSheet();
        QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s);
        QCOMPARE(h.requests("GET", u"/api/users/active"_s), 1);
        QCOMPARE(KitModalSheet::of(sheet)->heightShare(), 0.7);
        // A user without an address does nothing when picked.
        QPushButton* noMail = nullptr;
        for (QPushButton* row : sheet->findChildren<QPushButton*>(u"liveInviteUser"_s)) {
            if (row->accessibleName() == u"No Mail"_s)
                noMail = row;
        }
        QVERIFY(noMail);
        noMail->click();
        QVERIFY(!KitModalSheet::of(sheet)->isHidden());
        auto* search = sheet->findChild<QLineEdit*>(u"searchField"_s);
        QTest::keyClicks(search, u"  KARIM "_s);
        QTRY_COMPARE(sheet->findChildren<QPushButton*>(u"liveInviteUser"_s).size(), 1);
        QTRY_COMPARE(sheet->findChildren<QPushButton*>(u"liveInviteUser"_s).size(), 1);
        sheet->findChild<QPushButton*>(u"liveInviteUser"_s)->click();
        QTRY_VERIFY(h.toasts.contains(u"Invited Karim Aziz"_s));
        QTRY_VERIFY(h.rowNames(u"liveRosterInvited"_s).contains(u"Karim Aziz"_s));
        // A message shows above the open participants sheet, also once the cockpit is redrawn after it.
        h.c().toast(u"Invited Karim Aziz"_s, 60s);
        h.cockpit().render();
        auto* messages = h.screen->findChild<QWidget*>(u"liveMessages"_s);
        QVERIFY(messages->isVisible());
        QWidget* top = h.screen->childAt(messages->geometry().center());
        QVERIFY(top == messages || messages->isAncestorOf(top));
        QCOMPARE(h.meeting().invited.last().value(u"email"_s).toString(), u"karim@northwind.example"_s);

        // By address: blank keeps the sheet open; a name-less address reads as the address.
        openSheet();
        sheet = h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s);
        sheet->findChild<QLineEdit*>(u"liveInviteEmail"_s)->setText(u"   "_s);
        sheet->findChild<QPushButton*>(u"liveInviteSubmit"_s)->click();
        QVERIFY(KitModalSheet::of(sheet));
        const int adds = h.requests("POST", u"/api/meetings/{id}/participants"_s);
        QLineEdit* email = sheet->findChild<QLineEdit*>(u"liveInviteEmail"_s);
        email->setText(u" nour@partner.example "_s);
        QTest::keyClick(email, Qt::Key_Return);
        QTRY_VERIFY(h.toasts.contains(u"Invited nour@partner.example"_s));
        QCOMPARE(h.requests("POST", u"/api/meetings/{id}/participants"_s), adds + 1);

        // Sara again in capitals: sent, reloaded, but listed once.
        const int reloads = h.requests("GET", u"/api/meetings/{id}/participants-min"_s);
        waitTask(h.c().inviteParticipant(u"SARA@northwind.example"_s, u"Sara Odeh"_s));
        QTRY_COMPARE(h.requests("GET", u"/api/meetings/{id}/participants-min"_s), reloads + 1);
        QCOMPARE(h.rowNames(u"liveRosterInvited"_s).count(u"Sara Odeh"_s), 1);

        // A refusal keeps the list and says why.
        h.member.server.routeJson("POST", u"/api/meetings/{id}/participants"_s,
                                  QJsonObject{{u"message"_s, u"The meeting is full."_s}}, 409);
        const qsizetype invited = h.c().state().invited.size();
        waitTask(h.c().inviteParticipant(u"late@partner.example"_s, {}));
        QVERIFY(h.toasts.contains(u"Could not invite: The meeting is full."_s));
        QCOMPARE(h.c().state().invited.size(), invited);

        // A member who is not host gets neither invite button.
        h.meeting().members[0].organizer = false;
        h.refresh();
        QTRY_VERIFY(!h.button(u"liveInviteParticipant"_s));
        QVERIFY(!h.button(u"liveInviteGuest"_s));
    }

    // Own devices: the banner when another device is in control, and the sheet's buttons.
    void devicesSheetAndBanner()
    {
        PeopleHarness h(false);
        h.meeting().devices.insert(kAmira, QJsonArray{device(u"s-this"_s, u"Board laptop"_s, true, false),
                                                      device(u"s-tab"_s, u"Board tablet"_s, false, true)});
        h.open();
        auto* banner = h.screen->findChild<QWidget*>(u"liveMultiDeviceBanner"_s);
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(banner->findChild<KitText*>()->text().contains(u"(Board tablet)"_s));
        QVERIFY(banner->findChild<QPushButton*>(u"liveBannerTakeControl"_s)->isEnabled());
        // Document full screen leaves the banner out until it ends.
        h.c().toggleDocFullscreen();
        QVERIFY(!banner->isVisible());
        h.c().toggleDocFullscreen();
        QVERIFY(banner->isVisible());

        h.cockpit().runMenu(u"devices"_s);
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s));
        QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s);
        const QList<QWidget*> rows = sheet->findChildren<QWidget*>(u"liveDeviceRow"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->findChild<KitText*>(u"liveDeviceSubtitle"_s)->text(), u"This device"_s);
        QCOMPARE(rows.at(1)->findChild<KitText*>(u"liveDeviceSubtitle"_s)->text(), u"In control"_s);
        QCOMPARE(rows.at(0)->findChild<QPushButton*>(u"liveDeviceControl"_s)->text(), u"Take control here"_s);
        QVERIFY(!rows.at(1)->findChild<QPushButton*>(u"liveDeviceControl"_s));
        // Taking control here asks for the role with this session and claims it.
        QTest::mouseClick(rows.at(0)->findChild<QPushButton*>(u"liveDeviceControl"_s), Qt::LeftButton);
        QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s));
        QTRY_VERIFY(h.toasts.contains(u"You have control"_s));
        QCOMPARE(h.meeting().controllerEmail, kAmira);
        QVERIFY(h.c().state().presenting);

        // This device in control: no banner; "Give control" on the other, and it is nameless.
        h.meeting().devices.insert(kAmira, QJsonArray{device(u"s-this"_s, u"Board laptop"_s, true, true),
                                                      device(u"s-tab"_s, QString(), false, false)});
        h.refresh();
        QTRY_VERIFY(!banner->isVisible());
        h.cockpit().runMenu(u"devices"_s);
        QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s));
        sheet = h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s);
        QList<QPushButton*> moves = sheet->findChildren<QPushButton*>(u"liveDeviceControl"_s);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first()->text(), u"Give control"_s);
        QCOMPARE(sheet->findChildren<QWidget*>(u"liveDeviceRow"_s).at(1)->accessibleName(), u"Device"_s);
        // Giving it to the other device names that device's session; the server refuses it here, which
        // reaches the user as its message.
        const int assigns = h.requests("POST", u"/api/live-workspace/{id}/assign-presenter"_s);
        QTest::mouseClick(moves.first(), Qt::LeftButton);
        QTRY_VERIFY(h.toasts.contains(u"That participant is not in the meeting."_s));
        const QList<RecordedRequest> sent =
            h.member.server.requests("POST", u"/api/live-workspace/{id}/assign-presenter"_s);
        QCOMPARE(sent.size(), assigns + 1);
        QCOMPARE(sent.last().json().toObject().value(u"participantSessionId"_s).toString(), u"s-tab"_s);
        QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s));

        // The other device in control without a name.
        h.meeting().devices.insert(kAmira, QJsonArray{device(u"s-this"_s, u"Board laptop"_s, true, false),
                                                      device(u"s-tab"_s, QString(), false, true)});
        h.refresh();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->findChild<KitText*>()->text(),
                 u"You are controlling this meeting from another device."_s);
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
        const auto shoot = [&look](QWidget* w, const QString& name) {
            QTest::qWait(50);
            QVERIFY2(expectAccessible(w), qPrintable(name));
            QVERIFY(w->grab().save(screenshotPath(u"live_people_"_s + name + u'_' + look)));
        };
        {
            PeopleHarness h;
            h.meeting().devices.insert(kAmira,
                                       QJsonArray{device(u"s-this"_s, u"Board laptop"_s, true, false),
                                                  device(u"s-tab"_s, u"Board tablet"_s, false, true)});
            h.open();
            h.openRoster();
            QTRY_VERIFY(h.joinedRow(u"Omar Saleh"_s) &&
                        h.joinedRow(u"Omar Saleh"_s)->findChild<QWidget*>(u"liveBoardTag"_s));
            shoot(h.screen, u"participants"_s);
            QCOMPARE(h.joinedRow(u"Omar Saleh"_s)->findChild<KitText*>(u"liveRosterRole"_s)->text(),
                     arabic ? u"رئيس"_s : u"Chair"_s);
            QTest::mouseClick(h.button(u"liveInviteParticipant"_s), Qt::LeftButton);
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s));
            QWidget* sheet = h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s);
            QTRY_VERIFY(!sheet->findChildren<QPushButton*>(u"liveInviteUser"_s).isEmpty());
            shoot(h.screen->window(), u"invite_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
            QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveInviteSheet"_s));
            QTest::mouseClick(h.button(u"liveReactButton"_s), Qt::LeftButton);
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveReactionSheet"_s));
            sheet = h.screen->window()->findChild<QWidget*>(u"liveReactionSheet"_s);
            QTRY_VERIFY(sheet->isVisible());
            shoot(h.screen->window(), u"reaction_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
            QTRY_VERIFY(!h.screen->window()->findChild<QWidget*>(u"liveReactionSheet"_s));
            h.c().toggleRoster();
            shoot(h.screen, u"device_banner"_s);
            h.cockpit().runMenu(u"devices"_s);
            QTRY_VERIFY(h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s));
            sheet = h.screen->window()->findChild<QWidget*>(u"liveDevicesSheet"_s);
            QTRY_VERIFY(sheet->isVisible());
            shoot(h.screen->window(), u"devices_sheet"_s);
            KitModalSheet::of(sheet)->dismiss();
        }
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::LivePeopleTest)
#include "tst_live_people.moc"
