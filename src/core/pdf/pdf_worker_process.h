#pragma once

#include "core/pdf/pdf_failure.h"
#include "core/pdf/pdf_wire.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QProcess>

#include <chrono>
#include <functional>
#include <memory>

class QLocalSocket;

namespace quorvel {

class Clock;
class PdfSharedBoxes;

// One running PDF worker: the helper process and the socket pair that joins it to this client. Calls
// are answered in order by the worker; each call waits at most its bound. Runs on the UI thread.
class PdfWorkerProcess : public QObject {
    Q_OBJECT
public:
    struct Reply {
        pdfwire::Status status = pdfwire::Status::Ok;
        QString message;
        QByteArray payload; // the answer's body after its status and message
        // What `payload` lies in when it came as memory of its own: keep it for as long as it is read.
        std::shared_ptr<void> memory;
    };
    // Runs with an answer that arrives after its call gave up waiting.
    using LateHandler = std::function<void(PdfWorkerProcess&, const Reply&)>;

    PdfWorkerProcess(const QString& program, bool testCommands, Clock& clock, QObject* parent = nullptr);
    ~PdfWorkerProcess() override;

    // Starts the process; false when it cannot be started.
    bool start();
    bool isAlive() const { return _alive; }
    // Set when this client ended the worker on purpose (a reset), so its end is no document's fault.
    bool isStopping() const { return _stopping; }

    // Sends a request and waits for its answer. Throws PdfEngineException: TimedOut after `bound`,
    // WorkerGone when the worker ends first.
    QCoro::Task<Reply> call(pdfwire::Op op, QByteArray args, std::chrono::milliseconds bound,
                            LateHandler late = {});
    // Sends a request whose answer nobody waits for.
    void post(pdfwire::Op op, const QByteArray& args);

    // Asks the process to end (SIGTERM) and waits up to `bound` for it; kills it after that.
    QCoro::Task<> stop(std::chrono::milliseconds bound);
    // Ends the process at once.
    void kill();
    // Ends the process without the event loop, for the application's end: an idle worker is let go and
    // ends by itself, a busy one is killed; waits (bounded) until it has ended and fails the calls still
    // waiting.
    void endNow();
    // The worker's process id (0 once it has ended).
    qint64 processId() const;

    // Lets every coroutine whose wait on a worker has ended go on now rather than at a later turn of the
    // event loop: for the application's end, when no later turn comes.
    static void resumeWaitingNow();

Q_SIGNALS:
    // Once, when the process or its connection ends.
    void gone();

private:
    class PendingCall;

    quint64 _send(pdfwire::Op op, const QByteArray& args);
    quint64 _sendFrame(quint64 id, pdfwire::Op op, const QByteArray& args);
    void _readAnswers();
    void _finished(int exitCode, QProcess::ExitStatus status);
    void _ended();
    void _endWaitsDone();

    QString _program;
    bool _testCommands;
    Clock& _clock;
    QProcess* _process;
    QLocalSocket* _socket = nullptr;
    // Large requests and answers travel through these rather than the socket (null: all through it).
    std::unique_ptr<PdfSharedBoxes> _boxes;
    // The client's end of the socket pair over which documents' memory goes to the worker (-1: none).
    int _documents = -1;
    QByteArray _incoming;
    quint64 _nextId = 1;
    QHash<quint64, std::shared_ptr<PendingCall>> _pending;
    // Waits of stop() for the process to end.
    QList<std::shared_ptr<PendingCall>> _endWaits;
    bool _alive = false;
    bool _stopping = false;
    bool _goneSignalled = false;
};

} // namespace quorvel
