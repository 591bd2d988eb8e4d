#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel {

class AppSegmentedTabs;
class KitText;
class ProviderScope;
class ProfilePhotoAvatar;
class TapCard;
struct ProxyConfig;

// The page of the home shell's Profile section: the user's photo, name and e-mail, board identity,
// the entries to the password, security, audio and diagnostics pages, the server line, the signing
// identity, the appearance and language choices, the app lock and "Sign Out".
class ProfileTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1320;
    static constexpr const char* kDiagnosticsSwitch = "profile.diagnostics";

    explicit ProfileTab(ProviderScope& scope, QWidget* parent = nullptr);

    // "<host> · via proxy <host>:<port>" or "<host> · Direct connection"; the whole address when it has
    // no host.
    static QString serverLine(const QString& address, const ProxyConfig& proxy);

    QPushButton* signOutButton() const { return _signOut; }

private:
    QWidget* _userCard();
    QWidget* _entriesCard();
    QWidget* _appearanceCard();
    QWidget* _languageCard();
    void _showSession();
    void _showServer();
    void _open(QWidget* page);
    void _signOutNow();

    ProviderScope& _scope;
    KitText* _name = nullptr;
    KitText* _email = nullptr;
    ProfilePhotoAvatar* _avatar = nullptr;
    KitText* _serverSubtitle = nullptr;
    TapCard* _diagnostics = nullptr;
    QWidget* _diagnosticsDivider = nullptr;
    QWidget* _appLock = nullptr;
    AppSegmentedTabs* _theme = nullptr;
    AppSegmentedTabs* _language = nullptr;
    QPushButton* _signOut = nullptr;
};

} // namespace quorvel
