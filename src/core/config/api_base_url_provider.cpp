#include "core/config/api_base_url_provider.h"

#include "core/config/preference_writes.h"
#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"

namespace quorvel {

const NotifierProvider<ApiBaseUrlNotifier> apiBaseUrlProvider;

QString ApiBaseUrlNotifier::defaultAddress()
{
    const QString configured = qEnvironmentVariable(kDefaultServerVariable).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(kDemoServerAddress) : configured;
}

QString ApiBaseUrlNotifier::normalized(const QString& address)
{
    QString result = address.trimmed();
    while (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString ApiBaseUrlNotifier::build()
{
    const auto stored = ref().read(sharedPreferencesProvider)->getString(QString::fromLatin1(kApiBaseUrlKey));
    return stored ? *stored : defaultAddress();
}

QCoro::Task<> ApiBaseUrlNotifier::setBaseUrl(QString address)
{
    const QString value = normalized(address);
    if (value.isEmpty())
        co_return;
    storeText(*ref().read(sharedPreferencesProvider), QString::fromLatin1(kApiBaseUrlKey), value);
    setState(value);
}

} // namespace quorvel
