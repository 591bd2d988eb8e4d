/*
 * Drives the resolution detail page, the vote form, the decision sheet and the resolutions list
 * against a test HTTP server, and checks both what is on screen and what reaches the server. Each
 * test builds a Harness, which owns the offline store, the signed-in member, a hand-moved clock
 * and the window. A test fills the harness's details and settings first, adds its POST routes,
 * then opens the page and waits for it to load. Clicks lead through dialogs to requests, which are
 * read back from the server's record. Replies and page updates arrive through the event loop, so
 * checks on them retry, while checks that nothing happened wait a short while first.
 */
#include "core/l10n/l10n.h"
#include "core/offline/offline_store_providers.h"
#include "core/offline/offline_test_support.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/resolutions/ui/record_decision_sheet.h"
#include "features/resolutions/ui/resolution_detail_screen.h"
#include "features/resolutions/ui/resolution_vote_form.h"
#include "features/resolutions/ui/resolutions_screen.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"
#include "support/text_contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row made there. A new table-driven test therefore needs both declarations here, with matching
// names.
class ResolutionScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. Language and theme are set
    // through static calls and outlive a test: screenshots() leaves Arabic or dark behind, and a
    // failed check returns before any restoring line at the end of a test. Resetting here keeps
    // the English texts compared below valid.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void detailVisibility_data();
    void detailVisibility();
    void noteDialog_data();
    void noteDialog();
    void voteOutcomes_data();
    void voteOutcomes();
    void formKeepsTypedAnswersAcrossPolls();
    void pollingSkippedWhileVoting();
    void hostActionsConfirmFirst();
    void decisionSheetDefaults_data();
    void decisionSheetDefaults();
    void failedEndKeepsThePage();
    void listGroupsSearchesAndFilters();
    void voteButtonsReadInBothAppearances_data();
    void voteButtonsReadInBothAppearances();
    void screenshots_data() { testing::addAppearanceRows(); }
    void screenshots();
};

namespace {

const QString kId = u"res-7"_s;
// The "{id}" part is a route pattern, so one handler answers for res-7, res-8 and any other id.
// The same pattern text is used again to look up the recorded requests.
const QString kDetails = u"/api/desktop/resolutions/{id}"_s;
const QString kVote = u"/api/desktop/resolutions/{id}/vote"_s;
const QString kList = u"/api/desktop/resolutions"_s;
const QString kSettings = u"/api/resolution-settings"_s;

// Text that is not a JSON object, a mistyped row included, gives an empty object instead of an
// error. For details that means no overrides, and for settings it means the page's defaults.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Works on its own copy of base and replaces top-level keys only. Passing {"canVote":false}
// changes that one key, but passing a "counts" object would replace the whole of it, not just the
// numbers named.
QJsonObject merged(QJsonObject base, const QJsonObject& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A live resolution the member may vote on, with a small form and three voters.
QJsonObject liveResolution()
{
    // The voters cover three cases: not voted, voted yes, and voted with a blank choice.
    // formAnswersJson is JSON held inside a string, which prefills the name and gives the score as
    // the number 3. There is no selectedChoice and no roundNumber, so rows that need them must add
    // them.
    return parse(R"({"id":"res-7","subject":"Approve an interim dividend of 0.42 per share",
        "notesToVoters":"Payable on 30 January.","workspaceLabel":"Northwind Holdings",
        "votingDeadlineLabel":"Closes 19 Dec 2026, 17:00","isCirculated":true,"canVote":true,"liveState":"live",
        "votingType":1,"votingTypeLabel":"Simple majority","quorumRequiredCast":5,"quorumMet":false,
        "counts":{"yes":2,"no":1,"abstain":0,"needMoreInfo":1,"pending":3},
        "formItems":[{"id":"q-name","type":"text","question":"Name for the minutes","mandatory":true},
                     {"id":"q-papers","type":"checkbox","question":"Papers read","choices":["Paper 4.2","Accounts"],
                      "includeComment":true},
                     {"id":"q-score","type":"rating","question":"Confidence"}],
        "formAnswersJson":"{\"q-name\":\"Amira Haddad\",\"q-score\":3}",
        "voters":[{"fullName":"Amira Haddad","hasVoted":false,"isCurrentUser":true},
                  {"fullName":"Daniel Okafor","hasVoted":true,"choice":"yes"},
                  {"fullName":"Sofia Lindqvist","hasVoted":true,"choice":""}]})");
}

// The route handlers keep a pointer to this object, so a harness has to stay where it was built
// and must not be copied or moved.
struct Harness : testing::PageWindow {
    testing::OfflineStoreFixture offline;
    std::shared_ptr<OfflineStore> store;
    std::unique_ptr<testing::MemberScope> member;
    // Starts at the same instant as the offline fixture. The page holds a pointer to this clock,
    // which is why the destructor closes the pages while the clock still exists.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)};
    // Becomes null by itself when the page is destroyed, for instance after it is popped, and is
    // set again by the next open().
    QPointer<ResolutionDetailScreen> page;
    // Read when a request comes in, not when the route is set up. A test can change it between two
    // reads, and the next read of any resolution id gets the new content.
    QJsonObject details = liveResolution();
    QJsonObject settings;

