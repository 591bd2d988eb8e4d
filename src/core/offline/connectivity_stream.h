#pragma once

#include "core/state/provider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace quorvel {

class Connectivity;

// True when any reported transport is other than "none"; an empty list is no transport.
bool hasTransport(const QStringList& transports);

// Whether a network transport exists: first the answer of a one-time check, then one value per change
// the platform reports. Without a platform plug-in, or when the first check fails, it yields true once
// and follows nothing more.
class ConnectivityStream : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityStream(std::shared_ptr<Connectivity> platform, QObject* parent = nullptr);

    // Runs the first check; values then arrive through transportChanged. Only the first call counts.
    void start();
    // The last value yielded, none before the first.
    std::optional<bool> last() const { return _last; }

Q_SIGNALS:
    void transportChanged(bool present);

private:
    QCoro::Task<> _firstCheck();
    void _yield(bool present);

    std::shared_ptr<Connectivity> _platform;
    std::optional<bool> _last;
    bool _started = false;
};

// The application's reachability stream over the registered "connectivity" plug-in.
extern const Provider<std::shared_ptr<ConnectivityStream>> connectivityStreamProvider;

} // namespace quorvel
