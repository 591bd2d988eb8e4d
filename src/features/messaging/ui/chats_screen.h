#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QStackedWidget;
class QToolButton;

namespace quorvel {

class AppSearchField;
class ChatListModel;
class ChatListView;
class ChatPhotoCache;
class ChatRealtime;
class Clock;
class ClockTimer;
class KitText;
class PresenceDot;
class ProviderScope;
class ProviderSubscription;

// The user's conversations in the server's order, filtered as the user types; from two characters on
// it also searches the message texts on the server. The list follows the chat hub (one reload after a
// quiet 400 ms) and reloads every 6 seconds; Refresh and F5 reload at once.
class ChatsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{6};
    static constexpr std::chrono::milliseconds kQuietPeriod{400};
    static constexpr std::chrono::milliseconds kSearchDelay{300};

    explicit ChatsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~ChatsScreen() override;

    bool isLoading() const { return _loading; }
    // Loads asked and not answered yet.
    int loadsRunning() const { return _loadsRunning; }
    const QList<ChatThread>& threads() const { return _threads; }
    const QList<ChatSearchHit>& hits() const { return _hits; }
    QString query() const { return _query; }
    // Search mode: the trimmed query has at least two characters.
    bool isSearching() const;
    // The threads that the query lets through, in list order.
    QList<ChatThread> visible() const { return visibleThreads(_threads, _query); }
    static QList<ChatThread> visibleThreads(const QList<ChatThread>& threads, const QString& query);

    ChatListModel* model() const { return _model; }
    ChatListView* list() const { return _list; }
    AppSearchField* searchField() const { return _search; }
    QToolButton* statusButton() const { return _status; }
    QToolButton* newButton() const { return _new; }

    // What the search field does with its text.
    void setQuery(const QString& text);
    QCoro::Task<> load();
    QCoro::Task<> openThread(ChatThread thread);
    QCoro::Task<> openHit(ChatSearchHit hit);
    QCoro::Task<> newChat();
    // The create menu: a new chat, a call with a guest, the scheduled calls.
    void showCreateMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _scheduleSearch(const QString& text);
    QCoro::Task<> _runSearch(QString text, quint64 ask);
    void _rebuild();
    void _activate(int row);
    void _followStatus();
    void _placeNewButton();

    ProviderScope& _scope;
    Clock& _clock;
    std::shared_ptr<ChatRealtime> _realtime;
    QList<ChatThread> _threads;
    QList<ChatSearchHit> _hits;
    QString _query;
    bool _loading = true;
    int _loadsRunning = 0;
    // Grows with every search asked or dropped, so only the answer to the newest text is applied.
    quint64 _searchAsk = 0;
    ClockTimer* _pollTimer;
    ClockTimer* _reloadTimer;
    ClockTimer* _searchTimer;
    QString _pendingSearch;
    ChatPhotoCache* _photos;

    AppSearchField* _search;
    QStackedWidget* _stack;
    QWidget* _spinnerPage;
    QWidget* _emptyPage;
    KitText* _emptyTitle;
    ChatListView* _list;
    ChatListModel* _model;
    QWidget* _bodyHost;
    QToolButton* _status;
    PresenceDot* _statusDot;
    QToolButton* _new;
};

} // namespace quorvel