    Harness()
    {
        offline.setUp(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
        store = offline.newStore();
        // The provider is overridden with the very store kept in this harness, so votes the page
        // queues can be read back by the test through store->pendingVotes().
        member = std::make_unique<testing::MemberScope>(
            testing::memberSession(u"Amira Haddad"_s),
            std::vector<ProviderOverride>{offlineStoreProvider.overrideWithValue(store)});
        // Blocks until the user row is written, so it is in the store before any page opens.
        testing::waitTask(
            member->store->writeUser(u"u-1"_s, u"amira"_s, u"Amira Haddad"_s, u"amira@n.example"_s));
        server().route("GET", kDetails,
                       [this](const RecordedRequest&) { return TestResponse::json(details); });
        server().route("GET", kSettings,
                       [this](const RecordedRequest&) { return TestResponse::json(settings); });
        showWindow(QSize(1000, 1300));
    }

    // The order matters: pages go first because they use the scope, then the member with its scope
    // and server, then the harness's own hold on the store. Only then is the offline fixture under
    // that store torn down.
    ~Harness()
    {
        closePages();
        member.reset();
        store.reset();
        offline.tearDown();
    }

    TestOrgServer& server() { return member->server; }

    // Polling is off unless asked for, so tests that count detail reads see only the first load
    // and the reloads caused by an action. With polling on, time moves only when the test advances
    // the clock.
    ResolutionDetailScreen* open(bool pollLive = false, const QString& id = kId)
    {
        page =
            new ResolutionDetailScreen(*member->scope, id, u"Resolution"_s, u"current"_s, pollLive, &clock);
        // The base class must be named here. This open() hides the one in PageWindow, and a page
        // pointer converts to bool, so an unqualified call would pick this method again and
        // recurse without end.
        return PageWindow::open(page.data());
    }

    // Having data is not enough: the action panel must exist too, because the tests reach for its
    // buttons right after this turns true.
    bool loaded() const
    {
        auto* body = page->findChild<AsyncValueWidget*>();
        return body && body->view() == AsyncValueWidget::View::data &&
               page->findChild<QWidget*>(u"actionPanel"_s);
    }

    // Counts requests the server has received, whichever resolution they were for. A rise shows
    // that a reload was asked for, not yet that the page has handled the reply.
    int detailReads() const { return int(member->server.requests("GET", kDetails).size()); }
    // Takes the last part of the path, such as "end" or "record", and matches it against the route
    // pattern, so the id is not told apart.
    QList<RecordedRequest> posts(const QString& step) const
    {
        return member->server.requests("POST", kDetails + u'/' + step);
    }

    // The dialog opens some time after the click that asks for it, so this waits before answering.
    // When it does not appear, the check returns from this helper only, and the calling test goes
    // on to its next line.
    static void choose(const QString& buttonName)
    {
        QTRY_VERIFY(dialog<ChoiceDialog>());
        answer({}, buttonName);
    }
};

// A macro and not a function, because a failed QTRY_VERIFY returns from the function it stands in,
// and here that has to be the test itself. It expands to two statements, so it must not be the
// body of an if or a loop without braces.
#define OPEN_LOADED(h, ...)                                                                                  \
    (h).open(__VA_ARGS__);                                                                                   \
    QTRY_VERIFY((h).loaded())

} // namespace

// Values are streamed in the order the columns are added and must have exactly the column's type,
// which is why the literals carry _ba and _s. Each row states only what differs from the live
// resolution and from empty settings.
void ResolutionScreensTest::detailVisibility_data()
{
    QTest::addColumn<QByteArray>("details"); // merged into the live resolution
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("voters");
    QTest::addColumn<bool>("abstain");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("waiting"); // empty: none shown

    QTest::newRow("live, defaults") << R"({})"_ba
                                    << R"({})"_ba << true << true << false << u"Voting is LIVE"_s << u""_s;
    // Anonymity wins over the manager's right, unlike the hideIndividualVotesFromVoters setting
    // two rows further down, which a manager sees past.
    QTest::newRow("anonymous hides voters even from a manager")
        << R"({"isAnonymous":true,"canManageVoting":true})"_ba
        << R"({})"_ba << false << true << false << u"Voting is LIVE"_s << u""_s;
    QTest::newRow("hidden from voters") << R"({})"_ba
                                        << R"({"hideIndividualVotesFromVoters":true})"_ba << false << true
                                        << false << u"Voting is LIVE"_s << u""_s;
    QTest::newRow("hidden, but a manager sees them") << R"({"canManageVoting":true})"_ba
                                                     << R"({"hideIndividualVotesFromVoters":true})"_ba << true
                                                     << true << false << u"Voting is LIVE"_s << u""_s;
    QTest::newRow("abstain switched off") << R"({})"_ba
                                          << R"({"enableAbstainVoteOption":false})"_ba << true << false
                                          << false << u"Voting is LIVE"_s << u""_s;
    // The lock needs both a vote already cast and the setting turned off. The next row has the
    // same vote with default settings and stays open for changes.
    QTest::newRow("voted, changes not allowed") << R"({"selectedChoice":"yes"})"_ba
                                                << R"({"allowVotersToChangeVotesBeforeEnd":false})"_ba << true
                                                << true << true << u"Voting is LIVE"_s << u""_s;
    QTest::newRow("voted, changes allowed")
        << R"({"selectedChoice":"yes"})"_ba
        << R"({})"_ba << true << true << false << u"Voting is LIVE"_s << u""_s;
    QTest::newRow("round 3") << R"({"roundNumber":3})"_ba
                             << R"({})"_ba << true << true << false << u"Voting is LIVE — round 3"_s << u""_s;
    // Abstain is expected to be missing here although the setting allows it, because a member
    // without the right to vote gets no vote buttons at all.
    QTest::newRow("idle, no rights")
        << R"({"liveState":"idle","canVote":false})"_ba
        << R"({})"_ba << true << false << false << u"Voting has not started yet"_s
        << u"Voting hasn't started yet. You'll be able to vote once the organiser starts it."_s;
    // The stored value "needmoreinfo" is shown as "Need info", so this row also checks that the
    // raw choice is turned into its label.
    QTest::newRow("live, voted, no rights")
        << R"({"canVote":false,"selectedChoice":"needmoreinfo"})"_ba
        << R"({})"_ba << true << false << false << u"Voting is LIVE"_s << u"You voted: Need info"_s;
    // The raw "notApproved" has to appear as "Not Approved" in both texts, and the remarks are
    // joined on only in the waiting message.
    QTest::newRow("recorded with remarks")
        << R"({"liveState":"recorded","canVote":false,"decisionLabel":"notApproved","decisionRemarks":"Resubmit"})"_ba
        << R"({})"_ba << true << false << false << u"Decision recorded: Not Approved"_s
        << u"Decision: Not Approved — Resubmit"_s;
}

void ResolutionScreensTest::detailVisibility()
{
    QFETCH(QByteArray, details);
    QFETCH(QByteArray, settings);
    QFETCH(bool, voters);
    QFETCH(bool, abstain);
    QFETCH(bool, locked);
    QFETCH(QString, banner);
    QFETCH(QString, waiting);

    Harness h;
    // Both objects must be in place before the page opens, since the server hands out whatever
    // they hold when the request arrives.
    h.details = merged(liveResolution(), parse(details));
    h.settings = parse(settings);
    OPEN_LOADED(h);
    // The settings arrive after the details: the page follows them.
    QTRY_COMPARE(bool(h.shown(u"votersCard"_s)), voters);
    QTRY_COMPARE(bool(h.button(u"vote_abstain"_s)), abstain);
    QCOMPARE(bool(h.shown(u"lockNotice"_s)), locked);
    QCOMPARE(h.text(u"bannerText"_s), banner);
    QCOMPARE(h.text(u"waitingMessage"_s), waiting);
    // Without the right to vote there is neither a button nor a form to look at, so the checks
    // that dereference them run only when canVote is true.
    const bool canVote = h.details.value(u"canVote"_s).toBool();
    QCOMPARE(bool(h.button(u"vote_needmoreinfo"_s)), canVote);
    if (canVote) {
        // A locked vote keeps its buttons on screen but disabled, and turns the form read-only.
        QCOMPARE(h.button(u"vote_yes"_s)->isEnabled(), !locked);
        QCOMPARE(h.page->voteForm()->isReadOnly(), locked);
        QCOMPARE(bool(h.shown(u"currentVote"_s)), h.details.contains(u"selectedChoice"_s));
    }
    // A missing roundNumber reads as 0, so the pill is expected only from round 2 on. Of the rows
    // above, only "round 3" shows it.
    QCOMPARE(bool(h.shown(u"roundPill"_s)), h.details.value(u"roundNumber"_s).toInt() > 1);
    if (voters) {
        QStringList choices;
        for (QWidget* w : h.shown(u"votersCard"_s)->findChildren<QWidget*>(u"voterChoice"_s))
            choices << qobject_cast<KitText*>(w)->text();
        // Traced through the three voters: Amira has not voted and gets a dash, Daniel shows
        // "yes", and Sofia has voted but with a blank choice, so she gets a dash as well.
        QCOMPARE(choices, (QStringList{u"—"_s, u"yes"_s, u"—"_s}));
    }
}

void ResolutionScreensTest::noteDialog_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note"); // "<cancel>": the dialog is cancelled
    QTest::addColumn<bool>("refused"); // the dialog stays open with the required message
    QTest::addColumn<QString>("sent"); // the note that reaches the server, "<none>" when nothing is sent

