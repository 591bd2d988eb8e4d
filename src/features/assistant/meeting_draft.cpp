// The title and start time of a meeting asked for in words.
#include "features/assistant/ask_quorvel_intent.h"
#include "features/assistant/intent_phrases.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The patterns leave out QRegularExpression::UseUnicodePropertiesOption on purpose: "\d" is an ASCII
// digit and "\b" a boundary of ASCII word characters, so Arabic letters next to a digit count as a
// boundary.
QRegularExpression pattern(const QString& source, bool ignoreCase = false)
{
    return QRegularExpression(source, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                 : QRegularExpression::NoPatternOption);
}

constexpr int kDefaultHour = 9;   // a day named without a time starts at nine
constexpr int kAfternoonUpTo = 6; // a bare 1 to 6 means the afternoon
constexpr int kEveningUpTo = 11;  // "tonight at 1 to 11" means the evening
constexpr int kMinutesPerDay = 24 * 60;

// The same wall-clock date and time in the zone `now` was given in. A time that the change to summer
// time skips (02:30 on that night in much of Europe) is read as the moment it would have been, after
// the change (03:30), instead of giving no valid start at all.
QDateTime inZoneOf(const QDateTime& now, QDate date, QTime time)
{
    const bool zoned = now.timeSpec() == Qt::TimeZone;
    if (now.timeSpec() == Qt::OffsetFromUTC)
        return QDateTime(date, time, Qt::OffsetFromUTC, now.offsetFromUtc());
    const QDateTime at =
        zoned ? QDateTime(date, time, now.timeZone()) : QDateTime(date, time, now.timeSpec());
    if (at.isValid() || !date.isValid())
        return at;
    const QDateTime dayStart = zoned ? date.startOfDay(now.timeZone()) : date.startOfDay(now.timeSpec());
    const QDateTime skipped(date, time, Qt::OffsetFromUTC, dayStart.offsetFromUtc());
    return zoned ? skipped.toTimeZone(now.timeZone()) : skipped.toLocalTime();
}

// Minutes past midnight of day `days` after `now`'s date, counted in calendar days so that a change
// to or from daylight saving time on the way moves no start by an hour.
QDateTime dayAndMinutes(const QDateTime& now, qint64 days, int minutes)
{
    const QDate date = now.date().addDays(days + minutes / kMinutesPerDay);
    return inZoneOf(now, date, QTime(0, 0).addSecs((minutes % kMinutesPerDay) * 60));
}

} // namespace

MeetingDraft parseMeetingDraft(const QString& text, const QDateTime& now)
{
    const QString t = intent_detail::_asciiDigits(normalizeArabic(text.toLower()));
    return {.title = intent_detail::_extractMeetingTitle(text), .when = intent_detail::_parseWhen(t, now)};
}

