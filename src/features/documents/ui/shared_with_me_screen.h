#pragma once

#include "core/widgets/app_glyph.h"
#include "domain/meeting_invitation.h"
#include "domain/shared_source.h"
#include "domain/shared_task.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class Clock;
class ProviderScope;

// What other people's meetings and tasks an administrator shared with the user, read-only: a chip
// per person who shares, and for the chosen one the shared meetings and tasks. A meeting opens its
// detail page in the view-only form; nothing can be changed here.
class SharedWithMeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1320;

    // `clock` says what "upcoming" means; the system clock when null.
    explicit SharedWithMeScreen(ProviderScope& scope, Clock* clock = nullptr, QWidget* parent = nullptr);

    const QList<SharedSource>& sources() const { return _sources; }
    const std::optional<SharedSource>& selected() const { return _selected; }
    const QList<MeetingInvitation>& meetings() const { return _meetings; }
    const QList<SharedTask>& tasks() const { return _tasks; }
    bool isLoadingSources() const { return _loadingSources; }
    bool isLoadingData() const { return _loadingData; }

    // Loads the chosen person's meetings and tasks again (the people stay as they are).
    void refresh();

    // Chooses whose shared items are shown; choosing the chosen one again does nothing.
    void _pick(const SharedSource& source);
    // Opens a shared meeting's page, view-only.
    void _openMeeting(const MeetingInvitation& meeting);

    // Up to two letters for a person's chip: first and last word, or the first two letters.
    static QString _initials(const QString& display);
    // A task's status colour: red for refusals and lateness, green when done, else grey.
    static QColor _statusColor(const QString& status, bool dark);
    // The next session start after `now`, else the latest one; null without session times.
    static QDateTime _meetingWhen(const MeetingInvitation& meeting, const QDateTime& now);
    // "Dec 3, 2026" in local time, the month in English.
    static QString _dateText(const QDateTime& when);

private:
    QCoro::Task<> _loadSources();
    QCoro::Task<> _loadData(SharedSource source);
    void _render();
    QWidget* _failure(QWidget* parent, bool sourcesFailed);
    QWidget* _page();
    QWidget* _chips(QWidget* parent);
    QWidget* _sections(QWidget* parent);
    QWidget* _sectionTitle(AppGlyph icon, const QString& title, qsizetype count, QWidget* parent);
    QWidget* _meetingCard(const MeetingInvitation& meeting, QWidget* parent);
    QWidget* _taskCard(const SharedTask& task, QWidget* parent);

    ProviderScope& _scope;
    Clock& _clock;
    QList<SharedSource> _sources;
    std::optional<SharedSource> _selected;
    QString _loadingId;
    QList<MeetingInvitation> _meetings;
    QList<SharedTask> _tasks;
    bool _loadingSources = true;
    bool _loadingData = false;
    bool _sourcesFailed = false;
    bool _dataFailed = false;

    QVBoxLayout* _holder;
    QPointer<QWidget> _body;
};

} // namespace quorvel
