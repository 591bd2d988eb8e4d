#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/calling/call_log_entry.h"
#include "features/guest/host_call.h"

#include <QCoroTask>
#include <QHash>

class QMenu;
class QVBoxLayout;

namespace quorvel {

class ProviderScope;
class ProgressSpinner;
struct MeetGuestRoute;

// The calls page of the messaging area: shortcuts for calls with outside guests, the member's own guest
// calls (ongoing and past) and the recent direct calls, each of which can be called back. It loads again
// whenever a call screen or a guest call opened from here closes, so the call just ended is listed when
// the member comes back.
class CallsScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr int kPastGuestCalls = 15;

    explicit CallsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // Loads the history, the chat titles and the guest calls, and shows them together. Of loads that
    // overlap, the last one started is shown.
    QCoro::Task<> load();
    // Calls the other side of an entry again (one call at a time).
    QCoro::Task<> callBack(CallLogEntry entry);
    // The entries of a guest call's menu ("copy", "end"), in order.
    static QStringList hostMenuValues(const HostCall& call);
    QMenu* hostMenu(const HostCall& call);

    bool isLoading() const { return _loading; }
    const QList<CallLogEntry>& calls() const { return _calls; }
    const QList<HostCall>& hostCalls() const { return _hostCalls; }
    // The row title of an entry: the chat's title for an outgoing call, the caller for an incoming one.
    QString peerOf(const CallLogEntry& entry) const;

private:
    void _show();
    void _onBusyScreens(int value);
    QWidget* _actionsRow();
    QWidget* _tile(const CallLogEntry& entry);
    QWidget* _hostCallTile(const HostCall& call, bool ongoing);
    void _meetGuest();
    void _scheduledCalls();
    void _rejoinHost(const HostCall& call);
    void _openGuestCall(const MeetGuestRoute& route);
    void _copyLink(const HostCall& call);
    QCoro::Task<> _endHostCall(HostCall call);
    QDateTime _now() const;

    ProviderScope& _scope;
    bool _loading = true;
    QList<CallLogEntry> _calls;
    QHash<QString, QString> _threadTitles;
    QList<HostCall> _hostCalls;
    bool _calling = false;
    int _loads = 0;
    int _busyScreens = 0;
    QWidget* _content;
    QVBoxLayout* _column;
};

} // namespace quorvel
