#pragma once

#include "core/guide/guide_key.h"
#include "core/guide/guide_step.h"
#include "core/state/async_value.h"
#include "core/widgets/page_scaffold.h"
#include "domain/additional_access_grant.h"
#include "domain/meeting_invitation.h"
#include "domain/participant_min.h"
#include "features/meetings/meeting_approval_status.h"
#include "features/meetings/meeting_changes.h"
#include "features/meetings/meeting_response_state.h"
#include "features/meetings/meeting_seating.h"
#include "features/meetings/pack_variant.h"
#include "features/meetings/ui/meeting_detail_section.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class KitScrollArea;
class MeetingApprovalSection;
class MeetingPackSections;
class MeetingResponseSection;
class MeetingRealtimeService;
class ProviderScope;

// The page of one meeting: its status, facts and sessions; publishing and starting for the organiser,
// joining for members; the answer to the invitation and its delegation; the agenda approval; the
// participants; sharing the meeting's link; the transcript and draft minutes once it has ended. It
// follows the realtime meeting notices while it is open: the meeting's channel is joined after the
// first frame and left when the page closes, and every notice reloads what the page shows.
//
// Every request of the page's own runs under one busy flag: while it is set a veil over the page takes
// the taps and the page's action controls are disabled.
class MeetingDetailScreen : public PageScaffold, private MeetingDetailHost {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1320;

    MeetingDetailScreen(ProviderScope& scope, MeetingInvitation invitation,
                        std::optional<AdditionalAccessGrant> accessGrant, QWidget* parent = nullptr);
    ~MeetingDetailScreen() override;

    const MeetingInvitation& invitation() const { return _invitation; }
    const std::optional<AdditionalAccessGrant>& accessGrant() const { return _accessGrant; }
    // The meeting as now shown: fresher after a notice, published after publishing.
    const MeetingInvitation& meeting() const { return _m; }
    const std::optional<MeetingApprovalStatus>& approval() const;
    bool isBusy() const { return _busy; }
    // The seating plan once loaded; the last pack-update result.
    const std::optional<MeetingSeating>& seating() const;
    const MeetingChanges& changes() const;
    // The app bar's share and qualified-signing buttons; the latter is null while its switch loads.
    QToolButton* shareButton() const { return _shareButton; }
    QToolButton* qsignButton() const;
    // The page guide's steps as they stand now.
    QList<GuideStep> detailGuide() const;

private:
    // --- the page ---
    void _start();
    void _render();
    QWidget* _header(QWidget* parent);
    QWidget* _venueRow(QWidget* parent);
    QWidget* _publishBox(QWidget* parent);
    QWidget* _sessionsSection(QWidget* parent);
    QWidget* _sessionActionPill(QWidget* parent);
    QWidget* _endedButtons(QWidget* parent);
    QWidget* _participantsSection(QWidget* parent);
    void _showParticipants(QWidget* holder, const AsyncValue<QList<ParticipantMin>>& value);
    void _showQsign(const AsyncValue<bool>& enabled);
    // Registers a control that the busy flag disables.
    template <class W> W* _obeysBusy(W* control)
    {
        _registerBusy(control);
        return control;
    }
    void _registerBusy(QWidget* control);
    void _setBusy(bool busy);
    void _showMessage(const QString& text) const;
    const MeetingInvitation& shownMeeting() const override { return _m; }
    void obeyBusy(QWidget* control) override { _registerBusy(control); }
    void setBusy(bool busy) override { _setBusy(busy); }

    // --- actions ---
    QCoro::Task<> _openLocation();
    void _copyTeamsLink();
    QCoro::Task<> _startOrJoinSession();
    void _openLive(const MeetingInvitation& m);
    QCoro::Task<> _publish(bool confirm);
    void _openTranscript();
    void _openDraftMinutes();
    void _shareMeeting();
    void _copyLink(const QString& link);
    QCoro::Task<> _doShareLink(QString link);
    void _openQualifiedSigning();
    void _realtimeChanged(const std::shared_ptr<MeetingRealtimeService>& service);
    QCoro::Task<> _onRealtimeTick();

    ProviderScope& _scope;
    const MeetingInvitation _invitation;
    const std::optional<AdditionalAccessGrant> _accessGrant;
    MeetingInvitation _m;
    std::shared_ptr<MeetingRealtimeService> _realtime;
    bool _busy = false;
    bool _started = false;
    MeetingApprovalSection* _approvalSection;
    MeetingResponseSection* _responseSection;
    MeetingPackSections* _packSections;
    std::optional<bool> _qsignEnabled;

    // Guide targets.
    GuideKey _statusKey;
    GuideKey _publishKey;
    GuideKey _sessionsKey;
    GuideKey _reviewKey;
    GuideKey _offlineKey;

    QToolButton* _shareButton;
    QToolButton* _qsignButton;
    KitScrollArea* _scroll;
    QWidget* _veil;
    QPointer<QWidget> _content;
    QList<QPointer<QWidget>> _busyControls;
};

} // namespace quorvel
