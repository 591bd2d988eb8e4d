/*
 * Checks the pure decision functions behind the meeting page by calling them directly, with no
 * window, server or event loop. Inputs are small JSON objects that go through the models'
 * fromJson, so the parsing is tested together with the rule that reads the result. Most checks
 * come in pairs: a _data slot names typed columns and fills rows, and the slot of the same name
 * fetches those columns once per row. Column names and types must match between the two, because
 * QFETCH looks them up at run time. Expected texts are English literals, so the language has to be
 * set before the first comparison.
 */
#include "core/l10n/l10n.h"
#include "core/util/meeting_link.h"
#include "features/meetings/meeting_detail_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// An empty session leaves the "sessions" key out altogether, which is how rows express a meeting
// without sessions. Any other text, even one with blanks around it, goes in unchanged as the
// status of a single session.
MeetingInvitation meeting(const QString& status, const QString& role = u"Member"_s,
                          const QString& session = {})
{
    QJsonObject j{{u"meetingId"_s, u"m-1"_s}, {u"lifecycleStatus"_s, status}, {u"participantRole"_s, role}};
    if (!session.isEmpty())
        j.insert(u"sessions"_s, QJsonArray{QJsonObject{{u"status"_s, session}}});
    return MeetingInvitation::fromJson(j);
}

// The given fields are inserted after the default e-mail, and QJsonObject::insert replaces an
// existing key, so a caller could override the e-mail as well as add flags.
QJsonObject row(QJsonObject fields)
{
    QJsonObject r{{u"email"_s, u"sofia@northwind.example"_s}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r.insert(it.key(), it.value());
    return r;
}

// requiresApproval is fixed to true, so the headline and label tests vary nothing but the status,
// the organiser flag and the submitter.
MeetingApprovalStatus approval(const QString& status, bool organiser = false, const QString& submittedBy = {})
{
    return MeetingApprovalStatus::fromJson(QJsonObject{{u"requiresApproval"_s, true},
                                                       {u"status"_s, status},
                                                       {u"isOrganiser"_s, organiser},
                                                       {u"submittedByName"_s, submittedBy}});
}

} // namespace

// What the meeting page decides without its widgets: the answer views, the approval texts, the
// delegate labels, the ended test, the venue address and the meeting link.
class MeetingDetailRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test function. Nothing in this class changes the
    // language afterwards, so the setting holds for all the comparisons.
    void initTestCase() { L10n::setLanguage(AppLanguage::english); }
    void responseViews_data();
    void responseViews();
    void approvalHeadlines_data();
    void approvalHeadlines();
    void approvalChipsAndStages();
    void delegateCandidateLabels_data();
    void delegateCandidateLabels();
    void endedMeetings_data();
    void endedMeetings();
    void locationAddresses_data();
    void locationAddresses();
    void meetingLinks_data();
    void meetingLinks();
};

