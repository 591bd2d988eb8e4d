// bench_doc_transfer [SIZE_MB] [ROUNDS]: a SIZE_MB file (default 256) uploaded with the library
// repository's `upload` (read from disk while it is sent, with progress) and downloaded with its
// download to a file, against a bare QNetworkAccessManager doing the same (a POST of a QHttpMultiPart
// over a QFile, a GET written into a QFile), in the same run. The server is a process of its own on
// loopback (bench_doc_transfer_server), so this process's memory is the client's alone.
//
// The two take turns for ROUNDS rounds (default 5; which one goes first alternates); the ratio is the
// median of the rounds' ratios of upload + download time. Prints "transfer ratio X" (goal: at most 1.2)
// and, on a line of its own, the client's peak resident growth during its transfers (goal: at most
// 64 MB, whatever the file's size).

#include "core/network/http/http_client.h"
#include "features/documents/doc_center_repository.h"
#include "support/resident_memory.h"
#include "support/task_wait.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The highest resident size seen while a transfer runs, sampled as its bytes move.
struct PeakWatch {
    qint64 startKb = 0;
    qint64 peakKb = 0;
    void sample() { peakKb = std::max(peakKb, residentKb()); }
    double growthMb() const { return double(peakKb - startKb) / 1024.0; }
};

void writeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the file to upload");
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 7919) % 253);
    for (qint64 at = 0; at < size; at += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - at));
}

QCoro::Task<> throughRepository(std::shared_ptr<DocCenterRepository> repository, QString source,
                                QString target, PeakWatch* watch)
{
    const TransferProgress progress = [watch](qint64, qint64) { watch->sample(); };
    const DocTransfer up(progress, {});
    const QString name = QStringLiteral("bench.pdf");
    const QString folder = QStringLiteral("fo-bench");
    const QList<DocFile> files = co_await repository->upload(folder, name, source, up);
    if (files.isEmpty())
        throw std::runtime_error("the upload answered no file");
    const DocTransfer down(progress, {}, target);
    const QString id = QStringLiteral("up-1");
    co_await repository->downloadFileById(id, down);
}

QCoro::Task<> bare(QNetworkAccessManager* manager, QUrl base, QString source, QString target,
                   PeakWatch* watch)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"files\"; filename=\"bench.pdf\"");
    auto* file = new QFile(source, multipart);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the file to upload");
    part.setBodyDevice(file);
    multipart->append(part);
    QUrl uploadUrl = base.resolved(QUrl(QStringLiteral("/DocumentCenter/Upload?folderId=fo-bench")));
    std::unique_ptr<QNetworkReply> posted(manager->post(QNetworkRequest(uploadUrl), multipart));
    multipart->setParent(posted.get());
    QObject::connect(posted.get(), &QNetworkReply::uploadProgress, [watch] { watch->sample(); });
    co_await posted.get();
    if (posted->error() != QNetworkReply::NoError)
        throw std::runtime_error("the bare upload failed");

    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the download");
    const QUrl downloadUrl = base.resolved(QUrl(QStringLiteral("/DocumentCenter/File/up-1?original=false")));
    std::unique_ptr<QNetworkReply> got(manager->get(QNetworkRequest(downloadUrl)));
    QObject::connect(got.get(), &QNetworkReply::readyRead, [&out, reply = got.get(), watch] {
        out.write(reply->readAll());
        watch->sample();
    });
    co_await got.get();
    out.write(got->readAll());
    if (got->error() != QNetworkReply::NoError)
        throw std::runtime_error("the bare download failed");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 sizeMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    QProcess server;
    server.start(quorvel::testing::testPath("TRANSFER_SERVER"), {QString::number(sizeMb)});
    if (!server.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the transfer server did not start\n");
        return 1;
    }
    const QUrl base(QString::fromUtf8(server.readLine().trimmed().mid(int(qstrlen("listening ")))));

    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.pdf"));
    writeFile(source, sizeMb * 1024 * 1024);

    HttpClientOptions options;
    options.baseUrl = base;
    const auto repository = std::make_shared<DocCenterRepository>(HttpClient::create(options));
    QNetworkAccessManager manager;

    std::vector<double> ratios;
    std::vector<double> clientSeconds;
    std::vector<double> bareSeconds;
    double clientGrowthMb = 0;
    double bareGrowthMb = 0;
    for (int round = 0; round < rounds; ++round) {
        double clientTime = 0;
        double bareTime = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool clientTurn = (turn == 0) == (round % 2 == 0);
            const QString target = folder.filePath(QStringLiteral("downloaded.pdf"));
            QFile::remove(target);
            PeakWatch watch;
            watch.startKb = watch.peakKb = residentKb();
            QElapsedTimer timer;
            timer.start();
            if (clientTurn)
                waitTask(throughRepository(repository, source, target, &watch), std::chrono::minutes(10));
            else
                waitTask(bare(&manager, base, source, target, &watch), std::chrono::minutes(10));
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            if (QFileInfo(target).size() != sizeMb * 1024 * 1024) {
                std::fprintf(stderr, "the download arrived incomplete\n");
                return 1;
            }
            (clientTurn ? clientTime : bareTime) = seconds;
            double& growth = clientTurn ? clientGrowthMb : bareGrowthMb;
            growth = std::max(growth, watch.growthMb());
        }
        clientSeconds.push_back(clientTime);
        bareSeconds.push_back(bareTime);
        ratios.push_back(clientTime / bareTime);
        std::printf("round %d: client %.2f s, bare %.2f s\n", round + 1, clientTime, bareTime);
        std::fflush(stdout);
    }
    server.kill();
    server.waitForFinished();

    std::printf("%lld MB up and down, median of %d rounds: client %.2f s, bare %.2f s\n", sizeMb, rounds,
                median(clientSeconds), median(bareSeconds));
    std::printf("transfer ratio %.2f (goal: at most 1.2)\n", median(ratios));
    std::printf("client peak resident growth %.1f MB (bare: %.1f MB; goal: at most 64 MB)\n", clientGrowthMb,
                bareGrowthMb);
    return 0;
}
