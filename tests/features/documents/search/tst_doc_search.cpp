/*
 * Checks the parsing of document search results, the requests and error mapping of the search
 * repository, and the provider that keeps a search result, against a test server started afresh
 * for every row. Each slot ending in _data fills a table, and Qt Test runs the slot of the same
 * name once per row. The repository tests turn a result or a caught exception into one string, so
 * that success and failure share a single expected column. Log checks rely on a cleared
 * diagnostics log and on a clock that moves only when a test advances it.
 */
#include "core/diag/diag_log.h"
#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_interceptor.h"
#include "core/state/provider_scope.h"
#include "core/state/provider_subscription.h"
#include "core/util/clock.h"
#include "features/documents/search/doc_search_providers.h"
#include "features/documents/search/doc_search_repository.h"
#include "org_server/test_org_server.h"
#include "request_recorder.h"
#include "session/dio_provider.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Both strings are route patterns for the test server. The id part of the second stands for one
// path segment, so the path really sent is checked separately in packPdf().
const QString kSearch = u"/api/search"_s;
const QString kPack = u"/api/meetings/{id}/pack/review-pdf"_s;

// "plain|*marked*|plain": each segment, highlighted ones between stars.
QString described(const QList<DocSnippetSeg>& segments)
{
    // An empty segment list joins to an empty string, which is what the rows without visible text
    // expect.
    QStringList out;
    for (const DocSnippetSeg& s : segments)
        out.append(s.highlighted ? u'*' + s.text + u'*' : s.text);
    return out.join(u'|');
}

QJsonObject object(const QByteArray& json)
{
    // Text that is not valid JSON, or whose top level is not an object, gives an empty object
    // here. A typo in a row's JSON would therefore behave like "{}" instead of raising an error.
    return QJsonDocument::fromJson(json).object();
}

// The "search" lines of the diagnostics log, without their time.
QStringList searchLines()
{
    // Cutting at the tag lets the expected lines start with "[search]", whatever stands before it
    // in the log.
    QStringList lines;
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains("[search]"_L1))
            lines.append(line.mid(line.indexOf("[search]"_L1)));
    }
    return lines;
}

} // namespace

// The fixture base supplies _server, _http, startOrg() and stopOrg(). QObject has to stay the
// first base, as moc requires.
class DocSearchTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void snippets_data();
    void snippets();
    void responses_data();
    void responses();
    void hits_data();
    void hits();

    void searchOutcomes_data();
    void searchOutcomes();
    void searchRequest();
    void blankQuerySendsNothing();
    void unreachableServerLogsTheClientError();
    void packPdf_data();
    void packPdf();
    void packRefusedAsAccessDenied();
    void sameQueryIsAskedOnceAndRetryAsksAgain();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test of its own.
    QString _searchOutcome(const QString& query);

    // Shared with the client started in init(). Tests read the options of sent requests from it,
    // such as the receive timeout.
    std::shared_ptr<testing::RequestRecorder> _recorder;
    // Replaced in init() for each row. Repositories get only a raw pointer to it, so it must
    // outlive them.
    std::unique_ptr<ManualClock> _clock;
};

void DocSearchTest::init()
{
    // The recorder must exist before startOrg(), which takes it. The log is one instance for the
    // whole process, so it is cleared last, which also removes lines written during the start.
    _recorder = std::make_shared<testing::RequestRecorder>();
    startOrg({.recorder = _recorder});
    _clock = std::make_unique<ManualClock>();
    DiagLog::instance().clear();
}

void DocSearchTest::cleanup()
{
    // Also runs after a failed row, and after the test that has already reset _server.
    stopOrg();
}

void DocSearchTest::snippets_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain, mark, plain keeping the blanks")
        << u"The annual <mark>budget</mark> was approved"_s << u"The annual |*budget*| was approved"_s;
    QTest::newRow("capitals and attributes")
        << u"see <MARK class=\"hit\" data-x='1'>Budget</MARK>."_s << u"see |*Budget*|."_s;
    // The two plain parts "a " and " b" stay separate segments; they are not merged when the empty
    // mark between them disappears.
    QTest::newRow("empty mark gives no segment") << u"a <mark></mark> b"_s << u"a | b"_s;
    QTest::newRow("shortest inner part")
        << u"<mark>one</mark> and <mark>two</mark>"_s << u"*one*| and |*two*"_s;
    QTest::newRow("mark across a line break") << u"x <mark>line\nbreak</mark>"_s << u"x |*line\nbreak*"_s;
    QTest::newRow("tags without marks") << u"<p>Plain <b>bold</b> text</p>"_s << u"Plain bold text"_s;
    QTest::newRow("tags inside a mark") << u"<mark><em>cap</em>ex</mark>"_s << u"*capex*"_s;
    // The ampersand is decoded first: "&amp;lt;" becomes "&lt;", which then becomes "<". In the
    // opposite order the result would be "&lt;".
    QTest::newRow("encoded ampersand before lt") << u"a &amp;lt; b"_s << u"a < b"_s;
    // Tags have to be removed before entities are decoded. Otherwise the decoded script tags would
    // be stripped as markup and only "alert(1)" would remain.
    QTest::newRow("encoded tag stays visible")
        << u"&lt;script&gt;alert(1)&lt;/script&gt; <mark>x</mark>"_s << u"<script>alert(1)</script> |*x*"_s;
    QTest::newRow("entities") << u"A&nbsp;&quot;B&quot; &#39;C&#x27;"_s << u"A \"B\" 'C'"_s;
    QTest::newRow("only tags") << u"<br/><hr>"_s << QString();
    // Without a closing tag nothing is highlighted: the tag is dropped and its text stays plain.
    QTest::newRow("unclosed mark is a tag") << u"<mark>open"_s << u"open"_s;
}

