/*
 * Sends the screen-share requests of a meeting and turns what comes back into a value or a
 * recorded failure. `start` reads the raw answer itself, because a refusal's body may hold a text
 * for the user; its failures go through `_fail`, which fills the two last-error fields and the
 * diagnostics. `stop` and `current` instead hand their call to a shared fallback helper. Bodies
 * that `start` logs are first masked and then shortened.
 */
#include "features/media/screen_share_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/errors/system_error_reporter.h"
#include "core/errors/user_error_message.h"
#include "core/network/http/http_client.h"
#include "core/network/http/server_call.h"
#include "core/platform/error_hooks.h"
#include "core/util/json_read.h"
#include "core/util/ordered_json.h"
#include "core/util/path_seg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kScreenShareArea = u"screenshare"_s;

// The body as the diagnostics may keep it: a screen token in it is masked.
QJsonValue screenShareBodyWithoutToken(const QJsonValue& body)
{
    QJsonObject object = body.toObject();
    // A body with no token is returned as it is, so the diagnostics show that the token was
    // missing instead of a masked one. The insert below works on a copy and leaves the caller's
    // body unchanged.
    if (!body.isObject() || json::text(object, {"screenToken"}).isEmpty())
        return body;
    object.insert("screenToken"_L1, u"***"_s);
    return object;
}

} // namespace

ScreenShareRepository::ScreenShareRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QString ScreenShareRepository::_path(const QString& meetingId, const QString& action)
{
    // Only the meeting id goes through `path::seg`. The action is inserted as it stands, so it has
    // to be a plain path segment such as "start".
    return u"/api/meetings/"_s + path::seg(meetingId) + u"/screenshare/"_s + action;
}

QString ScreenShareRepository::_short(const QJsonValue& body)
{
    if (body.isNull() || body.isUndefined())
        return u"(empty)"_s;
    // A text body is taken without JSON quotes; anything else becomes compact JSON.
    QString text = body.isString() ? body.toString() : QString::fromUtf8(compactJson(body));
    text = text.replace(u'\n', u' ').trimmed();
    // The ellipsis comes on top of the limit: a text of 450 characters gives 300 and the ellipsis,
    // 301 in all.
    if (text.size() > kShortBodyLimit)
        return text.left(kShortBodyLimit) + u"…"_s;
    return text;
}

std::optional<QString> ScreenShareRepository::_userMessage(const QJsonValue& body)
{
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        // The order is the priority. A value that is blank, too long or not a text passes the turn
        // to the next key: {"message": "", "error": "Not allowed"} gives "Not allowed".
        for (const char* key : {"message", "error", "errorMessage"}) {
            const QJsonValue value = object.value(QLatin1StringView(key));
            if (!value.isString())
                continue;
            const QString text = value.toString();
            if (!text.trimmed().isEmpty() && text.size() <= kShortBodyLimit)
                return text.trimmed();
        }
        return std::nullopt;
    }
    if (body.isString()) {
        // Built once, as compiling a pattern costs more than matching it. It is not anchored, so
        // the reference may stand anywhere in the text, as in "Failed, ERR-123456-AB12CD".
        static const QRegularExpression reference(u"ERR-(\\d{8}-(T\\d{5}|\\d+)|\\d{6}-[0-9A-Z]{6})"_s);
        const QRegularExpressionMatch match = reference.match(body.toString());
        // The pattern only finds a candidate and `isValidReference` decides. The whole text is
        // returned, not just the reference.
        if (match.hasMatch() && SystemErrorReporter::isValidReference(match.captured(0)))
            return body.toString().trimmed();
    }
    return std::nullopt;
}

void ScreenShareRepository::_fail(const QString& event, const QString& error,
                                  std::optional<QString> userMessage)
{
    // Without a user message the field stays empty, which lets the controller put its own text in
    // its place.
    _lastError = error;
    _lastUserMessage = std::move(userMessage);
    diag(kScreenShareArea, event, error);
}

