/*
 * Keeps one current PDF worker process and opens documents in it. initialize starts a worker and
 * pings it, open sends the bytes through openIn and wraps the returned id and page sizes in a
 * PdfDocument, and that document later comes back through runningWorker and openIn when its worker
 * has been replaced. The shared state is _worker, which is cleared when a worker is shut down or
 * goes away, so code that waits keeps its own QPointer and tests it afterwards. open does not
 * start a worker itself: initialize has to come first.
 */
#include "core/pdf/pdf_engine.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_wire.h"
#include "core/pdf/pdf_worker_process.h"
#include "core/util/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kWorkerName = "quorvel-pdf-worker";
constexpr std::chrono::milliseconds kTestCommandWait{5'000};

// Returns only for Ok. BadRequest and a status outside the enumeration leave the switch and are
// reported as Damaged; with no default label, a compiler can warn when a new status is not
// handled.
pdfwire::Status checkedStatus(const PdfWorkerProcess::Reply& reply)
{
    switch (reply.status) {
    case pdfwire::Status::Ok:
        return reply.status;
    case pdfwire::Status::NotPdf:
        throw PdfEngineException(PdfFailureKind::NotPdf, reply.message);
    case pdfwire::Status::PasswordRequired:
        throw PdfEngineException(PdfFailureKind::PasswordRequired, reply.message);
    case pdfwire::Status::Damaged:
    case pdfwire::Status::BadRequest:
        break;
    }
    throw PdfEngineException(PdfFailureKind::Damaged, reply.message);
}

} // namespace

PdfEngine& PdfEngine::instance()
{
    // Created on first use and never deleted, so the engine reference that each document holds
    // stays valid until the process ends. The exit routine is registered once, together with the
    // engine.
    static PdfEngine* engine = [] {
        qAddPostRoutine(&PdfEngine::_endAtExit);
        return new PdfEngine;
    }();
    return *engine;
}

void PdfEngine::_endAtExit()
{
    // No turn of the event loop comes any more: the workers end now, and every call still waiting
    // on one fails and goes on at once, so that no caller's coroutine stays suspended for ever (its
    // frame, and the page image it may hold, would never be freed).
    PdfEngine& engine = instance();
    // Set first, because coroutines resumed below may ask for a worker again; initialize then
    // throws instead of starting one.
    engine._closed = true;
    // Goes through the child objects rather than _worker alone, since a worker that shutdownWorker
    // has let go of may still be stopping.
    for (PdfWorkerProcess* worker : engine.findChildren<PdfWorkerProcess*>(Qt::FindDirectChildrenOnly))
        worker->endNow();
    PdfWorkerProcess::resumeWaitingNow();
}

void PdfEngine::setClock(Clock* clock)
{
    _clock = clock;
}

Clock& PdfEngine::clock() const
{
    return _clock ? *_clock : Clock::system();
}

PdfWorkerProcess* PdfEngine::worker() const
{
    return _worker.data();
}

// Looks in order at the program set explicitly, an executable beside the host program, and the
// bundle directory from the environment. If none applies, the path beside the host is returned
// even though nothing executable was found there.
QString PdfEngine::workerProgram() const
{
    if (!_program.isEmpty())
        return _program;
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kWorkerName));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Test programs live outside the bundle; the build tells them where it is.
    const QString bundle = qEnvironmentVariable("QUORVEL_BUNDLE_DIR");
    if (!bundle.isEmpty())
        return QDir(bundle).filePath(QString::fromLatin1(kWorkerName));
    return beside;
}

QCoro::Task<PdfWorkerProcess*> PdfEngine::runningWorker(std::chrono::milliseconds bound)
{
    if (_worker && _worker->isAlive())
        co_return _worker.data();
    co_await initialize(bound);
    // The worker can end between its answer and this coroutine's resumption, so success of
    // initialize does not prove that one is still there.
    if (!_worker)
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker is not running."_s);
    co_return _worker.data();
}

QCoro::Task<> PdfEngine::initialize(std::chrono::milliseconds bound)
{
    if (_worker && _worker->isAlive())
        co_return;
    if (_closed)
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The application is ending."_s);
    {
        auto* worker = new PdfWorkerProcess(workerProgram(), _testCommands, clock(), this);
        // The handler is given the worker that ended, because by then _worker may already point to
        // its successor.
        connect(worker, &PdfWorkerProcess::gone, this, [this, worker] { _workerGone(worker); });
        if (!worker->start()) {
            worker->deleteLater();
            throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker could not be started."_s);
        }
        _worker = worker;
        // Emitted once the process has started but before it has answered; the ping below is the
        // first proof that it responds.
        Q_EMIT workerStarted();
    }
    co_await ping(bound);
}

QCoro::Task<> PdfEngine::ping(std::chrono::milliseconds bound)
{
    if (!_worker || !_worker->isAlive())
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker is not running."_s);
    co_await _worker->call(pdfwire::Op::Ping, {}, bound);
}

