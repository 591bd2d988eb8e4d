/*
 * Formats dates for the meeting screens by handing one fixed pattern per function to
 * ComposedText::date; weekdayShort alone asks a QLocale directly, as it has a day number and no
 * date.
 */
#include "domain/meeting_dates.h"

#include "core/l10n/composed_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace quorvel::meeting_dates {

namespace {

// Built on the first call and kept; initialising a function-local static is thread-safe.
const QLocale& us()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString cardDate(const QDateTime& t)
{
    return ComposedText::date(t, u"ddd, d MMM yyyy \u2022 h:mm AP"_s);
}

QString shortDate(QDate day)
{
    return ComposedText::date(day, u"d MMM yyyy"_s);
}

QString time(const QDateTime& t)
{
    // AP switches h to the 12-hour clock, so 14:05 reads "2:05 PM".
    return ComposedText::date(t, u"h:mm AP"_s);
}

QString monthTitle(QDate month)
{
    return ComposedText::date(month, u"MMMM yyyy"_s);
}

QString longDay(QDate day)
{
    return ComposedText::date(day, u"dddd, d MMMM yyyy"_s);
}

QString weekdayShort(int dayOfWeek)
{
    // A number outside 1 to 7 gives empty text.
    return us().dayName(dayOfWeek, QLocale::ShortFormat);
}

QString dayOfMonth(const QDateTime& t)
{
    return ComposedText::date(t, u"d"_s);
}

QString monthShort(const QDateTime& t)
{
    return ComposedText::date(t, u"MMM"_s);
}

} // namespace quorvel::meeting_dates
