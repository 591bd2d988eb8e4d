// A client of the PDF engine for tst_pdf_worker_paths: starts the worker with its test commands and ends
// at once, after having the worker lose a block of memory when given --lose-memory. The worker ends
// with this program; in a checked build its leak report at that end must make this program fail.
#include "core/pdf/pdf_engine.h"
#include "task_wait.h"

#include <QCoreApplication>

#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    quorvel::PdfEngine& engine = quorvel::PdfEngine::instance();
    engine.setTestCommandsEnabled(true);
    quorvel::testing::waitTask(engine.initialize(20s));
    if (app.arguments().contains(QStringLiteral("--lose-memory")))
        quorvel::testing::waitTask(engine.loseWorkerMemory());
    std::puts("worker started");
    // Out before the end: a failing end aborts without flushing.
    std::fflush(stdout);
    return 0;
}
