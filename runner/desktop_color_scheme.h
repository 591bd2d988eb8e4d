#pragma once

#include <QObject>
#include <optional>

#include <QDBusVariant>
class QWidget;

namespace quorvel {

// The desktop's light or dark preference, read from the freedesktop appearance portal
// ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 no preference).
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    // True for dark, false for light; nothing when the setting cannot be read.
    std::optional<bool> prefersDark() const;

    // Tells the window manager which title-bar variant the window wants (X11's _GTK_THEME_VARIANT).
    static void setTitleBarDark(QWidget* window, bool dark);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void _onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

} // namespace quorvel
