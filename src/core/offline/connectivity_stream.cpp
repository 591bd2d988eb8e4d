/*
 * Reduces the platform's transport lists to one yes-or-no value, remembered and sent out as a
 * signal. start waits for the first frame, then the first check yields its answer and only
 * afterwards subscribes to changes. Connect to transportChanged before calling start, because
 * earlier values are not repeated.
 */
#include "core/offline/connectivity_stream.h"

#include "core/platform/after_first_frame.h"

#include "core/platform/connectivity.h"
#include "core/platform/platform_registry.h"
#include "core/util/async.h"

namespace quorvel {

bool hasTransport(const QStringList& transports)
{
    for (const QString& transport : transports) {
        if (transport != QLatin1String("none"))
            return true;
    }
    return false;
}

ConnectivityStream::ConnectivityStream(std::shared_ptr<Connectivity> platform, QObject* parent)
    : QObject(parent)
    , _platform(std::move(platform))
{
}

void ConnectivityStream::start()
{
    if (_started)
        return;
    // Set before the check is queued, so a second start cannot subscribe twice.
    _started = true;
    // The check loads the platform's network plug-in: not before the first frame is on screen.
    afterFirstFrame::run([self = QPointer<ConnectivityStream>(this)] {
        if (self)
            spawn(self->_firstCheck());
    });
}

QCoro::Task<> ConnectivityStream::_firstCheck()
{
    // The stream may be destroyed while the check is awaited; self is then null and no member may
    // be touched.
    const QPointer<ConnectivityStream> self(this);
    if (!_platform) {
        _yield(true);
        co_return;
    }
    QStringList transports;
    try {
        transports = co_await _platform->checkConnectivity();
    } catch (...) {
        // A platform that cannot tell must not keep the client offline: read as a present transport.
        if (self)
            _yield(true);
        co_return;
    }
    if (!self)
        co_return;
    _yield(hasTransport(transports));
    connect(_platform.get(), &Connectivity::connectivityChanged, this,
            [this](const QStringList& now) { _yield(hasTransport(now)); });
}

void ConnectivityStream::_yield(bool present)
{
    // Stored before the signal, so a slot that reads last() sees the new value. Equal values are
    // sent again.
    _last = present;
    Q_EMIT transportChanged(present);
}

const Provider<std::shared_ptr<ConnectivityStream>> connectivityStreamProvider([](Ref&) {
    return std::make_shared<ConnectivityStream>(PlatformRegistry::instance().get<Connectivity>());
});

} // namespace quorvel
