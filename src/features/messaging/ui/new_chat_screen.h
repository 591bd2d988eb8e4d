#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class AppSearchField;
class Clock;
class ClockTimer;
class KitText;
class PageScaffold;
class ProviderScope;

// Picks one or more colleagues and starts a conversation with them: one gives a direct chat, two or
// more a group with an optional name. People are searched as the user types.
class NewChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{300};
    static constexpr int kTake = 40;

    explicit NewChatScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // Pushes the screen over `context` and gives the conversation it started, or nothing when the user
    // left without starting one.
    static QCoro::Task<std::optional<ChatThread>> choose(ProviderScope& scope, QWidget* context);

    // A chosen person's key: the lower-cased e-mail, or the user id for someone without an e-mail.
    static QString keyOf(const ChatContact& contact);

    bool isLoading() const { return _loading; }
    bool isStarting() const { return _starting; }
    bool isGroup() const { return _selected.size() > 1; }
    const QList<ChatContact>& results() const { return _results; }
    const QList<ChatContact>& selected() const { return _selected; }
    QString title() const;
    AppSearchField* searchField() const { return _search; }
    QLineEdit* groupNameField() const { return _groupName; }

    void toggle(const ChatContact& contact);
    void setSearchText(const QString& text);
    QCoro::Task<> start();

Q_SIGNALS:
    void started(const quorvel::ChatThread& thread);

private:
    QCoro::Task<> _runSearch(QString text, quint64 ask);
    void _rebuild();
    void _rebuildResults();

    ProviderScope& _scope;
    Clock& _clock;
    ClockTimer* _debounce;
    QString _pending;
    quint64 _searchAsk = 0;
    QList<ChatContact> _selected;
    QList<ChatContact> _results;
    bool _loading = true;
    bool _starting = false;

    PageScaffold* _page;
    QWidget* _actions;
    QHBoxLayout* _actionRow;
    AppSearchField* _search;
    QWidget* _chipStrip;
    QWidget* _nameRow;
    QWidget* _chips;
    QHBoxLayout* _chipRow;
    QLineEdit* _groupName;
    QStackedWidget* _stack;
    QWidget* _spinner;
    KitText* _none;
    QWidget* _listHost;
    QVBoxLayout* _listLayout;
};

} // namespace quorvel