    // Shared by most rows to show that the rule belongs to one choice: it makes the note required
    // for "no", while "yes" and "needmoreinfo" still offer an optional one.
    const QByteArray noRequired = R"({"requireVoteNoteOnNo":true})";
    QTest::newRow("no, required, blank")
        << u"no"_s << noRequired << u"Add a note"_s << u"   "_s << true << u"<none>"_s;
    // Blanks count only for the required check. Three spaces are refused in the row above, yet "
    // Cash risk " is sent with its outer spaces kept.
    QTest::newRow("no, required, typed")
        << u"no"_s << noRequired << u"Add a note"_s << u" Cash risk "_s << false << u" Cash risk "_s;
    QTest::newRow("yes, optional") << u"yes"_s << noRequired << u"Add a note (optional)"_s << u""_s << false
                                   << u""_s;
    QTest::newRow("yes, required") << u"yes"_s << QByteArray(R"({"requireVoteNoteOnYes":true})")
                                   << u"Add a note"_s << u""_s << true << u"<none>"_s;
    QTest::newRow("cancelled") << u"needmoreinfo"_s << noRequired << u"Add a note (optional)"_s
                               << u"<cancel>"_s << false << u"<none>"_s;
}

void ResolutionScreensTest::noteDialog()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, settings);
    QFETCH(QString, title);
    QFETCH(QString, note);
    QFETCH(bool, refused);
    QFETCH(QString, sent);

    Harness h;
    h.settings = parse(settings);
    h.server().route("POST", kVote, [](const RecordedRequest&) { return TestResponse::empty(204); });
    OPEN_LOADED(h);
    // The settings decide whether a note is required, and they load separately from the details.
    // Clicking before they arrive could open the dialog with the optional title.
    QTRY_VERIFY(h.member->scope->read(resolutionSettingsProvider).hasValue());
    h.button(u"vote_"_s + choice)->click();
    QTRY_VERIFY(Harness::dialog<FieldsDialog>());
    FieldsDialog* prompt = Harness::dialog<FieldsDialog>();
    QCOMPARE(prompt->windowTitle(), title);
    if (note == "<cancel>"_L1) {
        prompt->cancelButton()->click();
    } else {
        prompt->setText(0, note);
        prompt->okButton()->click();
    }
    // A refused note must leave the same dialog open with its message. It is then cancelled, so
    // these rows end like the cancelled one, with nothing sent.
    if (refused) {
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->error(0), u"A note is required to submit this vote."_s);
        prompt->cancelButton()->click();
    }
    QTRY_VERIFY(!Harness::dialog<FieldsDialog>());
    if (sent == "<none>"_L1) {
        // Nothing signals that a request was not made, so the event loop runs for 50 ms to let a
        // stray one reach the server before the empty record is checked. The page must also be
        // free again after a cancel.
        QTest::qWait(50);
        QVERIFY(h.member->server.requests("POST", kVote).isEmpty());
        QVERIFY(!h.page->isBusy());
        return;
    }
    QTRY_COMPARE(int(h.member->server.requests("POST", kVote).size()), 1);
    const QJsonObject body =
        QJsonDocument::fromJson(h.member->server.requests("POST", kVote)[0].body).object();
    QCOMPARE(body.value(u"note"_s).toString(), sent);
    QCOMPARE(body.value(u"choice"_s).toString(), choice);
}

