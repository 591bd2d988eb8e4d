#include "app/home/sign_out_dialog.h"

#include "core/l10n/l10n.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvel {

SignOutDialog::SignOutDialog(QWidget* parent)
    : ConfirmDialog(L10n::t(u"Sign Out"_s), L10n::t(u"Are you sure you want to sign out?"_s),
                    L10n::t(u"Sign Out"_s), parent)
{
    setObjectName(u"signOutDialog"_s);
    cancelButton()->setObjectName(u"signOutCancel"_s);
    signOutButton()->setObjectName(u"signOutConfirm"_s);
}

} // namespace quorvel
