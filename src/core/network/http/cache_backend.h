#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace quorvel {

// The GET cache's files in one folder, made (with its parents) on first use.
class CacheBackend {
public:
    explicit CacheBackend(QString folder);

    // The documents folder followed by "/api_cache".
    static QString defaultFolder();

    QCoro::Task<> write(QString name, QByteArray text);
    // The text, or nothing when the file does not exist or cannot be read.
    QCoro::Task<std::optional<QString>> read(QString name);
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
