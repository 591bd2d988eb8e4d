#pragma once

#include "core/pdf/pdf_failure.h"
#include "core/pdf/pdf_workers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace quorvel {

class Clock;
class PdfDocument;
class PdfWorkerProcess;

// The one seam to PDFium and qpdf. Every QtPdf and qpdf call runs in a helper process
// (quorvel-pdf-worker, beside the host program), never in the client: PDFium is not thread-safe and
// QtPdf serialises every call behind one process-wide lock, so a hung parse on a thread would block
// every later page and could not be stopped, and a PDFium crash would end the client. A worker that
// hangs is ended; one that crashes is replaced on the next call, and each document reopens itself
// there from the bytes it keeps. Runs on the UI thread; every wait on the worker is bounded.
class PdfEngine : public QObject, private PdfWorkers {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShutdownWait{6'000};

    static PdfEngine& instance();

    // Where waits are timed (the real clock unless a test sets another).
    void setClock(Clock* clock);
    Clock& clock() const;
    // The worker program; by default quorvel-pdf-worker beside the host program.
    void setWorkerProgram(const QString& program) { _program = program; }
    QString workerProgram() const;
    // Starts later workers with the test-only commands (stall, crash, count held documents, leak).
    void setTestCommandsEnabled(bool enabled) { _testCommands = enabled; }

    // Starts a worker when none runs and waits (at most `bound`) until it answers; returns at once
    // while one runs.
    QCoro::Task<> initialize(std::chrono::milliseconds bound);
    // Waits (at most `bound`) for the running worker to answer an empty request.
    QCoro::Task<> ping(std::chrono::milliseconds bound);
    // Ends the running worker: asks it to stop, kills it after `bound`. Documents open in it reopen
    // in the next worker when they are used again.
    QCoro::Task<> shutdownWorker(std::chrono::milliseconds bound = kShutdownWait);

    // Opens `bytes` in the running worker, waiting at most `bound`. A document that opens after the
    // wait has given up is disposed as it arrives. Throws PdfEngineException.
    QCoro::Task<std::shared_ptr<PdfDocument>> open(QByteArray bytes, QString sourceName,
                                                   std::chrono::milliseconds bound);

    // The running worker, or null. Changes when a worker ends or a new one starts.
    PdfWorkerProcess* worker() const override;

    // Test-only commands; the worker must have been started with them enabled.
    QCoro::Task<int> heldDocumentCount();
    QCoro::Task<> stallNextOpen(std::chrono::milliseconds duration);
    QCoro::Task<> crashNextRender();
    QCoro::Task<> loseWorkerMemory();

Q_SIGNALS:
    // A new worker has started.
    void workerStarted();

private:
    PdfEngine() = default;

    // Runs as the application object is destroyed.
    static void _endAtExit();

    // What the documents it opened ask of it.
    QCoro::Task<PdfWorkerProcess*> runningWorker(std::chrono::milliseconds bound) override;
    QCoro::Task<std::pair<quint32, QList<QSizeF>>> openIn(PdfWorkerProcess* worker, QByteArray bytes,
                                                          std::chrono::milliseconds bound,
                                                          bool disposeLate) override;
    QCoro::Task<> _testCommand(int op, QByteArray args);
    void _workerGone(PdfWorkerProcess* worker);

    Clock* _clock = nullptr;
    QString _program;
    bool _testCommands = false;
    // Set at the application's end: no worker starts any more.
    bool _closed = false;
    QPointer<PdfWorkerProcess> _worker;
};

} // namespace quorvel
