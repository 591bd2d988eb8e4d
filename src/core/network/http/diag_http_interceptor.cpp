#include "core/network/http/diag_http_interceptor.h"

#include "core/diag/diag_log.h"
#include "core/util/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {

const QString kTag = QStringLiteral("http");
const QString kStartKey = QStringLiteral("diagStartMs");
constexpr int kSummaryKeys = 6;
constexpr int kReasonLength = 140;

// The keys of a JSON object text at its top level, in the order they were written.
QStringList topLevelKeys(const QByteArray& json, int limit)
{
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < json.size() && keys.size() < limit; ++i) {
        const char c = json.at(i);
        if (c == '"') {
            qsizetype end = i + 1;
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && expectKey) {
                const QJsonDocument doc = QJsonDocument::fromJson("[" + json.mid(i, end - i + 1) + "]");
                keys << doc.array().at(0).toString();
                expectKey = false;
            }
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        return d == double(qint64(d)) ? QStringLiteral("int") : QStringLiteral("double");
    }
    default:
        return QStringLiteral("Object");
    }
}

} // namespace

DiagHttpInterceptor::DiagHttpInterceptor(Clock* clock) : _clock(clock ? clock : &Clock::system())
{
}

QString DiagHttpInterceptor::query(const HttpRequest& request)
{
    if (request.query.isEmpty())
        return {};
    QStringList items;
    for (const auto& [name, value] : request.query)
        items << name + QLatin1Char('=') + value;
    return QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QString DiagHttpInterceptor::summary(const HttpResponse& response)
{
    if (response.request.responseType == ResponseType::bytes)
        return QStringLiteral("bytes=%1").arg(response.bytes.size());
    const QJsonValue& data = response.data;
    if (data.isArray())
        return QStringLiteral("list=%1").arg(data.toArray().size());
    if (data.isObject()) {
        QStringList keys = topLevelKeys(response.bytes, kSummaryKeys);
        if (keys.isEmpty())
            keys = data.toObject().keys().mid(0, kSummaryKeys);
        return QStringLiteral("keys=[") + keys.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (data.isNull() || data.isUndefined())
        return QStringLiteral("empty");
    return typeName(data);
}

QString DiagHttpInterceptor::reason(const HttpClientException& error)
{
    QString text = error.message();
    if (error.response() && error.response()->data.isObject()) {
        const QJsonValue message = error.response()->data.toObject().value(QStringLiteral("message"));
        if (!message.isNull() && !message.isUndefined())
            text = message.isString() ? message.toString() : message.toVariant().toString();
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    return text.left(kReasonLength);
}

QString DiagHttpInterceptor::_elapsed(const HttpRequest& request) const
{
    const QVariant start = request.extra.value(kStartKey);
    if (!start.isValid())
        return QStringLiteral("?");
    return QString::number(_clock->now().toMSecsSinceEpoch() - start.toLongLong());
}

QCoro::Task<InterceptorResult> DiagHttpInterceptor::onRequest(HttpRequest* request)
{
    request->extra.insert(kStartKey, _clock->now().toMSecsSinceEpoch());
    diag(kTag,
         QStringLiteral(">> ") + QString::fromLatin1(request->method) + QLatin1Char(' ') + request->path,
         query(*request));
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> DiagHttpInterceptor::onResponse(HttpResponse* response)
{
    const HttpRequest& request = response->request;
    diag(
        kTag, QStringLiteral("<< ") + QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path,
        QStringLiteral("status=%1 %2ms %3").arg(response->status).arg(_elapsed(request), summary(*response)));
    co_return InterceptorResult::next();
}

QCoro::Task<InterceptorResult> DiagHttpInterceptor::onError(HttpClientException* error)
{
    const HttpRequest& request = error->request();
    const QString status =
        error->response() ? QString::number(error->response()->status) : QStringLiteral("-");
    diag(kTag, QStringLiteral("xx ") + QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path,
         QStringLiteral("status=%1 type=%2 %3ms %4")
             .arg(status, httpErrorKindName(error->kind()), _elapsed(request), reason(*error)));
    co_return InterceptorResult::next();
}

} // namespace quorvel
