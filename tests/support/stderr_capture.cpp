/*
 * Swaps descriptor 2 for a temporary file and back, flushing before each switch so buffered text
 * lands where it was meant.
 */
#include "stderr_capture.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace quorvel::testing {

StderrCapture::StderrCapture()
{
    if (!_file.open())
        return;
    std::fflush(stderr);
    _savedFd = ::dup(STDERR_FILENO);
    ::dup2(_file.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    if (_savedFd < 0)
        return;
    std::fflush(stderr);
    ::dup2(_savedFd, STDERR_FILENO);
    ::close(_savedFd);
}

QString StderrCapture::text() const
{
    std::fflush(stderr);
    // Opened anew because `_file` shares its offset with stderr: reading through it would move
    // later writes.
    QFile f(_file.fileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace quorvel::testing
