/*
 * Fetches the user's workspace list in one call, whose description carries the path, the accepted
 * answer, the failure text and the parsing step.
 */
#include "session/workspaces_repository.h"

#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

WorkspacesRepository::WorkspacesRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<QList<WorkspaceItem>> WorkspacesRepository::mine()
{
    const ServerCall<QList<WorkspaceItem>> call{
        .path = u"/api/workspaces/mine"_s,
        .success = Success::exactly200(AnswerBody::list),
        .failure = FailureText::fixed(u"Failed to load workspaces"_s),
        .read =
            [](const HttpResponse& r) {
                QList<WorkspaceItem> workspaces = json::objects(r.data, &WorkspaceItem::fromJson);
                // Removal keeps the order of the rest: three entries named "A", nothing and "B"
                // leave "A" and "B".
                workspaces.removeIf([](const WorkspaceItem& w) { return w.name.isEmpty(); });
                return workspaces;
            },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
