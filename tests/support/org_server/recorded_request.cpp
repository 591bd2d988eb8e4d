/*
 * Answers questions about a received request from its stored headers, query, body and parts,
 * working each answer out afresh and leaving the request unchanged. A lookup that finds nothing
 * gives an empty or null value instead of throwing.
 */
#include "org_server/recorded_request.h"

#include "org_server/header_lookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace quorvel {

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name).value_or(QByteArray());
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    // Tells a header sent with an empty value from an absent one, which header() answers alike.
    return findHeader(headers, name).has_value();
}

QString RecordedRequest::queryValue(const QString& key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString RecordedRequest::bearerToken() const
{
    const QByteArray value = header("Authorization").trimmed();
    constexpr QByteArrayView scheme = "Bearer ";
    // The scheme takes seven characters: "bearer abc" gives "abc", while "Bearer " is trimmed to
    // six and gives nothing. The size test also keeps first() within range.
    if (value.size() <= scheme.size() ||
        QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromUtf8(value.mid(scheme.size()).trimmed());
}

QJsonValue RecordedRequest::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error too, so it reads as null.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Null);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Null);
}

std::optional<MultipartPart> RecordedRequest::part(const QString& name) const
{
    for (const MultipartPart& p : parts) {
        if (p.name == name)
            return p;
    }
    return std::nullopt;
}

} // namespace quorvel
