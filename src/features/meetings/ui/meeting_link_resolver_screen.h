#pragma once

#include "core/widgets/page_scaffold.h"

#include <QCoroTask>
#include <QString>

class QPushButton;
class QStackedWidget;

namespace quorvel {

class ProviderScope;

// Opens the meeting a meeting link names: looks its id up among every meeting the user can see and
// puts the meeting's page in its own place; says that the meeting is not available when it is not
// there, or when the meetings cannot be loaded, and offers to try again.
class MeetingLinkResolverScreen : public PageScaffold {
    Q_OBJECT
public:
    MeetingLinkResolverScreen(ProviderScope& scope, QString meetingId, QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }
    bool isLoading() const { return _loading; }
    bool isNotFound() const { return _notFound; }
    QPushButton* tryAgainButton() const { return _tryAgain; }
    QPushButton* myMeetingsButton() const { return _myMeetings; }

private:
    QCoro::Task<> _resolve();
    void _show();

    ProviderScope& _scope;
    QString _meetingId;
    bool _loading = true;
    bool _notFound = false;
    QStackedWidget* _views;
    QPushButton* _tryAgain;
    QPushButton* _myMeetings;
};

} // namespace quorvel