void ResolutionScreensTest::voteOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("queued");

    QTest::newRow("recorded") << 204 << QByteArray() << u"Vote recorded: Yes"_s << 0;
    QTest::newRow("refused") << 409 << R"({"message":"Voting is closed"})"_ba
                             << u"Vote failed: Voting is closed"_s << 0;
    // A 503 is treated as being out of reach: the vote is kept in the offline store and one
    // pending vote is expected. The 409 above is an answer from the server, so its message is
    // shown and nothing is queued.
    QTest::newRow("unreachable") << 503 << QByteArray()
                                 << u"Saved offline — your Yes vote will sync when you reconnect"_s << 1;
}

void ResolutionScreensTest::voteOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, queued);

    Harness h;
    h.server().route("POST", kVote, [=](const RecordedRequest&) {
        return body.isEmpty() ? TestResponse::empty(status)
                              : TestResponse::bytes(body, "application/json", status);
    });
    OPEN_LOADED(h);
    // Taken before the click, so that a reload caused by the vote shows up as a higher count.
    const int readsBefore = h.detailReads();
    h.button(u"vote_yes"_s)->click();
    QTRY_VERIFY(Harness::dialog<FieldsDialog>());
    Harness::dialog<FieldsDialog>()->okButton()->click();
    QTRY_COMPARE(h.messages->currentMessage(), message);
    QVERIFY(!h.page->isBusy());
    QVERIFY(h.button(u"vote_yes"_s)->isEnabled());
    // Reads the same store the page writes to. Success and refusal must both leave it empty.
    QCOMPARE(int(testing::waitTask(h.store->pendingVotes()).size()), queued);
    // A vote that went through or was kept reloads the page; a refused one leaves it.
    if (status == 409) {
        QTest::qWait(50);
        QCOMPARE(h.detailReads(), readsBefore);
    } else {
        QTRY_VERIFY(h.detailReads() > readsBefore);
    }
}

