#pragma once

#include "features/profile/board_membership.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// A person's board and governance identity: whether they hold a board role, their primary title and
// classification, the company they sit for and their seats.
struct UserBoardIdentity {
    bool hasBoardRole = false;
    QString primaryTitleEn;
    QString primaryTitleAr;
    QString primaryClassificationEn;
    QString primaryClassificationAr;
    QString primaryClassificationCode;
    QString companyNameEn;
    QString companyNameAr;
    QList<BoardMembership> memberships;

    // No board role, no texts, no seats.
    static UserBoardIdentity empty() { return {}; }
    // Throws std::invalid_argument when the memberships list holds anything but objects: a half-read
    // list would show a person's seats wrongly.
    static UserBoardIdentity fromJson(const QJsonObject& j);

    // In the interface language, the Arabic text first in Arabic, falling back to the other language.
    QString title() const;
    QString classification() const;
    QString company() const;

    bool operator==(const UserBoardIdentity&) const = default;
};

} // namespace quorvel
