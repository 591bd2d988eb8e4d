/*
 * Runs large uploads and downloads against a test server and checks what arrives, what stays on
 * disk, how progress is reported and which timeout ends a stuck request. Bodies come from a
 * pattern computed from the offset, so 64 MiB can be made, sent and checksummed piece by piece.
 * Requests that may fail or be cancelled go through record(), which puts their end into a shared
 * Outcome while the test turns the event loop. Client and server share one process and need that
 * loop, so tests wait with waitTask(), QTRY macros or qWait() instead of blocking.
 */
#include "http_harness.h"

#include "core/util/address_sanitizer.h"
#include "core/util/clock.h"
#include "support/resident_memory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// 64 MiB, or 67108864 bytes. The limits below are shares of it: 32 MiB for a body cut off half
// way, 16 MiB for memory growth and 8 MiB for the point of cancelling.
constexpr qint64 kLargeBytes = 64LL * 1024 * 1024;

// The byte at `offset` of a large test body: varied, so that a lost or repeated piece changes the checksum.
char patternByte(qint64 offset)
{
    // Offsets 0, 1 and 2 give 0, 131 and 11 (262 % 251). The first term alone repeats every 251
    // bytes, so a shift by 251 could go unseen; the second adds one for each 4093 bytes passed,
    // which makes offset 4093 give 48 instead of 47.
    return char((offset * 131 + offset / 4093) % 251);
}

// The pattern comes out the same however a body is split, since a byte depends on its own offset
// alone. Routes pass this function straight to streamed(), so its parameters must stay offset and
// length, in that order.
QByteArray patternPiece(qint64 offset, qint64 length)
{
    // The array starts with undefined bytes, so the loop has to set the full length before it is
    // returned.
    QByteArray piece(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        piece[i] = patternByte(offset + i);
    return piece;
}

// The result is lower-case hex, the same form that fileChecksum() and the upload route give; the
// comparisons depend on that.
QByteArray patternChecksum(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Steps of 1 MiB keep one small piece in memory at a time. The last step is shortened to what
    // is left: 2.5 MiB gives pieces of 1, 1 and 0.5 MiB.
    for (qint64 at = 0; at < size; at += 1024 * 1024)
        hash.addData(patternPiece(at, std::min<qint64>(1024 * 1024, size - at)));
    return hash.result().toHex();
}

// QVERIFY returns from this function only: if the file can't be opened the test is marked as
// failed, but the caller runs on. The file is closed and its buffer written out when `file` goes
// out of scope, before the caller uses the path.
void writePatternFile(const QString& path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (qint64 at = 0; at < size; at += 1024 * 1024)
        file.write(patternPiece(at, std::min<qint64>(1024 * 1024, size - at)));
}

// A file that can't be opened gives an empty array, which can't equal a checksum of 64 hex digits,
// so a missing file shows up as a failed comparison.
QByteArray fileChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Progress as reported: every (done, total) pair in order.
struct ProgressLog {
    QList<QPair<qint64, qint64>> reports;

    // True when the last report is (total, total) and the done count does not fall on the way.
    // Equal neighbours pass: done counts of 0, 4, 4, 10 rise to 10, while 0, 6, 4, 10 do not. The
    // totals of earlier reports are not looked at, so a body whose length is learnt only at its
    // end can pass too. No report at all gives false.
    bool risesTo(qint64 total) const
    {
        if (reports.isEmpty() || reports.last() != qMakePair(total, total))
            return false;
        for (qsizetype i = 1; i < reports.size(); ++i) {
            if (reports[i].first < reports[i - 1].first)
                return false;
        }
        return true;
    }
};

// While done is false both optionals are empty; once it is true, exactly one of them is set.
struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpClientException> failure;
    bool done = false;
};

// A detached run that records its end, so a test can cancel it from the outside and then wait for it.
QCoro::Task<> record(QCoro::Task<HttpResponse> task, std::shared_ptr<Outcome> out)
{
    // Only HttpClientException becomes a recorded result. Another exception stays in the task and
    // leaves done false, so the waiting test runs into its time limit.
    try {
        out->response = co_await task;
    } catch (const HttpClientException& e) {
        out->failure = e;
    }
    // Set last, so a test that sees done can read response or failure at once.
    out->done = true;
}

// Hidden and system files are listed as well, so a partial download under a hidden temporary name
// would be found too.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class HttpTransferTest : public QObject {
    Q_OBJECT

