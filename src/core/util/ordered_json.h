#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

using JsonFields = QList<QPair<QString, QJsonValue>>;
// Fields whose values are already written as JSON text (nested objects that keep their own order).
using JsonTextFields = QList<QPair<QString, QByteArray>>;

// A compact JSON object with its keys in the given order. QJsonObject sorts its keys; request bodies
// that a server reads in a documented order (sign-in, annotations, notes) keep that order, and a body
// queued while offline is sent later byte for byte as it was first written.
QByteArray orderedJsonObject(const JsonFields& fields);
QByteArray orderedJsonObject(const JsonTextFields& fields);

// The compact JSON text of one value.
QByteArray compactJson(const QJsonValue& value);

// Sets `key` to `value`: in its place when the fields hold it, else at the end.
void setJsonField(JsonFields& fields, const QString& key, const QJsonValue& value);

} // namespace quorvel
