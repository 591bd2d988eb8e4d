/*
 * Walks through qualified signing on the demo data, using the same repositories as the app against
 * a demo server started afresh for each test. One test reads the identities of three users; the
 * other sends a document for a meeting, signs it through the signing page and reads the result
 * back. Both get their clients from _as(), which chooses who is asking.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/qsign/qsign_repository.h"
#include "features/qsign/qsign_send_docs.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QString kBoardMeeting = u"brd-2026-12"_s;

// Writes each recipient as name and status. A signing address is only marked with +url, so the
// expected text does not depend on the address itself.
QString people(const QsignStatus& s)
{
    QStringList out;
    for (const QsignRecipient& r : s.recipients)
        out.append(r.name + u':' + r.status + (r.signingUrl.isEmpty() ? u""_s : u"+url"_s));
    return out.join(u", "_s);
}

} // namespace

// What a person walking the demo sees of qualified signing: Amira's verified sandbox identity, the
// December board meeting's envelope, and a send whose signing page signs in the browser.
class QsignDemoDataTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoServer> _demo;
    // Holds a reference to the clients handed out by _as() until cleanup(), which drops them
    // before the server goes.
    QList<std::shared_ptr<HttpClient>> _clients;

    // Gives a client that carries the token of the demo user at this index. A negative index gives
    // one without an Authorization header, like a browser that is not signed in.
    std::shared_ptr<HttpClient> _as(int index)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        if (index >= 0)
            options.headers.append({"Authorization", "Bearer " + _demo->users().at(index).token.toUtf8()});
        _clients.append(HttpClient::create(options));
        return _clients.last();
    }

private slots:
    void init() { _demo = std::make_unique<DemoServer>(demoDataDir(), 0); }

    void cleanup()
    {
        _clients.clear();
        _demo.reset();
    }

    void identities()
    {
        QsignRepository amira(_as(0));
        QVERIFY(testing::waitTask(amira.enabled()));
        const std::optional<QsignIdentity> mine = testing::waitTask(amira.myIdentity());
        QVERIFY(mine && mine->nafathVerified && mine->simulated && mine->isSadq());
        QCOMPARE(mine->signedCount, 3);
        QVERIFY(mine->lastVerified().isValid());
        // The temporary repository lives to the end of the full expression, so it is still there
        // while waitTask() runs its task.
        const std::optional<QsignIdentity> daniel = testing::waitTask(QsignRepository(_as(1)).myIdentity());
        QVERIFY(daniel && !daniel->nafathVerified);
        // No identity at all, unlike the user before, who has one that is not verified.
        QVERIFY(!testing::waitTask(QsignRepository(_as(2)).myIdentity()));
    }

    void sendAndSignInTheBrowser()
    {
        QsignRepository amira(_as(0));
        const std::optional<QsignStatus> first = testing::waitTask(amira.latest(kBoardMeeting));
        QVERIFY(first && first->exists);
        QCOMPARE(people(*first),
                 u"Daniel Okafor:Signed, Sofia Lindqvist:Declined+url, Amira Haddad:Pending+url"_s);

        // The pack's pending places make the document to send.
        const QList<QsignSendDoc> docs = qsign::sendableDocs(
            testing::waitTask(SignaturePlaceholderRepository(_as(0)).list(kBoardMeeting)));
        QVERIFY(!docs.isEmpty());
        // The new envelope takes the place of the earlier one as the latest of the meeting, which
        // the document name below confirms.
        testing::waitTask(amira.start(kBoardMeeting, docs.first().mediaId, u"Meeting document"_s));
        const std::optional<QsignStatus> sent = testing::waitTask(amira.latest(kBoardMeeting));
        QVERIFY(sent && sent->exists);
        QCOMPARE(sent->documentName, u"Meeting document"_s);
        QVERIFY(!sent->recipients.isEmpty());
        const QsignRecipient signer = sent->recipients.first();
        QCOMPARE(signer.status, u"Pending"_s);

        // The signer's page is one the client agrees to open, and its button signs.
        const std::optional<QUrl> page =
            qsign::signingPageAddress(signer.signingUrl, _demo->server().baseUrl());
        QVERIFY(page);
        const std::shared_ptr<HttpClient> browser = _as(-1);
        // Only the path is taken from the address; the client adds the server's base address
        // itself.
        const HttpResponse shown = testing::waitTask(browser->get(page->path()));
        QCOMPARE(shown.status, 200);
        testing::waitTask(browser->post(page->path(), QJsonObject()));
        const std::optional<QsignStatus> after = testing::waitTask(amira.latest(kBoardMeeting));
        // Read again as the sender: signing happened through another client, and the change must
        // show here.
        QVERIFY(after && after->recipients.first().isSigned());
    }
};

// No widgets are used, so a main without a GUI is enough and the test needs no display.
QTEST_GUILESS_MAIN(QsignDemoDataTest)
#include "tst_qsign_demo_data.moc"
