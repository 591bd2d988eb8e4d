#pragma once

#include "features/calling/call_screen_sender.h"
#include "features/calls/busy_screens.h"

#include <QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QStackedLayout;
class QVBoxLayout;

namespace quorvel {

class CallActionButton;
class CallChatBadge;
class CallChatDock;
class CallPersonTile;
class CallRoundButton;
class CallService;
class ClockTimer;
class KitText;
class LiveMediaController;
class ProviderScope;
struct CallEvent;

// The full-window screen of a call between members: the people as tiles (camera or picture), the shared
// screen when someone shares, the in-call chat, the controls and hang-up. The call's media travel through
// its own media-room connection, made when the screen opens and released when it closes; its signalling
// (leave, add people, end and decline notices) goes through the call hub. While it is open it counts as
// a busy screen.
class CallScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kConnectWatchdog{40};
    static constexpr std::chrono::seconds kNoAnswer{60};
    static constexpr std::chrono::seconds kAloneTimeout{20};

    CallScreen(ProviderScope& scope, QString callId, QString threadId, QString title, bool video,
               QWidget* parent = nullptr);
    ~CallScreen() override;

    const QString& callId() const { return _callId; }
    const QString& threadId() const { return _threadId; }
    const QString& title() const { return _title; }
    // The name the route gave: the other party's.
    const QString& callerName() const { return _title; }
    bool video() const { return _video; }
    LiveMediaController* media() const { return _media.get(); }
    CallScreenSender* sender() const { return _sender; }
    bool isEnded() const { return _ended; }
    bool isFailed() const { return _failed; }
    bool hadPeer() const { return _hadPeer; }
    // "Connecting…", "{0} on the call", or the wait text.
    QString statusText() const;
    // "Reconnecting…" once someone has been on the call, else "Ringing…".
    QString waitText() const;
    // The grid's columns for this many people: 1, 2 up to four, then 3.
    static int columnsFor(int count);
    int gridColumns() const { return _gridColumns; }
    QList<CallPersonTile*> tiles() const;
    bool showsSharing() const;
    bool iAmSharing() const;

    // Ends the call from this side: Leave on the hub and the hang-up message to the room unless the hub
    // ended it; then the screen closes. Only the first call does anything.
    QCoro::Task<> end(bool notifyHub = true);
    // Starts or stops sharing a screen or window (the source picker chooses).
    QCoro::Task<> toggleScreen();
    void toggleChat();
    QCoro::Task<> showAddPeople();
    // Called by whatever closes this page without its own buttons (a call accepted elsewhere): the call
    // ends as if hung up.
    QCoro::Task<> endBeforeClosing();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _join();
    void _onMedia();
    void _onAloneTimeout();
    void _onNoAnswer();
    void _onCallEvent(const CallEvent& event);
    bool _connected() const;
    bool _shown() const;
    void _scheduleRebuild();
    void _rebuild();
    void _close();
    void _openRoster();
    QCoro::Task<> _openAudioDevices();
    void _inviteExternalGuest();
    QWidget* _header();
    QWidget* _controls();
    QWidget* _failedView();
    void _showArea();
    QWidget* _grid(const QList<std::shared_ptr<struct RoomParticipant>>& people);
    QWidget* _sharingLayout(const QList<std::shared_ptr<struct RoomParticipant>>& people);

    ProviderScope& _scope;
    QString _callId;
    QString _threadId;
    QString _title;
    bool _video;
    std::shared_ptr<LiveMediaController> _media;
    QPointer<CallScreenSender> _sender;
    std::shared_ptr<CallService> _service;
    QMetaObject::Connection _eventSub;
    ClockTimer* _connectWatchdog;
    ClockTimer* _noAnswerTimer;
    ClockTimer* _aloneTimer;
    bool _ended = false;
    bool _failed = false;
    bool _rebuildScheduled = false;
    bool _shareBusy = false;
    bool _hadPeer = false;
    bool _micRepublished = false;
    bool _chatOpen = false;
    bool _closing = false;
    bool _focusPlaced = false;
    BusyScreenGuard _busy;

    QStackedLayout* _pages = nullptr;
    CallChatDock* _dock = nullptr;
    QWidget* _failedPage = nullptr;
    QWidget* _dot = nullptr;
    KitText* _status = nullptr;
    QWidget* _peopleIcon = nullptr;
    QWidget* _area = nullptr;
    QVBoxLayout* _areaLayout = nullptr;
    QWidget* _areaContent = nullptr;
    QString _areaKey;
    QHash<QString, CallPersonTile*> _tiles;
    int _gridColumns = 0;
    KitText* _waitLine = nullptr;
    CallRoundButton* _mic = nullptr;
    CallRoundButton* _cam = nullptr;
    CallRoundButton* _share = nullptr;
    CallRoundButton* _chat = nullptr;
    CallChatBadge* _chatBadge = nullptr;
};

} // namespace quorvel
