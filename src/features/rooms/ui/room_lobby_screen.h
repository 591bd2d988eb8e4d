#pragma once

#include "features/rooms/room_header.h"
#include "features/rooms/room_schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class Clock;
class ClockTimer;
class KitIconButton;
class KitText;
class LogoImage;
class ProgressSpinner;
class ProviderScope;

// The display beside a meeting room: the room, its company, a large clock and the room's meetings of
// the day, the running one marked. It reloads the day every 30 seconds and keeps what it showed when a
// load fails. Its exit button signs the display out after a confirmation. Texts are fixed English.
class RoomLobbyScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshInterval{30};
    static constexpr std::chrono::seconds kClockTick{1};
    static constexpr int kBrandSide = 72;
    static constexpr int kBrandRadius = 12;
    static constexpr int kTimeColumnWidth = 150;
    static constexpr const char* kEmptyDay = "No meetings scheduled in this room today";

    explicit RoomLobbyScreen(ProviderScope& scope, QWidget* parent = nullptr);

    const std::optional<RoomSchedule>& schedule() const { return _schedule; }
    RoomHeader header() const;
    QString clockText() const;
    QString dateText() const;
    KitIconButton* exitButton() const { return _exit; }
    // The rows shown, in order (each with the object name "roomMeetingRow").
    QList<QWidget*> rows() const;

    // "9:05" (12-hour, no AM/PM) and "Thursday, 17 December" of a local time.
    static QString clockOf(const QDateTime& local);
    static QString dateOf(const QDateTime& local);
    // "9:05 AM" of a local time; empty for none.
    static QString rowTimeOf(const std::optional<QDateTime>& local);

private:
    void _fetch();
    static QCoro::Task<> _runFetch(QPointer<RoomLobbyScreen> page);
    void _tick();
    void _render();
    void _renderHeader();
    void _renderBody();
    QWidget* _meetingRow(const RoomScheduleItem& item, QWidget* parent);
    void _confirmExit();

    ProviderScope& _scope;
    Clock& _clock;
    std::optional<RoomSchedule> _schedule;
    bool _firstLoad = true;
    QDateTime _now;
    ClockTimer* _refreshTimer;
    ClockTimer* _clockTimer;

    QWidget* _brandHost;
    LogoImage* _brand = nullptr;
    QString _brandAddress;
    KitText* _company;
    KitText* _room;
    KitText* _time;
    KitText* _date;
    KitIconButton* _exit;
    ProgressSpinner* _spinner;
    QWidget* _empty;
    QWidget* _list;
    QVBoxLayout* _listColumn;
    QWidget* _scroll;
};

} // namespace quorvel
