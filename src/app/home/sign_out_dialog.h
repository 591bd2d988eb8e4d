#pragma once

#include "core/widgets/confirm_dialog.h"

namespace quorvel {

// "Are you sure you want to sign out?" with Cancel and a red Sign Out; accepted only by Sign Out.
class SignOutDialog : public ConfirmDialog {
    Q_OBJECT
public:
    explicit SignOutDialog(QWidget* parent);

    QPushButton* signOutButton() const { return confirmButton(); }
};

} // namespace quorvel
