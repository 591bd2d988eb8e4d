#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace quorvel {

// The organisation's general settings.
struct GeneralSettings {
    static constexpr const char* kPath = "/api/general-settings";
    static constexpr const char* kGroupName = "general";

    bool enableQuickMeeting = true;
    qint64 mobileSessionTimeoutMinutes = 30;
    // The feature switches the server sends; a name it does not send is on.
    QMap<QString, bool> mobileFeatures;

    static GeneralSettings fromJson(const QJsonObject& j);
    bool feature(const QString& key) const { return mobileFeatures.value(key, true); }
    // The diagnostics detail of a read: whether the answer had the switches, how many were kept and
    // which are off.
    static QString readSummary(const QJsonObject& answer, const GeneralSettings& read);

    bool operator==(const GeneralSettings&) const = default;
};

} // namespace quorvel
