#pragma once

#include <QObject>
#include <optional>

#include <QDBusMessage>
class QWidget;

namespace quorvel {

// The desktop's light or dark preference, read from the freedesktop appearance portal
// ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 no preference).
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    // Reads the setting without blocking; `read` reports the answer (nothing when it cannot be read).
    void requestPrefersDark();

    // Tells the window manager which title-bar variant the window wants (X11's _GTK_THEME_VARIANT).
    static void setTitleBarDark(QWidget* window, bool dark);

Q_SIGNALS:
    void changed();
    void read(std::optional<bool> prefersDark);

private:
    void _readWith(const QString& method, bool fallBack);

private Q_SLOTS:
    // Takes the whole message: a typed slot would need D-Bus types registered before the first connect.
    void _onSettingChanged(const QDBusMessage& message);
};

} // namespace quorvel