// Kind is stored as int and responseViews() casts its result the same way, so both sides of the
// comparison are plain numbers.
void MeetingDetailRulesTest::responseViews_data()
{
    using Kind = meeting_detail::ResponseView::Kind;
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canRevoke");

    // Without a participant row the role alone picks the text. The upper-case spelling must be
    // recognised as the organiser, so the role comparison has to ignore case.
    QTest::newRow("no row, organiser in any case")
        << u"Published"_s << u"ORGANIZER"_s << QJsonArray{} << int(Kind::notice)
        << u"You are the organiser of this meeting — no RSVP needed."_s << false;
    QTest::newRow("no row, member") << u"Published"_s << u"Member"_s << QJsonArray{} << int(Kind::notice)
                                    << u"You are not on the participant list for this meeting."_s << false;
    // A cancelled meeting turns the user's own row into a notice instead of answer buttons. It
    // repeats the stored label when there is one; the completed row below has none and falls back
    // to a text about the meeting.
    QTest::newRow("cancelled with a label")
        << u"Cancelled"_s << u"Member"_s
        << QJsonArray{row({{u"isCurrentUser"_s, true}, {u"responseStatusLabel"_s, u"Accepted"_s}})}
        << int(Kind::notice) << u"Your response: Accepted"_s << false;
    QTest::newRow("completed without a label")
        << u"Completed"_s << u"Member"_s << QJsonArray{row({{u"isCurrentUser"_s, true}})} << int(Kind::notice)
        << u"This meeting has ended."_s << false;
    // This row carries no isCurrentUser flag. The delegate flag by itself must be enough to find
    // the row, otherwise the result would be the "not on the participant list" notice.
    QTest::newRow("pending delegate")
        << u"Published"_s << u"Member"_s << QJsonArray{row({{u"isPendingDelegate"_s, true}})}
        << int(Kind::pendingDelegation) << u"A participant has delegated their attendance to you."_s << false;
    QTest::newRow("active delegate") << u"Published"_s << u"Member"_s
                                     << QJsonArray{row({{u"isActiveDelegate"_s, true}})} << int(Kind::notice)
                                     << u"You are attending on behalf of another participant."_s << false;
    // With status 5 and neither a name nor an e-mail, the sentence closes without a "to ..." part.
    // canRevoke follows the row's own flag: the next row has the same status but no flag, and
    // expects false.
    QTest::newRow("pending delegation, nobody named")
        << u"Published"_s << u"Member"_s
        << QJsonArray{row(
               {{u"isCurrentUser"_s, true}, {u"responseStatus"_s, 5}, {u"canRevokeDelegation"_s, true}})}
        << int(Kind::delegation) << u"Delegation pending."_s << true;
    QTest::newRow("pending delegation by e-mail")
        << u"Published"_s << u"Member"_s
        << QJsonArray{row({{u"isCurrentUser"_s, true},
                           {u"responseStatus"_s, 5},
                           {u"delegatedToEmail"_s, u"karim@northwind.example"_s}})}
        << int(Kind::delegation) << u"Delegation pending to karim@northwind.example."_s << false;
    QTest::newRow("delegated") << u"Published"_s << u"Member"_s
                               << QJsonArray{row({{u"isCurrentUser"_s, true},
                                                  {u"responseStatus"_s, 4},
                                                  {u"delegatedToName"_s, u"Karim Nasser"_s}})}
                               << int(Kind::delegation) << u"Delegated to Karim Nasser."_s << false;
    // Status 4 counts as a delegation when a name is present, as in the row above. With an e-mail
    // alone the user gets the answer buttons and an empty text, whereas status 5 accepts the
    // e-mail as a substitute.
    QTest::newRow("status 4 without a name answers")
        << u"Published"_s << u"Member"_s
        << QJsonArray{row({{u"isCurrentUser"_s, true},
                           {u"responseStatus"_s, 4},
                           {u"delegatedToEmail"_s, u"karim@northwind.example"_s}})}
        << int(Kind::answers) << QString() << false;
}

void MeetingDetailRulesTest::responseViews()
{
    QFETCH(QString, status);
    QFETCH(QString, role);
    QFETCH(QJsonArray, rows);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, canRevoke);
    // The rows are wrapped under "participants" before parsing, so an empty array stands for a
    // user without a row and not for a missing list.
    const auto state = MeetingResponseState::fromJson(QJsonObject{{u"participants"_s, rows}});
    const meeting_detail::ResponseView view = meeting_detail::responseView(state, meeting(status, role));
    QCOMPARE(int(view.kind), kind);
    QCOMPARE(view.text, text);
    QCOMPARE(view.canRevoke, canRevoke);
}

// Two approved rows differ in the published flag alone and expect different headlines, so the
// invitation matters as well as the approval.
void MeetingDetailRulesTest::approvalHeadlines_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("organiser");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("submittedBy");
    QTest::addColumn<QString>("headline");
    QTest::newRow("approved, organiser, unpublished")
        << u"Approved"_s << true << false << QString() << u"Approved — you can publish this meeting now."_s;
    QTest::newRow("approved, organiser, published")
        << u"Approved"_s << true << true << QString() << u"The agenda has been approved."_s;
    QTest::newRow("rejected") << u"Rejected"_s << false << false << QString()
                              << u"Rejected. Review the comments, make changes, then resubmit."_s;
    QTest::newRow("changes requested") << u"ChangesRequested"_s << true << false << QString()
                                       << u"Changes requested. Update the agenda, then resubmit."_s;
    // A submitter is named here but must not appear in the text. The name shows up in the headline
    // for InProgress, where a missing name shortens it to "Awaiting review."
    QTest::newRow("none with a submitter, organiser")
        << u"None"_s << true << false << u"Amira"_s
        << u"This meeting needs agenda approval before it can be published."_s;
    QTest::newRow("unknown word, member") << u"Pending"_s << false << false << QString()
                                          << u"This meeting requires agenda approval before publishing."_s;
    QTest::newRow("in progress") << u"InProgress"_s << false << false << u"Amira Haddad"_s
                                 << u"Awaiting review. Submitted by Amira Haddad."_s;
    QTest::newRow("in progress, nobody named")
        << u"InProgress"_s << false << false << QString() << u"Awaiting review."_s;
    // Status words are matched with their exact case, unlike the participant role. "approved"
    // therefore ends in the same text as the unknown word "Pending".
    QTest::newRow("approved in lower case is no approval")
        << u"approved"_s << false << false << QString()
        << u"This meeting requires agenda approval before publishing."_s;
}

