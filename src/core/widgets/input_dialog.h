#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class QPushButton;

namespace quorvel {

class KitText;

// The kind of keyboard a field asks for (on a desktop: the input method hints it gives).
enum class PromptKeyboard { text, email, number, multiline };

// One text field of the input dialog.
struct PromptField {
    // The name of the field's text in the result.
    QString key;
    std::optional<QString> label;
    // Shown while the field is empty.
    std::optional<QString> hint;
    QString initial;
    // Plain text for one line, multi-line otherwise, when not given.
    std::optional<PromptKeyboard> keyboardType;
    int minLines = 1;
    // More lines scroll.
    int maxLines = 1;
    bool autofocus = true;
    // Typed characters show as dots; such a field always has exactly one line.
    bool obscureText = false;
    bool requiredField = false;
    // Shown under an empty required field; "This field is required" when not given.
    std::optional<QString> requiredMessage;
};

// The one modal dialog that asks for short texts: a title, the fields, "Cancel" and a confirm button.
// Confirming checks the required fields (trimmed) and closes only when all are filled; the texts come
// back exactly as typed. In a dialog of one one-line field Enter confirms as the button does.
class FieldsDialog : public QDialog {
    Q_OBJECT
public:
    // The cancel label, the default confirm label and the default required message stand as they are
    // in both languages.
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kOk = "OK";
    static constexpr const char* kRequired = "This field is required";

    FieldsDialog(const QString& title, QList<PromptField> fields, const QString& okLabel,
                 QWidget* parent = nullptr);

    // The editor of field `index`: a QLineEdit for one line, a QPlainTextEdit otherwise.
    QWidget* editor(int index) const { return _ctrls.at(index); }
    QString text(int index) const;
    void setText(int index, const QString& text);
    // The error shown under field `index`, empty when none.
    QString error(int index) const;
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }

    // The texts by key after a successful confirm.
    const QMap<QString, QString>& texts() const { return _result; }

    // Checks the required fields and closes with the texts when all are filled.
    void _submit();

private:
    void _setError(int index, const QString& error);

    QList<PromptField> _fields;
    QList<QWidget*> _ctrls;
    QList<KitText*> _errors;
    QPushButton* _ok;
    QPushButton* _cancel;
    QMap<QString, QString> _result;
};

// The arguments of `promptText` after the title.
struct PromptTextOptions {
    std::optional<QString> label;
    std::optional<QString> hint;
    QString initial;
    std::optional<PromptKeyboard> keyboardType;
    int maxLines = 1;
    bool obscureText = false;
    QString okLabel = QString::fromLatin1(FieldsDialog::kOk);
    bool requiredField = false;
    std::optional<QString> requiredMessage;
};

// Shows the dialog over the window of `context` and gives the texts by key, or nothing when it was
// cancelled. Callers give the texts already looked up.
QCoro::Task<std::optional<QMap<QString, QString>>>
promptFields(QWidget* context, QList<PromptField> fields,
             QString okLabel = QString::fromLatin1(FieldsDialog::kOk), QString title = {});
// The one-field form: the field's text as typed (not trimmed), or nothing when cancelled.
QCoro::Task<std::optional<QString>> promptText(QWidget* context, QString title,
                                               PromptTextOptions options = {});

} // namespace quorvel
