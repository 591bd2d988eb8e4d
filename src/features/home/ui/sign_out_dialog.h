#pragma once

#include <QDialog>

class QPushButton;

namespace quorvel {

// "Are you sure you want to sign out?" with Cancel and a red Sign Out; accepted only by Sign Out.
class SignOutDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignOutDialog(QWidget* parent);

    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* signOutButton() const { return _signOut; }

private:
    QPushButton* _cancel;
    QPushButton* _signOut;
};

} // namespace quorvel
