#pragma once

#include "features/live/live_agenda_item.h"
#include "features/live/live_snapshot.h"
#include "features/live_workspace/live_event.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class LiveWorkspaceController;

// One entry of a host's agenda row menu; an entry without a value is the divider.
struct LiveAgendaMenuEntry {
    QString text; // translated
    QString value;

    bool operator==(const LiveAgendaMenuEntry&) const = default;
};

// The row menu of an agenda item for a host: "current" and "close" while they apply, a divider, then
// the four timer actions.
QList<LiveAgendaMenuEntry> liveAgendaMenuEntries(const LiveSnapshot& snapshot, const LiveAgendaItem& item);

// The timer's remaining time as mm:ss (at least two digits each).
QString liveTimerText(int remainingSeconds);
// Whether the timer shows in the warning colour: running with a minute or less left.
bool liveTimerWarns(const LiveTimerState& timer);

// The agenda card of the meeting tab's list: a header with the host's "Next", then one row per item
// with its order number, title, state pill or estimate, and the host's menu. It follows the workspace
// and rebuilds itself when what it shows changes.
class LiveAgendaCard : public QWidget {
    Q_OBJECT
public:
    explicit LiveAgendaCard(LiveWorkspaceController* controller, QWidget* parent = nullptr);

    // Runs one of the row menu's values for `item`.
    void runMenu(const LiveAgendaItem& item, const QString& value);
    // Asks the timer's length; the whole minutes entered, or nothing.
    static QCoro::Task<std::optional<int>> promptMinutes(QWidget* context, int suggested);

private:
    void _render();
    QWidget* _row(const LiveSnapshot& snapshot, const LiveAgendaItem& item, bool host);
    QCoro::Task<> _startTimer(LiveAgendaItem item);

    LiveWorkspaceController* _controller;
    QVBoxLayout* _column;
    QWidget* _body = nullptr;
    QString _key;
};

// The agenda timer's countdown: the time in large type and its caption.
class LiveTimerCard : public QWidget {
    Q_OBJECT
public:
    explicit LiveTimerCard(const LiveTimerState& timer, QWidget* parent = nullptr);
};

// A small rounded label in `color` on the same colour at 12 % opacity.
QWidget* liveAgendaPill(const QString& text, const QColor& color, QWidget* parent);

} // namespace quorvel
