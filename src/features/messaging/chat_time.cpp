/*
 * Picks a short label that tells when a message was sent, by comparing local calendar dates.
 */
#include "features/messaging/chat_time.h"

#include "core/l10n/l10n.h"

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

QString formatChatTime(const std::optional<QDateTime>& time, const QDateTime& now)
{
    if (!time || !time->isValid())
        return {};
    // Both times go to local time before their dates are compared; a UTC date can differ from the
    // reader's.
    const QDateTime local = time->toLocalTime();
    // Calendar days, so a message of 23:50 yesterday read at 00:10 is "Yesterday", not "today".
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return u"%1:%2"_s.arg(local.time().hour(), 2, 10, QChar(u'0'))
            .arg(local.time().minute(), 2, 10, QChar(u'0'));
    if (days == 1)
        return L10n::t(u"Yesterday"_s);
    if (days < 7) {
        static const std::array<QString, 7> names{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s,
                                                  u"Fri"_s, u"Sat"_s, u"Sun"_s};
        // Qt counts weekdays from 1 for Monday to 7 for Sunday, so Sunday takes index 6.
        return L10n::t(names.at(std::size_t(local.date().dayOfWeek() - 1)));
    }
    return u"%1/%2/%3"_s.arg(local.date().day(), 2, 10, QChar(u'0'))
        .arg(local.date().month(), 2, 10, QChar(u'0'))
        .arg(local.date().year());
}

} // namespace quorvel
