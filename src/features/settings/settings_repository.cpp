/*
 * Fetches one group of settings as a JSON object over HTTP, and writes a summary of a general
 * settings read to the diagnostic log.
 */
#include "features/settings/settings_repository.h"

#include "core/diag/diag_log.h"
#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QCoro::Task<QJsonObject> fetchSettingsGroup(std::shared_ptr<HttpClient> client, QString path,
                                            QString groupName)
{
    const HttpResponse r = co_await client->get(path);
    // Exactly 200 with an object as body passes: a 204, or a 200 carrying an array, throws as
    // well.
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load "_s + groupName + u" settings"_s, r.status));
    co_return r.data.toObject();
}

void logGeneralSettingsRead(const QJsonObject& answer, const GeneralSettings& read)
{
    diag(u"settings"_s, u"general"_s, GeneralSettings::readSummary(answer, read));
}

} // namespace quorvel
