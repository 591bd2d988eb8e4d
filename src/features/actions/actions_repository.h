#pragma once

#include "features/actions/action_item.h"

#include <QCoroTask>
#include <memory>

namespace quorvel {

class HttpClient;

// The client of the user's action items on the organisation server.
class ActionsRepository {
public:
    explicit ActionsRepository(std::shared_ptr<HttpClient> http);

    // The user's action items. Anything but 200 with an object fails with "Failed to load actions (status).".
    QCoro::Task<ActionListResult> list();

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