void DocSearchTest::snippets()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(described(snippetSegments(html)), expected);
}

void DocSearchTest::responses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<QString>("items"); // the documents' names
    // The entries 7 and "b" are not objects and are skipped, leaving a and c. The count of 120 is
    // the server's own figure and does not follow the number of items.
    QTest::newRow("full") << R"({"query":"x","count":120,"truncated":true,
        "items":[{"documentName":"a"},7,"b",{"documentName":"c"}]})"_ba
                          << qint64(120) << true << u"a,c"_s;
    // Values of the wrong type are not converted: the text "5" counts as 0, the text "true" as
    // false, and a single object in place of the list as no items.
    QTest::newRow("text values") << R"({"count":"5","truncated":"true","items":{"documentName":"a"}})"_ba
                                 << qint64(0) << false << u""_s;
    // The fraction is cut off, not rounded, so 4.9 gives 4. The number 1 does not count as true.
    QTest::newRow("fractional count") << R"({"count":4.9,"truncated":1})"_ba << qint64(4) << false << u""_s;
    QTest::newRow("nothing") << "{}"_ba << qint64(0) << false << u""_s;
}

void DocSearchTest::responses()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, count);
    QFETCH(bool, truncated);
    QFETCH(QString, items);
    const DocSearchResponse r = DocSearchResponse::fromJson(object(json));
    QCOMPARE(r.count, count);
    QCOMPARE(r.truncated, truncated);
    QStringList names;
    for (const DocSearchHit& hit : r.items)
        names.append(hit.documentName);
    QCOMPARE(names.join(u','), items);
    QVERIFY(DocSearchResponse::empty().items.isEmpty() && !DocSearchResponse::empty().truncated &&
            DocSearchResponse::empty().count == 0);
}

void DocSearchTest::hits_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("pageNo");
    QTest::addColumn<bool>("attachment");
    QTest::addColumn<QString>("texts"); // meeting id, name, document, session day, source kind
    // The page number 7.8 is cut to 7, and the unknown key "score" has no effect.
    QTest::newRow("all fields")
        << R"({"meetingId":"m1","meetingName":"Board","documentName":"Budget.pdf","sessionDayId":"d1",
              "snippetHtml":"<mark>x</mark>","sourceKind":"Attachment","pageNo":7.8,"score":3})"_ba
        << qint64(7) << true << u"m1|Board|Budget.pdf|d1|Attachment"_s;
    // Unlike a count, an id sent as the number 42 is accepted and becomes text. The page number
    // "3" is text and gives 0. The attachment check ignores case, while the source kind keeps its
    // spelling.
    QTest::newRow("numbers and nulls")
        << R"({"meetingId":42,"meetingName":null,"pageNo":"3","sourceKind":"ATTACHMENT"})"_ba << qint64(0)
        << true << u"42||||ATTACHMENT"_s;
    // A negative page number is passed on as it is, not raised to 0.
    QTest::newRow("pack") << R"({"sourceKind":"pack","pageNo":-2})"_ba << qint64(-2) << false
                          << u"||||pack"_s;
    QTest::newRow("missing") << "{}"_ba << qint64(0) << false << u"||||"_s;
}

void DocSearchTest::hits()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, pageNo);
    QFETCH(bool, attachment);
    QFETCH(QString, texts);
    const DocSearchHit hit = DocSearchHit::fromJson(object(json));
    QCOMPARE(hit.pageNo, pageNo);
    QCOMPARE(hit.isAttachment(), attachment);
    // Five fields always give four bars, so "||||" means that all of them are empty and a value in
    // the wrong field shows up.
    QCOMPARE(QStringList({hit.meetingId, hit.meetingName, hit.documentName, hit.sessionDayId, hit.sourceKind})
                 .join(u'|'),
             texts);
}

