/*
 * Runs the real meeting page and the link resolver in a window against a test server and a
 * realtime hub, then checks what is shown and what was sent. A Spec becomes JSON, then an
 * invitation, which a Harness opens as a page; tests press controls by object name and read back
 * messages, pills and recorded requests. Loads are asynchronous, so results are polled with the
 * QTRY macros, and routes must be in place before the page opens. Language, theme, clipboard and
 * platform registry are shared by the whole process: init() resets the first two and the Harness
 * destructor clears the registry.
 */
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/json_read.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/live/ui/draft_minutes_screen.h"
#include "features/live/ui/meeting_transcript_screen.h"
#include "features/live_workspace/ui/live_workspace_screen.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/delegate_dialog.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "features/meetings/ui/meeting_link_resolver_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The id is written out again in both path constants below, so all three have to change together;
// otherwise the page would ask for paths that no route answers.
const QString kId = u"brd-12"_s;
const QString kHub = QString::fromLatin1(MeetingRealtimeService::kHubPath);
const QString kMeetingPath = u"/api/meetings/brd-12"_s;
const QString kManagementPath = u"/MeetingManagement/api/meetings/brd-12"_s;

// Tests fill this with designated initialisers, which C++ requires in declaration order, so moving
// a field breaks the callers. Fields left out keep these defaults: Spec{} is a published, reviewed
// meeting with one scheduled session, seen by a member.
struct Spec {
    QString title = u"Board of Directors — December Meeting"_s;
    QString status = u"Published"_s;
    QString role = u"Member"_s;
    bool published = true;
    bool reviewed = true;
    QString session = u"Scheduled"_s; // empty: no sessions
    QString teams;
};

// Kept apart from invitation() because the same JSON also serves as an entry of the invitation
// feed. That lets a test give the server a newer copy of the meeting the page already holds.
QJsonObject invitationJson(const Spec& s)
{
    QJsonObject j{{u"meetingId"_s, kId},
                  {u"meetingTitle"_s, s.title},
                  {u"meetingCode"_s, u"NWH-BRD-12"_s},
                  {u"meetingType"_s, u"Board"_s},
                  {u"committeeName"_s, u"Board of Directors"_s},
                  {u"organizerName"_s, u"Amira Haddad"_s},
                  {u"organizerEmail"_s, u"amira.haddad@northwind.example"_s},
                  {u"workspaceNames"_s, QJsonArray{u"Northwind Board"_s}},
                  {u"lifecycleStatus"_s, s.status},
                  {u"isPublished"_s, s.published},
                  {u"isReviewed"_s, s.reviewed},
                  {u"participantRole"_s, s.role},
                  {u"teamsJoinUrl"_s, s.teams},
                  {u"venue"_s, u"Board Room 3, Harbour House"_s}};
    // An empty status drops the "sessions" key, which the page must treat as a meeting without
    // sessions.
    if (!s.session.isEmpty())
        j.insert(u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, u"2026-12-16T09:00:00Z"_s},
                                                       {u"status"_s, s.session},
                                                       {u"locationOrLink"_s, u"Harbour House"_s}}});
    return j;
}

// Goes through fromJson, so pages under test receive a model parsed the way the feed's entries
// are. Flags such as accessOnly have no key in the JSON and are set on the result by the tests.
MeetingInvitation invitation(const Spec& s)
{
    return MeetingInvitation::fromJson(invitationJson(s));
}

