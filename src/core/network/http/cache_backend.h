#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace quorvel {

// The GET cache's files in one folder, made (with its parents) on first use. The folder and its files
// are owner-only.
class CacheBackend {
public:
    explicit CacheBackend(QString folder);

    // "api_cache" in the application's cache folder.
    static QString defaultFolder();

    // Writes `bytes` as the file `name` and remembers that it was made from content with the given
    // fingerprint (see holds).
    QCoro::Task<> write(QString name, QByteArray bytes, size_t fingerprint);
    // Whether this process wrote the file `name` from content with `fingerprint` and the file still has
    // the size it was written with. Screens read the same answers again and again: such an answer is
    // then neither sealed nor written again.
    bool holds(const QString& name, size_t fingerprint) const;
    // The bytes, or nothing when the file does not exist or cannot be read.
    QCoro::Task<std::optional<QByteArray>> read(QString name);
    // Deletes the file when there is one.
    QCoro::Task<> remove(QString name);
    // Deletes every entry of the folder, recursively; an entry that cannot be deleted is skipped.
    // The folder itself stays.
    QCoro::Task<> clear();

    const QString& folder() const { return _folder; }

private:
    // The folder, made when missing; throws when it cannot be made.
    QString _ensure();

    QString _folder;
    bool _made = false;
};

} // namespace quorvel