void MeetingDetailRulesTest::approvalHeadlines()
{
    QFETCH(QString, status);
    QFETCH(bool, organiser);
    QFETCH(bool, published);
    QFETCH(QString, submittedBy);
    QFETCH(QString, headline);
    // The role is Organizer in each row, also in those marked as member. The member wording they
    // expect can thus come only from the approval's isOrganiser value, not from the invitation's
    // role.
    MeetingInvitation m = meeting(u"InReview"_s, u"Organizer"_s);
    m.isPublished = published;
    QCOMPARE(meeting_detail::approvalHeadline(approval(status, organiser, submittedBy), m), headline);
}

void MeetingDetailRulesTest::approvalChipsAndStages()
{
    QCOMPARE(meeting_detail::approvalChip(u"InProgress"_s).text, u"In review"_s);
    QCOMPARE(meeting_detail::approvalChip(u"ChangesRequested"_s).color, QColor::fromRgba(0xFFE08600));
    QCOMPARE(meeting_detail::approvalChip(u"Whatever"_s).text, u"Not submitted"_s);
    // "None" leaves the colour unset, so whoever draws the chip has to supply one.
    QVERIFY(!meeting_detail::approvalChip(u"None"_s).color);

    // The three reviewers cover the naming order: a name, then a role code with an e-mail, then an
    // e-mail alone. The stage has no stageName, so its title is built from stageOrder 2. The third
    // reviewer has no decision and gets no mark in the line.
    const ApprovalStageStatus stage = ApprovalStageStatus::fromJson(
        QJsonObject{{u"stageOrder"_s, 2},
                    {u"reviewers"_s,
                     QJsonArray{QJsonObject{{u"name"_s, u"Daniel Okafor"_s}, {u"decision"_s, u"Approved"_s}},
                                QJsonObject{{u"roleCode"_s, u"LEGAL"_s},
                                            {u"email"_s, u"lucia@northwind.example"_s},
                                            {u"decision"_s, u"ChangesRequested"_s},
                                            {u"comment"_s, u"  Item 4 needs figures.  "_s}},
                                QJsonObject{{u"email"_s, u"karim@northwind.example"_s}}}}});
    QCOMPARE(meeting_detail::stageTitle(stage), u"Stage 2"_s);
    QCOMPARE(meeting_detail::stageReviewersLine(stage),
             u"Daniel Okafor ✓, LEGAL ✗, karim@northwind.example"_s);
    // Listed by role code, but the comment is signed with the e-mail.
    QCOMPARE(meeting_detail::stageCommentLines(stage),
             QStringList{u"“Item 4 needs figures.” — lucia@northwind.example"_s});

    // With no approvalType set the line describes approval in order; "Parallel" switches it to all
    // reviewers. The status stays Rejected throughout, which is why submitLabel says "Resubmit",
    // while a status of None gives "Submit".
    MeetingApprovalStatus chain = approval(u"Rejected"_s);
    chain.chainName = u"Board chain"_s;
    QCOMPARE(meeting_detail::approvalChainLine(chain), u"Board chain · reviewers approve in order"_s);
    chain.approvalType = u"Parallel"_s;
    QCOMPARE(meeting_detail::approvalChainLine(chain), u"Board chain · all reviewers must approve"_s);
    QCOMPARE(meeting_detail::submitLabel(chain), u"Resubmit for approval"_s);
    QCOMPARE(meeting_detail::submitLabel(approval(u"None"_s)), u"Submit for approval"_s);
}

