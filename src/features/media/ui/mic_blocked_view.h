#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace quorvel {

// What a call screen shows when the microphone cannot be captured: a crossed-out microphone,
// "Microphone is blocked", how to allow it, and the screen's buttons. "Open microphone settings" is
// left out where this desktop has no settings program to open.
class MicBlockedView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The guest's screen rejoins; the others try again.
        bool rejoin = false;
        // Adds "Try again".
        bool offerTryAgain = false;
        // Whether a sound settings program is installed; looked up when not given.
        std::optional<bool> settingsAvailable;
    };

    explicit MicBlockedView(Options options, QWidget* parent = nullptr);

    // The body for this system: Windows sends the user to its privacy page, other desktops to their
    // sound settings.
    static QString bodyText(bool rejoin);
    // Whether a program of the desktop's sound settings is installed.
    static bool settingsProgramInstalled();
    // The reason a failure view shows for a media error: none for an empty error or a blocked
    // microphone (which has its own view).
    static std::optional<QString> failureReason(const std::optional<QString>& error);

Q_SIGNALS:
    void closeRequested();
    void tryAgainRequested();
};

} // namespace quorvel
