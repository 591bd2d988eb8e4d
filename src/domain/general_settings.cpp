/*
 * Reads the general settings from JSON and sums up the feature switches for diagnostics.
 */
#include "domain/general_settings.h"

#include "domain/settings_read.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

GeneralSettings GeneralSettings::fromJson(const QJsonObject& j)
{
    // A default-built object supplies the fallbacks, so the defaults live in the header alone:
    // quick meetings on, 30 minutes.
    GeneralSettings s;
    s.enableQuickMeeting = settings_read::flag(j, "enableQuickMeeting", s.enableQuickMeeting);
    s.mobileSessionTimeoutMinutes =
        settings_read::number(j, "mobileSessionTimeoutMinutes", s.mobileSessionTimeoutMinutes, true);
    const QJsonObject features = j.value("mobileFeatures"_L1).toObject();
    for (auto it = features.begin(); it != features.end(); ++it) {
        // Values that are not booleans are dropped, so a switch sent as the text "false" stays on
        // through feature().
        if (it.value().isBool())
            s.mobileFeatures.insert(it.key(), it.value().toBool());
    }
    return s;
}

QString GeneralSettings::readSummary(const QJsonObject& answer, const GeneralSettings& read)
{
    QStringList off;
    for (auto it = read.mobileFeatures.begin(); it != read.mobileFeatures.end(); ++it) {
        if (!it.value())
            off << it.key();
    }
    off.sort();
    // With three switches kept and two off, this reads: mobileFeatures field=true count=3
    // off=[a,b].
    return u"mobileFeatures field=%1 count=%2 off=[%3]"_s.arg(
        answer.contains("mobileFeatures"_L1) ? u"true"_s : u"false"_s,
        QString::number(read.mobileFeatures.size()), off.join(u","_s));
}

} // namespace quorvel
