#pragma once

#include <QString>
#include <QTemporaryFile>

namespace quorvel::testing {

// Sends the process's standard error into a file for as long as the object lives, so a test can read
// what the code printed.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QString text() const;

private:
    QTemporaryFile _file;
    int _savedFd = -1;
};

} // namespace quorvel::testing
