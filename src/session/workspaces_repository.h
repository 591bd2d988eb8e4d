#pragma once

#include "domain/workspace_item.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace quorvel {

class HttpClient;

// The user's workspaces as the organisation's server reports them.
class WorkspacesRepository {
public:
    explicit WorkspacesRepository(std::shared_ptr<HttpClient> http);

    // The workspaces with a name, in the server's order. Anything but a 200 list fails with
    // "Failed to load workspaces (<status>)."
    QCoro::Task<QList<WorkspaceItem>> mine();

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
