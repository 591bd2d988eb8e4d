#pragma once

#include <QDialog>

class QPushButton;

namespace quorvel {

class KitText;

// The dialog a file transfer keeps open: one line of phase text next to a spinner, the percent once the
// size is known, and "Cancel" while bytes move. The back action and taps outside it do not close it;
// the transfer does, once.
class DocProgressDialog : public QDialog {
    Q_OBJECT
public:
    DocProgressDialog(const QString& message, QWidget* parent);

    // Replaces the shown text.
    void setPhase(const QString& phase);
    QString phase() const;
    // Bytes moved so far of `total`; the percent shows only when the total is known (above 0).
    void setProgress(qint64 done, qint64 total);
    QString percent() const;
    // Whether "Cancel" is offered: while bytes move, not while the server works on them.
    void setCancellable(bool cancellable);

Q_SIGNALS:
    void cancelRequested();

public Q_SLOTS:
    // The back action (Escape) does nothing; the owner closes the dialog with done().
    void reject() override {}

private:
    KitText* _phase;
    KitText* _percent;
    QPushButton* _cancel;
};

} // namespace quorvel
