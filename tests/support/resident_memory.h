#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorvel::testing {

// A line of a process's status (this one when `pid` is 0) in KB; 0 when it cannot be read.
inline qint64 statusKb(const QByteArray& field, qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The resident memory of a process (this one when `pid` is 0), in KB; 0 when it cannot be read.
inline qint64 residentKb(qint64 pid = 0)
{
    return statusKb("VmRSS:", pid);
}

// The most resident memory this process had since the last resetPeakResident(), in KB.
inline qint64 peakResidentKb()
{
    return statusKb("VmHWM:");
}

// Starts the peak over from the memory resident now; false when the system does not allow it.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace quorvel::testing