QCoro::Task<> PdfEngine::shutdownWorker(std::chrono::milliseconds bound)
{
    // The pointer is cleared before the wait, so a call made meanwhile starts a new worker instead
    // of using the one that is stopping.
    QPointer<PdfWorkerProcess> worker = std::exchange(_worker, nullptr);
    if (worker)
        co_await worker->stop(bound);
}

void PdfEngine::_workerGone(PdfWorkerProcess* worker)
{
    // Clears the pointer only for the current worker; a late signal from a replaced one must not
    // drop its successor.
    if (_worker == worker)
        _worker = nullptr;
    // Deletion is deferred because the worker is still emitting the signal that led here.
    worker->deleteLater();
}

QCoro::Task<std::pair<quint32, QList<QSizeF>>> PdfEngine::openIn(PdfWorkerProcess* worker, QByteArray bytes,
                                                                 std::chrono::milliseconds bound,
                                                                 bool disposeLate)
{
    // With disposeLate, this handler deals with an Open reply that arrives after the caller has
    // given up: nobody will ever hold that document id, so the worker would keep the document
    // open. It closes the id in the worker that sent the reply, which need not be the current one.
    PdfWorkerProcess::LateHandler late;
    if (disposeLate) {
        late = [](PdfWorkerProcess& lateWorker, const PdfWorkerProcess::Reply& reply) {
            if (reply.status != pdfwire::Status::Ok)
                return;
            QDataStream in(reply.payload);
            in.setVersion(pdfwire::kStreamVersion);
            quint32 docId = 0;
            in >> docId;
            QByteArray closeArgs;
            QDataStream(&closeArgs, QIODevice::WriteOnly) << docId;
            lateWorker.post(pdfwire::Op::Close, closeArgs);
        };
    }
    // The request payload is the PDF bytes as they are, with no stream header. An Ok reply holds
    // the document id followed by the page sizes, and must be read in that order.
    const PdfWorkerProcess::Reply reply = co_await worker->call(pdfwire::Op::Open, bytes, bound, late);
    checkedStatus(reply);
    QDataStream in(reply.payload);
    in.setVersion(pdfwire::kStreamVersion);
    quint32 docId = 0;
    QList<QSizeF> sizes;
    in >> docId >> sizes;
    co_return std::pair{docId, sizes};
}

QCoro::Task<std::shared_ptr<PdfDocument>> PdfEngine::open(QByteArray bytes, QString sourceName,
                                                          std::chrono::milliseconds bound)
{
    // The bytes must fit into one frame with 64 bytes to spare; a document of exactly the maximum
    // less 64 is still accepted.
    if (bytes.size() > qsizetype(pdfwire::kMaxFrameBytes) - 64)
        throw PdfEngineException(PdfFailureKind::Damaged, u"The document is too large to open."_s);
    if (!_worker || !_worker->isAlive())
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker is not running."_s);
    // A local copy, since _worker may name another worker after the wait, while the returned id
    // has meaning only in the worker that issued it.
    QPointer<PdfWorkerProcess> worker = _worker;
    const auto [docId, sizes] = co_await openIn(worker, bytes, bound, true);
    if (!worker) {
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker ended."_s);
    }
    // PdfWorkers is a private base, so the conversion has to be made here; std::make_shared has no
    // access to it.
    co_return std::make_shared<PdfDocument>(static_cast<PdfWorkers&>(*this), bytes, sourceName, sizes, worker,
                                            docId);
}

QCoro::Task<> PdfEngine::_testCommand(int op, QByteArray args)
{
    // Starting the worker and running the command each get their own 5-second bound, so together
    // the two waits can take about 10 seconds.
    PdfWorkerProcess* worker = co_await runningWorker(kTestCommandWait);
    const PdfWorkerProcess::Reply reply = co_await worker->call(pdfwire::Op(op), args, kTestCommandWait);
    checkedStatus(reply);
}

QCoro::Task<int> PdfEngine::heldDocumentCount()
{
    PdfWorkerProcess* worker = co_await runningWorker(kTestCommandWait);
    const PdfWorkerProcess::Reply reply = co_await worker->call(pdfwire::Op::HeldCount, {}, kTestCommandWait);
    checkedStatus(reply);
    qint32 count = -1;
    QDataStream(reply.payload) >> count;
    co_return count;
}

QCoro::Task<> PdfEngine::stallNextOpen(std::chrono::milliseconds duration)
{
    QByteArray args;
    // The duration travels as a 32-bit count of milliseconds, so 2 seconds is sent as 2000.
    QDataStream(&args, QIODevice::WriteOnly) << qint32(duration.count());
    co_await _testCommand(int(pdfwire::Op::StallNextOpen), args);
}

QCoro::Task<> PdfEngine::crashNextRender()
{
    co_await _testCommand(int(pdfwire::Op::CrashNextRender), {});
}

QCoro::Task<> PdfEngine::loseWorkerMemory()
{
    co_await _testCommand(int(pdfwire::Op::LoseMemory), {});
}

} // namespace quorvel
