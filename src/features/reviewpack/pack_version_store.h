#pragma once

#include <QMap>
#include <QString>

#include <memory>

namespace quorvel {

class PreferenceStore;

// What this device remembers about each meeting's pack: the version the user marked as read, the version
// last applied here and the version of each attachment the user has seen. Keys are built from the meeting
// id as it is given; nothing is ever deleted here.
class PackVersionStore {
public:
    explicit PackVersionStore(std::shared_ptr<PreferenceStore> preferences);

    static QString _ackedKey(const QString& meetingId);
    static QString _cachedKey(const QString& meetingId);
    static QString _attKey(const QString& meetingId);

    void setAcknowledged(const QString& meetingId, qint64 version);
    void setCached(const QString& meetingId, qint64 version);
    // Replaces what was stored; an empty map is stored too ("{}").
    void setSeenAttachments(const QString& meetingId, const QMap<QString, qint64>& versions);

    // 0 when none is stored.
    qint64 acknowledged(const QString& meetingId) const;
    qint64 cached(const QString& meetingId) const;
    // Attachment id to version. All or nothing: any value that is neither a number nor null, or a text
    // that is not a JSON object, gives an empty map.
    QMap<QString, qint64> seenAttachments(const QString& meetingId) const;
    // True while neither a cached version nor seen attachments are stored for the meeting.
    bool isFirstOpen(const QString& meetingId) const;

private:
    std::shared_ptr<PreferenceStore> _preferences;
};

} // namespace quorvel
