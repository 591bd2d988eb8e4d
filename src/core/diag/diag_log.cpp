#include "core/diag/diag_log.h"

#include "core/diag/secret_mask.h"
#include "core/util/clock.h"
#include "core/util/whole_characters.h"

#include <QDateTime>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {

DiagLog& DiagLog::instance()
{
    static DiagLog* log = new DiagLog();
    return *log;
}

namespace {
// Local time of day without asking the C library for the zone on every line: the offset from UTC is
// looked up once per minute of wall-clock time (zone and daylight-saving changes fall on minute
// boundaries), which keeps logging cheap enough for one line per list item.
QTime localTimeOfDay()
{
    static qint64 offsetMs = 0;
    static qint64 validUntilMs = std::numeric_limits<qint64>::min();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs >= validUntilMs || nowMs < validUntilMs - 60'000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc()) * 1000;
        validUntilMs = (nowMs / 60'000 + 1) * 60'000;
    }
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 msOfDay = ((nowMs + offsetMs) % kDayMs + kDayMs) % kDayMs;
    return QTime::fromMSecsSinceStartOfDay(int(msOfDay));
}

void appendDigits(QString& out, int value, int width)
{
    char digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out += QLatin1StringView(digits, width);
}
} // namespace

QString DiagLog::formatLine(const QTime& time, const QString& tag, const QString& event,
                            const QString& detail)
{
    QString line;
    line.reserve(12 + tag.size() + event.size() + detail.size() + 8);
    appendDigits(line, time.hour(), 2);
    line += u':';
    appendDigits(line, time.minute(), 2);
    line += u':';
    appendDigits(line, time.second(), 2);
    line += u'.';
    appendDigits(line, time.msec(), 3);
    line += "  ["_L1;
    line += tag;
    line += "]  "_L1;
    line += event;
    if (!detail.isEmpty()) {
        line += "  "_L1;
        line += detail;
    }
    return line;
}

void DiagLog::log(const QString& tag, const QString& event, const QString& detail)
{
    const QTime now = _clock ? _clock->now().toLocalTime().time() : localTimeOfDay();
    _lines.append(formatLine(now, tag, maskSecrets(leftWholeCharacters(event, kMaxFieldLength)),
                             maskSecrets(leftWholeCharacters(detail, kMaxFieldLength))));
    if (_lines.size() > kMaxLines)
        _lines.remove(0, _lines.size() - kMaxLines);
    _changed();
}

QStringList DiagLog::linesNewestFirst() const
{
    QStringList reversed(_lines.crbegin(), _lines.crend());
    return reversed;
}

QString DiagLog::dump() const
{
    return _lines.join(u'\n');
}

void DiagLog::clear()
{
    _lines.clear();
    _changed();
}

void DiagLog::_changed()
{
    ++_changeCount;
    Q_EMIT changed(_changeCount);
}

void diag(const QString& tag, const QString& event, const QString& detail)
{
    try {
        DiagLog::instance().log(tag, event, detail);
    } catch (...) {
        // Logging must never be the reason an operation fails.
    }
}

} // namespace quorvel
