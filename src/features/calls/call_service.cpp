#include "features/calls/call_service.h"

#include "core/diag/diag.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<> CallService::ensureConnected()
{
    co_return;
}

void CallService::disconnect()
{
}

bool CallService::connected() const
{
    return false;
}

QCoro::Task<std::optional<QJsonObject>> CallService::startCall(QString threadId, bool video)
{
    Q_UNUSED(threadId);
    Q_UNUSED(video);
    diag(QString::fromLatin1(kDiagTag), u"start.not-connected"_s, u"hub is down"_s);
    co_return std::nullopt;
}

QCoro::Task<> CallService::accept(QString callId)
{
    Q_UNUSED(callId);
    diag(QString::fromLatin1(kDiagTag), u"Accept.no-conn"_s, u"hub is down"_s);
    co_return;
}

QCoro::Task<> CallService::decline(QString callId)
{
    Q_UNUSED(callId);
    diag(QString::fromLatin1(kDiagTag), u"Decline.no-conn"_s, u"hub is down"_s);
    co_return;
}

} // namespace quorvel
