#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/auth/device_approval_status.h"

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorvel {

class BusyButtonFace;
class ClockTimer;
class KitErrorPanel;
class ProviderScope;

// The page shown while a new device waits for approval: it checks the approval every 4 seconds, at most
// 150 times, and offers an e-mail code or a backup code to approve on the spot. The first approved
// status opens the session and closes the page; the route table then moves on.
class DeviceApprovalScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{4};
    static constexpr int kMaxChecks = 150;

    DeviceApprovalScreen(ProviderScope& scope, QString approvalId, QString reference,
                         QWidget* parent = nullptr);

    int checks() const { return _checks; }
    bool isBusy() const { return _busy; }
    bool isCompleted() const { return _completed; }
    bool isCodeSent() const { return _codeSent; }
    bool isPolling() const;
    // The message shown, empty when none.
    QString message() const;

    QWidget* referenceChip() const { return _reference; }
    QPushButton* requestCodeButton() const { return _requestCode; }
    QLineEdit* codeField() const { return _code; }
    QPushButton* verifyButton() const { return _verify; }
    QLineEdit* backupCodeField() const { return _backupCode; }
    QPushButton* useBackupButton() const { return _useBackup; }
    // "Try again" after an approved status could not be applied.
    QPushButton* retryButton() const { return _retry; }

private:
    enum class Step { poll, emailCode, backupCode, retry };

    void _poll();
    void _requestEmailCode();
    void _verifyEmailCode();
    void _useBackupCode();
    void _applyAgain();
    void _setBusy(bool busy);
    void _setMessage(const QString& text);
    void _stopPolling();
    void _showCodeSent();

    // Whether the session is open after `status`.
    static QCoro::Task<bool> _complete(QPointer<DeviceApprovalScreen> page, DeviceApprovalStatus status);
    static QCoro::Task<> _check(QPointer<DeviceApprovalScreen> page);
    static QCoro::Task<> _runRequestCode(QPointer<DeviceApprovalScreen> page);
    static QCoro::Task<> _runUserStep(QPointer<DeviceApprovalScreen> page, Step step, QString code);

    ProviderScope& _scope;
    QString _approvalId;
    ClockTimer* _timer;
    QWidget* _reference;
    KitErrorPanel* _message;
    QPushButton* _retry;
    QPushButton* _requestCode;
    BusyButtonFace* _requestFace;
    QWidget* _codeRow;
    QLineEdit* _code;
    QPushButton* _verify;
    QLineEdit* _backupCode;
    QPushButton* _useBackup;
    bool _codeSent = false;
    bool _busy = false;
    bool _completed = false;
    int _checks = 0;
    // An approved status whose session could not be opened, for "Try again".
    std::optional<DeviceApprovalStatus> _kept;
};

} // namespace quorvel
