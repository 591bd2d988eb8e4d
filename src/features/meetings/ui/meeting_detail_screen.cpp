/*
 * Draws the page of one meeting and runs its actions: publishing, starting or joining, sharing,
 * opening the location and qualified signing. `_render` builds the whole content anew from `_m`
 * and from what the approval, response and pack sections hold; it runs again when a section
 * reports a change, after publishing and after a realtime event that finds the meeting in the
 * feed. The constructor makes the sections before the first `_render`, and `_start` begins loading
 * once the event loop runs. Actions that wait are coroutines which hold a `QPointer` to the page
 * and check it before touching the page again. One busy flag, set here or by a section through the
 * host, disables the registered controls and shows the veil.
 */
#include "features/meetings/ui/meeting_detail_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/errors/user_error_message.h"
#include "core/guide/guide_button.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/meeting_link.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_spinner.h"
#include "features/live/live_routes.h"
#include "features/meetings/meeting_detail_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meeting_detail_approval.h"
#include "features/meetings/ui/meeting_detail_pack.h"
#include "features/meetings/ui/meeting_detail_response.h"
#include "features/qsign/qsign_providers.h"
#include "features/qsign/qsign_routes.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// The Start or Join pill while the page is busy.
constexpr double kBusyPillOpacity = 0.45;

// Covers the page while one of its requests runs and takes the taps meant for it.
class BusyVeil : public QWidget {
public:
    // `WA_StyledBackground` is what makes a plain widget subclass paint a style sheet background.
    // The `#busyVeil` selector keeps the colour off the spinner inside, and an alpha of 90 out of
    // 255 darkens the page by about 35 percent. The veil starts hidden and is shown by `_setBusy`.
    explicit BusyVeil(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"busyVeil"_s);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(u"#busyVeil { background: rgba(0, 0, 0, 90); }"_s);
        auto* column = new QVBoxLayout(this);
        column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, this), 0, Qt::AlignCenter);
        hide();
    }

protected:
    // An ignored mouse event would travel on to the parent widget; accepting it ends it at the
    // veil.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

QToolButton* appBarButton(const QString& objectName, AppIcon::Glyph glyph, QWidget* parent = nullptr)
{
    auto* button = new KitIconButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppIcon::icon(glyph, [] { return KitPalette::theme().topBarForeground; }));
    button->setIconSize(QSize(22, 22));
    return button;
}

// The constructor looks up the first two buttons by the object names set here, so a name changed
// in one place must be changed in the other. Both start hidden, and the provider watches show them
// once their settings are known. `guide` is called later by the help button, so that its steps fit
// the meeting as it then stands.
QList<QWidget*> appBarActions(std::function<QList<GuideStep>()> guide)
{
    QToolButton* share = appBarButton(u"shareMeetingButton"_s, AppIcon::link);
    share->setToolTip(L10n::t(u"Share meeting"_s));
    share->hide();
    QToolButton* qsign = appBarButton(u"qsignButton"_s, AppIcon::shieldCheck);
    qsign->hide();
    auto* help = new GuideButton(std::move(guide));
    help->setObjectName(u"detailGuideButton"_s);
    return {share, qsign, help};
}

} // namespace

// The base is built first, so the title is read from `invitation` before it is moved into the
// member. `_m` is copied from `_invitation`, which therefore has to be declared before it. The
// guide's lambda receives `this` before the members exist and must not be run until construction
// is over. From here on `_invitation` supplies the id, while `_m` is the copy that is replaced as
// news arrives.
MeetingDetailScreen::MeetingDetailScreen(ProviderScope& scope, MeetingInvitation invitation,
                                         std::optional<AdditionalAccessGrant> accessGrant, QWidget* parent)
    : PageScaffold(meeting_detail::pageTitle(invitation), new QWidget,
                   appBarActions([this] { return detailGuide(); }), parent)
    , _scope(scope)
    , _invitation(std::move(invitation))
    , _accessGrant(std::move(accessGrant))
    , _m(_invitation)
{
    setObjectName(u"meetingDetailScreen"_s);
    _shareButton = findChild<QToolButton*>(u"shareMeetingButton"_s);
    _qsignButton = findChild<QToolButton*>(u"qsignButton"_s);
    connect(_shareButton, &QToolButton::clicked, this, &MeetingDetailScreen::_shareMeeting);
    connect(_qsignButton, &QToolButton::clicked, this, &MeetingDetailScreen::_openQualifiedSigning);

    // The scroll area and the veil share cell (0, 0), so the veil lies over the content at the
    // same size.
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);
    _scroll = new KitScrollArea(body());
    _scroll->setObjectName(u"detailScroll"_s);
    grid->addWidget(_scroll, 0, 0);
    _veil = new BusyVeil(body());
    grid->addWidget(_veil, 0, 0);

    // The approval and pack sections ask for a new drawing through `changed`. The response section
    // is not connected, because its frame watches its own provider and replaces its content
    // without the page. All three receive the page as host while it is still being built, so their
    // constructors must not ask it for state that another section holds.
    _approvalSection = new MeetingApprovalSection(scope, *this, _invitation.meetingId, this);
    connect(_approvalSection, &MeetingDetailSection::changed, this, &MeetingDetailScreen::_render);
    _responseSection = new MeetingResponseSection(scope, *this, _invitation.meetingId, this);
    _packSections = new MeetingPackSections(scope, *this, _invitation.meetingId, _accessGrant, _reviewKey,
                                            _offlineKey, this);
    connect(_packSections, &MeetingDetailSection::changed, this, &MeetingDetailScreen::_render);

    const QString id = _invitation.meetingId;
    scope.watch(this, mobileFeatureProvider(u"meetings.shareLink"_s),
                [this](bool on) { _shareButton->setVisible(on); });
    scope.watch(this, qsignEnabledProvider, &MeetingDetailScreen::_showQsign);
    scope.watch(this, meetingRealtimeServiceProvider, &MeetingDetailScreen::_realtimeChanged);
    // The sections must exist by now, since `_render` calls each of them without a null check.
    _render();
    // After the first frame.
    QTimer::singleShot(0, this, &MeetingDetailScreen::_start);
}

