#pragma once

#include "features/guest/scheduled_call.h"
#include "features/guest/scheduled_invitee.h"
#include "features/guest/scheduled_recipient.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class PageScaffold;
class ProviderScope;

// One scheduled guest call: its state, start, duration, zone, join link, PIN, lobby and invitees, with
// every action on it (start or join as host, end, copy the link, re-send, edit, add and remove
// invitees, cancel). The back arrow reports whether anything on the call was changed from here.
class ScheduledCallDetailsScreen : public QWidget {
    Q_OBJECT
public:
    ScheduledCallDetailsScreen(ProviderScope& scope, ScheduledCall call, QWidget* parent = nullptr);

    // Pushes the page for `call` and gives what it closed with: the changed flag by the back arrow,
    // true after a cancel, none when it went otherwise.
    static QCoro::Task<std::optional<bool>> show(ProviderScope& scope, QWidget* context, ScheduledCall call);

    std::shared_ptr<std::optional<bool>> outcome() const { return _outcome; }
    const ScheduledCall& call() const { return _call; }
    const QList<ScheduledRecipient>& recipients() const { return _recipients; }
    bool isLoading() const { return _loading; }
    bool changed() const { return _changed; }

    QCoro::Task<> load();
    QCoro::Task<> startOrJoin();
    QCoro::Task<> end();
    void copyLink();
    QCoro::Task<> resend();
    QCoro::Task<> edit();
    QCoro::Task<> cancel();
    QCoro::Task<> removeRecipient(ScheduledRecipient recipient);
    QCoro::Task<> addInvitees();

    // The add-invitees sheet over `context`: the invitees chosen, or none when it is closed otherwise.
    static QCoro::Task<std::optional<QList<ScheduledInvitee>>> askInvitees(ProviderScope& scope,
                                                                           QWidget* context);

private:
    void _show();
    QWidget* _statusPill(QWidget* parent) const;
    QWidget* _primaryActions(QWidget* parent);
    QWidget* _infoCard(QWidget* parent);
    QWidget* _invitees(QWidget* parent);
    // A button of the page that stays disabled while its request runs.
    QPushButton* _actionButton(QPushButton* button, const QString& objectName,
                               std::function<QCoro::Task<>()> act);

    ProviderScope& _scope;
    ScheduledCall _call;
    QList<ScheduledRecipient> _recipients;
    bool _loading = true;
    bool _changed = false;
    int _loadAsked = 0;
    // The requests running, by the object name of the button that sent them.
    QStringList _running;
    std::shared_ptr<std::optional<bool>> _outcome = std::make_shared<std::optional<bool>>();

    PageScaffold* _page;
    QStackedWidget* _body;
    QWidget* _spinnerPage;
    QWidget* _contentHost = nullptr;
};

} // namespace quorvel
