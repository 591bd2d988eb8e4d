#include "core/diag/diag_log.h"

#include "core/diag/secret_mask.h"
#include "core/network/signalr/deferred.h"
#include "core/util/clock.h"
#include "core/util/whole_characters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QThread>
#include <deque>
#include <limits>
#include <vector>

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
QTime localTimeOfDay(qint64 atMs)
{
    static qint64 offsetMs = 0;
    static qint64 validUntilMs = std::numeric_limits<qint64>::min();
    if (atMs >= validUntilMs || atMs < validUntilMs - 60'000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(atMs).offsetFromUtc()) * 1000;
        validUntilMs = (atMs / 60'000 + 1) * 60'000;
    }
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 msOfDay = ((atMs + offsetMs) % kDayMs + kDayMs) % kDayMs;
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
    logWrittenAt(QDateTime::currentMSecsSinceEpoch(), tag, event, detail);
}

void DiagLog::logWrittenAt(qint64 writtenAtMs, const QString& tag, const QString& event,
                           const QString& detail)
{
    const QTime now = _clock ? _clock->now().toLocalTime().time() : localTimeOfDay(writtenAtMs);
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

namespace {

// Lines written on worker threads, waiting for the interface thread. They are added a slice at a time,
// so that a worker writing thousands of lines does not hold the interface up for as long.
constexpr qsizetype kLinesPerTurn = 100;

struct WaitingLine {
    qint64 writtenAtMs;
    QString tag;
    QString event;
    QString detail;
};

struct WaitingLines {
    QMutex mutex;
    std::deque<WaitingLine> lines;
    bool sliceQueued = false;
    QList<Deferred<void>> caughtUp; // settled once the lines are all in; interface thread only
};

WaitingLines& waiting()
{
    static WaitingLines* lines = new WaitingLines();
    return *lines;
}

void addWaitingSlice()
{
    std::vector<WaitingLine> slice;
    bool more = false;
    {
        QMutexLocker lock(&waiting().mutex);
        std::deque<WaitingLine>& lines = waiting().lines;
        const qsizetype n = std::min<qsizetype>(kLinesPerTurn, qsizetype(lines.size()));
        slice.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.begin() + n));
        lines.erase(lines.begin(), lines.begin() + n);
        more = !lines.empty();
        waiting().sliceQueued = more;
    }
    for (const WaitingLine& line : slice) {
        try {
            DiagLog::instance().logWrittenAt(line.writtenAtMs, line.tag, line.event, line.detail);
        } catch (...) {
            // As diag(): logging must never be the reason an operation fails.
        }
    }
    if (more) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), addWaitingSlice, Qt::QueuedConnection);
        return;
    }
    for (const Deferred<void>& done : std::exchange(waiting().caughtUp, {}))
        done.resolve();
}

bool hasWaitingLines()
{
    QMutexLocker lock(&waiting().mutex);
    return !waiting().lines.empty() || waiting().sliceQueued;
}

} // namespace

void diag(const QString& tag, const QString& event, const QString& detail)
{
    try {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            // The log lives on the interface thread; the lines of one thread keep their order.
            QMutexLocker lock(&waiting().mutex);
            std::deque<WaitingLine>& lines = waiting().lines;
            lines.push_back({QDateTime::currentMSecsSinceEpoch(), tag, event, detail});
            // A line older than the newest the log keeps would be pushed out by those behind it before
            // anyone could read it: it goes here, on the writing thread, so that a worker that writes tens
            // of thousands costs the interface thread only what the log keeps.
            if (qsizetype(lines.size()) > DiagLog::kMaxLines)
                lines.pop_front();
            if (!std::exchange(waiting().sliceQueued, true))
                QMetaObject::invokeMethod(app, addWaitingSlice, Qt::QueuedConnection);
            return;
        }
        DiagLog::instance().log(tag, event, detail);
    } catch (...) {
        // Logging must never be the reason an operation fails.
    }
}

QCoro::Task<> diagCaughtUp()
{
    if (!hasWaitingLines())
        co_return;
    const Deferred<void> done;
    waiting().caughtUp.append(done);
    co_await done;
}

} // namespace quorvel
