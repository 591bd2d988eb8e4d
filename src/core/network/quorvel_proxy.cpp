/*
 * Keeps the proxy settings in one process-wide slot and moves them between that slot, the
 * preferences and the secure store. loadFrom() fills the slot at start-up and saveTo() replaces it
 * after writing. networkProxy() turns a set of settings into the Qt proxy that new connections
 * use. The slot has no lock.
 */
#include "core/network/quorvel_proxy.h"

#include "core/diag/diag.h"
#include "core/platform/error_hooks.h"
#include "core/platform/preference_store.h"
#include "core/storage/secure_store.h"

namespace quorvel {

namespace {
const QString kEnabledKey = QStringLiteral("proxy_enabled");
const QString kHostKey = QStringLiteral("proxy_host");
const QString kPortKey = QStringLiteral("proxy_port");
const QString kUserKey = QStringLiteral("proxy_user");
// The same key names the password in the secure store and, before it is moved, in the preferences.
const QString kPasswordKey = QString(secure_keys::kProxyPassword);

ProxyConfig& currentSlot()
{
    static ProxyConfig config;
    return config;
}
} // namespace

const ProxyConfig& QuorvelProxy::current()
{
    return currentSlot();
}

void QuorvelProxy::setCurrent(const ProxyConfig& config)
{
    currentSlot() = config;
}

QCoro::Task<ProxyConfig> QuorvelProxy::loadFrom(PreferenceStore& preferences)
{
    co_return co_await loadFrom(preferences, SecureStore::fromPlatform());
}

QCoro::Task<ProxyConfig> QuorvelProxy::loadFrom(PreferenceStore& preferences,
                                                std::shared_ptr<SecureStore> secureStore)
{
    ProxyConfig config{
        .enabled = preferences.getBool(kEnabledKey).value_or(false),
        .host = preferences.getString(kHostKey).value_or(QString()).trimmed(),
        .port = int(preferences.getInt(kPortKey).value_or(0)),
        .user = preferences.getString(kUserKey).value_or(QString()).trimmed(),
        .password = {},
    };
    const std::optional<QString> leftInPreferences = preferences.getString(kPasswordKey);
    // The password only serves a proxy user; without one (and nothing to move) start-up does not wait
    // for the keyring, which can be slow to answer or locked.
    if (!leftInPreferences && config.user.isEmpty()) {
        // The password stays empty here even if the secure store holds one, as saveTo() writes it
        // with or without a user.
        setCurrent(config);
        co_return config;
    }
    std::exception_ptr failure;
    try {
        std::optional<QString> stored = co_await secureStore->read(kPasswordKey);
        if (leftInPreferences) {
            // A password already in the secure store wins over the one left in the preferences;
            // only a missing or empty one is replaced.
            if (!stored || stored->isEmpty()) {
                co_await secureStore->write(kPasswordKey, *leftInPreferences);
                stored = leftInPreferences;
            }
            // Removed only after the read and any write have succeeded: a throw above skips this,
            // so the only copy is not lost.
            preferences.remove(kPasswordKey);
            preferences.flush();
        }
        config.password = stored.value_or(QString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The password stays where it was; the move is tried again at the next start.
        config.password = leftInPreferences.value_or(QString());
        diag(QStringLiteral("proxy"), QStringLiteral("password.FAIL"), ErrorHooks::describe(failure));
    }
    setCurrent(config);
    co_return config;
}

QCoro::Task<> QuorvelProxy::saveTo(PreferenceStore& preferences, ProxyConfig config,
                                   std::shared_ptr<SecureStore> secureStore)
{
    // The order matters on failure: if the secure store throws, the preferences already hold the
    // new fields, but setCurrent() is not reached and new clients keep the former settings.
    preferences.setBool(kEnabledKey, config.enabled);
    preferences.setString(kHostKey, config.host.trimmed());
    preferences.setInt(kPortKey, config.port);
    preferences.setString(kUserKey, config.user.trimmed());
    preferences.flush();
    co_await secureStore->write(kPasswordKey, config.password);
    setCurrent(config);
}

QNetworkProxy QuorvelProxy::networkProxy(const ProxyConfig& config)
{
    if (!config.isActive())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // A port out of range reaches no proxy rather than wrapping round to another one.
    const quint16 port = config.port > 65535 ? 0 : quint16(config.port);
    // For example, port 70000 would wrap to 4464 in 16 bits; it becomes 0 instead.
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, config.host.trimmed(), port);
    if (config.hasAuth()) {
        proxy.setUser(config.user.trimmed());
        proxy.setPassword(config.password);
    }
    return proxy;
}

} // namespace quorvel
