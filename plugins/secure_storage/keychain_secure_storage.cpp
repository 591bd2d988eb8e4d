#include "keychain_secure_storage.h"

#include "core/network/signalr/deferred.h"
#include "core/platform/plugin_registrar.h"

#include <qt6keychain/keychain.h>

namespace quorvel {

namespace {

// Runs a job to its end. The job deletes itself after its finished signal, so its results are read
// before control returns to the event loop.
template <class JobT> QCoro::Task<> runJob(JobT* job, std::stop_token stop = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Settled by the job's end or by the caller giving up, whichever comes first: a store that never
    // answers must not keep this frame (and its caller's) waiting for ever. A job given up on deletes
    // itself whenever it does end.
    const Deferred<void> finished;
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { finished.resolve(); });
    const std::stop_callback onStop(stop, [finished] {
        finished.reject(SecureStorageException("The credential store did not answer in time"));
    });
    job->start();
    co_await finished;
}

[[noreturn]] void fail(const char* action, const QString& key, const QKeychain::Job& job)
{
    throw SecureStorageException(QStringLiteral("Could not %1 \"%2\" in the credential store: %3")
                                     .arg(QLatin1String(action), key, job.errorString())
                                     .toStdString());
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : _service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    co_return co_await readUnlessStopped(key, {});
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::readUnlessStopped(QString key,
                                                                             std::stop_token stop)
{
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    co_await runJob(job, stop);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", key, *job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError)
        fail("write", key, *job);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", key, *job);
}

void RegisterSecureStoragePlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<KeychainSecureStorage>());
}

} // namespace quorvel
