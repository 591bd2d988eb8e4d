/*
 * Runs the meetings repository against a local test server and checks both directions of the
 * exchange: what each operation makes of an answer, and what request it puts on the wire. Tests
 * name an operation by a string, which perform() turns into one repository call with fixed
 * arguments and endpointOf() turns into the route to prepare, so the two tables have to stay in
 * step. Results and failures alike are reduced to one line of text, which lets data tables compare
 * them with plain strings. The usual order is to prepare the route, run the operation through
 * _outcome(), then look at the text, the requests the server saw, or the request the recorder kept
 * on the client side. Tests near the end use a fake organisation with state of its own instead of
 * canned answers, so that a write can be checked by its effect.
 */
#include "core/diag/diag_log.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "fake_organisation.h"
#include "features/meetings/meetings_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "request_recorder.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;
using testing::tableAnswer;
using namespace std::chrono_literals;

namespace {

// The meeting id every operation is called with: a blank and a slash show that ids travel as one
// percent-encoded path segment.
const QString kMeetingId = u"m 1/x"_s;
// kMeetingId as it must look in a raw path: the blank becomes %20 and the slash %2F. It is written
// out by hand instead of computed, so that the expected paths do not depend on the encoding under
// test. Change it together with kMeetingId.
const QByteArray kMeetingSeg = "m%201%2Fx";

// Projects each item to a string and joins the strings with commas, in list order, so a change of
// order shows up as a difference. An empty list gives an empty string, the same text as a list
// holding one item with an empty field.
template <class T, class F> QString joined(const QList<T>& list, F field)
{
    QStringList out;
    for (const T& item : list)
        out.append(field(item));
    return out.join(u',');
}

// The fixed prefix keeps a state without participants ("participants=") apart from the plain empty
// string that an empty list produces.
QString stateText(const MeetingResponseState& s)
{
    return u"participants=%1"_s.arg(
        joined(s.participants, [](const ParticipantState& p) { return p.email; }));
}

// Calls one operation with fixed arguments and describes its result in one line.
QCoro::Task<QString> perform(MeetingsRepository* repo, QString op)
{
    // This is a coroutine, so the name is taken by value and lives in its frame, while the
    // repository comes as a pointer and must outlive the returned task. Exceptions are not caught
    // here; they travel through the task to whoever waits for it.
    if (op == "myInvitations"_L1)
        co_return joined((co_await repo->myInvitations()).meetings,
                         [](const auto& m) { return m.meetingId; });
    if (op == "organizedMeetings"_L1)
        co_return joined(co_await repo->organizedMeetings(u"me@example.org"_s),
                         [](const auto& m) { return m.meetingId; });
    if (op == "additionalAccessMeetings"_L1)
        co_return joined(co_await repo->additionalAccessMeetings(),
                         [](const auto& m) { return m.boardMeetingId; });
    if (op == "sharedSources"_L1)
        co_return joined(co_await repo->sharedSources(), [](const auto& s) { return s.id; });
    if (op == "loadSharedSources"_L1)
        co_return joined(co_await repo->loadSharedSources(), [](const auto& s) { return s.id; });
    if (op == "sharedMeetings"_L1)
        co_return joined((co_await repo->sharedMeetings(u"src 1"_s)).meetings,
                         [](const auto& m) { return m.meetingId; });
    if (op == "sharedTasks"_L1)
        co_return joined(co_await repo->sharedTasks(u"src 1"_s), [](const auto& t) { return t.title; });
    if (op == "attachmentVersions"_L1)
        co_return joined(co_await repo->attachmentVersions(kMeetingId),
                         [](const auto& v) { return v.mediaId; });
    if (op == "attachmentVersionHistory"_L1)
        co_return joined(co_await repo->attachmentVersionHistory(kMeetingId, u"media/1"_s),
                         [](const auto& v) { return QString::number(v.versionNumber); });
    // The prefix tells a file that arrived empty ("bytes=") from a failure text or an empty
    // result.
    if (op == "attachmentVersionFile"_L1)
        co_return u"bytes="_s +
            QString::fromUtf8(co_await repo->attachmentVersionFile(kMeetingId, u"media/1"_s, u"v?2"_s));
    if (op == "packVersion"_L1)
        co_return QString::number(co_await repo->packVersion(kMeetingId));
    if (op == "responseState"_L1)
        co_return stateText(co_await repo->responseState(kMeetingId));
    if (op == "respond"_L1)
        co_return stateText(co_await repo->respond(kMeetingId, u"accept"_s));
    // The zone is two hours ahead of UTC, so 18:00 here has to leave as 16:00Z. A time already in
    // UTC would not show whether the conversion happens.
    if (op == "delegate"_L1)
        co_return stateText(
            co_await repo->delegate(kMeetingId, u"d@example.org"_s,
                                    QDateTime(QDate(2024, 5, 1), QTime(18, 0), QTimeZone(7200)), u"n"_s));
    // Leaves out both optional parts, the e-mail as a null string and the expiry as nullopt, to
    // show that their keys disappear from the body instead of being sent empty.
    if (op == "delegateWithoutEmail"_L1)
        co_return stateText(co_await repo->delegate(kMeetingId, QString(), std::nullopt, u"n"_s));
    if (op == "revokeDelegation"_L1)
        co_return stateText(co_await repo->revokeDelegation(kMeetingId));
    if (op == "acceptDelegation"_L1)
        co_return stateText(co_await repo->delegationDecision(kMeetingId, true));
    if (op == "rejectDelegation"_L1)
        co_return stateText(co_await repo->delegationDecision(kMeetingId, false));
    if (op == "delegateCandidates"_L1)
        co_return joined(co_await repo->delegateCandidates(kMeetingId),
                         [](const auto& c) { return c.email; });
    if (op == "participantsMin"_L1)
        co_return joined(co_await repo->participantsMin(kMeetingId), [](const auto& p) { return p.email; });
    // Operations without a result end in a fixed "ok". That line is reached when the call has not
    // thrown, so "ok" stands for success and nothing more.
    if (op == "addParticipant"_L1) {
        co_await repo->addParticipant(kMeetingId, u"p@example.org"_s, u"Pat"_s);
        co_return u"ok"_s;
    }
    if (op == "publishMeeting"_L1) {
        co_await repo->publishMeeting(kMeetingId);
        co_return u"ok"_s;
    }
    if (op == "submitForApproval"_L1)
        co_return (co_await repo->submitForApproval(kMeetingId)).status;
    // An absent status becomes "none", which cannot be mistaken for a status that is present but
    // empty.
    if (op == "fetchApprovalStatus"_L1) {
        const std::optional<MeetingApprovalStatus> s = co_await repo->fetchApprovalStatus(kMeetingId);
        co_return s ? s->status : u"none"_s;
    }
    if (op == "decideApproval"_L1)
        co_return (co_await repo->decideApproval(kMeetingId, u"fine"_s, u"Approved"_s, u"dec-1"_s)).status;
    if (op == "exportPack"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->exportPack(kMeetingId, u"mine"_s));
    if (op == "fetchReviewComments"_L1)
        co_return joined(co_await repo->fetchReviewComments(kMeetingId), [](const auto& c) { return c.id; });
    if (op == "fetchReviewHistory"_L1)
        co_return joined(co_await repo->fetchReviewHistory(kMeetingId),
                         [](const auto& h) { return h.action; });
    if (op == "addReviewComment"_L1) {
        const std::optional<ReviewComment> c =
            co_await repo->addReviewComment(kMeetingId, u"Looks good"_s, u"c-0"_s, u"Shared"_s);
        co_return c ? c->id : u"none"_s;
    }
    if (op == "addTopLevelReviewComment"_L1) {
        const std::optional<ReviewComment> c =
            co_await repo->addReviewComment(kMeetingId, u"Top"_s, std::nullopt, u"Private"_s);
        co_return c ? c->id : u"none"_s;
    }
    if (op == "fetchReviewTasks"_L1)
        co_return joined(co_await repo->fetchReviewTasks(u"q3"_s, u"reviewer"_s, u"Open"_s),
                         [](const auto& t) { return t.meetingId; });
    // The search text and the status are empty while the scope is set, the case in which the query
    // must shrink to the scope alone.
    if (op == "fetchReviewTasksScopeOnly"_L1)
        co_return joined(co_await repo->fetchReviewTasks(QString(), u"organiser"_s, QString()),
                         [](const auto& t) { return t.meetingId; });
    if (op == "attachWhiteboard"_L1) {
        co_await repo->attachWhiteboard(kMeetingId);
        co_return u"ok"_s;
    }
    // These times carry no zone and therefore count as local time of the machine running the test.
    // The expected body has to work out the local offset for the same day.
    if (op == "createQuickMeeting"_L1)
        co_return co_await repo->createQuickMeeting(u"Catch-up"_s, QDateTime(QDate(2024, 5, 1), QTime(9, 30)),
                                                    QDateTime(QDate(2024, 5, 1), QTime(10, 0)), u"ws-1"_s);
    if (op == "createQuickMeetingNoWorkspace"_L1)
        co_return co_await repo->createQuickMeeting(u"Catch-up"_s, QDateTime(QDate(2024, 5, 1), QTime(9, 30)),
                                                    QDateTime(QDate(2024, 5, 1), QTime(10, 0)), u""_s);
    // Reached when a name has no branch above. It ends the whole run, so a misspelt operation
    // cannot pass as an ordinary empty result.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// The route (method and pattern) each operation talks to.
Endpoint endpointOf(const QString& op)
{
    // Built once, on the first call. The patterns hold placeholders such as {id}, so a request
    // matches whatever id it carries. Variants of one operation, such as delegate and
    // delegateWithoutEmail, share a route and differ in the arguments perform() passes. A new
    // operation needs an entry here as well as a branch there.
    static const QHash<QString, Endpoint> endpoints{
        {u"myInvitations"_s, {"GET", u"/api/meetings/my-invitations"_s}},
        {u"organizedMeetings"_s, {"GET", u"/api/meetings/overview"_s}},
        {u"additionalAccessMeetings"_s, {"GET", u"/MeetingManagement/api/my/additional-access-meetings"_s}},
        {u"sharedSources"_s, {"GET", u"/api/meetings/shared-with-me/sources"_s}},
        {u"loadSharedSources"_s, {"GET", u"/api/meetings/shared-with-me/sources"_s}},
        {u"sharedMeetings"_s, {"GET", u"/api/meetings/shared-with-me/meetings"_s}},
        {u"sharedTasks"_s, {"GET", u"/api/meetings/shared-with-me/tasks"_s}},
        {u"attachmentVersions"_s, {"GET", u"/MeetingManagement/api/meetings/{id}/attachment-versions"_s}},
        {u"attachmentVersionHistory"_s,
         {"GET", u"/MeetingManagement/api/meetings/{id}/attachments/{media}/versions"_s}},
        {u"attachmentVersionFile"_s,
         {"GET", u"/MeetingManagement/api/meetings/{id}/attachments/{media}/versions/{v}/file"_s}},
        {u"packVersion"_s, {"GET", u"/MeetingManagement/DeliveryStatus/{id}/Version"_s}},
        {u"responseState"_s, {"GET", u"/MeetingManagement/api/meetings/{id}/response-state"_s}},
        {u"respond"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/respond"_s}},
        {u"delegate"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/delegate"_s}},
        {u"delegateWithoutEmail"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/delegate"_s}},
        {u"revokeDelegation"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/revoke-delegation"_s}},
        {u"acceptDelegation"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/delegation-decision"_s}},
        {u"rejectDelegation"_s, {"POST", u"/MeetingManagement/api/meetings/{id}/delegation-decision"_s}},
        {u"delegateCandidates"_s, {"GET", u"/MeetingManagement/api/meetings/{id}/delegate-candidates"_s}},
        {u"participantsMin"_s, {"GET", u"/api/meetings/{id}/participants-min"_s}},
        {u"addParticipant"_s, {"POST", u"/api/meetings/{id}/participants"_s}},
        {u"publishMeeting"_s, {"POST", u"/api/meetings/{id}/set-publish-state"_s}},
        {u"submitForApproval"_s, {"POST", u"/api/meetings/{id}/approval-submit"_s}},
        {u"fetchApprovalStatus"_s, {"GET", u"/api/meetings/{id}/approval-status"_s}},
        {u"decideApproval"_s, {"POST", u"/api/meetings/{id}/approval-decide"_s}},
        {u"exportPack"_s, {"GET", u"/api/meetings/{id}/pack/export"_s}},
        {u"fetchReviewComments"_s, {"GET", u"/api/meetings/{id}/review-comments"_s}},
        {u"fetchReviewHistory"_s, {"GET", u"/api/meetings/{id}/review-history"_s}},
        {u"addReviewComment"_s, {"POST", u"/api/meetings/{id}/review-comments"_s}},
        {u"addTopLevelReviewComment"_s, {"POST", u"/api/meetings/{id}/review-comments"_s}},
        {u"fetchReviewTasks"_s, {"GET", u"/api/meetings/review-tasks"_s}},
        {u"fetchReviewTasksScopeOnly"_s, {"GET", u"/api/meetings/review-tasks"_s}},
        {u"attachWhiteboard"_s, {"POST", u"/api/meetings/{id}/attachments/whiteboard"_s}},
        {u"createQuickMeeting"_s, {"POST", u"/api/meetings/quick"_s}},
        {u"createQuickMeetingNoWorkspace"_s, {"POST", u"/api/meetings/quick"_s}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

// QObject comes first among the bases because moc requires it. The fixture supplies the server and
// the HTTP client that the tests use as _server and _http. Qt Test runs the private slots as
// tests, except init() and cleanup(), which wrap them, and the slots ending in _data, which fill
// the table for the slot of the same name.
class MeetingsRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void requests_data();
    void requests();
    void ownTimeOutsAndByteAnswers_data();
    void ownTimeOutsAndByteAnswers();
    void errorPageIsNeverAVersionFile_data();
    void errorPageIsNeverAVersionFile();
    void accessDeniedPassesThrough();
    void unreachableServer_data();
    void unreachableServer();
    void silentlyReportedFailures();
    void organizedMeetings_data();
    void organizedMeetings();
    void organizedDiagnostics();
    void writeFlowsChangeTheOrganisation();
    void delegateDecidesAHandedOverMeeting();

private:
    QString _outcome(const QString& op);
    MeetingsRepository _repository();

    // Shared with the client that startOrg() sets up, so that a test can read the requests as the
    // client issued them. init() replaces it, and a count of one therefore means one request in
    // the current row.
    std::shared_ptr<testing::RequestRecorder> _recorder;
    // Failures the repository hands to its report callback instead of throwing. They accumulate
    // over all repositories made within one test.
    QList<std::exception_ptr> _reported;
};

// Qt Test calls this before each data row, not just once per test function. The recorder must
// exist before startOrg(), which receives it. The log is a single instance for the process, so
// lines left by an earlier test would otherwise turn up in organizedDiagnostics().
void MeetingsRepositoryTest::init()
{
    _recorder = std::make_shared<testing::RequestRecorder>();
    startOrg({.recorder = _recorder});
    _reported.clear();
    DiagLog::instance().clear();
}

// Runs after a failed row too, so the next init() does not meet a server that is still up.
void MeetingsRepositoryTest::cleanup()
{
    stopOrg();
}

// Each repository made here uses the same client, and its callback appends to _reported through
// this. The repository must not outlive the test object.
MeetingsRepository MeetingsRepositoryTest::_repository()
{
    return MeetingsRepository(_http, [this](std::exception_ptr e) { _reported.append(e); });
}

// Makes a fresh repository for the call, so nothing a repository might remember passes from one
// call to the next. It is a local variable because perform() holds its address until the task has
// finished. Judging by the expected texts, a failure comes back as "error: ..." with a message, as
// "client error: ..." with a kind, or as "access denied".
QString MeetingsRepositoryTest::_outcome(const QString& op)
{
    MeetingsRepository repo = _repository();
    return testing::outcomeOf(perform(&repo, op));
}

// Many rows come in pairs that show where operations differ on the same kind of answer: which
// statuses count as success, whether the server's own message is shown, and whether a failure is
// thrown or turned into an empty result. Such differences are part of the contract, so making the
// operations uniform breaks rows here.
void MeetingsRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "text:..." plain text; "bytes:..." a PDF
    QTest::addColumn<QString>("expected");

    // --- lists
    QTest::newRow("invitations") << u"myInvitations"_s << 200
                                 << R"({"meetings":[{"meetingId":"a"},{"meetingId":"b"}]})"_ba << u"a,b"_s;
    // An object that lacks the expected list counts as an empty result, while an answer that is no
    // object at all, further down, is a failure.
    QTest::newRow("invitations without list") << u"myInvitations"_s << 200 << R"({"items":[]})"_ba << u""_s;
    // Read straight from the text, or left to the decoded tree where the text is not plain: the same
    // outcome either way.
    QTest::newRow("invitations with a key given twice")
        << u"myInvitations"_s << 200 << R"({"meetings":[{"meetingId":"a","meetingId":"b"}]})"_ba << u"b"_s;
    // The list and the outer object are never closed. The first meeting is complete, yet it is not
    // salvaged: broken text fails the whole call.
    QTest::newRow("invitations cut short")
        << u"myInvitations"_s << 200 << R"({"meetings":[{"meetingId":"a"})"_ba << u"client error: unknown"_s;
    // 1e-400 lies below the smallest positive double, roughly 4.9e-324. It is refused along with
    // the whole answer instead of being rounded to zero, although the id beside it could be read.
    QTest::newRow("invitations with a number too small to hold")
        << u"myInvitations"_s << 200
        << R"({"meetings":[{"meetingId":"a","participantResponseStatus":1e-400}]})"_ba
        << u"client error: unknown"_s;
    QTest::newRow("invitations with a colon after a value")
        << u"myInvitations"_s << 200 << R"({"meetings":[{"meetingId":"a":}]})"_ba
        << u"client error: unknown"_s;
    // A pair of key and value is not allowed directly inside an array. A reader that only skims
    // for keys could take "meetingTitle" for a field of the meeting before it.
    QTest::newRow("invitations with a key inside the list")
        << u"myInvitations"_s << 200 << R"({"meetings":[{"meetingId":"a"},"meetingTitle":1}]})"_ba
        << u"client error: unknown"_s;
    // The text is valid JSON of the wrong shape. The message quotes the status even when it is
    // 200, so the number alone does not say that the request failed.
    QTest::newRow("invitations as a bare list") << u"myInvitations"_s << 200 << R"([{"meetingId":"a"}])"_ba
                                                << u"error: Failed to load meetings (200)."_s;
    // Reading needs a body, so 204 is a failure here. Write operations such as respond accept it.
    QTest::newRow("invitations 204") << u"myInvitations"_s << 204 << QByteArray()
                                     << u"error: Failed to load meetings (204)."_s;
    // The message "Nope" must not reach the user from this operation. Compare respond and
    // addParticipant, which do show the server's message.
    QTest::newRow("invitations 404 ignores server message")
        << u"myInvitations"_s << 404 << R"({"message":"Nope"})"_ba
        << u"error: Failed to load meetings (404)."_s;
    QTest::newRow("invitations 401") << u"myInvitations"_s << 401 << QByteArray()
                                     << u"error: Failed to load meetings (401)."_s;
    // A 500 surfaces as an error of the HTTP client, without the repository's wording. The 4xx
    // rows, in contrast, carry the repository's own text.
    QTest::newRow("invitations 500") << u"myInvitations"_s << 500 << R"({"message":"boom"})"_ba
                                     << u"client error: badResponse"_s;
    // Entries that are not objects are skipped one by one, so the text "x" costs nothing and both
    // real meetings survive.
    QTest::newRow("additional access")
        << u"additionalAccessMeetings"_s << 200
        << R"([{"boardMeetingId":"v1"},"x",{"boardMeetingId":"v2"}])"_ba << u"v1,v2"_s;
    QTest::newRow("additional access object")
        << u"additionalAccessMeetings"_s << 200 << R"({"items":[{"boardMeetingId":"v1"}]})"_ba << u""_s;
    // Here a 404 means an empty list, not an error, and the list in its body is not read. A 500
    // still passes on.
    QTest::newRow("additional access 404")
        << u"additionalAccessMeetings"_s << 404 << R"([{"boardMeetingId":"v"}])"_ba << u""_s;
    QTest::newRow("additional access 500")
        << u"additionalAccessMeetings"_s << 500 << QByteArray() << u"client error: badResponse"_s;
    // An empty id and a missing id are treated alike: both entries are dropped, and the rest keep
    // their order.
    QTest::newRow("shared sources keep non-empty ids")
        << u"sharedSources"_s << 200 << R"([{"id":"s1"},{"id":""},{"name":"no id"},{"id":"s2"}])"_ba
        << u"s1,s2"_s;
    // sharedSources() gives an empty list on failure. loadSharedSources() asks the same route but
    // lets the caller know, as the rows below show; a caller that must tell "none" from "failed"
    // needs the second one.
    QTest::newRow("shared sources 500 swallowed") << u"sharedSources"_s << 500 << QByteArray() << u""_s;
    QTest::newRow("shared sources 404 swallowed")
        << u"sharedSources"_s << 404 << R"([{"id":"s1"}])"_ba << u""_s;
    QTest::newRow("loaded shared sources keep non-empty ids")
        << u"loadSharedSources"_s << 200 << R"([{"id":"s1"},{"id":""}])"_ba << u"s1"_s;
    QTest::newRow("loaded shared sources 404 reported")
        << u"loadSharedSources"_s << 404 << R"([{"id":"s1"}])"_ba
        << u"error: Failed to load shared sources (404)."_s;
    QTest::newRow("loaded shared sources object reported")
        << u"loadSharedSources"_s << 200 << R"({"sources":[]})"_ba
        << u"error: Failed to load shared sources (200)."_s;
    QTest::newRow("loaded shared sources 500 passes on")
        << u"loadSharedSources"_s << 500 << QByteArray() << u"client error: badResponse"_s;
    QTest::newRow("shared meetings") << u"sharedMeetings"_s << 200
                                     << R"({"meetings":[{"meetingId":"sm"}]})"_ba << u"sm"_s;
    QTest::newRow("shared meetings 400") << u"sharedMeetings"_s << 400 << R"({"message":"x"})"_ba
                                         << u"error: Failed to load shared meetings (400)."_s;
    // The number 1 among the tasks is skipped like any entry that is no object.
    QTest::newRow("shared tasks") << u"sharedTasks"_s << 200 << R"({"tasks":[{"title":"Sign"},1]})"_ba
                                  << u"Sign"_s;
    // The key is present but holds an object. That reads as no tasks, not as a failure.
    QTest::newRow("shared tasks not a list") << u"sharedTasks"_s << 200 << R"({"tasks":{}})"_ba << u""_s;
    QTest::newRow("shared tasks 404")
        << u"sharedTasks"_s << 404 << QByteArray() << u"error: Failed to load shared tasks (404)."_s;

    // --- pack versions
    QTest::newRow("attachment versions drop empty media ids")
        << u"attachmentVersions"_s << 200 << R"([{"mediaId":"a"},{"fileName":"x.pdf"},{"mediaId":"b"}])"_ba
        << u"a,b"_s;
    // An error page is never read as versions, whatever it holds.
    QTest::newRow("attachment versions 404 list")
        << u"attachmentVersions"_s << 404 << R"([{"mediaId":"a"}])"_ba << u""_s;
    // Unlike the history of a single attachment below, this list swallows a server failure and
    // comes back empty.
    QTest::newRow("attachment versions 500") << u"attachmentVersions"_s << 500 << QByteArray() << u""_s;
    // 201 is accepted as well as 200 here; delegateCandidates, further down, gives an empty list
    // for the same status.
    QTest::newRow("attachment versions 201")
        << u"attachmentVersions"_s << 201 << R"([{"mediaId":"a"}])"_ba << u"a"_s;
    // The server sends 1, 3, 2 and the result is sorted downwards to 3, 2, 1. The last number
    // arrives as the text "2" and still counts as 2.
    QTest::newRow("version history highest first")
        << u"attachmentVersionHistory"_s << 200
        << R"([{"versionNumber":1},{"versionNumber":3},{"versionNumber":"2"}])"_ba << u"3,2,1"_s;
    QTest::newRow("version history not a list")
        << u"attachmentVersionHistory"_s << 200 << R"({"message":"x"})"_ba << u""_s;
    QTest::newRow("version history 404 list")
        << u"attachmentVersionHistory"_s << 404 << R"([{"versionNumber":1}])"_ba << u""_s;
    QTest::newRow("version history 500")
        << u"attachmentVersionHistory"_s << 500 << QByteArray() << u"client error: badResponse"_s;
    QTest::newRow("version file") << u"attachmentVersionFile"_s << 200 << "bytes:%PDF-1.7"_ba
                                  << u"bytes=%PDF-1.7"_s;
    // With status 200 an empty body is a valid, empty file. exportPack treats the same answer as a
    // failure.
    QTest::newRow("version file without body")
        << u"attachmentVersionFile"_s << 200 << QByteArray() << u"bytes="_s;
    // The fraction is cut off, not rounded: 7.9 gives 7, where rounding would give 8.
    QTest::newRow("pack version") << u"packVersion"_s << 200 << R"({"currentVersion":7.9})"_ba << u"7"_s;
    // -1 stands for "version not known". The 7 in the error page must not be taken for the
    // version, or a caller could not tell a failed request from a real answer.
    QTest::newRow("pack version 404 error page")
        << u"packVersion"_s << 404 << R"({"currentVersion":7})"_ba << u"-1"_s;
    QTest::newRow("pack version 500") << u"packVersion"_s << 500 << R"({"currentVersion":7})"_ba << u"-1"_s;
    // A version given as text is not converted, in contrast to versionNumber in the history, where
    // "2" is accepted.
    QTest::newRow("pack version as text")
        << u"packVersion"_s << 200 << R"({"currentVersion":"7"})"_ba << u"-1"_s;
    QTest::newRow("pack version list") << u"packVersion"_s << 200 << R"([7])"_ba << u"-1"_s;

    // --- answer and delegation
    QTest::newRow("response state") << u"responseState"_s << 200
                                    << R"({"participants":[{"email":"me"}],"lastError":"ignored here"})"_ba
                                    << u"participants=me"_s;
    QTest::newRow("response state 204")
        << u"responseState"_s << 204 << QByteArray() << u"error: Failed to load response state (204)."_s;
    QTest::newRow("respond") << u"respond"_s << 200 << R"({"participants":[{"email":"me"}]})"_ba
                             << u"participants=me"_s;
    // A write that succeeds without a body gives a state with no participants, not an error.
    QTest::newRow("respond 204 without body") << u"respond"_s << 204 << QByteArray() << u"participants="_s;
    // For a write, lastError in a 200 answer means the action was refused and becomes the error
    // text. The plain read above ignores the same field.
    QTest::newRow("respond 200 with lastError")
        << u"respond"_s << 200 << R"({"lastError":"Meeting is closed"})"_ba << u"error: Meeting is closed"_s;
    QTest::newRow("respond 409 with message")
        << u"respond"_s << 409 << R"({"message":"Already answered"})"_ba << u"error: Already answered"_s;
    // The title is not used as a replacement for the missing message here, although decideApproval
    // does use it. The fixed text with the status appears instead.
    QTest::newRow("respond 400 without message")
        << u"respond"_s << 400 << R"({"title":"Bad"})"_ba << u"error: Failed to send your response (400)."_s;
    QTest::newRow("respond 500") << u"respond"_s << 500 << R"({"message":"x"})"_ba
                                 << u"client error: badResponse"_s;
    // Two blanks count as no message, so the user does not get an empty error.
    QTest::newRow("respond 400 blank message")
        << u"respond"_s << 400 << R"({"message":"  "})"_ba << u"error: Failed to send your response (400)."_s;
    QTest::newRow("delegate 400") << u"delegate"_s << 400 << QByteArray()
                                  << u"error: Failed to delegate (400)."_s;
    // The message sits inside a list, not in an object at the top, and is therefore not found.
    QTest::newRow("revoke 400 with a list") << u"revokeDelegation"_s << 400 << R"([{"message":"x"}])"_ba
                                            << u"error: Failed to revoke the delegation (400)."_s;
    QTest::newRow("accept delegation 404")
        << u"acceptDelegation"_s << 404 << QByteArray() << u"error: Failed to accept the delegation (404)."_s;
    QTest::newRow("reject delegation 422 with null message")
        << u"rejectDelegation"_s << 422 << R"({"message":null})"_ba
        << u"error: Failed to reject the delegation (422)."_s;
    QTest::newRow("delegate candidates")
        << u"delegateCandidates"_s << 200 << R"([{"email":"c1"},{"email":"c2"}])"_ba << u"c1,c2"_s;
    // Only the status differs from the row above, yet the list comes back empty.
    QTest::newRow("delegate candidates 201")
        << u"delegateCandidates"_s << 201 << R"([{"email":"c1"}])"_ba << u""_s;

    // --- participants and publishing
    QTest::newRow("participants") << u"participantsMin"_s << 200 << R"([{"email":"p1"}])"_ba << u"p1"_s;
    QTest::newRow("participants object")
        << u"participantsMin"_s << 200 << R"({"data":[{"email":"p1"}]})"_ba << u""_s;
    QTest::newRow("add participant 204") << u"addParticipant"_s << 204 << QByteArray() << u"ok"_s;
    QTest::newRow("add participant 409")
        << u"addParticipant"_s << 409 << R"({"message":"Already invited"})"_ba << u"error: Already invited"_s;
    QTest::newRow("add participant 400")
        << u"addParticipant"_s << 400 << QByteArray() << u"error: Could not add the participant (400)."_s;
    QTest::newRow("publish 204") << u"publishMeeting"_s << 204 << QByteArray() << u"ok"_s;
    // Any body is beside the point for publishing: 202 with an empty object succeeds just as 204
    // with nothing does.
    QTest::newRow("publish 202") << u"publishMeeting"_s << 202 << R"({})"_ba << u"ok"_s;
    // The plain text from the server is not shown by this operation. submitForApproval, below,
    // does show such text.
    QTest::newRow("publish 400 text body") << u"publishMeeting"_s << 400 << "text:Agenda incomplete"_ba
                                           << u"error: Publish failed (HTTP 400)."_s;
    QTest::newRow("publish 400 empty message")
        << u"publishMeeting"_s << 400 << R"({"message":""})"_ba << u"error: Publish failed (HTTP 400)."_s;
    QTest::newRow("publish 409 message")
        << u"publishMeeting"_s << 409 << R"({"message":"Not reviewed"})"_ba << u"error: Not reviewed"_s;

    // --- agenda approval
    QTest::newRow("submit") << u"submitForApproval"_s << 201 << R"({"status":"InProgress"})"_ba
                            << u"InProgress"_s;
    // A plain-text body serves as the error message, with the blanks around it removed.
    QTest::newRow("submit 400 text body")
        << u"submitForApproval"_s << 400 << "text:  Chain missing  "_ba << u"error: Chain missing"_s;
    // A null message is passed over, and errorMessage is preferred to title.
    QTest::newRow("submit 400 errorMessage")
        << u"submitForApproval"_s << 400 << R"({"message":null,"errorMessage":"No chain","title":"T"})"_ba
        << u"error: No chain"_s;
    // A message that is present but blank ends the search: the title "T" is not tried, and the
    // fixed text is used. That is the difference from the null message in the row above.
    QTest::newRow("submit 400 blank message")
        << u"submitForApproval"_s << 400 << R"({"message":"  ","title":"T"})"_ba
        << u"error: Could not submit for approval."_s;
    QTest::newRow("submit 400 list") << u"submitForApproval"_s << 400 << R"([])"_ba
                                     << u"error: Could not submit for approval."_s;
    // Success with a body that is no object cannot yield a status, so it ends in the same error as
    // a refusal.
    QTest::newRow("submit 200 list") << u"submitForApproval"_s << 200 << R"([])"_ba
                                     << u"error: Could not submit for approval."_s;
    // One field of the wrong type spoils the whole answer. Here that is an error, while
    // fetchApprovalStatus turns the same trouble into "none".
    QTest::newRow("submit unreadable stages") << u"submitForApproval"_s << 200 << R"({"stages":{}})"_ba
                                              << u"error: Could not submit for approval."_s;
    QTest::newRow("approval status") << u"fetchApprovalStatus"_s << 200 << R"({"status":"Approved"})"_ba
                                     << u"Approved"_s;
    // The status in the error body is ignored. For this operation every failure in these rows,
    // whether 404, 500 or an unreadable answer, comes out as "none".
    QTest::newRow("approval status 404")
        << u"fetchApprovalStatus"_s << 404 << R"({"status":"Approved"})"_ba << u"none"_s;
    QTest::newRow("approval status 500") << u"fetchApprovalStatus"_s << 500 << QByteArray() << u"none"_s;
    QTest::newRow("approval status unreadable")
        << u"fetchApprovalStatus"_s << 200 << R"({"stages":"x"})"_ba << u"none"_s;
    QTest::newRow("decide") << u"decideApproval"_s << 200 << R"({"status":"Approved"})"_ba << u"Approved"_s;
    // With no message in the body the title is used, trimmed to "Stage closed".
    QTest::newRow("decide 409 title")
        << u"decideApproval"_s << 409 << R"({"title":" Stage closed "})"_ba << u"error: Stage closed"_s;
    QTest::newRow("decide 400 nothing")
        << u"decideApproval"_s << 400 << QByteArray() << u"error: Could not record your decision."_s;

    // --- export
    QTest::newRow("export") << u"exportPack"_s << 200 << "bytes:%PDF-1.4 pack"_ba << u"bytes=%PDF-1.4 pack"_s;
    // A package without content is useless to the user, so an empty body is an error despite the
    // 200.
    QTest::newRow("export empty") << u"exportPack"_s << 200 << QByteArray()
                                  << u"error: Package export failed (200)."_s;
    QTest::newRow("export 404") << u"exportPack"_s << 404 << R"({"message":"No pack"})"_ba
                                << u"error: Package export failed (404)."_s;

    // --- agenda review
    QTest::newRow("review comments") << u"fetchReviewComments"_s << 200 << R"([{"id":"c1"},{"id":"c2"}])"_ba
                                     << u"c1,c2"_s;
    // 299 is the upper end of the success range, so the check cannot be limited to 200 or a few
    // known codes.
    QTest::newRow("review comments 299")
        << u"fetchReviewComments"_s << 299 << R"([{"id":"c1"}])"_ba << u"c1"_s;
    QTest::newRow("review comments 404") << u"fetchReviewComments"_s << 404 << R"([{"id":"c1"}])"_ba << u""_s;
    QTest::newRow("review history") << u"fetchReviewHistory"_s << 200 << R"([{"action":"Submitted"}])"_ba
                                    << u"Submitted"_s;
    QTest::newRow("add review comment") << u"addReviewComment"_s << 201 << R"({"id":"c9"})"_ba << u"c9"_s;
    // A refused comment gives "none" and no exception, and the id in the error body is not taken
    // for a new comment. The caller has to check the optional.
    QTest::newRow("add review comment 400")
        << u"addReviewComment"_s << 400 << R"({"id":"c9"})"_ba << u"none"_s;
    QTest::newRow("review tasks") << u"fetchReviewTasks"_s << 200 << R"([{"meetingId":"t1"}])"_ba << u"t1"_s;

    // --- other
    QTest::newRow("whiteboard") << u"attachWhiteboard"_s << 201 << R"({"id":"w1"})"_ba << u"ok"_s;
    QTest::newRow("whiteboard 404") << u"attachWhiteboard"_s << 404 << QByteArray()
                                    << u"error: Could not add the whiteboard (404)."_s;
    QTest::newRow("whiteboard 409 message")
        << u"attachWhiteboard"_s << 409 << R"({"message":"Board exists"})"_ba << u"error: Board exists"_s;
    QTest::newRow("whiteboard 500") << u"attachWhiteboard"_s << 500 << QByteArray()
                                    << u"client error: badResponse"_s;
    QTest::newRow("quick meeting") << u"createQuickMeeting"_s << 200
                                   << R"({"meetingId":"q1","message":"x"})"_ba << u"q1"_s;
    // Success needs an id. An empty one would leave the caller with no meeting to open, so it
    // becomes an error that quotes the 200.
    QTest::newRow("quick meeting empty id") << u"createQuickMeeting"_s << 200 << R"({"meetingId":""})"_ba
                                            << u"error: Could not create the meeting (200)."_s;
    QTest::newRow("quick meeting empty id with message")
        << u"createQuickMeeting"_s << 200 << R"({"meetingId":"","message":"Room busy"})"_ba
        << u"error: Room busy"_s;
    // 200 is required here, and 201 fails even with an id in the body, whereas submitForApproval
    // accepts 201.
    QTest::newRow("quick meeting 201") << u"createQuickMeeting"_s << 201 << R"({"meetingId":"q1"})"_ba
                                       << u"error: Could not create the meeting (201)."_s;
    QTest::newRow("quick meeting 400 message")
        << u"createQuickMeeting"_s << 400 << R"({"message":"Too long"})"_ba << u"error: Too long"_s;
}

// The handler refers to this function's local variables, which works because it runs while
// _outcome() is still waiting. The route has to be in place before the operation starts.
void MeetingsRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return tableAnswer(status, body); });
    QCOMPARE(_outcome(op), expected);
    QCOMPARE(_server->requests(e.method, e.pattern).size(), 1); // no operation retries
}

// The rows fix what leaves the client. Where an argument could be mixed up with its neighbour,
// perform() passes distinct values, so a swap shows in the path, the query or the body.
void MeetingsRepositoryTest::requests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("query");   // decoded, in the order sent
    QTest::addColumn<QByteArray>("body"); // JSON the server must receive; null: no body

    // The operations are split over two path families, with and without the /MeetingManagement
    // prefix. Both take the meeting id as the encoded segment.
    const QByteArray mgmt = "/MeetingManagement/api/meetings/" + kMeetingSeg;
    const QByteArray meeting = "/api/meetings/" + kMeetingSeg;
    // perform() passes no argument for this call, so includePast is added by the repository
    // itself.
    QTest::newRow("myInvitations") << u"myInvitations"_s << "/api/meetings/my-invitations"_ba
                                   << u"includePast=true"_s << QByteArray();
    // The e-mail handed to organizedMeetings() appears nowhere in the request. It is used
    // afterwards, to filter the answer.
    QTest::newRow("organizedMeetings")
        << u"organizedMeetings"_s << "/api/meetings/overview"_ba << QString() << QByteArray();
    QTest::newRow("sharedMeetings") << u"sharedMeetings"_s << "/api/meetings/shared-with-me/meetings"_ba
                                    << u"sourceId=src 1"_s << QByteArray();
    QTest::newRow("sharedTasks") << u"sharedTasks"_s << "/api/meetings/shared-with-me/tasks"_ba
                                 << u"sourceId=src 1"_s << QByteArray();
    QTest::newRow("attachmentVersionHistory")
        << u"attachmentVersionHistory"_s << mgmt + "/attachments/media%2F1/versions" << QString()
        << QByteArray();
    // Here three ids are encoded in one path. A bare question mark in "v?2" would start the query
    // and cut off "/file", which is why it must travel as %3F.
    QTest::newRow("attachmentVersionFile")
        << u"attachmentVersionFile"_s << mgmt + "/attachments/media%2F1/versions/v%3F2/file" << QString()
        << QByteArray();
    QTest::newRow("packVersion") << u"packVersion"_s
                                 << "/MeetingManagement/DeliveryStatus/" + kMeetingSeg + "/Version"
                                 << QString() << QByteArray();
    // The note is sent as an empty string when the caller gives none, and its key must not be
    // missing.
    QTest::newRow("respond") << u"respond"_s << mgmt + "/respond" << QString()
                             << R"({"response":"accept","note":""})"_ba;
    // 18:00 at two hours ahead of UTC is 16:00Z on the same day.
    QTest::newRow("delegate with expiry in UTC")
        << u"delegate"_s << mgmt + "/delegate" << QString()
        << R"({"delegateEmail":"d@example.org","note":"n","expiresOn":"2024-05-01T16:00:00Z"})"_ba;
    // The e-mail and the expiry are left out altogether, not sent as null or as empty text.
    QTest::newRow("delegate without e-mail or expiry")
        << u"delegateWithoutEmail"_s << mgmt + "/delegate" << QString() << R"({"note":"n"})"_ba;
    // A POST without any body, as opposed to one with an empty object; requests() checks that
    // nothing was sent.
    QTest::newRow("revokeDelegation")
        << u"revokeDelegation"_s << mgmt + "/revoke-delegation" << QString() << QByteArray();
    QTest::newRow("delegationDecision accept") << u"acceptDelegation"_s << mgmt + "/delegation-decision"
                                               << QString() << R"({"accept":true,"note":""})"_ba;
    QTest::newRow("delegationDecision reject") << u"rejectDelegation"_s << mgmt + "/delegation-decision"
                                               << QString() << R"({"accept":false,"note":""})"_ba;
    QTest::newRow("addParticipant") << u"addParticipant"_s << meeting + "/participants" << QString()
                                    << R"({"email":"p@example.org","name":"Pat"})"_ba;
    QTest::newRow("publishMeeting") << u"publishMeeting"_s << meeting + "/set-publish-state" << QString()
                                    << R"({"isPublished":true})"_ba;
    QTest::newRow("submitForApproval")
        << u"submitForApproval"_s << meeting + "/approval-submit" << QString() << QByteArray();
    // The call passes comment, decision and decision id in that order, all of them strings. The
    // three different values here catch an exchange that the compiler cannot see.
    QTest::newRow("decideApproval") << u"decideApproval"_s << meeting + "/approval-decide" << QString()
                                    << R"({"decisionId":"dec-1","decision":"Approved","comment":"fine"})"_ba;
    QTest::newRow("exportPack") << u"exportPack"_s << meeting + "/pack/export" << u"variant=mine"_s
                                << QByteArray();
    // The third argument of the call, "c-0", has to arrive as parentId and the fourth as
    // visibility.
    QTest::newRow("addReviewComment reply")
        << u"addReviewComment"_s << meeting + "/review-comments" << QString()
        << R"({"body":"Looks good","visibility":"Shared","parentId":"c-0"})"_ba;
    QTest::newRow("addReviewComment top level")
        << u"addTopLevelReviewComment"_s << meeting + "/review-comments" << QString()
        << R"({"body":"Top","visibility":"Private"})"_ba;
    // The call takes the search text first, but the query sends it last. The comparison is on
    // text, so the order of the parameters counts.
    QTest::newRow("fetchReviewTasks") << u"fetchReviewTasks"_s << "/api/meetings/review-tasks"_ba
                                      << u"scope=reviewer&status=Open&q=q3"_s << QByteArray();
    QTest::newRow("fetchReviewTasks scope only")
        << u"fetchReviewTasksScopeOnly"_s << "/api/meetings/review-tasks"_ba << u"scope=organiser"_s
        << QByteArray();
    // The caller supplies just the meeting id; the item index and the title are constants of the
    // repository.
    QTest::newRow("attachWhiteboard") << u"attachWhiteboard"_s << meeting + "/attachments/whiteboard"
                                      << QString() << R"({"agendaItemIndex":0,"title":"Whiteboard"})"_ba;
    // Local wall time with the zone's offset, so the server places it at the right instant.
    const int offset = QDateTime(QDate(2024, 5, 1), QTime(9, 30)).offsetFromUtc() / 60;
    // Builds the zone suffix from the offset in minutes. The sign is written separately and the
    // rest uses the absolute value: -210 gives "-03:30" and 120 gives "+02:00". Dividing the
    // signed value would lose the minus for offsets under an hour, since -30 / 60 is 0. A machine
    // on UTC gets "+00:00".
    const QByteArray zone = (offset < 0 ? "-" : "+") +
                            QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + ":" +
                            QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    // The suffix worked out for 09:30 is used for the end at 10:00 too, which holds as long as the
    // local offset does not change in that half hour.
    QTest::newRow("createQuickMeeting in local wall time with offset")
        << u"createQuickMeeting"_s << "/api/meetings/quick"_ba << QString()
        << R"({"title":"Catch-up","startAt":"2024-05-01T09:30:00{z}","endAt":"2024-05-01T10:00:00{z}","workspaceId":"ws-1"})"_ba
               .replace("{z}", zone);
    // An empty workspace id drops the key from the body; it is not sent as an empty string.
    QTest::newRow("createQuickMeeting empty workspace")
        << u"createQuickMeetingNoWorkspace"_s << "/api/meetings/quick"_ba << QString()
        << R"({"title":"Catch-up","startAt":"2024-05-01T09:30:00{z}","endAt":"2024-05-01T10:00:00{z}"})"_ba
               .replace("{z}", zone);
}

// The answer is an empty object for every operation. Some of them, such as createQuickMeeting,
// will fail on it, but that does not matter: the result of _outcome() is ignored and the request
// is examined instead.
void MeetingsRepositoryTest::requests()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return TestResponse::json(QJsonObject()); });
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    QCOMPARE(seen.size(), 1);
    const RecordedRequest& r = seen.first();
    // Compared before any decoding, because a decoded path could not tell an encoded slash inside
    // an id from a separator.
    QCOMPARE(r.rawPath, rawPath);
    QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
    // A null body in the row means that nothing may be sent. On failure the message prints what
    // arrived.
    if (body.isNull()) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    } else {
        // Both sides are parsed first, so the order of keys and the spacing do not matter, while
        // an extra or a missing key does.
        QCOMPARE(r.json(), QJsonDocument::fromJson(body).object());
        // Compares just the beginning, so a charset behind the type is allowed.
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
    }
}

