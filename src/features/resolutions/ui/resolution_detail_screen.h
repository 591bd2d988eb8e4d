#pragma once

#include "core/state/async_value.h"
#include "core/widgets/app_glyph.h"
#include "core/widgets/page_scaffold.h"
#include "domain/resolution_settings.h"
#include "features/resolutions/resolution_details.h"
#include "features/resolutions/ui/record_decision_sheet.h"
#include "features/resolutions/ui/resolution_vote_form.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AsyncValueWidget;
class Clock;
class ClockTimer;
class ProviderScope;

// One resolution: its state, tally and voters, the vote with its note and form, and the organisers'
// controls that start, end and record the vote.
class ResolutionDetailScreen : public PageScaffold {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{3};
    static constexpr int kMaxContentWidth = 1320;

    // listStatus: the list filter whose resolutions are reloaded after a vote or host action.
    // pollLive: reload every kPollInterval (opened from a live meeting). The system clock when null.
    ResolutionDetailScreen(ProviderScope& scope, QString resolutionId, const QString& title,
                           QString listStatus, bool pollLive, Clock* clock = nullptr,
                           QWidget* parent = nullptr);

    bool isBusy() const { return _busy; }
    ResolutionVoteForm* voteForm() const { return _form; }

    // choice: "yes", "no", "abstain" or "needmoreinfo".
    QCoro::Task<> _vote(QString choice);
    QCoro::Task<> _start();
    QCoro::Task<> _end();
    QCoro::Task<> _voteAgain();
    QCoro::Task<> _recordDecision();

private:
    enum class HostAction { start, end, voteAgain, record };

    // `decision` only for HostAction::record.
    QCoro::Task<> _runHostAction(HostAction action, QString successText, DecisionResult decision = {});
    // Asks first; runs the action only when the organiser confirms and the page is still there.
    QCoro::Task<> _confirmedHostAction(HostAction action, QString title, QString text, QString confirmLabel,
                                       QString successText);
    QCoro::Task<bool> _confirm(QString title, QString text, QString confirmLabel);
    void _reload();
    void _tick();
    void _setBusy(bool busy);
    ResolutionSettings _settings() const;
    void _show(const AsyncValue<ResolutionDetails>& details);
    QWidget* _content(const ResolutionDetails& d);
    QWidget* _summaryCard(const ResolutionDetails& d);
    QWidget* _tallyCard(const ResolutionDetails& d);
    QWidget* _votersCard(const ResolutionDetails& d);
    QWidget* _actionPanel(const ResolutionDetails& d);
    void _lifecycleSection(const ResolutionDetails& d, QVBoxLayout* column, QWidget* host);
    // A full-width organiser button that runs `run` when clicked.
    void _hostButton(QVBoxLayout* column, QWidget* host, const QString& label, const QString& objectName,
                     AppGlyph icon, std::optional<QRgb> fill, QCoro::Task<> (ResolutionDetailScreen::*run)());
    void _voteControls(const ResolutionDetails& d, QVBoxLayout* column, QWidget* host);

    ProviderScope& _scope;
    QString _resolutionId;
    QString _listStatus;
    bool _pollLive;
    Clock& _clock;
    bool _busy = false;
    AsyncValueWidget* _body;
    ClockTimer* _timer = nullptr;
    std::optional<AsyncValue<ResolutionDetails>> _last;
    // Kept across reloads so that typed answers survive a refresh.
    QPointer<ResolutionVoteForm> _form;
    // Of the content on screen.
    QList<QPointer<QPushButton>> _voteButtons;
    QPointer<QWidget> _busyBar;
    bool _locked = false;
};

} // namespace quorvel
