#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class KitText;

// A modal question: a title, a text, optional content under the text, and buttons at the end of the
// bottom row. Each button closes the dialog with its answer; closing it otherwise answers no.
class ChoiceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Look { text, filled, destructive };
    struct Button {
        QString label; // already looked up
        bool answer = false;
        Look look = Look::text;
        QString objectName;
    };

    ChoiceDialog(const QString& title, const QString& text, const QList<Button>& buttons,
                 QWidget* parent = nullptr);

    // Puts `content` under the text.
    void addContent(QWidget* content);
    QString title() const;
    QString text() const;
    // The buttons in the order given.
    const QList<QPushButton*>& buttons() const { return _buttons; }
    // The answer the dialog was closed with.
    bool answer() const { return _answer; }

private:
    KitText* _title;
    KitText* _text;
    QVBoxLayout* _column;
    QList<QPushButton*> _buttons;
    bool _answer = false;
};

// Shows `dialog` over the window of `context` and gives its answer once closed.
QCoro::Task<bool> askChoice(QWidget* context, ChoiceDialog* dialog);

} // namespace quorvel
