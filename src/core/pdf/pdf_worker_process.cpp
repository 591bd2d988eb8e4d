#include "core/pdf/pdf_worker_process.h"

#include "core/pdf/pdf_shared_boxes.h"
#include "core/util/address_sanitizer.h"
#include "core/util/clock.h"

#include <QLocalSocket>
#include <QPointer>
#include <QProcess>

#include <coroutine>
#include <deque>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

// Calls that make the worker read a document's pages: one that was running when the worker ended by
// itself is the document's doing.
bool readsDocument(pdfwire::Op op)
{
    return op == pdfwire::Op::Render || op == pdfwire::Op::Links || op == pdfwire::Op::Search;
}

// Coroutines whose wait has ended, oldest first. Each goes on at a turn of the event loop of its own,
// never inside the handler that ended its wait (the socket's read handler, a process's end), so that
// what it does next cannot disturb that handler. The queue, not the posted turn, holds them: when the
// application ends before their turn comes, resumeWaitingNow() still lets them go on.
std::deque<std::coroutine_handle<>>& waitingToResume()
{
    static std::deque<std::coroutine_handle<>> waiting;
    return waiting;
}

void resumeOldest()
{
    std::deque<std::coroutine_handle<>>& waiting = waitingToResume();
    if (waiting.empty())
        return;
    const std::coroutine_handle<> next = waiting.front();
    waiting.pop_front();
    next.resume();
}

void resumeSoon(std::coroutine_handle<> waiter)
{
    waitingToResume().push_back(waiter);
    QMetaObject::invokeMethod(
        qApp, [] { resumeOldest(); }, Qt::QueuedConnection);
}

void reportWorkerFault(int exitCode)
{
#if defined(QUORVEL_ADDRESS_SANITIZER)
    // A checked build runs under tests only: the run that hid the worker's report must fail.
    qFatal("quorvel-pdf-worker ended with exit code %d after reporting a fault (its report is above)",
           exitCode);
#else
    qCritical("quorvel-pdf-worker ended with exit code %d", exitCode);
#endif
}

// How long a worker that is let go at the application's end may take to end by itself (a checked
// build's worker runs its leak check then), and how long a killed one is waited for.
constexpr int kEndByItselfMs = 10'000;
constexpr int kKilledEndMs = 2'000;

} // namespace

// A call waiting for its answer.
class PdfWorkerProcess::PendingCall {
public:
    void finish(Reply reply)
    {
        if (_done)
            return;
        _done = true;
        _reply = std::move(reply);
        _resume();
    }

    void fail(PdfFailureKind kind, const QString& message)
    {
        if (_done)
            return;
        _done = true;
        _failure = std::make_unique<PdfEngineException>(kind, message);
        _resume();
    }

    bool done() const { return _done; }

    struct Awaiter {
        PendingCall* call;
        bool await_ready() const noexcept { return call->_done; }
        void await_suspend(std::coroutine_handle<> waiter) { call->_waiter = waiter; }
        Reply await_resume()
        {
            if (call->_failure)
                throw *call->_failure;
            return call->_reply;
        }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

    LateHandler late;
    QPointer<ClockTimer> timer;
    pdfwire::Op op = pdfwire::Op::Ping;

private:
    void _resume()
    {
        if (timer)
            timer->deleteLater();
        if (std::coroutine_handle<> waiter = std::exchange(_waiter, nullptr))
            resumeSoon(waiter);
    }

    bool _done = false;
    Reply _reply;
    std::unique_ptr<PdfEngineException> _failure;
    std::coroutine_handle<> _waiter;
};

PdfWorkerProcess::PdfWorkerProcess(const QString& program, bool testCommands, Clock& clock, QObject* parent)
    : QObject(parent)
    , _program(program)
    , _testCommands(testCommands)
    , _clock(clock)
    , _process(new QProcess(this))
{
    _process->setStandardOutputFile(QProcess::nullDevice());
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(_process, &QProcess::finished, this, &PdfWorkerProcess::_finished);
    connect(_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            _ended();
    });
}

PdfWorkerProcess::~PdfWorkerProcess()
{
    if (_documents >= 0)
        ::close(_documents);
    disconnect(_process, nullptr, this, nullptr);
    if (_socket)
        disconnect(_socket, nullptr, this, nullptr);
    if (_process->state() != QProcess::NotRunning) {
        _process->kill();
        _process->waitForFinished(1000);
    }
    for (const std::shared_ptr<PendingCall>& call : std::as_const(_pending))
        call->fail(PdfFailureKind::WorkerGone, u"The PDF worker was shut down."_s);
    _endWaitsDone();
}

