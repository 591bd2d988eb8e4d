/*
 * Asks for a day and a time through two ChoiceDialogs that carry a calendar or a time field as
 * content. Each picker copies the chosen value into its own coroutine frame when the dialog
 * finishes, then returns it only if askChoice reports yes. pickDateAndTime chains the two through
 * current(), so a replacement set with setCurrent serves both steps.
 */
#include "core/widgets/date_time_picker.h"

#include "core/l10n/l10n.h"
#include "core/widgets/choice_dialog.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Not owned: whoever sets it must put null back before destroying the picker.
DateTimePicker* replacedPicker = nullptr;

// The dialog has no parent yet; askChoice gives it one when there is a context.
ChoiceDialog* newPickerDialog(const QString& title, const QString& objectName)
{
    auto* dialog = new ChoiceDialog(title, QString(),
                                    {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
                                     {L10n::t(u"OK"_s), true, ChoiceDialog::Look::filled, u"ok"_s}});
    dialog->setObjectName(objectName);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QDate>> DateTimePicker::pickDate(QWidget* context, DatePickRequest request)
{
    ChoiceDialog* dialog = newPickerDialog(request.title, u"datePickerDialog"_s);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(u"datePicker"_s);
    // Set before the selected day, which the calendar keeps within its range: an initial day
    // earlier than `first` opens at `first`.
    calendar->setDateRange(request.first, request.last);
    calendar->setSelectedDate(request.initial);
    dialog->addContent(calendar);
    // The answer is read before askChoice lets the dialog go.
    QDate picked;
    // Runs on Cancel too, so `picked` alone does not mean yes. Capturing it by reference works
    // because this frame stays suspended while the dialog is open.
    QObject::connect(dialog, &QDialog::finished, calendar,
                     [calendar, &picked] { picked = calendar->selectedDate(); });
    const bool answered = co_await askChoice(context, dialog);
    if (!answered || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> DateTimePicker::pickTime(QWidget* context, QTime initial, QString title)
{
    ChoiceDialog* dialog = newPickerDialog(title, u"timePickerDialog"_s);
    // Seconds are dropped here and again on reading, so 14:05:37 opens and returns as 14:05:00.
    auto* clock = new QTimeEdit(QTime(initial.hour(), initial.minute()), dialog);
    clock->setObjectName(u"timePicker"_s);
    clock->setDisplayFormat(u"HH:mm"_s);
    dialog->addContent(clock);
    QTime picked;
    QObject::connect(dialog, &QDialog::finished, clock,
                     [clock, &picked] { picked = QTime(clock->time().hour(), clock->time().minute()); });
    const bool answered = co_await askChoice(context, dialog);
    if (!answered || !picked.isValid())
        co_return std::nullopt;
    co_return picked;
}

DateTimePicker& DateTimePicker::current()
{
    static DateTimePicker dialogs;
    return replacedPicker ? *replacedPicker : dialogs;
}

void DateTimePicker::setCurrent(DateTimePicker* picker)
{
    replacedPicker = picker;
}

QCoro::Task<std::optional<QDateTime>> pickDateAndTime(QWidget* context, DatePickRequest day,
                                                      QTime initialTime)
{
    // Guards `context` across both waits, since the raw pointer cannot tell that its widget is
    // gone. A null `context` looks the same as a gone one and gives none, so callers must pass a
    // widget.
    const QPointer<QWidget> asker(context);
    const std::optional<QDate> date = co_await DateTimePicker::current().pickDate(context, day);
    if (!date || !asker)
        co_return std::nullopt;
    const std::optional<QTime> time = co_await DateTimePicker::current().pickTime(context, initialTime);
    if (!time || !asker)
        co_return std::nullopt;
    // Combined as local time.
    co_return QDateTime(*date, *time);
}

} // namespace quorvel
