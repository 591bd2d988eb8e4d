#include "keychain_secure_storage.h"

#include "core/network/signalr/deferred.h"
#include "core/platform/plugin_registrar.h"

#include <qt6keychain/keychain.h>
#include <type_traits>

namespace quorvel {

namespace {

// What a finished job answered, copied out of it: the job deletes itself after its finished signal,
// while the waiting coroutine resumes later, from the event loop.
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a job to its end.
template <class JobT> QCoro::Task<JobOutcome> runJob(JobT* job, std::stop_token stop = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Settled by the job's end or by the caller giving up, whichever comes first: a store that never
    // answers must not keep this frame (and its caller's) waiting for ever. A job given up on deletes
    // itself whenever it does end.
    const Deferred<JobOutcome> finished;
    QObject::connect(job, &QKeychain::Job::finished, job, [finished, job] {
        JobOutcome outcome{job->error(), job->errorString(), {}};
        if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
            outcome.text = job->textData();
        finished.resolve(std::move(outcome));
    });
    const std::stop_callback onStop(stop, [finished] {
        finished.reject(SecureStorageException("The credential store did not answer in time"));
    });
    job->start();
    co_return co_await finished;
}

[[noreturn]] void fail(const char* action, const QString& key, const JobOutcome& outcome)
{
    throw SecureStorageException(QStringLiteral("Could not %1 \"%2\" in the credential store: %3")
                                     .arg(QLatin1String(action), key, outcome.errorString)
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
    const JobOutcome outcome = co_await runJob(job, stop);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        fail("read", key, outcome);
    co_return outcome.text;
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error != QKeychain::NoError)
        fail("write", key, outcome);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fail("delete", key, outcome);
}

void RegisterSecureStoragePlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<KeychainSecureStorage>());
}

} // namespace quorvel

// The entry point the host resolves when it loads this library on first use.
extern "C" Q_DECL_EXPORT void quorvel_register_secure_storage(quorvel::PluginRegistrar* registrar)
{
    quorvel::RegisterSecureStoragePlugin(registrar);
}