void ResolutionScreensTest::formKeepsTypedAnswersAcrossPolls()
{
    Harness h;
    h.server().route("POST", kVote, [](const RecordedRequest&) { return TestResponse::empty(204); });
    OPEN_LOADED(h, true);
    ResolutionVoteForm* form = h.page->voteForm();
    // The form pointer is kept to compare after the poll, since a rebuilt form would lose what was
    // typed.
    QVERIFY(form);
    auto* name = form->findChild<QLineEdit*>(u"answer_q-name"_s);
    QCOMPARE(name->text(), u"Amira Haddad"_s);
    name->clear();
    QTest::keyClicks(name, u"A. Haddad"_s);
    const QList<QCheckBox*> ticks = form->findChildren<QCheckBox*>(u"check_q-papers"_s);
    // Ticked in reverse order on purpose for the check at the end: "Accounts" first and then
    // "Paper 4.2", which is the order expected in the answers sent.
    ticks[1]->click();
    ticks[0]->click();

    const int reads = h.detailReads();
    h.clock.advance(ResolutionDetailScreen::kPollInterval);
    QTRY_VERIFY(h.detailReads() > reads);
    // The read is counted when the request arrives, so this leaves time for the reply to reach the
    // page before the form is compared.
    QTest::qWait(50);
    QCOMPARE(h.page->voteForm(), form);
    QCOMPARE(name->text(), u"A. Haddad"_s);

    h.button(u"vote_yes"_s)->click();
    QTRY_VERIFY(Harness::dialog<FieldsDialog>());
    Harness::dialog<FieldsDialog>()->okButton()->click();
    QTRY_COMPARE(int(h.member->server.requests("POST", kVote).size()), 1);
    // Compared byte by byte, so key order matters too. The answers travel as a JSON string inside
    // the JSON body: the prefilled score 3 goes out as the text "3", and the untouched comment of
    // q-papers is sent as an empty string.
    QCOMPARE(
        h.member->server.requests("POST", kVote)[0].body,
        QByteArray(
            R"({"choice":"yes","note":"","answersJson":"{\"q-name\":\"A. Haddad\",)"
            R"(\"q-papers\":[\"Accounts\",\"Paper 4.2\"],\"q-papers__comment\":\"\",\"q-score\":\"3\"}"})"));
    // The vote ends before the page and the scope it reads go with the harness.
    QTRY_VERIFY(!h.page->isBusy());
}

void ResolutionScreensTest::pollingSkippedWhileVoting()
{
    Harness h;
    h.server().route("POST", kVote, [](const RecordedRequest&) { return TestResponse::empty(204); });
    // Answers only once the test has looked at the busy page; no request is left open at the end.
    h.server().setFault("POST", kVote, RouteFault::delayed(1500ms));
    OPEN_LOADED(h, true);
    int reads = h.detailReads();
    h.clock.advance(ResolutionDetailScreen::kPollInterval);
    // Shows first that one interval brings one read. Without this, the unchanged count further
    // down would prove nothing.
    QTRY_COMPARE(h.detailReads(), reads + 1);

    h.button(u"vote_no"_s)->click();
    QTRY_VERIFY(Harness::dialog<FieldsDialog>());
    Harness::dialog<FieldsDialog>()->setText(0, u"Too early"_s);
    Harness::dialog<FieldsDialog>()->okButton()->click();
    QTRY_VERIFY(h.page->isBusy());
    QTRY_COMPARE(int(h.member->server.requests("POST", kVote).size()), 1);
    QVERIFY(!h.button(u"vote_yes"_s)->isEnabled());
    QVERIFY(h.shown(u"busyBar"_s));
    reads = h.detailReads();
    // Two whole intervals pass while the vote is still open, so at least one poll would have been
    // due. The count has to stay as it was.
    h.clock.advance(ResolutionDetailScreen::kPollInterval * 2);
    QTest::qWait(100);
    QCOMPARE(h.detailReads(), reads);

    // A host action is ignored while the vote runs.
    h.details.insert(u"canStartVoting"_s, true);
    // Calls the action directly instead of through its button, so that it is the page's own busy
    // check that has to stop it.
    spawn(h.page->_start());
    QTest::qWait(50);
    QVERIFY(h.posts(u"start"_s).isEmpty());
    // The vote's reply is held back for 1.5 seconds, so this waits longer than the usual
    // five-second limit would allow on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!h.page->isBusy(), 10000);
}

void ResolutionScreensTest::hostActionsConfirmFirst()
{
    Harness h;
    // All the host rights are granted together and the served details do not change, so each
    // button is still offered after the step before it, even if the page reads the details again.
    h.details = merged(liveResolution(), parse(R"({"canVote":false,"canStartVoting":true,"canEndVoting":true,
                                                  "canVoteAgain":true,"canRecordDecision":true})"));
    for (const QString& step : {u"start"_s, u"end"_s, u"vote-again"_s})
        h.server().route("POST", kDetails + u'/' + step,
                         [](const RecordedRequest&) { return TestResponse::empty(204); });
    OPEN_LOADED(h);

    // Starting posts at once, with no dialog. Ending and voting again, below, send nothing until
    // confirmed.
    h.button(u"startVotingButton"_s)->click();
    QTRY_COMPARE(int(h.posts(u"start"_s).size()), 1);
    QTRY_COMPARE(h.messages->currentMessage(), u"Voting started."_s);
    // Each step waits for the page to be free, because a host action asked for while another is
    // running may be ignored.
    QTRY_VERIFY(!h.page->isBusy());

    h.button(u"endVotingButton"_s)->click();
    // Cancelling comes first and must send nothing. The later count of exactly one "end" request
    // then belongs to the confirmed click alone.
    Harness::choose(u"cancelButton"_s);
    QTest::qWait(50);
    QVERIFY(h.posts(u"end"_s).isEmpty());
    h.button(u"endVotingButton"_s)->click();
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>());
    QCOMPARE(Harness::dialog<ChoiceDialog>()->title(), u"End voting?"_s);
    Harness::choose(u"confirmButton"_s);
    QTRY_COMPARE(int(h.posts(u"end"_s).size()), 1);
    QTRY_COMPARE(h.messages->currentMessage(), u"Voting ended."_s);
    QTRY_VERIFY(!h.page->isBusy());

    h.button(u"voteAgainButton"_s)->click();
    QTRY_VERIFY(Harness::dialog<ChoiceDialog>());
    QCOMPARE(Harness::dialog<ChoiceDialog>()->title(), u"Start another round?"_s);
    Harness::choose(u"confirmButton"_s);
    QTRY_COMPARE(int(h.posts(u"vote-again"_s).size()), 1);
    QTRY_COMPARE(h.messages->currentMessage(), u"A new voting round is open."_s);
}

