/*
 * Keeps typed preferences as tagged text in an INI file through QSettings. Each setter writes a
 * type letter, a colon and the value, and the matching getter goes through `tagged`, which accepts
 * only its own letter. Setters change the settings object in memory, and `flush` forces them out
 * and reports the result. `open` prepares the folder and file first, so the settings object always
 * starts on an existing file there.
 */
#include "core/platform/preference_store.h"

#include "core/platform/owner_only.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <stdexcept>

namespace quorvel {

namespace {
// Values are stored with a one-letter type prefix so that a bool never reads back as text.
constexpr QChar kText = u's';
constexpr QChar kBool = u'b';
constexpr QChar kInt = u'i';
constexpr QChar kDouble = u'd';
constexpr QChar kList = u'l';

std::optional<QString> tagged(const QSettings& s, const QString& key, QChar tag)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString raw = v.toString();
    // An int stored as "i:42" gives "42" to `getInt` and nothing to `getString`. A bare "s:"
    // passes the size check, so an empty text reads back as empty rather than missing.
    if (raw.size() < 2 || raw.at(0) != tag || raw.at(1) != u':')
        return std::nullopt;
    return raw.mid(2);
}
} // namespace

PreferenceStore::PreferenceStore(const QString& filePath)
    : _settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// Defined here because the unique_ptr needs the complete QSettings type, which the header only
// forward-declares.
PreferenceStore::~PreferenceStore() = default;

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceStore::open(QString filePath)
{
    if (!OwnerOnly::makeFolder(QFileInfo(filePath).absolutePath()))
        throw std::runtime_error("Cannot create the preferences folder");
    // The settings writer replaces the file keeping the mode of the one it replaces.
    if (!OwnerOnly::makeFile(filePath))
        throw std::runtime_error("Cannot create the preference file");
    // QSettings reports no error from its constructor, so the status has to be asked for
    // separately.
    auto store = std::make_shared<PreferenceStore>(filePath);
    if (store->_settings->status() != QSettings::NoError)
        throw std::runtime_error("Cannot read the preference store");
    co_return store;
}

QString PreferenceStore::filePath() const
{
    return _settings->fileName();
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    return tagged(*_settings, key, kText);
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    const auto v = tagged(*_settings, key, kBool);
    if (!v)
        return std::nullopt;
    // A tagged value other than "true" reads as false, not as missing.
    return *v == u"true";
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const
{
    const auto v = tagged(*_settings, key, kInt);
    bool ok = false;
    // `ok` stays false when the key is missing and when the digits do not parse, so both cases end
    // as nothing.
    const qint64 n = v ? v->toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    const auto v = tagged(*_settings, key, kDouble);
    bool ok = false;
    const double n = v ? v->toDouble(&ok) : 0;
    return ok ? std::optional<double>(n) : std::nullopt;
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const
{
    const auto v = tagged(*_settings, key, kList);
    if (!v)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(v->toUtf8());
    // An empty list is stored as "l:[]" and passes this check, so it stays distinct from a missing
    // key.
    if (!doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : doc.array())
        out << item.toString();
    return out;
}

void PreferenceStore::setString(const QString& key, const QString& value)
{
    // The last setter decides the type: a key rewritten by another setter no longer answers to
    // `getString`.
    _settings->setValue(key, QString(kText) + u':' + value);
}

void PreferenceStore::setBool(const QString& key, bool value)
{
    _settings->setValue(key,
                        QString(kBool) + u':' + (value ? QStringLiteral("true") : QStringLiteral("false")));
}

void PreferenceStore::setInt(const QString& key, qint64 value)
{
    _settings->setValue(key, QString(kInt) + u':' + QString::number(value));
}

void PreferenceStore::setDouble(const QString& key, double value)
{
    // Seventeen significant digits are enough for a finite double to read back as exactly the same
    // value.
    _settings->setValue(key, QString(kDouble) + u':' + QString::number(value, 'g', 17));
}

void PreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
    _settings->setValue(key, QString(kList) + u':' + QString::fromUtf8(json));
}

bool PreferenceStore::contains(const QString& key) const
{
    // True for a value of whichever type, so a typed getter may still answer nothing.
    return _settings->contains(key);
}

QStringList PreferenceStore::keys() const
{
    return _settings->allKeys();
}

void PreferenceStore::remove(const QString& key)
{
    // QSettings also removes the keys below this one: removing "a" drops "a/b".
    _settings->remove(key);
}

void PreferenceStore::clear()
{
    _settings->clear();
}

bool PreferenceStore::flush()
{
    // Syncing also picks up changes other programs made to the file.
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}

} // namespace quorvel
