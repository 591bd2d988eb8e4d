#pragma once

#include "core/errors/unreadable_answer.h"
#include "core/util/json_read.h"

#include <QJsonObject>
#include <QList>

namespace quorvel {

// The lists of the approval chain are stricter than other lists: a list or null, nothing else.
template <class T> QList<T> approvalList(const QJsonObject& j, const char* key, json::Reader<T> read)
{
    const QJsonValue v = j.value(QLatin1StringView(key));
    if (!v.isArray() && !v.isNull() && !v.isUndefined())
        throw UnreadableAnswer(std::string("approval answer: \"") + key + "\" is not a list");
    return json::objects(v, read);
}

} // namespace quorvel