private slots:
    void uploadStreamsFromDiskWithProgress();
    void downloadToFileKeepsOnlyWholeSuccesses_data();
    void downloadToFileKeepsOnlyWholeSuccesses();
    void cancelMidTransferLeavesNothing_data();
    void cancelMidTransferLeavesNothing();
    void sendWaitIsAWaitForSilence();
    void answersInMemoryArriveWhole_data();
    void answersInMemoryArriveWhole();
    void slowWritingSlowsTheDownload();
};

// The server answers with the name, size and checksum of what it received, so 64 MiB are compared
// through a short JSON answer instead of sending the body back.
void HttpTransferTest::uploadStreamsFromDiskWithProgress()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("board pack.pdf"));
    writePatternFile(path, kLargeBytes);
    HttpHarness h;
    h.server->route("POST", "/api/upload", [](const RecordedRequest& r) {
        const auto file = r.part(QStringLiteral("file"));
        if (!file)
            return TestResponse::empty(400);
        return TestResponse::json(QJsonObject{
            {"fileName", file->fileName},
            {"size", double(file->body.size())},
            {"sha256",
             QString::fromLatin1(QCryptographicHash::hash(file->body, QCryptographicHash::Sha256).toHex())}});
    });
    auto client = h.client();
    // Shared with the callback, so the log lives as long as the test or a copy of the options
    // holds it.
    auto progress = std::make_shared<ProgressLog>();
    HttpRequestOptions options;
    options.onProgress = [progress](qint64 done, qint64 total) { progress->reports.append({done, total}); };
    const QList<MultipartField> fields{
        MultipartField::text("title", "Pack"),
        MultipartField::fileOnDisk("file", path, "board pack.pdf", "application/pdf")};

    const HttpResponse answer = waitTask(
        client->postMultipart(QStringLiteral("/api/upload"), fields, options), std::chrono::minutes(2));

    const QJsonObject seen = answer.data.toObject();
    QCOMPARE(seen.value("fileName").toString(), QStringLiteral("board pack.pdf"));
    // JSON numbers are doubles, which hold whole numbers up to 2^53 exactly, so 67108864 survives
    // the way there and back.
    QCOMPARE(qint64(seen.value("size").toDouble()), kLargeBytes);
    QCOMPARE(seen.value("sha256").toString().toLatin1(), patternChecksum(kLargeBytes));
    // The whole multipart body, headers of its parts included, is what the progress counts.
    QVERIFY(!progress->reports.isEmpty());
    const qint64 total = progress->reports.last().second;
    QVERIFY(total > kLargeBytes);
    QVERIFY(progress->risesTo(total));
    // A first and a last report would already satisfy risesTo(); a third shows that the count
    // moved during the transfer.
    QVERIFY(progress->reports.size() > 2);
}

// What the server sends for the download: the full pattern, a 404 with a text, a 200 without a
// body, or a body that stops at half its size.
enum class Answer { whole, notFound, emptySuccess, cutShort };

void HttpTransferTest::downloadToFileKeepsOnlyWholeSuccesses_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("fileBefore");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("failureKind"); // -1: none
    QTest::newRow("whole answer") << Answer::whole << false << true << -1;
    QTest::newRow("whole answer replaces an older file") << Answer::whole << true << true << -1;
    // A 404 is an answer and not an exception, so these rows expect no failure kind. The same goes
    // for the empty 200, which has nothing to save.
    QTest::newRow("404 leaves no file") << Answer::notFound << false << false << -1;
    QTest::newRow("404 keeps an older file") << Answer::notFound << true << false << -1;
    QTest::newRow("empty 200 leaves no file") << Answer::emptySuccess << false << false << -1;
    // This answer starts as a success, so data may already have been written when the connection
    // ends. The target must still come out as it was before the request.
    QTest::newRow("cut short fails and leaves no file")
        << Answer::cutShort << false << false << int(HttpErrorKind::connectionError);
    QTest::newRow("cut short keeps an older file")
        << Answer::cutShort << true << false << int(HttpErrorKind::connectionError);
}

