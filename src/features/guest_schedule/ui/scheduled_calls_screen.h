#pragma once

#include "features/guest/scheduled_call.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class KitText;
class PageScaffold;
class ProviderScope;

// The guest calls the member has scheduled: upcoming ones, or all of them on request, in the server's
// order. From here the member schedules a call, opens one's details, starts it early, copies its link,
// re-sends its invitations, reschedules or cancels it; the list is loaded again after every change.
class ScheduledCallsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledCallsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    bool showPast() const { return _showPast; }
    bool isLoading() const { return _loading; }
    const QList<ScheduledCall>& calls() const { return _calls; }

    // Loads the list again; an answer that comes after a newer load started is dropped.
    QCoro::Task<> load();
    void toggleShowPast();
    QCoro::Task<> scheduleNew();
    QCoro::Task<> openDetails(ScheduledCall call);
    // The actions sheet of one call; each entry closes it first, then acts.
    void openActions(const ScheduledCall& call);

    QCoro::Task<> startNow(ScheduledCall call);
    void copyLink(const ScheduledCall& call);
    QCoro::Task<> resend(ScheduledCall call);
    QCoro::Task<> reschedule(ScheduledCall call);
    QCoro::Task<> cancel(ScheduledCall call);

private:
    void _show();
    QWidget* _card(const ScheduledCall& call);
    void _showToggle();

    ProviderScope& _scope;
    bool _showPast = false;
    bool _loading = true;
    QList<ScheduledCall> _calls;
    int _loadAsked = 0;

    PageScaffold* _page;
    QToolButton* _toggle;
    QStackedWidget* _body;
    QWidget* _spinnerPage;
    QWidget* _emptyPage;
    KitText* _emptyHeading;
    QWidget* _listPage;
    QVBoxLayout* _list;
    QPushButton* _schedule;
};

} // namespace quorvel