// Downloads get much more time than small lookups, up to 180 seconds for the exported package, and
// ask for raw bytes. The last two rows stand for operations that keep the client's setting.
void MeetingsRepositoryTest::ownTimeOutsAndByteAnswers_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("receiveSeconds"); // 0: the client's own
    QTest::addColumn<bool>("bytes");
    QTest::newRow("attachmentVersions") << u"attachmentVersions"_s << 8 << false;
    QTest::newRow("attachmentVersionHistory") << u"attachmentVersionHistory"_s << 15 << false;
    QTest::newRow("attachmentVersionFile") << u"attachmentVersionFile"_s << 60 << true;
    QTest::newRow("packVersion") << u"packVersion"_s << 8 << false;
    QTest::newRow("exportPack") << u"exportPack"_s << 180 << true;
    QTest::newRow("myInvitations") << u"myInvitations"_s << 0 << false;
    QTest::newRow("respond") << u"respond"_s << 0 << false;
}

void MeetingsRepositoryTest::ownTimeOutsAndByteAnswers()
{
    QFETCH(QString, op);
    QFETCH(int, receiveSeconds);
    QFETCH(bool, bytes);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return TestResponse::json(QJsonObject()); });
    _outcome(op);
    // Time limits and the response type are not part of what goes over the wire, so the server
    // cannot see them. They are read from the request recorded on the client side.
    QCOMPARE(_recorder->seen.size(), 1);
    const HttpRequest& r = _recorder->seen.first();
    const std::chrono::milliseconds expected =
        receiveSeconds == 0 ? _http->options().receiveTimeout : std::chrono::seconds(receiveSeconds);
    // A request without a limit of its own falls back to the client's value, so a zero in the
    // table passes when no limit is set, or when one is set to the same value.
    QCOMPARE(r.receiveTimeout.value_or(_http->options().receiveTimeout).count(), expected.count());
    QCOMPARE(r.responseType == ResponseType::bytes, bytes);
}