QCoro::Task<std::optional<ScreenShareStartInfo>> ScreenShareRepository::start(QString meetingId,
                                                                              QStringList recipientEmails,
                                                                              QString scope,
                                                                              QString sessionDayId)
{
    // There is one pair of fields per repository, so a caller has to read them before the next
    // start on it begins.
    _lastError.reset();
    _lastUserMessage.reset();
    const QString path = _path(meetingId, u"start"_s);
    diag(kScreenShareArea, u"start →"_s,
         u"POST "_s + path + u" scope="_s + scope + u" recips="_s + QString::number(recipientEmails.size()));
    JsonFields fields;
    if (!sessionDayId.isEmpty())
        fields.append({u"sessionDayId"_s, sessionDayId});
    fields.append({u"scope"_s, scope});
    fields.append({u"recipientEmails"_s, QJsonArray::fromStringList(recipientEmails)});
    // Any status is let through as an answer, so that a refusal arrives below with its status and
    // body.
    const ServerCall<HttpResponse> call{
        .method = "POST",
        .path = path,
        .jsonText = orderedJsonObject(fields),
        .success = Success::anyStatus(),
        .read = [](const HttpResponse& r) { return r; },
    };
    try {
        const HttpResponse answer = co_await _http->call(call);
        const QJsonObject body = answer.data.toObject();
        // `ok` has to be the JSON value true; the text "true" or the number 1 does not match. A
        // 200 with {"ok": false, "message": "Busy"} therefore fails below, with "Busy" for the
        // user.
        if (answer.status == 200 && answer.data.isObject() && body.value("ok"_L1) == QJsonValue(true)) {
            // This throws when the recipients are not a list; the handler below records that like
            // a failed request.
            const ScreenShareStartInfo info = ScreenShareStartInfo::fromJson(body);
            diag(kScreenShareArea, u"start OK"_s,
                 u"room="_s + info.roomName + u" scope="_s + info.scope + u" recips="_s +
                     QString::number(info.recipientIdentities.size()));
            if (info.usable())
                co_return info;
            // The body is masked here too: it may lack only the url and still carry a token.
            _fail(u"start FAIL"_s,
                  u"HTTP 200 but token/url missing · body="_s + _short(screenShareBodyWithoutToken(body)),
                  std::nullopt);
            co_return std::nullopt;
        }
        _fail(u"start FAIL"_s,
              u"HTTP "_s + QString::number(answer.status) + u" · body="_s +
                  _short(screenShareBodyWithoutToken(answer.data)),
              _userMessage(answer.data));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        _fail(u"start ERR"_s, u"request error: "_s + ErrorHooks::describe(error), userErrorMessage(error));
    }
    // Both the refusal and the exception end here, after `_fail` has stored their reasons.
    co_return std::nullopt;
}

QCoro::Task<> ScreenShareRepository::stop(QString meetingId, QString sessionDayId)
{
    JsonFields fields;
    if (!sessionDayId.isEmpty())
        fields.append({u"sessionDayId"_s, sessionDayId});
    const ServerCall<> call{
        .method = "POST",
        .path = _path(meetingId, u"stop"_s),
        .jsonText = orderedJsonObject(fields),
        .success = Success::anyStatus(),
    };
    // The fallback and the report are named before the awaited call, in the same way as the
    // arguments in the controller's `start`.
    const NoResult nothing;
    const FailureReport report = diagFailure(kScreenShareArea, u"stop-error"_s);
    co_await orFallback(_http->call(call), nothing, report);
}

QCoro::Task<ScreenShareStatus> ScreenShareRepository::current(QString meetingId, QString sessionDayId)
{
    QueryParameters query;
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    // The inactive status is given twice: here as the call's own alternative result, and below as
    // the fallback for the awaited call.
    const ServerCall<ScreenShareStatus> call{
        .path = _path(meetingId, u"current"_s),
        .query = query,
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = ScreenShareStatus::inactive(),
        .read = objectOf(&ScreenShareStatus::fromJson),
    };
    const ScreenShareStatus inactive = ScreenShareStatus::inactive();
    const FailureReport report = diagFailure(kScreenShareArea, u"current-error"_s);
    co_return co_await orFallback(_http->call(call), inactive, report);
}

} // namespace quorvel
