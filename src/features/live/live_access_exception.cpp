/*
 * Recognises a refusal in an answer's JSON and turns it into an exception with the reason code and
 * both texts. fromBody() returns nothing for a body it doesn't know, which leaves the caller free
 * to treat the answer as something else.
 */
#include "features/live/live_access_exception.h"

#include "core/util/json_read.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QStringList kReasonCodes{u"RsvpPending"_s,  u"RsvpDeclined"_s,     u"NotInvited"_s,
                               u"NotPublished"_s, u"MeetingCancelled"_s, u"MeetingDeleted"_s};

} // namespace

// The base is initialised before the members, so it reads the parameters before the moves empty
// them.
LiveAccessException::LiveAccessException(QString reasonCode, QString messageEn, QString messageAr)
    : AppException(messageEn.isEmpty() ? reasonCode : messageEn)
    , _reasonCode(std::move(reasonCode))
    , _messageEn(std::move(messageEn))
    , _messageAr(std::move(messageAr))
{
}

bool LiveAccessException::isRsvp() const
{
    return _reasonCode == "RsvpPending"_L1 || _reasonCode == "RsvpDeclined"_L1;
}

std::optional<LiveAccessException> LiveAccessException::fromBody(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject j = body.toObject();
    // A missing "allowed" is undefined, which differs from false, and so does the text "false".
    if (j.value("allowed"_L1) != QJsonValue(false))
        return std::nullopt;
    const QString code = json::text(j, {"reasonCode"});
    if (!kReasonCodes.contains(code))
        return std::nullopt;
    return LiveAccessException(code, json::text(j, {"messageEn"}), json::text(j, {"messageAr"}));
}

} // namespace quorvel
