#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

using JsonFields = QList<QPair<QString, QJsonValue>>;

// A compact JSON object with its keys in the given order. QJsonObject sorts its keys; the sign-in
// bodies keep the order the server's documentation gives.
QByteArray orderedJsonObject(const JsonFields& fields);

} // namespace quorvel