// The extra fields are inserted last and replace equal keys. The pending-delegate case depends on
// this to turn isCurrentUser back to false.
QJsonObject participantRow(int status, const QString& label, QJsonObject more = {})
{
    QJsonObject r{{u"email"_s, u"sofia.lindqvist@northwind.example"_s},
                  {u"responseStatus"_s, status},
                  {u"responseStatusLabel"_s, label},
                  {u"isCurrentUser"_s, true}};
    for (auto it = more.begin(); it != more.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// An empty lastError marks a state without a problem. One row of writesSendTheirBodies_data()
// fills it to show that a 200 answer can still carry a failure.
QJsonObject stateWith(const QJsonObject& row)
{
    return {{u"participants"_s, QJsonArray{row}}, {u"lastError"_s, QString()}};
}

// The user has a decision to take when decisionId is not empty; the stage name "Chair" is filled
// in under the same condition, so the two cannot disagree. The second stage is the current one and
// its reviewer has no decision yet.
QJsonObject approvalJson(const QString& status, bool canPublish, bool canSubmit, bool organiser,
                         const QString& decisionId = {})
{
    return {
        {u"requiresApproval"_s, true},
        {u"chainName"_s, u"Board agenda approval"_s},
        {u"approvalType"_s, u"Sequential"_s},
        {u"status"_s, status},
        {u"canPublish"_s, canPublish},
        {u"canSubmit"_s, canSubmit},
        {u"isOrganiser"_s, organiser},
        {u"myActionableDecisionId"_s, decisionId},
        {u"myActionableStageName"_s, decisionId.isEmpty() ? QString() : u"Chair"_s},
        {u"submittedByName"_s, u"Amira Haddad"_s},
        {u"stages"_s,
         QJsonArray{
             QJsonObject{{u"stageOrder"_s, 1},
                         {u"stageName"_s, u"Company secretary"_s},
                         {u"isSatisfied"_s, true},
                         {u"reviewers"_s, QJsonArray{QJsonObject{{u"name"_s, u"Amira Haddad"_s},
                                                                 {u"decision"_s, u"Approved"_s},
                                                                 {u"comment"_s, u"Agenda complete."_s}}}}},
             QJsonObject{{u"stageOrder"_s, 2},
                         {u"isCurrent"_s, true},
                         {u"reviewers"_s, QJsonArray{QJsonObject{{u"name"_s, u"Daniel Okafor"_s}}}}}}}};
}

// Records what the page asks the desktop to open.
class RecordingLauncher : public UrlLauncher {
public:
    QList<QUrl> opened;
    // Reports success without opening anything, so tests can look at the address and no browser or
    // mail program starts.
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
};

// The page in a navigator over a list page, against the test organisation server and its hub, signed
// in as Sofia.
struct Harness : PageWindow {
    // Filled in the constructor body, because it needs the address of the server inside member.
    // The override below captures this and reads the pointer when the provider is asked, not when
    // the lambda is made. Being declared before member, it is also destroyed after the scope that
    // hands it out.
    std::shared_ptr<MeetingRealtimeService> realtime;
    MemberScope member;
    // A QPointer turns null once the page is deleted, which lets a test wait for the page to be
    // really gone after a pop.
    QPointer<MeetingDetailScreen> page;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    // The order matters: default routes, then the test's own routes, then the realtime service,
    // the launcher and the window. The page itself is created later by open(), when all of these
    // exist.
    explicit Harness(const std::function<void(TestOrgServer&)>& prepare = {})
        : member(memberSession(u"Sofia Lindqvist"_s, u"sofia"_s, u"sofia.lindqvist@northwind.example"_s),
                 {meetingRealtimeServiceProvider.overrideWith([this](Ref&) { return realtime; })})
    {
        TestOrgServer& server = member.server;
        // The hub accepts the same token that the accessToken coroutine returns further down; with
        // two different values the realtime connection would not be accepted.
        server.hub(kHub).setAcceptedTokens({QString::fromLatin1(MemberScope::kToken)});
        server.hub(kHub).onInvoke(u"JoinMeetingChannel"_s,
                                  [](const QJsonArray&, const QString&) { return QJsonValue(); });
        server.hub(kHub).onInvoke(u"LeaveMeetingChannel"_s,
                                  [](const QJsonArray&, const QString&) { return QJsonValue(); });
        // By default the approval request gets a 404, so tests that say nothing about approval run
        // with a meeting that has no approval state.
        server.routeJson("GET", kMeetingPath + u"/approval-status"_s, QJsonObject{}, 404);
        server.routeJson("GET", kManagementPath + u"/response-state"_s,
                         stateWith(participantRow(0, u"Awaiting response"_s)));
        server.routeJson("GET", kMeetingPath + u"/participants-min"_s,
                         QJsonArray{QJsonObject{{u"name"_s, u"Daniel Okafor"_s},
                                                {u"email"_s, u"daniel.okafor@northwind.example"_s},
                                                {u"role"_s, u"Chair"_s}},
                                    QJsonObject{{u"email"_s, u"karim.nasser@northwind.example"_s}}});
        server.routeJson("GET", u"/api/qsign/enabled"_s, QJsonObject{{u"enabled"_s, true}});
        server.routeJson("GET", u"/api/meetings/my-invitations"_s,
                         QJsonObject{{u"meetings"_s, QJsonArray{}}});
        server.routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
        server.routeJson("GET", u"/MeetingManagement/api/my/additional-access-meetings"_s, QJsonArray{});
        // Runs after the defaults so that a test can route the same method and path again with its
        // own answer, and before any page exists, so that the page's first load already gets it.
        if (prepare)
            prepare(server);
        realtime = std::make_shared<MeetingRealtimeService>(
            MeetingRealtimeService::Options{.apiBaseUrl = server.baseUrl(),
                                            .accessToken = []() -> QCoro::Task<QString> {
                                                co_return QString::fromLatin1(MemberScope::kToken);
                                            },
                                            .onDeviceCommand = {},
                                            .clock = nullptr});
        realtime->start();
        // The registry belongs to the process, not to this object. The page finds the recording
        // launcher there, so no test hands it over directly.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);

        showWindow(QSize(1000, 1100));
    }

    // Pages are closed in the body, while the server, the scope and the realtime service still
    // exist; these members are destroyed after the body has run. The registry is cleared so that
    // no later test finds this launcher.
    ~Harness()
    {
        closePages();
        PlatformRegistry::instance().clear();
    }

    TestOrgServer& server() { return member.server; }

    // The name hides the base class's open(), hence the qualified call. The pointer is stored
    // first, so page is already set while the window shows it. Without a grant, the page has to
    // manage with the invitation alone.
    MeetingDetailScreen* open(const MeetingInvitation& m, std::optional<AdditionalAccessGrant> grant = {})
    {
        page = new MeetingDetailScreen(*member.scope, m, std::move(grant));
        return PageWindow::open(page.data());
    }

    // Searches below the page and returns null when the name or the type does not match.
    // Visibility plays no part here. Dialogs and sheets may hang on the window instead, which is
    // why some tests search h.window.
    template <class T = QWidget> T* find(const QString& name) const { return page->findChild<T*>(name); }

    // Tests use the size of this list to prove that exactly one request went out, or that none
    // did.
    QList<RecordedRequest> posts(const QString& path) const { return member.server.requests("POST", path); }
};

} // namespace

// The meeting page: what it shows for each kind of meeting and user, its writes with their bodies and
// texts, the busy flag, the realtime channel and notices, and the meeting-link resolver.
class MeetingDetailScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Some tests switch to Arabic
    // or the dark theme and do not switch back, so the English texts expected elsewhere depend on
    // this reset.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void headerAndSessions_data();
    void headerAndSessions();
    void viewOnlyWithoutGrant();
    void approvalGatesPublishing();
    void memberJoinOnDraftOnlyCloses();
    void publishAndStartOpensLiveOnlyAfterSuccess_data();
    void publishAndStartOpensLiveOnlyAfterSuccess();
    void publishConfirmsAndShowsPublished();
    void writesSendTheirBodies_data();
    void writesSendTheirBodies();
    void approvalWritesSendTheirBodies_data();
    void approvalWritesSendTheirBodies();
    void controlsAreDisabledWhileBusy();
    void delegateDialogSendsChoice();
    void decisionNeedsAComment();
    void venueOpensOnlyWebAddresses();
    void sharingCopiesOrMailsTheLink();
    void participantsStates_data();
    void participantsStates();
    void joinsOnOpenAndLeavesOnClose();
    void noticeReloadsAndNothingAfterLeaving();
    void qualifiedSigningButton_data();
    void qualifiedSigningButton();
    void resolverOpensTheMeeting();
    void resolverFindsNothing();
    // The shared rows have to provide the bool columns "dark" and "arabic", which screenshots()
    // fetches by name.
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// "action" is the button of the first session, "transcript" the pair of buttons for an ended
// meeting. They never appear together in these rows. A completed meeting with a canceled session
// shows neither, since it was not held.
void MeetingDetailScreenTest::headerAndSessions_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<bool>("action");
    QTest::addColumn<bool>("transcript");
    QTest::newRow("published member")
        << u"Board"_s << u"Published"_s << u"Scheduled"_s << u"Board"_s << true << false;
    // An empty title must not leave the page header blank; it becomes the word "Meeting".
    QTest::newRow("empty title") << QString() << u"Published"_s << u"Scheduled"_s << u"Meeting"_s << true
                                 << false;
    QTest::newRow("no sessions, published")
        << u"Board"_s << u"Published"_s << QString() << u"Board"_s << false << false;
    QTest::newRow("no sessions, completed")
        << u"Board"_s << u"Completed"_s << QString() << u"Board"_s << false << true;
    QTest::newRow("completed, session ended")
        << u"Board"_s << u"Completed"_s << u"Ended"_s << u"Board"_s << false << true;
    QTest::newRow("completed, session canceled")
        << u"Board"_s << u"Completed"_s << u"Canceled"_s << u"Board"_s << false << false;
}

void MeetingDetailScreenTest::headerAndSessions()
{
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(QString, session);
    QFETCH(QString, pageTitle);
    QFETCH(bool, action);
    QFETCH(bool, transcript);
    Harness h;
    h.open(invitation(
        {.title = title, .status = status, .session = session, .teams = u"https://teams.example/j/1"_s}));
    QCOMPARE(h.page->title(), pageTitle);
    // The expected text comes from the same label function, so this checks that the pill follows
    // the meeting's status, not how the label is worded.
    QCOMPARE(h.find<AppPill>(u"statusPill"_s)->text(), meetingStatusLabel(h.page->meeting().status()));
    QCOMPARE(h.find<AppPill>(u"codePill"_s)->text(), u"#NWH-BRD-12"_s);
    // shown() yields a pointer, and QCOMPARE wants the same type on both sides, hence the casts to
    // bool.
    QCOMPARE(bool(h.shown(u"noSessionRow"_s)), session.isEmpty());
    QCOMPARE(bool(h.shown(u"sessionAction_0"_s)), action);
    QCOMPARE(bool(h.shown(u"transcriptButton"_s)), transcript);
    QCOMPARE(bool(h.shown(u"draftMinutesButton"_s)), transcript);
    // The Teams link is expected in each row, so it must not depend on the status or on there
    // being a session.
    QVERIFY(h.shown(u"copyTeamsLink"_s));
    if (transcript) {
        // Both pages ask the meeting's organisation, through the scope of the page that opened them.
        h.click(u"draftMinutesButton"_s);
        QVERIFY(qobject_cast<DraftMinutesScreen*>(h.stack->top()));
        QTRY_COMPARE(h.member.server.requests("GET", kMeetingPath + u"/minutes/document"_s).size(), 1);
        // The minutes page covers the meeting page, so it has to be popped before the transcript
        // button underneath can be used.
        h.stack->pop();
        h.click(u"transcriptButton"_s);
        QVERIFY(qobject_cast<MeetingTranscriptScreen*>(h.stack->top()));
        QTRY_COMPARE(h.member.server.requests("GET", kMeetingPath + u"/transcript"_s).size(), 1);
    }
}