// A saved error page would look like a damaged document to the user, so each of these answers must
// end in an error.
void MeetingsRepositoryTest::errorPageIsNeverAVersionFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("404 html page") << 404 << "text:<html><body>Not found</body></html>"_ba
                                   << u"error: Failed to download this version (404)."_s;
    // The download shows the server's message, while exportPack ignores it for the same status.
    QTest::newRow("404 with message")
        << 404 << R"({"message":"Version removed"})"_ba << u"error: Version removed"_s;
    QTest::newRow("401 without body")
        << 401 << QByteArray() << u"error: Failed to download this version (401)."_s;
    // 204 is a failure although 200 with an empty body is accepted as an empty file.
    QTest::newRow("204 no content") << 204 << QByteArray()
                                    << u"error: Failed to download this version (204)."_s;
    QTest::newRow("500") << 500 << "text:oops"_ba << u"client error: badResponse"_s;
}

void MeetingsRepositoryTest::errorPageIsNeverAVersionFile()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(u"attachmentVersionFile"_s);
    _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return tableAnswer(status, body); });
    const QString outcome = _outcome(u"attachmentVersionFile"_s);
    QCOMPARE(outcome, expected);
    // Holds for rows added later as well: one that expects file content fails here, even if its
    // expected text matches.
    QVERIFY(!outcome.startsWith("bytes="_L1));
}

