/*
 * Judges answers for a ServerCall: whether status and body make a success, and whether a body that
 * passed still reports a refusal. ServerCall::outcome asks Success::accepts first;
 * RefusalInAnswer::check runs later, inside a reader wrapped by `then`, and throws before that
 * reader sees the body.
 */
#include "core/network/http/server_call.h"

#include "core/network/http/status_group.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool statusCounts(SuccessStatus rule, int status)
{
    switch (rule) {
    case SuccessStatus::exactly200:
        return status == 200;
    case SuccessStatus::ok200or204:
        return status == 200 || status == 204;
    case SuccessStatus::ok200or201:
        return status == 200 || status == 201;
    case SuccessStatus::any2xx:
        return StatusGroup::success().contains(status);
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

int errorCodeOf(const QJsonObject& body)
{
    // The key "errorCode" wins when both are present, even if its value is no number.
    const QJsonValue code =
        body.contains("errorCode"_L1) ? body.value("errorCode"_L1) : body.value("ErrorCode"_L1);
    // The text "403" gives 403; a missing code or text that is no number gives 0, which stays
    // below the refusal limit of 400.
    return code.isString() ? code.toString().toInt() : code.toInt();
}

} // namespace

void RefusalInAnswer::check(const HttpResponse& response) const
{
    if (!response.data.isObject())
        return;
    const QJsonObject body = response.data.toObject();
    // Only a literal false counts: a missing flag reads as undefined, which is not equal to false,
    // and neither is null or 0.
    const bool saysNo = std::any_of(falseFlags.begin(), falseFlags.end(), [&](QLatin1StringView flag) {
        return body.value(flag) == QJsonValue(false);
    });
    if (!saysNo && !(errorCode && errorCodeOf(body) >= 400))
        return;
    throw ServerRefusal(serverMessage(body, message).value_or(statusFailure(otherwise, 0)));
}

bool Success::accepts(const HttpResponse& response) const
{
    return statusCounts(status, response.status) && bodyCounts(body, response);
}

} // namespace quorvel