// Role, unpublished state and Teams link are chosen so that a normal organiser would get all the
// controls. accessOnly has to win over them, leaving the participant list. As no grant is passed,
// the pill falls back to "Observer".
void MeetingDetailScreenTest::viewOnlyWithoutGrant()
{
    Harness h;
    MeetingInvitation m = invitation({.role = u"Organizer"_s, .teams = u"https://teams.example/j/1"_s});
    m.accessOnly = true;
    m.isPublished = false;
    m.lifecycleStatus = u"InReview"_s;
    h.open(m);
    QCOMPARE(h.find<AppPill>(u"viewOnlyPill"_s)->text(), u"View only · Observer"_s);
    QVERIFY(!h.shown(u"sessionAction_0"_s));
    QVERIFY(!h.shown(u"copyTeamsLink"_s));
    QVERIFY(!h.shown(u"publishBox"_s));
    QVERIFY(!h.shown(u"responseSection"_s));
    QVERIFY(h.shown(u"participantsSection"_s));

    // The language is switched before the second harness is built, so its page is created in
    // Arabic. The expected text goes through L10n too; the final inequality is what proves that
    // the result is not simply the English text again.
    L10n::setLanguage(AppLanguage::arabic);
    Harness ar;
    ar.open(m);
    QCOMPARE(ar.find<AppPill>(u"viewOnlyPill"_s)->text(),
             L10n::f(u"View only · {0}"_s, {L10n::t(u"Observer"_s)}));
    QVERIFY(ar.find<AppPill>(u"viewOnlyPill"_s)->text() != u"View only · Observer"_s);
}

