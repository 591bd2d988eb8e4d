/*
 * Runs the repositories for meeting packs and signature placeholders over HTTP against one demo
 * server that serves the demo data folder. Each test builds a client carrying one demo user's
 * token, waits for the repository's tasks and compares the answers with what the demo data holds.
 * The server lives from initTestCase to cleanupTestCase, so its state carries over between tests,
 * and a test that writes also deletes what it wrote. Missing packs are expected as ServerRefusal
 * exceptions with an exact text.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QString kMeeting = u"brd-2026-12"_s;

} // namespace

class ReviewPackDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void packOpensWithItsAgendaMap();
    void annotationsOfSeveralPeopleAndTypes();
    void writesSurviveAReload();
    void notesAreTheMembersOwn();
    void placeholdersInEveryStatus();
    void meetingWithoutPack();

private:
    std::shared_ptr<HttpClient> _client(int user);
    std::unique_ptr<ReviewPackRepository> _repo(int user);

    // Shared by all tests. _client reads its address and tokens, so it must exist before the first
    // _client or _repo call.
    std::unique_ptr<DemoServer> _demo;
};

void ReviewPackDemoDataTest::initTestCase()
{
    _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
}

void ReviewPackDemoDataTest::cleanupTestCase()
{
    _demo.reset();
}

// The user argument is an index into the demo server's user list; the token at that index decides
// as whom the requests are made.
std::shared_ptr<HttpClient> ReviewPackDemoDataTest::_client(int user)
{
    HttpClientOptions options;
    options.baseUrl = _demo->server().baseUrl();
    options.headers.append({"Authorization", "Bearer " + _demo->users().at(user).token.toUtf8()});
    auto http = HttpClient::create(options);
    http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
    return http;
}

// Each call builds a new client and repository, so a read through a second _repo(1) does not go
// through the object that made the write.
std::unique_ptr<ReviewPackRepository> ReviewPackDemoDataTest::_repo(int user)
{
    return std::make_unique<ReviewPackRepository>(_client(user), ReviewPackRepository::Offline{});
}

void ReviewPackDemoDataTest::packOpensWithItsAgendaMap()
{
    const auto repo = _repo(0);
    const QString packId = testing::waitTask(repo->resolveDocArchiveId(kMeeting));
    QCOMPARE(packId, u"pack-brd-2026-12"_s);
    const ReviewPackPdf pdf = testing::waitTask(repo->reviewPackPdfWithSource(kMeeting, packId, {}));
    QVERIFY(pdf.bytes.startsWith("%PDF"));
    // The space after Page keeps a /Type /Pages tree node out of the count, so 14 is the number of
    // pages alone.
    QCOMPARE(pdf.bytes.count("/Type /Page "), 14);
    QVERIFY(pdf.bytes.contains("Budget 2027 - board paper.pdf"));

    const QList<AgendaNavItem> agenda = testing::waitTask(repo->agendaNavigation(kMeeting));
    QCOMPARE(agenda.size(), 5);
    int votes = 0;
    for (const AgendaNavItem& item : agenda) {
        QVERIFY(item.agendaStartPageNumber >= 1 && item.agendaStartPageNumber <= 14);
        for (const AgendaNavAttachment& a : item.attachments)
            votes += a.isVoteEntry;
    }
    QCOMPARE(votes, 2);
    // A refusal arrives as an exception out of waitTask. If none comes, QFAIL ends the test, so
    // the catch block is the expected way through.
    try {
        testing::waitTask(repo->finalPackPdf(kMeeting));
        QFAIL("the demo meeting has no final pack yet");
    } catch (const ServerRefusal& e) {
        QCOMPARE(e.text(), u"Final pack is not available (404)."_s);
    }
}

void ReviewPackDemoDataTest::annotationsOfSeveralPeopleAndTypes()
{
    const QList<PackAnnotation> amira =
        testing::waitTask(_repo(0)->getAnnotations(kMeeting, u"pack-brd-2026-12"_s));
    const QList<PackAnnotation> sofia =
        testing::waitTask(_repo(2)->getAnnotations(kMeeting, u"pack-brd-2026-12"_s));
    QSet<QString> types;
    QSet<QString> authors;
    int privateOfAmira = 0;
    for (const PackAnnotation& a : amira) {
        types.insert(a.annotationType);
        authors.insert(a.createdByName);
        privateOfAmira += !a.isShared;
        QVERIFY(a.pageNo >= 1);
    }
    // Sets drop repeats, so this asks that each listed type occurs at least once and that no other
    // type occurs.
    QCOMPARE(types, (QSet<QString>{u"highlight"_s, u"note"_s, u"ink"_s, u"rectangle"_s, u"text"_s, u"line"_s,
                                   u"action"_s, u"underline"_s, u"box"_s, u"pointer"_s}));
    QCOMPARE(authors.size(), 3);
    QCOMPARE(privateOfAmira, 2);
    // Another member does not see Amira's private annotations.
    QCOMPARE(sofia.size(), amira.size() - 2);
    for (const PackAnnotation& a : amira) {
        if (a.annotationType == "ink"_L1 || a.annotationType == "highlight"_L1)
            QVERIFY(a.data.points.size() >= 2);
    }
}

void ReviewPackDemoDataTest::writesSurviveAReload()
{
    const auto repo = _repo(1);
    const QString doc = u"pack-brd-2026-12"_s;
    const auto created = testing::waitTask(repo->createAnnotation(
        kMeeting, doc, 9, u"ink"_s, AnnotationData::decode(uR"({"points":[{"x":0,"y":0},{"x":1,"y":1}]})"_s),
        true, 0.1, 0.2, 0.3, 0.1));
    QVERIFY(created && !created->id.isEmpty());
    QCOMPARE(created->createdByName, u"Daniel Okafor"_s);
    // The update sends x as 0.4 in place of 0.1 and adds a note text. The fresh read below looks
    // for these two changes and for both points still in place.
    testing::waitTask(repo->updateAnnotation(kMeeting, created->id, created->data, doc, 9, u"ink"_s, true,
                                             u"moved"_s, 0.4));
    QList<PackAnnotation> list = testing::waitTask(_repo(1)->getAnnotations(kMeeting, doc));
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == created->id; });
    QVERIFY(found != list.end());
    QCOMPARE(found->noteText, u"moved"_s);
    QCOMPARE(*found->x, 0.4);
    QCOMPARE(found->data.points.size(), 2);
    // The delete also puts the shared server back, since annotationsOfSeveralPeopleAndTypes
    // compares exact counts and types of the same pack.
    testing::waitTask(repo->deleteAnnotation(kMeeting, created->id));
    list = testing::waitTask(_repo(1)->getAnnotations(kMeeting, doc));
    QVERIFY(std::none_of(list.begin(), list.end(), [&](const auto& a) { return a.id == created->id; }));
}

void ReviewPackDemoDataTest::notesAreTheMembersOwn()
{
    const auto repo = _repo(0);
    const QString doc = u"pack-brd-2026-12"_s;
    QCOMPARE(testing::waitTask(repo->getMyNotes(kMeeting, doc)).size(), 3);
    QCOMPARE(testing::waitTask(repo->getMyNotes(kMeeting, doc, u"budget"_s)).size(), 1);
    QCOMPARE(testing::waitTask(_repo(1)->getMyNotes(kMeeting, doc)).size(), 1);
    const auto note = testing::waitTask(repo->createMyNote(kMeeting, doc, u"Second look at capex"_s, 12));
    QVERIFY(note && !note->id.isEmpty());
    // No page is given here, and the check below finds the note still on page 12: a missing page
    // leaves the stored one alone.
    testing::waitTask(
        repo->updateMyNote(kMeeting, note->id, doc, u"Capex: ask for the split"_s, std::nullopt));
    QList<PackAnnotation> notes = testing::waitTask(repo->getMyNotes(kMeeting, doc, u"capex"_s));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].noteText, u"Capex: ask for the split"_s);
    QCOMPARE(notes[0].pageNo, 12);
    testing::waitTask(repo->deleteMyNote(kMeeting, note->id));
    QCOMPARE(testing::waitTask(repo->getMyNotes(kMeeting, doc)).size(), 3);
}

void ReviewPackDemoDataTest::placeholdersInEveryStatus()
{
    SignaturePlaceholderRepository repo(_client(0));
    const QList<SignaturePlaceholder> all = testing::waitTask(repo.list(kMeeting));
    int pending = 0, signedCount = 0, declined = 0;
    for (const SignaturePlaceholder& p : all) {
        // Each bool adds 0 or 1. Only a minimum of one per status is asked, so the demo data may
        // gain placeholders without breaking the test.
        pending += p.isPending();
        signedCount += p.isSigned();
        declined += p.isDeclined();
        QVERIFY(p.packPageNumber > 0 && p.nw > 0 && p.nh > 0);
    }
    QVERIFY(pending >= 1 && signedCount >= 1 && declined >= 1);
    // The demo placeholders all belong to this pack, so filtering by its id drops none, while an
    // unknown document id gives an empty list and not a refusal.
    QCOMPARE(testing::waitTask(repo.list(kMeeting, u"pack-brd-2026-12"_s)).size(), all.size());
    QVERIFY(testing::waitTask(repo.list(kMeeting, u"other"_s)).isEmpty());
}

void ReviewPackDemoDataTest::meetingWithoutPack()
{
    const auto repo = _repo(0);
    // A meeting without a pack answers in two ways: the id lookup and the agenda give empty
    // results, while asking for the PDF itself is refused with a 404 text.
    QCOMPARE(testing::waitTask(repo->resolveDocArchiveId(u"nom-2027-02"_s)), u""_s);
    QVERIFY(testing::waitTask(repo->agendaNavigation(u"nom-2027-02"_s)).isEmpty());
    try {
        testing::waitTask(repo->fetchReviewPackPdf(u"nom-2027-02"_s, {}));
        QFAIL("a meeting without a pack gave a PDF");
    } catch (const ServerRefusal& e) {
        QCOMPARE(e.text(), u"Meeting pack is not available (404)."_s);
    }
    // The second demo pack reads too.
    QCOMPARE(testing::waitTask(repo->resolveDocArchiveId(u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s)),
             u"pack-aud-2026-q4"_s);
    const QList<PackAnnotation> audit = testing::waitTask(
        repo->getAnnotations(u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s, u"pack-aud-2026-q4"_s));
    QCOMPARE(audit.size(), 3);
    // Index 2 relies on the order in which the annotations are listed. This entry has pointsInBox
    // off and yields two strokes.
    QVERIFY(!audit[2].data.pointsInBox);
    QCOMPARE(audit[2].data.strokeList().size(), 2);
}

QTEST_GUILESS_MAIN(ReviewPackDemoDataTest)
#include "tst_review_pack_demo_data.moc"
