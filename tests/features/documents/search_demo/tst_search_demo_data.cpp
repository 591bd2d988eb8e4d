/*
 * Runs the search and meetings repositories over HTTP against a demo server loaded from the demo
 * data folder. The server is made anew before a test function and dropped after it, and a
 * repository signs in as a demo user through the bearer token the server holds for that email. The
 * expected numbers, ids and orders are those of the demo data, so a change to that data has to be
 * matched here.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/documents/search/doc_search_repository.h"
#include "features/meetings/meetings_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The content stream of page `page` (from 1) of a demo PDF, whose pages' contents are the objects
// 5, 7, 9 and so on, written uncompressed.
QByteArray pageContent(const QByteArray& pdf, int page)
{
    // The line break in front keeps the object number whole: page 1 looks for object 5, and
    // without the break "15 0 obj" would match as well. Page 3 gives 5 + 2 * 2, object 9.
    const QByteArray start = "\n" + QByteArray::number(5 + 2 * (page - 1)) + " 0 obj\n";
    const qsizetype from = pdf.indexOf(start);
    // A page the PDF doesn't have gives empty content, in which no term is found.
    if (from < 0)
        return {};
    return pdf.mid(from, pdf.indexOf("endobj", from) - from);
}

} // namespace

class SearchDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void init() { _demo = std::make_unique<DemoServer>(demoDataDir(), 0); }
    void cleanup() { _demo.reset(); }

    void budgetFillsSixtyHitsOverFourMeetings();
    void otherTermsFindFewerOrNone();
    void aHitOpensOnAPageWithTheTerm();
    void sharedItemsFollowTheSourceAndLeaveOutTheMember();

private:
    // Needs the server that init() made, for both its address and its users. An email that matches
    // no demo user adds no header, so the client then sends its requests without a token.
    std::shared_ptr<HttpClient> _client(const QString& email) const
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        for (const DemoUser& u : _demo->users()) {
            if (u.email == email)
                options.headers.append({"Authorization", "Bearer " + u.token.toUtf8()});
        }
        return HttpClient::create(options);
    }

    std::unique_ptr<DemoServer> _demo;
};

void SearchDemoDataTest::budgetFillsSixtyHitsOverFourMeetings()
{
    DocSearchRepository repo(_client(u"amira.haddad@northwind.example"_s));
    const DocSearchResponse r = testing::waitTask(repo.search(u"Budget"_s));
    // The list stops at 60 hits while the count goes on past them, which is what the truncated
    // flag tells.
    QCOMPARE(r.items.size(), 60);
    QVERIFY(r.truncated);
    QVERIFY(r.count > 60);
    QSet<QString> meetings;
    QSet<bool> kinds;
    for (const DocSearchHit& hit : r.items) {
        meetings.insert(hit.meetingId);
        kinds.insert(hit.isAttachment());
        QVERIFY(hit.pageNo >= 1);
        const QList<DocSnippetSeg> segments = hit.snippetSegments();
        // The query is written "Budget" but the passages may have it in another case, so the
        // marked segment is compared without case. It must be the whole word, not a longer marked
        // stretch.
        QVERIFY2(std::any_of(segments.cbegin(), segments.cend(),
                             [](const DocSnippetSeg& s) {
                                 return s.highlighted &&
                                        s.text.compare(u"budget"_s, Qt::CaseInsensitive) == 0;
                             }),
                 qPrintable(hit.snippetHtml));
    }
    QCOMPARE(meetings.size(), 4);
    // Two values in a set of bools: both attachments and pack documents are among the hits.
    QCOMPARE(kinds.size(), 2);
}

void SearchDemoDataTest::otherTermsFindFewerOrNone()
{
    DocSearchRepository repo(_client(u"amira.haddad@northwind.example"_s));
    const DocSearchResponse capex = testing::waitTask(repo.search(u"capex"_s));
    // Some hits but below the limit of 60, so the answer must not be marked as cut off.
    QVERIFY(!capex.items.isEmpty() && capex.items.size() < 60 && !capex.truncated);
    QVERIFY(testing::waitTask(repo.search(u"zebra crossing"_s)).items.isEmpty());
}

void SearchDemoDataTest::aHitOpensOnAPageWithTheTerm()
{
    DocSearchRepository repo(_client(u"amira.haddad@northwind.example"_s));
    const DocSearchResponse r = testing::waitTask(repo.search(u"dividend"_s));
    QVERIFY(!r.items.isEmpty());
    // The last hit is taken rather than the first, and its own meeting and session day choose the
    // PDF.
    const DocSearchHit hit = r.items.last();
    const QByteArray pdf = testing::waitTask(repo.packPdf(hit.meetingId, hit.sessionDayId));
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pageContent(pdf, int(hit.pageNo)).contains("dividend"));
    // Each page carries its own passage: the page before says something else.
    if (hit.pageNo > 1)
        QVERIFY(!pageContent(pdf, int(hit.pageNo - 1)).contains("dividend"));
}

void SearchDemoDataTest::sharedItemsFollowTheSourceAndLeaveOutTheMember()
{
    MeetingsRepository sofia(_client(u"sofia.lindqvist@northwind.example"_s));
    QStringList ids;
    for (const SharedSource& s : testing::waitTask(sofia.loadSharedSources()))
        ids.append(s.id);
    // Lists are compared with their order, so the sources must come in this sequence too.
    QCOMPARE(ids, (QStringList{u"src-daniel"_s, u"src-amira"_s}));

    const auto meetingsOf = [&sofia](const QString& source) {
        QStringList out;
        for (const MeetingInvitation& m : testing::waitTask(sofia.sharedMeetings(source)).meetings)
            out.append(m.meetingId);
        return out;
    };
    QCOMPARE(meetingsOf(u"src-daniel"_s), (QStringList{u"brd-2026-12"_s, u"str-2027-01"_s}));
    QCOMPARE(meetingsOf(u"src-amira"_s),
             (QStringList{u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s, u"ris-2026-12"_s, u"rem-2026-11"_s}));
    // A source id written like a relative path names no source: the answer is empty, not the
    // meetings of src-amira.
    QCOMPARE(meetingsOf(u"../src-amira"_s), QStringList());
    QCOMPARE(testing::waitTask(sofia.sharedTasks(u"src-amira"_s)).size(), 4);

    MeetingsRepository amira(_client(u"amira.haddad@northwind.example"_s));
    ids.clear();
    for (const SharedSource& s : testing::waitTask(amira.loadSharedSources()))
        ids.append(s.display());
    // The member asking is not among her own sources. The second source is displayed by its email
    // address.
    QCOMPARE(ids, (QStringList{u"Daniel Okafor"_s, u"sofia.lindqvist@northwind.example"_s}));
}

QTEST_MAIN(SearchDemoDataTest)
#include "tst_search_demo_data.moc"