QString DocSearchTest::_searchOutcome(const QString& query)
{
    // The repository measures with the manual clock, which makes the logged milliseconds exact.
    DocSearchRepository repo(_http, _clock.get());
    try {
        const DocSearchResponse r = testing::waitTask(repo.search(query));
        return u"items=%1 truncated=%2"_s.arg(r.items.size()).arg(int(r.truncated));
    } catch (const ServerRefusal& e) {
        // A ServerRefusal carries the text to show. Failures of the client itself arrive as
        // HttpClientException and are reported by kind, so the expected string also tells which of
        // the two was thrown.
        return u"error: "_s + e.text();
    } catch (const HttpClientException& e) {
        return u"client error: "_s + httpErrorKindName(e.kind());
    }
}

void DocSearchTest::searchOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("line"); // the diagnostics line; the server takes 250 ms
    QTest::newRow("found") << 200 << R"({"count":120,"truncated":true,"items":[{},{}]})"_ba
                           << u"items=2 truncated=1"_s
                           << u"[search]  ok  q=\"budget\" count=120 items=2 ms=250"_s;
    QTest::newRow("401") << 401 << "{}"_ba << u"error: Search is not available for your account."_s
                         << u"[search]  denied  status=401 ms=250"_s;
    // The server's own message "No" does not reach the caller; 403 gets the same fixed text as
    // 401.
    QTest::newRow("403 reaches the caller")
        << 403 << R"({"message":"No"})"_ba << u"error: Search is not available for your account."_s
        << u"[search]  denied  status=403 ms=250"_s;
    QTest::newRow("404") << 404 << "{}"_ba << u"error: Search failed (404)."_s
                         << u"[search]  fail  status=404 ms=250"_s;
    // Status 200 is not enough: a body that is a list instead of an object is refused as well.
    QTest::newRow("200 list") << 200 << "[]"_ba << u"error: Search failed (200)."_s
                              << u"[search]  fail  status=200 ms=250"_s;
    // The body would parse, yet status 201 is still treated as a failure.
    QTest::newRow("201") << 201 << R"({"items":[{}]})"_ba << u"error: Search failed (201)."_s
                         << u"[search]  fail  status=201 ms=250"_s;
    // The expected line stops after the status because more text follows before the time;
    // searchOutcomes() checks the ending separately.
    QTest::newRow("500") << 500 << "{}"_ba << u"client error: badResponse"_s
                         << u"[search]  error  badResponse status=500 "_s;
}

void DocSearchTest::searchOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, line);
    // The handler holds references to this function's locals, which works because the search is
    // awaited before the function returns. Advancing the clock here puts the 250 ms between the
    // sending and the answer, so the log must show ms=250.
    _server->route("GET", kSearch, [&](const RecordedRequest&) {
        _clock->advance(250ms);
        return TestResponse::bytes(body, "application/json", status);
    });
    // The blanks around the query are deliberate: the "found" row expects q="budget" in the log,
    // which proves the trimming.
    QCOMPARE(_searchOutcome(u"  budget "_s), expected);
    const QStringList lines = searchLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(line), qPrintable(lines.first()));
    if (status >= 500)
        QVERIFY2(lines.first().endsWith(u" ms=250"_s), qPrintable(lines.first()));
}

void DocSearchTest::searchRequest()
{
    _server->routeJson("GET", kSearch, QJsonObject());
    // The outcome is ignored, since only the request matters here.
    _searchOutcome(u"  capex plan "_s);
    const QList<RecordedRequest> seen = _server->requests("GET", kSearch);
    QCOMPARE(seen.size(), 1);
    // Outer blanks are trimmed and the inner one is kept. Comparing the whole query string also
    // fixes the order of the parameters and the limit of 60.
    QCOMPARE(seen.first().query.toString(QUrl::FullyDecoded), u"q=capex plan&take=60"_s);
    // A timeout that was never set reads as 0 ms and fails the comparison.
    QCOMPARE(_recorder->seen.first().receiveTimeout.value_or(0ms), std::chrono::milliseconds(60s));
}

void DocSearchTest::blankQuerySendsNothing()
{
    // With this route a request that was sent by mistake would also end in "items=0 truncated=0",
    // so the outcome alone proves nothing. The empty request list and the empty log do.
    _server->routeJson("GET", kSearch, QJsonObject());
    QCOMPARE(_searchOutcome(u" \t "_s), u"items=0 truncated=0"_s);
    QVERIFY(_server->requests().isEmpty());
    QVERIFY(searchLines().isEmpty());
}

