/*
 * Keeps a few numbers per meeting in the preference store: two plain versions, and one JSON text
 * that holds a version per attachment. Nothing is held in memory, so reads and writes go straight
 * to the preferences under a fixed prefix followed by the meeting id. What the setters have
 * written also decides isFirstOpen, which asks which keys exist.
 */
#include "features/reviewpack/pack_version_store.h"

#include "core/platform/preference_store.h"
#include "core/util/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

PackVersionStore::PackVersionStore(std::shared_ptr<PreferenceStore> preferences)
    : _preferences(std::move(preferences))
{
}

QString PackVersionStore::_ackedKey(const QString& meetingId)
{
    return u"pkv.acked."_s + meetingId;
}

QString PackVersionStore::_cachedKey(const QString& meetingId)
{
    return u"pkv.cached."_s + meetingId;
}

QString PackVersionStore::_attKey(const QString& meetingId)
{
    return u"pkv.att."_s + meetingId;
}

void PackVersionStore::setAcknowledged(const QString& meetingId, qint64 version)
{
    _preferences->setInt(_ackedKey(meetingId), version);
}

void PackVersionStore::setCached(const QString& meetingId, qint64 version)
{
    _preferences->setInt(_cachedKey(meetingId), version);
}

void PackVersionStore::setSeenAttachments(const QString& meetingId, const QMap<QString, qint64>& versions)
{
    JsonFields fields;
    for (auto it = versions.begin(); it != versions.end(); ++it)
        fields.append({it.key(), QJsonValue(it.value())});
    _preferences->setString(_attKey(meetingId), QString::fromUtf8(orderedJsonObject(fields)));
}

qint64 PackVersionStore::acknowledged(const QString& meetingId) const
{
    return _preferences->getInt(_ackedKey(meetingId)).value_or(0);
}

qint64 PackVersionStore::cached(const QString& meetingId) const
{
    return _preferences->getInt(_cachedKey(meetingId)).value_or(0);
}

QMap<QString, qint64> PackVersionStore::seenAttachments(const QString& meetingId) const
{
    const QString text = _preferences->getString(_attKey(meetingId)).value_or(QString());
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return {};
    QMap<QString, qint64> versions;
    const QJsonObject o = document.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // A null counts as version 0 and a fraction is cut towards zero: {"a": null, "b": 2.7}
        // gives a 0 and b 2, while {"a": 1, "b": "2"} gives an empty map.
        if (it.value().isNull())
            versions.insert(it.key(), 0);
        else if (it.value().isDouble())
            versions.insert(it.key(), static_cast<qint64>(std::trunc(it.value().toDouble())));
        else
            return {};
    }
    return versions;
}

bool PackVersionStore::isFirstOpen(const QString& meetingId) const
{
    // Asks for the keys, not their values: a stored version 0 already ends the first open, while
    // an acknowledged version alone does not.
    return !_preferences->contains(_cachedKey(meetingId)) && !_preferences->contains(_attKey(meetingId));
}

} // namespace quorvel