// A 403 must keep its own kind of failure so that callers can tell it from other errors. The
// server's text "Not for you" is not shown, not even by respond, which shows the messages of other
// refusals. additionalAccessMeetings is in the list because it turns a 404 into an empty list but
// must not do so with a 403.
void MeetingsRepositoryTest::accessDeniedPassesThrough()
{
    const QStringList ops{u"myInvitations"_s, u"respond"_s, u"additionalAccessMeetings"_s, u"exportPack"_s,
                          u"attachmentVersionFile"_s};
    for (const QString& op : ops) {
        const Endpoint e = endpointOf(op);
        _server->route(e.method, e.pattern, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{{u"message"_s, u"Not for you"_s}}, 403);
        });
        QCOMPARE(_outcome(op), u"access denied"_s);
    }
    // The operations that swallow errors swallow this one too.
    for (const QString& op : {u"organizedMeetings"_s, u"sharedSources"_s, u"fetchApprovalStatus"_s}) {
        const Endpoint e = endpointOf(op);
        _server->routeJson(e.method, e.pattern, QJsonObject{}, 403);
        // Two of the three operations return lists, where swallowed means empty text. The approval
        // status has no list to empty and gives "none".
        QCOMPARE(_outcome(op), op == "fetchApprovalStatus"_L1 ? u"none"_s : QString());
    }
}

