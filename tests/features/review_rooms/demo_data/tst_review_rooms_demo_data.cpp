/*
 * Runs the review-room repository against a demo server filled from the demo data folder and
 * checks what two of its members see, may fetch and may change. Qt Test calls init and cleanup
 * around each test function, so a decision sent in one test meets a new server object in the next.
 * _repo signs in as a user by position in the server's user list, and waitTask turns the
 * asynchronous answers into plain values or exceptions.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/review_rooms/review_room_status.h"
#include "features/review_rooms/review_rooms_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

class ReviewRoomsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init() { _demo = std::make_unique<DemoServer>(demoDataDir(), 0); }
    void cleanup() { _demo.reset(); }

    void everyPurposeForDanielAndSofia()
    {
        for (int user : {1, 2}) {
            const QList<ReviewRoomTask> tasks = testing::waitTask(_repo(user)->myTasks());
            QSet<QString> purposes;
            for (const ReviewRoomTask& t : tasks)
                purposes.insert(t.purpose);
            // The sets must match exactly, so a purpose missing from the data fails and so does an
            // unexpected fourth one; several rooms may share a purpose.
            QCOMPARE(purposes, (QSet<QString>{u"ForReview"_s, u"ForApproval"_s, u"ForSignOff"_s}));
        }
        const QList<ReviewRoomTask> daniel = testing::waitTask(_repo(1)->myTasks());
        // These checks bind the demo data: Daniel needs at least one overdue room, one without a
        // due date, one without documents and one he has finished.
        QVERIFY(std::any_of(daniel.cbegin(), daniel.cend(), [](const auto& t) { return t.isOverdue; }));
        QVERIFY(
            std::any_of(daniel.cbegin(), daniel.cend(), [](const auto& t) { return !t.dueDate.isValid(); }));
        QVERIFY(
            std::any_of(daniel.cbegin(), daniel.cend(), [](const auto& t) { return t.documents.isEmpty(); }));
        QVERIFY(std::any_of(daniel.cbegin(), daniel.cend(), [](const auto& t) {
            return review_room::normalizeStatus(t.reviewerStatus) == u"DoneReview";
        }));
        // The progress bar agrees with the documents: nothing done in a room without documents, or
        // where every document still waits.
        for (int user : {1, 2}) {
            for (const ReviewRoomTask& t : testing::waitTask(_repo(user)->myTasks())) {
                // any_of is false on an empty list, so a room without documents counts as not
                // started.
                const bool started = std::any_of(t.documents.cbegin(), t.documents.cend(), [](const auto& d) {
                    return review_room::normalizeStatus(d.reviewStatus) != u"Pending";
                });
                // A reviewer who is done is exempt, since that room may show progress without a
                // decided document.
                if (!started && review_room::normalizeStatus(t.reviewerStatus) != u"DoneReview")
                    QVERIFY2(t.completionPercent == 0, qPrintable(t.roomId));
            }
        }
        // Amira has no rooms.
        QCOMPARE(testing::waitTask(_repo(0)->myTasks()).size(), 0);
    }

    void packHasTheDocumentsAndACoverSheet()
    {
        const QByteArray pdf = testing::waitTask(_repo(1)->pack(u"rr-audit-q4"_s));
        QVERIFY(pdf.startsWith("%PDF"));
        // The searches read raw PDF bytes, so they depend on the page count and the links being
        // stored uncompressed.
        QVERIFY(pdf.contains("/Count 11"));
        QVERIFY(
            pdf.contains("quorvel://reviewroom/rr-audit-q4/doc-status?roomId=rr-audit-q4&docId=audq4-d2"));
        QVERIFY(pdf.contains(
            "quorvel://reviewroom/rr-audit-q4/reviewer-status?roomId=rr-audit-q4&reviewerId=rv-dan-1"));
        // Another member's room is not served.
        try {
            testing::waitTask(_repo(2)->pack(u"rr-audit-q4"_s));
            QFAIL("another member's pack was served");
        } catch (const ServerRefusal& e) {
            QCOMPARE(e.text(), u"Review pack is not available (404)."_s);
        }
    }

    void decisionsChangeTheTask()
    {
        // Two of three documents are approved, so the progress expected below is 200 / 3 cut to
        // 66, not rounded to 67.
        const review_room::StatusMap statuses{
            {u"risk-d1"_s, u"Approved"_s}, {u"risk-d2"_s, u"Approved"_s}, {u"risk-d3"_s, u"Pending"_s}};
        const QString note =
            review_room::buildDecisionNote(u"2026-12-15T09:00:00.000Z"_s, statuses, u"InProgress"_s);
        testing::waitTask(
            _repo(1)->submit(u"rr-risk-appetite"_s, u"rv-dan-2"_s, u"InProgress"_s, note, false));
        // _task asks through a new repository, so the values compared come from the server and not
        // from the client that submitted.
        ReviewRoomTask task = _task(u"rr-risk-appetite"_s);
        QCOMPARE(task.reviewerStatus, u"InProgress"_s);
        QCOMPARE(task.completionPercent, 66);
        QCOMPARE(review_room::parseDecisionDocumentStatuses(task.decisionNote).size(), 3);
        QCOMPARE(task.documents.at(1).reviewStatus, u"Approved"_s);

        testing::waitTask(_repo(1)->setOverallStatus(u"rr-risk-appetite"_s, u"rv-dan-2"_s, u"Rejected"_s));
        QCOMPARE(_task(u"rr-risk-appetite"_s).reviewerStatus, u"Rejected"_s);
        try {
            // The signed-in user stays the same; the foreign reviewer id alone must cause the
            // refusal.
            testing::waitTask(
                _repo(1)->setOverallStatus(u"rr-risk-appetite"_s, u"rv-other"_s, u"Approved"_s));
            QFAIL("another reviewer's status was set");
        } catch (const ServerRefusal& e) {
            QCOMPARE(e.text(), u"You are not a reviewer of this room."_s);
        }
    }

private:
    // Needs a running _demo, so call it between init and cleanup.
    std::unique_ptr<ReviewRoomsRepository> _repo(int user)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        options.headers.append({"Authorization", "Bearer " + _demo->users().at(user).token.toUtf8()});
        auto http = HttpClient::create(options);
        http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
        return std::make_unique<ReviewRoomsRepository>(http);
    }

    ReviewRoomTask _task(const QString& roomId)
    {
        for (const ReviewRoomTask& t : testing::waitTask(_repo(1)->myTasks()))
            if (t.roomId == roomId)
                return t;
        // An unknown room gives a default task, which makes the caller's comparison fail.
        return {};
    }

    std::unique_ptr<DemoServer> _demo;
};

QTEST_GUILESS_MAIN(ReviewRoomsDemoDataTest)
#include "tst_review_rooms_demo_data.moc"
