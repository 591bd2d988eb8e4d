// bench_doc_transfer_server SIZE_MB: the library's upload and download routes on loopback, in a process
// of its own so that the benchmark measures its client's memory alone. Uploads are taken and forgotten;
// a download is SIZE_MB of bytes made while they are sent. Prints "listening <address>" when ready.
#include "org_server/test_org_server.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

using namespace quorvel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 256) * 1024 * 1024;
    TestOrgServer server;
    const auto taken = [&server](const RecordedRequest& r) {
        qint64 received = 0;
        for (const MultipartPart& part : r.parts)
            received += part.body.size();
        // The log would keep every body the run sends.
        server.clearLog();
        return TestResponse::json(QJsonArray{QJsonObject{{"id", "up-1"},
                                                         {"displayName", "bench"},
                                                         {"extension", "pdf"},
                                                         {"sizeLabel", QString::number(received)}}});
    };
    server.route("POST", QStringLiteral("/DocumentCenter/Upload"), taken);
    server.route("GET", QStringLiteral("/DocumentCenter/File/{id}"), [&server, size](const RecordedRequest&) {
        server.clearLog();
        // Pieces come from one block made once, so the server spends its time sending, not making bytes.
        static const QByteArray block = [] {
            QByteArray b(1024 * 1024, Qt::Uninitialized);
            for (qsizetype i = 0; i < b.size(); ++i)
                b[i] = char(i * 131 % 251);
            return b;
        }();
        return TestResponse::streamed(size, [](qint64 offset, qint64 length) {
            QByteArray piece;
            while (piece.size() < length) {
                const qint64 at = (offset + piece.size()) % block.size();
                piece += block.mid(at, std::min<qint64>(length - piece.size(), block.size() - at));
            }
            return piece;
        });
    });
    std::printf("listening %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
