#pragma once

#include "features/live_workspace/live_cockpit_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QMenu;
class QToolButton;
class QWidget;

namespace quorvel {

class KitText;
class LiveChatPanel;
class LiveMultiDeviceBanner;
class LiveRosterOverlay;
class LiveMeetingTab;
class LiveVoteBanners;
class LiveVoiceAssistant;
class LiveWorkspaceFlows;
class LiveWorkspaceController;
class ProviderScope;

// The areas of the workspace screen the cockpit fills, and the screen itself.
struct LiveCockpitAreas {
    QWidget* screen = nullptr;
    QWidget* appBarActions = nullptr;
    QWidget* cockpitArea = nullptr;
    QWidget* overlayArea = nullptr;
    QWidget* bottomBarArea = nullptr;
};

// The live meeting's cockpit, built into the areas the workspace screen leaves for it: the app bar's
// participants button and overflow menu, the presenter-request banner and the meeting tab in the main
// region, and above it the chat layer, the floating buttons and, in document full screen, the controls
// to leave it. Every change of the workspace brings it up to date.
class LiveCockpit : public QObject {
    Q_OBJECT
public:
    static constexpr int kFabLift = 58;

    LiveCockpit(ProviderScope& scope, LiveWorkspaceController* controller, LiveCockpitAreas areas);

    LiveMeetingTab* meetingTab() const { return _tab; }
    LiveVoteBanners* voteBanners() const { return _voteBanners; }
    LiveWorkspaceFlows* flows() const { return _flows; }
    QToolButton* menuButton() const { return _menuButton; }
    LiveChatPanel* chatPanel() const { return _chatPanel; }
    LiveRosterOverlay* roster() const { return _roster; }
    // The overflow menu's entries for the state now.
    QList<CockpitMenuEntry> menuEntries() const;
    // Builds the overflow menu as it opens (each action carries its value as data).
    QMenu* buildMenu(QWidget* parent);
    // Carries out the menu entry `value`; an unknown value, or a reader callback not yet there, does
    // nothing.
    void runMenu(const QString& value);
    // What the document bar is given now.
    DocumentBarInputs barInputs() const;

    // The presenter flows that ask something first.
    QCoro::Task<> assignPresenter();
    // Hands the presenter role over before leaving; whether the caller may leave.
    QCoro::Task<bool> assignPresenterThenLeave();
    // The menu's "End meeting?" dialog, then the end for everyone when confirmed.
    QCoro::Task<> endSessionAsked() { return _endSession(); }
    LiveVoiceAssistant* assistant() const { return _assistant; }

    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildAppBar();
    void _buildOverlays();
    void _renderRequestBanner();
    void _renderOverlays();
    void _placeOverlays();
    void _onBarAction(const QString& id);
    QCoro::Task<> _endSession();
    QCoro::Task<std::optional<LiveParticipant>> _pickParticipant(QString title, QList<LiveParticipant> people,
                                                                 bool handOver);

    ProviderScope& _scope;
    LiveCockpitAreas _areas;
    QWidget* _screen;
    LiveWorkspaceController* _controller;
    LiveMeetingTab* _tab;
    QWidget* _requestBanner;
    QString _requestKey;
    QToolButton* _participantsButton;
    QToolButton* _menuButton;
    // Above the cockpit: the chat layer, the full-screen controls and the floating buttons.
    QWidget* _chatLayer;
    LiveChatPanel* _chatPanel;
    LiveRosterOverlay* _roster;
    LiveMultiDeviceBanner* _deviceBanner;
    QWidget* _fullscreenControls;
    QToolButton* _fullscreenMenuButton;
    QWidget* _fabs;
    QToolButton* _chatFab;
    LiveVoiceAssistant* _assistant = nullptr;
    KitText* _chatBadge;
    QString _laserPolicy = QStringLiteral("Anyone");
    LiveVoteBanners* _voteBanners;
    LiveWorkspaceFlows* _flows;
};

} // namespace quorvel
