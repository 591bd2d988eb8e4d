/*
 * Builds a JSON object by hand from key and value pairs, leaving quoting and escaping to Qt.
 */
#include "features/auth/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

namespace {

QByteArray encode(const QJsonValue& value)
{
    // A QJsonDocument holds only an array or an object, so a lone value travels in an array whose
    // brackets are then cut off: 5 becomes [5], then 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QByteArray orderedJsonObject(const JsonFields& fields)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += encode(fields[i].first) + ':' + encode(fields[i].second);
    }
    return out + '}';
}

} // namespace quorvel
