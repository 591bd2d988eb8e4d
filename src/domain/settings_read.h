#pragma once

#include <QJsonObject>
#include <QString>

// The reading rules every settings group shares: a value of the wrong kind, or a missing one, gives the
// field's default. Each field is read from the key of its own name.
namespace quorvel::settings_read {

// Only a JSON boolean counts.
bool flag(const QJsonObject& j, const char* key, bool fallback);
// A JSON number, cut toward zero; with `integerText` also a text that reads as a whole number once
// trimmed.
qint64 number(const QJsonObject& j, const char* key, qint64 fallback, bool integerText = false);
// A JSON text that is not blank, taken as it is (untrimmed).
QString text(const QJsonObject& j, const char* key, const QString& fallback);

} // namespace quorvel::settings_read
