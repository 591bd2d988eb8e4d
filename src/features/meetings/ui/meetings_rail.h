#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/kit_scroll_area.h"

#include <QAbstractButton>
#include <functional>

namespace quorvel {

// One count of the at-a-glance rail: icon, label, count, and a chevron when a tap leads somewhere.
class CountTile : public QAbstractButton {
    Q_OBJECT
public:
    CountTile(AppGlyph icon, QString label, bool warnAboveZero, std::function<void()> onTap,
              QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return _count; }
    bool isWarning() const { return _warn && _count > 0; }
    bool isTappable() const { return bool(_onTap); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _icon;
    bool _warn;
    std::function<void()> _onTap;
    int _count = 0;
};

// The side column of the meeting list with counts over all of the user's meetings.
class MeetingsRail : public KitScrollArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    struct Taps {
        std::function<void()> current;
        std::function<void()> past;
        std::function<void()> actions;
        std::function<void()> notifications;
    };

    explicit MeetingsRail(Taps taps, QWidget* parent = nullptr);

    CountTile* currentTile() const { return _current; }
    CountTile* pastTile() const { return _past; }
    CountTile* rsvpTile() const { return _rsvps; }
    CountTile* actionsTile() const { return _actions; }
    CountTile* unreadTile() const { return _unread; }

private:
    CountTile* _current;
    CountTile* _past;
    CountTile* _rsvps;
    CountTile* _actions;
    CountTile* _unread;
};

} // namespace quorvel
