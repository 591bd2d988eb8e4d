#include "core/pdf/pdf_open.h"

#include "core/diag/diag.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_failure.h"
#include "core/pdf/pdf_worker_process.h"
#include "core/util/clock.h"

#include <QPointer>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"pdf"_s;

// The engine's failure kind of `error`, or nothing for any other exception.
std::optional<PdfFailureKind> failureKind(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PdfEngineException& e) {
        return e.kind();
    } catch (...) {
    }
    return std::nullopt;
}

QString typeName(std::exception_ptr error)
{
    const std::optional<PdfFailureKind> kind = failureKind(error);
    return kind ? pdfFailureKindName(*kind) : u"Exception"_s;
}

// A failure the running worker answered with (not a PDF, damaged, a password needed): the worker is
// sound, and replacing it would only cost the next document a cold start. A worker that hung or ended
// is what a reset is for (one that ended while opening is replaced by the next initialisation anyway).
bool answeredByWorker(std::exception_ptr error)
{
    const std::optional<PdfFailureKind> kind = failureKind(error);
    return kind && *kind != PdfFailureKind::TimedOut && *kind != PdfFailureKind::WorkerGone;
}

qint64 sinceMs(const Clock& clock, std::chrono::milliseconds start)
{
    return qint64((clock.elapsed() - start).count());
}

// One attempt: initialise, then open within `openWait`. A time-out names the open step and its wait.
QCoro::Task<std::shared_ptr<PdfDocument>> attempt(const QByteArray& bytes, const QString& sourceName,
                                                  std::chrono::milliseconds openWait)
{
    PdfEngine& engine = PdfEngine::instance();
    co_await engine.initialize(PdfOpenWaits::current().init);
    try {
        co_return co_await engine.open(bytes, sourceName, openWait);
    } catch (const PdfEngineException& e) {
        if (e.kind() != PdfFailureKind::TimedOut)
            throw;
    }
    throw PdfEngineException(PdfFailureKind::TimedOut,
                             u"open timed out after %1 s"_s.arg(double(openWait.count()) / 1000.0));
}

QCoro::Task<> probe()
{
    PdfEngine& engine = PdfEngine::instance();
    co_await engine.initialize(PdfOpenWaits::current().init);
    co_await engine.ping(PdfOpenWaits::current().probe);
}

} // namespace

PdfOpenWaits& PdfOpenWaits::current()
{
    static PdfOpenWaits waits;
    return waits;
}

QString pdfHead(const QByteArray& bytes)
{
    if (bytes.size() < 5)
        return u"<%1b>"_s.arg(bytes.size());
    return QString::fromLatin1(bytes.left(5));
}

QCoro::Task<> _ensureCacheDir()
{
    co_return;
}

QCoro::Task<std::shared_ptr<PdfDocument>> openPdfResilient(QByteArray bytes, QString head, QString sourceName)
{
    co_await _ensureCacheDir();
    const Clock& clock = PdfEngine::instance().clock();
    const std::chrono::milliseconds start = clock.elapsed();
    diag(kTag, u"open.start"_s, u"%1b head=\"%2\""_s.arg(bytes.size()).arg(head));

    std::exception_ptr failure;
    try {
        std::shared_ptr<PdfDocument> doc = co_await attempt(bytes, sourceName, PdfOpenWaits::current().open);
        diag(kTag, u"open.ok"_s, u"%1ms pages=%2"_s.arg(sinceMs(clock, start)).arg(doc->pageCount()));
        co_return doc;
    } catch (...) {
        failure = std::current_exception();
    }
    diag(kTag, u"open.stuck"_s, u"%1ms %2 — reset+retry"_s.arg(sinceMs(clock, start)).arg(typeName(failure)));
    if (!answeredByWorker(failure))
        co_await resetPdfWorker();

    try {
        std::shared_ptr<PdfDocument> doc =
            co_await attempt(bytes, sourceName, PdfOpenWaits::current().retryOpen);
        diag(kTag, u"open.recovered"_s, u"%1ms pages=%2"_s.arg(sinceMs(clock, start)).arg(doc->pageCount()));
        co_return doc;
    } catch (...) {
        failure = std::current_exception();
    }
    diag(kTag, u"open.fail"_s,
         u"%1ms %2 (%3b head=\"%4\")"_s.arg(sinceMs(clock, start))
             .arg(typeName(failure))
             .arg(bytes.size())
             .arg(head));
    co_return std::shared_ptr<PdfDocument>();
}

QCoro::Task<> resetPdfWorker()
{
    try {
        co_await PdfEngine::instance().shutdownWorker(PdfOpenWaits::current().reset);
    } catch (...) {
        // A reset that fails or hangs is abandoned: the next initialisation starts a fresh worker.
    }
}

QCoro::Task<> ensureHealthyPdfWorker()
{
    co_await _ensureCacheDir();
    std::exception_ptr failure;
    try {
        co_await probe();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    diag(kTag, u"worker.stuck"_s, u"liveness probe failed (%1) — reset"_s.arg(typeName(failure)));
    co_await resetPdfWorker();
    try {
        co_await probe();
        diag(kTag, u"worker.recovered"_s, u"reset succeeded"_s);
    } catch (...) {
        // The opening that follows has its own reset and retry.
    }
}

} // namespace quorvel
