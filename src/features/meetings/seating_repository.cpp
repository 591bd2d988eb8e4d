#include "features/meetings/seating_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

SeatingRepository::SeatingRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<std::optional<MeetingSeating>> SeatingRepository::fetch(QString meetingId)
{
    using Plan = std::optional<MeetingSeating>;
    const ServerCall<Plan> call{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/seating"_s,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = std::optional<Plan>(std::in_place),
        .read =
            [](const HttpResponse& r) {
                MeetingSeating plan = MeetingSeating::fromJson(r.data.toObject());
                diag(u"seating"_s, u"fetched"_s,
                     u"enabled=%1 seats=%2 mine=%3"_s.arg(plan.enabled ? u"true"_s : u"false"_s)
                         .arg(plan.seats.size())
                         .arg(plan.mySeatId.value_or(u"null"_s)));
                return plan.enabled && plan.hasLayout() ? Plan(std::move(plan)) : Plan();
            },
    };
    const FailureReport report = diagFailure(u"seating"_s, u"error"_s);
    const Plan none;
    co_return co_await orFallback(_http->call(call), none, report);
}

} // namespace quorvel
