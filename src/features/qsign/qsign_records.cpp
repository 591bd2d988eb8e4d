/*
 * Reads the server's signing answers into plain records. The helpers in qsign_read settle key
 * spelling and loose value types, and the fromJson methods are built on them. Missing fields
 * become empty, false or 0; only a recipient that is not an object makes a read throw.
 */
#include "features/qsign/qsign_records.h"

#include "core/util/json_read.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace qsign_read {

QString s(const QJsonObject& j, const char* camel, const char* pascal)
{
    return json::text(j, {camel, pascal});
}

bool b(const QJsonObject& j, const char* camel, const char* pascal)
{
    return json::flag(j, {camel, pascal}, json::FlagText::TextIgnoringCase);
}

qint64 i(const QJsonObject& j, const char* camel, const char* pascal)
{
    for (const char* key : {camel, pascal}) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (v.isDouble()) {
            const double d = v.toDouble();
            return std::isfinite(d) ? static_cast<qint64>(std::trunc(d)) : 0;
        }
        if (v.isString()) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            return ok ? n : 0;
        }
    }
    return 0;
}

// No array under either key gives an empty list, not an error.
QList<QsignRecipient> recipientList(const QJsonObject& j)
{
    QList<QsignRecipient> out;
    for (const char* key : {"recipients", "Recipients"}) {
        const QJsonValue v = j.value(QLatin1StringView(key));
        if (!v.isArray())
            continue;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isObject())
                throw QsignReadError("a signing recipient is not an object");
            out.append(QsignRecipient::fromJson(e.toObject()));
        }
        // Stops at the first array, so an empty "recipients" hides a filled "Recipients".
        break;
    }
    return out;
}

} // namespace qsign_read

using namespace qsign_read;

QsignRecipient QsignRecipient::fromJson(const QJsonObject& j)
{
    return {
        .name = s(j, "name", "Name"),
        .email = s(j, "email", "Email"),
        .status = s(j, "status", "Status"),
        .signingUrl = s(j, "signingUrl", "SigningUrl"),
        .nafathAssuranceLevel = s(j, "nafathAssuranceLevel", "NafathAssuranceLevel"),
    };
}

// The whole word must match: "SIGNED" counts, "partially signed" does not.
bool QsignRecipient::isSigned() const
{
    return status.compare("signed"_L1, Qt::CaseInsensitive) == 0;
}

bool QsignRecipient::isDeclined() const
{
    return status.compare("declined"_L1, Qt::CaseInsensitive) == 0;
}

QsignStatus QsignStatus::fromJson(const QJsonObject& j)
{
    return {
        .exists = b(j, "exists", "Exists"),
        .status = s(j, "status", "Status"),
        .documentName = s(j, "documentName", "DocumentName"),
        .recipients = recipientList(j),
    };
}

// The list is built and dropped; the call matters only for its exception, which
// QsignRepository::start lets through.
QsignStartResult QsignStartResult::fromJson(const QJsonObject& j)
{
    recipientList(j);
    return {};
}

QsignIdentity QsignIdentity::fromJson(const QJsonObject& j)
{
    return {
        .provider = s(j, "provider", "Provider"),
        .simulated = b(j, "simulated", "Simulated"),
        .nafathVerified = b(j, "nafathVerified", "NafathVerified"),
        .lastVerifiedOn = s(j, "lastVerifiedOn", "LastVerifiedOn"),
        .assurance = s(j, "assurance", "Assurance"),
        .signedCount = i(j, "signedCount", "SignedCount"),
    };
}

// Parsed anew on each call, since the record keeps the server's text unchanged.
QDateTime QsignIdentity::lastVerified() const
{
    return json::date(QJsonValue(lastVerifiedOn));
}

bool QsignIdentity::isSadq() const
{
    return provider.compare("sadq"_L1, Qt::CaseInsensitive) == 0;
}

} // namespace quorvel