// The members are still alive in the destructor's body, so the id can be read here. Coroutines
// still waiting see their `QPointer` turn null and stop at their next check.
MeetingDetailScreen::~MeetingDetailScreen()
{
    if (_realtime)
        spawn(_realtime->leaveMeeting(_invitation.meetingId));
}

// The approval section owns this state and the page only passes it on. The call is valid once the
// constructor has made that section, and the same order holds for `seating` and `changes` below.
const std::optional<MeetingApprovalStatus>& MeetingDetailScreen::approval() const
{
    return _approvalSection->approval();
}

const std::optional<MeetingSeating>& MeetingDetailScreen::seating() const
{
    return _packSections->seating();
}

const MeetingChanges& MeetingDetailScreen::changes() const
{
    return _packSections->changes();
}

// The test asks whether the setting is known, not whether it is on. With the setting off the
// button is still returned, since it is visible then and explains itself when clicked; before the
// setting is known the result is null.
QToolButton* MeetingDetailScreen::qsignButton() const
{
    return _qsignEnabled ? _qsignButton : nullptr;
}

// `_started` divides the joining between two methods. A service that arrived earlier was only
// connected by `_realtimeChanged` and is joined here; one that arrives later finds the flag set
// and is joined there. Either way a service is joined once. The loads are spawned, so none waits
// for another.
void MeetingDetailScreen::_start()
{
    _started = true;
    spawn(_packSections->checkForUpdate());
    spawn(_packSections->loadSeating());
    if (_realtime)
        spawn(_realtime->joinMeeting(_invitation.meetingId));
    spawn(_approvalSection->load());
}

// Handles the first service, a replacement and the loss of the service alike. The old one is
// disconnected before it is left, so no tick of it reaches the page afterwards, and a null service
// ends the method with nothing joined.
void MeetingDetailScreen::_realtimeChanged(const std::shared_ptr<MeetingRealtimeService>& service)
{
    if (_realtime) {
        disconnect(_realtime.get(), nullptr, this, nullptr);
        if (_started)
            spawn(_realtime->leaveMeeting(_invitation.meetingId));
    }
    _realtime = service;
    if (!_realtime)
        return;
    connect(_realtime.get(), &MeetingRealtimeService::changed, this, [this] { spawn(_onRealtimeTick()); });
    if (_started)
        spawn(_realtime->joinMeeting(_invitation.meetingId));
}

// --- the page ----------------------------------------------------------------------------------------

void MeetingDetailScreen::_registerBusy(QWidget* control)
{
    // Each `_render` destroys the controls of the previous content, and their entries in the list
    // turn null. Dropping them here keeps the list from growing with every drawing.
    _busyControls.removeAll(nullptr);
    _busyControls.append(control);
    // A control built in the middle of a request starts disabled, as `_setBusy` will not run over
    // it until the flag next changes.
    control->setEnabled(!_busy);
}

void MeetingDetailScreen::_setBusy(bool busy)
{
    _busy = busy;
    // The loop below uses the entries without a check, so those of destroyed controls have to go
    // first.
    _busyControls.removeAll(nullptr);
    for (const QPointer<QWidget>& control : std::as_const(_busyControls)) {
        control->setEnabled(!busy);
        // Only controls that carry an opacity effect fade, such as the Start or Join pill, whose
        // own style sheet sets no look for the disabled state. For the others the cast gives null
        // and disabling is enough.
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect()))
            fade->setOpacity(busy ? kBusyPillOpacity : 1.0);
    }
    _veil->setVisible(busy);
    if (busy)
        _veil->raise();
}

void MeetingDetailScreen::_showMessage(const QString& text) const
{
    rootScaffoldMessengerKey.showMessage(text);
}

