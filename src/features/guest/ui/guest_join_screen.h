#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/guest/guest_call_link.h"
#include "features/guest/guest_ticket.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class BusyButtonFace;
class Clock;
class ClockTimer;
class GuestCallRepository;
class KitErrorPanel;
class KitText;
class ProviderScope;
struct GuestCallParams;

// Where a person without an account joins a guest call: a display name and the PIN or invitation link
// (and the server, when no link named it). The server answers with a ticket: the guest waits in the
// host's lobby, counts down to a call that has not started, is turned away, or is let in, and the
// call's page then takes this page's place. Nothing here is signed in.
//
// A link may name any server, and that server would receive the guest's name and code: unless it is one
// of the saved organisations, the page names it in full and sends nothing there before the person has
// said to use it. A server the guest typed is the guest's own choice.
class GuestJoinScreen : public PageScaffold {
    Q_OBJECT
public:
    enum class Phase { form, joining, lobby, scheduled, denied };

    static constexpr std::chrono::milliseconds kPollInterval{2500};
    static constexpr int kMaxPolls = 160;
    // Without a start, a scheduled call is asked again after this long...
    static constexpr std::chrono::seconds kScheduledRetry{20};
    // ...with one, the countdown moves every second and joins this long before the start.
    static constexpr std::chrono::seconds kCountdownTick{1};
    static constexpr std::chrono::seconds kJoinAhead{300};
    static constexpr int kMaxWidth = 440;

    explicit GuestJoinScreen(ProviderScope& scope, QWidget* parent = nullptr);
    GuestJoinScreen(ProviderScope& scope, std::optional<GuestCallLink> link, QWidget* parent = nullptr);
    ~GuestJoinScreen() override;

    const std::optional<GuestCallLink>& link() const { return _link; }
    // Whether the link's server may receive what the guest types: a saved organisation's, none named,
    // or one the person has accepted on this page.
    bool serverConfirmed() const { return _serverConfirmed; }

    Phase phase() const { return _phase; }
    QLineEdit* nameField() const { return _name; }
    QLineEdit* codeField() const { return _code; }
    QLineEdit* serverField() const { return _server; }
    QPushButton* joinButton() const { return _joinButton; }
    // The form's error; empty while there is none.
    QString errorText() const;
    // "Starts in" of the countdown ("00:10:00").
    QString timeLeftText() const;
    int pollCount() const { return _pollCount; }

    // The server as typed, made an address: trimmed, "https://" in front unless it names http or https,
    // trailing "/" removed; empty stays empty.
    static QString normalizedServer(const QString& typed);
    // "01:05:09", "1d 02:03:04"; a negative time counts as none.
    static QString timeLeft(std::chrono::seconds left);

private:
    // A view other than the form: the brand block, a sign, a title, its own lines and one button.
    struct StateView {
        QWidget* view;
        QVBoxLayout* column;
        QWidget* host;
    };
    StateView _stateView(const QString& name, const QString& title);
    QPushButton* _endView(const StateView& v, QPushButton* button, const QString& name, const QString& line);
    QWidget* _brand(QWidget* parent);
    QWidget* _buildForm();
    QWidget* _buildLobby();
    QWidget* _buildCountdown();
    QWidget* _buildDenied();
    QWidget* _buildServerWarning(QWidget* parent);

    void _join();
    static QCoro::Task<> _runJoin(QPointer<GuestJoinScreen> page, std::shared_ptr<GuestCallRepository> repo,
                                  QString code, QString name, quint64 attempt);
    void _onTicket(const GuestTicket& ticket, const QString& typedName);
    void _startPolling(const QString& typedName);
    void _pollTick();
    static QCoro::Task<> _runPoll(QPointer<GuestJoinScreen> page, std::shared_ptr<GuestCallRepository> repo,
                                  QString ticketId, quint64 attempt);
    void _enterScheduled(std::optional<QDateTime> startsAtUtc, std::optional<QDateTime> serverNowUtc);
    void _countdownTick();
    QDateTime _serverNow() const;
    void _enterCall(const GuestTicket& ticket, const QString& typedName);
    void _cancelLobby();
    void _cancelCountdown();
    void _tryAgain();
    void _confirmServer();
    void _askToConfirm(const QString& server);
    void _setPhase(Phase phase);
    void _setError(const QString& text);
    void _stopTimers();
    void _renderCountdown();

    ProviderScope& _scope;
    Clock& _clock;
    std::optional<GuestCallLink> _link;
    QString _hostParam;
    QString _titleParam;
    bool _serverFromLink = false;
    bool _serverConfirmed = true;
    QString _confirmedServer;

    Phase _phase = Phase::form;
    std::shared_ptr<GuestCallRepository> _repository;
    QString _ticketId;
    QString _typedName;
    // Grows with every attempt and every way out of the lobby: an answer of an older one is dropped.
    quint64 _attempt = 0;
    int _pollCount = 0;
    std::optional<QDateTime> _startsAtUtc;
    std::chrono::milliseconds _serverOffset{0};
    ClockTimer* _pollTimer;
    ClockTimer* _countdownTimer;
    ClockTimer* _retryTimer;

    QStackedWidget* _views;
    QWidget* _form;
    QWidget* _lobby;
    QWidget* _countdown;
    QWidget* _denied;
    QLineEdit* _name;
    QLineEdit* _code;
    QLineEdit* _server;
    QVBoxLayout* _formFields = nullptr;
    QWidget* _serverWarning = nullptr;
    KitText* _serverWarningText = nullptr;
    KitErrorPanel* _error;
    QPushButton* _joinButton;
    BusyButtonFace* _joinFace;
    KitText* _startLine;
    KitText* _timeLeft;
};

} // namespace quorvel