// The same broken connection either reaches the caller or turns into the operation's empty value.
// attachmentVersions and attachmentVersionHistory fall on different sides of that line.
void MeetingsRepositoryTest::unreachableServer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invitations fail") << u"myInvitations"_s << u"client error: connectionError"_s;
    QTest::newRow("respond fails") << u"respond"_s << u"client error: connectionError"_s;
    QTest::newRow("version history fails")
        << u"attachmentVersionHistory"_s << u"client error: connectionError"_s;
    QTest::newRow("organized swallowed") << u"organizedMeetings"_s << QString();
    QTest::newRow("shared sources swallowed") << u"sharedSources"_s << QString();
    QTest::newRow("approval status swallowed") << u"fetchApprovalStatus"_s << u"none"_s;
    QTest::newRow("attachment versions swallowed") << u"attachmentVersions"_s << QString();
    QTest::newRow("pack version swallowed") << u"packVersion"_s << u"-1"_s;
}

void MeetingsRepositoryTest::unreachableServer()
{
    QFETCH(QString, op);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The server drops the connection without answering, so there is no status for the repository
    // to judge.
    _server->setFault(e.method, e.pattern, RouteFault::dropConnection());
    QCOMPARE(_outcome(op), expected);
}

// Swallowed failures come in two kinds. The attachment versions and the pack version still hand
// the exception to the callback given to the repository, while the shared sources leave no trace
// there.
void MeetingsRepositoryTest::silentlyReportedFailures()
{
    _server->setFault("GET", endpointOf(u"attachmentVersions"_s).pattern, RouteFault::dropConnection());
    _server->setFault("GET", endpointOf(u"packVersion"_s).pattern, RouteFault::dropConnection());
    _server->setFault("GET", endpointOf(u"sharedSources"_s).pattern, RouteFault::dropConnection());
    QCOMPARE(_outcome(u"attachmentVersions"_s), QString());
    QCOMPARE(_outcome(u"packVersion"_s), u"-1"_s);
    // One report from each of the two calls above. They went through different repositories, but
    // both append to the same list.
    QCOMPARE(_reported.size(), 2);
    QCOMPARE(_outcome(u"sharedSources"_s), QString());
    QCOMPARE(_reported.size(), 2); // swallowed without a report
    // The report holds the original exception, not a copy reduced to text, so a receiver can
    // rethrow it and act on its type.
    QVERIFY_THROWS_EXCEPTION(HttpClientException, std::rethrow_exception(_reported.first()));
}

