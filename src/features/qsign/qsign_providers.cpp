#include "features/qsign/qsign_providers.h"

#include "core/errors/or_fallback.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/dio_provider.h"
#include "core/network/http/http_client.h"
#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

const FutureProvider<bool> qsignEnabledProvider(autoDispose, [](Ref& ref) -> QCoro::Task<bool> {
    const std::shared_ptr<HttpClient> http = ref.watch(dioProvider);
    const ServerCall<bool> call{
        .path = u"/api/qsign/enabled"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = false,
        .read =
            [](const HttpResponse& r) {
                return json::flag(r.data.toObject(), {"enabled", "Enabled"});
            },
    };
    co_return co_await orFallback(http->call(call), false,
                                  [](std::exception_ptr error) { reportSilently(error); });
});

} // namespace quorvel