bool PdfWorkerProcess::start()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    int documentFds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, documentFds) != 0)
        documentFds[0] = documentFds[1] = -1;
    // The worker finds its end of the pair as descriptor 3, the shared boxes as descriptor 4 and the
    // documents' channel as descriptor 5.
    const int child = fds[1];
    _boxes = PdfSharedBoxes::create();
    const int boxes = _boxes ? _boxes->fd() : -1;
    const int documents = documentFds[1];
    _process->setChildProcessModifier([child, boxes, documents] {
        // Out of the way of the descriptors the worker expects first.
        const int socketAt = ::fcntl(child, F_DUPFD_CLOEXEC, 6);
        const int boxesAt = boxes >= 0 ? ::fcntl(boxes, F_DUPFD_CLOEXEC, 6) : -1;
        const int documentsAt = documents >= 0 ? ::fcntl(documents, F_DUPFD_CLOEXEC, 6) : -1;
        ::dup2(socketAt, 3);
        if (boxesAt >= 0)
            ::dup2(boxesAt, 4);
        if (documentsAt >= 0)
            ::dup2(documentsAt, 5);
    });
    QStringList arguments{u"--fd"_s, u"3"_s};
    if (_boxes)
        arguments << u"--boxes-fd"_s << u"4"_s;
    if (documents >= 0)
        arguments << u"--documents-fd"_s << u"5"_s;
    if (_testCommands)
        arguments << u"--test-commands"_s;
    _process->start(_program, arguments);
    ::close(child);
    if (documents >= 0)
        ::close(documents);
    _documents = documentFds[0];
    if (_process->state() == QProcess::NotRunning) {
        ::close(fds[0]);
        return false;
    }
    _socket = new QLocalSocket(this);
    if (!_socket->setSocketDescriptor(fds[0])) {
        ::close(fds[0]);
        _process->kill();
        return false;
    }
    connect(_socket, &QLocalSocket::readyRead, this, &PdfWorkerProcess::_readAnswers);
    connect(_socket, &QLocalSocket::disconnected, this, &PdfWorkerProcess::_ended);
    _alive = true;
    return true;
}

quint64 PdfWorkerProcess::_send(pdfwire::Op op, const QByteArray& args)
{
    const quint64 id = _nextId++;
    // A document of some size goes as memory of its own, which the worker reads in place.
    if (op == pdfwire::Op::Open && _alive && args.size() >= PdfSharedBoxes::kSmallest &&
        pdfdocmemory::send(_documents, args)) {
        QByteArray length;
        QDataStream(&length, QIODevice::WriteOnly) << quint64(args.size());
        return _sendFrame(id, pdfwire::Op::OpenMapped, length);
    }
    return _sendFrame(id, op, args);
}

quint64 PdfWorkerProcess::_sendFrame(quint64 id, pdfwire::Op op, const QByteArray& args)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(pdfwire::kStreamVersion);
        out << id << quint8(op);
    }
    // A large request goes through the shared box when it is free; this thread never waits for it.
    const bool boxed = _alive && _boxes && _boxes->put(PdfSharedBoxes::Box::Requests, args, 0ms);
    {
        QDataStream out(&body, QIODevice::Append);
        out.setVersion(pdfwire::kStreamVersion);
        out << quint32(boxed ? args.size() : 0);
    }
    if (!boxed)
        body += args;
    if (_alive) {
        _socket->write(pdfwire::frame(body));
        // Out now rather than on the event loop's next turn: the worker can start at once.
        _socket->flush();
    }
    return id;
}

void PdfWorkerProcess::post(pdfwire::Op op, const QByteArray& args)
{
    _send(op, args);
}

QCoro::Task<PdfWorkerProcess::Reply> PdfWorkerProcess::call(pdfwire::Op op, QByteArray args,
                                                            std::chrono::milliseconds bound, LateHandler late)
{
    if (!_alive)
        throw PdfEngineException(PdfFailureKind::WorkerGone, u"The PDF worker is not running."_s);
    auto pending = std::make_shared<PendingCall>();
    pending->late = std::move(late);
    pending->op = op;
    const quint64 id = _send(op, args);
    _pending.insert(id, pending);
    ClockTimer* timer = _clock.createTimer(this);
    timer->setSingleShot(true);
    pending->timer = timer;
    connect(timer, &ClockTimer::timeout, this, [pending, bound] {
        pending->fail(PdfFailureKind::TimedOut,
                      u"The PDF worker did not answer within %1 ms."_s.arg(qint64(bound.count())));
    });
    timer->start(bound);
    co_return co_await *pending;
}

