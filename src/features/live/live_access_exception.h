#pragma once

#include "core/errors/app_exception.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace quorvel {

// The server's refusal to let the user into a live meeting (an unanswered or declined invitation, a
// meeting not published, cancelled or deleted), with its explanation in English and Arabic.
class LiveAccessException : public AppException {
public:
    LiveAccessException(QString reasonCode, QString messageEn, QString messageAr);

    const QString& reasonCode() const { return _reasonCode; }
    const QString& messageEn() const { return _messageEn; }
    const QString& messageAr() const { return _messageAr; }
    // The refusal is about the user's answer to the invitation.
    bool isRsvp() const;

    // The refusal a body carries: "allowed" the JSON false and one of the known reason codes, letter
    // case included. None for any other body.
    static std::optional<LiveAccessException> fromBody(const QJsonValue& body);

private:
    QString _reasonCode;
    QString _messageEn;
    QString _messageAr;
};

} // namespace quorvel
