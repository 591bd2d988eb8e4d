#include "features/actions/actions_repository.h"

#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ActionsRepository::ActionsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<ActionListResult> ActionsRepository::list()
{
    const HttpResponse r = co_await _http->get(u"/Conversations/Actions/List"_s);
    if (r.status != 200 || !r.data.isObject())
        throw HttpException(json::statusFailure(u"Failed to load actions"_s, r.status));
    co_return ActionListResult::fromJson(r.data.toObject());
}

} // namespace quorvel