void HttpTransferTest::downloadToFileKeepsOnlyWholeSuccesses()
{
    QFETCH(Answer, answer);
    QFETCH(bool, fileBefore);
    QFETCH(bool, saved);
    QFETCH(int, failureKind);

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pack.pdf"));
    if (fileBefore) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older copy");
    }
    HttpHarness h;
    h.server->route("GET", "/api/file", [answer](const RecordedRequest&) {
        switch (answer) {
        case Answer::whole:
            return TestResponse::streamed(kLargeBytes, &patternPiece);
        case Answer::notFound:
            return TestResponse::text("No such file", 404);
        case Answer::emptySuccess:
            return TestResponse::empty(200);
        case Answer::cutShort:
            // Pieces from 32 MiB on are empty although 64 MiB were given as the size, so the body
            // ends half way.
            return TestResponse::streamed(kLargeBytes, [](qint64 offset, qint64 length) {
                return offset >= kLargeBytes / 2 ? QByteArray() : patternPiece(offset, length);
            });
        }
        // Not reached, since the four cases cover the enum, but the lambda needs a return after
        // the switch.
        return TestResponse::empty(500);
    });
    auto client = h.client();
    auto progress = std::make_shared<ProgressLog>();
    auto peakKb = std::make_shared<qint64>(0);
    HttpRequestOptions options;
    options.saveTo = target;
    options.onProgress = [progress, peakKb](qint64 done, qint64 total) {
        progress->reports.append({done, total});
        *peakKb = std::max(*peakKb, residentKb());
    };
    // The base for the peak that onProgress samples. Growth must stay under a quarter of the body,
    // 16384 KB, while a body held whole would add about 65536 KB. The server is in this process,
    // so what it holds counts too. A sanitizer build leaves that check out, and the value is then
    // unused.
    [[maybe_unused]] const qint64 startKb = residentKb();

    auto out = std::make_shared<Outcome>();
    auto run = record(client->getBytes(QStringLiteral("/api/file"), {}, options), out);
    // Turns the event loop while it waits, for up to two minutes; the download can't move on
    // without it.
    QTRY_VERIFY_WITH_TIMEOUT(out->done, 120000);

    // The kind is compared as an int, with -1 for no exception, so one check serves the rows that
    // fail and those that don't.
    QCOMPARE(out->failure ? int(out->failure->kind()) : -1, failureKind);
    // One file if there was an older copy or the answer was saved, otherwise none. This also shows
    // that no partial file stays beside the target.
    QCOMPARE(filesIn(folder.path()),
             fileBefore || saved ? QStringList{QStringLiteral("pack.pdf")} : QStringList{});
    if (saved) {
        QCOMPARE(out->response->savedFile, target);
        QCOMPARE(out->response->savedBytes, kLargeBytes);
        QVERIFY(out->response->bytes.isEmpty());
        QCOMPARE(fileChecksum(target), patternChecksum(kLargeBytes));
        // Only its owner reads the copy (no group or other bits).
        QCOMPARE(int(QFile::permissions(target) & 0x00FF), 0);
        QVERIFY(progress->risesTo(kLargeBytes));
#if !defined(QUORVEL_ADDRESS_SANITIZER)
        // The body went to the file as it arrived: memory grew by far less than the body's size.
        // (The instrumented build keeps freed memory aside for a while, so it is not measured there.)
        QVERIFY2((*peakKb - startKb) * 1024 < kLargeBytes / 4,
                 qPrintable(QStringLiteral("grew by %1 KB").arg(*peakKb - startKb)));
#endif
    } else if (fileBefore) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older copy"));
    }
    if (answer == Answer::notFound) {
        // A refusal's body stays in memory, where the caller reads its message.
        QCOMPARE(out->response->status, 404);
        QVERIFY(out->response->savedFile.isEmpty());
        QCOMPARE(out->response->bytes, QByteArray("No such file"));
    }
}

void HttpTransferTest::cancelMidTransferLeavesNothing_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("download") << false;
    QTest::newRow("upload") << true;
}

