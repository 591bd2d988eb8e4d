/*
 * Lays out a yes-or-no question whose outcome is the dialog's own result code, with no separate
 * answer stored. The confirming button leads to accept() and the cancelling one to reject(), which
 * QDialog also calls for Escape. Callers therefore need only the accepted and rejected signals or
 * the result.
 */
#include "core/widgets/confirm_dialog.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"confirmDialog"_s);
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    column->addWidget(new KitText(
        title, {.pixelSize = 20, .weight = QFont::Bold}, [] { return KitPalette::current().title; }, this));
    auto* message = new KitText(
        text, {.pixelSize = 14}, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this);
    message->setObjectName(u"confirmDialogText"_s);
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Takes the spare width, which pushes both buttons to the end of the row.
    buttons->addStretch(1);
    // The only text looked up here; title, message and confirming label are shown as passed in.
    _cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    _cancel->setObjectName(u"confirmDialogCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _confirm = KitButton::destructive(confirmLabel, this);
    _confirm->setObjectName(u"confirmDialogConfirm"_s);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    // A minimum, not a fixed width, so longer labels can still widen the dialog.
    setMinimumWidth(360);
}

} // namespace quorvel
