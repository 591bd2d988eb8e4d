/*
 * Puts a button for the meeting's voice assistant into the cockpit and carries out what the
 * conversation ends with. A press runs ask(), which opens the conversation screen with a brain
 * over the meeting's actions, waits for its result and turns a MeetingExit into ending, leaving or
 * handing over. The owner, the controller and the screen can vanish during that wait, so they are
 * tested around it.
 */
#include "features/live_workspace/ui/live_voice_assistant.h"

#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/assistant/assistant_routes.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/voice/meeting_voice.h"
#include "router/screen_registry.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kAssistantFabSize = 40;

} // namespace

LiveVoiceAssistant::LiveVoiceAssistant(ProviderScope& scope, LiveWorkspaceController* controller,
                                       Cockpit cockpit, QWidget* screen, QWidget* buttonParent,
                                       QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _controller(controller)
    , _cockpit(std::move(cockpit))
    , _screen(screen)
{
    _actions = new MeetingVoiceActions(scope, controller, this);
    // "Next page" stops at the last page of the document the reader shows.
    _actions->setPageCountSource([reader = _cockpit.reader] {
        // No reader, no document shown or no such property all give 0 pages.
        const QWidget* shown = reader ? reader() : nullptr;
        return shown ? shown->property("pageCount").toInt() : 0;
    });
    _button = new QToolButton(buttonParent);
    _button->setObjectName(u"liveAssistantFab"_s);
    const QString tip = L10n::t(u"Quorvel Co-pilot"_s);
    _button->setToolTip(tip);
    _button->setAccessibleName(tip);
    _button->setIcon(AppIcon::icon(AppGlyph::sparkle, [] { return KitPalette::current().onPrimary; }));
    _button->setIconSize({20, 20});
    _button->setFixedSize(kAssistantFabSize, kAssistantFabSize);
    _button->setCursor(Qt::PointingHandCursor);
    connect(_button, &QToolButton::clicked, this, [this] { spawn(ask()); });
}

QCoro::Task<> LiveVoiceAssistant::ask()
{
    if (_running || !_controller || !_screen)
        co_return;
    _running = true;
    // Tested after the wait before any member is touched, _running included.
    QPointer<LiveVoiceAssistant> self(this);
    QPointer<LiveWorkspaceController> controller = _controller;
    ConversationRoute route{.brain = std::make_shared<MeetingConvoBrain>(_actions, L10n::arabic()),
                            .platform = _platform};
    const std::any result = co_await screenRegistry().ask(_screen, _scope, route);
    if (!self)
        co_return;
    _running = false;
    // The pointer form gives null instead of throwing when the screen closed without a
    // MeetingExit.
    const MeetingExit* exit = std::any_cast<MeetingExit>(&result);
    if (!exit || !controller || controller->disposed())
        co_return;
    // A local copy keeps the callbacks alive if this object goes during the waits below.
    const Cockpit cockpit = _cockpit;
    switch (*exit) {
    case MeetingExit::endForAll:
        // Ending for everyone is asked once more in the menu's own dialog; "Cancel" keeps the meeting.
        co_await cockpit.endAsked();
        break;
    case MeetingExit::leaveSimple:
    case MeetingExit::leaveKeepLive:
        controller->leaveMeeting();
        break;
    case MeetingExit::handOff: {
        const bool handed = co_await cockpit.handOver();
        // Leaves only after a completed hand-over; the controller is tested again because this was
        // a second wait.
        if (handed && controller && !controller->disposed())
            controller->leaveMeeting();
        break;
    }
    }
}

} // namespace quorvel