// Both directions use the same options. saveTo is set for the upload too, so one look at the
// folder serves both rows.
void HttpTransferTest::cancelMidTransferLeavesNothing()
{
    QFETCH(bool, upload);
    // The upload's source has a folder of its own; in the target folder it would be counted as a
    // leftover.
    QTemporaryDir source;
    QTemporaryDir folder;
    const QString sourcePath = source.filePath(QStringLiteral("large.pdf"));
    if (upload)
        writePatternFile(sourcePath, kLargeBytes);
    HttpHarness h;
    h.server->route("GET", "/api/file", [](const RecordedRequest&) {
        return TestResponse::streamed(kLargeBytes, &patternPiece);
    });
    h.server->route("POST", "/api/upload",
                    [](const RecordedRequest&) { return TestResponse::json(QJsonObject{}); });
    auto client = h.client();
    HttpRequestOptions options;
    options.cancelToken = std::make_shared<CancelToken>();
    options.saveTo = folder.filePath(QStringLiteral("large.pdf"));
    // The callback holds the token weakly and so doesn't keep it alive by itself; lock() gives
    // null once the last owner is gone.
    const std::weak_ptr<CancelToken> token = options.cancelToken;
    // Cancels from inside a progress report once more than 8 MiB have passed: the transfer is well
    // under way, with most of it still to come. A later report would call cancel() again.
    options.onProgress = [token](qint64 done, qint64) {
        if (const auto t = token.lock(); t && done > kLargeBytes / 8)
            t->cancel();
    };

    auto out = std::make_shared<Outcome>();
    // Built for the download as well, where nothing was written at that path, but passed on only
    // for the upload.
    const QList<MultipartField> fields{MultipartField::fileOnDisk("file", sourcePath, "large.pdf")};
    auto run = record(upload ? client->postMultipart(QStringLiteral("/api/upload"), fields, options)
                             : client->getBytes(QStringLiteral("/api/file"), {}, options),
                      out);
    QTRY_VERIFY_WITH_TIMEOUT(out->done, 120000);

    QVERIFY(out->failure);
    QCOMPARE(out->failure->kind(), HttpErrorKind::cancel);
    QCOMPARE(filesIn(folder.path()), QStringList{});
    if (upload)
        QVERIFY(h.server->requests("POST", "/api/upload").isEmpty());
}

// A connection that takes a request and never reads its body: the client's sending stalls.
class StalledPeer : public QTcpServer {
public:
    // No port is given, so the system picks a free one, and url() has to ask serverPort() for it.
    StalledPeer() { listen(QHostAddress::LocalHost); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

protected:
    // The descriptor is taken here and not queued as a pending connection, so no other code gets
    // to read from the socket. As a child of the server it is deleted with it.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        // With room for one byte Qt stops taking data, the system's buffers fill up and the sender
        // can push no more. Without a limit Qt would go on reading the body into memory.
        socket->setReadBufferSize(1);
    }
};

// Three uploads share one clock that is moved by hand: one that keeps moving, one whose peer stops
// reading, and one that is sent but not answered. Waits of over two minutes thus pass at once.
void HttpTransferTest::sendWaitIsAWaitForSilence()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.pdf"));
    writePatternFile(path, kLargeBytes);
    // Declared before the harness, which keeps a pointer to it, so the clock is destroyed after
    // the harness.
    ManualClock clock;
    HttpHarness h;
    h.clock = &clock;
    h.server->route("POST", "/api/upload", [](const RecordedRequest& r) {
        return TestResponse::json(QJsonObject{{"size", double(r.part(QStringLiteral("file"))->body.size())}});
    });
    const QList<MultipartField> fields{MultipartField::fileOnDisk("file", path, "large.pdf")};

    // Every chunk comes 100 s after the one before: far longer than 130 s in all, yet never silent that long.
    HttpRequestOptions moving;
    moving.sendTimeout = std::chrono::seconds(130);
    moving.receiveTimeout = std::chrono::seconds(130);
    auto chunks = std::make_shared<int>(0);
    moving.onProgress = [&clock, chunks](qint64 done, qint64 total) {
        // The last report leaves the clock alone, so no 100 s are added to the wait for the
        // answer.
        if (done >= total)
            return;
        ++*chunks;
        clock.advance(std::chrono::seconds(100));
    };
    const HttpResponse answer = waitTask(
        h.client()->postMultipart(QStringLiteral("/api/upload"), fields, moving), std::chrono::minutes(2));
    QCOMPARE(qint64(answer.data.toObject().value("size").toDouble()), kLargeBytes);
    // At least three moves mean at least 300 s by the clock under a limit of 130 s. After a single
    // move the limit would not have been put to the test.
    QVERIFY(*chunks > 2);

    // A peer that stops taking the body: after 130 s of silence the upload fails.
    StalledPeer peer;
    HttpRequestOptions stalled;
    stalled.sendTimeout = std::chrono::seconds(130);
    auto sent = std::make_shared<qint64>(0);
    stalled.onProgress = [sent](qint64 done, qint64) { *sent = done; };
    auto out = std::make_shared<Outcome>();
    auto run =
        record(h.client(peer.url())->postMultipart(QStringLiteral("/api/upload"), fields, stalled), out);
    // Wait until the sending has stopped moving.
    qint64 before = -1;
    // Ends when two readings 200 ms apart agree above zero, or after 100 rounds, about 20 s.
    // Without the test for zero, a connection that has not begun to send would be taken for a
    // stalled one.
    for (int round = 0; round < 100 && (*sent != before || *sent == 0); ++round) {
        before = *sent;
        QTest::qWait(200);
    }
    // The clock has not moved since the start, so the upload must still be waiting. Part of the
    // body must also be unsent, or the next step would test the wait for the answer instead.
    QVERIFY(!out->done);
    QVERIFY(*sent < kLargeBytes);
    clock.advance(std::chrono::seconds(131));
    QTRY_VERIFY(out->done);
    QVERIFY(out->failure);
    QCOMPARE(out->failure->kind(), HttpErrorKind::sendTimeout);

    // Once the whole body has gone, the wait for the answer runs.
    h.server->routeJson("POST", "/api/silent", QJsonObject{});
    h.server->setFault("POST", "/api/silent", RouteFault::neverAnswer());
    auto unanswered = std::make_shared<Outcome>();
    HttpRequestOptions waiting;
    waiting.sendTimeout = std::chrono::seconds(130);
    waiting.receiveTimeout = std::chrono::seconds(130);
    const QList<MultipartField> small{MultipartField::text("note", "hello")};
    auto silent =
        record(h.client()->postMultipart(QStringLiteral("/api/silent"), small, waiting), unanswered);
    QVERIFY(h.server->waitForRequest("POST", "/api/silent"));
    // The server has the request, but the client may not have handled the end of its sending yet.
    // These 50 ms let it reach the wait for the answer before the clock jumps.
    QTest::qWait(50);
    clock.advance(std::chrono::seconds(131));
    QTRY_VERIFY(unanswered->done);
    QVERIFY(unanswered->failure);
    // Both limits are 130 s, so the kind of failure is what tells which of the two waits ran out.
    QCOMPARE(unanswered->failure->kind(), HttpErrorKind::receiveTimeout);
}

