/*
 * Holds the parts of settings reading that do not depend on the record type, so the header's
 * template manages with a forward declaration of the HTTP client.
 */
#include "session/settings_repository.h"

#include "core/diag/diag.h"
#include "core/network/http/http_client.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The client and the strings come by value, so the coroutine frame keeps them alive while the call
// is suspended.
QCoro::Task<QJsonObject> fetchSettingsGroup(std::shared_ptr<HttpClient> client, QString path,
                                            QString groupName)
{
    const ServerCall<QJsonObject> call{
        .path = path,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load "_s + groupName + u" settings"_s),
        .read = [](const HttpResponse& r) { return r.data.toObject(); },
    };
    co_return co_await client->call(call);
}

void logGeneralSettingsRead(const QJsonObject& answer, const GeneralSettings& read)
{
    diag(u"settings"_s, u"general"_s, GeneralSettings::readSummary(answer, read));
}

} // namespace quorvel
