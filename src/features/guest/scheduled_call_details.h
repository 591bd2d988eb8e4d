#pragma once

#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_recipient.h"

#include <QList>
#include <optional>

namespace quorvel {

// A scheduled call with its invitees.
struct ScheduledCallDetails {
    ScheduledCall call;
    QList<ScheduledRecipient> recipients;

    // None when "recipients" holds something other than a list.
    static std::optional<ScheduledCallDetails> fromJson(const QJsonObject& j);
    bool operator==(const ScheduledCallDetails&) const = default;
};

} // namespace quorvel
