/*
 * Formats dates and times for display with English names and a 12-hour clock, whatever the
 * interface language. Functions given a QDateTime convert it to local time first, while a QDate is
 * used as it stands. Only the texts that contain a clock time get direction marks.
 */
#include "features/meetings/meeting_dates.h"

#include "core/l10n/l10n.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace quorvel::meeting_dates {

namespace {

// Built on the first call and shared afterwards.
const QLocale& us()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// English digits and "AM"/"PM" read left to right also inside a right-to-left line.
QString leftToRight(const QString& text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the two must stay paired.
    return L10n::arabic() ? u"\u2066"_s + text + u"\u2069"_s : text;
}

} // namespace

QString cardDate(const QDateTime& t)
{
    return leftToRight(us().toString(t.toLocalTime(), u"ddd, d MMM yyyy \u2022 h:mm AP"_s));
}

QString shortDate(QDate day)
{
    return us().toString(day, u"d MMM yyyy"_s);
}

QString time(const QDateTime& t)
{
    return leftToRight(us().toString(t.toLocalTime(), u"h:mm AP"_s));
}

QString monthTitle(QDate month)
{
    return us().toString(month, u"MMMM yyyy"_s);
}

QString longDay(QDate day)
{
    return us().toString(day, u"dddd, d MMMM yyyy"_s);
}

// Qt counts weekdays from 1 for Monday to 7 for Sunday.
QString weekdayShort(int dayOfWeek)
{
    return us().dayName(dayOfWeek, QLocale::ShortFormat);
}

QString dayOfMonth(const QDateTime& t)
{
    return us().toString(t.toLocalTime(), u"d"_s);
}

QString monthShort(const QDateTime& t)
{
    return us().toString(t.toLocalTime(), u"MMM"_s);
}

} // namespace quorvel::meeting_dates
