/*
 * Builds a modal question from a list of buttons and lets a coroutine wait for its answer. A click
 * stores that button's answer and then closes the dialog; askChoice opens the dialog, waits
 * through dialogAnswer and reads the stored value. The answer starts as false and only a click
 * changes it, so Escape or the window's close button counts as no. askChoice also disposes of the
 * dialog, so callers must not use it afterwards.
 */
#include "core/widgets/choice_dialog.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kChoiceWidth = 420;

// The object name is set for every look, so a button can be found by name whatever its style.
QPushButton* makeButton(const ChoiceDialog::Button& b, QWidget* parent)
{
    QPushButton* button = nullptr;
    switch (b.look) {
    case ChoiceDialog::Look::text:
        button = KitButton::text(b.label, parent);
        break;
    case ChoiceDialog::Look::filled:
        button = KitButton::filled(b.label, parent);
        break;
    case ChoiceDialog::Look::destructive:
        button = new QPushButton(b.label, parent);
        // The destructive red in both appearances: the pale red of the dark palette would not carry white.
        button->setStyleSheet(
            u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
            " padding: 10px 20px; font-weight: bold; }"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
        button->setCursor(Qt::PointingHandCursor);
        break;
    }
    button->setObjectName(b.objectName);
    return button;
}

} // namespace

ChoiceDialog::ChoiceDialog(const QString& title, const QString& text, const QList<Button>& buttons,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"choiceDialog"_s);
    setModal(true);
    setWindowTitle(title);
    setFixedWidth(kChoiceWidth);
    _title = new KitText(
        title, {.pixelSize = 20, .weight = QFont::DemiBold}, [] { return KitPalette::current().title; },
        this);
    _title->setObjectName(u"choiceDialogTitle"_s);
    _title->setHeading(true);
    _text = new KitText(
        text, {.pixelSize = 14}, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, this);
    _text->setObjectName(u"choiceDialogText"_s);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(24, 22, 24, 16);
    _column->setSpacing(14);
    _column->addWidget(_title);
    _column->addWidget(_text);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (const Button& b : buttons) {
        QPushButton* button = makeButton(b, this);
        // Copied out because `b` refers into the caller's list, which may be gone by the time of
        // the click.
        const bool answer = b.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] {
            // Stored before closing, because accept() and reject() emit finished, whose handlers
            // may already read answer().
            _answer = answer;
            answer ? accept() : reject();
        });
        row->addWidget(button);
        _buttons.append(button);
    }
    _column->addLayout(row);
}

void ChoiceDialog::addContent(QWidget* content)
{
    // Under the text, above the buttons.
    _column->insertWidget(_column->count() - 1, content);
}

QString ChoiceDialog::title() const
{
    return _title->text();
}

QString ChoiceDialog::text() const
{
    return _text->text();
}

QCoro::Task<bool> askChoice(QWidget* context, ChoiceDialog* dialog)
{
    // The dialog can be destroyed together with its window during the wait; the guarded pointer
    // then reads null and the answer is no.
    QPointer<ChoiceDialog> shown = dialog;
    if (context)
        shown->setParent(context->window(), shown->windowFlags());
    shown->open();
    co_await dialogAnswer(shown.data());
    if (!shown)
        co_return false;
    const bool answer = shown->answer();
    // Deferred deletion, since this may be running inside the dialog's own finished signal.
    shown->deleteLater();
    co_return answer;
}

} // namespace quorvel
