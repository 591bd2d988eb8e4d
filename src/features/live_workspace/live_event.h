#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A notice of the governance-live hub, by kind: "connected", "reconnecting", "info" (the connection
// closed), "peerJoined", "peerLeft", "liveRoomEvent", "governanceEvent" or "meetingEnded".
struct LiveEvent {
    QString type;
};

// Something that happened in the meeting's room, as the hub announced it. The type is lower case and
// never empty.
struct LiveRoomEvent {
    QString type;
    QJsonObject payload;

    // The first of `keys` whose payload value reads as non-empty text; "" when none.
    QString str(const QStringList& keys) const;
    // The first of `keys` whose payload value is a JSON number, truncated; 0 when none. Numeric text
    // does not count.
    int integer(const QStringList& keys) const;

    // The room event a "liveRoomEvent" or "governanceEvent" message carries; none when its first
    // argument is no object or names no type. The payload is the envelope's "payload" object, else its
    // "data" object, else the envelope itself.
    static std::optional<LiveRoomEvent> fromArguments(const QJsonArray& arguments);
};

// An agenda item's timer as a room event reports it.
struct LiveTimerState {
    QString state;
    int remainingSeconds = 0;

    bool running() const { return state.toLower() == QLatin1String("running"); }

    static LiveTimerState fromEvent(const LiveRoomEvent& event);
};

} // namespace quorvel
