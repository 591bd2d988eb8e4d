/*
 * Builds a seating plan from an answer whose layout and assignments are themselves JSON text. Each
 * text is parsed and then read into the same plan by its own helper, so one that is unusable does
 * not disturb the other. Seats and occupants meet only through the seat id, and an assignment is
 * not checked against the layout.
 */
#include "features/meetings/meeting_seating.h"

#include "core/util/json_read.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A value that is present and not null.
bool given(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

// Leaving early keeps the default shape and the empty seat list.
void readLayout(const QJsonValue& layout, MeetingSeating& out)
{
    if (!layout.isObject())
        return;
    const QJsonObject o = layout.toObject();
    if (const QJsonValue shape = o.value("shape"_L1); given(shape))
        out.shape = json::text(shape);
    for (const QJsonValue& entry : o.value("seats"_L1).toArray()) {
        const QJsonObject seat = entry.toObject();
        const QJsonValue id = seat.value("id"_L1);
        // A skipped entry takes no number: with ids A, none, C, seat C is number 2.
        if (!entry.isObject() || !given(id))
            continue;
        out.seats.append({.id = json::text(id),
                          .x = json::number(seat.value("x"_L1)),
                          .y = json::number(seat.value("y"_L1))});
    }
}

void readAssignments(const QJsonValue& assignments, MeetingSeating& out)
{
    for (const QJsonValue& entry : assignments.toArray()) {
        const QJsonObject a = entry.toObject();
        const QJsonValue seatId = a.value("seatId"_L1);
        if (!entry.isObject() || !given(seatId))
            continue;
        const QString email = json::text(a.value("participantEmail"_L1));
        // Dropping the entry here is what keeps an occupant's e-mail from being empty.
        if (email.isEmpty())
            continue;
        const QJsonValue name = a.value("name"_L1);
        // Inserting replaces, so the last assignment for a seat wins. A missing or null name gives
        // way to the e-mail.
        out.occupants.insert(json::text(seatId),
                             {.email = email, .name = given(name) ? json::text(name) : email});
    }
}

} // namespace

// Searches in layout order and turns the index into a number, so index 0 is seat 1. An id that
// matches no seat gives none.
std::optional<int> MeetingSeating::mySeatNumber() const
{
    if (!mySeatId)
        return std::nullopt;
    for (qsizetype i = 0; i < seats.size(); ++i) {
        if (seats[i].id == *mySeatId)
            return int(i + 1);
    }
    return std::nullopt;
}

MeetingSeating MeetingSeating::fromJson(const QJsonObject& j)
{
    MeetingSeating s;
    s.enabled = json::flag(j.value("seatingEnabled"_L1));
    s.roomName = json::text(j.value("roomProfileName"_L1));
    readLayout(json::parsedText(json::text(j.value("layoutJson"_L1))), s);
    readAssignments(json::parsedText(json::text(j.value("assignmentsJson"_L1))), s);
    // An empty id is left unset, so it counts as having no seat.
    if (const QString mine = json::text(j.value("mySeatId"_L1)); !mine.isEmpty())
        s.mySeatId = mine;
    return s;
}

} // namespace quorvel
