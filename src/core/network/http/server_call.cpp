#include "core/network/http/server_call.h"

namespace quorvel {

namespace {

bool statusCounts(SuccessStatus rule, int status)
{
    switch (rule) {
    case SuccessStatus::exactly200:
        return status == 200;
    case SuccessStatus::ok200or204:
        return status == 200 || status == 204;
    case SuccessStatus::any2xx:
        return status >= 200 && status <= 299;
    case SuccessStatus::anyStatus:
        return true;
    }
    return false;
}

bool bodyCounts(AnswerBody rule, const HttpResponse& response)
{
    switch (rule) {
    case AnswerBody::any:
        return true;
    case AnswerBody::object:
        return response.isJsonObject();
    case AnswerBody::list:
        return response.data.isArray();
    case AnswerBody::nonEmptyBytes:
        return response.bodySize() > 0;
    }
    return false;
}

} // namespace

bool Success::accepts(const HttpResponse& response) const
{
    return statusCounts(status, response.status) && bodyCounts(body, response);
}

} // namespace quorvel
