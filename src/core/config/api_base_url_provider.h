#pragma once

#include "core/state/notifier_provider.h"

#include <QCoroTask>
#include <QString>

namespace quorvel {

// The preference that holds the selected organisation's server address.
inline constexpr const char* kApiBaseUrlKey = "api_base_url";
// Used while no address is stored: the demo organisation server on this machine.
inline constexpr const char* kDemoServerAddress = "http://127.0.0.1:5185";
// When set and not blank, replaces the demo address as the default (the demo script sets it).
inline constexpr const char* kDefaultServerVariable = "QUORVEL_DEFAULT_SERVER";

// The server address every request and hub address starts from: the stored one exactly as stored, or
// the default. The HTTP client, the hubs and the offline store read it when they next need it.
class ApiBaseUrlNotifier : public Notifier<QString> {
public:
    QString build() override;

    // Trims white space at both ends and then every "/" at the end. An empty result changes nothing;
    // otherwise it is stored and, once stored, becomes the current address. A failed write reaches the
    // caller and leaves the address as it was.
    QCoro::Task<> setBaseUrl(QString address);

    // What setBaseUrl would store for `address`.
    static QString normalized(const QString& address);
    static QString defaultAddress();
};

extern const NotifierProvider<ApiBaseUrlNotifier> apiBaseUrlProvider;

} // namespace quorvel
