/*
 * Turns a list of workspace ids into the companies that own them with a single POST. The ids are
 * cleaned first, then sent, and the answer is read entry by entry, keyed as the server sent it.
 * orFallback stands around the call, so the caller gets a result and no error to handle.
 */
#include "features/organisation/subsidiary_repository.h"

#include "core/errors/or_fallback.h"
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
        // The blank test trims, but an id is compared and sent as given: of "a", " ", "a" and "
        // a", the list keeps "a" and " a".
        if (id.trimmed().isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
    }
    // With no id left, no request is made.
    if (ids.isEmpty())
        co_return WorkspaceCompanies();
    const ServerCall<WorkspaceCompanies> call{
        .method = "POST",
        .path = u"/api/org-structure/workspace-companies"_s,
        .body = QJsonObject{{u"workspaceIds"_s, ids}},
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = WorkspaceCompanies(),
        .read =
            [](const HttpResponse& r) {
                WorkspaceCompanies companies;
                const QJsonObject entries =
                    json::value(r.data.toObject(), {"companies", "Companies"}).toObject();
                for (auto it = entries.begin(); it != entries.end(); ++it) {
                    // An entry whose value is not an object is skipped, and the others are kept.
                    if (it.value().isObject())
                        companies.insert(it.key(), CompanyBranding::fromJson(it.value().toObject()));
                }
                return companies;
            },
    };
    // No failure here is shown: without an answer no workspace has a company.
    co_return co_await orFallback(_http->call(call), WorkspaceCompanies());
}

} // namespace quorvel
