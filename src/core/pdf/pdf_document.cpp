/*
 * Turns requests for a page or a search into calls to a worker process, and the replies into
 * images, links and hits. Requests go through _call, which gets a live worker and this document's
 * id in it from _ensureOpen, sends the arguments and checks the status. The worker and the id
 * belong together and change together on a reopen, so both are fetched anew for each request.
 * State may change at every co_await, which is why _ensureOpen tests it again after waiting.
 */
#include "core/pdf/pdf_document.h"

#include "core/pdf/pdf_failure.h"
#include "core/pdf/pdf_wire.h"
#include "core/pdf/pdf_worker_process.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The fold writes the values in the order given with nothing between them, so their order and
// integer widths are part of the wire format; callers cast an int page to qint32 for that reason.
template <class... Args> QByteArray arguments(const Args&... values)
{
    QByteArray args;
    QDataStream out(&args, QIODevice::WriteOnly);
    out.setVersion(pdfwire::kStreamVersion);
    (out << ... << values);
    return args;
}

// Every status other than Ok becomes Damaged here, without the finer kinds that the engine's
// checkedStatus tells apart when opening.
void requireOk(const PdfWorkerProcess::Reply& reply)
{
    if (reply.status != pdfwire::Status::Ok)
        throw PdfEngineException(PdfFailureKind::Damaged, reply.message);
}

} // namespace

PdfDocument::PdfDocument(PdfWorkers& engine, QByteArray bytes, QString sourceName, QList<QSizeF> pageSizes,
                         PdfWorkerProcess* worker, quint32 remoteId)
    : _engine(engine)
    , _bytes(std::move(bytes))
    , _sourceName(std::move(sourceName))
    , _pageSizes(std::move(pageSizes))
    , _worker(worker)
    , _remoteId(remoteId)
{
}

PdfDocument::~PdfDocument()
{
    dispose();
}

void PdfDocument::dispose()
{
    if (_disposed)
        return;
    // Set before anything else, so that a reopening suspended in _ensureOpen finds it on resuming
    // and closes the copy it has just opened.
    _disposed = true;
    if (_worker && _worker->isAlive())
        _worker->post(pdfwire::Op::Close, arguments(_remoteId));
    _worker = nullptr;
}

QCoro::Task<std::pair<PdfWorkerProcess*, quint32>> PdfDocument::_ensureOpen()
{
    if (_disposed)
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The document was disposed."_s);
    // Being alive is not enough: PdfEngine::shutdownWorker drops its pointer first, and the old
    // worker may still be alive while it stops.
    if (_worker && _worker->isAlive() && _engine.worker() == _worker)
        co_return std::pair{_worker.data(), _remoteId};
    // The worker this document lived in has gone: open it again in the current one.
    QPointer<PdfWorkerProcess> worker = co_await _engine.runningWorker(kReopenWait);
    const auto [docId, sizes] = co_await _engine.openIn(worker, _bytes, kReopenWait, true);
    Q_UNUSED(sizes);
    if (!worker)
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker ended."_s);
    // Example: two calls find the worker gone and both reopen, getting ids 4 and 5. The first
    // stores 4; the second then finds _worker already set to this worker, closes 5 and goes on
    // with 4.
    if (_disposed || _worker == worker) {
        // Disposed meanwhile, or another call of this document reopened it first.
        worker->post(pdfwire::Op::Close, arguments(docId));
        if (_disposed)
            throw PdfEngineException(PdfFailureKind::WorkerGone, u"The document was disposed."_s);
        co_return std::pair{_worker.data(), _remoteId};
    }
    _worker = worker;
    _remoteId = docId;
    co_return std::pair{worker.data(), docId};
}

QCoro::Task<PdfWorkerProcess::Reply> PdfDocument::_call(int op, std::function<QByteArray(quint32)> args,
                                                        std::chrono::milliseconds bound)
{
    // The arguments are built only after this wait, because a reopened document has a new id.
    const auto [worker, docId] = co_await _ensureOpen();
    // The worker may be deleted while the call waits, so the catch block tests this pointer before
    // it kills.
    QPointer<PdfWorkerProcess> guard(worker);
    PdfWorkerProcess::Reply reply;
    try {
        reply = co_await worker->call(pdfwire::Op(op), args(docId), bound);
    } catch (const PdfEngineException& e) {
        // A worker that does not answer within the bound is stuck inside PDFium: end it, so that the
        // next call gets a fresh one instead of waiting behind the stuck request.
        if (e.kind() == PdfFailureKind::TimedOut && guard)
            guard->kill();
        throw;
    }
    requireOk(reply);
    co_return reply;
}

QCoro::Task<QImage> PdfDocument::render(int page, QSize pageImageSize, QRect clip)
{
    const PdfWorkerProcess::Reply reply = co_await _call(
        int(pdfwire::Op::Render),
        [&](quint32 docId) { return arguments(docId, qint32(page), pageImageSize, clip); }, kRenderWait);
    co_return pdfwire::readImage(reply.payload, reply.memory);
}

QCoro::Task<QList<PdfLink>> PdfDocument::links(int page)
{
    const PdfWorkerProcess::Reply reply = co_await _call(
        int(pdfwire::Op::Links), [&](quint32 docId) { return arguments(docId, qint32(page)); }, kLinksWait);
    QDataStream in(reply.payload);
    in.setVersion(pdfwire::kStreamVersion);
    QList<PdfLink> links;
    in >> links;
    co_return links;
}

QCoro::Task<QList<PdfSearchHit>> PdfDocument::search(QString text)
{
    const PdfWorkerProcess::Reply reply = co_await _call(
        int(pdfwire::Op::Search), [&](quint32 docId) { return arguments(docId, text); }, kSearchWait);
    QDataStream in(reply.payload);
    in.setVersion(pdfwire::kStreamVersion);
    QList<PdfSearchHit> hits;
    in >> hits;
    co_return hits;
}

} // namespace quorvel
