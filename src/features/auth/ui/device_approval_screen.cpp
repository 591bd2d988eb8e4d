/*
 * Builds the approval page and runs two ways to an open session side by side: a timer that asks
 * for the approval status, and steps the user starts with a code or a retry. Both hand the status
 * they get to _complete, which applies an approved one, stops the timer and closes the page. _busy
 * keeps user steps from overlapping and holds back new checks; _completed keeps an approval from
 * being applied twice. The coroutines are static and hold the page through a QPointer, which they
 * test after each wait because the page can close at any time.
 */
#include "features/auth/ui/device_approval_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_providers.h"
#include "session/session_clock_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

KitText* sectionHeading(const QString& text, QWidget* parent)
{
    return new KitText(
        text, TextStyle::subtitleSemibold, [] { return KitPalette::current().title; }, parent);
}

QPushButton* besideField(const QString& label, const QString& objectName, QWidget* parent)
{
    QPushButton* button = KitButton::filled(label, parent);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumWidth(Size::buttonMinWidth);
    button->setFixedHeight(Size::control);
    return button;
}

// The field takes the spare width and the button keeps its own. The row is returned without a
// parent, so the caller has to install it in a widget or another layout.
QHBoxLayout* fieldRow(QLineEdit* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::mdPlus);
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

} // namespace

DeviceApprovalScreen::DeviceApprovalScreen(ProviderScope& scope, QString approvalId, QString reference,
                                           QWidget* parent)
    : PageScaffold(L10n::t(u"Verify this device"_s), new KitScrollArea, {}, parent)
    , _scope(scope)
    , _approvalId(std::move(approvalId))
{
    setObjectName(u"deviceApprovalScreen"_s);
    auto* content = new CenteredColumn(ContentWidth::form,
                                       QMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::section));
    // The cast relies on the KitScrollArea passed to the base constructor above; a different body
    // there would make it invalid.
    static_cast<KitScrollArea*>(body())->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(0);

    column->addWidget(new AppIconView(
                          AppIcon::shieldCheck, 64, [] { return KitPalette::current().primary; }, host),
                      0, Qt::AlignHCenter);
    column->addSpacing(Space::lgPlus);
    auto* heading = new KitText(
        L10n::t(u"This device needs approval"_s), TextStyle::titleLargeBold,
        [] { return KitPalette::current().title; }, host);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(Space::md);
    auto* line = new KitText(
        L10n::t(
            u"Approve this sign-in from another device you’re already signed in on, or verify with an email "
            "code or backup code below."_s),
        TextStyle::body, [] { return KitPalette::current().muted; }, host);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    column->addSpacing(Space::lgPlus);

    _reference =
        new AppPill(L10n::f(u"Reference: {0}"_s, {reference}), KitPalette::current().primary, {}, host);
    _reference->setObjectName(u"approvalReference"_s);
    // The pill is built even without a reference and merely hidden, so referenceChip() has a
    // widget to return in both cases.
    _reference->setVisible(!reference.isEmpty());
    column->addWidget(_reference, 0, Qt::AlignHCenter);
    column->addSpacing(Space::lgPlus);

    auto* waiting = new QHBoxLayout;
    waiting->setSpacing(Space::mdPlus);
    waiting->addStretch(1);
    waiting->addWidget(new ProgressSpinner(18, host));
    auto* waitingText = new KitText(
        L10n::t(u"Waiting for approval…"_s), TextStyle::body, [] { return KitPalette::current().muted; },
        host);
    waitingText->setMaxLines(1);
    waiting->addWidget(waitingText);
    waiting->addStretch(1);
    column->addLayout(waiting);
    column->addSpacing(Space::lgPlus);

    _message = new KitErrorPanel(host);
    _message->setObjectName(u"approvalMessage"_s);
    column->addWidget(_message);
    _retry = KitButton::outlined(L10n::t(u"Try again"_s), host);
    _retry->setObjectName(u"approvalRetry"_s);
    // Shown only by _complete, when an approved status could not be applied.
    _retry->hide();
    connect(_retry, &QPushButton::clicked, this, &DeviceApprovalScreen::_applyAgain);
    column->addSpacing(Space::md);
    column->addWidget(_retry);
    column->addSpacing(Space::lg);

    auto* divider = new QFrame(host);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(Space::xl);

    column->addWidget(sectionHeading(L10n::t(u"Email code"_s), host));
    column->addSpacing(Space::mdPlus);
    const QString requestLabel = L10n::t(u"Send me an email code"_s);
    _requestCode = KitButton::outlined(requestLabel, host);
    _requestCode->setObjectName(u"requestEmailCode"_s);
    _requestFace = new BusyButtonFace(_requestCode, requestLabel, AppIcon::mail);
    connect(_requestCode, &QPushButton::clicked, this, &DeviceApprovalScreen::_requestEmailCode);
    column->addWidget(_requestCode);
    _codeRow = new QWidget(host);
    _code = kitLineEdit(u"emailCode"_s, L10n::t(u"Email code"_s), Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText,
                        _codeRow);
    _verify = besideField(L10n::t(u"Verify"_s), u"verifyEmailCode"_s, _codeRow);
    auto* codeLayout = fieldRow(_code, _verify);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    _codeRow->setLayout(codeLayout);
    // Stays hidden until _showCodeSent swaps it in for the request button.
    _codeRow->hide();
    connect(_verify, &QPushButton::clicked, this, &DeviceApprovalScreen::_verifyEmailCode);
    column->addWidget(_codeRow);
    column->addSpacing(Space::xxl);

    column->addWidget(sectionHeading(L10n::t(u"Backup code"_s), host));
    column->addSpacing(Space::mdPlus);
    _backupCode = kitLineEdit(u"backupCode"_s, L10n::t(u"Backup code"_s), Qt::ImhNoPredictiveText, host);
    _useBackup = besideField(L10n::t(u"Use"_s), u"useBackupCode"_s, host);
    connect(_useBackup, &QPushButton::clicked, this, &DeviceApprovalScreen::_useBackupCode);
    column->addLayout(fieldRow(_backupCode, _useBackup));
    // Room the window has to spare goes below the column, not between its items.
    column->addStretch(1);

    _timer = scope.read(sessionClockProvider)->createTimer(this);
    connect(_timer, &ClockTimer::timeout, this, &DeviceApprovalScreen::_poll);
    // The first check comes one interval after the page opens, not at once.
    _timer->start(kPollInterval);
}

