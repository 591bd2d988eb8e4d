/*
 * Fetches the member's workspaces and turns the JSON array into items, throwing on any other
 * answer.
 */
#include "features/workspaces/workspaces_repository.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel {

WorkspacesRepository::WorkspacesRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<QList<WorkspaceItem>> WorkspacesRepository::mine()
{
    const HttpResponse r = co_await _http->get(u"/api/workspaces/mine"_s);
    if (r.status != 200 || !r.data.isArray())
        throw HttpException(json::statusFailure(u"Failed to load workspaces"_s, r.status));
    QList<WorkspaceItem> workspaces = json::objects(r.data, &WorkspaceItem::fromJson);
    // An empty name stands for "all workspaces" in the selection, so an item without a name could
    // not be told apart from that choice.
    workspaces.removeIf([](const WorkspaceItem& w) { return w.name.isEmpty(); });
    co_return workspaces;
}

} // namespace quorvel
