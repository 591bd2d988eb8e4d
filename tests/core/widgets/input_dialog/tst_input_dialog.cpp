/*
 * Drives the field dialog, its single-text form and the modal sheet with simulated keys and
 * clicks, and checks what the awaiting code gets back. A prompt starts as a coroutine that opens
 * its dialog and suspends; the test finds that dialog, acts on it, then lets the event loop run
 * until the coroutine has stored its answer. An answer without a value means the dialog was
 * cancelled or went away. Each prompt has to finish before its scope ends, because the coroutine
 * writes into objects living there.
 */
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

using Texts = std::optional<QMap<QString, QString>>;

// Opens the dialog over `window` and keeps its answer once it closes.
struct Prompt {
    Texts answer;
    bool done = false;
    // Has to stay the last member: run() starts while this is being initialised, and initialisers
    // of members declared after it would overwrite what run() had already stored.
    QCoro::Task<> task;

    // A QCoro task runs at once up to its first suspension, so the dialog is already open when the
    // constructor returns.
    Prompt(QWidget* window, QList<PromptField> fields, QString ok = u"OK"_s)
        : task(run(window, std::move(fields), std::move(ok)))
    {
    }

    // The arguments are taken by value so that they live in the coroutine's frame; references to
    // the constructor's parameters would dangle once it returns and the dialog is still open.
    QCoro::Task<> run(QWidget* window, QList<PromptField> fields, QString ok)
    {
        answer = co_await promptFields(window, std::move(fields), ok, u"Title"_s);
        done = true;
    }

    // Returns the first visible one of all top-level dialogs, or null. A closed dialog still
    // awaiting deletion is skipped, but two open at once could not be told apart.
    static FieldsDialog* dialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<FieldsDialog*>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }
};

// The label repeats the key; a maxLines above 1 asks for a multi-line editor.
PromptField field(const QString& key, bool required = false, int maxLines = 1)
{
    PromptField f;
    f.key = key;
    f.label = key;
    f.requiredField = required;
    f.maxLines = maxLines;
    return f;
}

} // namespace

class InputDialogTest : public QObject {
    Q_OBJECT

    QWidget _window;

private Q_SLOTS:
    void initTestCase()
    {
        _window.resize(600, 500);
        _window.show();
    }