bool DeviceApprovalScreen::isPolling() const
{
    return _timer->isActive();
}

QString DeviceApprovalScreen::message() const
{
    return _message->text();
}

void DeviceApprovalScreen::_setMessage(const QString& text)
{
    _message->setText(text);
}

// Disables the four action buttons while a user step runs; the text fields stay editable. _poll
// reads the same flag, so no new check starts meanwhile, though one already sent may still answer.
void DeviceApprovalScreen::_setBusy(bool busy)
{
    _busy = busy;
    for (QPushButton* button : {_requestCode, _verify, _useBackup, _retry})
        button->setEnabled(!busy);
}

void DeviceApprovalScreen::_stopPolling()
{
    _timer->stop();
}

// Shows either the request button or the code row, never both. After a failed send the button
// stays, so the user can ask again.
void DeviceApprovalScreen::_showCodeSent()
{
    _requestCode->setVisible(!_codeSent);
    _codeRow->setVisible(_codeSent);
    if (_codeSent)
        _code->setFocus();
}

void DeviceApprovalScreen::_poll()
{
    // A tick skipped here is not counted, so time spent in user steps doesn't use up the checks.
    if (_busy || _completed)
        return;
    // With 4 seconds and 150 checks, the last check starts after 600 seconds and the tick at 604
    // reports the timeout, later if ticks were skipped. Only the timer stops; the code steps still
    // work.
    if (_checks >= kMaxChecks) {
        _stopPolling();
        _setMessage(L10n::t(u"Approval timed out. Please start the sign-in again."_s));
        return;
    }
    ++_checks;
    spawn(_check(this));
}

// Fetches the status once and passes it on. The status stays empty if the request throws, and the
// page may have closed during the wait, so both are tested before _complete, which uses the page
// at once.
QCoro::Task<> DeviceApprovalScreen::_check(QPointer<DeviceApprovalScreen> page)
{
    std::optional<DeviceApprovalStatus> status;
    try {
        status = co_await page->_scope.read(authRepositoryProvider)->checkApprovalStatus(page->_approvalId);
    } catch (...) {
        // A failed check is silent; the next tick checks again.
    }
    if (status && page)
        co_await _complete(page, *status);
}

