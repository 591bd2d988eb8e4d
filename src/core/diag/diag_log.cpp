#include "core/diag/diag_log.h"

#include "core/diag/secret_mask.h"
#include "core/util/clock.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DiagLog& DiagLog::instance()
{
    static DiagLog* log = new DiagLog();
    return *log;
}

QString DiagLog::formatLine(const QTime& time, const QString& tag, const QString& event,
                            const QString& detail)
{
    QString line = time.toString(u"HH:mm:ss.zzz"_s);
    line.reserve(line.size() + tag.size() + event.size() + detail.size() + 8);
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
    const QTime now = _clock ? _clock->now().toLocalTime().time() : QTime::currentTime();
    _lines.append(formatLine(now, tag, maskSecrets(event), maskSecrets(detail)));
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