void MeetingDetailRulesTest::delegateCandidateLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::newRow("name and role") << u"Karim Nasser"_s << u"Alternate director"_s
                                   << u"Karim Nasser · Alternate director"_s;
    QTest::newRow("name only") << u"Karim Nasser"_s << QString() << u"Karim Nasser"_s;
    // Without a name the label is the bare e-mail, and the role is dropped instead of being joined
    // to it.
    QTest::newRow("no name") << QString() << u"Alternate director"_s << u"karim@northwind.example"_s;
}

void MeetingDetailRulesTest::delegateCandidateLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, label);
    QCOMPARE(meeting_detail::delegateCandidateLabel({u"karim@northwind.example"_s, name, role}), label);
}

void MeetingDetailRulesTest::endedMeetings_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("ended");
    QTest::newRow("completed, session ended") << u"Completed"_s << u"Ended"_s << true;
    // One l and surrounding blanks must still count as a cancelled session, and that overrides the
    // completed status. A completed meeting without sessions, in the next row, does count as
    // ended.
    QTest::newRow("completed, session canceled") << u"Completed"_s << u" Canceled "_s << false;
    QTest::newRow("completed, no sessions") << u"Completed"_s << QString() << true;
    QTest::newRow("published, no sessions") << u"Published"_s << QString() << false;
    QTest::newRow("cancelled meeting") << u"Cancelled"_s << u"Cancelled"_s << false;
}

void MeetingDetailRulesTest::endedMeetings()
{
    QFETCH(QString, status);
    QFETCH(QString, session);
    QFETCH(bool, ended);
    QCOMPARE(meeting_detail::meetingEnded(meeting(status, u"Member"_s, session)), ended);
}

void MeetingDetailRulesTest::locationAddresses_data()
{
    QTest::addColumn<QString>("venue");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("address"); // empty: nothing opens
    QTest::newRow("no scheme gets https")
        << QString() << u" maps.example/place/42 "_s << u"https://maps.example/place/42"_s;
    // The scheme check must ignore case, or this address would get a second scheme in front. The
    // lower-case "http" in the expected text comes from QUrl, which normalises the scheme.
    QTest::newRow("http in capitals stays")
        << QString() << u"HTTP://maps.example/a"_s << u"http://maps.example/a"_s;
    QTest::newRow("another scheme is refused") << QString() << u"ftp://files.example/map"_s << QString();
    QTest::newRow("a script is refused") << QString() << u"javascript:alert(1)"_s << QString();
    QTest::newRow("an app scheme is refused") << QString() << u"ms-settings://privacy"_s << QString();
    // The trimmed venue becomes the search text, percent-encoded: each space turns into %20 and
    // the comma into %2C. A venue made of blanks counts as empty and gives no address, as the last
    // row shows.
    QTest::newRow("venue only searches the map")
        << u" Board Room 3, Harbour House "_s << QString()
        << u"https://www.google.com/maps/search/?api=1&query=Board%20Room%203%2C%20Harbour%20House"_s;
    QTest::newRow("nothing") << u"  "_s << QString() << QString();
}

void MeetingDetailRulesTest::locationAddresses()
{
    QFETCH(QString, venue);
    QFETCH(QString, map);
    QFETCH(QString, address);
    MeetingInvitation m = meeting(u"Published"_s);
    m.venue = venue;
    m.venueMapUrl = map;
    const std::optional<QUrl> opened = meeting_detail::locationAddress(m);
    // A refused address is an empty optional and is compared as an empty string. FullyEncoded is
    // needed because the default form of toString would show %20 as a space and miss the expected
    // text.
    QCOMPARE(opened ? opened->toString(QUrl::FullyEncoded) : QString(), address);
}

void MeetingDetailRulesTest::meetingLinks_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("link");
    QTest::newRow("plain") << u"https://board.example"_s << u"m-1"_s << u"https://board.example/m/m-1"_s;
    // Blanks go from both parts and both trailing slashes from the base, so the join leaves
    // exactly one slash before "m". The "api" segment belongs to the base and stays.
    QTest::newRow("trailing slashes and blanks")
        << u" https://board.example/api// "_s << u" m-1 "_s << u"https://board.example/api/m/m-1"_s;
}

void MeetingDetailRulesTest::meetingLinks()
{
    QFETCH(QString, base);
    QFETCH(QString, id);
    QFETCH(QString, link);
    QCOMPARE(buildMeetingLink(base, id), link);
}

// This main creates a QCoreApplication, so widgets cannot be used in this test. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MeetingDetailRulesTest)
#include "tst_meeting_detail_rules.moc"
