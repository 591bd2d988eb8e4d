#pragma once

#include <QJsonObject>
#include <QStringList>

// The reading rules shared by the survey records: keys exactly as the server writes them, counts only
// from JSON numbers, text lists without their empty texts.
namespace quorvel::survey_json {

// A JSON number as a whole number, cut toward zero; anything else (numeric text included) is 0.
qint64 count(const QJsonObject& j, const char* key);

// Each element of a JSON list in its text form, in order, empty texts dropped; anything but a list
// gives an empty list.
QStringList stringList(const QJsonObject& j, const char* key);

} // namespace quorvel::survey_json