// Follows one organiser's page from a review in progress to an approval. The publish button
// depends on the approval state loaded from the server, not just on the invitation's own reviewed
// flag, which is true from the start.
void MeetingDetailScreenTest::approvalGatesPublishing()
{
    Harness h([](TestOrgServer& s) {
        s.routeJson("GET", kMeetingPath + u"/approval-status"_s,
                    approvalJson(u"InProgress"_s, false, false, true));
    });
    h.open(invitation({.status = QString(),
                       .role = u"Organizer"_s,
                       .published = false,
                       .reviewed = true,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    // Before the approval state has loaded the button is there.
    QVERIFY(h.button(u"publishButton"_s));
    // The approval arrives some time after the page opens, so the card is polled for. Once it is
    // there, the gate must already have removed the button, which is why the next check does not
    // wait.
    QTRY_VERIFY(h.shown(u"approvalCard"_s));
    QVERIFY(!h.button(u"publishButton"_s));
    QCOMPARE(h.text(u"approvalGateNote"_s), u"Complete agenda approval below before publishing."_s);
    QCOMPARE(h.find<AppPill>(u"approvalChip"_s)->text(), u"In review"_s);
    QCOMPARE(h.text(u"approvalHeadline"_s), u"Awaiting review. Submitted by Amira Haddad."_s);

    // Once approved the button comes back: the page reloads the approval on every notice.
    h.server().routeJson("GET", kMeetingPath + u"/approval-status"_s,
                         approvalJson(u"Approved"_s, true, false, true));
    // A notice reaches connected clients, so the connection must stand before it is sent. The new
    // route is set earlier still, because the reload follows the notice at once.
    QTRY_VERIFY(h.realtime->isConnected());
    h.server().hub(kHub).sendToAll(u"OnMeetingUpdated"_s, {});
    QTRY_VERIFY(h.button(u"publishButton"_s));
    QCOMPARE(h.text(u"approvalHeadline"_s), u"Approved — you can publish this meeting now."_s);
}

// A member may not publish, so pressing the session button on a draft must lead to an explanation
// with a single Close button, and neither to a request nor to the live page.
void MeetingDetailScreenTest::memberJoinOnDraftOnlyCloses()
{
    Harness h;
    h.open(invitation({.status = u"Draft"_s,
                       .published = false,
                       .reviewed = false,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    h.click(u"sessionAction_0"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"publishBeforeStartingDialog"_s));
    auto* d = Harness::dialog<ChoiceDialog>(u"publishBeforeStartingDialog"_s);
    QCOMPARE(d->buttons().size(), 1);
    QCOMPARE(d->buttons().first()->text(), u"Close"_s);
    QVERIFY(d->text().startsWith(u"This meeting is still a draft."_s));
    d->buttons().first()->click();
    // The absence of a request cannot be polled for. The short wait gives an unwanted one time to
    // reach the server before the list is checked.
    QTest::qWait(50);
    QVERIFY(h.posts(kMeetingPath + u"/set-publish-state"_s).isEmpty());
    QCOMPARE(h.stack->top(), h.page.data());
}

// The row's message is what the page must show: its own text for a 204, and the server's text for
// a 400.
void MeetingDetailScreenTest::publishAndStartOpensLiveOnlyAfterSuccess_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("published") << 204 << u"Meeting published. Participants have been notified."_s;
    QTest::newRow("refused") << 400 << u"Publishing is locked."_s;
}

void MeetingDetailScreenTest::publishAndStartOpensLiveOnlyAfterSuccess()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    // status is captured by value. A 204 has no content, so a null JSON value takes the place of
    // the error object that the refused row sends.
    Harness h([status](TestOrgServer& s) {
        s.routeJson("POST", kMeetingPath + u"/set-publish-state"_s,
                    status == 204 ? QJsonValue()
                                  : QJsonValue(QJsonObject{{u"message"_s, u"Publishing is locked."_s}}),
                    status);
    });
    h.open(invitation({.status = QString(),
                       .role = u"Organizer"_s,
                       .published = false,
                       .reviewed = true,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    // The session button of an unpublished meeting asks first. "publishAndStart" then has to
    // publish and, if that works, open the live page, all from the one answer.
    h.click(u"sessionAction_0"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"publishBeforeStartingDialog"_s));
    Harness::answer(u"publishBeforeStartingDialog"_s, u"publishAndStart"_s);
    QTRY_COMPARE(h.message(), message);
    // No second question.
    QVERIFY(!Harness::dialog<ChoiceDialog>(u"publishDialog"_s));
    const QList<RecordedRequest> posts = h.posts(kMeetingPath + u"/set-publish-state"_s);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json(), QJsonValue(QJsonObject{{u"isPublished"_s, true}}));
    // Both rows end in the same two checks. On 204 the live page is on top and the flag is set; on
    // 400 the meeting page stays on top and the meeting remains unpublished, so the flag must not
    // be changed ahead of the answer.
    QCOMPARE(bool(qobject_cast<LiveWorkspaceScreen*>(h.stack->top())), status == 204);
    QCOMPARE(h.page->meeting().isPublished, status == 204);
}

// Goes through the dialog twice: cancelling must send nothing, and confirming must publish. The
// pill starts as "In Review", so the later "Published" can only come from the write.
void MeetingDetailScreenTest::publishConfirmsAndShowsPublished()
{
    Harness h(
        [](TestOrgServer& s) { s.routeJson("POST", kMeetingPath + u"/set-publish-state"_s, QJsonObject{}); });
    h.open(invitation({.status = u"InReview"_s,
                       .role = u"Organizer"_s,
                       .published = false,
                       .reviewed = true,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    QCOMPARE(h.find<AppPill>(u"statusPill"_s)->text(), u"In Review"_s);
    h.click(u"publishButton"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"publishDialog"_s));
    Harness::answer(u"publishDialog"_s, u"cancel"_s);
    QTest::qWait(50);
    QVERIFY(h.posts(kMeetingPath + u"/set-publish-state"_s).isEmpty());

    h.click(u"publishButton"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"publishDialog"_s));
    Harness::answer(u"publishDialog"_s, u"publish"_s);
    QTRY_COMPARE(h.message(), u"Meeting published. Participants have been notified."_s);
    // The server's word gives way to the flags: published, and no publish box any more.
    QTRY_COMPARE(qobject_cast<AppPill*>(h.shown(u"statusPill"_s))->text(), u"Published"_s);
    QVERIFY(!h.shown(u"publishBox"_s));
}

// Paths are appended to kManagementPath. "row" names the response state that
// writesSendTheirBodies() builds, because the answer, revoke and delegation buttons each need a
// different one to appear.
void MeetingDetailScreenTest::writesSendTheirBodies_data()
{
    QTest::addColumn<QString>("row");     // the answer state that offers the control
    QTest::addColumn<QString>("control"); // the button pressed
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QJsonValue>("body"); // undefined: no body
    QTest::addColumn<QString>("message");

    const QJsonValue ok = stateWith(participantRow(1, u"Accepted"_s));
    // Undefined is used in both JSON columns: as the answer it means an empty response, as the
    // body it means that the request must carry none. A JSON null could not say that, as it is a
    // value of its own.
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("accept") << u"answers"_s << u"acceptButton"_s << u"/respond"_s << 200 << ok
                            << QJsonValue(QJsonObject{{u"response"_s, u"accept"_s}, {u"note"_s, u""_s}})
                            << u"Response: Accept"_s;
    QTest::newRow("decline refused with a message")
        << u"answers"_s << u"declineButton"_s << u"/respond"_s << 409
        << QJsonValue(QJsonObject{{u"message"_s, u"Answers are closed."_s}})
        << QJsonValue(QJsonObject{{u"response"_s, u"decline"_s}, {u"note"_s, u""_s}})
        << u"Answers are closed."_s;
    // The status is 200, yet lastError is filled. The page must show that text instead of
    // "Response: Tentative", so success cannot be judged by the status code alone.
    QTest::newRow("tentative with a last error")
        << u"answers"_s << u"tentativeButton"_s << u"/respond"_s << 200
        << QJsonValue(
               QJsonObject{{u"participants"_s, QJsonArray{}}, {u"lastError"_s, u"Calendar is locked."_s}})
        << QJsonValue(QJsonObject{{u"response"_s, u"tentative"_s}, {u"note"_s, u""_s}})
        << u"Calendar is locked."_s;
    QTest::newRow("revoke") << u"delegated"_s << u"revokeButton"_s << u"/revoke-delegation"_s << 204 << none
                            << none << u"Delegation revoked"_s;
    // An empty array has no message to show, so the page uses its own text with the status code in
    // it.
    QTest::newRow("revoke refused without message")
        << u"delegated"_s << u"revokeButton"_s << u"/revoke-delegation"_s << 400 << QJsonValue(QJsonArray{})
        << none << u"Failed to revoke the delegation (400)."_s;
    QTest::newRow("accept delegation")
        << u"pending"_s << u"acceptDelegationButton"_s << u"/delegation-decision"_s << 200 << ok
        << QJsonValue(QJsonObject{{u"accept"_s, true}, {u"note"_s, u""_s}}) << u"Delegation accepted"_s;
    QTest::newRow("reject delegation")
        << u"pending"_s << u"rejectDelegationButton"_s << u"/delegation-decision"_s << 200 << ok
        << QJsonValue(QJsonObject{{u"accept"_s, false}, {u"note"_s, u""_s}}) << u"Delegation rejected"_s;
}

void MeetingDetailScreenTest::writesSendTheirBodies()
{
    QFETCH(QString, row);
    QFETCH(QString, control);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QJsonValue, answer);
    QFETCH(QJsonValue, body);
    QFETCH(QString, message);
    QJsonObject state = stateWith(participantRow(0, u"Awaiting response"_s));
    if (row == u"delegated"_s)
        state = stateWith(
            participantRow(5, u"Delegation pending"_s,
                           {{u"delegatedToName"_s, u"Karim Nasser"_s}, {u"canRevokeDelegation"_s, true}}));
    // The row belongs to someone else who named the user as delegate, hence isCurrentUser is
    // false. The note must be shown with the prefix "Note: ".
    if (row == u"pending"_s)
        state = stateWith(participantRow(0, QString(),
                                         {{u"isCurrentUser"_s, false},
                                          {u"isPendingDelegate"_s, true},
                                          {u"delegationNote"_s, u"Please cover item 4."_s}}));
    // The outer lambda may capture by reference because it runs inside the Harness constructor.
    // The inner handler is kept by the server and called later, so it holds its own copy of the
    // status.
    Harness h([&](TestOrgServer& s) {
        s.routeJson("GET", kManagementPath + u"/response-state"_s, state);
        if (answer.isUndefined())
            s.route("POST", kManagementPath + path,
                    [status](const RecordedRequest&) { return TestResponse::empty(status); });
        else
            s.routeJson("POST", kManagementPath + path, answer, status);
    });
    h.open(invitation({}));
    QTRY_VERIFY(h.button(control));
    if (row == u"pending"_s)
        QCOMPARE(h.text(u"delegationNote"_s), u"Note: Please cover item 4."_s);
    // The page has already loaded the state at least once by now. The number is remembered so that
    // the check at the end can tell a reload after the write from that first load.
    const int loads = h.server().requests("GET", kManagementPath + u"/response-state"_s).size();
    h.click(control);
    // The message appears once the answer has been handled, so waiting for it also guarantees that
    // the POST is recorded before it is counted.
    QTRY_COMPARE(h.message(), message);
    const QList<RecordedRequest> posts = h.posts(kManagementPath + path);
    QCOMPARE(posts.size(), 1);
    if (body.isUndefined())
        QVERIFY(posts.first().body.isEmpty());
    else
        QCOMPARE(posts.first().json(), body);
    QVERIFY(!h.page->isBusy());
    // A write that went through shows the state the server keeps now.
    const bool succeeded = status < 300 && !message.contains(u"locked"_s);
    if (succeeded)
        QTRY_VERIFY(h.server().requests("GET", kManagementPath + u"/response-state"_s).size() > loads);
}

// Answers are raw bytes because one of them is plain text, not JSON. "chip" is the status the card
// must show after the write; in the refused rows it is the one from before.
void MeetingDetailScreenTest::approvalWritesSendTheirBodies_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QJsonValue>("body"); // undefined: no body
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("chip"); // the chip afterwards

    const QByteArray approved = QJsonDocument(approvalJson(u"Approved"_s, true, false, true)).toJson();
    const QByteArray inReview = QJsonDocument(approvalJson(u"InProgress"_s, false, false, true)).toJson();
    QTest::newRow("submit") << u"submitApprovalButton"_s << u"/approval-submit"_s << 200 << inReview
                            << QJsonValue(QJsonValue::Undefined)
                            << u"Submitted for approval. Reviewers have been notified."_s << u"In review"_s;
    // The server's plain text is shown without its surrounding blanks, and the chip keeps its
    // state.
    QTest::newRow("submit refused in plain text")
        << u"submitApprovalButton"_s << u"/approval-submit"_s << 400 << QByteArray("  Chain is closed.  ")
        << QJsonValue(QJsonValue::Undefined) << u"Chain is closed."_s << u"Changes requested"_s;
    QTest::newRow("approve sends no comment")
        << u"approveButton"_s << u"/approval-decide"_s << 200 << approved
        << QJsonValue(QJsonObject{
               {u"decisionId"_s, u"dec-1"_s}, {u"decision"_s, u"Approved"_s}, {u"comment"_s, u""_s}})
        << u"Approved."_s << u"Approved"_s;
    // "{}" is valid JSON without a message, so the page's own text appears. Unlike the failed
    // revoke, this text does not include the status code.
    QTest::newRow("approve refused without a message")
        << u"approveButton"_s << u"/approval-decide"_s << 422 << QByteArray("{}")
        << QJsonValue(QJsonObject{
               {u"decisionId"_s, u"dec-1"_s}, {u"decision"_s, u"Approved"_s}, {u"comment"_s, u""_s}})
        << u"Could not record your decision."_s << u"Changes requested"_s;
}

void MeetingDetailScreenTest::approvalWritesSendTheirBodies()
{
    QFETCH(QString, control);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QJsonValue, body);
    QFETCH(QString, message);
    QFETCH(QString, chip);
    Harness h([&](TestOrgServer& s) {
        // Changes were requested; the organiser may resubmit and the user still has a decision to take.
        s.routeJson("GET", kMeetingPath + u"/approval-status"_s,
                    approvalJson(u"ChangesRequested"_s, false, true, true, u"dec-1"_s));
        // The content type is chosen from the first character: "{}" and the approval objects go
        // out as JSON, "  Chain is closed.  " as text. The page can then tell the two kinds of
        // error answer apart.
        s.route("POST", kMeetingPath + path, [answer, status](const RecordedRequest&) {
            return answer.trimmed().startsWith('{') ? TestResponse::bytes(answer, "application/json", status)
                                                    : TestResponse::text(answer, status);
        });
    });
    h.open(invitation({.status = u"InReview"_s,
                       .role = u"Organizer"_s,
                       .published = false,
                       .reviewed = true,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    QTRY_VERIFY(h.button(control));
    QCOMPARE(h.button(u"submitApprovalButton"_s)->text(), u"Resubmit for approval"_s);
    h.click(control);
    QTRY_COMPARE(h.message(), message);
    const QList<RecordedRequest> posts = h.posts(kMeetingPath + path);
    QCOMPARE(posts.size(), 1);
    if (body.isUndefined())
        QVERIFY(posts.first().body.isEmpty());
    else
        QCOMPARE(posts.first().json(), body);
    // The GET route still says ChangesRequested, so "In review" or "Approved" on the chip has to
    // come from the answer to the POST and not from loading the approval again.
    QTRY_COMPARE(qobject_cast<AppPill*>(h.shown(u"approvalChip"_s))->text(), chip);
    QVERIFY(!h.page->isBusy());
}

// Needs a page that offers answers, decisions, submitting and the session button at the same time,
// so that one pending write can be seen to block them all.
void MeetingDetailScreenTest::controlsAreDisabledWhileBusy()
{
    Harness h([](TestOrgServer& s) {
        s.routeJson("GET", kMeetingPath + u"/approval-status"_s,
                    approvalJson(u"InProgress"_s, false, true, true, u"dec-1"_s));
        s.routeJson("POST", kManagementPath + u"/respond"_s, stateWith(participantRow(1, u"Accepted"_s)));
        // The request is accepted but gets no answer, so the page stays busy for as long as the
        // checks need. An ordinary answer could arrive before they finish.
        s.setFault("POST", kManagementPath + u"/respond"_s, RouteFault::neverAnswer());
    });
    h.open(invitation({.status = u"InReview"_s,
                       .role = u"Organizer"_s,
                       .published = false,
                       .reviewed = true,
                       .session = u"Scheduled"_s,
                       .teams = {}}));
    // Approval and response state are loaded by separate requests, so both groups of buttons have
    // to be awaited before the click. Otherwise some would be missing from the loop below.
    QTRY_VERIFY(h.button(u"approveButton"_s));
    QTRY_VERIFY(h.button(u"acceptButton"_s));
    h.click(u"acceptButton"_s);
    // Checked without waiting: the flag has to be set within the click itself, so that a second
    // click cannot start another write.
    QVERIFY(h.page->isBusy());
    QVERIFY(h.shown(u"busyVeil"_s));
    for (const QString& name : {u"acceptButton"_s, u"tentativeButton"_s, u"declineButton"_s,
                                u"delegateButton"_s, u"approveButton"_s, u"changesButton"_s,
                                u"rejectButton"_s, u"submitApprovalButton"_s, u"sessionAction_0"_s}) {
        // Existence is checked first, so a missing button is reported by its name and the next
        // line does not go through a null pointer.
        QVERIFY2(h.button(name), qPrintable(name));
        QVERIFY2(!h.button(name)->isEnabled(), qPrintable(name));
    }
    // Not tied to the flag.
    QVERIFY(h.page->shareButton()->isEnabled());
    QVERIFY(h.button(u"venueRow"_s)->isEnabled());
}

// Opens the dialog three times: cancelled, sent with a listed candidate and an expiry day, and
// sent with a typed address and no expiry. The counts of POSTs run across all three, so the
// cancelled round is covered by the later expectation of exactly one.
void MeetingDetailScreenTest::delegateDialogSendsChoice()
{
    Harness h([](TestOrgServer& s) {
        s.routeJson("GET", kManagementPath + u"/delegate-candidates"_s,
                    QJsonArray{QJsonObject{{u"email"_s, u"karim.nasser@northwind.example"_s},
                                           {u"name"_s, u"Karim Nasser"_s},
                                           {u"role"_s, u"Alternate director"_s}},
                               QJsonObject{{u"email"_s, u"omar.said@northwind.example"_s}}});
        s.routeJson("POST", kManagementPath + u"/delegate"_s,
                    stateWith(participantRow(5, u"Delegation pending"_s)));
    });
    h.open(invitation({}));
    QTRY_VERIFY(h.button(u"delegateButton"_s));

    // Cancelled: nothing is sent.
    h.click(u"delegateButton"_s);
    QTRY_VERIFY(Harness::dialog<DelegateDialog>());
    Harness::dialog<DelegateDialog>()->cancelButton()->click();
    QTest::qWait(50);

    h.click(u"delegateButton"_s);
    QTRY_VERIFY(Harness::dialog<DelegateDialog>());
    DelegateDialog* d = Harness::dialog<DelegateDialog>();
    // The candidates are fetched after the dialog opens. The box can be read only when loading has
    // ended.
    QTRY_VERIFY(!d->isLoading());
    QComboBox* box = d->candidateBox();
    QVERIFY(box);
    // No candidate is chosen in advance, so the user cannot delegate to the first entry by
    // accident. The second candidate has no name or role and is listed by e-mail.
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->itemText(0), u"Karim Nasser · Alternate director"_s);
    QCOMPARE(box->itemText(1), u"omar.said@northwind.example"_s);
    // A blank e-mail keeps the dialog open.
    d->delegateButton()->click();
    QVERIFY(d->isVisible());
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex. It is
    // emitted by hand here because that signal is what copies the candidate's e-mail into the
    // field.
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
    QCOMPARE(d->emailField()->text(), u"karim.nasser@northwind.example"_s);
    d->noteField()->setPlainText(u"  Please cover item 4.  "_s);

    const QDate today = QDate::currentDate();
    // The range is computed from a given day: it proposes tomorrow and ends 365 days ahead. The
    // day picked below, ten days on, lies inside it.
    const DelegateDialog::ExpiryRange range = DelegateDialog::expiryRange(today, std::nullopt);
    QCOMPARE(range.last, today.addDays(365));
    QCOMPARE(range.initial, today.addDays(1));
    QCOMPARE(d->expiryText(), u"No auto-cancel"_s);
    const QDate day = today.addDays(10);
    d->setExpiryDay(day);
    QVERIFY(d->expiryText().startsWith(u"Auto-cancel after "_s));
    QCOMPARE(d->expiryButton()->text(), u"Change"_s);
    d->delegateButton()->click();

    QTRY_COMPARE(h.message(), u"Delegated to karim.nasser@northwind.example"_s);
    const QList<RecordedRequest> posts = h.posts(kManagementPath + u"/delegate"_s);
    QCOMPARE(posts.size(), 1);
    // The note arrives trimmed. The expiry is the start of the chosen day in local time, written
    // in UTC: at UTC+3, midnight of the 20th is sent as 21:00 on the 19th. The expected value is
    // built the same way, so the test holds in any time zone.
    QCOMPARE(posts.first().json(),
             QJsonValue(QJsonObject{{u"delegateEmail"_s, u"karim.nasser@northwind.example"_s},
                                    {u"note"_s, u"Please cover item 4."_s},
                                    {u"expiresOn"_s, json::utcIso(QDateTime(day, QTime(0, 0)))}}));
    QVERIFY(posts.first().json().toObject().value(u"expiresOn"_s).toString().endsWith(u'Z'));

    // A cleared expiry sends none.
    QTRY_VERIFY(h.button(u"delegateButton"_s));
    h.click(u"delegateButton"_s);
    QTRY_VERIFY(Harness::dialog<DelegateDialog>());
    // The earlier dialog is finished, so the pointer is fetched again. This time the address is
    // typed and matches no candidate, which must be accepted as well.
    d = Harness::dialog<DelegateDialog>();
    d->emailField()->setText(u"someone@northwind.example"_s);
    d->setExpiryDay(day);
    d->clearExpiryButton()->click();
    QCOMPARE(d->expiryText(), u"No auto-cancel"_s);
    d->delegateButton()->click();
    // The second POST is awaited by count because the first is still in the list. Its body must
    // lack the expiresOn key entirely; an empty or null value would not pass.
    QTRY_COMPARE(h.posts(kManagementPath + u"/delegate"_s).size(), 2);
    QVERIFY(!h.posts(kManagementPath + u"/delegate"_s).last().json().toObject().contains(u"expiresOn"_s));
}

// The user is a reviewer here and not the organiser. Asking for changes needs a reason, and the
// comment is checked after the dialog has been confirmed.
void MeetingDetailScreenTest::decisionNeedsAComment()
{
    Harness h([](TestOrgServer& s) {
        s.routeJson("GET", kMeetingPath + u"/approval-status"_s,
                    approvalJson(u"InProgress"_s, false, false, false, u"dec-7"_s));
        s.routeJson("POST", kMeetingPath + u"/approval-decide"_s,
                    approvalJson(u"ChangesRequested"_s, false, false, false));
        s.routeJson("POST", kMeetingPath + u"/approval-submit"_s,
                    QJsonObject{{u"message"_s, u"Chain is closed."_s}}, 400);
    });
    h.open(invitation({}));
    QTRY_VERIFY(h.button(u"changesButton"_s));
    QCOMPARE(h.text(u"decisionHeading"_s), u"Your decision · Chair"_s);

    h.click(u"changesButton"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"decisionDialog"_s));
    auto* d = Harness::dialog<ChoiceDialog>(u"decisionDialog"_s);
    QCOMPARE(d->title(), u"Request changes"_s);
    // Blanks alone count as no comment: the page shows an error and sends nothing. The dialog has
    // to be opened again to try once more.
    d->findChild<QPlainTextEdit*>(u"decisionComment"_s)->setPlainText(u"   "_s);
    Harness::answer(u"decisionDialog"_s, u"confirm"_s);
    QTRY_COMPARE(h.message(), u"A comment is required."_s);
    QVERIFY(h.posts(kMeetingPath + u"/approval-decide"_s).isEmpty());

    h.click(u"changesButton"_s);
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"decisionDialog"_s));
    d = Harness::dialog<ChoiceDialog>(u"decisionDialog"_s);
    // The comment starts empty each time.
    QVERIFY(d->findChild<QPlainTextEdit*>(u"decisionComment"_s)->toPlainText().isEmpty());
    d->findChild<QPlainTextEdit*>(u"decisionComment"_s)->setPlainText(u" Item 4 needs figures. "_s);
    Harness::answer(u"decisionDialog"_s, u"confirm"_s);
    QTRY_COMPARE(h.message(), u"Changes requested."_s);
    // The decision id comes from the loaded approval status and ties the decision to one stage.
    // The comment is sent without its outer blanks.
    QCOMPARE(h.posts(kMeetingPath + u"/approval-decide"_s).first().json(),
             QJsonValue(QJsonObject{{u"decisionId"_s, u"dec-7"_s},
                                    {u"decision"_s, u"ChangesRequested"_s},
                                    {u"comment"_s, u"Item 4 needs figures."_s}}));
    // The expression is evaluated again on each poll, so a chip that is absent for a moment reads
    // as empty text and the polling goes on.
    QTRY_COMPARE(h.find<AppPill>(u"approvalChip"_s)
                     ? qobject_cast<AppPill*>(h.shown(u"approvalChip"_s))->text()
                     : QString(),
                 u"Changes requested"_s);
    // The answer to the decision carries no decision id any more, so the decision buttons must go
    // and the same decision cannot be sent twice.
    QVERIFY(!h.button(u"approveButton"_s));
}

// Checks from the page's side what the address rules decide: an address without a scheme opens as
// https, and one that is refused produces a message.
void MeetingDetailScreenTest::venueOpensOnlyWebAddresses()
{
    Harness h;
    MeetingInvitation m = invitation({});
    m.venueMapUrl = u"maps.example/place/42"_s;
    h.open(m);
    h.click(u"venueRow"_s);
    QTRY_COMPARE(h.launcher->opened.size(), 1);
    QCOMPARE(h.launcher->opened.first(), QUrl(u"https://maps.example/place/42"_s));

    // The meeting still has a venue name. A refused map address must nevertheless end in the
    // message, and must not fall back to a map search for that name. The fresh harness has an
    // empty launcher list of its own.
    Harness refused;
    m.venueMapUrl = u"file:///etc/passwd"_s;
    refused.open(m);
    refused.click(u"venueRow"_s);
    QTRY_COMPARE(refused.message(), u"Could not open the location."_s);
    QVERIFY(refused.launcher->opened.isEmpty());
}

// The title is left empty on purpose, so the mail subject has to use the same substitute word as
// the page header.
void MeetingDetailScreenTest::sharingCopiesOrMailsTheLink()
{
    Harness h;
    h.open(invitation({.title = QString(), .teams = u"https://teams.example/j/42"_s}));
    // The clipboard is shared by the whole process, so each comparison directly follows the click
    // that fills it, and the two links differ so that an old value cannot pass.
    h.click(u"copyTeamsLink"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"https://teams.example/j/42"_s);
    QCOMPARE(h.message(), u"Teams link copied"_s);

    const QString link = h.server().baseUrl().toString() + u"/m/"_s + kId;
    QVERIFY(h.page->shareButton()->isVisible());
    h.page->shareButton()->click();
    // The sheet is looked up below the window and not with find(), which searches the page alone.
    QTRY_VERIFY(h.window.findChild<QWidget*>(u"meetingShareSheet"_s));
    QCOMPARE(h.window.findChild<KitText*>(u"shareLinkText"_s)->text(), link);
    h.window.findChild<QPushButton*>(u"copyLinkButton"_s)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
    QCOMPARE(h.message(), u"Link copied"_s);
    // The sheet must be gone before the share button is pressed again; otherwise the next lookup
    // could return a button of the closing one.
    QTRY_VERIFY(!h.window.findChild<QWidget*>(u"meetingShareSheet"_s));

    // "Share" hands the desktop a new e-mail with the subject and the link.
    h.page->shareButton()->click();
    QTRY_VERIFY(h.window.findChild<QPushButton*>(u"shareLinkButton"_s));
    h.window.findChild<QPushButton*>(u"shareLinkButton"_s)->click();
    QTRY_COMPARE(h.launcher->opened.size(), 1);
    const QUrl mail = h.launcher->opened.first();
    QCOMPARE(mail.scheme(), u"mailto"_s);
    // Subject and body are percent-encoded inside the mailto address, including the line break.
    // FullyDecoded gives back the plain text for the comparison.
    const QUrlQuery query(mail);
    QCOMPARE(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Quorvel — Meeting: Meeting"_s);
    QCOMPARE(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"Quorvel — Meeting: Meeting\n"_s + link);
}

// A null answer keeps the default route of the Harness, which lists two participants. The other
// rows replace it; 403 has its own text, so that a lack of rights does not look like a failed
// load.
void MeetingDetailScreenTest::participantsStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QString>("text"); // empty: rows
    QTest::newRow("rows") << 200 << QJsonValue() << QString();
    QTest::newRow("empty") << 200 << QJsonValue(QJsonArray{}) << u"No participants listed."_s;
    QTest::newRow("denied") << 403 << QJsonValue(QJsonObject{})
                            << u"You don’t have permission to view the participant list."_s;
    QTest::newRow("failed") << 503 << QJsonValue(QJsonObject{}) << u"Could not load participants."_s;
}

void MeetingDetailScreenTest::participantsStates()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, answer);
    QFETCH(QString, text);
    Harness h([&](TestOrgServer& s) {
        if (!answer.isNull())
            s.routeJson("GET", kMeetingPath + u"/participants-min"_s, answer, status);
    });
    h.open(invitation({}));
    if (text.isEmpty()) {
        // The second default participant has an e-mail but no name and role, and must still get a
        // row.
        QTRY_COMPARE(h.page->findChildren<QWidget*>(u"participantRow"_s).size(), 2);
        return;
    }
    QTRY_COMPARE(h.text(u"participantsState"_s), text);
}