// Answers every request with the body and no announced length: the end of the connection ends the body.
class UnannouncedLengthPeer : public QTcpServer {
public:
    explicit UnannouncedLengthPeer(QByteArray body) : _body(std::move(body))
    {
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto request = std::make_shared<QByteArray>();
        // The socket is also the context object, so this connection goes away with it. The
        // collected request is shared because the lambda runs once for each arrival of data.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // The head of the request may come in several reads, so it is collected up to the
            // blank line that ends it.
            if (!request->contains("\r\n\r\n"))
                return;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            // In pieces of odd sizes, so the client sees the body arrive over many reads.
            for (qsizetype at = 0; at < _body.size(); at += 300007)
                socket->write(_body.mid(at, 300007));
            // Closes only after the queued bytes have been sent; an abort() here would cut the
            // body off.
            socket->disconnectFromHost();
        });
    }

private:
    QByteArray _body;
};

void HttpTransferTest::answersInMemoryArriveWhole_data()
{
    // The body is taken from the connection 16 kB at a time (as many as fit in a few milliseconds per
    // turn): sizes around that step, and bodies of many steps, with the length announced (room made in
    // advance) and without (pieces joined).
    constexpr qint64 slice = 16 * 1024;
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::newRow("one byte") << qint64(1) << true;
    QTest::newRow("a step less one") << slice - 1 << true;
    QTest::newRow("exactly a step") << slice << true;
    QTest::newRow("a step and one") << slice + 1 << true;
    // 24 steps and 7 bytes are 393223 bytes, and the 700 steps of the next row come to 11468807.
    // The extra 7 leave a last step that is not full.
    QTest::newRow("many steps") << 24 * slice + 7 << true;
    QTest::newRow("many turns") << 700 * slice + 7 << true;
    QTest::newRow("small, length not announced") << qint64(100) << false;
    QTest::newRow("a step and one, length not announced") << slice + 1 << false;
    QTest::newRow("many steps, length not announced") << 24 * slice + 7 << false;
    QTest::newRow("many turns, length not announced") << 700 * slice + 7 << false;
}

