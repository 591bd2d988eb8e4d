#include "keychain_secure_storage.h"

#include "core/platform/plugin_registrar.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace quorvel {

namespace {

// Runs a job to its end. The job deletes itself after its finished signal, so its results are read
// before control returns to the event loop.
template <class JobT> QCoro::Task<> runJob(JobT* job)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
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
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    co_await runJob(job);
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
