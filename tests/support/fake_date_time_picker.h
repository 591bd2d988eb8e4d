#pragma once

#include "core/widgets/date_time_picker.h"

#include <QList>
#include <optional>

namespace quorvel::testing {

// Stands in for the date and time dialogs while alive: records what was asked and answers with the
// values queued (none: cancelled).
class FakeDateTimePicker : public DateTimePicker {
public:
    FakeDateTimePicker() { DateTimePicker::setCurrent(this); }
    ~FakeDateTimePicker() override { DateTimePicker::setCurrent(nullptr); }

    QList<DatePickRequest> dateRequests;
    QList<QTime> timeRequests;
    QList<std::optional<QDate>> dates;
    QList<std::optional<QTime>> times;

    QCoro::Task<std::optional<QDate>> pickDate(QWidget*, DatePickRequest request) override
    {
        dateRequests.append(request);
        co_return dates.isEmpty() ? std::nullopt : dates.takeFirst();
    }
    QCoro::Task<std::optional<QTime>> pickTime(QWidget*, QTime initial, QString) override
    {
        timeRequests.append(initial);
        co_return times.isEmpty() ? std::nullopt : times.takeFirst();
    }
};

} // namespace quorvel::testing
