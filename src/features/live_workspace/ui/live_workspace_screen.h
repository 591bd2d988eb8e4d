#pragma once

#include "features/live_workspace/live_workspace_controller.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quorvel {

class BottomMessageHost;
class LiveCockpit;
class LiveMediaArea;
class KitText;
class ProviderScope;

// The live meeting page. It hosts one LiveWorkspaceController and shows its phase: a spinner while the
// first join runs, the error view, the invitation gate, the waiting room, the live cockpit and the
// ended view.
//
// The cockpit's parts plug into four areas: the app bar's trailing actions (appBarActions), the main
// region of the live phase (cockpitArea), the layer above it (overlayArea) and the bar below it
// (bottomBarArea). The status strip and the start banner sit above the cockpit area.
class LiveWorkspaceScreen : public QWidget {
    Q_OBJECT
public:
    LiveWorkspaceScreen(ProviderScope& scope, QString meetingId, QString meetingTitle, QString organizerName,
                        std::function<void()> onExit = {}, QWidget* parent = nullptr);
    // With the services a test hands in.
    LiveWorkspaceScreen(ProviderScope& scope, LiveWorkspaceController::Args args,
                        LiveWorkspaceServices services, QWidget* parent = nullptr);
    ~LiveWorkspaceScreen() override;

    LiveWorkspaceController* controller() const { return _controller; }
    const QString& meetingId() const { return _controller->args().meetingId; }
    const QString& organizerName() const { return _controller->args().organizerName; }
    const QString& title() const { return _controller->args().meetingTitle; }

    QWidget* appBarActions() const { return _appBarActions; }
    QWidget* cockpitArea() const { return _cockpitArea; }
    QWidget* overlayArea() const { return _overlayArea; }
    QWidget* bottomBarArea() const { return _bottomBarArea; }
    LiveCockpit* cockpit() const { return _cockpit; }
    LiveMediaArea* mediaArea() const { return _media; }

    // The back gesture: the workspace's own rules while it guards it, else the page closes.
    void handleBack();
    // Asks how to leave (the plain confirmation or the host's choice) and leaves when confirmed.
    QCoro::Task<> handleLeaveRequest();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();
    QWidget* _simpleBody();
    QWidget* _errorBody();
    QWidget* _accessGateBody();
    QWidget* _waitingBody();
    QWidget* _endedBody();
    QWidget* _startBanner();
    void _renderLive();
    void _close();
    void _showToast(const QString& text, std::chrono::milliseconds duration);
    QCoro::Task<bool> _confirmLeaveSimple();
    QCoro::Task<LiveHostLeaveChoice> _askHostChoice();

    LiveWorkspaceController* _controller;
    KitText* _title;
    QWidget* _appBarActions;
    QStackedLayout* _pages;
    QWidget* _simplePage;
    QVBoxLayout* _simpleLayout;
    QWidget* _simpleContent = nullptr;
    QWidget* _livePage;
    QWidget* _statusStrip;
    QWidget* _statusDot;
    KitText* _statusLabel;
    KitText* _presenterLine;
    KitText* _peopleCount;
    QVBoxLayout* _bannerSlot;
    QWidget* _banner = nullptr;
    QWidget* _cockpitArea;
    QWidget* _overlayArea;
    QWidget* _bottomBarArea;
    BottomMessageHost* _messages;
    LiveCockpit* _cockpit;
    LiveMediaArea* _media;
    bool _asking = false;
};

} // namespace quorvel
