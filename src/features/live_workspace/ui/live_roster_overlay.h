#pragma once

#include "features/live/live_snapshot.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class KitText;
class LiveWorkspaceController;
class ProviderScope;
struct ParticipantMin;

// The participants overlay of the live cockpit: a dimmed layer over the cockpit's body with a sheet at
// its bottom that lists who is in the room and who was invited but has not joined, with presence,
// raised hands, the audio mesh's state and board identities, and carries the invite, hand and reaction
// buttons. A tap on the dimmed part closes it; taps on the sheet do not.
class LiveRosterOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSheetShare = 0.72;

    LiveRosterOverlay(ProviderScope& scope, LiveWorkspaceController* controller, QWidget* parent);

    QWidget* sheet() const { return _sheet; }
    // Rebuilds the people tab from the workspace's state when it changed.
    void render();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();
    void _fill();
    QWidget* _joinedTile(const LiveParticipant& entry, QWidget* parent);
    QWidget* _invitedTile(const ParticipantMin& invited, QWidget* parent);
    QCoro::Task<> _invite();

    ProviderScope& _scope;
    LiveWorkspaceController* _controller;
    QWidget* _sheet;
    QWidget* _tab;
    QString _key;
};

// A participant's subtitle: the role (or "Offline" when `showOffline` and it has none), then the board
// tag with its classification when the person holds a board role; none when there is neither.
QWidget* liveRosterSubtitle(const LiveWorkspaceController& controller, const LiveParticipant& entry,
                            bool showOffline, QWidget* parent);
// A row of the presenter pickers: the name (else the e-mail) over its subtitle; the hand-over sheet
// leads with a presence dot and notes those not connected as "Offline".
QPushButton* livePickerRow(const LiveWorkspaceController& controller, const LiveParticipant& person,
                           bool handOver, QWidget* parent);

// The six reactions, in the order the sheet shows them.
QStringList liveReactionSet();
// The reaction sheet: the emoji chosen, or none when it was dismissed.
QCoro::Task<std::optional<QString>> pickReaction(QWidget* context);

// "Your devices": the user's devices in the meeting as `snapshot` lists them, each with the button that
// moves the presenter control to it.
void showMyDevices(LiveWorkspaceController* controller, QWidget* context, const LiveSnapshot& snapshot);

// The bar that says another of the user's devices holds the presenter control, with the button that
// takes it here; it hides itself otherwise.
class LiveMultiDeviceBanner : public QWidget {
    Q_OBJECT
public:
    LiveMultiDeviceBanner(LiveWorkspaceController* controller, QWidget* parent);
    void render();

private:
    LiveWorkspaceController* _controller;
    KitText* _text;
    QPushButton* _take;
};

} // namespace quorvel