// Builds the content from nothing instead of updating it, so no widget here can show an older
// state than its neighbours. Parts that may be absent come back as null, and their spacing is
// added only along with them, which avoids a double gap. Anything kept only in a widget of the old
// content is lost, apart from the scroll position, which is carried over.
void MeetingDetailScreen::_render()
{
    const int scrolled = _scroll->verticalScrollBar()->value();
    setTitle(meeting_detail::pageTitle(_m));
    auto* content = new QWidget;
    content->setObjectName(u"detailContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(0);
    column->addWidget(_header(content));
    if (QWidget* approval = _approvalSection->build(content)) {
        column->addSpacing(Space::xl);
        column->addWidget(approval);
    }
    column->addSpacing(Space::xl);
    column->addWidget(_sessionsSection(content));
    column->addSpacing(Space::xl);
    if (QWidget* seating = _packSections->seatingCard(content)) {
        column->addWidget(seating);
        column->addSpacing(Space::xl);
    }
    if (QWidget* update = _packSections->updateBanner(content)) {
        column->addWidget(update);
        column->addSpacing(Space::lg);
    }
    column->addWidget(_packSections->packCard(content));
    column->addSpacing(Space::xl);
    if (meeting_detail::meetingEnded(_m)) {
        column->addWidget(_endedButtons(content));
        column->addSpacing(Space::xl);
    }
    column->addWidget(_packSections->offlineCard(content));
    column->addSpacing(Space::lg);
    column->addWidget(divider(content));
    column->addSpacing(Space::lg);
    // A view-only meeting has no answer to give: the box says what the grant allows instead.
    column->addWidget(_m.isAccessOnly() ? _packSections->accessOnlyBox(content)
                                        : _responseSection->build(content));
    column->addSpacing(Space::lg);
    column->addWidget(divider(content));
    column->addSpacing(Space::lg);
    column->addWidget(_participantsSection(content));
    column->addStretch(1);

    // `takeWidget` hands the old content back to the caller, who must then dispose of it.
    // `deleteLater` waits for the event loop, so a signal handler of an old widget that is still
    // running can finish first.
    if (QWidget* old = _scroll->takeWidget())
        old->deleteLater();
    _content = content;
    _scroll->setContent(new ContentWidthLimiter(content, kMaxContentWidth));
    // The new content has not been laid out yet, so the scroll bar's range is still unknown and
    // setting the value now could cut it off. After one turn of the event loop the value is
    // applied and kept within the range: a position of 900 in content that now scrolls to 600 ends
    // at 600. The scroll area is the context object, so nothing runs if it is gone by then.
    QTimer::singleShot(0, _scroll,
                       [scroll = _scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

QWidget* MeetingDetailScreen::_header(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(u"detailHeader"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);

    const bool accessOnly = _m.isAccessOnly();
    auto* pills = new QHBoxLayout;
    pills->setSpacing(Space::md);
    const MeetingLifecycleStatus status = _m.status();
    auto* statusPill = new AppPill(meetingStatusLabel(status), meetingStatusColor(status), {}, header);
    statusPill->setObjectName(u"statusPill"_s);
    // The pill is new in each drawing, so the guide's key has to be attached again; otherwise the
    // guide would have no present widget to point at. The sessions and publish keys follow the
    // same rule.
    _statusKey.attach(statusPill);
    pills->addWidget(statusPill);
    if (accessOnly) {
        auto* viewOnly = new AppPill(meeting_detail::viewOnlyLabel(_accessGrant),
                                     QColor::fromRgba(KitPalette::kAmberDeep), {}, header);
        viewOnly->setObjectName(u"viewOnlyPill"_s);
        pills->addWidget(viewOnly);
    }
    if (!_m.meetingType.isEmpty()) {
        auto* type = new AppPill(_m.meetingType, QColor::fromRgba(KitPalette::kBlue), {}, header);
        type->setObjectName(u"typePill"_s);
        pills->addWidget(type);
    }
    if (!_m.meetingCode.isEmpty()) {
        auto* code = new AppPill(ComposedText::embed(u"#"_s + _m.meetingCode), KitPalette::current().muted,
                                 {}, header);
        code->setObjectName(u"codePill"_s);
        pills->addWidget(code);
    }
    pills->addStretch(1);
    column->addLayout(pills);

    if (!_m.committeeName.isEmpty())
        column->addWidget(new AppInfoRow(AppIcon::group, _m.committeeName, std::nullopt, false, header));
    if (!_m.workspaceNames.isEmpty())
        column->addWidget(
            new AppInfoRow(AppIcon::folder, _m.workspaceNames.join(u", "_s), std::nullopt, false, header));
    // The address appears only as an addition to the name: an organiser with an address but no
    // name gets no row.
    if (!_m.organizerName.isEmpty()) {
        QString organiser = L10n::f(u"Organiser: {0}"_s, {_m.organizerName});
        if (!_m.organizerEmail.isEmpty())
            organiser += u" ("_s + _m.organizerEmail + u")"_s;
        auto* row = new AppInfoRow(AppIcon::person, organiser, std::nullopt, false, header);
        row->setObjectName(u"organiserRow"_s);
        column->addWidget(row);
    }
    // Either field is enough for a row, and blanks alone do not count. A venue of two spaces with
    // a map address still gives a row, which `_venueRow` then labels with its general text.
    if (!_m.venue.trimmed().isEmpty() || !_m.venueMapUrl.trimmed().isEmpty())
        column->addWidget(_venueRow(header));

    // A person with view-only access is not offered the link, even when the meeting has one.
    if (!accessOnly && !_m.teamsJoinUrl.isEmpty()) {
        QPushButton* teams = KitButton::outlined(L10n::t(u"Copy Teams join link"_s), header);
        teams->setObjectName(u"copyTeamsLink"_s);
        setGlyph(teams, AppIcon::link, [] { return KitPalette::current().primary; });
        connect(teams, &QPushButton::clicked, this, &MeetingDetailScreen::_copyTeamsLink);
        column->addWidget(teams, 0, Qt::AlignLeading);
    }
    // `detailGuide` uses the same condition for its publishing step, so the two must change
    // together.
    if (meeting_detail::showsPublishBox(_m))
        column->addWidget(_publishBox(header));
    return header;
}

QWidget* MeetingDetailScreen::_venueRow(QWidget* parent)
{
    const QString venue = _m.venue.trimmed();
    auto* link = new QPushButton(venue.isEmpty() ? L10n::t(u"View location on map"_s) : venue, parent);
    link->setObjectName(u"venueRow"_s);
    link->setCursor(Qt::PointingHandCursor);
    link->setIcon(AppIcon::icon(AppIcon::place, [] { return KitPalette::current().primary; }));
    link->setStyleSheet(u"QPushButton { background: transparent; border: none; color: %1; font-weight: 600;"
                        " text-align: left; padding: 2px 0px; }"_s.arg(KitPalette::current().primary.name()));
    // A style sheet's `text-align: left` would otherwise ignore the page's direction; the button
    // is given the page's layout direction explicitly.
    link->setLayoutDirection(layoutDirection());
    connect(link, &QPushButton::clicked, this, [this] { spawn(_openLocation()); });
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::xs);
    line->addWidget(link);
    line->addWidget(new AppIconView(
        AppIcon::link, IconSize::tiny, [] { return KitPalette::current().primary; }, row));
    line->addStretch(1);
    return row;
}

// The texts depend on whether the meeting is reviewed, while the button or note depends on the
// gate. The gate also weighs the approval state, which is loaded separately, so the box may change
// when the approval section reports `changed` and the page is drawn again.
QWidget* MeetingDetailScreen::_publishBox(QWidget* parent)
{
    QWidget* box = tintedBox(u"publishBox"_s, meetingStatusColor(_m.status()), parent);
    _publishKey.attach(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::lgPlus, Space::lg, Space::lgPlus, Space::lg);
    column->setSpacing(Space::sm);
    column->addWidget(bold(_m.isReviewed ? L10n::t(u"In review — only organisers can see this meeting."_s)
                                         : L10n::t(u"Draft — only organisers can see this meeting."_s),
                           box, FontSize::body));
    column->addWidget(plain(
        _m.isReviewed ? L10n::t(u"Review the package below, then publish to notify participants."_s)
                      : L10n::t(u"Open this meeting on the web and click Review Meeting to generate the "
                                u"package before publishing."_s),
        box, FontSize::label));
    switch (meeting_detail::publishGate(_m, approval())) {
    case meeting_detail::PublishGate::button: {
        QPushButton* publish =
            _obeysBusy(KitButton::filled(L10n::t(u"Publish to participants"_s), box, AppIcon::send));
        publish->setObjectName(u"publishButton"_s);
        connect(publish, &QPushButton::clicked, this, [this] { spawn(_publish(true)); });
        column->addWidget(publish, 0, Qt::AlignLeading);
        break;
    }
    case meeting_detail::PublishGate::approvalFirst: {
        KitText* note = muted(L10n::t(u"Complete agenda approval below before publishing."_s), box);
        note->setObjectName(u"approvalGateNote"_s);
        column->addWidget(note);
        break;
    }
    // The two lines of text remain and no action is offered.
    case meeting_detail::PublishGate::none:
        break;
    }
    return box;
}

QWidget* MeetingDetailScreen::_sessionsSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(u"sessionsSection"_s);
    // Attached before the early return below, so the guide's step about starting or joining has a
    // target even when no session is scheduled.
    _sessionsKey.attach(section);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::mdPlus);
    if (_m.sessions.isEmpty()) {
        auto* row = new AppInfoRow(AppIcon::eventNote, L10n::t(u"No scheduled session"_s), std::nullopt,
                                   false, section);
        row->setObjectName(u"noSessionRow"_s);
        column->addWidget(row);
        return section;
    }
    column->addWidget(bold(L10n::t(u"Sessions"_s), section));
    for (qsizetype i = 0; i < _m.sessions.size(); ++i) {
        const MeetingSession& session = _m.sessions.at(i);
        auto* row = new QWidget(section);
        // The index ties a row to its pill for lookups by name: the first session gives
        // `session_0` and, if it can be acted on, `sessionAction_0`.
        row->setObjectName(u"session_%1"_s.arg(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Space::mdPlus);
        line->addWidget(
            new AppIconView(
                AppIcon::calendar, IconSize::action, [] { return KitPalette::current().primary; }, row),
            0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(plain(meeting_detail::sessionHeading(session), row));
        if (!session.locationOrLink.isEmpty())
            texts->addWidget(muted(session.locationOrLink, row, FontSize::caption));
        line->addLayout(texts, 1);
        // The rule is asked per session, so one row may have a pill while the next has none. The
        // pill is not told which session it belongs to, because starting or joining concerns the
        // meeting as a whole.
        if (meeting_detail::canActOnSession(_m, session)) {
            QWidget* pill = _sessionActionPill(row);
            pill->setObjectName(u"sessionAction_%1"_s.arg(i));
            line->addWidget(pill, 0, Qt::AlignVCenter);
        }
        column->addWidget(row);
    }
    return section;
}

// The organiser's word and icon are Start and the others' are Join, yet both lead to
// `_startOrJoinSession`, which decides by the state of the meeting and not by the role.
QWidget* MeetingDetailScreen::_sessionActionPill(QWidget* parent)
{
    const bool organiser = meeting_detail::isOrganizer(_m);
    auto* pill = new KitPushButton(organiser ? L10n::t(u"Start"_s) : L10n::t(u"Join"_s), parent);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setIcon(AppIcon::icon(organiser ? AppIcon::play : AppIcon::login, QColor(Qt::white)));
    pill->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                        " padding: 0px 14px; min-height: 32px; font-weight: bold; }"_s.arg(
                            QColor::fromRgba(KitPalette::kBlue).name()));
    pill->setFixedHeight(Size::pill);
    auto* fade = new QGraphicsOpacityEffect(pill);
    // A pill drawn during a request must begin faded, since `_setBusy` has already passed. It
    // starts at 0.45 while busy and at 1.0 otherwise, and `_setBusy` later changes this same
    // effect.
    fade->setOpacity(_busy ? kBusyPillOpacity : 1.0);
    pill->setGraphicsEffect(fade);
    connect(pill, &QPushButton::clicked, this, [this] { spawn(_startOrJoinSession()); });
    return _obeysBusy(pill);
}

QWidget* MeetingDetailScreen::_endedButtons(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    QPushButton* transcript = KitButton::outlined(L10n::t(u"Transcript"_s), box);
    transcript->setObjectName(u"transcriptButton"_s);
    setGlyph(transcript, AppIcon::broadcast, [] { return KitPalette::current().primary; });
    connect(transcript, &QPushButton::clicked, this, &MeetingDetailScreen::_openTranscript);
    QPushButton* minutes = KitButton::outlined(L10n::t(u"Draft Minutes"_s), box);
    minutes->setObjectName(u"draftMinutesButton"_s);
    setGlyph(minutes, AppIcon::description, [] { return KitPalette::current().primary; });
    connect(minutes, &QPushButton::clicked, this, &MeetingDetailScreen::_openDraftMinutes);
    column->addWidget(transcript);
    column->addWidget(minutes);
    return box;
}

// The holder has its layout before the watch is set up, because `_showParticipants` uses that
// layout without a check. The watch is registered for the holder and not for the page, as each
// `_render` makes a new holder and the callback writes into the one it captured.
QWidget* MeetingDetailScreen::_participantsSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(u"participantsSection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(bold(L10n::t(u"Participants"_s), section));
    auto* holder = new QWidget(section);
    holder->setObjectName(u"participantsBody"_s);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Space::sm);
    column->addWidget(holder);
    _scope.watch(
        holder, meetingParticipantsProvider(_invitation.meetingId),
        [this, holder](const AsyncValue<QList<ParticipantMin>>& value) { _showParticipants(holder, value); });
    return section;
}

void MeetingDetailScreen::_showParticipants(QWidget* holder, const AsyncValue<QList<ParticipantMin>>& value)
{
    QLayout* rows = holder->layout();
    // `takeAt` gives the layout item to the caller, but the item does not own its widget, so the
    // two are disposed of separately. The list is emptied first because each new value fills the
    // same holder again.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const auto notice = [holder, rows](const QString& text) {
        KitText* line = muted(text, holder);
        line->setObjectName(u"participantsState"_s);
        rows->addWidget(line);
    };
    // Loading and errors replace the list only when there is no value to show. During a reload,
    // such as the one a realtime tick causes, the earlier participants therefore stay in view
    // instead of giving way to "Loading…".
    if (value.isLoading() && !value.hasValue()) {
        notice(L10n::t(u"Loading…"_s));
        return;
    }
    if (value.hasError() && !value.hasValue()) {
        // A refused request is told apart from other failures, because loading the list again
        // would not help someone who lacks the permission.
        notice(AsyncValueWidget::isAccessDenied(value.error())
                   ? L10n::t(u"You don’t have permission to view the participant list."_s)
                   : L10n::t(u"Could not load participants."_s));
        return;
    }
    const QList<ParticipantMin>& people = value.value();
    if (people.isEmpty()) {
        notice(L10n::t(u"No participants listed."_s));
        return;
    }
    for (const ParticipantMin& p : people) {
        auto* row = new QWidget(holder);
        row->setObjectName(u"participantRow"_s);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, Space::xxs, 0, Space::xxs);
        line->setSpacing(Space::mdPlus);
        line->addWidget(
            new AppIconView(
                AppIcon::person, IconSize::action, [] { return KitPalette::current().muted; }, row),
            0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A participant without a name is listed under the e-mail address, so the main line is not
        // left blank.
        texts->addWidget(plain(p.name.isEmpty() ? p.email : p.name, row));
        if (!p.email.isEmpty())
            texts->addWidget(muted(p.email, row, FontSize::caption));
        line->addLayout(texts, 1);
        if (!p.role.isEmpty()) {
            // A role is one short word or two: kept whole on one line, the texts beside it give way.
            KitText* role = muted(p.role, row, FontSize::caption);
            role->setMaxLines(1);
            // The minimum is the measured width of the whole role plus a small margin, so the
            // layout takes space from the name and address before it cuts the role. The metrics
            // come from the label's own text font, which is the one the role is drawn in.
            role->setMinimumWidth(QFontMetrics(role->textFont()).horizontalAdvance(p.role) + Space::xxs);
            line->addWidget(role, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

// The setting has three states. Unknown hides the button, on shows it in full colour, and off
// shows it at an opacity of 0.38 with a tooltip that gives the reason. It stays clickable when
// off, and `_openQualifiedSigning` then answers with the same reason.
void MeetingDetailScreen::_showQsign(const AsyncValue<bool>& enabled)
{
    // Only once the switch is known; a failed load reads as off.
    _qsignEnabled = enabled.hasValue() ? std::optional<bool>(enabled.value()) : std::nullopt;
    _qsignButton->setVisible(_qsignEnabled.has_value());
    if (!_qsignEnabled)
        return;
    const bool on = *_qsignEnabled;
    _qsignButton->setToolTip(on ? L10n::t(u"Nafath signing"_s)
                                : L10n::t(u"E-signature has been turned off by your administrator."_s));
    _qsignButton->setIcon(AppIcon::icon(AppIcon::shieldCheck, [on] {
        return on ? KitPalette::theme().topBarForeground
                  : KitPalette::tint(KitPalette::theme().topBarForeground, 0.38);
    }));
}

// Built when asked for, from the meeting as it stands: five steps when the publish box is shown
// and four otherwise. The publishing step is left out without the box because its key has no
// widget on the page then. The order follows the path of the work, from status and package to
// publishing and offline use.
QList<GuideStep> MeetingDetailScreen::detailGuide() const
{
    QList<GuideStep> steps{
        {.title = u"Meeting status"_s,
         .body =
             u"Shows where the meeting stands: Draft, In Review, Published, LIVE, Completed or Cancelled."_s,
         .targetKey = _statusKey,
         .icon = AppIcon::info},
        {.title = u"Start or join"_s,
         .body =
             u"Start (organiser) or Join the live session here. A meeting must be published before it can "
             u"start."_s,
         .targetKey = _sessionsKey,
         .icon = AppIcon::play},
    };
    steps.append({.title = u"Review the package"_s,
                  .body = u"Open the consolidated agenda + documents — the same pack you read, annotate and "
                          u"present from."_s,
                  .targetKey = _reviewKey,
                  .icon = AppIcon::book});
    if (meeting_detail::showsPublishBox(_m)) {
        steps.append({.title = u"Publish to participants"_s,
                      .body =
                          u"Once reviewed, publish to notify participants and make the meeting visible to "
                          u"them."_s,
                      .targetKey = _publishKey,
                      .icon = AppIcon::send});
    }
    steps.append({.title = u"Use it offline"_s,
                  .body = u"Download the package for offline reading; your notes sync when you reconnect."_s,
                  .targetKey = _offlineKey,
                  .icon = AppIcon::download});
    return steps;
}

// --- actions -------------------------------------------------------------------------------------------

QCoro::Task<> MeetingDetailScreen::_openLocation()
{
    // The page can be closed while the launcher works, so the message at the end is shown only if
    // it still exists.
    const QPointer<MeetingDetailScreen> self(this);
    const std::optional<QUrl> address = meeting_detail::locationAddress(_m);
    bool opened = false;
    // A missing address, a missing launcher, a refusal and an exception all leave `opened` false,
    // so each ends in the same message.
    if (address) {
        try {
            if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>())
                opened = co_await launcher->launchUrl(*address);
        } catch (...) {
            opened = false;
        }
    }
    if (!opened && self)
        _showMessage(L10n::t(u"Could not open the location."_s));
}

void MeetingDetailScreen::_copyTeamsLink()
{
    QGuiApplication::clipboard()->setText(_m.teamsJoinUrl);
    _showMessage(L10n::t(u"Teams link copied"_s));
}

// A published meeting goes straight to the live page. Otherwise `canPublish` decides what the
// dialog offers: publishing at once, or only an explanation that the package must first be
// generated on the web.
QCoro::Task<> MeetingDetailScreen::_startOrJoinSession()
{
    const QPointer<MeetingDetailScreen> self(this);
    if (_m.isPublished) {
        _openLive(_m);
        co_return;
    }
    auto* dialog =
        _m.canPublish()
            ? new ChoiceDialog(
                  L10n::t(u"Publish before starting"_s),
                  L10n::t(u"This meeting is still in review and isn't visible to "
                          u"participants yet. Publish it now so they can join — then it "
                          u"will start."_s),
                  {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
                   {L10n::t(u"Publish & start"_s), true, ChoiceDialog::Look::filled, u"publishAndStart"_s}})
            : new ChoiceDialog(L10n::t(u"Publish before starting"_s),
                               L10n::t(u"This meeting is still a draft. Open it on the web and click "
                                       u"Review Meeting to generate its package, then publish it "
                                       u"before starting."_s),
                               {{L10n::t(u"Close"_s), false, ChoiceDialog::Look::text, u"close"_s}});
    dialog->setObjectName(u"publishBeforeStartingDialog"_s);
    // The dialog for a draft has a single choice, which carries false, so that path ends here.
    const bool yes = co_await askChoice(this, dialog);
    if (!yes || !self)
        co_return;
    // False skips the second question, as the person has just agreed to publish in the dialog
    // above.
    co_await _publish(false);
    if (self && _m.isPublished)
        _openLive(_m);
}

void MeetingDetailScreen::_openLive(const MeetingInvitation& m)
{
    QWidget* live =
        screenRegistry().build(_scope, LiveWorkspaceRoute{m.meetingId, m.meetingTitle, m.organizerName});
    // No live page could be built for the route, so there is nothing to push.
    if (!live)
        return;
    // A full page over the home shell; where there is no root navigator, over this page.
    if (RouterView* root = rootNavigatorKey.currentState())
        root->push(live);
    else if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(live);
    else
        delete live;
}

// With `confirm` the person is asked first; a caller that passes false must already have asked.
// The busy flag is raised only after the answer, so a cancelled dialog leaves nothing to undo.
// Failures end as a message and do not leave the coroutine as exceptions.
QCoro::Task<> MeetingDetailScreen::_publish(bool confirm)
{
    const QPointer<MeetingDetailScreen> self(this);
    if (confirm) {
        auto* dialog = new ChoiceDialog(
            L10n::t(u"Publish meeting?"_s),
            L10n::t(u"All participants will be notified and will be able to see this meeting."_s),
            {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
             {L10n::t(u"Publish"_s), true, ChoiceDialog::Look::filled, u"publish"_s}});
        dialog->setObjectName(u"publishDialog"_s);
        const bool yes = co_await askChoice(this, dialog);
        if (!yes || !self)
            co_return;
    }
    _setBusy(true);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    std::optional<QString> failure;
    try {
        co_await repository->publishMeeting(_m.meetingId);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // An exception may yield no text of its own, and an empty message would tell the person
        // nothing.
        if (failure->isEmpty())
            failure = L10n::t(u"Could not publish the meeting"_s);
    }
    if (!self)
        co_return;
    if (failure) {
        _showMessage(*failure);
    } else {
        _m = _m.copyWith();
        // These three providers hold lists of meetings loaded before the publication, so they are
        // marked for loading again. The realtime tick refreshes the same three.
        _scope.invalidate(meetingsProvider);
        _scope.invalidate(myMeetingsFeedProvider);
        _scope.invalidate(allMeetingsFeedProvider);
        _showMessage(L10n::t(u"Meeting published. Participants have been notified."_s));
        _render();
    }
    // This comes after `_render`, so the controls built while the page was busy, which start
    // disabled, are enabled here along with the rest. It also runs after a failure, so the page
    // does not stay covered.
    _setBusy(false);
}

void MeetingDetailScreen::_openTranscript()
{
    screenRegistry().push(this, _scope, MeetingTranscriptRoute{_m.meetingId, _m.meetingTitle});
}

void MeetingDetailScreen::_openDraftMinutes()
{
    screenRegistry().push(this, _scope, DraftMinutesRoute{_m.meetingId, _m.meetingTitle});
}

// The link is built once and captured by both buttons, so the text shown, the text copied and the
// text sent are the same.
void MeetingDetailScreen::_shareMeeting()
{
    const QString link = buildMeetingLink(_scope.read(apiBaseUrlProvider), _m.meetingId);
    auto* sheet = new QWidget;
    sheet->setObjectName(u"meetingShareSheet"_s);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(Space::xxxl, Space::lg, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    auto* handle = new QWidget(sheet);
    handle->setFixedSize(Size::sheetHandleWidth, Size::sheetHandleHeight);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(bold(L10n::t(u"Share meeting"_s), sheet, FontSize::title));
    column->addWidget(
        muted(L10n::t(u"Anyone you send this to can open it in the app — they’ll need an invited "
                      u"account to see it."_s),
              sheet));
    KitText* linkText = plain(link, sheet);
    linkText->setObjectName(u"shareLinkText"_s);
    // The limit concerns the display only; the buttons use the captured `link` and not the label's
    // text.
    linkText->setMaxLines(1);
    column->addWidget(linkText);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::mdPlus);
    QPushButton* share = KitButton::filled(L10n::t(u"Share"_s), sheet);
    share->setObjectName(u"shareLinkButton"_s);
    QPushButton* copy = KitButton::outlined(L10n::t(u"Copy link"_s), sheet);
    copy->setObjectName(u"copyLinkButton"_s);
    buttons->addWidget(share, 1);
    buttons->addWidget(copy, 1);
    column->addLayout(buttons);
    KitModalSheet* opened = KitModalSheet::open(this, sheet);
    // The sheet can close and be destroyed on its own, so the handlers check the pointer before
    // they dismiss it.
    const QPointer<KitModalSheet> guard(opened);
    connect(share, &QPushButton::clicked, this, [this, guard, link] {
        if (guard)
            guard->dismiss();
        spawn(_doShareLink(link));
    });
    connect(copy, &QPushButton::clicked, this, [this, guard, link] {
        if (guard)
            guard->dismiss();
        _copyLink(link);
    });
}

void MeetingDetailScreen::_copyLink(const QString& link)
{
    QGuiApplication::clipboard()->setText(link);
    _showMessage(L10n::t(u"Link copied"_s));
}

// `link` is taken by value because the coroutine may still wait after the handler that started it
// has returned. The page is not used after the wait, so no `QPointer` is needed here.
QCoro::Task<> MeetingDetailScreen::_doShareLink(QString link)
{
    // The desktop has no share sheet: a new e-mail carries the subject and the link.
    const QString subject = meeting_detail::shareSubject(_m);
    QUrl mail(u"mailto:"_s);
    QUrlQuery query;
    // Encoded beforehand so that characters with a meaning in a query stay part of the text. A
    // subject of "Budget & plan" becomes `Budget%20%26%20plan`; a bare `&` would end the subject
    // and begin another field. The line break in the body becomes `%0A`. The encoded text is plain
    // ASCII, so `fromLatin1` loses nothing.
    query.addQueryItem(u"subject"_s, QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(u"body"_s, QString::fromLatin1(QUrl::toPercentEncoding(subject + u"\n"_s + link)));
    mail.setQuery(query);
    try {
        if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>())
            co_await launcher->launchUrl(mail);
    } catch (...) {
        // A share that fails says nothing.
    }
}

// The three states are the ones set by `_showQsign`: unknown does nothing, on opens the signing
// page for this meeting, and off explains why it does not open.
void MeetingDetailScreen::_openQualifiedSigning()
{
    if (!_qsignEnabled)
        return;
    if (*_qsignEnabled)
        screenRegistry().open(this, _scope, QualifiedSigningRoute{_m.meetingId});
    else
        _showMessage(L10n::t(u"E-signature has been turned off by your administrator."_s));
}

// Runs for each `changed` signal of the realtime service. The signal's content is not used: the
// cached data is invalidated, and the meeting is then looked up again in the full feed. The
// watches on the response and the participants bring their new values to the page by themselves.
QCoro::Task<> MeetingDetailScreen::_onRealtimeTick()
{
    const QPointer<MeetingDetailScreen> self(this);
    ProviderScope& scope = _scope;
    const QString id = _invitation.meetingId;
    scope.invalidate(meetingsProvider);
    scope.invalidate(myMeetingsFeedProvider);
    scope.invalidate(allMeetingsFeedProvider);
    scope.invalidate(meetingResponseStateProvider(id));
    scope.invalidate(meetingParticipantsProvider(id));
    try {
        // Kept alive while it loads, also when no list watches it.
        const auto keep =
            scope.container().listen(allMeetingsFeedProvider, [](const AsyncValue<MeetingsFeed>&) {});
        const MeetingsFeed feed = co_await scope.read(allMeetingsFeedProvider.future);
        if (!self)
            co_return;
        for (const MeetingInvitation& m : feed.meetings) {
            // The search goes by id, as the feed holds other meetings too. If this one is not in
            // it, `_m` and the drawing stay as they were.
            if (m.meetingId == id) {
                _m = m;
                _render();
                break;
            }
        }
    } catch (...) {
        // The page keeps what it shows.
    }
    if (!self)
        co_return;
    // Reached after a failed feed as well, because the approval state is loaded separately and may
    // have changed even when the meeting could not be read again.
    co_await _approvalSection->load();
}

} // namespace quorvel
