#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One seat of a room layout, at a point of the layout's 1000 × 680 design space.
struct Seat {
    QString id;
    double x = 0;
    double y = 0;

    bool operator==(const Seat&) const = default;
};

// Who sits on a seat.
struct SeatOccupant {
    QString email; // never empty
    QString name;

    bool operator==(const SeatOccupant&) const = default;
};

// A meeting's seating plan: the room's table shape, its numbered seats and who sits where. The
// server sends the layout and the assignments as JSON held in text; text that cannot be read gives
// the default table, no seats or nobody seated, never an error.
struct MeetingSeating {
    static constexpr const char* kDefaultShape = "boardroom";

    bool enabled = false;
    QString roomName;
    QString shape = QString::fromLatin1(kDefaultShape);
    QList<Seat> seats;                      // in layout order; a seat's number is its position + 1
    QHash<QString, SeatOccupant> occupants; // by seat id
    std::optional<QString> mySeatId;

    bool hasLayout() const { return !seats.isEmpty(); }
    // The user's seat number (1-based), none when the user has no seat in this layout.
    std::optional<int> mySeatNumber() const;

    static MeetingSeating fromJson(const QJsonObject& j);
};

} // namespace quorvel
