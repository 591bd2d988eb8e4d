#include "features/security/device_security.h"

#include "core/device/device_identity.h"
#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/errors/system_error_reporter.h"
#include "core/network/http/http_client.h"
#include "core/platform/error_hooks.h"
#include "core/util/async.h"
#include "domain/auth_state.h"

#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QCoro::Task<> reportQuietly(std::exception_ptr error)
{
    co_await SystemErrorReporter::instance().report(error);
}

} // namespace

DeviceSecurity::DeviceSecurity(DeviceSecurityServices services) : _services(std::move(services))
{
}

DeviceSecurity::~DeviceSecurity()
{
    *_alive = false;
}

QCoro::Task<> DeviceSecurity::checkin(bool sync)
{
    if (_busy)
        co_return;
    const AuthState* session = _services.session();
    if (!session || !session->isAuthenticated() || session->isGuest)
        co_return;
    _busy = true;
    // The object can go (sign-out, the application closing) while a request is out: after every wait
    // nothing of it is touched unless it still stands.
    const std::weak_ptr<bool> alive = _alive;
    const std::shared_ptr<HttpClient> client = _services.httpClient();
    const ServerCall<bool> call{
        .method = "POST",
        .path = QString::fromLatin1(kCheckinPath),
        .body = QJsonObject{{u"platform"_s, u"windows"_s},
                            {u"appVersion"_s, QString::fromLatin1(DeviceIdentity::kAppVersion)},
                            {u"sync"_s, sync}},
        .success = Success::any2xx(AnswerBody::object),
        .otherwise = false,
        // Only the JSON value true erases the device.
        .read =
            [](const HttpResponse& r) {
                return r.data.toObject().value("wipeRequested"_L1) == QJsonValue(true);
            },
    };
    // A check-in that fails is tried again at the next one.
    const bool wipeRequested = co_await orFallback(client->call(call), false);
    if (alive.expired())
        co_return;
    if (wipeRequested)
        co_await _performWipe(client);
    if (alive.expired())
        co_return;
    _finish();
}

QCoro::Task<> DeviceSecurity::wipeNow()
{
    if (_busy) {
        _wipeQueued = true;
        co_return;
    }
    _busy = true;
    const std::weak_ptr<bool> alive = _alive;
    try {
        co_await _performWipe(_services.httpClient());
    } catch (...) {
    }
    if (alive.expired())
        co_return;
    _finish();
}

void DeviceSecurity::_finish()
{
    _busy = false;
    if (!std::exchange(_wipeQueued, false))
        return;
    // After the current step, so that whoever awaits the finished operation is not kept waiting.
    const std::weak_ptr<bool> alive = _alive;
    QTimer::singleShot(0, [this, alive] {
        if (!alive.expired())
            spawn(wipeNow());
    });
}

QCoro::Task<> DeviceSecurity::_performWipe(std::shared_ptr<HttpClient> client)
{
    const std::weak_ptr<bool> alive = _alive;
    std::exception_ptr eraseFailure;
    try {
        co_await _services.eraseLocalData();
    } catch (...) {
        eraseFailure = std::current_exception();
    }
    if (eraseFailure) {
        // The server must not hear that this device is clean while its data is still here.
        _reportEraseFailure(eraseFailure);
    }
    // Gone meanwhile (the application is closing): the server repeats the command at the next check-in.
    if (alive.expired())
        co_return;
    if (!eraseFailure) {
        const ServerCall<> confirm{.method = "POST", .path = QString::fromLatin1(kWipeConfirmPath)};
        co_await orFallback(client->call(confirm), NoResult());
        if (alive.expired())
            co_return;
    }
    try {
        co_await _services.signOut();
    } catch (...) {
    }
}

void DeviceSecurity::_reportEraseFailure(std::exception_ptr error)
{
    diag(QString::fromLatin1(kDiagTag), u"wipe.FAIL"_s, ErrorHooks::describe(error));
    spawn(reportQuietly(error));
}

} // namespace quorvel
