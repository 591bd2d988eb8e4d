/*
 * Opens a microphone or sound settings page in a way chosen at compile time: a settings address on
 * Windows, elsewhere the first program from an ordered list that is installed and starts. The
 * public function wraps either route, turning exceptions and a plain false into one diagnostics
 * line and a false answer.
 */
#include "core/desktop/microphone_settings.h"

#include "core/diag/diag.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kDiagTag = "audio"_L1;

#ifdef Q_OS_WIN
QCoro::Task<bool> openPlatformSettings()
{
    auto launcher = PlatformRegistry::instance().get<UrlLauncher>();
    if (!launcher)
        co_return false;
    co_return co_await launcher->launchUrl(QUrl(u"ms-settings:privacy-microphone"_s));
}
#else
QCoro::Task<bool> openPlatformSettings()
{
    // Stops at the first program that starts; one that is missing or fails to start passes the
    // turn to the next. Success means the process was launched, not that its window appeared.
    for (const SettingsProgram& candidate :
         soundSettingsPrograms(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        const QString path = QStandardPaths::findExecutable(candidate.program);
        if (!path.isEmpty() && QProcess::startDetached(path, candidate.arguments))
            co_return true;
    }
    co_return false;
}
#endif

} // namespace

QList<SettingsProgram> soundSettingsPrograms(const QString& currentDesktop)
{
    const SettingsProgram gnome{u"gnome-control-center"_s, {u"sound"_s}};
    const SettingsProgram plasma{u"systemsettings"_s, {u"kcm_pulseaudio"_s}};
    const SettingsProgram plasma5{u"kcmshell5"_s, {u"kcm_pulseaudio"_s}};
    const SettingsProgram mate{u"mate-volume-control"_s, {}};
    // Its fourth tab lists the input devices.
    const SettingsProgram generic{u"pavucontrol"_s, {u"--tab=4"_s}};

    QList<SettingsProgram> ordered;
    // "ubuntu:GNOME" becomes "ubuntu" and "gnome", which puts gnome-control-center first, followed
    // by systemsettings, kcmshell5, mate-volume-control and pavucontrol. When several known
    // desktops are named, the order of these tests decides, not their order in the text.
    const QStringList desktops = currentDesktop.toLower().split(u':', Qt::SkipEmptyParts);
    if (desktops.contains("kde"_L1))
        ordered << plasma << plasma5;
    else if (desktops.contains("mate"_L1))
        ordered << mate;
    else if (desktops.contains("gnome"_L1) || desktops.contains("unity"_L1))
        ordered << gnome;
    // Appends the programs not listed yet, compared by program name, so each appears once. An
    // empty or unknown desktop gets exactly this order.
    for (const SettingsProgram& p : {gnome, plasma, plasma5, mate, generic}) {
        const bool listed = std::any_of(ordered.cbegin(), ordered.cend(),
                                        [&](const SettingsProgram& o) { return o.program == p.program; });
        if (!listed)
            ordered << p;
    }
    return ordered;
}

QCoro::Task<bool> openMicrophoneSettings()
{
    bool opened = false;
    QString failure;
    try {
        // If this throws, opened keeps its false, so the check below logs both kinds of failure.
        opened = co_await openPlatformSettings();
        if (!opened)
            failure = u"no settings page or program could be opened"_s;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"unknown error"_s;
    }
    if (!opened)
        diag(kDiagTag, u"micSettings.FAIL"_s, failure);
    co_return opened;
}

} // namespace quorvel
