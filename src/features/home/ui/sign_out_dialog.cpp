/*
 * Builds a modal question with two buttons and reports the answer only as the dialog's result. It
 * does not sign out itself: whoever shows it must act on an accepted result. Texts are looked up
 * once, in the constructor, while the text colours are passed as functions that read the palette.
 */
#include "features/home/ui/sign_out_dialog.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

SignOutDialog::SignOutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"signOutDialog"_s);
    setWindowTitle(L10n::t(u"Sign Out"_s));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    column->addWidget(new KitText(
        L10n::t(u"Sign Out"_s), {.pixelSize = 20, .weight = QFont::Bold},
        [] { return KitPalette::current().title; }, this));
    column->addWidget(new KitText(
        L10n::t(u"Are you sure you want to sign out?"_s), {.pixelSize = 14},
        [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    _cancel->setObjectName(u"signOutCancel"_s);
    // Cancel ends in the same rejected result as the Escape key, which QDialog handles itself, so
    // callers have one negative case.
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _signOut = new QPushButton(L10n::t(u"Sign Out"_s), this);
    _signOut->setObjectName(u"signOutConfirm"_s);
    // The destructive red in both appearances: the pale red of the dark palette would not carry white text.
    _signOut->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
        " padding: 10px 20px; font-weight: bold; }"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    _signOut->setCursor(Qt::PointingHandCursor);
    // This is the only connection to accept(), so signing out needs this button.
    connect(_signOut, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_signOut);
    column->addLayout(buttons);
    setMinimumWidth(340);
}

} // namespace quorvel
