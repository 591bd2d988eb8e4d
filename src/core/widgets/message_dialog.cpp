/*
 * Builds a modal dialog of fixed width and wraps it in a coroutine that lasts as long as the
 * dialog is open. The button accepts the dialog, which ends the wait in showMessageDialog(); that
 * function then disposes of the dialog, so its callers hold no pointer to it.
 */
#include "core/widgets/message_dialog.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
constexpr int kMessageWidth = 380;
}

MessageDialog::MessageDialog(const QString& title, const QString& message, const QString& buttonLabel,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"messageDialog"_s);
    setModal(true);
    setWindowTitle(title);
    // The fixed width gives both texts a definite width to wrap at, so a longer message makes the
    // dialog taller, not wider.
    setFixedWidth(kMessageWidth);
    _title = new KitText(
        title, {.pixelSize = 20, .weight = QFont::DemiBold}, [] { return KitPalette::current().title; },
        this);
    _title->setObjectName(u"messageDialogTitle"_s);
    _message = new KitText(
        message, {.pixelSize = 14}, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this);
    _message->setObjectName(u"messageDialogText"_s);
    _button = new QPushButton(buttonLabel, this);
    _button->setObjectName(u"messageDialogButton"_s);
    _button->setProperty(AppThemeData::kRole, u"textButton"_s);
    // As the default button it also answers Enter, whichever part of the dialog has the focus.
    _button->setDefault(true);
    connect(_button, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 14);
    column->setSpacing(14);
    column->addWidget(_title);
    column->addWidget(_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_button);
    column->addLayout(buttons);
}

QString MessageDialog::title() const
{
    return _title->text();
}

QString MessageDialog::message() const
{
    return _message->text();
}

// The texts are taken by value, so the coroutine keeps its own copies. `context` is read only
// before the wait and may be destroyed while the dialog is open.
QCoro::Task<> showMessageDialog(QWidget* context, QString title, QString message, QString buttonLabel)
{
    // The parent window owns the dialog and may be destroyed during the wait, taking the dialog
    // with it. The QPointer then reads null and the cleanup below is skipped.
    const QPointer<MessageDialog> dialog =
        new MessageDialog(title, message, buttonLabel, context ? context->window() : nullptr);
    // open() returns at once, unlike exec(), so the waiting is done by the coroutine and not by a
    // nested event loop.
    dialog->open();
    co_await dialogAnswer(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

} // namespace quorvel