void MeetingsRepositoryTest::organizedMeetings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("expected");

    // Every entry tests one rule. "pub" has other capitals and a trailing blank in the e-mail;
    // "draft" has no state that makes it worth showing; "other" belongs to somebody else; one
    // entry has an empty id and one is no object. "ran" has no flag but a start in the past and a
    // status, and "can" shows that cancelled meetings stay. "pub" comes again under "past" to test
    // duplicates.
    const QByteArray mixed = R"({"current":[
        {"id":"pub","organizerEmail":"Me@Example.org ","isPublished":true},
        {"id":"draft","organizerEmail":"me@example.org"},
        {"id":"rev","organizerEmail":"me@example.org","isReviewed":true},
        {"id":"other","organizerEmail":"you@example.org","isPublished":true},
        {"id":"","organizerEmail":"me@example.org","isPublished":true},
        "not an object",
        {"id":"live","organizerEmail":"me@example.org","isLive":true},
        {"id":"ran","organizerEmail":"me@example.org","startAt":"2024-01-01T10:00:00Z","status":"Started"}],
      "past":[
        {"id":"pub","title":"copy in past","organizerEmail":"me@example.org","isPublished":true},
        {"id":"can","organizerEmail":"me@example.org","isCancelled":true}]})";
    QTest::newRow("by organiser e-mail, first occurrence wins")
        << mixed << u" ME@example.org"_s << u"pub,rev,live,ran,can"_s;
    // Without an e-mail there is nothing to match the organiser against, so the result is empty
    // instead of containing everybody's meetings.
    QTest::newRow("no e-mail and not scoped keeps nothing") << mixed << QString() << QString();
    // When the server marks the answer as scoped, the organiser is not compared: "a" stays
    // although its e-mail is "x". The state still counts, so the bare "b" is dropped.
    QTest::newRow("scoped keeps every eligible meeting")
        << R"({"scoped":true,"current":[{"id":"a","isPublished":true,"organizerEmail":"x"},{"id":"b"}]})"_ba
        << QString() << u"a"_s;
    // The text "true" does not count as scoped. The organiser check therefore applies, and with no
    // e-mail given nothing passes.
    QTest::newRow("scoped must be the JSON true")
        << R"({"scoped":"true","current":[{"id":"a","isPublished":true}]})"_ba << QString() << QString();
    // No entry has a state flag, so the type alone lets them through. Capitals, outer blanks, a
    // hyphen and an underscore are ignored, but a blank inside the word is not: "ad hoc" is
    // dropped along with "Board".
    QTest::newRow("ad hoc drafts in any spelling")
        << R"({"scoped":true,"current":[{"id":"a","meetingType":" ad_hoc "},{"id":"b","meetingType":"Ad-Hoc"},
              {"id":"c","meetingType":"ADHOC"},{"id":"d","meetingType":"Board"},{"id":"e","meetingType":"ad hoc"}]})"_ba
        << QString() << u"a,b,c"_s;
    // A "current" that is no list counts as empty and does not stop "past" from being read.
    QTest::newRow("lists that are not lists")
        << R"({"scoped":true,"current":{"id":"a"},"past":[{"id":"b","isPublished":true}]})"_ba << QString()
        << u"b"_s;
    // The last value wins, so the meeting is "b". myInvitations follows the same rule.
    QTest::newRow("an item with a key given twice")
        << R"({"scoped":true,"current":[{"id":"a","isPublished":true,"id":"b"}]})"_ba << QString() << u"b"_s;
    // A stray x stands where the closing brace belongs. This operation swallows the failure, so
    // broken text gives an empty list where myInvitations throws.
    QTest::newRow("broken text is nothing")
        << R"({"scoped":true,"current":[{"id":"a","isPublished":true}] x)"_ba << QString() << QString();
    QTest::newRow("a key inside a list is nothing")
        << R"({"scoped":true,"current":[{"id":"a","isPublished":true},"title":"x"}]})"_ba << QString()
        << QString();
    QTest::newRow("a list answer is nothing")
        << R"([{"id":"a","isPublished":true}])"_ba << QString() << QString();
}

