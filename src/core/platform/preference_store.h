#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace quorvel {

// The plain key-value preference store: an INI file under the user's configuration folder.
// Typed getters answer nothing for a missing key or a value of another type.
class PreferenceStore {
public:
    explicit PreferenceStore(const QString& filePath);
    ~PreferenceStore();

    // The store in the file at `filePath`, made with its folder when missing, both owner-only.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> open(QString filePath);

    QString filePath() const;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setStringList(const QString& key, const QStringList& value);

    bool contains(const QString& key) const;
    QStringList keys() const;
    void remove(const QString& key);
    void clear();
    // Writes pending changes to disk; false when the file cannot be written.
    bool flush();

private:
    std::unique_ptr<QSettings> _settings;
};

} // namespace quorvel