namespace intent_detail {

std::optional<QDateTime> _parseWhen(const QString& t, const QDateTime& now)
{
    static const QRegularExpression relativeEn =
        pattern(uR"(\bin\s+(\d{1,3})\s*(min|mins|minute|minutes|hr|hrs|hour|hours)\b)"_s);
    static const QRegularExpression relativeAr =
        pattern(uR"(بعد\s+(\d{1,3})\s*(دقيقه|دقايق|دقائق|ساعه|ساعات))"_s);
    static const QRegularExpression oneOrTwoHours = pattern(uR"(بعد\s+ساعه|بعد\s+ساعتين)"_s);
    static const QRegularExpression dayAfterTomorrow = pattern(u"day after tomorrow|بعد بكره"_s);
    static const QRegularExpression tomorrow = pattern(uR"(\btomorrow\b|بكره)"_s);
    static const QRegularExpression today = pattern(uR"(\btoday\b|\btonight\b|اليوم|الليله)"_s);
    static const QRegularExpression tonight = pattern(uR"(\btonight\b|الليله)"_s);
    static const QRegularExpression clock =
        pattern(uR"((?:\bat\s+|الساعه\s*|الساعة\s*)(\d{1,2})(?::(\d{2}))?\s*(am|pm|صباحا|مساء|ص|م)?)"_s);
    static const QRegularExpression bareClock = pattern(uR"(\b(\d{1,2})(?::(\d{2}))?\s*(am|pm)\b)"_s);

    QRegularExpressionMatch relative = relativeEn.match(t);
    if (!relative.hasMatch())
        relative = relativeAr.match(t);
    if (relative.hasMatch()) {
        const qint64 n = relative.captured(1).toLongLong();
        const QString unit = relative.captured(2);
        const bool hours = unit.startsWith(u'h') || unit.contains(u"ساع"_s);
        return now.addSecs(n * (hours ? 3600 : 60));
    }
    if (oneOrTwoHours.match(t).hasMatch())
        return now.addSecs(t.contains(u"ساعتين"_s) ? 2 * 3600 : 3600);

    std::optional<int> days;
    if (dayAfterTomorrow.match(t).hasMatch())
        days = 2;
    else if (tomorrow.match(t).hasMatch())
        days = 1;
    else if (today.match(t).hasMatch())
        days = 0;
    else
        days = _weekdayOffset(t, now);

    QRegularExpressionMatch time = clock.match(t);
    if (!time.hasMatch())
        time = bareClock.match(t);
    if (!time.hasMatch()) {
        if (!days)
            return std::nullopt;
        return dayAndMinutes(now, *days, kDefaultHour * 60);
    }

    int hour = time.captured(1).toInt();
    const int minute = time.captured(2).isEmpty() ? 0 : time.captured(2).toInt();
    const QString suffix = time.captured(3).toLower();
    if (suffix == u"pm"_s || suffix == u"مساء"_s || suffix == u"م"_s) {
        if (hour < 12)
            hour += 12;
    } else if (suffix == u"am"_s || suffix == u"صباحا"_s || suffix == u"ص"_s) {
        if (hour == 12)
            hour = 0;
    } else if (hour >= 1 && hour <= kEveningUpTo && tonight.match(t).hasMatch()) {
        hour += 12;
    } else if (hour >= 1 && hour <= kAfternoonUpTo) {
        hour += 12;
    }
    hour = std::clamp(hour, 0, 23);

    // Minutes past 59 roll over into the next hour (and past midnight into the next day).
    const int minutes = hour * 60 + minute;
    QDateTime candidate = dayAndMinutes(now, days.value_or(0), minutes);
    if (!days && candidate <= now)
        candidate = dayAndMinutes(now, 1, minutes);
    return candidate;
}

std::optional<int> _weekdayOffset(const QString& t, const QDateTime& now)
{
    const QList<QStringList>& weekdays = intentPhrases().weekdays;
    for (qsizetype i = 0; i < weekdays.size(); ++i) {
        const bool named = std::any_of(weekdays[i].begin(), weekdays[i].end(),
                                       [&t](const QString& name) { return t.contains(name); });
        if (named) {
            const int offset = ((int(i) + 1 - now.date().dayOfWeek()) % 7 + 7) % 7;
            return offset == 0 ? 7 : offset;
        }
    }
    return std::nullopt;
}

QString _extractMeetingTitle(const QString& text)
{
    static const QRegularExpression namedEn =
        pattern(uR"(\b(?:called|named|titled|entitled|about|regarding)\s+(.+)$)"_s, true);
    static const QRegularExpression namedAr = pattern(uR"((?:باسم|بعنوان|اسمه|عنوانه|حول)\s+(.+)$)"_s);
    // Where the title ends: a day word (with an "on" right before it), a day word in Arabic, "at", "in"
    // or "on" before a number, and an Arabic hour or "after" before a number.
    static const QList<QRegularExpression> cuts = {
        pattern(
            uR"((?:\s+on)?\s+\b(?:tomorrow|today|tonight|monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)"_s,
            true),
        pattern(
            uR"(\s+(?:بكره|بكرة|اليوم|الليله|الاثنين|الإثنين|الثلاثاء|الاربعاء|الأربعاء|الخميس|الجمعه|الجمعة|السبت|الاحد|الأحد))"_s),
        pattern(uR"(\s+\b(?:at|in|on)\b\s+\d)"_s, true),
        pattern(uR"(\s+(?:الساعه|الساعة|بعد)\s+[\d٠-٩])"_s),
    };

    QString title = namedEn.match(text).captured(1);
    if (title.trimmed().isEmpty())
        title = namedAr.match(text).captured(1);
    if (title.trimmed().isEmpty())
        return {};
    qsizetype cut = title.size();
    for (const QRegularExpression& re : cuts) {
        const QRegularExpressionMatch m = re.match(title);
        if (m.hasMatch())
            cut = std::min(cut, m.capturedStart());
    }
    return title.left(cut).trimmed();
}

} // namespace intent_detail

} // namespace quorvel