    void requiredFieldOfSpacesIsRefused()
    {
        PromptField name = field(u"name"_s, true);
        name.requiredMessage = u"Give a name"_s;
        // The first field has its own message and the second has none, so both the given and the
        // default text are checked.
        Prompt prompt(&_window, {name, field(u"note"_s, true)});
        FieldsDialog* dialog = Prompt::dialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->editor(0), u"   "_s);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(0), u"Give a name"_s);
        QCOMPARE(dialog->error(1), u"This field is required"_s);
        QVERIFY(dialog->isVisible());
        // The check ignores spaces, but refusing leaves the typed text as it was.
        QCOMPARE(dialog->text(0), u"   "_s);
        // One typed character removes that field's error before the next confirm.
        QTest::keyClicks(dialog->editor(0), u"x"_s);
        QCOMPARE(dialog->error(0), QString());
        QCOMPARE(dialog->error(1), u"This field is required"_s);
        // Closing lets the coroutine finish while `prompt` still exists.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(prompt.done);
        QVERIFY(!prompt.answer);
    }

    void textsComeBackAsTyped()
    {
        PromptField kept = field(u"a"_s);
        kept.initial = u"  spaced  "_s;
        // The last two fields share a key on purpose, which is why the editors are addressed by
        // position.
        Prompt prompt(&_window, {kept, field(u"optional"_s), field(u"b"_s), field(u"b"_s)});
        FieldsDialog* dialog = Prompt::dialog();
        dialog->setText(2, u"first"_s);
        dialog->setText(3, u"last"_s);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(prompt.done);
        QVERIFY(prompt.answer);
        QCOMPARE(prompt.answer->value(u"a"_s), u"  spaced  "_s);
        // An optional empty field is in the map as empty text.
        QVERIFY(prompt.answer->contains(u"optional"_s));
        QCOMPARE(prompt.answer->value(u"optional"_s), QString());
        // Fields with the same key leave the last one's text.
        QCOMPARE(prompt.answer->value(u"b"_s), u"last"_s);
    }

    void enterConfirmsOnlyAOneLineSingleField()
    {
        {
            Prompt prompt(&_window, {field(u"value"_s, true)});
            FieldsDialog* dialog = Prompt::dialog();
            QTest::keyClick(dialog->editor(0), Qt::Key_Return);
            // The required check runs as for the button.
            QCOMPARE(dialog->error(0), u"This field is required"_s);
            // A refused Enter leaves the dialog open and the coroutine suspended.
            QVERIFY(!prompt.done);
            QTest::keyClicks(dialog->editor(0), u"ok "_s);
            QTest::keyClick(dialog->editor(0), Qt::Key_Return);
            QTRY_VERIFY(prompt.done);
            // The trailing space passes the required check and is kept in the answer.
            QCOMPARE(prompt.answer->value(u"value"_s), u"ok "_s);
        }
        {
            Prompt prompt(&_window, {field(u"a"_s), field(u"b"_s)});
            FieldsDialog* dialog = Prompt::dialog();
            QTest::keyClick(dialog->editor(0), Qt::Key_Return);
            QTest::keyClick(dialog->editor(1), Qt::Key_Return);
            // Gives the event loop time to deliver a close, so a dialog that Enter had wrongly
            // confirmed would be noticed.
            QTest::qWait(20);
            QVERIFY(dialog->isVisible());
            QVERIFY(!prompt.done);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(prompt.done);
        }
        {
            // A multi-line field takes a new line.
            Prompt prompt(&_window, {field(u"note"_s, false, 4)});
            FieldsDialog* dialog = Prompt::dialog();
            // Four lines make the editor a QPlainTextEdit, where Return belongs to the text and
            // only the button confirms.
            auto* area = qobject_cast<QPlainTextEdit*>(dialog->editor(0));
            QVERIFY(area);
            QTest::keyClicks(area, u"one"_s);
            QTest::keyClick(area, Qt::Key_Return);
            QTest::keyClicks(area, u"two"_s);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            QTRY_VERIFY(prompt.done);
            QCOMPARE(prompt.answer->value(u"note"_s), u"one\ntwo"_s);
        }
    }

    void obscuredFieldHasOneLine()
    {
        // The three lines asked for give way to the hiding: QPlainTextEdit has no echo mode, so a
        // QLineEdit is needed.
        PromptField secret = field(u"password"_s, false, 3);
        secret.obscureText = true;
        Prompt prompt(&_window, {secret});
        FieldsDialog* dialog = Prompt::dialog();
        auto* line = qobject_cast<QLineEdit*>(dialog->editor(0));
        QVERIFY(line);
        QCOMPARE(line->echoMode(), QLineEdit::Password);
        // One line again, so Enter confirms.
        QTest::keyClicks(line, u"s3cret"_s);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(prompt.done);
        QCOMPARE(prompt.answer->value(u"password"_s), u"s3cret"_s);
    }

    void promptTextGivesTheTextUntrimmed()
    {
        std::optional<QString> answer;
        bool done = false;
        PromptTextOptions options;
        options.label = u"Account email"_s;
        options.initial = u" a@b.example "_s;
        options.okLabel = u"Send link"_s;
        // A lambda coroutine reaches its captures through the lambda object, not its own frame, so
        // `run` is a named local that outlives the wait; calling a temporary would leave them
        // dangling.
        auto run = [&]() -> QCoro::Task<> {
            answer = co_await promptText(&_window, u"Reset password"_s, options);
            done = true;
        };
        auto task = run();
        FieldsDialog* dialog = Prompt::dialog();
        QCOMPARE(dialog->okButton()->text(), u"Send link"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"Cancel"_s);
        // The only field has the focus from the start, so the user can type at once.
        QCOMPARE(dialog->focusWidget(), dialog->editor(0));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(answer);
        QCOMPARE(*answer, u" a@b.example "_s);
    }

    // Waits end when what they wait on goes unanswered (with its window, or deleted by someone else):
    // otherwise the waiting code would never run again and its frame would stay for good.
    void waitsEndWhenTheDialogOrSheetGoesUnanswered()
    {
        {
            auto window = std::make_unique<QWidget>();
            window->resize(400, 300);
            window->show();
            Prompt prompt(window.get(), {field(u"name"_s)});
            QVERIFY(Prompt::dialog());
            // The dialog is destroyed along with the window it was opened over, and neither button
            // was pressed.
            window.reset();
            QTRY_VERIFY(prompt.done);
            QVERIFY(!prompt.answer);
        }
        {
            auto* sheet = KitModalSheet::open(&_window, new QWidget);
            bool ended = false;
            auto wait = [&]() -> QCoro::Task<> {
                co_await signalOrGone(sheet, &KitModalSheet::closed);
                ended = true;
            };
            auto task = wait();
            // Shows that the coroutine is really suspended, so its end below is caused by the
            // deletion.
            QVERIFY(!ended);
            delete sheet;
            QTRY_VERIFY(ended);
        }
        {
            // A dialog deleted as soon as it finishes still gives its answer.
            auto* dialog = new QDialog(&_window);
            // Connected before the wait begins, so the deletion is already requested when the
            // waiting code hears of the finish; deleteLater() leaves the object alive until the
            // event loop runs.
            connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
            // Neither Rejected (0) nor Accepted (1), so an answer that never came cannot pass for
            // either.
            int answer = -1;
            auto wait = [&]() -> QCoro::Task<> { answer = co_await dialogAnswer(dialog); };
            auto task = wait();
            dialog->open();
            dialog->accept();
            QTRY_COMPARE(answer, int(QDialog::Accepted));
        }
    }

    void modalSheetClosesOnTheScrim()
    {
        auto* content = new QWidget;
        content->setMinimumHeight(120);
        KitModalSheet* sheet = KitModalSheet::open(&_window, content);
        // Turns null when the sheet is deleted, which the raw pointer could not show.
        QPointer<KitModalSheet> guard = sheet;
        bool closed = false;
        connect(sheet, &KitModalSheet::closed, this, [&] { closed = true; });
        // The sheet covers the whole window, and its panel rests on the bottom edge with the scrim
        // above.
        QCOMPARE(sheet->geometry(), _window.rect());
        QCOMPARE(sheet->panel()->geometry().bottom(), _window.rect().bottom());
        // A press on the panel keeps it; one above it closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->panel()->geometry().center());
        QVERIFY(!closed);
        // Both clicks go to the sheet itself, so it has to decide by position; this one is in the
        // top left corner, far above the panel.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(closed);
        // The signal came during the click, but the sheet may delete itself only later, so this
        // check lets events run.
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(InputDialogTest)
#include "tst_input_dialog.moc"