// Waits for the task directly instead of using _outcome(), because it needs the meetings
// themselves and an e-mail that varies from row to row.
void MeetingsRepositoryTest::organizedMeetings()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, email);
    QFETCH(QString, expected);
    _server->route("GET", u"/api/meetings/overview"_s,
                   [&](const RecordedRequest&) { return tableAnswer(200, body); });
    MeetingsRepository repo = _repository();
    const QList<MeetingInvitation> kept = testing::waitTask(repo.organizedMeetings(email));
    QCOMPARE(joined(kept, [](const MeetingInvitation& m) { return m.meetingId; }), expected);
    for (const MeetingInvitation& m : kept)
        QCOMPARE(m.participantRole, u"Organizer"_s);
    // The copy under "current" has no title and the one under "past" does, so an empty title
    // proves which of them was kept.
    if (expected.startsWith("pub"_L1))
        QCOMPARE(kept.first().meetingTitle, QString()); // the "current" copy, not the one in "past"
}

// Pins the log lines word for word, so a changed format fails here. The three meetings cover one
// kept, one dropped for its state and one dropped for its organiser.
void MeetingsRepositoryTest::organizedDiagnostics()
{
    _server->routeJson(
        "GET", u"/api/meetings/overview"_s,
        QJsonDocument::fromJson(R"({"current":[{"id":"a","title":"Kept","organizerEmail":"me@x.org",
                           "isPublished":true},{"id":"b","title":"Draft plan","organizerEmail":"me@x.org"}],
                           "past":[{"id":"c","title":"Theirs","organizerEmail":"them@x.org","isReviewed":true}]})")
            .object());
    MeetingsRepository repo = _repository();
    testing::waitTask(repo.organizedMeetings(u"Me@X.org"_s));
    QStringList lines;
    for (const QString& line : DiagLog::instance().lines()) {
        // Cuts off whatever stands before the tag and passes over lines from other areas, so the
        // comparison does not depend on how the log starts its lines.
        if (line.contains("[meetings]"_L1))
            lines.append(line.mid(line.indexOf("[meetings]"_L1)));
    }
    QCOMPARE(
        lines,
        (QStringList{
            uR"([meetings]  drop  "Draft plan" keep=true pub=false live=false rev=false can=false org=me@x.org)"_s,
            uR"([meetings]  drop  "Theirs" keep=false pub=false live=false rev=true can=false org=them@x.org)"_s,
            uR"([meetings]  organized  scoped=false rawCur=2 rawPast=1 kept=1 dropped=2 email="me@x.org")"_s,
        }));

    // Removes the lines of the successful run, so that the failure line found below comes from the
    // second call.
    DiagLog::instance().clear();
    _server->setFault("GET", u"/api/meetings/overview"_s, RouteFault::dropConnection());
    // The caller sees just an empty list; the log is where the failure can be told from having no
    // meetings.
    QVERIFY(testing::waitTask(repo.organizedMeetings(u"me@x.org"_s)).isEmpty());
    QVERIFY(DiagLog::instance().dump().contains("[meetings]  organized.FAIL"_L1));
}

