/*
 * Checks the voice commands of a live meeting, from word matching up to whole spoken
 * conversations, against a fake meeting server. VoiceHarness opens the real workspace screen over
 * that server and offers two ways in: say and hear hand an utterance straight to a
 * MeetingConvoBrain, while startConversation and speak go through the assistant's button, its
 * sheet and the rig's speech. Tests then compare the reply, the brain's open slot, the requests
 * sent and the server's meeting. The harness switches must be set before open, and a change made
 * on the server side is seen by the workspace after refresh.
 */
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_modal_sheet.h"
#include "features/assistant/ui/conversation_sheet.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_cockpit.h"
#include "features/live_workspace/ui/live_voice_assistant.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/live_workspace/voice/meeting_voice.h"
#include "features/media/audio_meeting_service.h"
#include "features/media/live_media_controller.h"
#include "features/media/media_providers.h"
#include "features/reviewpack/ui/reviewpack_screens.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include "org_server/audio_room.h"
#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "org_server/livekit_token.h"
#include "support/accessibility_check.h"
#include "support/conversation_rig.h"
#include "support/drain_live_pages.h"
#include "support/fake_media_rooms.h"
#include "support/fake_web_rtc.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/refresh_live_snapshot.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using namespace testing;

namespace {

const QString kVoiceMeeting = u"live-voice"_s;
const QString kAmira = u"amira@northwind.example"_s;
const QString kOmar = u"omar@northwind.example"_s;
const QString kLayla = u"layla@northwind.example"_s;
const QString kDaniel = u"daniel.okafor@northwind.example"_s;
// A route pattern: {id} matches the meeting in the path. Ending a meeting posts here, so a count
// of 0 means that nobody ended it.
const QString kState = u"/api/live-workspace/{id}/state"_s;

QJsonObject voiceAgendaItem(const QString& id, int order, const QString& title)
{
    // The order counts from one, while the server addresses an item by an index from zero, so
    // order 2 is index 1.
    return {{u"id"_s, id}, {u"orderNo"_s, order}, {u"title"_s, title}, {u"estimatedDurationMinutes"_s, 10}};
}

QJsonObject dirUser(const QString& name, const QString& email)
{
    return {{u"fullName"_s, name}, {u"email"_s, email}};
}

QString slotName(ConvoSlot slot)
{
    // Indexed by the enum's value, so the names must stand in ConvoSlot's order and a new slot
    // needs its name at the same position. Names make a failed comparison readable where a number
    // would not.
    static const QStringList names = {u"none"_s,         u"inviteName"_s, u"inviteConfirm"_s,
                                      u"inviteSelect"_s, u"endChoice"_s,  u"leaveConfirm"_s,
                                      u"decisionText"_s, u"chatMessage"_s};
    return names.at(int(slot));
}

QString exitName(const std::any& result)
{
    // The pointer form of any_cast gives null instead of throwing, both for an empty result and
    // for another type. The next lines tell these apart: "-" for no result, "other" for a foreign
    // one.
    const MeetingExit* exit = std::any_cast<MeetingExit>(&result);
    if (!exit)
        return result.has_value() ? u"other"_s : u"-"_s;
    // Follows MeetingExit's order, as the value is used as the index.
    static const QStringList names = {u"endForAll"_s, u"handOff"_s, u"leaveKeepLive"_s, u"leaveSimple"_s};
    return names.at(int(*exit));
}

} // namespace

// Amira's live workspace over the fake live meetings: a started meeting with three agenda items, none
// current; Omar and Layla in the room; a directory of active users. Amira hosts unless told otherwise.
struct VoiceHarness : PageWindow {
    ConversationRig rig;
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    // Built on member's server, so it must stay declared after member; destruction then runs the
    // other way round and the server outlives it.
    FakeLiveMeetings live{member.server};
    ManualClock clock;
    // Turns null when closing the pages deletes the screen, so the destructor can test it even if
    // open() was never reached.
    QPointer<LiveWorkspaceScreen> screen;
    std::shared_ptr<MeetingConvoBrain> brain;
    QStringList toasts;
    // Set by the callback handed to the controller in open(), which is how a test sees that the
    // workspace was left.
    bool exited = false;
    // The audio-only mesh, when a test joins it.
    bool withAudio = false;
    // The preference files lie here, so that nothing a test stores reaches the next one.
    QTemporaryDir audioDir;
    // One fake engine serves both the mesh and the media controller.
    std::shared_ptr<FakeWebRtc> engine = std::make_shared<FakeWebRtc>();
    // A media-room controller over fake rooms, when a test asks for one: the meeting day has a media
    // room when `roomToken`, else the server answers that video is off (the room is unavailable).
    bool withMedia = false;
    // Read in open(), as are withAudio and withMedia, so setting one later has no effect.
    bool roomToken = true;
    std::shared_ptr<FakeMediaRooms> rooms = std::make_shared<FakeMediaRooms>();

    explicit VoiceHarness(bool organizer = true)
    {
        // A local static is initialized once per process, so the screens are registered a single
        // time however many harnesses the tests build.
        static const bool registered = [] {
            registerReviewpackScreens(screenRegistry());
            return true;
        }();
        Q_UNUSED(registered);
        FakeLiveMeeting m;
        m.id = kVoiceMeeting;
        m.title = u"Audit & Risk Committee"_s;
        m.sessionDayId = u"day-1"_s;
        // The flag makes the user of this workspace the host. Without it the meeting has no
        // organizer at all, which the tests of refusals rely on.
        m.members = {FakeLiveMember{.email = kAmira, .name = u"Amira Haddad"_s, .organizer = organizer},
                     FakeLiveMember{.email = kOmar, .name = u"Omar Saleh"_s, .role = u"Chair"_s},
                     FakeLiveMember{.email = kLayla, .name = u"Layla Nasser"_s}};
        // The user is not in the room yet; opening the screen is what joins it.
        m.joined = {kOmar, kLayla};
        m.agendaItems = {voiceAgendaItem(u"a1"_s, 1, u"Opening"_s),
                         voiceAgendaItem(u"a2"_s, 2, u"Budget 2027"_s),
                         voiceAgendaItem(u"a3"_s, 3, u"Any other business"_s)};
        live.add(m);
        live.servePack();
        live.routePeople();
        // One first name occurs once and another twice, so an invitation can end in a yes-or-no
        // question or in a numbered choice.
        live.activeUsers = {dirUser(u"Daniel Okafor"_s, kDaniel),
                            dirUser(u"Sara Odeh"_s, u"sara.odeh@northwind.example"_s),
                            dirUser(u"Sara Khan"_s, u"sara.khan@northwind.example"_s)};
        member.server.routeJson("GET", u"/api/desktop/resolutions"_s,
                                QJsonObject{{u"items"_s, QJsonArray()}});
    }
    ~VoiceHarness()
    {
        // The brain works on the actions of the page's assistant, so it is let go before the page.
        brain.reset();
        // The mesh is left as the page's own leave does before the page goes.
        if (screen && screen->controller()->state().audio) {
            // Guarded because the service may be deleted while it leaves; the wait below takes a
            // null pointer as having left.
            QPointer<AudioMeetingService> mesh = screen->controller()->state().audio;
            spawn(mesh->leave());
            // Bounded to five seconds, and the result is dropped on purpose: teardown has to go on
            // even if the mesh does not leave in time.
            const bool left = QTest::qWaitFor([&mesh] { return !mesh || !mesh->joined(); }, 5000);
            Q_UNUSED(left);
        }
        // The pages close first, then what they left running is drained. Server and clock are
        // members and therefore still exist while that happens.
        closePages();
        drainLivePages(member.server, clock);
    }

