#pragma once

#include "features/assistant/conversation_sheet_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QToolButton;
class QWidget;

namespace quorvel {

class LiveWorkspaceController;
class MeetingVoiceActions;
class ProviderScope;

// The in-meeting assistant: the floating sparkle button above the chat button, the spoken conversation
// it opens over the workspace, and what the workspace does when the conversation ends with leaving or
// ending the meeting.
class LiveVoiceAssistant : public QObject {
    Q_OBJECT
public:
    // What the cockpit lends the assistant.
    struct Cockpit {
        // The "End meeting?" dialog, then the end for everyone when confirmed.
        std::function<QCoro::Task<>()> endAsked;
        // Hands the presenter role over before leaving; whether to leave.
        std::function<QCoro::Task<bool>()> handOver;
        // The embedded reader, or null.
        std::function<QWidget*()> reader;
    };

    LiveVoiceAssistant(ProviderScope& scope, LiveWorkspaceController* controller, Cockpit cockpit,
                       QWidget* screen, QWidget* buttonParent, QObject* parent);

    QToolButton* button() const { return _button; }
    MeetingVoiceActions* actions() const { return _actions; }
    // The microphone, speaker and transcription the conversation uses; the platform's when not set.
    void setPlatform(ConversationSheetState::Platform platform) { _platform = std::move(platform); }

    // Runs one conversation and carries out the exit it ends with. Nothing happens after the workspace
    // closed meanwhile.
    QCoro::Task<> ask();

private:
    ProviderScope& _scope;
    QPointer<LiveWorkspaceController> _controller;
    Cockpit _cockpit;
    QPointer<QWidget> _screen;
    QToolButton* _button;
    MeetingVoiceActions* _actions;
    std::optional<ConversationSheetState::Platform> _platform;
    bool _running = false;
};

} // namespace quorvel
