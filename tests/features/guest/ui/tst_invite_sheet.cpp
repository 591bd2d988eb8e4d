/*
 * Drives the invite sheet through its buttons and checks both what it shows and what reaches the
 * test server, the clipboard, the share sheet and the link opener. Each test builds an
 * InviteSheetHarness, adds calls to its server, opens the sheet and finds widgets by object name.
 * Polling follows the harness's manual clock, so a test moves time with clock.advance(), while
 * answers from the server are awaited with the QTRY macros. A fault must be set on the server
 * before the action that is to meet it.
 */
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/guest/invite_calendar.h"
#include "features/guest/ui/invite_sheet.h"
#include "org_server/guest_calls.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/recording_launcher.h"
#include "support/recording_share.h"
#include "support/screenshots.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A POST to this path creates an invitation. The routes for one invitation, such as its guests,
// decisions and e-mail, are this path followed by "/{id}/" and a name.
const QString kInvitePath = u"/api/call-invite"_s;

// A signed-in member with the organisation's guest calls, a window to open the sheet over, a manual
// clock, and a share sheet and link opener that record what they are handed.
struct InviteSheetHarness : PageWindow {
    // Declared before member, which keeps a pointer to it: members are destroyed in reverse order,
    // so the clock outlives the scope that reads it. Time stands at 09:30 UTC until a test
    // advances it.
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC)};
    MemberScope member{memberSession(u"Amira Haddad"_s),
                       {sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock))}};
    // Needs member.server, so it has to stay below member.
    GuestCalls calls{member.server, {.memberAuth = TestOrgServer::Auth::None}};
    std::shared_ptr<RecordingShare> sharing = std::make_shared<RecordingShare>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    InviteSheetHarness()
    {
        // The registry is one for the whole process. Both recorders go in before a sheet can open,
        // so that sharing and opening links end up in them.
        PlatformRegistry::instance().add(QString::fromLatin1(Share::kPluginName), sharing);
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        showWindow(QSize(760, 900));
    }
    ~InviteSheetHarness()
    {
        // The sheet and its pages are closed in the destructor's body, while the clock, the server
        // and the scope still exist; these members are destroyed only after it.
        if (KitModalSheet* open = sheetModal())
            open->dismiss();
        settle();
        closePages();
        // Clears the entries so that the next test does not find the recorders of this one.
        PlatformRegistry::instance().add(QString::fromLatin1(Share::kPluginName), nullptr);
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), nullptr);
    }

    ProviderScope& scope() { return *member.scope; }

    void open(std::optional<QString> title, InviteSheetOptions options = {})
    {
        // The sheet's coroutine is started and left running; the wait below ends as soon as the
        // sheet is among the window's children. It does not wait for the content, which tests look
        // for themselves.
        spawn(showInviteSheet(scope(), &window, std::move(title), std::move(options)));
        QTRY_VERIFY(sheet());
    }
    InviteSheet* sheet() const { return window.findChild<InviteSheet*>(); }
    KitModalSheet* sheetModal() const { return sheet() ? KitModalSheet::of(sheet()) : nullptr; }
    void closeSheet()
    {
        // Waits until the old sheet is really gone, because a following open() would otherwise
        // find it and return at once.
        sheetModal()->dismiss();
        QTRY_VERIFY(!sheet());
    }
    template <class T = QWidget> T* find(const QString& name) const
    {
        for (T* w : window.findChildren<T*>(name)) {
            // Hidden widgets are skipped, so a null result means "not shown" as well as "not
            // there". When several match, the first in child order is returned: for a row button
            // that is the topmost row that shows it.
            if (w->isVisibleTo(&window))
                return w;
        }
        return nullptr;
    }
    void press(const QString& name) const
    {
        auto* button = find<QAbstractButton>(name);
        // On failure this macro leaves press() only, so nothing is clicked through a null pointer,
        // but the calling test runs on, already marked as failed.
        QVERIFY2(button && button->isEnabled(), qPrintable(name));
        // click() runs the connected slots before it returns, so a test can check the first
        // reaction without turning the event loop.
        button->click();
    }
    int guestPulls() const
    {
        // Counts from the start of the harness and not from the last opening of the sheet.
        return int(member.server.requests("GET", kInvitePath + u"/{id}/guests"_s).size());
    }
    // Refused attempts count too: a creation that fails once and is then retried gives 2.
    int creations() const { return int(member.server.requests("POST", kInvitePath).size()); }
    // The lobby rows shown, as "name:buttons" in order.
    QStringList rows() const
    {
        QStringList out;
        for (QWidget* row : window.findChildren<QWidget*>(u"guestLobbyRow"_s)) {
            if (!row->isVisibleTo(&window))
                continue;
            QStringList parts{row->findChild<KitText*>(u"lobbyName"_s)->text()};
            // The fixed order of these names sets the order in the text, wherever the buttons sit
            // on screen. Cutting the five letters of "lobby" makes "lobbyAdmit" into "admit", so a
            // waiting guest reads "Layla Mansour:deny:admit".
            for (const char* name : {"lobbySpinner", "lobbyRemove", "lobbyDeny", "lobbyAdmit"}) {
                QWidget* w = row->findChild<QWidget*>(QString::fromLatin1(name));
                if (w && w->isVisibleTo(row))
                    parts << QString::fromLatin1(name).mid(5).toLower();
            }
            out << parts.join(u':');
        }
        return out;
    }
    QString headingOf(const QString& name) const
    {
        QWidget* heading = find(name);
        // An absent heading gives an empty string, so QTRY_COMPARE can keep asking until the
        // heading appears.
        return heading ? heading->findChild<KitText*>()->text() : QString();
    }
};

