/*
 * Reads a hub message's first JSON argument into a room event and picks fields out of it by key.
 * The payload and type are settled once in fromArguments; the readers then look at that payload
 * alone, so envelope fields are reachable only when the envelope itself serves as payload.
 */
#include "features/live_workspace/live_event.h"

#include "core/util/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

QString LiveRoomEvent::str(const QStringList& keys) const
{
    for (const QString& key : keys) {
        const QString text = json::text(payload.value(key));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

int LiveRoomEvent::integer(const QStringList& keys) const
{
    for (const QString& key : keys) {
        const QJsonValue v = payload.value(key);
        // A key with a value of another kind is skipped, not read as 0, so a later key can still
        // answer. Truncation goes toward zero: 12.9 gives 12 and -1.5 gives -1.
        if (v.isDouble())
            return int(std::trunc(v.toDouble()));
    }
    return 0;
}

std::optional<LiveRoomEvent> LiveRoomEvent::fromArguments(const QJsonArray& arguments)
{
    if (arguments.isEmpty() || !arguments.first().isObject())
        return std::nullopt;
    const QJsonObject envelope = arguments.first().toObject();
    QJsonObject payload = envelope;
    if (envelope.value(u"payload"_s).isObject())
        payload = envelope.value(u"payload"_s).toObject();
    else if (envelope.value(u"data"_s).isObject())
        payload = envelope.value(u"data"_s).toObject();

    // The first value present and not null names the type, even when it is empty.
    const std::pair<const QJsonObject*, QString> sources[] = {
        {&envelope, u"eventType"_s}, {&envelope, u"type"_s},     {&envelope, u"kind"_s},
        {&envelope, u"action"_s},    {&payload, u"eventType"_s}, {&payload, u"type"_s},
    };
    for (const auto& [object, key] : sources) {
        const QJsonValue v = object->value(key);
        if (v.isNull() || v.isUndefined())
            continue;
        const QString type = json::text(v).toLower();
        // Null or missing values pass on to the next source, but an empty one ends the search: an
        // empty "eventType" beside a filled "type" yields no event.
        if (type.isEmpty())
            return std::nullopt;
        return LiveRoomEvent{type, payload};
    }
    return std::nullopt;
}

LiveTimerState LiveTimerState::fromEvent(const LiveRoomEvent& event)
{
    return {event.str({u"state"_s}), event.integer({u"remainingSeconds"_s})};
}

} // namespace quorvel