void PdfWorkerProcess::_readAnswers()
{
    _incoming += _socket->readAll();
    QByteArray body;
    bool tooLarge = false;
    while (pdfwire::takeFrame(_incoming, &body, &tooLarge)) {
        quint64 id = 0;
        quint8 status = 0;
        Reply reply;
        quint8 carrier = 0;
        quint32 length = 0;
        qsizetype headerEnd = 0;
        {
            QDataStream in(body);
            in.setVersion(pdfwire::kStreamVersion);
            in >> id >> status >> reply.message >> carrier >> length;
            headerEnd = in.device()->pos();
        }
        reply.status = pdfwire::Status(status);
        if (carrier == quint8(pdfwire::Carrier::AnswerBox)) {
            // Taken out even when nobody waits for it any more, so that the box is free again.
            std::optional<QByteArray> payload =
                _boxes ? _boxes->take(PdfSharedBoxes::Box::Answers, length) : std::nullopt;
            if (!payload) {
                kill();
                return;
            }
            reply.payload = std::move(*payload);
        } else if (carrier == quint8(pdfwire::Carrier::OwnMemory)) {
            // Read where it lies, never copied; received even when nobody waits for it any more, so
            // that the next such answer finds its own memory next on the channel.
            std::optional<pdfdocmemory::Mapped> mapped =
                length <= pdfwire::kMaxFrameBytes ? pdfdocmemory::receive(_documents, length) : std::nullopt;
            if (!mapped) {
                kill();
                return;
            }
            reply.payload = std::move(mapped->bytes);
            reply.memory = std::move(mapped->memory);
        } else if (carrier != quint8(pdfwire::Carrier::Frame)) {
            kill();
            return;
        } else {
            // The rest of the body, without copying it (a page image may be tens of megabytes).
            body.remove(0, std::min(body.size(), pdfwire::payloadStart(headerEnd)));
            reply.payload = std::move(body);
        }
        const std::shared_ptr<PendingCall> pending = _pending.take(id);
        if (!pending)
            continue;
        if (pending->done()) {
            if (pending->late)
                pending->late(*this, reply);
        } else {
            pending->finish(std::move(reply));
        }
    }
    if (tooLarge)
        kill();
}

QCoro::Task<> PdfWorkerProcess::stop(std::chrono::milliseconds bound)
{
    if (_process->state() == QProcess::NotRunning) {
        _ended();
        co_return;
    }
    _stopping = true;
    QPointer<PdfWorkerProcess> self(this);
    _process->terminate();
    auto ended = std::make_shared<PendingCall>();
    _endWaits.append(ended);
    ClockTimer* timer = _clock.createTimer(this);
    timer->setSingleShot(true);
    ended->timer = timer;
    connect(timer, &ClockTimer::timeout, this,
            [ended] { ended->fail(PdfFailureKind::TimedOut, u"The PDF worker did not end."_s); });
    timer->start(bound);
    try {
        co_await *ended;
    } catch (const PdfEngineException&) {
        if (self)
            self->kill();
    }
}

void PdfWorkerProcess::endNow()
{
    if (_process->state() != QProcess::NotRunning) {
        // An idle worker ends by itself once its connection closes, and runs its own checks on the way
        // out; a busy one may be stuck in the PDF engine and is killed.
        const bool idle = _pending.isEmpty() && !_stopping;
        if (idle && _socket)
            _socket->abort();
        if (!idle || !_process->waitForFinished(kEndByItselfMs)) {
            _stopping = true;
            _process->kill();
            _process->waitForFinished(kKilledEndMs);
        }
    }
    _ended();
    _endWaitsDone();
}

qint64 PdfWorkerProcess::processId() const
{
    return _process->processId();
}

void PdfWorkerProcess::resumeWaitingNow()
{
    while (!waitingToResume().empty())
        resumeOldest();
}

void PdfWorkerProcess::_finished(int exitCode, QProcess::ExitStatus status)
{
    // The worker ends with 0 when its connection closes. A worker that ends on its own with another
    // code had a fault its own checks caught (a checked build's sanitizer report, which ends it with a
    // code of its own): that must not pass unseen as an ordinary end.
    if (status == QProcess::NormalExit && exitCode != 0)
        reportWorkerFault(exitCode);
    _ended();
    _endWaitsDone();
}

void PdfWorkerProcess::_endWaitsDone()
{
    for (const std::shared_ptr<PendingCall>& wait : std::exchange(_endWaits, {}))
        wait->finish({});
}

void PdfWorkerProcess::kill()
{
    _stopping = true;
    if (_process->state() != QProcess::NotRunning)
        _process->kill();
    else
        _ended();
}

void PdfWorkerProcess::_ended()
{
    if (_goneSignalled)
        return;
    _goneSignalled = true;
    _alive = false;
    if (_socket)
        _socket->abort();
    const auto pending = std::exchange(_pending, {});
    // The worker answers in order: the oldest call is the one it was working on.
    const quint64 running = pending.isEmpty() ? 0 : *std::min_element(pending.keyBegin(), pending.keyEnd());
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const std::shared_ptr<PendingCall>& call = it.value();
        // A worker that ends by itself while opening or reading a document was brought down by that
        // document (a decompression bomb reaching the address-space limit, a PDFium crash). Calls queued
        // behind it only lost their worker.
        if (call->op == pdfwire::Op::Open && !_stopping)
            call->fail(PdfFailureKind::Damaged, u"The PDF worker ended while opening the document."_s);
        else if (it.key() == running && !_stopping && readsDocument(call->op))
            call->fail(PdfFailureKind::Damaged, u"The PDF worker ended while reading the document."_s);
        else
            call->fail(PdfFailureKind::WorkerGone, u"The PDF worker ended."_s);
    }
    Q_EMIT gone();
}

} // namespace quorvel