void ResolutionScreensTest::decisionSheetDefaults_data()
{
    QTest::addColumn<QString>("pick"); // empty: leave the default
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QByteArray>("sent"); // null: the sheet is dismissed

    QTest::newRow("defaults") << u""_s << u""_s << R"({"decision":"approved","remarks":""})"_ba;
    // Remarks are trimmed before sending, unlike the note on a vote: three spaces become an empty
    // string, and "  Resubmit in March " loses its outer spaces.
    QTest::newRow("blank remarks") << u""_s << u"   "_s << R"({"decision":"approved","remarks":""})"_ba;
    QTest::newRow("not approved") << u"notApproved"_s << u"  Resubmit in March "_s
                                  << R"({"decision":"notApproved","remarks":"Resubmit in March"})"_ba;
    QTest::newRow("other, picked twice")
        << u"others"_s << u""_s << R"({"decision":"others","remarks":""})"_ba;
    // The null array marks the dismissed case and is told apart with isNull(), so it must stay
    // QByteArray() and not become an empty literal.
    QTest::newRow("dismissed") << u""_s << u""_s << QByteArray();
}

void ResolutionScreensTest::decisionSheetDefaults()
{
    QFETCH(QString, pick);
    QFETCH(QString, remarks);
    QFETCH(QByteArray, sent);

    Harness h;
    h.details =
        merged(liveResolution(), parse(R"({"canVote":false,"liveState":"ended","canRecordDecision":true})"));
    h.server().route("POST", kDetails + u"/record"_s,
                     [](const RecordedRequest&) { return TestResponse::empty(204); });
    OPEN_LOADED(h);
    h.button(u"recordDecisionButton"_s)->click();
    RecordDecisionSheet* sheet = nullptr;
    // The assignment is repeated on each retry until the sheet is found. It is looked up from the
    // window, not from the page.
    QTRY_VERIFY((sheet = h.window.findChild<RecordDecisionSheet*>()));
    QCOMPARE(sheet->selected(), u"approved"_s);
    if (sent.isNull()) {
        KitModalSheet::of(sheet)->dismiss();
        QTest::qWait(50);
        QVERIFY(h.posts(u"record"_s).isEmpty());
        return;
    }
    if (!pick.isEmpty()) {
        for (DecisionChoiceRow* row : sheet->rows()) {
            if (row->value() == pick) {
                // Clicked twice to show that a second click keeps the row selected and does not
                // switch it off.
                row->click();
                row->click();
            }
        }
    }
    QCOMPARE(sheet->selected(), pick.isEmpty() ? u"approved"_s : pick);
    sheet->remarksField()->setPlainText(remarks);
    sheet->recordButton()->click();
    QTRY_COMPARE(int(h.posts(u"record"_s).size()), 1);
    QCOMPARE(h.posts(u"record"_s)[0].body, sent);
    QTRY_COMPARE(h.messages->currentMessage(), u"Decision recorded."_s);
}

void ResolutionScreensTest::failedEndKeepsThePage()
{
    Harness h;
    h.details = merged(liveResolution(), parse(R"({"canEndVoting":true})"));
    h.server().route("POST", kDetails + u"/end"_s,
                     [](const RecordedRequest&) { return TestResponse::empty(400); });
    OPEN_LOADED(h);
    const int reads = h.detailReads();
    // The server answers 400 without a body, so the message has to fall back on the status code.
    // The page stays as it was: still live, buttons enabled, and no new read of the details.
    h.button(u"endVotingButton"_s)->click();
    Harness::choose(u"confirmButton"_s);
    QTRY_COMPARE(h.messages->currentMessage(), u"Failed to end voting (400)."_s);
    QVERIFY(!h.page->isBusy());
    QCOMPARE(h.text(u"bannerText"_s), u"Voting is LIVE"_s);
    QVERIFY(h.button(u"endVotingButton"_s)->isEnabled());
    QVERIFY(h.button(u"vote_yes"_s)->isEnabled());
    QCOMPARE(h.detailReads(), reads);
}