void DocSearchTest::unreachableServerLogsTheClientError()
{
    _server.reset(); // nothing listens on the address any more
    QCOMPARE(_searchOutcome(u"budget"_s), u"client error: connectionError"_s);
    const QStringList lines = searchLines();
    QCOMPARE(lines.size(), 1);
    // No response arrived, so the status is logged as null.
    QVERIFY2(lines.first().startsWith(u"[search]  error  connectionError status=null "_s),
             qPrintable(lines.first()));
    // Nobody advances the clock in this test, hence 0 ms.
    QVERIFY2(lines.first().endsWith(u" ms=0"_s), qPrintable(lines.first()));
}

void DocSearchTest::packPdf_data()
{
    QTest::addColumn<QString>("sessionDayId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole pack") << QString() << 200 << "%PDF-1.4"_ba << QString() << u"%PDF-1.4"_s;
    QTest::newRow("one day") << u"day 2"_s << 200 << "%PDF-1.4"_ba << u"sessionDayId=day 2"_s
                             << u"%PDF-1.4"_s;
    // An empty body is an error even with status 200, so the caller never gets a document without
    // bytes.
    QTest::newRow("no bytes") << QString() << 200 << QByteArray() << QString()
                              << u"error: Could not open the document (200)."_s;
    QTest::newRow("404") << QString() << 404 << "{}"_ba << QString()
                         << u"error: Could not open the document (404)."_s;
}

void DocSearchTest::packPdf()
{
    QFETCH(QString, sessionDayId);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    _server->route("GET", kPack, [&](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/pdf", status);
    });
    DocSearchRepository repo(_http);
    QString outcome;
    try {
        // Latin-1 maps each byte to one character, so the bytes can be compared as text.
        outcome = QString::fromLatin1(testing::waitTask(repo.packPdf(u"m 1/x"_s, sessionDayId)));
    } catch (const ServerRefusal& e) {
        outcome = u"error: "_s + e.text();
    }
    QCOMPARE(outcome, expected);
    const RecordedRequest r = _server->lastRequest("GET", kPack);
    // The blank and the slash in the id "m 1/x" must be escaped. A bare slash would split the id
    // into two path segments and miss the route.
    QCOMPARE(r.rawPath, "/api/meetings/m%201%2Fx/pack/review-pdf"_ba);
    QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
    QCOMPARE(_recorder->seen.first().receiveTimeout.value_or(0ms), std::chrono::milliseconds(130s));
}

void DocSearchTest::packRefusedAsAccessDenied()
{
    // Unlike in a search, a 403 here is not turned into a ServerRefusal: it surfaces as a client
    // exception whose cause is the access denial.
    _server->route("GET", kPack, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"Not yours"_s}}, 403);
    });
    DocSearchRepository repo(_http);
    try {
        testing::waitTask(repo.packPdf(u"m1"_s, QString()));
        // Reached only if packPdf() returned without throwing.
        QFAIL("a refused pack gave bytes");
    } catch (const HttpClientException& e) {
        QVERIFY(e.causeIs<AccessDeniedException>());
    }
}

void DocSearchTest::sameQueryIsAskedOnceAndRetryAsksAgain()
{
    _server->routeJson("GET", kSearch, QJsonObject{{u"items"_s, QJsonArray{QJsonObject()}}});
    // Replaces the client the providers would use with the fixture's, so that their requests reach
    // the test server.
    std::vector<ProviderOverride> overrides{dioProvider.overrideWithValue(_http)};
    ProviderScope scope(std::move(overrides));
    QObject screen;
    QList<AsyncValue<DocSearchResponse>> seen;
    const auto show = [&seen](const AsyncValue<DocSearchResponse>& v) { seen.append(v); };
    auto* first = scope.watch(&screen, docSearchProvider(u"budget"_s), show);
    // Both conditions are needed, as a value may be present while a reload is still running.
    QTRY_VERIFY(!seen.isEmpty() && seen.last().hasValue() && !seen.last().isLoading());
    // The screen searches the same text again: it keeps its hold on the value.
    auto* again = scope.watch(&screen, docSearchProvider(u"budget"_s), show);
    QTRY_VERIFY(seen.last().hasValue());
    delete first;
    // Gives work queued by the deletion a chance to run before the requests are counted.
    QCoreApplication::processEvents();
    QCOMPARE(_server->requests("GET", kSearch).size(), 1);
    QCOMPARE(seen.last().value().items.size(), 1);

    // Retry discards the value, which searches again.
    scope.invalidate(docSearchProvider(u"budget"_s));
    QTRY_COMPARE(_server->requests("GET", kSearch).size(), 2);
    // Lets the reload finish before the last subscription is dropped.
    QTRY_VERIFY(!seen.last().isLoading());
    delete again;
}

// A QCoreApplication is enough, as nothing here needs a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DocSearchTest)
#include "tst_doc_search.moc"
