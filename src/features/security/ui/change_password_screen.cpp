/*
 * Collects three password fields, checks them locally and sends the change to the server.
 * _submitNow is the main path: _problem picks the first objection, the repository makes the
 * request, and after a success the saved sign-in is updated before the page reports and closes
 * itself. Failures from the check and from the server land in the same error panel. _busy spans
 * the request and keeps a second one from starting, while the rule text follows the security
 * settings through a watch.
 */
#include "features/security/ui/change_password_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/security/password_policy.h"
#include "features/security/saved_sign_in_update.h"
#include "features/security/security_providers.h"
#include "session/settings_providers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kChangePasswordMaxWidth = 560;
constexpr QMargins kChangePasswordPadding{Space::xxl, Space::xxl, Space::xxl, Space::huge};

// The signed-in user's name and e-mail; empty without a user.
QString signedIn(ProviderScope& scope, QString UserSummary::*field)
{
    // Kept in a local because state is a pointer obtained from it. A session without a value or
    // without a user gives an empty string.
    const AsyncValue<AuthState> session = scope.read(authControllerProvider);
    const AuthState* state = session.valueOrNull();
    return state && state->user ? (*state->user).*field : QString();
}

} // namespace

ChangePasswordScreen::ChangePasswordScreen(ProviderScope& scope, QWidget* parent)
    : PageScaffold(L10n::t(u"Change password"_s), new KitScrollArea, {}, parent)
    , _scope(scope)
{
    setObjectName(u"changePasswordScreen"_s);
    auto* content = new CenteredColumn(kChangePasswordMaxWidth, kChangePasswordPadding);
    // The cast rests on the KitScrollArea passed to the base constructor; another kind of body
    // there would break it.
    static_cast<KitScrollArea*>(body())->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(Space::lgPlus);

    const auto field = [host](const QString& name, const QString& label) {
        QLineEdit* edit =
            kitLineEdit(name, label, Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData, host,
                        AppIcon::lock);
        // Starts hidden to match _hidden, which is true at first; _toggleHidden later switches the
        // three fields together.
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    _current = field(u"currentPassword"_s, L10n::t(u"Current password"_s));
    _new = field(u"newPassword"_s, L10n::t(u"New password"_s));
    _confirm = field(u"confirmPassword"_s, L10n::t(u"Confirm new password"_s));
    column->addWidget(_current);
    column->addWidget(_new);
    column->addWidget(_confirm);

    auto* ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(Space::md);
    ruleRow->addWidget(new AppIconView(
                           AppIcon::info, IconSize::small, [] { return KitPalette::current().muted; }, host),
                       0, Qt::AlignTop);
    _rule = new KitText(
        {}, TextStyle::caption, [] { return KitPalette::current().muted; }, host);
    _rule->setObjectName(u"passwordRule"_s);
    ruleRow->addWidget(_rule, 1);
    column->addLayout(ruleRow);

    _toggle = KitButton::text(L10n::t(u"Show passwords"_s), host);
    _toggle->setObjectName(u"togglePasswords"_s);
    _toggle->setIcon(passwordEyeIcon(false));
    connect(_toggle, &QPushButton::clicked, this, &ChangePasswordScreen::_toggleHidden);
    column->addWidget(_toggle, 0, Qt::AlignLeading);

    _error = new KitErrorPanel(host);
    _error->setObjectName(u"changePasswordError"_s);
    column->addWidget(_error);

    _submit = KitButton::filled(QString(), host);
    _submit->setObjectName(u"changePasswordSubmit"_s);
    _submitFace = new BusyButtonFace(_submit, L10n::t(u"Change password"_s));
    _submit->setMinimumHeight(Size::controlPlus);
    connect(_submit, &QPushButton::clicked, this, [this] { spawn(_submitNow()); });
    column->addWidget(_submit);
    column->addStretch(1);

    // The rule label is created empty and gets its text only here, so it must exist before the
    // watch is set up.
    scope.watch(this, effectiveSecuritySettingsProvider, [this](const SecuritySettings& settings) {
        _rule->setText(passwordRuleTextFor(PasswordPolicy::from(settings)));
    });
}

QString ChangePasswordScreen::errorText() const
{
    return _error->text();
}

QString ChangePasswordScreen::ruleText() const
{
    return _rule->text();
}

void ChangePasswordScreen::_toggleHidden()
{
    // The first click makes _hidden false: the fields go to Normal, the button reads "Hide
    // passwords" and passwordEyeIcon gets true, the opposite of the false given in the
    // constructor.
    _hidden = !_hidden;
    const QLineEdit::EchoMode mode = _hidden ? QLineEdit::Password : QLineEdit::Normal;
    for (QLineEdit* edit : {_current, _new, _confirm})
        edit->setEchoMode(mode);
    _toggle->setText(_hidden ? L10n::t(u"Show passwords"_s) : L10n::t(u"Hide passwords"_s));
    _toggle->setIcon(passwordEyeIcon(!_hidden));
}

void ChangePasswordScreen::_setBusy(bool busy)
{
    _busy = busy;
    _submitFace->setBusy(busy);
    _submit->setEnabled(!busy);
}

QString ChangePasswordScreen::_problem() const
{
    const QString current = _current->text();
    const QString next = _new->text();
    const QString confirmation = _confirm->text();
    // Emptiness is tested first, otherwise three empty fields would pass the match test and be
    // reported as an unchanged password.
    if (current.isEmpty() || next.isEmpty() || confirmation.isEmpty())
        return L10n::t(u"Please fill in all three fields."_s);
    if (next != confirmation)
        return L10n::t(u"The new password and confirmation don't match."_s);
    if (next == current)
        return L10n::t(u"The new password must be different from your current password."_s);
    // Read again at each submit, so the check uses the settings in force now; isSatisfiedBy also
    // takes the user's e-mail and name.
    const PasswordPolicy policy = PasswordPolicy::from(_scope.read(effectiveSecuritySettingsProvider));
    if (!policy.isSatisfiedBy(next, signedIn(_scope, &UserSummary::email),
                              signedIn(_scope, &UserSummary::userName)))
        return passwordRuleTextFor(policy);
    return {};
}

QCoro::Task<> ChangePasswordScreen::_submitNow()
{
    // Nothing suspends between this test and _setBusy(true), so two clicks cannot both get
    // through.
    if (_busy)
        co_return;
    // Local copies, because after the wait the fields may be gone, while updateSavedSignIn still
    // needs the new password, the name and the e-mail.
    const QString current = _current->text();
    const QString next = _new->text();
    const QString userName = signedIn(_scope, &UserSummary::userName);
    const QString email = signedIn(_scope, &UserSummary::email);
    const QString problem = _problem();
    if (!problem.isEmpty()) {
        _error->setText(problem);
        co_return;
    }

    const QPointer<ChangePasswordScreen> self(this);
    _setBusy(true);
    _error->setText({});
    // Both read before the request: the page and its scope may be gone when the answer comes, and the
    // saved sign-in is still to be updated then.
    const std::shared_ptr<SecurityRepository> repository = _scope.read(securityRepositoryProvider);
    const std::shared_ptr<SecureStore> store = _scope.read(secureStoreProvider);
    // Stays empty unless the request throws; the steps below take an empty text as success.
    QString failure;
    try {
        co_await repository->changePassword(current, next);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Skipped after a failure, so a refused password does not replace the saved one. It comes
    // before the test of self and therefore also runs when the page has been closed.
    if (failure.isEmpty()) {
        // The saved biometric sign-in would otherwise fail with the old password and be deleted.
        try {
            co_await updateSavedSignIn(store, userName, email, next);
        } catch (...) {
            // The password has already changed on the server, so an error here is only reported
            // and does not count as a failed change.
            reportSilently(std::current_exception());
        }
    }
    // Members are used from here on, so a destroyed page ends the work without a message.
    if (!self)
        co_return;
    _setBusy(false);
    if (!failure.isEmpty()) {
        _error->setText(failure);
        co_return;
    }
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Your password has been changed."_s));
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->pop();
}

} // namespace quorvel
