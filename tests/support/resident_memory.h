#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quorvel::testing {

// The resident memory of a process (this one when `pid` is 0), in KB; 0 when it cannot be read.
inline qint64 residentKb(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace quorvel::testing
