/*
 * Narrows the general JSON readers to one key each and fixes how numeric and empty texts are
 * treated.
 */
#include "features/surveys/survey_reading.h"

#include "core/util/json_read.h"

namespace quorvel::survey_json {

qint64 count(const QJsonObject& j, const char* key)
{
    return json::integer(j, {key}, json::NumberText::Ignored);
}

QStringList stringList(const QJsonObject& j, const char* key)
{
    QStringList texts = json::textList(j, {key});
    // A text of blanks is not empty and stays.
    texts.removeIf([](const QString& t) { return t.isEmpty(); });
    return texts;
}

} // namespace quorvel::survey_json
