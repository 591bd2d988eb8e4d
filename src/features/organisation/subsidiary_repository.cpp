#include "features/organisation/subsidiary_repository.h"

#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

SubsidiaryRepository::SubsidiaryRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<WorkspaceCompanies> SubsidiaryRepository::workspaceCompanies(QStringList workspaceIds)
{
    QJsonArray ids;
    QSet<QString> seen;
    for (const QString& id : workspaceIds) {
        if (id.trimmed().isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
    }
    WorkspaceCompanies companies;
    if (ids.isEmpty())
        co_return companies;
    try {
        const QJsonObject body{{u"workspaceIds"_s, ids}};
        const HttpResponse r = co_await _http->post(u"/api/org-structure/workspace-companies"_s, body);
        if (r.status == 200 && r.data.isObject()) {
            const QJsonValue map = json::value(r.data.toObject(), {"companies", "Companies"});
            const QJsonObject entries = map.toObject();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it.value().isObject())
                    companies.insert(it.key(), CompanyBranding::fromJson(it.value().toObject()));
            }
        }
    } catch (...) {
        // No failure here is shown: the companies read so far are the answer.
    }
    co_return companies;
}

} // namespace quorvel
