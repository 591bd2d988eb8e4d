#include "core/util/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

QByteArray compactJson(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects: a one-element array holds any value.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray orderedJsonObject(const JsonTextFields& fields)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += compactJson(fields[i].first) + ':' + fields[i].second;
    }
    return out + '}';
}

QByteArray orderedJsonObject(const JsonFields& fields)
{
    JsonTextFields written;
    written.reserve(fields.size());
    for (const auto& [key, value] : fields)
        written.append({key, compactJson(value)});
    return orderedJsonObject(written);
}

void setJsonField(JsonFields& fields, const QString& key, const QJsonValue& value)
{
    for (auto& field : fields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    fields.append({key, value});
}

} // namespace quorvel
