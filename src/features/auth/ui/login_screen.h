#pragma once

#include "domain/organization.h"
#include "features/auth/sign_in_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

class AppIconView;
class BusyButtonFace;
class GuideButton;
class KitErrorPanel;
class KitText;
class OrganizationCard;
class ProviderScope;
struct ProxyConfig;

// The page of a signed-out user: the organisation to use, the network proxy, sign-in with user name and
// password or the biometric prompt, a password-reset link, guest sign-in, joining a guest call by code
// and turning this computer into a room screen. It never leaves by itself after a sign-in: the session
// changes and the route table moves on.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // The reason shown by the biometric prompt (looked up).
    static constexpr const char* kBiometricReason = "Sign in to Quorvel";

    explicit LoginScreen(ProviderScope& scope, QWidget* parent = nullptr);

    OrganizationCard* organizationCard() const { return _card; }
    QPushButton* proxyEntry() const { return _proxy; }
    QLineEdit* userNameField() const { return _userName; }
    QLineEdit* passwordField() const { return _password; }
    QAction* passwordToggle() const { return _eye; }
    QPushButton* biometricButton() const { return _biometric; }
    QCheckBox* biometricOffer() const { return _offer; }
    QPushButton* signInButton() const { return _signIn; }
    QPushButton* forgotPasswordButton() const { return _forgot; }
    QPushButton* guestButton() const { return _guest; }
    QPushButton* joinCallButton() const { return _joinCall; }
    QPushButton* roomScreenButton() const { return _room; }
    GuideButton* guideButton() const { return _guideButton; }

    bool isBusy() const { return _busy; }
    bool isPasswordHidden() const;
    // The texts of the error and blocked-device panels, empty while hidden.
    QString errorText() const;
    QString blockedText() const;
    // The "Required" marks under the two fields, empty while hidden.
    QString userNameError() const;
    QString passwordError() const;

Q_SIGNALS:
    // "Set up as room screen": the room pairing route is to be shown.
    void roomScreenRequested();
    // The biometric probe of this opening has finished (for tests).
    void biometricProbeFinished();

private:
    QWidget* _buildBlockedPanel(QWidget* host);
    void _showOrganization();
    void _showProxy(const ProxyConfig& proxy);
    void _showBiometricControls();
    void _setBusy(bool busy);
    void _setError(const QString& text);
    void _setBlocked(const QString& text);
    bool _validate();
    void _openChooser();
    void _addOrganization();
    void _openProxySettings();
    void _submit();
    void _biometricSignIn();
    void _forgotPassword();
    void _openGuestDialog();
    void _joinGuestCall();
    // The user-name text trimmed when it looks like an e-mail address, else empty.
    QString _emailFromUserName() const;
    void _showResult(const SignInResult& result);

    static QCoro::Task<> _probeBiometrics(QPointer<LoginScreen> page);
    static QCoro::Task<> _select(QPointer<LoginScreen> page, Organization organization);
    static QCoro::Task<> _add(QPointer<LoginScreen> page, Organization organization);
    static QCoro::Task<> _runSignIn(QPointer<LoginScreen> page, QString userName, QString password);
    static QCoro::Task<> _runBiometricSignIn(QPointer<LoginScreen> page);
    static QCoro::Task<> _runPasswordReset(QPointer<LoginScreen> page);

    ProviderScope& _scope;
    GuideButton* _guideButton;
    QPushButton* _biometric;
    BusyButtonFace* _biometricFace;
    OrganizationCard* _card;
    QPushButton* _proxy;
    QLineEdit* _userName;
    KitText* _userNameError;
    QLineEdit* _password;
    KitText* _passwordError;
    QAction* _eye;
    QCheckBox* _offer;
    QWidget* _blockedPanel;
    KitText* _blockedText;
    KitErrorPanel* _errorPanel;
    QPushButton* _signIn;
    BusyButtonFace* _signInFace;
    QPushButton* _forgot;
    QPushButton* _guest;
    QPushButton* _joinCall;
    QPushButton* _room;

    QList<Organization> _organizations;
    QString _apiBaseUrl;
    bool _busy = false;
    bool _biometricsSupported = false;
    bool _savedSignIn = false;
    QString _biometricLabel;
    bool _orgAllowsBiometric = false;
    bool _biometricLoginEnabled = false;
};

} // namespace quorvel
