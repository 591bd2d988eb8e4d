/*
 * Writes a temporary file, syncs it and renames it over the target, calling a test hook after each
 * stage. Writes to one path must not overlap, since they share the temporary name.
 */
#include "core/offline/durable_file.h"

#include "core/platform/owner_only.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvel {

namespace {

std::function<void(DurableFile::Step)>& stepHook()
{
    static std::function<void(DurableFile::Step)> hook;
    return hook;
}

void reached(DurableFile::Step step)
{
    if (stepHook())
        stepHook()(step);
}

bool syncToDisk(QFile& file)
{
    // Moves QFile's own buffer to the system first; the sync below covers only bytes the system
    // already has.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

void DurableFile::writeReplacing(const QString& path, const QByteArray& bytes)
{
    const QString temporary = temporaryPath(path);
    {
        // A temporary file left by a crash is replaced, not reused, so the new one is owner-only.
        QFile::remove(temporary);
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly::kFile))
            throw std::runtime_error("Cannot write " + temporary.toStdString() + ": " +
                                     file.errorString().toStdString());
        if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
            // Copied before close, which clears the file's error text.
            const std::string reason = file.errorString().toStdString();
            file.close();
            QFile::remove(temporary);
            throw std::runtime_error("Cannot write " + temporary.toStdString() + ": " + reason);
        }
    }
    // The block's end has closed the file, which Windows needs before a rename. A process stopped
    // here leaves the old document in place, and the next write removes the leftover temporary.
    reached(Step::temporaryWritten);

    // One rename replaces the old file, so there is no moment without a whole document in place.
    std::error_code error;
    // Paths are passed as UTF-16, so names outside ASCII do not depend on the narrow code page on
    // Windows.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throw std::runtime_error("Cannot move " + temporary.toStdString() +
                                 " into place: " + error.message());
    reached(Step::renamed);
}

void DurableFile::setStepHookForTests(std::function<void(Step)> hook)
{
    stepHook() = std::move(hook);
}

} // namespace quorvel
