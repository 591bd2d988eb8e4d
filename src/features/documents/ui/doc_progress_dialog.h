#pragma once

#include <QDialog>

namespace quorvel {

class KitText;

// The dialog an upload keeps open: one line of phase text next to a spinner. The back action and taps
// outside it do not close it; the upload does, once.
class DocProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    DocProgressDialog(const QString& message, QWidget* parent);

    // Replaces the shown text.
    void setPhase(const QString& phase);
    QString phase() const;

public Q_SLOTS:
    // The back action (Escape) does nothing; the owner closes the dialog with done().
    void reject() override {}

private:
    KitText* _phase;
};

} // namespace quorvel