void HttpTransferTest::answersInMemoryArriveWhole()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    // Both servers hold this body, and the row's flag picks the one that is asked. The route keeps
    // a reference to it, so it is declared before the harness and outlives it.
    const QByteArray body = patternPiece(0, size);
    HttpHarness h;
    h.server->route("GET", "/api/file",
                    [&body](const RecordedRequest&) { return TestResponse::bytes(body); });
    UnannouncedLengthPeer peer(body);
    auto progress = std::make_shared<ProgressLog>();
    HttpRequestOptions options;
    options.onProgress = [progress](qint64 done, qint64 total) { progress->reports.append({done, total}); };

    auto client = announced ? h.client() : h.client(peer.url());
    const HttpResponse answer =
        waitTask(client->getBytes(QStringLiteral("/api/file"), {}, options), std::chrono::minutes(1));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.bytes.size(), size);
    QVERIFY(answer.bytes == body);
    // When no length is announced, the true total needs to stand only in the last report.
    QVERIFY(progress->risesTo(size));
}

// The server answers from a thread of its own, so that it keeps sending while the client's thread is
// busy: what the client reads ahead of what it has written then shows as the distance between the two.
void HttpTransferTest::slowWritingSlowsTheDownload()
{
    constexpr qint64 size = 128LL * 1024 * 1024;
    // Read ahead of the file at most: the client's own bound plus what the connection holds on its way
    // (the kernel's buffers on both ends of a loopback connection, the server's queue), with room.
    constexpr qint64 bound = 32LL * 1024 * 1024;
    // The file is checked for its size alone, so pieces are cut from this ready block and the
    // server thread spends no time on the pattern. Being static, it is used in the lambdas without
    // a capture.
    static const QByteArray block = patternPiece(0, 1024 * 1024);
    // Written in the server's thread and read in the client's progress callback, hence atomic.
    auto produced = std::make_shared<std::atomic<qint64>>(0);
    QThread serverThread;
    serverThread.start();
    // Serves as an address in the other thread: functions invoked on it run there.
    QObject inServerThread;
    inServerThread.moveToThread(&serverThread);
    std::unique_ptr<TestOrgServer> server;
    // The server is created in its own thread so that its sockets belong there. The blocking call
    // returns once the route is set, and only then is baseUrl() read from this thread. The thread
    // must already be running, or the call would wait forever.
    QMetaObject::invokeMethod(
        &inServerThread,
        [&server, produced] {
            server = std::make_unique<TestOrgServer>();
            server->route("GET", "/api/file", [produced](const RecordedRequest&) {
                return TestResponse::streamed(size, [produced](qint64 offset, qint64 length) {
                    // The piece counts as produced before it is built, so the measured distance is
                    // too large rather than too small.
                    produced->store(offset + length);
                    QByteArray piece;
                    // A length of 2.5 MiB takes the whole block twice and then half of it; up to 1
                    // MiB one pass is enough.
                    while (piece.size() < length)
                        piece += block.left(length - piece.size());
                    return piece;
                });
            });
        },
        Qt::BlockingQueuedConnection);

    QTemporaryDir folder;
    HttpHarness h;
    auto client = h.client(server->baseUrl());
    auto furthestAhead = std::make_shared<qint64>(0);
    auto written = std::make_shared<qint64>(0);
    HttpRequestOptions options;
    options.saveTo = folder.filePath(QStringLiteral("pack.pdf"));
    // The distance is taken before the sleep, so it shows what came in during the sleep before.
    // With 40 MiB produced and 10 MiB done it is 30 MiB, just inside the bound.
    options.onProgress = [produced, furthestAhead, written](qint64 done, qint64) {
        *furthestAhead = std::max(*furthestAhead, produced->load() - done);
        // A consumer that falls behind, like a slow disk: about 64 MB a second, whatever the network.
        QThread::usleep(std::max<qint64>(0, done - *written) / 64);
        *written = done;
    };
    const HttpResponse answer =
        waitTask(client->getBytes(QStringLiteral("/api/file"), {}, options), std::chrono::minutes(4));

    // The server is destroyed in the thread it lives in, and before quit(): with the event loop
    // stopped, this blocking call would not return.
    QMetaObject::invokeMethod(
        &inServerThread, [&server] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    // Checked after the thread has ended. A failing check leaves the test at once, and destroying
    // a QThread that still runs ends the program.
    QCOMPARE(answer.savedBytes, size);
    QCOMPARE(QFileInfo(options.saveTo).size(), size);
    qInfo("read at most %lld MB ahead of the file", *furthestAhead / (1024 * 1024));
    QVERIFY2(*furthestAhead <= bound,
             qPrintable(QStringLiteral("read %1 MB ahead of the file").arg(*furthestAhead / (1024 * 1024))));
}

// Gives the tests a QCoreApplication, and so an event loop, without a display. The .moc include
// has to follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(HttpTransferTest)
#include "tst_http_transfer.moc"