// Two guests wait and one is admitted; the blank name of the second is there to show up as
// "Guest". The tickets stay even when lobby is false, so a sheet that ignored the flag would have
// guests to list.
GuestCall lobbyCall(bool lobby = true)
{
    GuestCall call{.inviteId = u"inv-1"_s,
                   .pin = u"482913"_s,
                   .linkCode = u"ABCD-EFGH"_s,
                   .hostName = u"Amira Haddad"_s,
                   .title = u"Audit prep"_s,
                   .lobbyEnabled = lobby};
    call.startedUtc = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
    call.tickets = {{.id = u"t1"_s, .name = u"Layla Mansour"_s, .status = u"pending"_s},
                    {.id = u"t2"_s, .name = u"  "_s, .status = u"pending"_s},
                    {.id = u"t3"_s, .name = u"Omar Khalil"_s, .status = u"admitted"_s}};
    return call;
}

// The invitation the server describes for a kept call, as the host screen passes it on.
CallInvite inviteOf(const GuestCall& call)
{
    CallInvite invite;
    invite.inviteId = call.inviteId;
    invite.pin = call.pin;
    invite.linkCode = call.linkCode;
    // The tickets are not carried over: CallInvite is filled with the call's own data only, so the
    // guests on the sheet have to come from the server.
    invite.joinUrl = u"https://org.example/join/"_s + call.linkCode;
    invite.roomName = call.roomName;
    invite.hostName = call.hostName;
    invite.title = call.title;
    invite.lobbyEnabled = call.lobbyEnabled;
    return invite;
}

} // namespace

class InviteSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::setDark(false);
    }

    // An invitation that is given is shown as it is: no creation, and without a lobby no lobby list is
    // asked for.
    void existingWithoutLobbyAsksNothing()
    {
        InviteSheetHarness h;
        const GuestCall call = h.calls.add(lobbyCall(false));
        h.open(u"Audit prep"_s, {.existing = inviteOf(call)});
        QTRY_VERIFY(h.find(u"inviteContent"_s));
        QCOMPARE(h.find<KitText>(u"invitePin"_s)->text(), u"482913"_s);
        QVERIFY(!h.find(u"inviteLobby"_s));
        // Ten seconds would hold three polls of 3 seconds, so a timer started by mistake would
        // show in the count below.
        h.clock.advance(std::chrono::seconds(10));
        PageWindow::settle();
        QCOMPARE(h.guestPulls(), 0);
        QCOMPARE(h.creations(), 0);
        QCOMPARE(KitModalSheet::of(h.sheet())->heightShare(), 0.72);
    }

    // With a lobby the guests are listed at once and every 3 seconds while the sheet is open: the
    // waiting ones with Deny and Admit, the admitted ones under "In the call" with Remove.
    void lobbyIsPolledWhileOpen()
    {
        InviteSheetHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        h.open(u"Audit prep"_s, {.existing = inviteOf(call)});
        // Three rows after a single request: the clock has not moved, so the first pull comes with
        // the opening and not from the timer.
        QTRY_COMPARE(h.rows().size(), 3);
        QCOMPARE(h.guestPulls(), 1);
        QCOMPARE(h.headingOf(u"lobbyWaitingHeading"_s), u"Waiting to join (2)"_s);
        QCOMPARE(h.headingOf(u"lobbyAdmittedHeading"_s), u"In the call (1)"_s);
        QCOMPARE(h.rows(), (QStringList{u"Layla Mansour:deny:admit"_s, u"Guest:deny:admit"_s,
                                        u"Omar Khalil:remove"_s}));

        // A guest who knocks now shows at the next pull, 3 seconds on.
        QVERIFY(h.calls.knock(call.inviteId, u"Noor Saleh"_s));
        // 2900 ms is just short of the interval and must bring nothing; the further 100 ms
        // complete the 3 seconds and bring the second pull.
        h.clock.advance(std::chrono::milliseconds(2900));
        PageWindow::settle();
        QCOMPARE(h.guestPulls(), 1);
        QCOMPARE(h.rows().size(), 3);
        h.clock.advance(std::chrono::milliseconds(100));
        QTRY_COMPARE(h.guestPulls(), 2);
        QTRY_COMPARE(h.headingOf(u"lobbyWaitingHeading"_s), u"Waiting to join (3)"_s);
        // The new guest stands after the two who waited before and ahead of the admitted one,
        // whose row moves to index 3.
        QCOMPARE(h.rows().at(2), u"Noor Saleh:deny:admit"_s);

        h.closeSheet();
        // Time for three more polls passes, and the count stays at 2 because closing the sheet
        // ends the polling.
        h.clock.advance(std::chrono::seconds(9));
        PageWindow::settle();
        QCOMPARE(h.guestPulls(), 2);
    }

    void emptyLobby()
    {
        InviteSheetHarness h;
        GuestCall bare = lobbyCall();
        bare.tickets.clear();
        const GuestCall call = h.calls.add(bare);
        h.open(std::nullopt, {.existing = inviteOf(call)});
        QTRY_VERIFY(h.find(u"lobbyEmpty"_s));
        // With nobody waiting the heading has no number, and the heading for admitted guests is
        // not shown at all.
        QCOMPARE(h.headingOf(u"lobbyWaitingHeading"_s), u"Waiting room"_s);
        QCOMPARE(h.find<KitText>(u"lobbyEmpty"_s)->text(),
                 u"No one is waiting yet. You’ll see guests here to admit."_s);
        QVERIFY(!h.find(u"lobbyAdmittedHeading"_s));
    }

    // Admit spins on its own row only; once the server agrees the row goes, and the next poll lists
    // the guest as in the call. Deny and Remove act on the server the same way.
    void admitDenyAndRemove()
    {
        InviteSheetHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        // The answer is held back; the rows are read before the event loop turns again.
        h.member.server.setFault("POST", kInvitePath + u"/{id}/decide"_s,
                                 {.delay = std::chrono::milliseconds(300), .remaining = 1});
        h.open(u"Audit prep"_s, {.existing = inviteOf(call)});
        QTRY_COMPARE(h.rows().size(), 3);
        h.press(u"lobbyAdmit"_s);
        // Read without waiting: the spinner has to replace both buttons in the click itself, and
        // the other rows must keep theirs.
        QCOMPARE(h.rows(),
                 (QStringList{u"Layla Mansour:spinner"_s, u"Guest:deny:admit"_s, u"Omar Khalil:remove"_s}));
        // The clock has not moved, so no poll can explain this. The row goes because the answer
        // came, and the guest is in neither list until the next poll.
        QTRY_COMPARE(h.rows(), (QStringList{u"Guest:deny:admit"_s, u"Omar Khalil:remove"_s}));
        QCOMPARE(h.calls.call(u"inv-1"_s)->tickets.at(0).status, u"admitted"_s);
        h.clock.advance(InviteSheet::kLobbyPoll);
        QTRY_COMPARE(h.headingOf(u"lobbyAdmittedHeading"_s), u"In the call (2)"_s);

        // The first waiting guest was admitted above, so this presses Deny for the second, ticket
        // index 1.
        h.press(u"lobbyDeny"_s);
        QTRY_COMPARE(h.calls.call(u"inv-1"_s)->tickets.at(1).status, u"denied"_s);
        QTRY_COMPARE(h.headingOf(u"lobbyWaitingHeading"_s), u"Waiting room"_s);

        h.press(u"lobbyRemove"_s);
        QTRY_COMPARE(h.member.server.requests("POST", kInvitePath + u"/{id}/remove"_s).size(), 1);
        // Two guests were in the call and one is removed, which leaves one row; nobody is waiting
        // any more.
        QTRY_COMPARE(h.rows().size(), 1);
    }

    // A decision the server refuses keeps the guest where it was and says so: a failed admission must
    // not look done.
    void refusedDecisionKeepsTheRow_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("admit") << u"/{id}/decide"_s << u"lobbyAdmit"_s
                               << QStringList{u"Layla Mansour:deny:admit"_s, u"Guest:deny:admit"_s,
                                              u"Omar Khalil:remove"_s};
        QTest::newRow("remove") << u"/{id}/remove"_s << u"lobbyRemove"_s
                                << QStringList{u"Layla Mansour:deny:admit"_s, u"Guest:deny:admit"_s,
                                               u"Omar Khalil:remove"_s};
    }
    void refusedDecisionKeepsTheRow()
    {
        QFETCH(QString, route);
        QFETCH(QString, button);
        QFETCH(QStringList, after);
        InviteSheetHarness h;
        const GuestCall call = h.calls.add(lobbyCall());
        h.member.server.setFault("POST", kInvitePath + route, {.status = 500});
        h.open(u"Audit prep"_s, {.existing = inviteOf(call)});
        QTRY_COMPARE(h.rows().size(), 3);
        h.press(button);
        // The message marks the end of the failed request, so the rows are compared only after it.
        // They must equal the list from before the click, with the buttons back and no spinner
        // left.
        QTRY_COMPARE(h.message(), u"Couldn’t update the guest. Please try again."_s);
        QCOMPARE(h.rows(), after);
    }

    // Each opening without an invitation creates one, with the call it is for.
    void createsOnePerOpening()
    {
        InviteSheetHarness h;
        // Without an existing invitation the sheet has to make one from the target given here. The
        // title travels in the request as well.
        h.open(u"Omar Khalil"_s, {.targetKind = u"call"_s, .targetId = u"c-9"_s});
        QTRY_VERIFY(h.find(u"inviteContent"_s));
        QCOMPARE(h.creations(), 1);
        const QJsonObject body = h.member.server.lastRequest("POST", kInvitePath).json().toObject();
        QCOMPARE(body.value(u"targetKind"_s).toString(), u"call"_s);
        QCOMPARE(body.value(u"targetId"_s).toString(), u"c-9"_s);
        QCOMPARE(body.value(u"title"_s).toString(), u"Omar Khalil"_s);
        QCOMPARE(body.value(u"lobbyEnabled"_s).toBool(), true);
        // An option that is not given leaves its key out of the body. The second opening below
        // sets sessionDayId, and there the key has to be present.
        QVERIFY(!body.contains(u"sessionDayId"_s));
        QTRY_VERIFY(h.find(u"inviteLobby"_s));
        QTRY_COMPARE(h.guestPulls(), 1);
        h.closeSheet();
        // The target differs from the first one, so the second request shows that nothing is
        // carried over from the closed sheet.
        h.open(u"Budget"_s, {.targetKind = u"demo"_s, .targetId = u"m-7"_s, .sessionDayId = u""_s});
        QTRY_COMPARE(h.creations(), 2);
        QTRY_VERIFY(h.find(u"inviteContent"_s));
        const QJsonObject second = h.member.server.lastRequest("POST", kInvitePath).json().toObject();
        QCOMPARE(second.value(u"targetKind"_s).toString(), u"demo"_s);
        QVERIFY(second.contains(u"sessionDayId"_s));
        // The server holds two separate calls: the second opening did not reuse the first
        // invitation.
        QCOMPARE(h.calls.calls().size(), 2);
    }

    // A refused creation shows the server's reason; "Try again" asks again.
    void refusedCreationShowsTheReason()
    {
        InviteSheetHarness h;
        // remaining is 1, so only the first creation is refused and the retry goes through.
        h.member.server.setFault("POST", kInvitePath, {.status = 403, .remaining = 1});
        h.open(u"Omar Khalil"_s, {.targetId = u"c-9"_s});
        QTRY_VERIFY(h.find(u"inviteFailed"_s));
        // Checks that some reason is shown, not its wording.
        QVERIFY(!h.find<KitText>(u"inviteFailureText"_s)->text().isEmpty());
        h.press(u"inviteRetry"_s);
        QTRY_VERIFY(h.find(u"inviteContent"_s));
        QCOMPARE(h.creations(), 2);
    }

    void shareText()
    {
        CallInvite invite = inviteOf(lobbyCall());
        QCOMPARE(InviteSheet::shareText(invite),
                 u"Amira Haddad is inviting you to a Quorvel call\n\nJoin the call: "
                 "https://org.example/join/ABCD-EFGH\nOr open the Quorvel app and enter PIN: 482913"_s);
        // A name of spaces counts as no name, and the opening line then does without a host.
        invite.hostName = u"  "_s;
        QVERIFY(InviteSheet::shareText(invite).startsWith(u"You’re invited to a Quorvel call\n\n"_s));
    }

    // Copying, sharing and both calendars, from the buttons.
    void copyShareAndCalendars()
    {
        InviteSheetHarness h;
        GuestCall untitled = lobbyCall(false);
        // Without a title the sheet falls back to "Quorvel call", which is expected below in the
        // web link, the subject and the calendar file.
        untitled.title.clear();
        // Slash and colon cannot be used freely in file names. Each becomes an underscore, so
        // AB/CD:EF is saved as AB_CD_EF.
        untitled.linkCode = u"AB/CD:EF"_s;
        const CallInvite invite = inviteOf(h.calls.add(untitled));
        h.open(std::nullopt, {.existing = invite});
        QTRY_VERIFY(h.find(u"inviteContent"_s));

        h.press(u"inviteCopyPin"_s);
        // Compared without waiting, since the copy happens within the click.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"482913"_s);
        QCOMPARE(h.message(), u"PIN copied"_s);
        h.press(u"inviteCopyLink"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), invite.joinUrl);
        QCOMPARE(h.message(), u"Link copied"_s);

        h.press(u"inviteShare"_s);
        QTRY_COMPARE(h.sharing->shared.size(), 1);
        QCOMPARE(h.sharing->shared.at(0).text, InviteSheet::shareText(invite));
        QCOMPARE(h.sharing->shared.at(0).subject, u"Join the call"_s);

        h.press(u"inviteGoogle"_s);
        QTRY_COMPARE(h.launcher->opened.size(), 1);
        const QUrl web = h.launcher->opened.at(0);
        QCOMPARE(web.host(), QString::fromLatin1(kWebCalendarHost));
        // The link writes spaces as "+".
        QCOMPARE(QUrlQuery(web).queryItemValue(u"text"_s, QUrl::FullyDecoded).replace(u'+', u' '),
                 u"Quorvel call"_s);

        h.press(u"inviteOutlook"_s);
        QTRY_COMPARE(h.sharing->shared.size(), 2);
        // Taken as a copy, so its path and bytes stay usable when the list of shares changes later
        // on.
        const RecordingShare::Shared file = h.sharing->shared.at(1);
        QCOMPARE(QFileInfo(file.path).fileName(), u"quorvel-invite-AB_CD_EF.ics"_s);
        QCOMPARE(file.path, InviteSheet::calendarFilePath(invite.linkCode));
        QCOMPARE(file.mimeType, u"text/calendar"_s);
        QCOMPARE(file.subject, u"Quorvel call"_s);
        // The event starts at the clock's present time and lasts 30 minutes. Because the manual
        // clock stands still, the file built here carries the same stamp as the one the sheet
        // shared, and the bytes can be compared in full.
        const QDateTime start = h.clock.now().toLocalTime();
        QCOMPARE(file.bytes, buildInviteIcs(start, start.addSecs(1800), u"Quorvel call"_s, invite.joinUrl,
                                            invite.pin, invite.hostName, u"inv-1@quorvel"_s, h.clock)
                                 .toUtf8());
        // The file holds the PIN and the join link, so neither the group nor others may read it.
        QCOMPARE(QFileInfo(file.path).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        // A desktop that takes neither says so.
        h.sharing->accept = false;
        h.press(u"inviteOutlook"_s);
        QTRY_COMPARE(h.message(), u"Couldn’t create the calendar file."_s);
        // The file outlives the sheet, so the test deletes it itself.
        QFile::remove(file.path);
    }

    // The e-mail asks for an address (a blank one cannot be confirmed), sends it in the interface's
    // language and says where it went; a cancelled dialog sends nothing.
    void emailInvite()
    {
        InviteSheetHarness h;
        const CallInvite invite = inviteOf(h.calls.add(lobbyCall(false)));
        h.open(invite.title, {.existing = invite});
        QTRY_VERIFY(h.find(u"inviteContent"_s));
        const QString mailPath = kInvitePath + u"/{id}/email"_s;

        h.press(u"inviteEmail"_s);
        FieldsDialog* prompt = nullptr;
        // The assignment sits inside the condition, so each retry looks the dialog up again until
        // there is one; the extra parentheses mark it as intended.
        QTRY_VERIFY((prompt = PageWindow::dialog<FieldsDialog>()));
        QCOMPARE(prompt->okButton()->text(), u"Send"_s);
        prompt->cancelButton()->click();
        // Waits for the cancelled dialog to go, so that the next lookup cannot find it again.
        // Settling then gives a wrongly sent request time to arrive before the count.
        QTRY_VERIFY(!PageWindow::dialog<FieldsDialog>());
        PageWindow::settle();
        QCOMPARE(h.member.server.requests("POST", mailPath).size(), 0);

        h.press(u"inviteEmail"_s);
        QTRY_VERIFY((prompt = PageWindow::dialog<FieldsDialog>()));
        prompt->setText(0, u"   "_s);
        prompt->okButton()->click();
        // Confirming a blank address leaves the dialog open with an error at its field. The same
        // dialog is then filled in properly.
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->error(0), u"This field is required"_s);
        prompt->setText(0, u"  lina@example.org "_s);
        prompt->okButton()->click();
        QTRY_COMPARE(h.message(), u"Invite sent to lina@example.org"_s);
        const QList<QPair<QString, QString>> mailed = h.calls.call(u"inv-1"_s)->mailed;
        QCOMPARE(mailed.size(), 1);
        // The spaces around the address are gone in what the server received, as they are in the
        // message.
        QCOMPARE(mailed.at(0).first, u"lina@example.org"_s);
        // The language is English because init() sets it before each test.
        QCOMPARE(mailed.at(0).second, u"en"_s);

        h.member.server.setFault("POST", mailPath, {.status = 500});
        h.press(u"inviteEmail"_s);
        QTRY_VERIFY((prompt = PageWindow::dialog<FieldsDialog>()));
        prompt->setText(0, u"omar@example.org"_s);
        prompt->okButton()->click();
        QTRY_COMPARE(h.message(), u"Couldn’t send the email. Please try again."_s);
    }

    void looks_data() { addAppearanceRows(); }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::setDark(dark);
        const QString look = appearanceName(dark, arabic);
        // Built after language and theme are set, so the window is created with both.
        InviteSheetHarness h;
        const GuestCall call = h.calls.add(lobbyCall());

        // Creating shows until the (held back) refusal comes, then the failure view.
        h.member.server.setFault("POST", kInvitePath,
                                 {.status = 403, .delay = std::chrono::milliseconds(400), .remaining = 1});
        h.open(u"Omar Khalil"_s, {.targetId = u"c-9"_s});
        // Checked without waiting, because the state has to be there as soon as the sheet is.
        QVERIFY(h.find(u"inviteCreating"_s));
        h.window.grab().save(screenshotPath(u"invite_sheet_creating_"_s + look));
        QVERIFY(expectAccessible(&h.window));
        QTRY_VERIFY(h.find(u"inviteFailed"_s));
        h.window.grab().save(screenshotPath(u"invite_sheet_failed_"_s + look));
        QVERIFY(expectAccessible(&h.window));
        h.closeSheet();

        // This opening is given its invitation, so it creates nothing and goes straight to the
        // content.
        h.open(call.title, {.existing = inviteOf(call)});
        QTRY_COMPARE(h.rows().size(), 3);
        auto* scroll = h.find<QScrollArea>(u"inviteContent"_s);
        // The lobby may lie below the visible part, so the content is scrolled to its end before
        // the picture is taken.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        PageWindow::settle();
        h.window.grab().save(screenshotPath(u"invite_sheet_lobby_"_s + look));
        QVERIFY(expectAccessible(&h.window));
        AppTheme::setDark(false);
    }
};

// Widgets, dialogs and the clipboard need the full QApplication that QTEST_MAIN sets up.
QTEST_MAIN(InviteSheetTest)
#include "tst_invite_sheet.moc"
