#pragma once

#include <QJsonObject>
#include <QString>

namespace quorvel {

// One board or committee seat of a person, as the organisation structure keeps it.
struct BoardMembership {
    QString committeeName;
    QString committeeTypeNameEn;
    QString committeeTypeNameAr;
    bool isBoard = false;
    QString positionNameEn;
    QString positionNameAr;
    QString classificationCode;
    QString classificationNameEn;
    QString classificationNameAr;
    bool isChairperson = false;
    bool isSecretary = false;
    bool isVotingEligible = false;

    static BoardMembership fromJson(const QJsonObject& j);

    // In the interface language. The committee falls back to its type's name; the position and the
    // classification fall back to English only (an English interface never shows the Arabic ones).
    QString committee() const;
    QString position() const;
    QString classification() const;

    bool operator==(const BoardMembership&) const = default;
};

} // namespace quorvel
