#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The two switches of the legacy local meeting recorder, edited on the diagnostics page and read by the
// audio-only meeting mesh when it joins. They live in memory only: every run of the program starts
// from the defaults below and nothing is ever stored.
struct LegacyRecorderSettings {
    // Whether joining a meeting on the audio-only mesh starts the recorder.
    bool recordMeetingsEnabled = true;
    // One of kRecordingLanguages, handed to the recorder when it starts.
    QString recordingLanguage = QStringLiteral("auto");

    static const QStringList kRecordingLanguages;

    // The process-wide settings (UI thread only).
    static LegacyRecorderSettings& instance();
};

} // namespace quorvel
