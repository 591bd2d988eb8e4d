#include "core/errors/server_failure.h"

#include "core/network/http/http_types.h"
#include "core/util/json_read.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The spelling of each key, in the order of the enum.
constexpr std::array<const char*, 7> kKeyNames{"message", "Message", "errorMessage", "ErrorMessage",
                                               "error",   "title",   "detail"};

bool usable(const QString& trimmed, const MessageRule& rule)
{
    if (trimmed.isEmpty())
        return false;
    return !rule.screenSafe || (trimmed.size() <= kSafeToShowLength && !trimmed.startsWith(u'<'));
}

std::optional<QString> objectMessage(const QJsonObject& body, const MessageRule& rule)
{
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (!rule.keys.has(static_cast<MessageKey>(i)))
            continue;
        const QJsonValue value = body.value(QLatin1StringView(kKeyNames[i]));
        if (value.isNull() || value.isUndefined())
            continue;
        // Screen-safe readers take texts only; the others print numbers and flags as well.
        const bool isText = value.isString() || (!rule.screenSafe && !value.isObject() && !value.isArray());
        const QString text = isText ? json::text(value).trimmed() : QString();
        if (isText && usable(text, rule))
            return text;
        if (rule.pick == MessageRule::Pick::firstPresent)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> serverMessage(const QJsonValue& body, const MessageRule& rule)
{
    if (body.isObject())
        return objectMessage(body.toObject(), rule);
    if (rule.plainTextBody && body.isString()) {
        const QString text = body.toString().trimmed();
        if (usable(text, rule) && !(rule.screenSafe && text.startsWith(u'{')))
            return text;
    }
    return std::nullopt;
}

QString statusFailure(const QString& action, int status, StatusWording wording)
{
    const bool answered = status > 0;
    switch (wording) {
    case StatusWording::plain:
        return answered ? u"%1 (%2)."_s.arg(action).arg(status) : action + u'.';
    case StatusWording::http:
        return answered ? u"%1 (HTTP %2)."_s.arg(action).arg(status) : action + u'.';
    case StatusWording::label:
        return answered ? u"%1 (%2)"_s.arg(action).arg(status) : action;
    case StatusWording::httpLabel:
        return answered ? u"%1 (HTTP %2)"_s.arg(action).arg(status) : action;
    case StatusWording::none:
        break;
    }
    return action;
}

QString FailureText::text(const QJsonValue& body, int status) const
{
    for (const auto& [known, sentence] : forStatus) {
        if (known == status)
            return sentence;
    }
    if (message) {
        if (std::optional<QString> said = serverMessage(body, *message))
            return *said;
    }
    return statusFailure(action, status, this->status);
}

QString FailureText::text(const HttpResponse& response) const
{
    if (response.request.responseType != ResponseType::bytes || !message)
        return text(response.data, response.status);
    const QJsonDocument body = QJsonDocument::fromJson(response.bytes);
    const QJsonValue decoded = body.isObject()  ? QJsonValue(body.object())
                               : body.isArray() ? QJsonValue(body.array())
                                                : QJsonValue(QString::fromUtf8(response.bytes));
    return text(decoded, response.status);
}

} // namespace quorvel
