#include "core/diag/legacy_recorder_settings.h"

using namespace Qt::StringLiterals;

namespace quorvel {

const QStringList LegacyRecorderSettings::kRecordingLanguages{u"ar"_s, u"en"_s, u"auto"_s};

LegacyRecorderSettings& LegacyRecorderSettings::instance()
{
    static LegacyRecorderSettings settings;
    return settings;
}

} // namespace quorvel