// The connection is awaited before the page opens, so the join is sent once over a standing
// connection. Opening and closing must stay in balance: one join and one leave, both with the
// meeting id as the sole argument.
void MeetingDetailScreenTest::joinsOnOpenAndLeavesOnClose()
{
    Harness h;
    QTRY_VERIFY(h.realtime->isConnected());
    h.open(invitation({}));
    HubServer& hub = h.server().hub(kHub);
    QTRY_COMPARE(hub.invocations(u"JoinMeetingChannel"_s).size(), 1);
    QCOMPARE(hub.invocations(u"JoinMeetingChannel"_s).first().arguments, QJsonArray{kId});
    QCOMPARE(h.realtime->joinedMeetings(), QStringList{kId});
    // Popping the page is what triggers the leave. The service's own list must be empty
    // afterwards, or it would still count the meeting as joined.
    h.stack->pop();
    QTRY_COMPARE(hub.invocations(u"LeaveMeetingChannel"_s).size(), 1);
    QCOMPARE(hub.invocations(u"LeaveMeetingChannel"_s).first().arguments, QJsonArray{kId});
    QVERIFY(h.realtime->joinedMeetings().isEmpty());
}

// The feed holds the meeting under a new title, while the page is opened with the old one. The
// title can therefore change only if a notice makes the page read the feed.
void MeetingDetailScreenTest::noticeReloadsAndNothingAfterLeaving()
{
    Spec fresh;
    fresh.title = u"Board of Directors — December Meeting (moved)"_s;
    Harness h([&](TestOrgServer& s) {
        s.routeJson("GET", u"/api/meetings/my-invitations"_s,
                    QJsonObject{{u"meetings"_s, QJsonArray{invitationJson(fresh)}}});
    });
    QTRY_VERIFY(h.realtime->isConnected());
    h.open(invitation({}));
    // The first approval load has to be finished before the notice goes out. Only then does a
    // count of 2 show that the notice caused another load.
    QTRY_COMPARE(h.server().requests("GET", kMeetingPath + u"/approval-status"_s).size(), 1);
    h.server().hub(kHub).sendToAll(u"OnMeetingUpdated"_s, {});
    QTRY_COMPARE(h.page->meeting().meetingTitle, fresh.title);
    QCOMPARE(h.page->title(), fresh.title);
    QTRY_COMPARE(h.server().requests("GET", kMeetingPath + u"/approval-status"_s).size(), 2);

    h.stack->pop();
    // The page may be deleted some time after the pop, so the test waits for the QPointer to turn
    // null. The invitation count is taken after that and serves as the baseline for the second
    // notice.
    QTRY_VERIFY(!h.page);
    const int invitations = h.server().requests("GET", u"/api/meetings/my-invitations"_s).size();
    h.server().hub(kHub).sendToAll(u"OnMeetingUpdated"_s, {});
    // Gives an unwanted reload time to arrive. Both counts must then be unchanged, which shows
    // that nothing still listens on behalf of the closed page.
    QTest::qWait(200);
    QCOMPARE(h.server().requests("GET", kMeetingPath + u"/approval-status"_s).size(), 2);
    QCOMPARE(h.server().requests("GET", u"/api/meetings/my-invitations"_s).size(), invitations);
}