    void open(QSize size = {900, 760})
    {
        LiveWorkspaceServices services;
        // The workspace's timers hang on this manual clock, which no test in this file advances.
        // That is why new snapshots are asked for through refresh().
        services.clock = &clock;
        if (withAudio) {
            AudioRoomHandler::install(member.server.hub(QString::fromLatin1(AudioRoomHandler::kPath)));
            // Runs later, when the controller wants its mesh, and reads the harness through this.
            // The harness must outlive the page, which its destructor ensures by closing the
            // pages.
            services.makeAudio = [this](const QString& apiBase, LiveWorkspaceServices::TokenReader readToken,
                                        QObject* parent) {
                AudioMeetingService::Platform platform;
                platform.engine = engine;
                platform.preferences = std::make_shared<PreferenceStore>(audioDir.filePath(u"mesh.ini"_s));
                // The parent passed in owns the mesh, as usual with Qt objects, so the harness
                // keeps no pointer of its own.
                auto* mesh = new AudioMeetingService(apiBase, std::move(readToken), platform, parent);
                mesh->setLocalAddresses({u"127.0.0.1"_s});
                return mesh;
            };
        }
        if (withMedia) {
            const QJsonObject token =
                roomToken ? mediaTokenAnswer(u"wss://media.northwind.example"_s, {.apiKey = u"key"_s,
                                                                                  .apiSecret = u"secret"_s,
                                                                                  .identity = u"amira"_s,
                                                                                  .name = u"Amira Haddad"_s,
                                                                                  .room = u"board"_s})
                          : QJsonObject{{u"videoEnabled"_s, false}};
            // Routed before the screen is pushed, because the workspace asks for the media room's
            // answer on opening.
            member.server.routeJson("GET", u"/api/meetings/{id}/video/token"_s, token);
            services.makeMedia = [this](const QString& meetingId, QObject* parent) {
                LiveMediaController::Platform platform;
                // Shared with the harness, so a test can count the rooms that were opened and make
                // one refuse the microphone.
                platform.rooms = rooms;
                platform.engine = engine;
                platform.permissions = std::make_shared<FakePermissions>();
                platform.preferences = std::make_shared<PreferenceStore>(audioDir.filePath(u"media.ini"_s));
                return new LiveMediaController(meetingId, member.scope->read(videoMeetingRepositoryProvider),
                                               {}, platform, parent);
            };
        }
        LiveWorkspaceController::Args args{kVoiceMeeting, u"Audit & Risk Committee"_s, u"Omar Saleh"_s,
                                           [this] { exited = true; }};
        screen = push(new LiveWorkspaceScreen(*member.scope, args, services));
        // The screen is the context object, so the connection ends with the page.
        QObject::connect(screen->controller(), &LiveWorkspaceController::toastRequested, screen,
                         [this](const QString& text) { toasts.append(text); });
        showWindow(size);
        // First the user has joined the meeting's group, then a snapshot is in and no refresh is
        // running. Tests count requests from here on, so opening must have come to rest.
        QTRY_VERIFY(!live.groupOf(kVoiceMeeting).isEmpty());
        QTRY_VERIFY(c().state().snapshot && !c().state().refreshing);
        // The media room's answer is in: before it the workspace takes the room for available.
        if (withMedia)
            QTRY_VERIFY(c().state().mediaProbed && c().state().media && c().state().media->probed());
        // say() and hear() talk to this brain with no sheet or speech involved;
        // startConversation() takes the way of the assistant's button instead. It is built last
        // because actions() needs the opened cockpit.
        brain = std::make_shared<MeetingConvoBrain>(actions(), false);
    }
    LiveMediaController* media() { return c().state().media; }
    LiveWorkspaceController& c() { return *screen->controller(); }
    LiveVoiceAssistant& assistant() { return *screen->cockpit()->assistant(); }
    MeetingVoiceActions* actions() { return assistant().actions(); }
    // The server's side of the meeting, as a reference. A test that edits it after opening has to
    // call refresh() before the workspace can react to the change.
    FakeLiveMeeting& meeting() { return *live.meeting(kVoiceMeeting); }
    int requests(const QByteArray& method, const QString& pattern) const
    {
        return int(member.server.requests(method, pattern).size());
    }
    // One utterance handed to the brain as the sheet would; the reply. The snapshot is then read afresh,
    // as the next poll would, so that the next utterance meets the meeting as the server has it.
    ConvoReply hear(const QString& text, bool arabic = false)
    {
        ConvoReply reply = waitTask(brain->handle(text, arabic));
        // A closed workspace takes in no more snapshots, so the check inside refresh() would fail
        // there. Skipping it lets a test talk to the brain after dispose().
        if (!c().disposed())
            refresh();
        return reply;
    }
    QString say(const QString& text, bool arabic = false) { return hear(text, arabic).text; }
    // A snapshot asked for after the server's change, and taken in.
    void refresh()
    {
        const int before = c().state().refreshCount;
        // A failed check marks the test as failed but returns from this helper alone; the calling
        // test runs on to its next check.
        QVERIFY(refreshLiveSnapshot(c()));
        QVERIFY(c().state().refreshCount > before);
    }

    // --- a spoken conversation through the assistant's button ---------------------------------------------
    bool asked = false;
    ConversationSheet* startConversation()
    {
        // Reset because one harness may hold several conversations, and a leftover true would end
        // the next wait at once.
        asked = false;
        assistant().setPlatform(rig.platform());
        // The harness is a parameter and not a capture: a parameter is kept in the coroutine's
        // frame, while the closure is a temporary that is gone after this statement, long before
        // ask() returns.
        spawn([](VoiceHarness* h) -> QCoro::Task<> {
            co_await h->assistant().ask();
            h->asked = true;
        }(this));
        // Looked up without waiting, as ask() runs up to its first suspension inside spawn. The
        // last sheet is taken because an earlier conversation's sheet may still be a child of the
        // window.
        const QList<ConversationSheet*> sheets = window.findChildren<ConversationSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.constLast();
    }
    void speak(ConversationSheet* sheet, const QString& text)
    {
        // Speaking before the sheet listens would be lost, so the phase is awaited. The text to be
        // recognized is set before the rig makes the sound.
        QTRY_COMPARE(sheet->state().phase(), ConversationSheetState::Phase::listening);
        rig.routes->answerText(text);
        rig.speak();
    }
    // Lets the closing reply be spoken to its end.
    void finishSpeaking()
    {
        // Gives up without failing after 200 rounds, about a second of real waiting. Callers
        // therefore check asked themselves afterwards.
        for (int i = 0; i < 200 && !asked; ++i) {
            rig.tick(5);
            QTest::qWait(5);
        }
    }
    // Speaks on until `done` holds (the closing reply is spoken to its end first).
    void tickUntil(const std::function<bool()>& done)
    {
        // Ticks drive the rig's speech, and the real wait lets queued events and network answers
        // through. The limit is 400 rounds, about two seconds.
        for (int i = 0; i < 400 && !done(); ++i) {
            rig.tick(5);
            QTest::qWait(5);
        }
        // Evaluated once more, so running out of rounds fails the test.
        QVERIFY(done());
    }
    // Null while no such button exists, which is what the tickUntil conditions use to see a dialog
    // come up.
    QPushButton* windowButton(const QString& name) const { return window.findChild<QPushButton*>(name); }
};

class MeetingVoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Language and theme hold for the whole process. Qt Test runs this after a failed test
        // too, so a screenshot row that stops half way does not leave Arabic or dark to the next
        // test.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    // --- words ------------------------------------------------------------------------------------------

    void wordMatching_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("said");
        const QStringList end = {u"end"_s, u"everyone"_s};
        // Neither the capital nor the full stop gets in the way of the match.
        QTest::newRow("whole word") << u"End it now."_s << end << true;
        // "attend" contains "end", so a plain substring search would end a meeting here.
        QTest::newRow("inside attend") << u"I will attend"_s << end << false;
        QTest::newRow("inside send") << u"send it"_s << end << false;
        // Two words stand between the negation and "end", and it still applies.
        QTest::newRow("negated within reach") << u"I don't want to end it"_s << end << false;
        QTest::newRow("do not") << u"do not end"_s << end << false;
        // Three words stand between "don't" and "end" here, against two in the negated row above,
        // and the match counts again.
        QTest::newRow("beyond the negation's reach") << u"no I don't think so, just end it"_s << end << true;
        QTest::newRow("two-word phrase") << u"for every one please"_s << QStringList{u"every one"_s} << true;
        QTest::newRow("don't leave") << u"don't leave"_s << QStringList{u"leave"_s} << false;
        QTest::newRow("ok not inside bookkeeping") << u"bookkeeping"_s << QStringList{u"ok"_s} << false;
        // The short word opens the longer one, yet it has to stand alone to count; the next row
        // has it alone.
        QTest::newRow("short Arabic word whole") << u"ايش"_s << QStringList{u"اي"_s} << false;
        QTest::newRow("short Arabic word alone") << u"اي نعم"_s << QStringList{u"اي"_s} << true;
        // Longer Arabic stems may match inside a word, since endings are attached to them. The
        // hamza on the first letter is folded away too.
        QTest::newRow("long Arabic stem inside a word")
            << u"أنهيه للجميع"_s << QStringList{u"انهي"_s} << true;
        // The negation works across the word in between, as in the English rows.
        QTest::newRow("Arabic negation") << u"ما ابي انهيه"_s << QStringList{u"انهي"_s} << false;
        QTest::newRow("mo negation") << u"مو غادر"_s << QStringList{u"غادر"_s} << false;
    }
    void wordMatching()
    {
        QFETCH(QString, utterance);
        QFETCH(QStringList, words);
        QFETCH(bool, said);
        QCOMPARE(meeting_voice::saidAny(utterance, words), said);
    }

    void matchDirectory_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QList<ActionAssignee>>("directory");
        QTest::addColumn<QStringList>("emails");
        const QList<ActionAssignee> six = {
            {u"Sara One"_s, u"s1@x.example"_s},   {u"Sara Two"_s, u"s2@x.example"_s},
            {u"Sara Three"_s, u"s3@x.example"_s}, {u"Sara Four"_s, u"s4@x.example"_s},
            {u"Sara Five"_s, u"s5@x.example"_s},  {u"Sara Six"_s, u"s6@x.example"_s}};
        // All six score the same, so the directory's order decides, and the list stops at five:
        // the sixth is dropped.
        QTest::newRow("six equal offer five")
            << u"sara"_s << six
            << QStringList{u"s1@x.example"_s, u"s2@x.example"_s, u"s3@x.example"_s, u"s4@x.example"_s,
                           u"s5@x.example"_s};
        const QList<ActionAssignee> people = {{u"Daniel Okafor"_s, u"dokafor@x.example"_s},
                                              {u"Dana Lee"_s, u"dana@x.example"_s},
                                              {u"Omar Saleh"_s, u"osaleh@x.example"_s}};
        // The blanks around the name are trimmed before it is compared.
        QTest::newRow("exact name first") << u"  Dana Lee "_s << people << QStringList{u"dana@x.example"_s};
        QTest::newRow("token in a name word") << u"okafor"_s << people << QStringList{u"dokafor@x.example"_s};
        // Both first names begin with "dan", but one of the two addresses contains it as well.
        // That entry scores higher and comes first, although it is second in the directory.
        QTest::newRow("best first") << u"dan"_s << people
                                    << QStringList{u"dana@x.example"_s, u"dokafor@x.example"_s};
        // 40 for the address and 15 for the mailbox.
        QTest::newRow("one word in the mailbox") << u"osal"_s << people << QStringList{u"osaleh@x.example"_s};
        // Only 15: not offered.
        QTest::newRow("two words, one in the mailbox") << u"osal zz"_s << people << QStringList{};
        // One letter is no token, but the whole query still meets the name and address tests.
        QTest::newRow("one letter") << u"o"_s << people
                                    << QStringList{u"dokafor@x.example"_s, u"osaleh@x.example"_s};
        // The spoken name has a hamza that the directory's spelling lacks; folding makes them
        // equal.
        QTest::newRow("Arabic folded")
            << u"أحمد"_s << QList<ActionAssignee>{{u"احمد علي"_s, u"ahmad@x.example"_s}}
            << QStringList{u"ahmad@x.example"_s};
        // A query of blanks finds nobody. Taken as a substring, an empty text would fit each
        // entry.
        QTest::newRow("empty query") << u"  "_s << people << QStringList{};
    }
    void matchDirectory()
    {
        QFETCH(QString, spoken);
        QFETCH(QList<ActionAssignee>, directory);
        QFETCH(QStringList, emails);
        QStringList found;
        for (const ActionAssignee& a : MeetingVoiceActions::matchDirUsers(spoken, directory))
            found << a.email;
        // Lists are compared, so the order of the offers is checked along with their content.
        QCOMPARE(found, emails);
    }

    // --- the brain's follow-up questions ----------------------------------------------------------------

    // A host in a live meeting chooses among three ways out; anything unclear asks again.
    void endChoice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("exit");
        // The slot the brain must be in after the answer: "none" once the question is settled,
        // "endChoice" while it stays open.
        QTest::addColumn<QString>("slot");
        // The answer also contains "leave", so handing over has to be recognized before leaving.
        QTest::newRow("hand over first") << u"hand over and leave"_s << false << u"handOff"_s << u"none"_s;
        // No word for leaving is said; staying live alone is enough.
        QTest::newRow("stay live is leaving")
            << u"I want it to stay live"_s << false << u"leaveKeepLive"_s << u"none"_s;
        QTest::newRow("end for everyone") << u"end it for everyone"_s << false << u"endForAll"_s << u"none"_s;
        // The negation voids "end" and no other choice was named, so the question is put again
        // instead of guessing.
        QTest::newRow("negated end asks again")
            << u"I don't want to end it"_s << false << u"-"_s << u"endChoice"_s;
        QTest::newRow("attend asks again") << u"people still attend"_s << false << u"-"_s << u"endChoice"_s;
        // Cancelling settles the question without an exit: the slot is cleared, but the
        // conversation listens on.
        QTest::newRow("cancel inside a sentence stays")
            << u"cancel that one please"_s << false << u"-"_s << u"none"_s;
        QTest::newRow("Arabic hand over") << u"سلّم العرض وأطلع"_s << true << u"handOff"_s << u"none"_s;
        QTest::newRow("Arabic end for all") << u"أنهيه للجميع"_s << true << u"endForAll"_s << u"none"_s;
        // The negated stem must not end the meeting, just as in the English row.
        QTest::newRow("Arabic negated end") << u"ما ابي انهيه"_s << true << u"-"_s << u"endChoice"_s;
    }
    void endChoice()
    {
        QFETCH(QString, answer);
        QFETCH(bool, arabic);
        QFETCH(QString, exit);
        QFETCH(QString, slot);
        VoiceHarness h;
        h.open();
        const QString asked = h.say(arabic ? u"أنهِ الاجتماع"_s : u"end the meeting"_s, arabic);
        QCOMPARE(
            asked,
            arabic
                ? u"تبي تنهيه للجميع، تطلع وتخلّيه شغّال، ولا تسلّم وتطلع؟"_s
                : u"Do you want to end it for everyone, leave and keep it live, or hand over and leave?"_s);
        // Proves that the question is open before the answer is given; otherwise the answer would
        // be read as a new command.
        QCOMPARE(slotName(h.brain->slot), u"endChoice"_s);
        const ConvoReply reply = h.hear(answer, arabic);
        QCOMPARE(exitName(reply.result), exit);
        // An exit closes the conversation, and without one it goes on, so the two expectations
        // always go together.
        QCOMPARE(reply.keepListening, exit == u"-"_s);
        QCOMPARE(slotName(h.brain->slot), slot);
        // The repeated question is worded as an instruction that lists the three phrases, unlike
        // the first one.
        if (slot == u"endChoice"_s)
            QCOMPARE(reply.text, arabic ? u"قل: أنهِ للجميع، اطلع وخلّه شغّال، ولا سلّم."_s
                                        : u"Say: end for everyone, leave and keep it live, or hand over."_s);
        // Choosing is all the brain does: nothing was ended yet.
        QCOMPARE(h.requests("POST", kState), 0);
    }

    // Someone who cannot host is asked a yes or no; anything without a yes keeps them in.
    void leaveConfirmation()
    {
        // The harness without a host: asking to end the meeting can lead to no more than leaving
        // it.
        VoiceHarness h(false);
        h.open();
        QCOMPARE(h.say(u"end the meeting"_s),
                 u"Only the host can end the meeting. Do you want to leave? Say yes or no."_s);
        QCOMPARE(slotName(h.brain->slot), u"leaveConfirm"_s);
        // The negation keeps "leave" from counting as consent.
        ConvoReply reply = h.hear(u"don't leave"_s);
        QCOMPARE(reply.text, u"Okay, staying. What next?"_s);
        QVERIFY(reply.keepListening);
        QCOMPARE(slotName(h.brain->slot), u"none"_s);
        // The language of the reply follows the flag and not the words: an English command is
        // answered in Arabic here.
        QCOMPARE(h.say(u"leave the meeting"_s, true),
                 u"تبي تغادر الاجتماع؟ قل نعم أو لا — بيظل شغّال وتقدر ترجع."_s);
        reply = h.hear(u"ايوه"_s, true);
        QCOMPARE(reply.text, u"جاري المغادرة."_s);
        // The simple exit, unlike the host's leaveKeepLive: there was no choice to make.
        QCOMPARE(exitName(reply.result), u"leaveSimple"_s);
        QVERIFY(!reply.keepListening);
    }

    // In the chat slot every word is the message, even a command.
    void followUpSlotsTakeTheWords()
    {
        VoiceHarness h;
        h.open();
        // A command without its content opens a slot, and the next utterance fills it.
        QCOMPARE(h.say(u"Send a message"_s), u"What should I send?"_s);
        QCOMPARE(h.say(u"end the meeting"_s), u"Sent: \"end the meeting\"."_s);
        QCOMPARE(h.meeting().chats.size(), 1);
        QCOMPARE(h.meeting().chats.first().value(u"messageText"_s).toString(), u"end the meeting"_s);
        // The slot is used up by one message, so the next utterance is read as a command again.
        QCOMPARE(slotName(h.brain->slot), u"none"_s);

        QCOMPARE(h.say(u"record a decision"_s, true), u"وش القرار؟ قله وأنا أسجّله."_s);
        QCOMPARE(h.say(u"اعتماد الميزانية"_s, true), u"سجّلت القرار: «اعتماد الميزانية»."_s);
        QCOMPARE(h.meeting().decisions.size(), 1);
        // The decision is stored under the words as spoken, without the quotation marks of the
        // reply.
        QCOMPARE(h.meeting().decisions.first().value(u"decisionTitle"_s).toString(), u"اعتماد الميزانية"_s);
    }

    void unknownAndHelp()
    {
        VoiceHarness h;
        h.open();
        // Nothing in these words resembles a command, so the reply points to the help.
        QCOMPARE(h.say(u"qqq zzz"_s), u"I didn't catch a command. Say “what can I say” for options."_s);
        QVERIFY(h.say(u"What can I say"_s).endsWith(u"Say “that’s all” when you’re done."_s));
        // Near enough to a command for a suggestion. Just the frame of the sentence is compared,
        // which leaves the suggested phrase free to change.
        const QString suggestion = h.say(u"agenda please"_s);
        QVERIFY2(suggestion.startsWith(u"I didn't quite get that. Did you mean \""_s) &&
                     suggestion.endsWith(u"\"?"_s),
                 qPrintable(suggestion));
    }

    // --- actions against the meeting --------------------------------------------------------------------

    void agendaByVoice()
    {
        VoiceHarness h;
        h.open();
        // No item is current at the start. Going back from there counts as being on the first item
        // and sends nothing.
        QCOMPARE(h.say(u"previous agenda item"_s), u"You're on the first agenda item."_s);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/agenda-state"_s), 0);
        // Going forward from no item leads to the first one, not to the second.
        QCOMPARE(h.say(u"next agenda item"_s), u"Now on \"Opening\"."_s);
        QCOMPARE(h.meeting().currentAgendaItemId, u"a1"_s);
        QCOMPARE(h.say(u"البند التالي"_s, true), u"انتقلنا إلى «Budget 2027»."_s);
        QCOMPARE(h.say(u"next agenda item"_s), u"Now on \"Any other business\"."_s);
        QCOMPARE(h.say(u"next agenda item"_s), u"You're on the last agenda item."_s);
        // Five commands were given but three requests were sent: the refusals at both ends of the
        // agenda stay local.
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/agenda-state"_s), 3);
    }

    void votesByVoice()
    {
        VoiceHarness h;
        h.open();
        QCOMPARE(h.say(u"I approve"_s), u"There is no vote open right now."_s);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/votes/submit"_s), 0);
        // The subject is what follows "on" without its article, so "the budget proposal" becomes
        // "budget proposal".
        QCOMPARE(h.say(u"Start a vote on the budget proposal"_s),
                 u"Started a vote on \"budget proposal\"."_s);
        QCOMPARE(h.meeting().votes.size(), 1);
        QCOMPARE(h.meeting().votes.first().subject, u"budget proposal"_s);
        QCOMPARE(h.c().state().nextVoteSubject, u"budget proposal"_s);
        // An open vote blocks a second one.
        QCOMPARE(h.say(u"start a vote"_s), u"A vote is already in progress."_s);
        QCOMPARE(h.say(u"I approve"_s), u"Vote recorded: Yes"_s);
        // The server stores its own word for the choice, while the reply says "Yes".
        QCOMPARE(h.meeting().votes.first().ballots.value(kAmira), u"Approve"_s);
        h.refresh();
        // A ballot is not changed by voice: the second choice is answered as already recorded.
        QCOMPARE(h.say(u"أرفض"_s, true), u"صوتك مسجّل أصلاً."_s);
        QCOMPARE(h.say(u"Close voting"_s), u"Vote closed — the result is in."_s);
        QCOMPARE(h.say(u"Close voting"_s), u"There is no vote open to close."_s);
    }

    void failedVoteAndFailedLaunch()
    {
        VoiceHarness h;
        h.open();
        // The vote is put on the server directly, so the workspace has to refresh before it knows
        // of one to answer.
        h.meeting().votes.prepend(FakeLiveVote{.id = u"v-1"_s});
        h.refresh();
        // Replaces the fake's own answer for this route from here on.
        h.member.server.route("POST", u"/api/live-workspace/{id}/votes/submit"_s,
                              [](const RecordedRequest&) { return TestResponse::empty(500); });
        QCOMPARE(h.say(u"I abstain"_s), u"Vote failed. Try again."_s);
        // With the vote closed, the next command gets as far as the launch request instead of
        // hearing that a vote is in progress.
        h.meeting().votes.first().status = u"Closed"_s;
        h.refresh();
        h.member.server.route("POST", u"/api/live-workspace/{id}/votes/launch"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"Voting is not allowed now."_s}}, 400);
        });
        const QString reply = h.say(u"start a vote"_s);
        QVERIFY2(reply.startsWith(u"Could not start the vote: "_s), qPrintable(reply));
        // Cuts the fixed opening off the reply; what remains must be one of the toasts word for
        // word, so voice and message give the same reason.
        QVERIFY(h.toasts.contains(reply.mid(QStringLiteral("Could not start the vote: ").size())));
    }

    // What a member who cannot host hears, before any request is sent.
    void refusalsForMembers_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QString>("reply");
        QTest::newRow("agenda") << u"next agenda item"_s << u"Only the host can move the agenda."_s;
        QTest::newRow("lock") << u"lock the screens"_s << u"Only the host can lock screens."_s;
        QTest::newRow("unlock") << u"Release the screens"_s << u"Only the host can lock screens."_s;
        QTest::newRow("vote") << u"start a vote"_s << u"Only the host can start a vote."_s;
        QTest::newRow("close") << u"close voting"_s << u"Only the host can close a vote."_s;
        QTest::newRow("page") << u"add a blank page"_s << u"Only the host can add pages."_s;
        // A host would be asked for the decision's text here. The member is refused first, which
        // is why the test also checks that no slot was opened.
        QTest::newRow("decision") << u"record a decision"_s << u"Only the host can record a decision."_s;
        QTest::newRow("invite") << u"invite Daniel"_s << u"Only the host can invite people."_s;
        QTest::newRow("next page") << u"next slide"_s << u"Only the presenter can move the document."_s;
        QTest::newRow("stop presenting") << u"stop sharing"_s << u"You're not presenting."_s;
        // The last two rows are not about rights: this harness has joined no audio, so there is no
        // microphone to mute and nothing to record.
        QTest::newRow("mute") << u"mute my mic"_s << u"Join meeting audio first."_s;
        QTest::newRow("record") << u"record the meeting"_s << u"Join meeting audio first to record."_s;
    }
    void refusalsForMembers()
    {
        QFETCH(QString, utterance);
        QFETCH(QString, reply);
        VoiceHarness h(false);
        h.open();
        // Opening the page sends requests of its own, so the check starts counting after them.
        const int before = int(h.member.server.requests().size());
        QCOMPARE(h.say(utterance), reply);
        QCOMPARE(slotName(h.brain->slot), u"none"_s);
        // Reads are allowed because say() itself fetches a new snapshot after the reply. Anything
        // but a GET would mean that the command went out before it was refused.
        for (const RecordedRequest& r : h.member.server.requests().mid(before))
            QVERIFY2(r.method == "GET", qPrintable(r.path));
    }

    // The microphone answers from the mesh's state; recording needs the user's consent. The mesh serves
    // when there is no media-room controller, and when the meeting day has no media room.
    void microphoneAndRecordingOnTheMesh_data()
    {
        QTest::addColumn<bool>("roomController");
        QTest::newRow("no room controller") << false;
        QTest::newRow("no media room that day") << true;
    }
    void microphoneAndRecordingOnTheMesh()
    {
        QFETCH(bool, roomController);
        VoiceHarness h;
        h.withAudio = true;
        h.withMedia = roomController;
        // Without a room controller this is not read; with one, the server answers that video is
        // off.
        h.roomToken = false;
        h.open();
        // The mesh takes over once the room is known to be unavailable, so that answer is awaited
        // before a command is given.
        if (roomController)
            QTRY_COMPARE(h.media()->state(), LiveMediaState::unavailable);
        QVERIFY(h.c().state().audio);
        // The page may have joined by itself, so a join is started here if it has not.
        if (!h.c().state().audio->joined())
            spawn(h.c().joinAudio());
        QTRY_VERIFY(h.c().state().audio->joined() &&
                    h.c().state().audio->state() == AudioConnState::connected);
        QPointer<AudioMeetingService> mesh = h.c().state().audio;
        // The mesh's first state is not assumed. The first command asks for the state it is
        // already in and must change nothing; the second asks for the opposite and must toggle it
        // once.
        const bool startedMuted = mesh->isMuted();
        QCOMPARE(h.say(startedMuted ? u"mute my mic"_s : u"unmute me"_s),
                 startedMuted ? u"You are already muted."_s : u"Your mic is already on."_s);
        QCOMPARE(mesh->isMuted(), startedMuted);
        QCOMPARE(h.say(startedMuted ? u"unmute me"_s : u"mute my mic"_s, true),
                 startedMuted ? u"شغّلت المايك."_s : u"كتمت المايك."_s);
        QCOMPARE(mesh->isMuted(), !startedMuted);

        // The meeting uses no media room: the mesh records, after the consent dialog.
        bool asked = false;
        // The user declines. The reply is then a neutral "Okay." that does not claim a recording,
        // and the mesh does not record.
        h.c().setRecordingConsent([&asked]() -> QCoro::Task<bool> {
            asked = true;
            co_return false;
        });
        QCOMPARE(h.say(u"record the meeting"_s), u"Okay."_s);
        QVERIFY(asked);
        QVERIFY(!mesh->recording());
        QCOMPARE(h.say(u"stop the recording now please"_s), u"It isn't recording."_s);
        // Neither the microphone nor the recording command opened a media room.
        QVERIFY(h.rooms->rooms.isEmpty());
    }

    // In a meeting with a media room the microphone is the room's. Voice joins nothing (a toggle of a
    // room not joined would join it with the microphone on); in the room it answers from the room's
    // state after the toggle.
    void microphoneInTheMediaRoom()
    {
        VoiceHarness h;
        h.withMedia = true;
        h.open();
        QPointer<LiveMediaController> media = h.media();
        // Idle means that the room is available but not joined, unlike the unavailable state of
        // the mesh test.
        QCOMPARE(media->state(), LiveMediaState::idle);
        QCOMPARE(h.say(u"mute my mic"_s), u"Join meeting audio first."_s);
        QCOMPARE(h.say(u"افتح المايك"_s, true), u"لازم تدخل صوت الاجتماع الأول."_s);
        QVERIFY(h.rooms->rooms.isEmpty());
        QCOMPARE(media->state(), LiveMediaState::idle);

        // Joined by the controller and not by voice, since voice has just refused to do so.
        waitTask(media->connect());
        QTRY_COMPARE(media->state(), LiveMediaState::connected);
        QCOMPARE(h.rooms->rooms.size(), 1);
        FakeMediaRoom& room = *h.rooms->rooms.last();
        QVERIFY(!media->micOn());
        // Joining may itself have called the microphone, so the calls up to here are set aside and
        // mid(joined) shows those made by voice.
        const qsizetype joined = room.microphoneCalls.size();
        QCOMPARE(h.say(u"mute me"_s), u"You are already muted."_s);
        // Muting a muted microphone is answered from the state, without a call to the room.
        QCOMPARE(room.microphoneCalls.size(), joined);
        QCOMPARE(h.say(u"unmute my mic"_s), u"Microphone on."_s);
        QCOMPARE(room.microphoneCalls.mid(joined), QList<bool>{true});
        QVERIFY(media->micOn());
        QCOMPARE(h.say(u"شغل المايك"_s, true), u"المايك شغّال أصلاً."_s);
        QCOMPARE(h.say(u"اكتم المايك"_s, true), u"كتمت المايك."_s);
        // Two calls for four commands since joining: the two that asked for the present state sent
        // none.
        QCOMPARE(room.microphoneCalls.mid(joined), (QList<bool>{true, false}));
        QVERIFY(!media->micOn());

        // The room refuses the microphone: nothing changed, and the answer does not claim it did.
        room.failMicrophone = true;
        QCOMPARE(h.say(u"unmute me"_s), u"Okay."_s);
        // The third call was made and failed, so the state stays off although the command was
        // carried through to the room.
        QCOMPARE(room.microphoneCalls.mid(joined), (QList<bool>{true, false, true}));
        QVERIFY(!media->micOn());
        QCOMPARE(h.rooms->rooms.size(), 1);
    }

    // A meeting with a media room records by itself: starting or stopping by voice asks for no consent
    // and leaves the mesh alone, in the room or not.
    void recordingInAMediaRoomMeeting()
    {
        VoiceHarness h;
        h.withMedia = true;
        h.withAudio = true;
        h.open();
        bool asked = false;
        // Consent would be given here, so a recording on the mesh could not fail for want of it:
        // asked staying false shows that the question did not come up.
        h.c().setRecordingConsent([&asked]() -> QCoro::Task<bool> {
            asked = true;
            co_return true;
        });
        const QString automatic = u"This meeting is recorded automatically for the transcript."_s;
        QCOMPARE(h.say(u"start recording"_s), automatic);
        QCOMPARE(h.say(u"وقف التسجيل"_s, true), u"هالاجتماع يُسجّل تلقائياً للمحضر."_s);
        waitTask(h.media()->connect());
        QTRY_COMPARE(h.media()->state(), LiveMediaState::connected);
        // The same answer as before joining, so it depends on the meeting having a room and not on
        // being in it.
        QCOMPARE(h.say(u"record the meeting"_s), automatic);
        QVERIFY(!asked);
        QVERIFY(h.c().state().audio);
        QVERIFY(!h.c().state().audio->recording());
    }

    // Taking control and stopping by voice send what the buttons send and answer in words and in the
    // bottom message; a server's refusal is named in both.
    void takingControlAndStoppingPresenting()
    {
        VoiceHarness h;
        h.open();
        const QString assign = u"/api/live-workspace/{id}/assign-presenter"_s;
        const QString stop = u"/api/live-workspace/{id}/stop-presented-document"_s;
        QCOMPARE(h.say(u"take control"_s), u"You have control now."_s);
        QCOMPARE(h.requests("POST", assign), 1);
        // The presenter is named by session and not by address: the session has to be the one the
        // server gave this user.
        QCOMPARE(h.member.server.lastRequest("POST", assign)
                     .json()
                     .toObject()
                     .value(u"participantSessionId"_s)
                     .toString(),
                 h.meeting().sessionOf(kAmira));
        QCOMPARE(h.meeting().controllerEmail, kAmira);
        QVERIFY(h.c().state().presenting);
        QVERIFY(h.toasts.contains(u"You have control"_s));
        QCOMPARE(h.say(u"استلم العرض"_s, true), u"أنت تعرض أصلاً."_s);
        // Still one request: taking control while presenting is answered from the workspace's
        // state.
        QCOMPARE(h.requests("POST", assign), 1);

        QCOMPARE(h.say(u"stop presenting"_s), u"Stopped presenting."_s);
        QCOMPARE(h.requests("POST", stop), 1);
        QVERIFY(h.meeting().controllerEmail.isEmpty());
        QVERIFY(!h.c().state().presenting);
        QVERIFY(h.toasts.contains(u"Stopped presenting"_s));
        QCOMPARE(h.say(u"stop sharing"_s, true), u"أنت ما تعرض."_s);
        QCOMPARE(h.requests("POST", stop), 1);

        // From here the server refuses. Its message must turn up behind the spoken opening and, on
        // its own, as a toast.
        h.member.server.route("POST", assign, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"Another device presents."_s}}, 400);
        });
        QCOMPARE(h.say(u"استلم العرض"_s, true), u"ما قدرت أستلم العرض: Another device presents."_s);
        QVERIFY(h.toasts.contains(u"Another device presents."_s));
        QVERIFY(!h.c().state().presenting);

        // Presenting from another start (the server names this user's session as the controller).
        h.meeting().controllerEmail = kAmira;
        // Makes the workspace a presenter again without the assign route, which now refuses.
        h.refresh();
        h.member.server.route("POST", stop, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"The pack is being replaced."_s}}, 400);
        });
        QCOMPARE(h.say(u"stop presenting"_s), u"Could not stop presenting: The pack is being replaced."_s);
        QVERIFY(h.toasts.contains(u"The pack is being replaced."_s));
        // The refused stop changed nothing on the server.
        QCOMPARE(h.meeting().controllerEmail, kAmira);
    }

    // A member who controls the document may stop presenting; one without the right may not take it.
    void presentingAsAMember()
    {
        VoiceHarness h(false);
        h.open();
        QCOMPARE(h.say(u"take control"_s), u"You don't have presenter rights."_s);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/assign-presenter"_s), 0);
        // Set on the server because voice cannot get the member there: taking control was just
        // refused.
        h.meeting().controllerEmail = kAmira;
        h.refresh();
        QCOMPARE(h.say(u"stop presenting"_s), u"Stopped presenting."_s);
        QVERIFY(h.meeting().controllerEmail.isEmpty());
    }

    // A spoken reaction goes through the hub as the reaction button's does, to the whole room.
    void reactingByVoice()
    {
        // Declared before the harness, and so destroyed after it: the hub's signal writes into
        // this list for as long as the hub lives.
        QList<HubInvocation> calls;
        VoiceHarness h;
        HubServer& hub = h.member.server.hub(u"/hubs/governance-live"_s);
        // Connected before opening, so that a call made during the start would be seen as well.
        QObject::connect(&hub, &HubServer::invocationReceived, &hub, [&calls](const HubInvocation& call) {
            if (call.target == u"BroadcastRoomEvent"_s)
                calls << call;
        });
        h.open();
        QCOMPARE(h.say(u"applause"_s), u"Sent 👏"_s);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().arguments.at(0).toString(), kVoiceMeeting);
        QCOMPARE(calls.first().arguments.at(1).toString(), u"participant.reaction"_s);
        // Emoji and name are each sent under two keys, and a receiver may read either; dropping
        // one would change the message.
        QCOMPARE(calls.first().arguments.at(2).toObject(),
                 (QJsonObject{{u"emoji"_s, u"👏"_s},
                              {u"reaction"_s, u"👏"_s},
                              {u"participantSessionId"_s, h.meeting().sessionOf(kAmira)},
                              {u"displayName"_s, u"Amira Haddad"_s},
                              {u"participantName"_s, u"Amira Haddad"_s}}));
        QCOMPARE(h.say(u"ارسل تفاعل قلب"_s, true), u"أرسلت ❤️"_s);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().arguments.at(2).toObject().value(u"emoji"_s).toString(), u"❤️"_s);

        // A throwing handler makes the hub call fail, which the brain turns into words instead of
        // an exception.
        hub.onInvoke(u"BroadcastRoomEvent"_s, [](const QJsonArray&, const QString&) -> QJsonValue {
            throw std::runtime_error("The room is closed.");
        });
        // No emoji is named, and a reaction is still attempted.
        QCOMPARE(h.say(u"send a reaction"_s), u"Couldn't send the reaction."_s);
        // The hub reports a call even if its handler fails, so the third one is counted.
        QCOMPARE(calls.size(), 3);
    }

    // With reactions switched off nothing is sent.
    void reactionsSwitchedOff()
    {
        VoiceHarness h;
        // Routed before opening, so the page finds reactions switched off from its first read of
        // the settings.
        h.member.server.routeJson(
            "GET", u"/api/general-settings"_s,
            QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"live.reactions"_s, false}}}});
        h.open();
        // The setting arrives some time after the page is shown. A command given earlier could
        // still meet reactions as switched on.
        QTRY_VERIFY(!h.member.scope->read(mobileFeatureProvider(u"live.reactions"_s)));
        QCOMPARE(h.say(u"applause"_s), u"Reactions are turned off for this meeting."_s);
        QCOMPARE(h.say(u"صفق"_s, true), u"التفاعلات مقفلة بهالاجتماع."_s);
    }

    void lockHandAndChat()
    {
        VoiceHarness h;
        h.open();
        QCOMPARE(h.say(u"lock the screens"_s), u"Screens locked."_s);
        QVERIFY(h.meeting().screensLocked);
        // Checked on both sides: the server holds the lock, and the workspace has taken it in.
        QVERIFY(h.c().state().screensLocked);
        // A second lock is answered from the state, in the language of this utterance.
        QCOMPARE(h.say(u"اقفل الشاشات"_s, true), u"الشاشات مقفلة أصلاً."_s);
        QCOMPARE(h.say(u"Release the screens"_s), u"Screens unlocked."_s);

        QCOMPARE(h.say(u"raise my hand"_s), u"Hand raised."_s);
        QVERIFY(h.meeting().raisedHands.contains(kAmira));
        // Another wording for raising a hand, so it meets the hand that is already up.
        QCOMPARE(h.say(u"I have a question"_s), u"Your hand is already raised."_s);
        QCOMPARE(h.say(u"put my hand down"_s), u"Hand lowered."_s);
        QVERIFY(!h.meeting().raisedHands.contains(kAmira));

        QCOMPARE(h.say(u"open the chat"_s), u"Opened the chat."_s);
        QVERIFY(h.c().state().chatOpen);
    }

    void readingTheChat()
    {
        VoiceHarness h;
        h.open();
        QCOMPARE(h.say(u"Any new messages?"_s), u"There are no messages yet."_s);
        // Builds a message as the server stores it. The sending minute comes from the id, so "3"
        // is sent at minute 03 and the ids give the order; the zero in front is fixed, so ids must
        // have one digit.
        auto chat = [](const QString& id, const QString& by, const QString& name, const QString& text,
                       const QString& kind) {
            return QJsonObject{{u"id"_s, id},
                               {u"createdBy"_s, by},
                               {u"createdByName"_s, name},
                               {u"messageText"_s, text},
                               {u"messageKind"_s, kind},
                               {u"voiceUrl"_s, kind == u"voice"_s ? u"/clips/c1.m4a"_s : QString()},
                               {u"sentOn"_s, u"2026-12-17T09:0%1:00Z"_s.arg(id)}};
        };
        h.meeting().chats = {chat(u"1"_s, kOmar, u"Omar Saleh"_s, u"First"_s, u"text"_s),
                             chat(u"2"_s, kOmar, u"Omar Saleh"_s, u" Welcome "_s, u"text"_s),
                             chat(u"3"_s, kLayla, u"Layla Nasser"_s, u""_s, u"voice"_s),
                             chat(u"4"_s, kAmira, u"Amira Haddad"_s, u"Thanks"_s, u"text"_s)};
        h.refresh();
        // Polled because the messages may arrive after the snapshot.
        QTRY_COMPARE(h.c().state().chatMessages.size(), 4);
        // The last three of four are read, oldest first, so "First" is left out. The blanks around
        // "Welcome" are trimmed, a clip is described instead of read, and the user's own message
        // is "You".
        QCOMPARE(h.say(u"Any new messages?"_s),
                 u"Recent messages: Omar Saleh: Welcome. Layla Nasser: a voice message. You: Thanks"_s);
        QCOMPARE(h.say(u"اقرأ الرسائل"_s, true),
                 u"آخر الرسائل: Omar Saleh: Welcome. Layla Nasser: رسالة صوتية. أنت: Thanks"_s);
        // A message that names nobody is read as from someone, in the language of the conversation.
        h.meeting().chats.append(chat(u"5"_s, QString(), QString(), u"Hello"_s, u"text"_s));
        h.refresh();
        // A fifth message pushes the second one out of the three that are read.
        QTRY_COMPARE(h.c().state().chatMessages.size(), 5);
        QCOMPARE(h.say(u"اقرأ الرسائل"_s, true),
                 u"آخر الرسائل: Layla Nasser: رسالة صوتية. أنت: Thanks. أحدهم: Hello"_s);
        QCOMPARE(h.say(u"Any new messages?"_s),
                 u"Recent messages: Layla Nasser: a voice message. You: Thanks. Someone: Hello"_s);
    }

    void blankPageOnTheCurrentItem()
    {
        VoiceHarness h;
        h.open();
        // Two steps are needed for the second item, because the first step goes from no item to
        // the first.
        h.say(u"next agenda item"_s);
        h.say(u"next agenda item"_s);
        QCOMPARE(h.say(u"add a blank page"_s), u"Added a blank page to \"Budget 2027\"."_s);
        QCOMPARE(h.meeting().attachments.size(), 1);
        const QJsonObject added = h.meeting().attachments.first();
        // The second agenda item is addressed as index 1, the page named after it.
        QCOMPARE(added.value(u"agendaItemIndex"_s).toInt(), 1);
        QCOMPARE(added.value(u"title"_s).toString(), u"Budget 2027"_s);
        // A title spoken after "called" names the page, while the reply goes on naming the agenda
        // item it was added to.
        QCOMPARE(h.say(u"Add a blank page called budget notes"_s, true),
                 u"أضفت صفحة بيضاء على «Budget 2027»."_s);
        QCOMPARE(h.meeting().attachments.last().value(u"title"_s).toString(), u"budget notes"_s);
    }

    // A page without a title on an item without one is a "Whiteboard".
    void blankPageWithoutTitles()
    {
        VoiceHarness h;
        // Changed before opening, so the first snapshot already has the single item whose title is
        // blanks.
        h.meeting().agendaItems = {voiceAgendaItem(u"a1"_s, 1, u"  "_s)};
        h.open();
        QCOMPARE(h.say(u"add a blank page"_s), u"Added a blank page."_s);
        QCOMPARE(h.meeting().attachments.size(), 1);
        QCOMPARE(h.meeting().attachments.first().value(u"title"_s).toString(), u"Whiteboard"_s);
        // No item was made current, and the page still goes to index 0, the first item.
        QCOMPARE(h.meeting().attachments.first().value(u"agendaItemIndex"_s).toInt(), 0);
    }

    // Asking twice withdraws the request, and the answer says so.
    void askingToPresent()
    {
        VoiceHarness h(false);
        h.open();
        QCOMPARE(h.say(u"I would like to present"_s), u"Done — asked to present."_s);
        QVERIFY(h.meeting().presenterRequests.contains(kAmira));
        // The same wish a second time, in the other language: it is the pending request that turns
        // it into a withdrawal.
        QCOMPARE(h.say(u"أريد العرض"_s, true), u"سحبت طلب العرض."_s);
        QVERIFY(!h.meeting().presenterRequests.contains(kAmira));
        // The withdrawal above leaves no request pending, so this one is sent anew and refused.
        h.member.server.route("POST", u"/LiveMeeting/Presenter/Request"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"Presenting is closed."_s}}, 400);
        });
        const QString failed = h.say(u"I would like to present"_s);
        QVERIFY2(failed.startsWith(u"Could not send the request: "_s), qPrintable(failed));
    }

    // --- inviting -----------------------------------------------------------------------------------------

    void invitingOnePerson()
    {
        VoiceHarness h;
        h.open();
        // One match is still confirmed, with the address read out, since a first name alone could
        // mean someone else.
        QCOMPARE(h.say(u"invite Daniel"_s),
                 u"I found Daniel Okafor (daniel.okafor@northwind.example). Invite them? Say yes or no."_s);
        QCOMPARE(slotName(h.brain->slot), u"inviteConfirm"_s);
        // No plain "yes" is said; "okay" is enough.
        QCOMPARE(h.say(u"okay please go on"_s), u"Invited Daniel Okafor."_s);
        QCOMPARE(h.meeting().invited.last().value(u"email"_s).toString(), kDaniel);
        // Counts entries in the workspace's own list, where the invitation must show up exactly
        // once.
        QCOMPARE(std::count_if(h.c().state().invited.cbegin(), h.c().state().invited.cend(),
                               [](const ParticipantMin& p) { return p.email == kDaniel; }),
                 1);
        // Already invited: the server is asked again, the list gets no second entry.
        h.say(u"invite Daniel"_s);
        QCOMPARE(h.say(u"yes"_s), u"Invited Daniel Okafor."_s);
        // Compared in lower case this time, so a second entry that differs in case alone would be
        // found too.
        QCOMPARE(std::count_if(h.c().state().invited.cbegin(), h.c().state().invited.cend(),
                               [](const ParticipantMin& p) { return p.email.toLower() == kDaniel; }),
                 1);
        // A no asks for someone else; that name is taken as it is said.
        h.say(u"invite Daniel"_s);
        QCOMPARE(h.say(u"no"_s), u"Okay — who should I invite instead?"_s);
        QCOMPARE(slotName(h.brain->slot), u"inviteName"_s);
        QCOMPARE(
            h.say(u"Zed Nobody"_s),
            u"I couldn't find \"Zed Nobody\". Say the full name, or add them from the participants list."_s);
        // The slot stays open after a failed search, so the next utterance is taken as another
        // name.
        QCOMPARE(slotName(h.brain->slot), u"inviteName"_s);
    }

    void invitingOneOfSeveral()
    {
        VoiceHarness h;
        h.open();
        // Two matches are numbered in directory order, and the brain keeps them as choices until
        // one is picked.
        QCOMPARE(h.say(u"invite Sara"_s, true), u"لقيت 2 أشخاص: 1: Sara Odeh، 2: Sara Khan. قل الرقم."_s);
        QCOMPARE(slotName(h.brain->slot), u"inviteSelect"_s);
        QCOMPARE(h.say(u"3"_s), u"Say the number, 1 to 2."_s);
        // A number out of range keeps the choices, so the user can answer again without repeating
        // the name.
        QCOMPARE(h.brain->choices.size(), 2);
        QCOMPARE(h.say(u"the second one"_s), u"Invited Sara Khan."_s);
        QCOMPARE(h.meeting().invited.last().value(u"email"_s).toString(), u"sara.khan@northwind.example"_s);
        // A picked choice clears the list, so a later number cannot invite from it.
        QVERIFY(h.brain->choices.isEmpty());
    }

    void directoryUnreachable()
    {
        VoiceHarness h;
        h.open();
        // Replaced after opening, so just the search for the spoken name meets the failure.
        h.member.server.route("GET", u"/api/users/active"_s,
                              [](const RecordedRequest&) { return TestResponse::empty(500); });
        QCOMPARE(h.say(u"invite Daniel"_s), u"I couldn't reach the directory. Try again."_s);
        // Unlike a name that is not found, an unreachable directory closes the question: the user
        // has to give the command again.
        QCOMPARE(slotName(h.brain->slot), u"none"_s);
    }

    // --- the conversation and its exits -------------------------------------------------------------------

    // A closed workspace ends the conversation without carrying anything out.
    void closedWorkspaceEndsTheConversation()
    {
        VoiceHarness h;
        h.open();
        h.c().dispose();
        // hear() skips its refresh for a closed workspace. An empty text, no further listening and
        // no result together leave the sheet nothing to speak or carry out.
        const ConvoReply reply = h.hear(u"next agenda item"_s);
        QVERIFY(reply.text.isEmpty());
        QVERIFY(!reply.keepListening);
        QVERIFY(!reply.result.has_value());
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/agenda-state"_s), 0);
    }

    // Ending for everyone by voice still asks in the menu's dialog; Cancel keeps the meeting.
    void endForAllAsksFirst()
    {
        VoiceHarness h;
        h.open();
        ConversationSheet* sheet = h.startConversation();
        QVERIFY(sheet);
        h.speak(sheet, u"end the meeting"_s);
        h.speak(sheet, u"end it for everyone"_s);
        // The dialog comes after the closing reply has been spoken, so the rig must go on ticking
        // until its button exists.
        h.tickUntil([&h] { return h.windowButton(u"liveEndCancel"_s) != nullptr; });
        QCOMPARE(h.requests("POST", kState), 0);
        QTest::mouseClick(h.windowButton(u"liveEndCancel"_s), Qt::LeftButton);
        // ask() returns once the dialog is answered, so this marks the end of the whole exit and
        // not just of the talking.
        QTRY_VERIFY(h.asked);
        QCOMPARE(h.requests("POST", kState), 0);

        // A second conversation in the same workspace: the cancelled one must have left everything
        // ready for another try.
        sheet = h.startConversation();
        h.speak(sheet, u"end the meeting"_s);
        h.speak(sheet, u"end it for everyone"_s);
        h.tickUntil([&h] { return h.windowButton(u"liveEndConfirm"_s) != nullptr; });
        QTest::mouseClick(h.windowButton(u"liveEndConfirm"_s), Qt::LeftButton);
        QTRY_VERIFY(h.asked);
        QTRY_COMPARE(h.requests("POST", kState), 1);
        QCOMPARE(
            h.member.server.requests("POST", kState).first().json().toObject().value(u"action"_s).toString(),
            u"end"_s);
    }

    void leavingKeepsTheMeetingLive()
    {
        VoiceHarness h;
        h.open();
        ConversationSheet* sheet = h.startConversation();
        h.speak(sheet, u"leave the meeting"_s);
        // The host's question offered three ways out; this answer picks the one that leaves the
        // meeting running.
        h.speak(sheet, u"leave and keep it going"_s);
        h.finishSpeaking();
        QTRY_VERIFY(h.asked);
        QTRY_VERIFY(h.exited);
        // The user has left, but no state change was posted, so the meeting goes on for the
        // others.
        QCOMPARE(h.requests("POST", kState), 0);
    }

    // Handing over leaves only once someone took over: a dismissed picker keeps the user in.
    void handOverLeavesOnlyWhenHanded()
    {
        VoiceHarness h;
        h.open();
        ConversationSheet* sheet = h.startConversation();
        h.speak(sheet, u"end the meeting"_s);
        h.speak(sheet, u"hand over and leave"_s);
        h.tickUntil([&h] { return h.window.findChild<QWidget*>(u"liveHandOverSheet"_s) != nullptr; });
        // Closes what modal sheets are up, the picker among them, without choosing a person.
        for (KitModalSheet* picker : h.window.findChildren<KitModalSheet*>())
            picker->dismiss();
        // The conversation still comes to its end; what must not happen is the exit.
        QTRY_VERIFY(h.asked);
        QVERIFY(!h.exited);
        QCOMPARE(h.requests("POST", u"/api/live-workspace/{id}/assign-presenter"_s), 0);
    }

    // A conversation that ends after its workspace closed carries out nothing.
    void lateExitIsDropped()
    {
        VoiceHarness h;
        h.open();
        ConversationSheet* sheet = h.startConversation();
        h.speak(sheet, u"leave the meeting"_s);
        // The question has been spoken to its end at this point. Holding the speaker any earlier
        // would block the question itself and not the last answer.
        QTRY_COMPARE(sheet->state().phase(), ConversationSheetState::Phase::listening);
        QVERIFY(h.rig.synth->texts().last().startsWith(u"Do you want to end it for everyone"_s));
        // The last answer is held in the speaker while the workspace closes.
        const Deferred<void> held;
        // The gate gets a copy of the handle, and resolving held below releases it, so both share
        // one state.
        h.rig.synth->gate = held;
        h.speak(sheet, u"leave and keep it going"_s);
        // The text has reached the speaker but is held there, so the exit is already chosen and
        // not yet carried out.
        QTRY_VERIFY(h.rig.synth->texts().contains(u"Leaving — the meeting stays live."_s));
        QVERIFY(!h.asked);
        // Closing falls between choice and exit, the moment this test is about.
        h.c().dispose();
        held.resolve();
        h.finishSpeaking();
        QTRY_VERIFY(h.asked);
        // The exit callback was not run, although the spoken answer had chosen to leave.
        QVERIFY(!h.exited);
    }

    // --- screens ------------------------------------------------------------------------------------------

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before the harness exists, so the page is built in them from
        // the start; cleanup() puts both back.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        VoiceHarness h;
        h.open({900, 760});
        QToolButton* fab = h.screen->findChild<QToolButton*>(u"liveAssistantFab"_s);
        QVERIFY(fab);
        // The button is there before it is shown, and the picture should have it.
        QTRY_VERIFY(fab->isVisible());
        QCOMPARE(fab->toolTip(), L10n::t(u"Quorvel Co-pilot"_s));
        QVERIFY(
            h.window.grab().save(screenshotPath(u"live_voice_cockpit_"_s + appearanceName(dark, arabic))));
        QVERIFY(expectAccessible(&h.window));

        ConversationSheet* sheet = h.startConversation();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->state().phase(), ConversationSheetState::Phase::listening);
        // A short real wait lets the sheet finish painting before it is grabbed.
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(screenshotPath(u"live_voice_sheet_"_s + appearanceName(dark, arabic))));
        QVERIFY(expectAccessible(&h.window));

        // The words are in the row's language, so the brain must recognize both to reach the
        // dialog.
        h.speak(sheet, arabic ? u"أنهِ الاجتماع"_s : u"end the meeting"_s);
        h.speak(sheet, arabic ? u"أنهيه للجميع"_s : u"end it for everyone"_s);
        h.tickUntil([&h] { return h.windowButton(u"liveEndCancel"_s) != nullptr; });
        QTRY_VERIFY(h.windowButton(u"liveEndCancel"_s)->isVisible());
        QTest::qWait(50);
        // The dialog may be a window of its own: the picture is of it.
        QWidget* dialog = h.window.findChild<QWidget*>(u"liveEndDialog"_s);
        QVERIFY(dialog);
        // Grabbing the main window would miss a dialog that is a window of its own, so the picture
        // and the accessibility check follow whichever widget shows it.
        QWidget* shown = dialog->isWindow() ? dialog : &h.window;
        QVERIFY(shown->grab().save(screenshotPath(u"live_voice_end_"_s + appearanceName(dark, arabic))));
        QVERIFY(expectAccessible(shown));
        // Answers the dialog so that ask() can finish; the harness must not be torn down with a
        // conversation still waiting.
        QTest::mouseClick(h.windowButton(u"liveEndCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(h.asked);
    }
};

} // namespace quorvel

// Widgets are shown, clicked and grabbed here, so the test needs a full application with a GUI.
QTEST_MAIN(quorvel::MeetingVoiceTest)
#include "tst_meeting_voice.moc"
