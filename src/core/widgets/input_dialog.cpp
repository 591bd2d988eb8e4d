/*
 * Builds a modal form from a list of field descriptions and gives the typed texts back through
 * coroutines. `promptText` wraps its options into one field and calls `promptFields`, which opens
 * a `FieldsDialog`, waits for its answer and reads the texts only when it was accepted. Inside the
 * dialog the fields, editors and error labels are parallel lists, so one index addresses all
 * three. Submitting validates every field first and fills the result just before accepting.
 */
#include "core/widgets/input_dialog.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kInputWidth = 400;
constexpr int kFieldGap = 10;
constexpr int kLineEditHeight = 44;

Qt::InputMethodHints hintsFor(PromptKeyboard keyboard)
{
    switch (keyboard) {
    case PromptKeyboard::email:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    case PromptKeyboard::number:
        return Qt::ImhDigitsOnly;
    case PromptKeyboard::multiline:
    case PromptKeyboard::text:
        return Qt::ImhNone;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return Qt::ImhNone;
}

} // namespace

FieldsDialog::FieldsDialog(const QString& title, QList<PromptField> fields, const QString& okLabel,
                           QWidget* parent)
    : QDialog(parent)
    , _fields(std::move(fields))
{
    setObjectName(u"fieldsDialog"_s);
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(kInputWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        auto* heading = new KitText(
            title, {.pixelSize = 20, .weight = QFont::DemiBold}, [] { return KitPalette::current().title; },
            this);
        heading->setObjectName(u"fieldsDialogTitle"_s);
        column->addWidget(heading);
        column->addSpacing(16);
    }

    // Must run before `enterConfirms` and the choice of editor, which both read `maxLines`. An
    // obscured field given with `maxLines` 4 becomes 1 here and so gets a QLineEdit, the editor
    // that has a password echo mode.
    for (PromptField& field : _fields) {
        if (field.obscureText) {
            field.minLines = 1;
            field.maxLines = 1;
        }
    }
    const bool enterConfirms = _fields.size() == 1 && _fields.first().maxLines == 1;
    QWidget* focused = nullptr;
    for (int i = 0; i < _fields.size(); ++i) {
        PromptField& field = _fields[i];
        if (i > 0)
            column->addSpacing(kFieldGap);
        // An explicit keyboard type wins; otherwise `maxLines` 1 gives text and 3 gives multiline.
        // This affects the input hints only: the editor class depends on `maxLines` alone.
        const PromptKeyboard keyboard = field.keyboardType.value_or(
            field.maxLines <= 1 ? PromptKeyboard::text : PromptKeyboard::multiline);
        if (field.label) {
            auto* label = new KitText(
                *field.label, {.pixelSize = 13, .weight = QFont::DemiBold},
                [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this);
            column->addWidget(label);
            column->addSpacing(6);
        }
        QWidget* editor = nullptr;
        if (field.maxLines <= 1) {
            auto* line = new QLineEdit(field.initial, this);
            line->setPlaceholderText(field.hint.value_or(QString()));
            line->setFixedHeight(kLineEditHeight);
            if (field.obscureText) {
                line->setEchoMode(QLineEdit::Password);
                line->setInputMethodHints(hintsFor(keyboard) | Qt::ImhSensitiveData | Qt::ImhHiddenText |
                                          Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
            } else {
                line->setInputMethodHints(hintsFor(keyboard));
            }
            if (enterConfirms)
                connect(line, &QLineEdit::returnPressed, this, &FieldsDialog::_submit);
            // `textEdited` fires for the user's typing but not for `setText()`, so filling a
            // one-line field from code leaves a shown error until the next edit or submit. The
            // index is captured by value because the handler outlives the loop.
            connect(line, &QLineEdit::textEdited, this, [this, i] { _setError(i, {}); });
            editor = line;
        } else {
            auto* area = new QPlainTextEdit(field.initial, this);
            area->setPlaceholderText(field.hint.value_or(QString()));
            area->setInputMethodHints(hintsFor(keyboard));
            // Tab moves on to the next field instead of being typed into the text.
            area->setTabChangesFocus(true);
            const int lineHeight = area->fontMetrics().lineSpacing();
            // Height that is not text: the frame and the document margin, each on two sides. With
            // a frame of 1, a margin of 4 and 18 pixel lines this is 2 + 8 = 10, so `minLines` 2
            // and `maxLines` 5 bound the editor between 46 and 100 pixels.
            const int frame = 2 * area->frameWidth() + 2 * int(area->document()->documentMargin());
            area->setMinimumHeight(std::max(1, field.minLines) * lineHeight + frame);
            area->setMaximumHeight(std::max(field.minLines, field.maxLines) * lineHeight + frame);
            // Unlike `textEdited`, this also fires for `setText()`. It is connected after the
            // initial text is in place, as `_errors` has no entry for this field yet.
            connect(area, &QPlainTextEdit::textChanged, this, [this, i] { _setError(i, {}); });
            editor = area;
        }
        editor->setObjectName(u"promptField_"_s + field.key);
        // Named by its label; a field without one by its hint, else by the question the dialog asks.
        const QString name = field.label.value_or(field.hint.value_or(QString()));
        editor->setAccessibleName(name.isEmpty() && _fields.size() == 1 ? title : name);
        column->addWidget(editor);
        auto* error = new KitText(
            {}, {.pixelSize = 12}, [] { return KitPalette::current().danger; }, this);
        error->setObjectName(u"promptFieldError"_s);
        error->hide();
        column->addWidget(error);
        // Both lists grow once per field, in field order; skipping either for some field would
        // shift the indexes used by `text()`, `error()` and `_submit()`.
        _ctrls.append(editor);
        _errors.append(error);
        // The first field that asks for focus gets it. As `autofocus` is on by default, that is
        // the first field unless it was switched off there.
        if (field.autofocus && !focused)
            focused = editor;
    }

    column->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancel = new QPushButton(QString::fromLatin1(kCancel), this);
    _cancel->setObjectName(u"fieldsDialogCancel"_s);
    _cancel->setProperty(AppThemeData::kRole, u"textButton"_s);
    _ok = new QPushButton(okLabel, this);
    _ok->setObjectName(u"fieldsDialogOk"_s);
    // Enter must not press a button by itself: only a one-line single field confirms with it.
    for (QPushButton* button : {_cancel, _ok}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, &FieldsDialog::_submit);
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);
    column->addLayout(buttons);

    if (focused)
        focused->setFocus();
}

// An editor that is not a QLineEdit must be a QPlainTextEdit, as the constructor makes no other
// kind; a third kind would break the static cast here and in `setText()`. The index must lie
// within the field list.
QString FieldsDialog::text(int index) const
{
    QWidget* editor = _ctrls.at(index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    return static_cast<QPlainTextEdit*>(editor)->toPlainText();
}

void FieldsDialog::setText(int index, const QString& text)
{
    QWidget* editor = _ctrls.at(index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(editor)->setPlainText(text);
}

QString FieldsDialog::error(int index) const
{
    KitText* error = _errors.at(index);
    // `isHidden()` tells whether the label itself was hidden, so the answer is also right before
    // the dialog is shown, when `isVisible()` would be false for every label.
    return error->isHidden() ? QString() : error->text();
}

void FieldsDialog::_setError(int index, const QString& error)
{
    KitText* label = _errors.at(index);
    label->setText(error);
    // A hidden label takes no room in the column, so the layout closes up once the error is gone.
    label->setHidden(error.isEmpty());
}

void FieldsDialog::_submit()
{
    // The loop does not stop at the first gap, so all missing fields are marked in one go, and
    // fields filled since the last attempt lose their message. Trimming serves the check only: "
    // " counts as missing, while " a " passes and is returned with its spaces.
    bool missing = false;
    for (int i = 0; i < _fields.size(); ++i) {
        const PromptField& field = _fields.at(i);
        if (field.requiredField && text(i).trimmed().isEmpty()) {
            _setError(i, field.requiredMessage.value_or(QString::fromLatin1(kRequired)));
            missing = true;
        } else {
            _setError(i, {});
        }
    }
    if (missing)
        return;
    // Filled before `accept()`, so the texts are ready when the waiting caller resumes. If two
    // fields share a key, the later one overwrites the earlier.
    _result.clear();
    for (int i = 0; i < _fields.size(); ++i)
        _result.insert(_fields.at(i).key, text(i));
    accept();
}

QCoro::Task<std::optional<QMap<QString, QString>>> promptFields(QWidget* context, QList<PromptField> fields,
                                                                QString okLabel, QString title)
{
    QPointer<FieldsDialog> dialog =
        new FieldsDialog(title, std::move(fields), okLabel, context ? context->window() : nullptr);
    dialog->open();
    const int outcome = co_await dialogAnswer(dialog.data());
    std::optional<QMap<QString, QString>> result;
    // A dialog destroyed while it was awaited leaves the result at none, the same as a cancelled
    // one.
    if (dialog) {
        if (outcome == QDialog::Accepted)
            result = dialog->texts();
        dialog->deleteLater();
    }
    co_return result;
}

namespace {

// The one field of `promptText`, described from its arguments.
PromptField singleField(const PromptTextOptions& options)
{
    PromptField field;
    // `promptText` looks the answer up under this same key; changing only one of the two would
    // turn every answer into an empty text.
    field.key = u"value"_s;
    field.label = options.label;
    field.hint = options.hint;
    field.initial = options.initial;
    field.keyboardType = options.keyboardType;
    field.maxLines = options.maxLines;
    field.obscureText = options.obscureText;
    field.requiredField = options.requiredField;
    field.requiredMessage = options.requiredMessage;
    return field;
}

} // namespace

QCoro::Task<std::optional<QString>> promptText(QWidget* context, QString title, PromptTextOptions options)
{
    // The count-and-value constructor keeps a braced list out of the coroutine.
    QList<PromptField> fields(1, singleField(options));
    const auto texts = co_await promptFields(context, std::move(fields), options.okLabel, title);
    if (!texts)
        co_return std::nullopt;
    // A confirmed empty field gives an empty text, which callers can tell from the none of a
    // cancelled dialog.
    co_return texts->value(QStringLiteral("value"));
}

} // namespace quorvel
