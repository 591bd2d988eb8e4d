#pragma once

#include "domain/my_signature_task.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QMenu;
class QToolButton;

namespace quorvel {

class AppSearchField;
class AppSegmentedTabs;
class PageScaffold;
class ProviderScope;
class SignatureListBody;

// "Signature Tasks": the signature boxes assigned to the user across all meetings, under the tabs "To
// sign", "Signed" and "All" with a search. A card opens the document at its box (the minutes on their
// own signing page), shows the box's signing history, or asks the organiser to re-open a signature
// already given. While others' re-open requests wait for the user, an inbox button leads to them.
class SignatureTasksScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignatureTasksScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString tab() const { return _tab; }
    void selectTab(const QString& tab);
    void setSearchText(const QString& text);

    bool isLoading() const { return _loading; }
    // No load of the tasks or of the request count is under way.
    bool isSettled() const { return _loadsRunning == 0; }
    bool loadFailed() const { return _loadFailed; }
    const QList<MySignatureTask>& tasks() const { return _tasks; }
    int reopenRequestCount() const { return _reopenCount; }
    // The tasks the list shows now, in order.
    QList<MySignatureTask> visible() const;
    // The empty view's text, or empty while cards are shown.
    QString emptyText() const;

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppSearchField* searchField() const { return _search; }
    QAbstractButton* refreshButton() const { return _refresh; }
    // The inbox button, or null while no request waits.
    QToolButton* inboxButton() const { return _inbox; }
    // The card of a shown task, or null.
    QWidget* card(const QString& taskId) const;
    // The card's menu button, or null when its menu would be empty.
    QAbstractButton* menuButton(const QString& taskId) const;

    // Pull-down refresh (the Refresh button, F5); completes when the load ends.
    QCoro::Task<> reload();
    void openTask(const MySignatureTask& task);
    void openInbox();
    void showHistory(const MySignatureTask& task);
    QCoro::Task<> requestReopen(MySignatureTask task);
    // The card menu of a task, opened under its button.
    QMenu* openMenu(const MySignatureTask& task);

private:
    QCoro::Task<> _load();
    void _render();
    void _rebuildTabs();
    void _rebuildInbox();
    QWidget* _card(const MySignatureTask& task);
    void _pushAndReload(QWidget* page);

    ProviderScope& _scope;
    QString _tab = QStringLiteral("pending");
    QString _searchText;
    bool _loading = true;
    bool _loadFailed = false;
    QList<MySignatureTask> _tasks;
    int _reopenCount = 0;
    int _loadsRunning = 0;

    PageScaffold* _page;
    QWidget* _tabRow;
    AppSegmentedTabs* _tabs = nullptr;
    AppSearchField* _search;
    QAbstractButton* _refresh;
    QWidget* _actions;
    QToolButton* _inbox = nullptr;
    SignatureListBody* _body;
};

} // namespace quorvel
