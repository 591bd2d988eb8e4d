#pragma once

#include "core/widgets/app_glyph.h"
#include "features/calls/ui/call_action_button.h"

#include <QIcon>

class QToolButton;

namespace quorvel {

class CallChatBadge;

// A control of a call's bar: the round button of the call pages with an icon that changes, red for a
// danger button, the accent blue while active, grey otherwise, with its icon in white. Its label is its
// name to assistive tools and its tooltip.
class CallRoundButton : public CallActionButton {
    Q_OBJECT
public:
    static constexpr QRgb kIdle = 0xFF334155;

    CallRoundButton(const QString& label, int side, QWidget* parent = nullptr);

    void setLook(const QIcon& icon, bool active, bool danger);
    bool isActive() const { return _active; }
    bool isDanger() const { return _danger; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _active = false;
    bool _danger = false;
};

// The six controls of a call's bar, centred in one row: microphone, audio devices, camera, screen
// share, chat (with its unread badge) and the larger red hang-up. The bar is named `<prefix>Controls`,
// its buttons `<prefix>Mic`, `<prefix>Devices`, `<prefix>Cam`, `<prefix>Share`, `<prefix>Chat` and
// `hangUpName`. The owner connects them and keeps their looks.
struct CallControlBar {
    QWidget* bar = nullptr;
    CallRoundButton* mic = nullptr;
    CallRoundButton* devices = nullptr;
    CallRoundButton* cam = nullptr;
    CallRoundButton* share = nullptr;
    CallRoundButton* chat = nullptr;
    CallChatBadge* chatBadge = nullptr;
    CallRoundButton* hangUp = nullptr;

    static CallControlBar make(const QString& prefix, const QString& hangUpLabel, const QString& hangUpName,
                               int side, int hangUpSide, QWidget* parent);
};

// A white icon button of a call page's dark header, named `name`, with `label` as its tooltip and
// accessible name.
QToolButton* callHeaderButton(AppGlyph glyph, const QString& label, const QString& name, QWidget* parent);
// How a button of a call page's dark header answers the pointer: a little lighter under it, a little more
// while pressed (the toolkit's raised panel would be a white square under white ink).
void setCallHeaderButtonLook(QToolButton* button);

} // namespace quorvel
