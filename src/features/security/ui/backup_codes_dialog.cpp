/*
 * Shows freshly issued backup codes and waits until the user has closed them. showBackupCodes
 * builds the dialog, opens it without blocking the event loop and suspends until it is answered.
 * The dialog works on its own copy of the list, which decides the layout: with codes there is a
 * line for each and a Copy button, without them a short notice and no Copy button. Done accepts
 * the dialog and so ends the wait.
 */
#include "features/security/ui/backup_codes_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

BackupCodesDialog::BackupCodesDialog(const QStringList& codes, bool justEnabled, QWidget* parent)
    : QDialog(parent)
    , _codes(codes)
{
    setObjectName(u"backupCodesDialog"_s);
    const QString title =
        justEnabled ? L10n::t(u"Two-step verification is on"_s) : L10n::t(u"New backup codes"_s);
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(Size::dialogNarrow);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::xxlPlus, Space::xxxl, Space::xlPlus);
    column->setSpacing(Space::lgPlus);
    auto* heading = new KitText(
        title, TextStyle::titleLargeBold, [] { return KitPalette::current().title; }, this);
    heading->setObjectName(u"backupCodesTitle"_s);
    column->addWidget(heading);

    auto* scroll = new KitScrollArea(this);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(Space::md);
    bodyColumn->addWidget(new KitText(
        L10n::t(u"Save these codes somewhere safe. Each works once if you lose access "
                "to your trusted devices and your email — we won't show them again."_s),
        TextStyle::body, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, body));
    if (_codes.isEmpty()) {
        auto* none = new KitText(
            L10n::t(u"No codes were returned."_s), TextStyle::body,
            [] { return KitPalette::current().muted; }, body);
        none->setObjectName(u"backupCodesNone"_s);
        bodyColumn->addWidget(none);
    } else {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(FontSize::subtitle);
        for (const QString& code : _codes) {
            auto* line = new QLabel(code, body);
            line->setObjectName(u"backupCode"_s);
            line->setFont(mono);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Pins the line to left-to-right layout, whatever direction the application's language
            // gives the widgets around it.
            line->setLayoutDirection(Qt::LeftToRight);
            bodyColumn->addWidget(line);
        }
    }
    bodyColumn->addStretch(1);
    scroll->setContent(body);
    // Room for 120 pixels plus 26 for each code, held to 360 at most: 8 codes give 328, 10 would
    // give 380 and get 360, and longer lists scroll. An empty list gives 120.
    scroll->setMinimumHeight(qMin(360, 120 + 26 * int(_codes.size())));
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::md);
    buttons->addStretch(1);
    if (!_codes.isEmpty()) {
        _copy = KitButton::text(L10n::t(u"Copy"_s), this);
        _copy->setObjectName(u"backupCodesCopy"_s);
        _copy->setIcon(AppIcon::icon(AppIcon::copy, [] { return KitPalette::current().primary; }));
        connect(_copy, &QPushButton::clicked, this, &BackupCodesDialog::_copyCodes);
        buttons->addWidget(_copy);
    }
    _done = KitButton::filled(L10n::t(u"Done"_s), this);
    _done->setObjectName(u"backupCodesDone"_s);
    connect(_done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_done);
    column->addLayout(buttons);
}

void BackupCodesDialog::_copyCodes()
{
    QGuiApplication::clipboard()->setText(_codes.join(u'\n'));
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Codes copied"_s));
}

QCoro::Task<> showBackupCodes(QWidget* context, QStringList codes, bool justEnabled)
{
    // The dialog is a child of the context's window and can be destroyed with it during the wait;
    // the QPointer then turns null. A null context gives a dialog without a parent.
    QPointer<BackupCodesDialog> dialog =
        new BackupCodesDialog(codes, justEnabled, context ? context->window() : nullptr);
    dialog->open();
    co_await dialogAnswer(dialog.data());
    // Closing only hides the dialog, so it is deleted here. deleteLater waits for the event loop,
    // as this may resume inside one of the dialog's own signals.
    if (dialog)
        dialog->deleteLater();
}

} // namespace quorvel
