#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// Opens the desktop's microphone settings: on Windows its microphone privacy page
// ("ms-settings:privacy-microphone") through the URL launcher; on other desktops the sound settings
// of the desktop in use, or a general sound control, when one is installed. Never fails: answers
// whether something was opened, and writes a diagnostics line when nothing could be.
QCoro::Task<bool> openMicrophoneSettings();

// The programs that show sound settings on freedesktop systems, the current desktop's first
// (`currentDesktop` as in XDG_CURRENT_DESKTOP, e.g. "ubuntu:GNOME").
struct SettingsProgram {
    QString program;
    QStringList arguments;
};
QList<SettingsProgram> soundSettingsPrograms(const QString& currentDesktop);

} // namespace quorvel
