/*
 * Runs the signature repository against a demo server filled from the demo data directory,
 * checking both that data and the rules the server applies to signing, declining, deleting and
 * re-opening. Requests go through a repository built for one demo user, so the index handed to
 * _repo decides whose rights apply. Tests change state through one repository and then read it
 * back with a new request, so they check what the server holds and not a client's copy. The steps
 * inside a test build on each other and cannot be reordered freely.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_interceptor.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QImage>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Both ids have to exist in the demo data, since the tests look them up on the server and do not
// create them.
const QString kMeeting = u"brd-2026-12"_s;
const QString kPack = u"pack-brd-2026-12"_s;

} // namespace

class SignatureDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before a test function and cleanup after it, so a box signed or deleted
    // in one test is back in its starting state for the next.
    void init() { _demo = std::make_unique<DemoServer>(demoDataDir(), 0); }
    void cleanup() { _demo.reset(); }

    void everyUserHasABoxToSign()
    {
        // User 0's list has to contain the boxes of the other users too, because the loop looks
        // for a pending box for each of them in this one result.
        const QList<SignaturePlaceholder> all = testing::waitTask(_repo(0)->list(kMeeting, kPack));
        for (const DemoUser& user : _demo->users()) {
            const bool pending = std::any_of(all.cbegin(), all.cend(), [&](const SignaturePlaceholder& p) {
                return p.isPending() && p.assignedUserEmail.compare(user.email, Qt::CaseInsensitive) == 0;
            });
            QVERIFY2(pending, qPrintable(user.email));
        }
        const auto signedBox =
            std::find_if(all.cbegin(), all.cend(), [](const auto& p) { return p.isSigned(); });
        // This has to come before the iterator is dereferenced below: QVERIFY returns from the
        // test when it fails.
        QVERIFY(signedBox != all.cend());
        QImage image;
        QVERIFY(
            image.loadFromData(QByteArray::fromBase64(signedBox->signatureImageBase64.toLatin1()), "PNG"));
        QCOMPARE(image.size(), QSize(640, 240));
        QVERIFY(std::any_of(all.cbegin(), all.cend(), [](const auto& p) { return p.isDeclined(); }));
    }

    // A task card names the page its box is on in the pack the reader opens, and no two cards of one
    // member read the same.
    void tasksNameThePageTheReaderOpens()
    {
        for (int user = 0; user < _demo->users().size(); ++user) {
            QSet<QString> shown;
            for (const MySignatureTask& task : testing::waitTask(_repo(user)->listMyTasks())) {
                const QString card =
                    task.meetingId + u'/' + task.documentName + u'/' + QString::number(task.pageNumber);
                QVERIFY2(!shown.contains(card), qPrintable(card));
                shown.insert(card);
                // Minutes tasks still count for the uniqueness check above, but are left out of
                // the comparison with the meeting's placeholders.
                if (task.isMinutes)
                    continue;
                // Without this flag a task whose id matches no placeholder would pass, since the
                // page comparison would simply not run.
                bool found = false;
                for (const SignaturePlaceholder& p : testing::waitTask(_repo(user)->list(task.meetingId))) {
                    if (p.id != task.id)
                        continue;
                    found = true;
                    // The pack page wins when it is 1 or more: a box with pack page 3 and document
                    // page 1 must show 3, and with pack page 0 it must show 1.
                    QCOMPARE(task.pageNumber, p.packPageNumber >= 1 ? p.packPageNumber : p.pageNumber);
                }
                QVERIFY2(found, qPrintable(task.id));
            }
        }
    }

    void signingIsTheAssigneesOwn()
    {
        const QString amiras = _pendingOf(u"amira.haddad@northwind.example"_s);
        // Daniel may not sign Amira's box.
        try {
            // The foreign attempt comes while the box is still pending, so the refusal can only be
            // about who is asking and not about a box already signed. QFAIL returns instead of
            // throwing, so the catch below does not swallow it.
            testing::waitTask(_repo(1)->sign(kMeeting, amiras, u"iVBORw0KGgo="_s));
            QFAIL("another user signed the box");
        } catch (const HttpClientException& e) {
            QVERIFY(e.causeIs<AccessDeniedException>());
        }
        testing::waitTask(_repo(0)->sign(kMeeting, amiras, u"iVBORw0KGgo="_s));
        QVERIFY(_find(amiras)->isSigned());
        QCOMPARE(_find(amiras)->signatureImageBase64, u"iVBORw0KGgo="_s);
        // Signed once is signed: a second signature is refused, as is deleting it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The try sits inside the loop so that the exception from the second signature does
            // not skip the delete. These refusals are caught as ServerRefusal with a text, unlike
            // the access denial above.
            try {
                if (attempt == 0)
                    testing::waitTask(_repo(0)->sign(kMeeting, amiras, u"iVBORw0KGgo="_s));
                else
                    testing::waitTask(_repo(0)->remove(kMeeting, amiras));
                QFAIL("a signed box was changed");
            } catch (const ServerRefusal& e) {
                QVERIFY(!e.text().isEmpty());
            }
        }
    }

    void placedBoxesCanBeDeclinedAndDeleted()
    {
        const PlaceholderBox box{100, 592, 140, 50};
        const std::optional<SignaturePlaceholder> created = testing::waitTask(_repo(0)->create(
            kMeeting, kPack, 4, box, u"Member"_s, u"Karim Nasser"_s, u"karim.nasser@northwind.example"_s));
        QVERIFY(created && created->isPending());
        QCOMPARE(created->xPt, 100.0);
        // Declining first shows that a declined box can still be deleted, whereas a signed one
        // cannot.
        testing::waitTask(_repo(0)->decline(kMeeting, created->id, QString()));
        QVERIFY(_find(created->id)->isDeclined());
        testing::waitTask(_repo(0)->remove(kMeeting, created->id));
        QVERIFY(!_find(created->id));
    }

    // Sofia signs her minutes, asks to re-open the signature, Amira (the organiser) approves, and the
    // task is Sofia's to sign again, with the whole story in its history.
    void minutesTaskReopenedByTheOrganiser()
    {
        const int amira = 0;
        const int sofia = 2;
        // Guards the fixed index: if the demo users were reordered, the test would stop here and
        // not run with the wrong person's rights.
        QCOMPARE(_demo->users().at(sofia).fullName, u"Sofia Lindqvist"_s);
        // Asks the server again on each call, so the checks after signing, requesting and
        // approving see the new state and not the task fetched at the start.
        const auto minutesTask = [&]() -> std::optional<MySignatureTask> {
            for (const MySignatureTask& t : testing::waitTask(_repo(sofia)->listMyTasks()))
                if (t.isMinutes)
                    return t;
            return std::nullopt;
        };
        std::optional<MySignatureTask> task = minutesTask();
        QVERIFY(task && task->isPending());
        QVERIFY(!testing::waitTask(_repo(sofia)->minutesPdf(task->meetingId)).isEmpty());
        const QList<SignaturePlaceholder> boxes =
            testing::waitTask(_repo(sofia)->listOrFail(task->meetingId, task->mediaId));
        QVERIFY(std::any_of(boxes.cbegin(), boxes.cend(), [](const auto& p) { return p.isSigned(); }));
        // The organiser already has a request waiting; Sofia has none to decide.
        const qsizetype waiting = testing::waitTask(_repo(amira)->listReopenRequests()).size();
        QVERIFY(waiting >= 1);
        QVERIFY(testing::waitTask(_repo(sofia)->listReopenRequests()).isEmpty());

        testing::waitTask(_repo(sofia)->sign(task->meetingId, task->id, u"iVBORw0KGgo="_s));
        QVERIFY(minutesTask()->isSigned());
        testing::waitTask(_repo(sofia)->requestReopen(task->meetingId, task->id, u"Wrong line"_s));
        QVERIFY(minutesTask()->isReopenRequested());
        QCOMPARE(testing::waitTask(_repo(amira)->listReopenRequests()).size(), waiting + 1);
        // Only the organiser decides.
        try {
            // Tried while the request is open, before Amira approves it, so that there is
            // something to decide and the denial is about Sofia's role.
            testing::waitTask(_repo(sofia)->decideReopen(task->meetingId, task->id, true, QString()));
            QFAIL("a signer decided their own request");
        } catch (const HttpClientException& e) {
            QVERIFY(e.causeIs<AccessDeniedException>());
        }
        testing::waitTask(_repo(amira)->decideReopen(task->meetingId, task->id, true, u"Go ahead"_s));
        task = minutesTask();
        QVERIFY(task->isPending());
        QCOMPARE(task->signVersion, 1);
        QCOMPARE(testing::waitTask(_repo(amira)->listReopenRequests()).size(), waiting);
        QStringList steps;
        // Entries are compared in order as action:note, so signing, which has no note, gives
        // "Signed:". The exact match also proves that Sofia's refused decision left no entry.
        for (const SignHistoryEntry& e : testing::waitTask(_repo(sofia)->history(task->meetingId, task->id)))
            steps.append(e.action + u':' + e.note);
        QCOMPARE(steps,
                 (QStringList{u"Signed:"_s, u"ReopenRequested:Wrong line"_s, u"ReopenApproved:Go ahead"_s}));
    }

private:
    // Builds a new client with the user's bearer token on each call. The index is a position in
    // the demo users, where 0 is Amira, 1 is Daniel and 2 is Sofia. Callers use the result as a
    // temporary, which lives until the end of the full expression and so outlasts the wait around
    // it.
    std::unique_ptr<SignaturePlaceholderRepository> _repo(int user)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        options.headers.append({"Authorization", "Bearer " + _demo->users().at(user).token.toUtf8()});
        auto http = HttpClient::create(options);
        http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
        return std::make_unique<SignaturePlaceholderRepository>(http);
    }
    // Fetches the meeting's list again as user 0. Empty means the id is gone, which the delete
    // test relies on; callers that dereference the result expect the box to exist.
    std::optional<SignaturePlaceholder> _find(const QString& id)
    {
        for (const SignaturePlaceholder& p : testing::waitTask(_repo(0)->list(kMeeting)))
            if (p.id == id)
                return p;
        return std::nullopt;
    }
    // Returns the first pending box of this address, or an empty id if there is none. The
    // comparison is case-sensitive, so pass the address as the demo data spells it.
    QString _pendingOf(const QString& email)
    {
        for (const SignaturePlaceholder& p : testing::waitTask(_repo(0)->list(kMeeting)))
            if (p.isPending() && p.assignedUserEmail == email)
                return p.id;
        return {};
    }

    // Exists only between init and cleanup; _repo takes both the base URL and the tokens from it.
    std::unique_ptr<DemoServer> _demo;
};

// A QCoreApplication is enough here, as QImage decodes without a GUI application.
QTEST_GUILESS_MAIN(SignatureDemoDataTest)
#include "tst_signature_demo_data.moc"
