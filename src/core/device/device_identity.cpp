/*
 * Supplies the fingerprint and device name that identify this installation. The fingerprint is
 * read from the secure store on each call and made only when none is there; a shared future and a
 * counter of finished makings keep overlapping callers on one value across the suspension points.
 * The device name is looked up through replaceable sources and remembered once resolved. The
 * members carry no lock, so calls are expected on one thread.
 */
#include "core/device/device_identity.h"

#include "core/storage/secure_store.h"

#include <QCoroFuture>
#include <QHostInfo>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <array>

namespace quorvel {

namespace {
// An unset source and one that throws both count as empty text, so the name lookups can fall
// through to the next choice.
QString readSafely(const std::function<QString()>& source)
{
    if (!source)
        return {};
    try {
        return source();
    } catch (...) {
        return {};
    }
}
} // namespace

DeviceNameSources DeviceNameSources::system()
{
    return {
        .computerName = [] { return QSysInfo::machineHostName(); },
        .hostName = [] { return QHostInfo::localHostName(); },
    };
}

DeviceIdentity::DeviceIdentity(std::shared_ptr<SecureStore> store, DeviceNameSources sources)
    : _store(std::move(store))
    , _sources(std::move(sources))
{
}

QString DeviceIdentity::generateFingerprint()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four 32-bit words are 16 bytes, hence 32 hex digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), 16).toHex());
}

QString DeviceIdentity::clean(const QString& name)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return QString(name).replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

QCoro::Task<QString> DeviceIdentity::fingerprint()
{
    if (_making) {
        // Copied to a local because _making is reset when the write ends, while this caller may
        // still be suspended on the future.
        QFuture<QString> making = *_making;
        co_return co_await making;
    }
    // Members are returned as copies: QCoro's return_value moves from any non-const lvalue.
    const quint64 madeBefore = _madeCount;
    const std::optional<QString> stored = co_await _store->readFingerprint();
    if (stored && !stored->isEmpty())
        co_return *stored;
    // Another caller may have started or finished making one while this read was answered.
    if (_making) {
        QFuture<QString> making = *_making;
        co_return co_await making;
    }
    // A count that went from 0 to 1, say, means another caller stored a value after this read
    // began. That value is returned, since making a second would overwrite it.
    if (_madeCount != madeBefore)
        co_return QString(_lastMade);

    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // Nothing suspends between the checks above and this line, so two callers cannot both start
    // making a value.
    _making = promise->future();
    const QString value = generateFingerprint();
    std::exception_ptr failure;
    try {
        co_await _store->writeFingerprint(value);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the promise finishes, on failure too, so a later call reads the store again
    // and can retry with a new value.
    _making.reset();
    if (failure) {
        // Waiting callers get the failure through the future, this caller through the rethrow.
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    ++_madeCount;
    _lastMade = value;
    promise->addResult(value);
    promise->finish();
    co_return value;
}

QString DeviceIdentity::_fallbackName() const
{
    // The host name is only trimmed, not passed through clean(); blank text gives way to the
    // constant.
    const QString host = readSafely(_sources.hostName).trimmed();
    return host.isEmpty() ? QString::fromLatin1(kFallbackDeviceName) : host;
}

QString DeviceIdentity::_computerOrFallbackName() const
{
    const QString computer = clean(readSafely(_sources.computerName));
    return computer.isEmpty() ? _fallbackName() : computer;
}

QCoro::Task<QString> DeviceIdentity::resolveDeviceName()
{
    // Whatever is found is kept, the fallback included, so a computer name that becomes available
    // later is not picked up.
    if (_resolvedName.isEmpty())
        _resolvedName = _computerOrFallbackName();
    co_return QString(_resolvedName);
}

QString DeviceIdentity::deviceName() const
{
    // Does not ask for the computer name, so the answer may change once resolveDeviceName has run.
    return _resolvedName.isEmpty() ? _fallbackName() : _resolvedName;
}

} // namespace quorvel