// One story in which the steps build on each other: a delegation must exist before it can be
// revoked, and the chain must be submitted before a decision can be made. Moving a step changes
// what the later ones find. Calls through _outcome() use the fixed arguments of perform(), which
// is why the meeting has to have kMeetingId.
void MeetingsRepositoryTest::writeFlowsChangeTheOrganisation()
{
    const QString me = u"me@example.org"_s;
    testing::FakeOrganisation org(*_server, me);
    // The second decision belongs to another reviewer, so one approval cannot finish the chain.
    org.addMeeting({.id = kMeetingId,
                    .participants = {{.email = me}, {.email = u"chair@example.org"_s}},
                    .decisions = {{.id = u"dec-1"_s, .reviewerEmail = me},
                                  {.id = u"dec-2"_s, .reviewerEmail = u"chair@example.org"_s}}});
    MeetingsRepository repo = _repository();
    // Looks the participant up again on every call and returns a copy, so each check sees the
    // state after the latest write. Storing the result once would keep showing the old values.
    const auto mine = [&] { return *org.meeting(kMeetingId).participant(me); };

    // The answer is kept and the state the server hands back shows it.
    MeetingResponseState state = testing::waitTask(repo.respond(kMeetingId, u"tentative"_s));
    QCOMPARE(mine().response, u"tentative"_s);
    QCOMPARE(state.self()->responseStatusLabel, u"Tentative"_s);

    // Delegating hands the meeting over, waiting for the delegate; revoking takes it back.
    state = testing::waitTask(repo.delegate(kMeetingId, u"deputy@example.org"_s,
                                            QDateTime(QDate(2024, 5, 1), QTime(16, 0), QTimeZone::utc()),
                                            u"Away"_s));
    QCOMPARE(mine().delegateEmail, u"deputy@example.org"_s);
    QCOMPARE(mine().delegationNote, u"Away"_s);
    // The organisation keeps the expiry as the text it received, so this also checks the UTC form
    // on the wire.
    QCOMPARE(mine().delegationExpiresOn, u"2024-05-01T16:00:00Z"_s);
    QVERIFY(!mine().delegationAccepted);
    QCOMPARE(state.self()->responseStatus, 5);
    testing::waitTask(repo.revokeDelegation(kMeetingId));
    QVERIFY(mine().delegateEmail.isEmpty());
    // Nothing left to revoke: the organisation's refusal is the error text.
    QCOMPARE(_outcome(u"revokeDelegation"_s), u"error: There is no delegation to revoke."_s);

    // Publishing and inviting change the meeting; inviting twice is refused with the server's words.
    testing::waitTask(repo.publishMeeting(kMeetingId));
    QVERIFY(org.meeting(kMeetingId).published);
    testing::waitTask(repo.addParticipant(kMeetingId, u"new@example.org"_s, u"Nia"_s));
    QCOMPARE(org.meeting(kMeetingId).participant(u"new@example.org"_s)->name, u"Nia"_s);
    QCOMPARE(_outcome(u"addParticipant"_s), u"ok"_s); // p@example.org, first time
    QCOMPARE(_outcome(u"addParticipant"_s), u"error: Already invited."_s);

    // The approval chain: submitted, then decided by this reviewer while the other still has to.
    MeetingApprovalStatus approval = testing::waitTask(repo.submitForApproval(kMeetingId));
    QCOMPARE(org.meeting(kMeetingId).approvalStatus, u"InProgress"_s);
    // The server lists two open decisions, and the status has to pick the one that waits for the
    // current user.
    QCOMPARE(approval.myActionableDecisionId, u"dec-1"_s);
    approval = testing::waitTask(repo.decideApproval(kMeetingId, u"Fine"_s, u"Approved"_s, u"dec-1"_s));
    QCOMPARE(org.meeting(kMeetingId).decisions.first().decision, u"Approved"_s);
    QCOMPARE(org.meeting(kMeetingId).decisions.first().comment, u"Fine"_s);
    // dec-2 is still open, so the chain goes on, but nothing is left for this user to do.
    QCOMPARE(approval.status, u"InProgress"_s);
    QVERIFY(!approval.hasMyAction());
    // perform() sends dec-1 again, which has just been decided; the refusal arrives with the
    // server's own words.
    QCOMPARE(_outcome(u"decideApproval"_s), u"error: This decision is no longer open."_s);
    const std::optional<MeetingApprovalStatus> fetched =
        testing::waitTask(repo.fetchApprovalStatus(kMeetingId));
    // Must come before the access below: on failure it leaves the test, so an empty optional is
    // not dereferenced.
    QVERIFY(fetched);
    QCOMPARE(fetched->status, u"InProgress"_s);
}

// The current user is no participant but the delegate of two. A decision names the meeting and not
// the participant, so it goes to the first delegation still waiting: accepting settles the
// chair's, and rejecting then meets the member's. With both settled, a third decision is refused.
void MeetingsRepositoryTest::delegateDecidesAHandedOverMeeting()
{
    const QString me = u"deputy@example.org"_s;
    testing::FakeOrganisation org(*_server, me);
    org.addMeeting({.id = kMeetingId,
                    .participants = {{.email = u"chair@example.org"_s, .delegateEmail = me},
                                     {.email = u"member@example.org"_s, .delegateEmail = me}}});
    MeetingsRepository repo = _repository();
    testing::waitTask(repo.delegationDecision(kMeetingId, true));
    QVERIFY(org.meeting(kMeetingId).participants.at(0).delegationAccepted);
    testing::waitTask(repo.delegationDecision(kMeetingId, false));
    // Rejecting clears the delegate, which gives the meeting back to the member, whereas accepting
    // keeps the delegate and sets a flag.
    QVERIFY(org.meeting(kMeetingId).participants.at(1).delegateEmail.isEmpty());
    QCOMPARE(_outcome(u"acceptDelegation"_s), u"error: No delegation waits for your decision."_s);
}

QTEST_GUILESS_MAIN(MeetingsRepositoryTest)
#include "tst_meetings_repository.moc"
