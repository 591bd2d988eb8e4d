#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

class QWidget;

namespace quorvel {

// What a date picker offers: its title (already looked up; may be empty), the first and last day that
// can be picked and the day it opens at.
struct DatePickRequest {
    QString title;
    QDate first;
    QDate last;
    QDate initial;
};

// The application's one way of asking for a day and a time of day: small modal dialogs over the
// window of the asking widget, with Cancel and OK. Tests put a fake in its place with setCurrent().
class DateTimePicker {
public:
    virtual ~DateTimePicker() = default;

    // The day picked, or none when the member cancels or the dialog goes unanswered.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, DatePickRequest request);
    // The hours and minutes picked (seconds zero), or none.
    virtual QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title = {});

    // The picker in use: the dialogs unless a test has put another in place.
    static DateTimePicker& current();
    // Puts `picker` in place of the dialogs (not owned); null puts the dialogs back.
    static void setCurrent(DateTimePicker* picker);
};

// A day, then a time of that day, through the current picker; none when either is cancelled or
// `context` goes while the first is open.
QCoro::Task<std::optional<QDateTime>> pickDateAndTime(QWidget* context, DatePickRequest day,
                                                      QTime initialTime);

} // namespace quorvel
