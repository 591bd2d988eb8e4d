#pragma once

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace quorvel {

class KitText;

// A modal message: a title, the message and one button that closes it.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(const QString& title, const QString& message, const QString& buttonLabel,
                  QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    QPushButton* button() const { return _button; }

private:
    KitText* _title;
    KitText* _message;
    QPushButton* _button;
};

// Shows the message over the window of `context` and completes when it is closed. Callers give the
// texts already looked up.
QCoro::Task<> showMessageDialog(QWidget* context, QString title, QString message, QString buttonLabel);

} // namespace quorvel
