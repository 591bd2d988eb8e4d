// quorvel-pdf-worker: opens, renders and searches PDFs for the client, in a process of its own, so that
// a document that hangs or crashes the PDF engine ends this process and never the client.
#include "core/util/address_sanitizer.h"
#include "worker_session.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

// A decompression bomb ends this process when it reaches this much address space, not the machine.
[[maybe_unused]] constexpr rlim_t kAddressSpaceLimit = rlim_t(1536) * 1024 * 1024;
// Under tests the limit is lower, so that a bomb reaches it in a moment rather than after inflating
// a gigabyte and a half; every sound fixture stays well below it.
[[maybe_unused]] constexpr rlim_t kTestAddressSpaceLimit = rlim_t(512) * 1024 * 1024;

// Blocks up to this size come from the heap (the largest the allocator takes), and up to this much
// freed heap is kept for the next pages.
[[maybe_unused]] constexpr int kHeapBlockAtMost = 32 * 1024 * 1024;
[[maybe_unused]] constexpr int kHeapKeptAtMost = 64 * 1024 * 1024;

} // namespace

int main(int argc, char* argv[])
{
    int fd = -1;
    int boxesFd = -1;
    int documentsFd = -1;
    bool testCommands = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fd") == 0 && i + 1 < argc)
            fd = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--boxes-fd") == 0 && i + 1 < argc)
            boxesFd = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--documents-fd") == 0 && i + 1 < argc)
            documentsFd = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--test-commands") == 0)
            testCommands = true;
    }
#if !defined(QUORVEL_ADDRESS_SANITIZER)
    // Every thread that allocates would otherwise reserve an arena of 64 MiB of address space of its own
    // (the PDF engine and Qt start several), which counts against the limit below although it holds
    // nothing: one arena serves this mostly single-threaded program.
    mallopt(M_ARENA_MAX, 1);
    // A page image is a megabyte or more, and every render makes a few of them. By default each is a
    // fresh mapping from the system, whose every page faults on first touch (about as long as the render
    // itself), and freed memory goes back at once. Kept in the heap up to these bounds, the next page
    // reuses it.
    mallopt(M_MMAP_THRESHOLD, kHeapBlockAtMost);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptAtMost);
    quorvel::prepareHeap();
    // AddressSanitizer's shadow memory alone takes terabytes of address space: a checked build runs
    // without the limit.
    const rlim_t bound = testCommands ? kTestAddressSpaceLimit : kAddressSpaceLimit;
    const rlimit limit{bound, bound};
    setrlimit(RLIMIT_AS, &limit);
#endif
    if (fd < 0) {
        std::fprintf(stderr, "quorvel-pdf-worker: started without --fd; the client starts this program\n");
        return 2;
    }

    QCoreApplication app(argc, argv);
    // QtPdf warns about every search hit whose context it cannot place; none of that helps anyone.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg || type == QtCriticalMsg)
            std::fprintf(stderr, "quorvel-pdf-worker: %s\n", qPrintable(message));
    });
    QLocalSocket socket;
    if (!socket.setSocketDescriptor(fd))
        return 3;
    quorvel::WorkerSession session(&socket, testCommands, quorvel::PdfSharedBoxes::attach(boxesFd),
                                   documentsFd);
    return app.exec();
}
