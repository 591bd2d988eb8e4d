#include "features/actions/actions_repository.h"

#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ActionsRepository::ActionsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<ActionListResult> ActionsRepository::list()
{
    const ServerCall<ActionListResult> call{
        .path = u"/Conversations/Actions/List"_s,
        .success = Success::exactly200(AnswerBody::object),
        .failure = FailureText::fixed(u"Failed to load actions"_s),
        .read = objectOf(&ActionListResult::fromJson),
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
