#include "core/network/http/diag_http_interceptor.h"

#include "core/diag/diag.h"
#include "core/util/clock.h"
#include "core/util/whole_characters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvel {

namespace {

const QString kTag = QStringLiteral("http");
const QString kStartKey = QStringLiteral("diagStartMs");
constexpr int kSummaryKeys = 6;
constexpr int kReasonLength = 140;

// Whether a byte can change what the scan of an object text is looking at: quotes start and end
// texts, brackets change the depth, commas start the next key at the top level. Everything else is
// skipped in a tight loop: answers can be megabytes long and nearly all of them is nested values.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'"', '{', '}', '[', ']', ','})
        table[c] = true;
    return table;
}();

// Where the text that starts after an opening quote ends: its closing quote (one not escaped), or the
// end of the input.
const char* closingQuote(const char* from, const char* end)
{
    const char* p = from;
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            return end;
        qsizetype backslashes = 0;
        for (const char* b = quote; b > from && b[-1] == '\\'; --b)
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
        p = quote + 1;
    }
    return end;
}

// The text of the key whose quotes stand at `open` and `close` (`close` is `end` when the text is cut
// short). Without escapes it is the bytes between the quotes; escapes are read as JSON reads them.
QString keyText(const char* open, const char* close, const char* end)
{
    const char* const inside = open + 1;
    if (close != end && !std::memchr(inside, '\\', size_t(close - inside)))
        return QString::fromUtf8(inside, close - inside);
    const qsizetype length = std::min<qsizetype>(close - open + 1, end - open);
    const QByteArray quoted = "[" + QByteArray(open, length) + "]";
    return QJsonDocument::fromJson(quoted).array().at(0).toString();
}

// The first `limit` keys of a JSON object text at its top level, in the order they were first written
// (a key written twice is one key of the object, at its first place).
QStringList topLevelKeys(const QByteArray& json, qsizetype limit)
{
    QStringList keys;
    keys.reserve(limit);
    const char* const begin = json.constData();
    const char* const end = begin + json.size();
    int depth = 0;
    bool expectKey = false;
    for (const char* p = begin; p < end && keys.size() < limit; ++p) {
        while (p < end && !kStructural[static_cast<unsigned char>(*p)])
            ++p;
        if (p == end)
            break;
        const char c = *p;
        if (c == '"') {
            const char* close = closingQuote(p + 1, end);
            if (depth == 1 && expectKey) {
                const QString key = keyText(p, close, end);
                if (!keys.contains(key))
                    keys << key;
                expectKey = false;
            }
            if (close == end)
                break;
            p = close;
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (depth == 1) {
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
    // Encoded as they go out, so that '&', '=' and blanks inside a value cannot pass for the start of
    // another item (and carry a secret past the masking).
    QStringList items;
    for (const auto& [name, value] : request.query)
        items << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QString DiagHttpInterceptor::summary(const HttpResponse& response)
{
    if (response.request.responseType == ResponseType::bytes)
        return QStringLiteral("bytes=%1").arg(response.bodySize());
    const QJsonValue& data = response.data;
    if (data.isArray())
        return QStringLiteral("list=%1").arg(data.toArray().size());
    if (response.isJsonObject()) {
        // The scan stops once it has every key the object has (up to six), not at the end of the text:
        // list answers are megabytes of nested values after their first key. An answer read ahead from
        // its text has no tree to count its keys: its scan stops at the sixth.
        const QJsonObject object = data.toObject();
        const qsizetype keyCount = data.isObject() ? object.size() : kSummaryKeys;
        QStringList keys = topLevelKeys(response.bytes, std::min<qsizetype>(kSummaryKeys, keyCount));
        if (keys.isEmpty())
            keys = object.keys().mid(0, kSummaryKeys);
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
    return leftWholeCharacters(text.trimmed(), kReasonLength);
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
    diag(kTag, QStringLiteral("<< ") + QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path,
         QStringLiteral("status=") + QString::number(response->status) + QLatin1Char(' ') +
             _elapsed(request) + QStringLiteral("ms ") + summary(*response));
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
