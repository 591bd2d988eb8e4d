#pragma once

#include "domain/meeting_invitation.h"

#include <QAbstractButton>
#include <QDate>
#include <QHash>
#include <QList>
#include <functional>

class QVBoxLayout;
class QToolButton;
class QPushButton;

namespace quorvel {

class KitText;

// One day of the month grid: its number and a marker for its meetings (a dot for one, a badge with
// the number for more).
class CalendarDayCell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit CalendarDayCell(QWidget* parent = nullptr);

    void setDay(QDate date, int meetingCount, bool inMonth, bool selected, bool today);
    QDate date() const { return _date; }
    int meetingCount() const { return _count; }
    bool inShownMonth() const { return _inMonth; }
    bool isSelectedDay() const { return _selected; }
    bool isToday() const { return _today; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDate _date;
    int _count = 0;
    bool _inMonth = true;
    bool _selected = false;
    bool _today = false;
};

// The meeting list's month calendar: a grid of six weeks from Sunday with the number of meetings that
// start on each day, and the meetings of the selected day below. It shows the meetings it is given,
// of every status; those without a session have no day and are left out.
class MeetingsCalendar : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const MeetingInvitation&)>;

    // `today` is the local date the calendar starts on.
    MeetingsCalendar(QList<MeetingInvitation> meetings, Open open, QDate today, QWidget* parent = nullptr);

    // New meetings keep the shown month and the selected day.
    void setMeetings(QList<MeetingInvitation> meetings);

    QDate month() const { return _month; }
    QDate selected() const { return _selected; }
    const QList<CalendarDayCell*>& cells() const { return _cells; }
    CalendarDayCell* cell(QDate date) const;
    QString monthTitle() const;
    QStringList weekdayTitles() const;
    // The meetings listed for the selected day, in their order.
    QList<MeetingInvitation> dayMeetings() const { return _buckets.value(_selected); }
    // The tiles of the day panel, in order.
    QList<QWidget*> dayTiles() const { return _tiles; }
    QString dayPanelText() const;

    void goMonth(int months);
    void goToday();
    void select(QDate date);

private:
    void _redraw();
    void _fillDayPanel();
    QWidget* _dayTile(const MeetingInvitation& m);

    QList<MeetingInvitation> _meetings;
    QHash<QDate, QList<MeetingInvitation>> _buckets;
    Open _open;
    QDate _today;
    QDate _month;
    QDate _selected;

    KitText* _title;
    QList<KitText*> _weekdays;
    QList<CalendarDayCell*> _cells;
    QWidget* _panel;
    QVBoxLayout* _panelLayout;
    KitText* _panelText = nullptr;
    QList<QWidget*> _tiles;
};

} // namespace quorvel