// The flag is read leniently in two ways: the key may begin with a capital, and the text "TRUE"
// counts as true. The number 1 does not, so signing stays off for an answer of the wrong type.
void MeetingDetailScreenTest::qualifiedSigningButton_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << QJsonValue(QJsonObject{{u"Enabled"_s, true}}) << true;
    QTest::newRow("switched off") << QJsonValue(QJsonObject{{u"enabled"_s, false}}) << false;
    QTest::newRow("text TRUE is on") << QJsonValue(QJsonObject{{u"enabled"_s, u"TRUE"_s}}) << true;
    QTest::newRow("a number is no flag") << QJsonValue(QJsonObject{{u"enabled"_s, 1}}) << false;
}

void MeetingDetailScreenTest::qualifiedSigningButton()
{
    QFETCH(QJsonValue, answer);
    QFETCH(bool, enabled);
    Harness h([&](TestOrgServer& s) { s.routeJson("GET", u"/api/qsign/enabled"_s, answer); });
    h.open(invitation({}));
    // The setting is loaded after the page opens, and the button does not exist or show until
    // then, so both are polled for.
    QTRY_VERIFY(h.page->qsignButton() && h.page->qsignButton()->isVisible());
    QCOMPARE(h.page->qsignButton()->toolTip(),
             enabled ? u"Nafath signing"_s : u"E-signature has been turned off by your administrator."_s);
    // The button stays clickable when signing is switched off. Clicking it then explains why,
    // instead of opening the sheet.
    h.page->qsignButton()->click();
    if (enabled) {
        QTRY_VERIFY(h.window.findChild<QWidget*>(u"qualifiedSigningSheet"_s));
    } else {
        QTRY_COMPARE(h.message(), u"E-signature has been turned off by your administrator."_s);
        // The row's tag becomes part of the file name with blanks replaced, so "switched off"
        // gives "meeting_qsign_off_switched_off" and the two rows do not overwrite each other's
        // picture.
        QVERIFY(h.window.grab().save(screenshotPath(
            u"meeting_qsign_off_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
    }
}

// The resolver looks an id up in two feeds. One found among the user's invitations opens without a
// grant; one found in the additional-access list, where the id is called boardMeetingId, opens
// with the grant from that entry.
void MeetingDetailScreenTest::resolverOpensTheMeeting()
{
    QJsonObject viewOnly{{u"boardMeetingId"_s, u"aud-7"_s},
                         {u"meetingTitle"_s, u"Audit — Q4"_s},
                         {u"accessType"_s, u"Auditor"_s},
                         {u"isPublished"_s, true}};
    Harness h([&](TestOrgServer& s) {
        s.routeJson("GET", u"/api/meetings/my-invitations"_s,
                    QJsonObject{{u"meetings"_s, QJsonArray{invitationJson({})}}});
        s.routeJson("GET", u"/MeetingManagement/api/my/additional-access-meetings"_s, QJsonArray{viewOnly});
    });
    QWidget* below = h.stack->top();
    h.stack->push(new MeetingLinkResolverScreen(*h.member.scope, kId));
    QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
    auto* detail = qobject_cast<MeetingDetailScreen*>(h.stack->top());
    QCOMPARE(detail->meeting().meetingId, kId);
    QVERIFY(!detail->accessGrant());
    // The depth shows that the meeting page took the resolver's place instead of being stacked on
    // it. Going back therefore leads straight to the page below and not to a finished resolver.
    QCOMPARE(h.stack->depth(), 2);
    h.stack->pop();
    QCOMPARE(h.stack->top(), below);

    h.stack->push(new MeetingLinkResolverScreen(*h.member.scope, u"aud-7"_s));
    QTRY_VERIFY(qobject_cast<MeetingDetailScreen*>(h.stack->top()));
    detail = qobject_cast<MeetingDetailScreen*>(h.stack->top());
    QVERIFY(detail->accessGrant());
    QCOMPARE(detail->accessGrant()->accessType, u"Auditor"_s);
}

// "BRD-12" does not match "brd-12", so ids are compared with their exact case even when the feed
// contains the meeting.
void MeetingDetailScreenTest::resolverFindsNothing()
{
    Harness h([](TestOrgServer& s) {
        s.routeJson("GET", u"/api/meetings/my-invitations"_s,
                    QJsonObject{{u"meetings"_s, QJsonArray{invitationJson({})}}});
    });
    auto* upper = new MeetingLinkResolverScreen(*h.member.scope, kId.toUpper());
    h.stack->push(upper);
    QTRY_VERIFY(upper->isNotFound());

    // The feed fails: not available; once it loads, "Try again" opens the meeting.
    h.server().setFault("GET", u"/api/meetings/my-invitations"_s, RouteFault::withStatus(503));
    auto* failing = new MeetingLinkResolverScreen(*h.member.scope, kId);
    h.stack->push(failing);
    QTRY_VERIFY(failing->isNotFound());
    // A failed feed must end the loading state as well; otherwise the page would go on waiting
    // with no way to try again.
    QVERIFY(!failing->isLoading());
    QVERIFY(failing->tryAgainButton()->isVisible());
    // The fault is removed before the click, so the repeated request gets the normal route. The
    // longer timeout leaves room for a slower second attempt than the usual five seconds of QTRY.
    h.server().clearFaults();
    failing->tryAgainButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MeetingDetailScreen*>(h.stack->top()), 15000);

    // "Go to my meetings" on the only page of its stack leaves it shown.
    PageStack alone;
    auto* only = new MeetingLinkResolverScreen(*h.member.scope, u"nope"_s);
    alone.push(only);
    QTRY_VERIFY(only->isNotFound());
    only->myMeetingsButton()->click();
    QCOMPARE(alone.top(), only);
    alone.resize(600, 700);
    alone.show();
    QVERIFY(alone.grab().save(screenshotPath(u"meeting_link_not_available_light_en"_s)));
}

// Theme and language are set before a harness is built, so the pages are created in the look of
// the current row. That look is part of each file name, which keeps the rows' pictures apart.
void MeetingDetailScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString look = appearanceName(dark, arabic);

    {
        // An organiser who may resubmit and also has a decision to take brings the approval card
        // and its buttons into one picture. Each block has its own scope, so one harness is torn
        // down, registry included, before the next starts.
        Harness organiser([](TestOrgServer& s) {
            s.routeJson("GET", kMeetingPath + u"/approval-status"_s,
                        approvalJson(u"InProgress"_s, false, true, true, u"dec-1"_s));
        });
        organiser.open(invitation({.status = u"InReview"_s,
                                   .role = u"Organizer"_s,
                                   .published = false,
                                   .reviewed = true,
                                   .session = u"Scheduled"_s,
                                   .teams = {}}));
        // The picture is taken after both separate loads have arrived; an earlier grab could catch
        // a half-filled page, and the accessibility check would miss the controls still to come.
        QTRY_VERIFY(organiser.shown(u"approvalCard"_s));
        QTRY_VERIFY(organiser.shown(u"participantRow"_s));
        QVERIFY(organiser.window.grab().save(screenshotPath(u"meeting_detail_organiser_"_s + look)));
        QVERIFY(expectAccessible(&organiser.window));

        organiser.click(u"rejectButton"_s);
        QTRY_VERIFY(Harness::dialog<ChoiceDialog>(u"decisionDialog"_s));
        QVERIFY(Harness::dialog<ChoiceDialog>(u"decisionDialog"_s)
                    ->grab()
                    .save(screenshotPath(u"meeting_detail_decision_dialog_"_s + look)));
        QVERIFY(expectAccessible(Harness::dialog<ChoiceDialog>(u"decisionDialog"_s)));
    }
    {
        Harness memberPage([](TestOrgServer& s) {
            s.routeJson("GET", kManagementPath + u"/delegate-candidates"_s,
                        QJsonArray{QJsonObject{{u"email"_s, u"karim.nasser@northwind.example"_s},
                                               {u"name"_s, u"Karim Nasser"_s},
                                               {u"role"_s, u"Alternate director"_s}}});
            // Replaces the default state with a given answer, so the picture shows a page where
            // the user has already responded.
            s.routeJson("GET", kManagementPath + u"/response-state"_s,
                        stateWith(participantRow(2, u"Tentative"_s)));
        });
        memberPage.open(invitation({}));
        QTRY_VERIFY(memberPage.button(u"acceptButton"_s));
        QTRY_VERIFY(memberPage.shown(u"participantRow"_s));
        QVERIFY(memberPage.window.grab().save(screenshotPath(u"meeting_detail_member_"_s + look)));
        QVERIFY(expectAccessible(&memberPage.window));

        memberPage.click(u"delegateButton"_s);
        QTRY_VERIFY(Harness::dialog<DelegateDialog>());
        // Waits for the candidates, then sets a day so that the picture includes the expiry text
        // and the controls that go with a chosen date.
        QTRY_VERIFY(!Harness::dialog<DelegateDialog>()->isLoading());
        Harness::dialog<DelegateDialog>()->setExpiryDay(QDate::currentDate().addDays(7));
        QVERIFY(Harness::dialog<DelegateDialog>()->grab().save(
            screenshotPath(u"meeting_detail_delegate_dialog_"_s + look)));
        QVERIFY(expectAccessible(Harness::dialog<DelegateDialog>()));
    }
    {
        Harness viewOnly;
        MeetingInvitation m = invitation({});
        m.accessOnly = true;
        // The grant is passed explicitly here, whereas viewOnlyWithoutGrant() covers the page
        // without one.
        AdditionalAccessGrant grant;
        grant.accessType = u"Observer"_s;
        viewOnly.open(m, grant);
        QTRY_VERIFY(viewOnly.shown(u"participantRow"_s));
        QVERIFY(viewOnly.window.grab().save(screenshotPath(u"meeting_detail_view_only_"_s + look)));
        QVERIFY(expectAccessible(&viewOnly.window));

        // Both feeds are empty by default, so any id ends in the not-found page. It is pushed over
        // the view-only page, so this harness serves for two pictures.
        auto* resolver = new MeetingLinkResolverScreen(*viewOnly.member.scope, u"missing"_s);
        viewOnly.stack->push(resolver);
        QTRY_VERIFY(resolver->isNotFound());
        QVERIFY(viewOnly.window.grab().save(screenshotPath(u"meeting_link_not_available_"_s + look)));
        QVERIFY(expectAccessible(&viewOnly.window));
    }
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(MeetingDetailScreenTest)
#include "tst_meeting_detail_screen.moc"
