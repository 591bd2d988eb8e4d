/*
 * Collects the e-mail, security code and passcode, signs the guest in and closes as accepted on
 * success. _joinMeeting checks the input and marks the dialog busy, then _run waits for the
 * sign-in and either accepts or shows the error and gives the controls back. While busy the dialog
 * can neither be submitted again nor dismissed, so the user always sees how a started sign-in
 * ends.
 */
#include "features/auth/ui/guest_login_dialog.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_providers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

} // namespace

GuestLoginDialog::GuestLoginDialog(ProviderScope& scope, const QString& initialEmail, QWidget* parent)
    : QDialog(parent)
    , _scope(scope)
{
    setObjectName(u"guestLoginDialog"_s);
    setModal(true);
    setFixedWidth(Size::dialog);
    setWindowTitle(L10n::t(u"Sign in as guest"_s));

    auto* title = new KitText(
        L10n::t(u"Sign in as guest"_s), TextStyle::titleLargeSemibold,
        [] { return KitPalette::current().title; }, this);
    auto* line = new KitText(
        L10n::t(u"Enter your email and the security code + passcode from your guest invitation email."_s),
        TextStyle::body, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this);
    _email = kitLineEdit(u"guestEmail"_s, L10n::t(u"Email"_s),
                         Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText, this);
    _email->setText(initialEmail);
    _securityCode = kitLineEdit(u"guestSecurityCode"_s, L10n::t(u"Security code"_s),
                                Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText, this);
    _passcode = kitLineEdit(u"guestPasscode"_s, L10n::t(u"Passcode"_s),
                            Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText, this);
    _error = new KitText(
        {}, TextStyle::label, [] { return KitPalette::current().danger; }, this);
    _error->setObjectName(u"guestLoginError"_s);
    _error->hide();

    _cancel = new QPushButton(L10n::t(u"Cancel"_s), this);
    _cancel->setObjectName(u"guestCancel"_s);
    _cancel->setProperty(AppThemeData::kRole, u"textButton"_s);
    // A QDialog lets Return in a field press an auto-default button. Both buttons opt out, so
    // Return in the e-mail or security code field neither cancels nor submits; only the passcode
    // field's own connection below joins.
    _cancel->setAutoDefault(false);
    connect(_cancel, &QPushButton::clicked, this, &GuestLoginDialog::reject);
    const QString joinLabel = L10n::t(u"Join meeting"_s);
    _join = new QPushButton(this);
    _join->setObjectName(u"guestJoin"_s);
    _join->setAutoDefault(false);
    _join->setMinimumWidth(Size::buttonMinWidthWider);
    _joinFace = new BusyButtonFace(_join, joinLabel);
    connect(_join, &QPushButton::clicked, this, &GuestLoginDialog::_joinMeeting);
    connect(_passcode, &QLineEdit::returnPressed, this, &GuestLoginDialog::_joinMeeting);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::xxlPlus, Space::xxxl, Space::xl);
    column->setSpacing(Space::lg);
    column->addWidget(title);
    column->addWidget(line);
    column->addSpacing(Space::xs);
    column->addWidget(_email);
    column->addWidget(_securityCode);
    column->addWidget(_passcode);
    column->addWidget(_error);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::md);
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_join);
    column->addSpacing(Space::sm);
    column->addLayout(buttons);
    (initialEmail.isEmpty() ? _email : _securityCode)->setFocus();
}

QString GuestLoginDialog::errorText() const
{
    // Tests the label's own hidden flag, so the text is also reported before the dialog itself is
    // on screen.
    return _error->isHidden() ? QString() : _error->text();
}

// Cancel, Escape and the window's close button all come through here, so this one test keeps the
// dialog open while a sign-in is running.
void GuestLoginDialog::reject()
{
    if (!_busy)
        QDialog::reject();
}

void GuestLoginDialog::_setBusy(bool busy)
{
    _busy = busy;
    const QList<QWidget*> controls{_email, _securityCode, _passcode, _cancel, _join};
    for (QWidget* control : controls)
        control->setEnabled(!busy);
    _joinFace->setBusy(busy);
}

// An empty text hides the label, so it takes no room in the column; this is also how an old error
// is cleared.
void GuestLoginDialog::_setError(const QString& text)
{
    _error->setText(text);
    _error->setHidden(text.isEmpty());
}

void GuestLoginDialog::_joinMeeting()
{
    if (_busy)
        return;
    // Values are trimmed before the test, so a field holding only spaces counts as missing and no
    // request is sent.
    const QString email = _email->text().trimmed();
    const QString securityCode = _securityCode->text().trimmed();
    const QString passcode = _passcode->text().trimmed();
    if (email.isEmpty() || securityCode.isEmpty() || passcode.isEmpty()) {
        _setError(L10n::t(u"Email, security code and passcode are all required."_s));
        return;
    }
    _setBusy(true);
    _setError({});
    spawn(_run(this, email, securityCode, passcode));
}

// The strings are taken by value because the coroutine outlives _joinMeeting, whose locals they
// come from. The QPointer tells after the wait whether the dialog still exists.
QCoro::Task<> GuestLoginDialog::_run(QPointer<GuestLoginDialog> dialog, QString email, QString securityCode,
                                     QString passcode)
{
    const SignInResult result = co_await dialog->_scope.read(authControllerProvider.notifier)
                                    .signInAsGuest(email, securityCode, passcode);
    if (!dialog)
        co_return;
    if (result.isSuccess()) {
        // Only the flag is cleared, not the whole busy state, so the fields stay disabled while
        // the dialog closes.
        dialog->_busy = false;
        dialog->accept();
        co_return;
    }
    dialog->_setBusy(false);
    // A message in the result is shown as it came; the translated general text stands in when
    // there is none.
    dialog->_setError(result.message.value_or(L10n::t(QString::fromLatin1(AuthController::kGuestFailed))));
}

} // namespace quorvel
