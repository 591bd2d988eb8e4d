#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvel {

// An invitee the member adds to a scheduled call: a member picked from the contacts ("internal", with
// a user id) or a typed e-mail address ("external"), whose invitation mail may have its own language.
struct ScheduledInvitee {
    QString kind;
    std::optional<QString> userId;
    QString email;
    QString name;
    std::optional<QString> lang; // "ar" or "en"

    // Keys in the order the server reads them; the user id and language only when set and not empty.
    QByteArray toJson() const;
    bool operator==(const ScheduledInvitee&) const = default;
};

} // namespace quorvel