void ResolutionScreensTest::listGroupsSearchesAndFilters()
{
    Harness h;
    // Invitations supply meeting titles by id. Only aud-q4 is known here, so other groups need a
    // title from the resolution itself or a general one.
    h.server().routeJson("GET", u"/api/meetings/my-invitations"_s,
                         parse(R"({"meetings":[{"meetingId":"aud-q4","meetingTitle":"Audit Committee"}]})"));
    h.server().routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
    h.server().route("GET", kList, [](const RecordedRequest& r) {
        const QString status = r.query.queryItemValue(u"status"_s);
        // For the current list, r1 is grouped under its own title "Board". " AUD-Q4 " in r2
        // matches aud-q4 once trimmed and compared without case, so it joins r3. r4 has an unknown
        // id and no title and lands under "From a meeting". s1 does not come from a meeting and is
        // left out at first.
        const QByteArray items =
            status == "past"_L1
                ? R"([{"id":"p1","subject":"Old minutes","isClosed":true,"isFromMeeting":true,"sourceMeetingId":"b",
                   "sourceMeetingTitle":"Board"}])"
                : R"([{"id":"r1","subject":"Dividend","isFromMeeting":true,"sourceMeetingId":"brd","sourceMeetingTitle":"Board"},
                  {"id":"r2","subject":"Auditor","isFromMeeting":true,"sourceMeetingId":" AUD-Q4 ","canVote":true},
                  {"id":"r3","subject":"Fees","isFromMeeting":true,"sourceMeetingId":"aud-q4","documentsCount":2,
                   "isCirculated":true,"canVote":true,"myVoteChoice":"yes"},
                  {"id":"r4","subject":"Loose","isFromMeeting":true,"sourceMeetingId":"gone"},
                  {"id":"s1","subject":"Charter","isFromMeeting":false,"decisionLabel":"approved"}])";
        return TestResponse::bytes(R"({"items":)" + items + "}", "application/json");
    });
    auto* screen = new ResolutionsScreen(*h.member->scope);
    h.stack->push(screen);
    const auto headers = [screen] {
        QStringList out;
        for (KitText* t : screen->findChildren<KitText*>(u"meetingHeaderTitle"_s)) {
            // Headers that exist but are hidden are skipped. Visibility is asked relative to the
            // screen, so it does not depend on the window around it.
            if (t->isVisibleTo(screen)) {
                auto* count = t->parentWidget()->findChild<AppPill*>(u"meetingHeaderCount"_s);
                out << t->text() + u'=' + count->text();
            }
        }
        return out.join(u"; "_s);
    };
    // The groups are not in the order received, where Board comes first.
    QTRY_COMPARE(headers(), u"Audit Committee=2 votes; Board=1 vote; From a meeting=1 vote"_s);
    // Awaited only until the member has voted, though the vote may still be changed.
    const auto status = [screen](const QString& id) {
        return screen->findChild<AppListCard*>(u"resolutionCard_"_s + id)
            ->findChild<AppPill*>(u"statusPill"_s)
            ->text();
    };
    QCOMPARE(status(u"r2"_s), u"Awaiting your vote"_s);
    QCOMPARE(status(u"r3"_s), u"Circulated"_s);
    QCOMPARE(h.member->server.requests("GET", kList).last().query.toString(), u"status=current"_s);

    // By subject, or by the meeting title the resolution itself carries.
    screen->setSearchText(u"  AUDIT "_s);
    // One vote and not two: r2 matches through its subject "Auditor", while r3, "Fees", is in the
    // Audit Committee group but carries no meeting title itself.
    QTRY_COMPARE(headers(), u"Audit Committee=1 vote"_s);
    screen->setSearchText(u"board"_s);
    QTRY_COMPARE(headers(), u"Board=1 vote"_s);
    // Charter exists in the reply, but it is standalone and the source filter still shows meeting
    // resolutions, so the empty state is expected.
    screen->setSearchText(u"charter"_s);
    QTRY_VERIFY(screen->findChild<QWidget*>(u"resolutionsEmpty"_s));

    const int reads = int(h.member->server.requests("GET", kList).size());
    screen->setSearchText(QString());
    screen->setSourceFilter(u"standalone"_s);
    QTRY_VERIFY(screen->findChild<AppListCard*>(u"resolutionCard_s1"_s));
    QVERIFY(screen->findChild<QWidget*>(u"resolutionCard_s1"_s)->findChild<QWidget*>(u"decisionLine"_s));
    // Search and source filter work on the items already loaded, so no new request may appear. The
    // status filter below is different and is sent to the server.
    QCOMPARE(int(h.member->server.requests("GET", kList).size()), reads);

    screen->setSourceFilter(u"meeting"_s);
    screen->setStatusFilter(u"past"_s);
    QTRY_COMPARE(headers(), u"Board=1 vote"_s);
    QCOMPARE(h.member->server.requests("GET", kList).last().query.toString(), u"status=past"_s);

    screen->findChild<AppListCard*>(u"resolutionCard_p1"_s)->press();
    QTRY_VERIFY(qobject_cast<ResolutionDetailScreen*>(h.stack->top()));
    // The details served for p1 carry the dividend subject, so "Old minutes" can only have come
    // from the list item that was pressed.
    QCOMPARE(qobject_cast<ResolutionDetailScreen*>(h.stack->top())->title(), u"Old minutes"_s);
}

