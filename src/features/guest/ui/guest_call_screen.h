#pragma once

#include "features/guest/ui/guest_person_tile.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AppIconView;
class CallChatBadge;
class CallChatDock;
class ClockTimer;
class GuestCallButton;
class KitText;
class LiveMediaController;
class ProviderScope;
struct RoomParticipant;

// What an admission lets a guest into: the media room's address, the guest's token for it, the room's
// name, the name the guest is shown under and the ticket.
struct GuestCallParams {
    QString url;
    QString token;
    QString roomName;
    QString displayName;
    QString ticketId;
};

// The call as a guest without an account takes part in it: the media room the admission named, joined
// with the microphone on, the people in it or the screen one of them shares, and a small bar of
// controls. It asks the organisation's server for nothing. When the room ends after the guest was in,
// a thank-you view follows; when joining fails, a failure view. Going back leaves the call.
class GuestCallScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kConnectWatchdog{40};
    static constexpr const char* kNoCallId = "00000000-0000-0000-0000-000000000000";
    static constexpr int kControl = 56;
    static constexpr int kControlIcon = 26;
    static constexpr int kHangUp = 64;
    static constexpr int kHangUpIcon = 30;
    static constexpr int kGridSpacing = 10;
    static constexpr double kTileAspect = 0.82;
    static constexpr int kTileMinHeight = 120;
    static constexpr int kThanksMaxWidth = 460;
    // Where the thank-you view's two buttons lead.
    static constexpr const char* kRequestDemoUrl = "https://quorvel.example/request-a-demo";
    static constexpr const char* kCapabilitiesUrl = "https://quorvel.example/capabilities";

    GuestCallScreen(ProviderScope& scope, GuestCallParams params, QWidget* parent = nullptr);
    ~GuestCallScreen() override;

    const GuestCallParams& params() const { return _params; }
    LiveMediaController* media() const { return _media.get(); }
    QString statusText() const;
    bool failed() const { return _failed; }
    bool ended() const { return _ended; }
    bool leaving() const { return _leaving; }
    bool chatOpen() const { return _chatOpen; }
    // Columns of the people grid now shown; 0 when there is none.
    int gridColumns() const { return _gridColumns; }

    // 1 column for one person, 2 for two to four, 3 from five.
    static int columnsFor(int count);

    void toggleChat();
    void leave();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> _join(QPointer<GuestCallScreen> page, std::shared_ptr<LiveMediaController> media);
    void _onWatchdog();
    void _onMedia();
    bool _connected() const;
    void _scheduleRebuild();
    void _rebuild();
    void _showStage();
    void _openRoster();
    void _openAudioDevices();
    static void _openPage(const char* address);

    QWidget* _header();
    QWidget* _controls();
    QWidget* _failedView();
    QWidget* _thanksView();
    QWidget* _grid(const QList<std::shared_ptr<RoomParticipant>>& people);
    GuestPersonTile::Naming _tileNaming() const;

    ProviderScope& _scope;
    GuestCallParams _params;
    std::shared_ptr<LiveMediaController> _media;
    ClockTimer* _watchdog;
    bool _leaving = false;
    // A leave of the room was started (by the guest, or after a connection came too late).
    bool _roomLeft = false;
    bool _failed = false;
    bool _ended = false;
    bool _chatOpen = false;
    bool _othersSeen = false;
    bool _closing = false;
    bool _rebuildScheduled = false;
    int _gridColumns = 0;
    QString _stageKey;

    QStackedLayout* _pages;
    CallChatDock* _dock;
    QWidget* _failedPage = nullptr;
    QWidget* _thanksPage = nullptr;
    KitText* _status;
    AppIconView* _peopleIcon;
    QToolButton* _statusButton;
    QWidget* _stage;
    QVBoxLayout* _stageLayout;
    QWidget* _stageContent = nullptr;
    GuestCallButton* _mic;
    GuestCallButton* _cam;
    GuestCallButton* _chat;
    CallChatBadge* _chatBadge;
};

} // namespace quorvel
