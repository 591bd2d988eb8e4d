#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QStringList>

class QPushButton;

namespace quorvel {

// The backup codes the server just issued, shown once. The codes live only in this dialog: they are
// never stored or logged, and go when it closes.
class BackupCodesDialog : public QDialog {
    Q_OBJECT
public:
    BackupCodesDialog(const QStringList& codes, bool justEnabled, QWidget* parent = nullptr);

    // Absent when there are no codes.
    QPushButton* copyButton() const { return _copy; }
    QPushButton* doneButton() const { return _done; }

private:
    void _copyCodes();

    QStringList _codes;
    QPushButton* _copy = nullptr;
    QPushButton* _done;
};

// Shows the dialog over the window of `context` and completes once it is closed.
QCoro::Task<> showBackupCodes(QWidget* context, QStringList codes, bool justEnabled);

} // namespace quorvel
