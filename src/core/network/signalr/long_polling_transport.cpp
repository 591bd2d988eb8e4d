/*
 * Moves hub records over plain HTTP requests. open makes the first poll and then starts _pollLoop,
 * which runs on its own and emits what each poll brings until the server ends the connection, a
 * poll fails or stop is called. send adds to a shared queue and waits, while a single _flush
 * empties that queue batch by batch and settles the waiting senders. Both loops hold a QPointer to
 * the transport, as it may be destroyed while they wait.
 */
#include "core/network/signalr/long_polling_transport.h"

#include "core/network/signalr/hub_exception.h"
#include "core/network/signalr/hub_http.h"
#include "core/network/signalr/hub_negotiation.h"
#include "core/util/clock.h"

#include <QPointer>

namespace quorvel {

// Polls and sends have an HTTP object each, so that stop can abort the held poll without cutting
// off a POST.
LongPollingTransport::LongPollingTransport(Clock& clock, std::chrono::milliseconds requestTimeout,
                                           QObject* parent)
    : HubTransport(parent)
    , _clock(clock)
    , _requestTimeout(requestTimeout)
    , _polls(new HubHttp(clock, this))
    , _sends(new HubHttp(clock, this))
{
}

LongPollingTransport::~LongPollingTransport()
{
    // Senders still in the queue would otherwise wait for ever; those of a batch in flight have
    // already left this list.
    for (const Deferred<void>& waiter : std::as_const(_outgoingWaiters))
        waiter.reject(
            HubException(QStringLiteral("Long polling was stopped."), HubException::Reason::Canceled));
}

QUrl LongPollingTransport::_pollUrl() const
{
    // The time stamp keeps caches between us and the server from answering a poll.
    return HubNegotiation::withQueryItem(_url, QStringLiteral("_"),
                                         QString::number(_clock.now().toMSecsSinceEpoch()));
}

QCoro::Task<> LongPollingTransport::open(QUrl url, QString accessToken)
{
    _url = url;
    _accessToken = accessToken;
    QPointer<LongPollingTransport> self(this);
    // The server answers the first poll at once: it is the connect step.
    const HubHttpResponse response =
        co_await _polls->request("GET", _pollUrl(), _accessToken, {}, _requestTimeout);
    // The transport may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self)
        throw HubException(QStringLiteral("Long polling was stopped."), HubException::Reason::Canceled);
    // Even the 204 that _pollLoop takes for a normal end is a failure while connecting.
    if (response.status != 200)
        throw HubException(QStringLiteral("Long polling failed to connect: HTTP %1.").arg(response.status));
    _running = true;
    // Stays set when polling ends by itself, so that a later stop still sends the DELETE.
    _opened = true;
    // Not awaited: open finishes while the loop goes on polling.
    _pollLoop();
}

QCoro::Task<> LongPollingTransport::_pollLoop()
{
    QPointer<LongPollingTransport> self(this);
    while (true) {
        HubHttpResponse response;
        std::exception_ptr failure;
        try {
            response = co_await _polls->request("GET", _pollUrl(), _accessToken, {}, kPollTimeout);
        } catch (...) {
            // Kept for later, so that the check for destruction or stop comes first for good and
            // failed polls alike.
            failure = std::current_exception();
        }
        // After stop the poll's outcome no longer matters, and lost is not emitted.
        if (!self || !_running)
            co_return;
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const HubException& e) {
                // A poll the server held too long is simply sent again.
                if (e.reason() == HubException::Reason::TimedOut)
                    continue;
            } catch (...) {
            }
            _end(hubErrorText(failure));
            co_return;
        }
        // With 204 the server ends the connection; the empty error marks a normal close.
        if (response.status == 204) {
            _end({});
            co_return;
        }
        if (response.status != 200) {
            _end(QStringLiteral("Long polling failed: HTTP %1.").arg(response.status));
            co_return;
        }
        // A 200 without a body brought no records, and the next poll follows at once.
        if (!response.body.isEmpty()) {
            Q_EMIT received(response.body);
            // A handler of received may have stopped or deleted the transport.
            if (!self || !_running)
                co_return;
        }
    }
}

void LongPollingTransport::_end(const QString& error)
{
    // Cleared before the signal, so that a send made from a handler of lost is refused.
    _running = false;
    Q_EMIT lost(error);
}

QCoro::Task<> LongPollingTransport::send(QByteArray records)
{
    if (!_running)
        throw HubException(QStringLiteral("Long polling is not connected."));
    Deferred<void> sent;
    _outgoing += records;
    _outgoingWaiters.append(sent);
    // While a POST is in flight the records just queue: if B and C arrive during the POST of A,
    // they leave together in the next one, B first.
    if (!_sending)
        _flush();
    co_await sent;
}

QCoro::Task<> LongPollingTransport::_flush()
{
    QPointer<LongPollingTransport> self(this);
    _sending = true;
    while (self && !_outgoing.isEmpty()) {
        // Bytes and waiters are taken in one step, so that each waiter hears about the very batch
        // that holds its records.
        const QByteArray batch = std::exchange(_outgoing, {});
        const QList<Deferred<void>> waiters = std::exchange(_outgoingWaiters, {});
        std::exception_ptr failure;
        try {
            const HubHttpResponse response =
                co_await _sends->request("POST", _url, _accessToken, batch, _requestTimeout);
            if (response.status != 200)
                throw HubException(QStringLiteral("Long polling send failed: HTTP %1.").arg(response.status));
        } catch (...) {
            failure = std::current_exception();
        }
        // All senders of a batch share its outcome. The list is local, so this works even when the
        // transport is gone; a failed batch is not sent again.
        for (const Deferred<void>& waiter : waiters) {
            if (failure)
                waiter.reject(failure);
            else
                waiter.resolve();
        }
    }
    if (self)
        _sending = false;
}

QCoro::Task<> LongPollingTransport::stop()
{
    // Set before the abort, so that _pollLoop, once resumed, sees a stop and not a lost
    // connection.
    _running = false;
    _polls->abortAll();
    // The DELETE goes out at most once per successful open, and not at all if open failed.
    if (!std::exchange(_opened, false))
        co_return;
    // Even when the server has ended the connection already: a 404 answer is as good as a 2xx.
    try {
        co_await _sends->request("DELETE", _url, _accessToken, {}, _requestTimeout);
    } catch (...) {
    }
}

} // namespace quorvel
