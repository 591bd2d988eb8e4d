#pragma once

#include <QDialog>

class QPushButton;

namespace quorvel {

// A question before something that cannot be undone: a title, the text, "Cancel" and a red confirming
// button. Accepted only by that button; closing it any other way is "Cancel". Callers give the texts
// already looked up.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, QWidget* parent);

    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }

private:
    QPushButton* _cancel;
    QPushButton* _confirm;
};

} // namespace quorvel
