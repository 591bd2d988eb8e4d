#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class KitText;
class ProviderScope;

// "Sign in as guest": the e-mail, security code and passcode of a guest invitation. A press outside
// does not close it; on success it closes and the route table takes the guest to the meeting.
class GuestLoginDialog : public QDialog {
    Q_OBJECT
public:
    GuestLoginDialog(ProviderScope& scope, const QString& initialEmail, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return _email; }
    QLineEdit* securityCodeField() const { return _securityCode; }
    QLineEdit* passcodeField() const { return _passcode; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* joinButton() const { return _join; }
    bool isBusy() const { return _busy; }
    // The error shown, empty when none.
    QString errorText() const;

public Q_SLOTS:
    // Escape closes the dialog as Cancel does, except while the sign-in runs.
    void reject() override;

private:
    void _joinMeeting();
    void _setBusy(bool busy);
    void _setError(const QString& text);
    static QCoro::Task<> _run(QPointer<GuestLoginDialog> dialog, QString email, QString securityCode,
                              QString passcode);

    ProviderScope& _scope;
    QLineEdit* _email;
    QLineEdit* _securityCode;
    QLineEdit* _passcode;
    KitText* _error;
    QPushButton* _cancel;
    QPushButton* _join;
    BusyButtonFace* _joinFace;
    bool _busy = false;
};

} // namespace quorvel
