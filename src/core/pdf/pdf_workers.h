#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSizeF>

#include <chrono>
#include <utility>

namespace quorvel {

class PdfWorkerProcess;

// What an open document asks of the engine that opened it: the worker that runs now, and a new home
// for the document after the worker it lived in has gone.
class PdfWorkers {
public:
    // The running worker, or null.
    virtual PdfWorkerProcess* worker() const = 0;
    // The worker to run a document's call in, started when none runs.
    virtual QCoro::Task<PdfWorkerProcess*> runningWorker(std::chrono::milliseconds bound) = 0;
    // Opens `bytes` in `worker` and gives back the worker's document id and the page sizes. With
    // `disposeLate` a document that opens after the wait has given up is disposed as it arrives.
    virtual QCoro::Task<std::pair<quint32, QList<QSizeF>>>
    openIn(PdfWorkerProcess* worker, QByteArray bytes, std::chrono::milliseconds bound, bool disposeLate) = 0;

protected:
    ~PdfWorkers() = default;
};

} // namespace quorvel
