#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace quorvel {

// Writes whole files so that a crash at any moment leaves the old file or the new one, never a torn
// one: the bytes go to `path` + ".tmp", are flushed to disk, and the temporary file is then renamed
// over `path` in one step.
class DurableFile {
public:
    enum class Step { temporaryWritten, renamed };

    static QString temporaryPath(const QString& path) { return path + QStringLiteral(".tmp"); }

    // Throws std::runtime_error when the file cannot be written or moved into place.
    static void writeReplacing(const QString& path, const QByteArray& bytes);

    // Called after each step; crash tests stop the process there. Empty in the application.
    static void setStepHookForTests(std::function<void(Step)> hook);
};

} // namespace quorvel
