#pragma once

#include "core/pdf/pdf_link.h"
#include "core/pdf/pdf_search_hit.h"
#include "core/pdf/pdf_worker_process.h"
#include "core/pdf/pdf_workers.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSizeF>

#include <chrono>
#include <functional>

namespace quorvel {

// An open PDF: its page sizes, known at once, and calls that run in the engine's worker (PdfEngine
// opens it and is its PdfWorkers). The document
// keeps its bytes, so after the worker has been replaced (a reset for another view, a crash) the next
// call opens it again in the new worker. Owned by whoever opened it; dispose() (or destruction)
// releases it in the worker. Used on the UI thread.
class PdfDocument {
public:
    // Bounds of the calls a document makes (opening has the bounds of its caller).
    static constexpr std::chrono::milliseconds kRenderWait{20'000};
    static constexpr std::chrono::milliseconds kLinksWait{20'000};
    static constexpr std::chrono::milliseconds kSearchWait{30'000};
    static constexpr std::chrono::milliseconds kReopenWait{20'000};

    PdfDocument(PdfWorkers& engine, QByteArray bytes, QString sourceName, QList<QSizeF> pageSizes,
                PdfWorkerProcess* worker, quint32 remoteId);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const { return int(_pageSizes.size()); }
    // In points, as the page is shown (its crop box, turned by its rotation). Pages count from 0.
    QSizeF pageSize(int page) const { return _pageSizes.value(page); }
    QString sourceName() const { return _sourceName; }
    const QByteArray& bytes() const { return _bytes; }

    // The part `clip` of page `page` drawn at `pageImageSize` pixels for the whole page (the whole page
    // when `clip` is empty), on white. A tile beyond the worker's pixel cap comes back smaller; the
    // caller scales it. Throws PdfEngineException.
    QCoro::Task<QImage> render(int page, QSize pageImageSize, QRect clip = {});
    // The page's link annotations (see PdfLink). Throws PdfEngineException.
    QCoro::Task<QList<PdfLink>> links(int page);
    // Every match of `text` on every page, ignoring case. Throws PdfEngineException.
    QCoro::Task<QList<PdfSearchHit>> search(QString text);

    // Releases the document in the worker; later calls fail.
    void dispose();
    bool isDisposed() const { return _disposed; }

private:
    // The worker and the worker's id of this document, opening it again where needed.
    QCoro::Task<std::pair<PdfWorkerProcess*, quint32>> _ensureOpen();
    // Runs one request for this document; `args` writes its arguments for the worker's document id.
    QCoro::Task<PdfWorkerProcess::Reply> _call(int op, std::function<QByteArray(quint32)> args,
                                               std::chrono::milliseconds bound);

    PdfWorkers& _engine;
    QByteArray _bytes;
    QString _sourceName;
    QList<QSizeF> _pageSizes;
    QPointer<PdfWorkerProcess> _worker;
    quint32 _remoteId = 0;
    bool _disposed = false;
};

} // namespace quorvel