void ResolutionScreensTest::voteButtonsReadInBothAppearances_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Every vote button's label reads on its fill, the grey of "Abstain" in the dark appearance included.
void ResolutionScreensTest::voteButtonsReadInBothAppearances()
{
    QFETCH(bool, dark);
    // Set before the harness is built, so that the window and the page are created under the theme
    // being tested.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    Harness h;
    h.settings = parse(R"({"enableAbstainVoteOption":true})");
    OPEN_LOADED(h);
    QTRY_VERIFY(h.page->findChild<QPushButton*>(u"vote_abstain"_s));
    for (const char* choice : {"yes", "no", "abstain", "needmoreinfo"}) {
        auto* button = h.page->findChild<QPushButton*>(u"vote_"_s + QLatin1StringView(choice));
        QVERIFY2(button, choice);
        const QString label = button->text();
        // The button is drawn once with its label and once without. The pixels that differ are the
        // text, and the plain picture gives the fill to measure against. Both use the same format
        // so they can be compared.
        const QImage withLabel = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        button->setText(QString());
        const QImage fillOnly = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Put back at once, so the label is there again for the failure message and for the rest
        // of the test.
        button->setText(label);
        const double ratio = testing::drawnTextContrast(withLabel, fillOnly);
        QVERIFY2(ratio >= KitPalette::kTextContrast, qPrintable(u"%1: %2:1"_s.arg(label).arg(ratio)));
    }
    AppTheme::apply(AppTheme::light());
}

void ResolutionScreensTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString variant = testing::appearanceName(dark, arabic);

    Harness h;
    h.settings = parse(R"({"showLegalStatementOnVotingScreen":true})");
    h.details =
        merged(liveResolution(), parse(R"({"canManageVoting":true,"canEndVoting":true,"roundNumber":2})"));
    OPEN_LOADED(h);
    // The statement appears only once the settings have arrived, so waiting for it keeps the
    // picture from being taken too early.
    QTRY_VERIFY(h.shown(u"legalStatement"_s));
    QVERIFY(h.window.grab().save(testing::screenshotPath(u"resolution_live_"_s + variant)));
    QVERIFY(testing::expectAccessible(&h.window));

    h.details = merged(liveResolution(), parse(R"({"liveState":"recorded","isClosed":true,"canVote":false,
        "decisionLabel":"approved","decisionRemarks":"Approved as proposed.","selectedChoice":"yes"})"));
    // The old page is removed before the next opens, so the window shows only the new one. res-8
    // is answered by the same route with the details just replaced.
    h.stack->pop();
    OPEN_LOADED(h, false, u"res-8"_s);
    QTRY_VERIFY(h.shown(u"waitingMessage"_s));
    QVERIFY(h.window.grab().save(testing::screenshotPath(u"resolution_recorded_"_s + variant)));

    h.details =
        merged(liveResolution(), parse(R"({"canVote":false,"liveState":"ended","canRecordDecision":true})"));
    h.stack->pop();
    OPEN_LOADED(h, false, u"res-9"_s);
    h.button(u"recordDecisionButton"_s)->click();
    QTRY_VERIFY(h.window.findChild<RecordDecisionSheet*>());
    // Finding the sheet only shows that it exists, so this gives it time to settle before the
    // picture is taken.
    QTest::qWait(300);
    QVERIFY(h.window.grab().save(testing::screenshotPath(u"resolution_decision_sheet_"_s + variant)));
    QVERIFY(testing::expectAccessible(h.window.findChild<RecordDecisionSheet*>()));
    // Closed before the pop below, so the sheet does not stay over the list screen that follows.
    KitModalSheet::of(h.window.findChild<RecordDecisionSheet*>())->dismiss();

    h.server().routeJson(
        "GET", u"/api/meetings/my-invitations"_s,
        parse(R"({"meetings":[{"meetingId":"aud","meetingTitle":"Audit & Risk Committee — Q4"}]})"));
    h.server().routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
    h.server().route("GET", kList, [](const RecordedRequest&) {
        return TestResponse::bytes(
            R"({"items":[{"id":"a","subject":"Approve an interim dividend of 0.42 per share","isFromMeeting":true,
              "sourceMeetingId":"brd","sourceMeetingTitle":"Board of Directors — December","canVote":true,"isCirculated":true,
              "workspaceLabel":"Northwind Holdings","votingDeadlineLabel":"Closes 19 Dec, 17:00","documentsCount":2},
             {"id":"b","subject":"Reappoint the external auditor","isFromMeeting":true,"sourceMeetingId":"AUD",
              "isCirculated":true,"myVoteChoice":"yes","isOverdue":true,"workspaceLabel":"Audit & Risk Committee"},
             {"id":"c","subject":"Approve the September minutes","isFromMeeting":true,"sourceMeetingId":"old",
              "isClosed":true,"decisionLabel":"approved"}]})",
            "application/json");
    });
    h.stack->pop();
    auto* screen = new ResolutionsScreen(*h.member->scope);
    h.stack->push(screen);
    QTRY_VERIFY(screen->findChild<AppListCard*>(u"resolutionCard_b"_s));
    // Three headers are expected, one for each item: "brd" brings its own title, "AUD" matches the
    // invitation "aud" without regard to case, and "old" has neither.
    QTRY_COMPARE(int(screen->findChildren<KitText*>(u"meetingHeaderTitle"_s).size()), 3);
    QVERIFY(h.window.grab().save(testing::screenshotPath(u"resolutions_grouped_"_s + variant)));
    QVERIFY(testing::expectAccessible(&h.window));
}

} // namespace quorvel

// Creates the QApplication that widgets need and runs the slots. The class uses Q_OBJECT inside a
// .cpp, so the moc output has to be included here, after the class, or its meta-object code would
// be missing at link time.
QTEST_MAIN(quorvel::ResolutionScreensTest)
#include "tst_resolution_screens.moc"
