#pragma once

#include "core/widgets/app_glyph.h"
#include "features/calls/ui/call_action_button.h"

#include <QIcon>

class QToolButton;

namespace quorvel {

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

// A white icon button of a call page's dark header, named `name`, with `label` as its tooltip and
// accessible name.
QToolButton* callHeaderButton(AppGlyph glyph, const QString& label, const QString& name, QWidget* parent);

} // namespace quorvel
