/*
 * Runs the surveys repository against a local organisation server and checks both what it returns
 * and what it sends. An operation name from a data row goes to endpointOf() for the route to serve
 * and to perform() for the repository call. perform() flattens the answer into one line of text,
 * and a failure comes back as text too, so success and error rows share one comparison. The
 * fixture's server and client are started for each row and stopped after it, and a route must be
 * set before the operation runs.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/surveys/surveys_repository.h"
#include "org_server/test_org_server.h"
#include "repository_table.h"
#include "request_recorder.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using testing::Endpoint;
using testing::endpointIn;
using testing::tableAnswer;

namespace {

// Ids travel as one percent-encoded path segment.
const QString kSurveyId = u"s 1/x"_s;
// The space and the slash in the id are there to force encoding: sent raw, "s 1/x" would become
// two path segments. This literal is written by hand and must change together with kSurveyId.
const QByteArray kSurveySeg = "/api/desktop/surveys/s%201%2Fx";

// Gives one line per survey, for example "42||-|12/0|C-O": id 42, no title, workspace "-", 12
// responses of 0 participants, completed, not published, organiser. The dash for a workspace comes
// from the item itself, while the flag dashes are put in here.
QString describe(const SurveyItem& s)
{
    return u"%1|%2|%3|%4/%5|%6%7%8"_s.arg(s.id, s.title, s.workspaceLabel)
        .arg(s.responseCount)
        .arg(s.participantCount)
        .arg(s.isCompleted ? u"C"_s : u"-"_s, s.published ? u"P"_s : u"-"_s, s.isOrganizer ? u"O"_s : u"-"_s);
}

// Nothing is caught here, so a failure travels out through the task to whoever waits for it. The
// repository is held by pointer and has to outlive the task; the name is taken by value so that
// the coroutine owns its copy across suspensions.
QCoro::Task<QString> perform(SurveysRepository* repo, QString op)
{
    if (op == "list"_L1) {
        QStringList rows;
        for (const SurveyItem& s : (co_await repo->list()).items)
            rows.append(describe(s));
        co_return rows.join(u';');
    }
    // Reads as title|answers|id[choices], for example "Pulse|{}|q1[A,3]".
    if (op == "details"_L1) {
        const SurveyDetails d = co_await repo->details(kSurveyId);
        QStringList items;
        for (const SurveyQuestion& q : d.items)
            items.append(q.id + u'[' + q.choices.join(u',') + u']');
        co_return u"%1|%2|%3"_s.arg(d.title, d.answersJson, items.join(u','));
    }
    // The call yields no value, so "ok" means just that it finished without throwing.
    if (op == "submit"_L1) {
        co_await repo->submit(kSurveyId, u"{\"q1\":\"Yes\"}"_s);
        co_return u"ok"_s;
    }
    // Plain choices print as "A=3" and matrix cells as "R.1=2" (row, then label); comments follow
    // the "#", which is there even when there are none.
    if (op == "results"_L1) {
        const SurveyResults r = co_await repo->results(kSurveyId);
        QStringList questions;
        for (const SurveyQuestionResult& q : r.questions) {
            QStringList counts;
            for (const SurveyChoiceCount& c : q.choices)
                counts.append(u"%1=%2"_s.arg(c.label).arg(c.count));
            for (const SurveyMatrixRow& row : q.matrix) {
                for (const SurveyChoiceCount& c : row.counts)
                    counts.append(u"%1.%2=%3"_s.arg(row.row, c.label).arg(c.count));
            }
            questions.append(q.type + u':' + counts.join(u',') + u'#' + q.comments.join(u','));
        }
        co_return u"%1 %2/%3 %4"_s.arg(r.title)
            .arg(r.respondentCount)
            .arg(r.recipientCount)
            .arg(questions.join(u' '));
    }
    // The prefix keeps exported content apart from an error text. The "csv" given here has to
    // agree with the end of the raw path in endpointOf().
    if (op == "exportCsv"_L1)
        co_return u"bytes="_s + QString::fromUtf8(co_await repo->exportResults(kSurveyId, u"csv"_s));
    // qFatal() ends the process, so a mistyped operation name in a data row stops the whole run at
    // once.
    qFatal("unknown operation %s", qPrintable(op));
    co_return QString();
}

// Each entry holds the method, the pattern the server routes and counts by, and the raw path
// expected on the wire. The keys must match the names that perform() knows.
Endpoint endpointOf(const QString& op)
{
    static const QHash<QString, Endpoint> endpoints{
        {u"list"_s, {"GET", u"/api/desktop/surveys"_s, "/api/desktop/surveys"}},
        {u"details"_s, {"GET", u"/api/desktop/surveys/{id}"_s, kSurveySeg}},
        {u"submit"_s, {"POST", u"/api/desktop/surveys/{id}/responses"_s, kSurveySeg + "/responses"}},
        {u"results"_s, {"GET", u"/api/desktop/surveys/{id}/results"_s, kSurveySeg + "/results"}},
        {u"exportCsv"_s,
         {"GET", u"/api/desktop/surveys/{id}/results/export/{format}"_s, kSurveySeg + "/results/export/csv"}},
    };
    return endpointIn(endpoints, op);
}

} // namespace

class SurveysRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each data row, so no row sees requests recorded by an
        // earlier one. The recorder has to exist before startOrg() is given it.
        _recorder = std::make_shared<testing::RequestRecorder>();
        startOrg({.recorder = _recorder});
    }
    void cleanup() { stopOrg(); }

    void outcomes_data();
    void outcomes();
    void requestsGoToTheSurvey_data();
    void requestsGoToTheSurvey();
    void exportWaitsLongerForBytes();

private:
    // The repository lives on this stack frame, which is enough because the outcome is complete
    // text by the time the function returns. The "error: " and "client error: " prefixes are added
    // by outcomeOf(), not by perform().
    QString _outcome(const QString& op)
    {
        SurveysRepository repo(_http);
        return testing::outcomeOf(perform(&repo, op));
    }

    std::shared_ptr<testing::RequestRecorder> _recorder;
};

// The expected column is either a line in the format of perform() or an error text. Changing a
// format there means changing these rows too.
void SurveysRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // null: no body; "bytes:..." a file
    QTest::addColumn<QString>("expected");

    // 5 and "x" are dropped without an error. Absent fields read as empty text, 0 or false, and an
    // absent workspace as "-".
    QTest::newRow("list skips what is not an object")
        << u"list"_s << 200 << R"({"items":[{"id":"a","title":"T"},5,"x",{"id":"b"}]})"_ba
        << u"a|T|-|0/0|---;b||-|0/0|---"_s;
    // A wrong type under "items" counts as an empty list, the same as no "items" at all.
    QTest::newRow("list items not a list") << u"list"_s << 200 << R"({"items":{}})"_ba << u""_s;
    QTest::newRow("list without items") << u"list"_s << 200 << R"({})"_ba << u""_s;
    // Null becomes "-", but an empty label stays empty, hence the three bars in a row for b.
    QTest::newRow("workspace null, empty and set")
        << u"list"_s << 200
        << R"({"items":[{"id":"a","workspaceLabel":null},{"id":"b","workspaceLabel":""},{"id":"c","workspaceLabel":"Audit"}]})"_ba
        << u"a||-|0/0|---;b|||0/0|---;c||Audit|0/0|---"_s;
    // 12.9 is cut to 12, and the text "12" gives 0 instead of being parsed. The text "true" is
    // likewise not true, so the middle flag stays "-", while the number 42 is accepted as an id.
    QTest::newRow("counts from numbers only, truncated; numeric id")
        << u"list"_s << 200
        << R"({"items":[{"id":42,"participantCount":"12","responseCount":12.9,"isCompleted":true,"published":"true","isOrganizer":true}]})"_ba
        << u"42||-|12/0|C-O"_s;
    // The status is 200, yet an answer of the wrong shape is reported as a load failure with that
    // status.
    QTest::newRow("list as a bare list")
        << u"list"_s << 200 << R"([{"id":"a"}])"_ba << u"error: Failed to load surveys (200)."_s;
    // The server's "No" is not shown; compare the 400 rows of submit, where the server's message
    // is.
    QTest::newRow("list 403 is the list's own failure")
        << u"list"_s << 403 << R"({"message":"No"})"_ba << u"error: Failed to load surveys (403)."_s;
    // Unlike the 403 above, a 500 does not end in the list's own text but under the other prefix.
    QTest::newRow("list 500") << u"list"_s << 500 << QByteArray() << u"client error: badResponse"_s;

    // The empty choice is dropped, the number 3 becomes text, and the item 7 is skipped. Absent
    // answers read as "{}", which is still a JSON object.
    QTest::newRow("details without answers; choices drop empty texts")
        << u"details"_s << 200 << R"({"title":"Pulse","items":[{"id":"q1","choices":["A","",3]},7]})"_ba
        << u"Pulse|{}|q1[A,3]"_s;
    QTest::newRow("details with null answers")
        << u"details"_s << 200 << R"({"answersJson":null})"_ba << u"|{}|"_s;
    QTest::newRow("details 404") << u"details"_s << 404 << QByteArray()
                                 << u"error: Failed to load survey (404)."_s;

    // 204 and 200 both succeed and the body plays no part; the 201 row below is a failure although
    // it is also a 2xx status.
    QTest::newRow("submit 204 without body") << u"submit"_s << 204 << QByteArray() << u"ok"_s;
    QTest::newRow("submit 200 with any body") << u"submit"_s << 200 << R"([1])"_ba << u"ok"_s;
    QTest::newRow("submit 400 message")
        << u"submit"_s << 400 << R"({"message":"Survey closed"})"_ba << u"error: Survey closed"_s;
    // The key is matched with its exact case, so the fallback text with the status appears.
    QTest::newRow("submit 400 Message is not read")
        << u"submit"_s << 400 << R"({"Message":"Survey closed"})"_ba
        << u"error: Failed to submit response (400)."_s;
    QTest::newRow("submit 400 null message") << u"submit"_s << 400 << R"({"message":null,"error":"x"})"_ba
                                             << u"error: Failed to submit response (400)."_s;
    QTest::newRow("submit 201") << u"submit"_s << 201 << QByteArray()
                                << u"error: Failed to submit response (201)."_s;

    // B's count is the text "2" and so gives 0, and the empty comment is dropped. The matrix
    // question has no comments and ends in a bare "#".
    QTest::newRow("results")
        << u"results"_s << 200
        << R"({"title":"Pulse","recipientCount":8,"respondentCount":5,"questions":[{"type":"multiple-choice","choices":[{"label":"A","count":3},{"label":"B","count":"2"}],"comments":["ok",""]},{"type":"rating-matrix","matrix":[{"row":"R","counts":[{"label":"1","count":2}]}]}]})"_ba
        << u"Pulse 5/8 multiple-choice:A=3,B=0#ok rating-matrix:R.1=2#"_s;
    QTest::newRow("results 403") << u"results"_s << 403 << R"({"message":"No"})"_ba
                                 << u"error: Only the survey\u2019s organisers can view results."_s;
    QTest::newRow("results 404") << u"results"_s << 404 << QByteArray()
                                 << u"error: Failed to load results (404)."_s;

    QTest::newRow("export") << u"exportCsv"_s << 200 << "bytes:q,a\n1,2"_ba << u"bytes=q,a\n1,2"_s;
    // An empty file is treated as a failed export even though the status is 200.
    QTest::newRow("export empty 200")
        << u"exportCsv"_s << 200 << QByteArray() << u"error: Export failed (200)."_s;
    QTest::newRow("export 403") << u"exportCsv"_s << 403 << R"({"message":"No"})"_ba
                                << u"error: Only the survey\u2019s organisers can export results."_s;
    QTest::newRow("export 404") << u"exportCsv"_s << 404 << R"({"message":"No"})"_ba
                                << u"error: Export failed (404)."_s;
}

void SurveysRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const Endpoint e = endpointOf(op);
    // The handler refers to this function's status and body, so it may run only while the function
    // does; cleanup() stops the server after the row.
    _server->route(e.method, e.pattern,
                   [&](const RecordedRequest&) { return tableAnswer(status, body, "text/csv"); });
    QCOMPARE(_outcome(op), expected);
    // One request for every row, failures included: the repository call must not lead to a repeat.
    QCOMPARE(_server->requests(e.method, e.pattern).size(), 1);
}

void SurveysRepositoryTest::requestsGoToTheSurvey_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body"); // the JSON the server must receive; null: none
    QTest::newRow("list") << u"list"_s << QByteArray();
    QTest::newRow("details") << u"details"_s << QByteArray();
    // The answers travel as a string holding JSON, not as a nested object, which is why the inner
    // quotes are escaped. The comparison is byte for byte.
    QTest::newRow("submit") << u"submit"_s << R"({"answersJson":"{\"q1\":\"Yes\"}"})"_ba;
    QTest::newRow("results") << u"results"_s << QByteArray();
    QTest::newRow("export") << u"exportCsv"_s << QByteArray();
}

void SurveysRepositoryTest::requestsGoToTheSurvey()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    const Endpoint e = endpointOf(op);
    _server->route(e.method, e.pattern,
                   [](const RecordedRequest&) { return TestResponse::json(QJsonObject()); });
    // The outcome is dropped on purpose: "{}" need not be a useful answer to each operation, and
    // only the request is looked at.
    _outcome(op);
    const QList<RecordedRequest> seen = _server->requests(e.method, e.pattern);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().rawPath, e.rawPath);
    QVERIFY(seen.first().query.isEmpty());
    // Null and empty differ here: QByteArray() in the data rows is null and stands for a request
    // without a body.
    if (body.isNull())
        QVERIFY(seen.first().body.isEmpty());
    else
        QCOMPARE(seen.first().body, body);
}

void SurveysRepositoryTest::exportWaitsLongerForBytes()
{
    // Results is the control case: it goes through the same client but must keep the client's own
    // timeout and must not ask for bytes.
    for (const QString& op : {u"exportCsv"_s, u"results"_s}) {
        const Endpoint e = endpointOf(op);
        _server->route(e.method, e.pattern,
                       [](const RecordedRequest&) { return TestResponse::json(QJsonObject()); });
        // Both operations share one recorder within this test, so without clearing, the second
        // pass would count two requests.
        _recorder->seen.clear();
        _outcome(op);
        QCOMPARE(_recorder->seen.size(), 1);
        const HttpRequest& r = _recorder->seen.first();
        const bool exported = op == "exportCsv"_L1;
        // A request without its own timeout falls back to the client's. The export must carry 120
        // seconds, compared as 120000 milliseconds.
        QCOMPARE(r.receiveTimeout.value_or(_http->options().receiveTimeout).count(),
                 (exported ? std::chrono::milliseconds(std::chrono::seconds(120))
                           : _http->options().receiveTimeout)
                     .count());
        QCOMPARE(r.responseType == ResponseType::bytes, exported);
    }
}

QTEST_GUILESS_MAIN(SurveysRepositoryTest)
#include "tst_surveys_repository.moc"