// Expects a live page. The result tells _runUserStep whether to call the code invalid: it is true
// for an approved status even when applying it failed, because that error is already on the page
// and must not be overwritten. Any other status gives false unless the page has already completed.
QCoro::Task<bool> DeviceApprovalScreen::_complete(QPointer<DeviceApprovalScreen> page,
                                                  DeviceApprovalStatus status)
{
    // A check still under way and a user step can both bring an approval; the later one ends here
    // instead of opening the session again.
    if (page->_completed)
        co_return true;
    if (status.isSuccess()) {
        // Set before the wait below, so that a second approval arriving while this one is being
        // applied is turned away.
        page->_completed = true;
        // On a retry the status came from _kept, but it was copied into this coroutine's
        // parameter, so clearing the original here doesn't affect it.
        page->_kept.reset();
        page->_retry->hide();
        page->_stopPolling();
        std::exception_ptr failure;
        try {
            co_await page->_scope.read(authControllerProvider.notifier).applyApprovalStatus(status);
        } catch (...) {
            // Kept for after the handler, so that the page test below covers success and failure
            // alike.
            failure = std::current_exception();
        }
        if (!page)
            co_return true;
        if (failure) {
            // The keyring refused the session: keep the approved status so the user can apply it again.
            page->_completed = false;
            // Polling has stopped by now, so this copy is what the retry button works from.
            // _completed has to be false again as well, or the retry would return at the top
            // without applying anything.
            page->_kept = status;
            page->_setMessage(userErrorMessage(failure));
            page->_retry->show();
            co_return true;
        }
        PageNavigator::maybePop(page);
        co_return true;
    }
    // Case is ignored, so a status of "REJECTED" shows "Request rejected." Statuses other than
    // these two leave the page waiting and the timer running.
    const QString lower = status.status.toLower();
    if (lower == u"rejected"_s || lower == u"expired"_s) {
        page->_stopPolling();
        // Shown as the server's word, not looked up.
        page->_setMessage(u"Request "_s + lower + u"."_s);
    }
    co_return false;
}

void DeviceApprovalScreen::_requestEmailCode()
{
    if (_busy)
        return;
    _setBusy(true);
    _requestFace->setBusy(true);
    _setMessage({});
    spawn(_runRequestCode(this));
}

QCoro::Task<> DeviceApprovalScreen::_runRequestCode(QPointer<DeviceApprovalScreen> page)
{
    // Tells three outcomes apart: true means the code was sent, false means the server answered
    // but did not send it, and empty means the request threw and failure holds the reason.
    std::optional<bool> sent;
    std::exception_ptr failure;
    try {
        sent = co_await page->_scope.read(authRepositoryProvider)->requestEmailOtp(page->_approvalId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (sent) {
        page->_codeSent = *sent;
        page->_showCodeSent();
        if (!*sent)
            page->_setMessage(L10n::t(u"Could not send the email code."_s));
    } else {
        page->_setMessage(userErrorMessage(failure));
    }
    // Reached after every outcome while the page exists, so the buttons can't stay disabled after
    // an error.
    page->_requestFace->setBusy(false);
    page->_setBusy(false);
}

void DeviceApprovalScreen::_verifyEmailCode()
{
    // Surrounding spaces from pasting are dropped; a field with nothing but spaces counts as empty
    // and starts no request.
    const QString code = _code->text().trimmed();
    if (_busy || code.isEmpty())
        return;
    _setBusy(true);
    _setMessage({});
    spawn(_runUserStep(this, Step::emailCode, code));
}

void DeviceApprovalScreen::_useBackupCode()
{
    const QString code = _backupCode->text().trimmed();
    if (_busy || code.isEmpty())
        return;
    _setBusy(true);
    _setMessage({});
    spawn(_runUserStep(this, Step::backupCode, code));
}

void DeviceApprovalScreen::_applyAgain()
{
    // Without a kept status there is nothing to apply, and _runUserStep reads _kept unchecked for
    // this step, so the test has to stay.
    if (_busy || !_kept)
        return;
    _setBusy(true);
    _setMessage({});
    spawn(_runUserStep(this, Step::retry, {}));
}

// Runs one user step: a code is exchanged for a status, while a retry takes the kept one without
// asking the server. The code is held by value because the caller's string is gone before the
// answer arrives.
QCoro::Task<> DeviceApprovalScreen::_runUserStep(QPointer<DeviceApprovalScreen> page, Step step, QString code)
{
    // Holding the repository here keeps it alive through the request even if the page closes.
    const std::shared_ptr<AuthRepository> repository = page->_scope.read(authRepositoryProvider);
    std::exception_ptr failure;
    bool open = false;
    try {
        DeviceApprovalStatus status;
        if (step == Step::emailCode)
            status = co_await repository->verifyEmailOtp(page->_approvalId, code);
        else if (step == Step::backupCode)
            status = co_await repository->redeemBackupCode(page->_approvalId, code);
        else
            status = *page->_kept;
        // The page may have closed during the request, and _complete would use it without testing.
        if (!page)
            co_return;
        open = co_await _complete(page, status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    // A thrown error takes precedence over the invalid-code texts. A retry needs no text here,
    // since _kept only ever holds an approved status and _complete returns true for it.
    if (failure)
        page->_setMessage(userErrorMessage(failure));
    else if (!open && step == Step::emailCode)
        page->_setMessage(L10n::t(u"Invalid or expired code."_s));
    else if (!open && step == Step::backupCode)
        page->_setMessage(L10n::t(u"Invalid backup code."_s));
    page->_setBusy(false);
}

} // namespace quorvel
