/*
 * Builds the live meeting's controls into areas lent by the workspace screen and redraws them from
 * the controller's state. The constructor creates every widget once; after that a controller
 * change, a settings change or a feature switch leads to render(), which redraws the request
 * banner, the meeting tab and the overlays, and ends in _placeOverlays() for geometry and mask.
 * User actions travel the other way: buttons and menu entries call the controller or start a
 * coroutine that asks first and acts afterwards. Such a coroutine can outlast the cockpit, so it
 * checks a QPointer to it before using members again.
 */
#include "features/live_workspace/ui/live_cockpit.h"

#include "core/diag/diag.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/responsive.h"
#include "features/live/live_providers.h"
#include "features/live_workspace/laser_service.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_chat_panel.h"
#include "features/live_workspace/ui/live_meeting_tab.h"
#include "features/live_workspace/ui/live_roster_overlay.h"
#include "features/live_workspace/ui/live_voice_assistant.h"
#include "features/live_workspace/ui/live_vote_banner.h"
#include "features/live_workspace/ui/live_workspace_flows.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "router/screen_registry.h"
#include "session/settings_providers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Side margin of the request rows. The floating buttons use it plus 4, so they stand 16 pixels
// from the edge.
constexpr int kCockpitMargin = 12;
constexpr int kFullscreenInset = 12;
// Diameter of the chat button. The corner radius (52 / 2 = 26) and the badge's position (52 - 22 =
// 30) are worked out from it, so the three change together.
constexpr int kFabSize = 52;

// Makes an icon-only button. With no text on it, the tip also serves as the accessible name;
// without that a screen reader would have nothing to announce. The colour is passed as a function,
// not as a value.
QToolButton* cockpitIconButton(const QString& objectName, AppGlyph glyph, const QString& tip, QWidget* parent,
                               std::function<QColor()> color = &KitPalette::currentTitle)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(AppIcon::icon(glyph, std::move(color)));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The screen becomes the QObject parent, so the cockpit is destroyed with it. The order of the
// body matters: render() and _placeOverlays() dereference the widgets without null checks, so all
// of them have to exist before the watches, the event filters on the areas and the first render()
// are set up.
LiveCockpit::LiveCockpit(ProviderScope& scope, LiveWorkspaceController* controller, LiveCockpitAreas areas)
    : QObject(areas.screen)
    , _scope(scope)
    , _areas(areas)
    , _screen(areas.screen)
    , _controller(controller)
{
    auto* column = new QVBoxLayout(_areas.cockpitArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _requestBanner = new QWidget(_areas.cockpitArea);
    _requestBanner->setObjectName(u"livePresentRequestBanner"_s);
    _requestBanner->setAttribute(Qt::WA_StyledBackground);
    // Constructing the layout with the banner as parent installs it there; _renderRequestBanner()
    // fetches it again through layout() and fills it with rows.
    new QVBoxLayout(_requestBanner);
    _requestBanner->hide();
    column->addWidget(_requestBanner);
    // The agenda timer and the vote banners, then the meeting tab; the flows that ask first.
    _voteBanners = new LiveVoteBanners(_controller, _areas.cockpitArea);
    column->addWidget(_voteBanners);
    _flows = new LiveWorkspaceFlows(scope, _controller, _screen);
    connect(_voteBanners, &LiveVoteBanners::resolutionFormWanted, _flows,
            &LiveWorkspaceFlows::openResolutionForm);
    _deviceBanner = new LiveMultiDeviceBanner(_controller, _areas.cockpitArea);
    column->addWidget(_deviceBanner);
    _tab = new LiveMeetingTab(scope, _controller, _areas.cockpitArea);
    // The handler is stored in the tab and holds the flows weakly, so a vote link pressed after
    // the flows are gone does nothing.
    _tab->setVoteLinkHandler([flows = QPointer<LiveWorkspaceFlows>(_flows)](const QString& id) {
        if (flows)
            spawn(flows->openAgendaVote(id));
    });
    // The stretch of 1 gives the tab all the height the banners above it leave over. When a banner
    // hides, its height goes back to the tab.
    column->addWidget(_tab, 1);
    connect(_tab, &LiveMeetingTab::barAction, this, &LiveCockpit::_onBarAction);

    _buildAppBar();
    _buildOverlays();

    // The settings and switches the cockpit reads: a change brings it up to date.
    _scope.watch(this, meetingSettingsProvider, [this](const AsyncValue<MeetingSettings>& settings) {
        // While loading or failed, anyone may point.
        const MeetingSettings* value = settings.isLoading() ? nullptr : settings.valueOrNull();
        _laserPolicy = value ? value->laserPointer : u"Anyone"_s;
        render();
    });
    // These switches are read afresh by barInputs(), _renderOverlays() and menuEntries(), so the
    // callback ignores the value it is given and simply renders again.
    for (const QString& name : {u"live.chat"_s, u"live.voting"_s, u"live.addFile"_s, u"live.laser"_s,
                                u"live.voiceChat"_s, u"askQuorvel"_s})
        _scope.watch(this, mobileFeatureProvider(name), [this](bool) { render(); });
    connect(_controller, &LiveWorkspaceController::changed, this, &LiveCockpit::render);
    // Changes in the overlay's size have to re-place its children by hand, because they sit in no
    // layout.
    _areas.overlayArea->installEventFilter(this);
    // The full-screen controls keep clear of the request banner: they follow its size.
    _requestBanner->installEventFilter(this);
    // The area is watched along with the banner because the banner's place on the screen also
    // shifts when the area around it moves, and the banner itself gets no move event for that.
    _areas.cockpitArea->installEventFilter(this);
    render();
}

// --- app bar and menu -------------------------------------------------------------------------------------

void LiveCockpit::_buildAppBar()
{
    QWidget* actions = _areas.appBarActions;
    // The screen must already have given this area a QHBoxLayout: the cast is unchecked, and the
    // buttons are appended to whatever the row holds.
    auto* row = static_cast<QHBoxLayout*>(actions->layout());
    _participantsButton =
        cockpitIconButton(u"liveParticipantsButton"_s, AppGlyph::group, L10n::t(u"Participants"_s), actions);
    // The checked state mirrors rosterOpen. A click flips it at once, and _renderOverlays() then
    // sets it again from the state, which has the last word.
    _participantsButton->setCheckable(true);
    connect(_participantsButton, &QToolButton::clicked, _controller, &LiveWorkspaceController::toggleRoster);
    row->addWidget(_participantsButton);
    _menuButton =
        cockpitIconButton(u"liveMenuButton"_s, AppGlyph::moreVert, L10n::t(u"More options"_s), actions);
    // The menu is built at each opening, so its entries fit the state of that moment. popup()
    // returns at once, so the menu can't be deleted here; the attribute removes it on closing, or
    // each opening would leave one more menu under the button.
    connect(_menuButton, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu(_menuButton);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(_menuButton->mapToGlobal(QPoint(0, _menuButton->height())));
    });
    row->addWidget(_menuButton);
}

// Derives the entries from the current snapshot; before the first snapshot the list is empty and
// so is the menu. The reader's hasPrivate callback may not be set yet, which counts as having no
// private annotations.
QList<CockpitMenuEntry> LiveCockpit::menuEntries() const
{
    const LiveWorkspaceState& s = _controller->state();
    if (!s.snapshot)
        return {};
    ReviewPackController& reader = _tab->packController();
    return cockpitMenuEntries(*s.snapshot,
                              {.host = s.snapshot->canHost(),
                               .hasPrivate = reader.hasPrivate && reader.hasPrivate(),
                               .votingOn = _scope.read(mobileFeatureProvider(u"live.voting"_s))});
}

QMenu* LiveCockpit::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"liveCockpitMenu"_s);
    for (const CockpitMenuEntry& entry : menuEntries()) {
        if (entry.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.value);
        // The value is copied into the handler, since the entry belongs to a temporary list that
        // is gone by the time the user chooses.
        connect(action, &QAction::triggered, this, [this, value = entry.value] { runMenu(value); });
    }
    return menu;
}

// Maps an entry's value to its action. The reader's callbacks are std::function members that may
// be empty, and calling an empty one would throw, hence the small wrapper. The flows that wait for
// an answer are coroutines and are spawned, so this method returns before they finish.
void LiveCockpit::runMenu(const QString& value)
{
    ReviewPackController& reader = _tab->packController();
    const auto call = [](const std::function<void()>& callback) {
        if (callback)
            callback();
    };
    if (value == u"annotations"_s)
        call(reader.openAnnotationsList);
    else if (value == u"delprivate"_s)
        call(reader.deleteMyPrivateAnnotations);
    else if (value == u"markread"_s)
        call(reader.markAsRead);
    else if (value == u"versions"_s)
        screenRegistry().push(_screen, _scope, DocumentVersionsRoute{_controller->args().meetingId});
    else if (value == u"end"_s)
        spawn(_endSession());
    else if (value == u"startvote"_s)
        spawn(_flows->launchVoteFlow());
    else if (value == u"decision"_s)
        spawn(_flows->recordDecision());
    else if (value == u"devices"_s && _controller->state().snapshot)
        showMyDevices(_controller, _screen, *_controller->state().snapshot);
}

// Serves both the menu's "end" entry and, through endSessionAsked(), the voice assistant, so both
// ask the same question before the meeting ends for everyone.
QCoro::Task<> LiveCockpit::_endSession()
{
    QPointer<LiveCockpit> self(this);
    auto* dialog = new ChoiceDialog(
        L10n::t(u"End meeting?"_s), L10n::t(u"This closes the live session for everyone."_s),
        {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"liveEndCancel"_s},
         {L10n::t(u"End meeting"_s), true, ChoiceDialog::Look::destructive, u"liveEndConfirm"_s}},
        _screen);
    dialog->setObjectName(u"liveEndDialog"_s);
    const bool end = co_await askChoice(_screen, dialog);
    // The cockpit may have been destroyed while the dialog was open. _controller is read through
    // this, so self has to be tested before the second await.
    if (end && self)
        co_await _controller->endSessionNow();
}

// --- the bar's own flows ------------------------------------------------------------------------------

DocumentBarInputs LiveCockpit::barInputs() const
{
    // Gathers the tab's inputs from three sources: the controller's state, the feature switches
    // and the laser policy kept from the settings. Without a snapshot the user does not count as
    // host.
    const LiveWorkspaceState& s = _controller->state();
    DocumentBarInputs in;
    in.host = s.snapshot && s.snapshot->canHost();
    in.presenting = s.presenting;
    in.busy = s.busy;
    in.annotating = s.annotating;
    in.laserOn = s.laserMode;
    in.screensLocked = s.screensLocked;
    in.addFileOn = _scope.read(mobileFeatureProvider(u"live.addFile"_s));
    in.laserSwitchOn = _scope.read(mobileFeatureProvider(u"live.laser"_s));
    in.laserPolicy = laserPolicyOf(_laserPolicy);
    // The laser service can be absent. The three laser fields then keep the defaults of
    // DocumentBarInputs.
    if (const LaserService* laser = s.laser) {
        in.hasLaser = true;
        in.laserCanManage = laser->canManage();
        in.laserAllowParticipants = laser->allowParticipants();
    }
    return in;
}

// Handles the bar actions that belong to the cockpit, told apart by id; an id not named here does
// nothing. Each one is spawned, so the bar's signal returns without waiting for the sheet or the
// request.
void LiveCockpit::_onBarAction(const QString& id)
{
    if (id == u"assign"_s)
        spawn(assignPresenter());
    // The new setting is the opposite of the present one: if participants may point now, the press
    // forbids it, and the next press allows it again.
    if (QPointer<LaserService> laser = _controller->state().laser; laser && id == u"laserpolicy"_s)
        spawn(laser->setParticipantLaser(!laser->allowParticipants()));
    if (id == u"agenda"_s)
        spawn(_flows->openAgendaSheet());
    else if (id == u"addfile"_s)
        spawn(_flows->addMeetingFile());
    // "agenda" and "addfile" open the agenda sheet and the file picker.
}

QCoro::Task<> LiveCockpit::assignPresenter()
{
    // This reference is used only before the await. The candidates are copied out of the snapshot,
    // so a refresh while the sheet is open does not disturb the list on show.
    const LiveWorkspaceState& s = _controller->state();
    if (!s.snapshot)
        co_return;
    const QList<LiveParticipant> people = assignCandidatesOf(*s.snapshot, false);
    if (people.isEmpty()) {
        _controller->toast(L10n::t(u"No participants to assign."_s));
        co_return;
    }
    QPointer<LiveCockpit> self(this);
    const std::optional<LiveParticipant> chosen =
        co_await _pickParticipant(L10n::t(u"Assign presenter"_s), people, false);
    // Closing the sheet without a choice leaves chosen empty and changes nothing. self is tested
    // first because the next line reads _controller through this.
    if (!self || !chosen)
        co_return;
    co_await _controller->assignPresenterTo(*chosen);
}

// Answers true when the caller may leave. With nobody to hand over to, the dialog's answer
// decides; if the sheet closes without a choice the answer is false; otherwise it is the result of
// handOverTo(), so a hand-over that reports failure keeps the user in the meeting.
QCoro::Task<bool> LiveCockpit::assignPresenterThenLeave()
{
    const LiveWorkspaceState& s = _controller->state();
    QList<LiveParticipant> people;
    // Without a snapshot the list stays empty, and the user gets the same dialog as when nobody
    // else is there. The flag is true here and false when merely assigning a presenter.
    if (s.snapshot)
        people = assignCandidatesOf(*s.snapshot, true);
    QPointer<LiveCockpit> self(this);
    if (people.isEmpty()) {
        auto* dialog = new ChoiceDialog(
            L10n::t(u"No one to hand over to"_s),
            L10n::t(
                u"There is no other participant to make presenter. You can still leave (the meeting stays "
                u"live) or go back and end it for everyone."_s),
            {{L10n::t(u"Back"_s), false, ChoiceDialog::Look::text, u"liveHandOverBack"_s},
             {L10n::t(u"Leave anyway"_s), true, ChoiceDialog::Look::filled, u"liveHandOverLeave"_s}},
            _screen);
        dialog->setObjectName(u"liveNoHandOverDialog"_s);
        const bool leave = co_await askChoice(_screen, dialog);
        // Nothing of the cockpit is touched after this wait, so this branch needs no check of
        // self.
        co_return leave;
    }
    const std::optional<LiveParticipant> chosen =
        co_await _pickParticipant(L10n::t(u"Hand over to"_s), people, true);
    if (!self || !chosen)
        co_return false;
    const bool handed = co_await _controller->handOverTo(*chosen);
    co_return handed;
}

// Shows one row per person in a modal sheet and waits until it closes. The title and the list are
// taken by value because a coroutine keeps its parameters in its own frame, whereas a reference
// could dangle after the first suspension.
QCoro::Task<std::optional<LiveParticipant>>
LiveCockpit::_pickParticipant(QString title, QList<LiveParticipant> people, bool handOver)
{
    auto* content = new QWidget;
    content->setObjectName(handOver ? u"liveHandOverSheet"_s : u"liveAssignSheet"_s);
    auto* column = new QVBoxLayout(content);
    auto* heading =
        new KitText(title, {.pixelSize = 17, .weight = QFont::Bold}, &KitPalette::currentTitle, content);
    heading->setHeading(true);
    column->addWidget(heading);
    // Shared between the row handlers and this coroutine, so it stays valid whichever of them goes
    // first. It stays empty unless a row is pressed, and the caller then receives an empty
    // optional.
    auto chosen = std::make_shared<std::optional<LiveParticipant>>();
    QPointer<KitModalSheet> modal;
    for (const LiveParticipant& p : people) {
        QPushButton* row = livePickerRow(*_controller, p, handOver, content);
        column->addWidget(row);
        // The choice is stored before the sheet is dismissed, because closing is what lets the
        // waiting coroutine read it. The sheet is looked up at press time since it does not exist
        // yet while the rows are being built.
        connect(row, &QPushButton::clicked, content, [chosen, p, content] {
            *chosen = p;
            if (KitModalSheet* sheet = KitModalSheet::of(content))
                sheet->dismiss();
        });
    }
    modal = KitModalSheet::open(_screen, content);
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *chosen;
}

// --- request banner ---------------------------------------------------------------------------------------

void LiveCockpit::_renderRequestBanner()
{
    // Rebuilds the rows only when something they show has changed. render() runs on every
    // controller change, and replacing the buttons each time could take one away between press and
    // release.
    const LiveWorkspaceState& s = _controller->state();
    const QList<LiveParticipant> requests =
        s.snapshot ? presenterRequestsOf(*s.snapshot) : QList<LiveParticipant>();
    // The key joins the language and, for each request, its id, name and an asterisk while it is
    // being accepted: one request "s1" from Ana gives "en|s1:Ana", then "en|s1:Ana*" once
    // accepted. Anything new that a row displays has to go into the key too, or it will not be
    // redrawn. With no requests the key is still "en", not empty, so the first call always gets
    // through.
    QStringList keyParts{L10n::arabic() ? u"ar"_s : u"en"_s};
    for (const LiveParticipant& p : requests)
        keyParts << p.sessionId + u':' + p.name +
                        (s.acceptingPresenterRequests.contains(p.sessionId) ? u"*"_s : QString());
    const QString key = keyParts.join(u'|');
    if (key == _requestKey)
        return;
    _requestKey = key;
    QLayout* column = _requestBanner->layout();
    // takeAt() hands the layout item over to the caller, so it is deleted here. The row widget is
    // deleted later because this code may be running inside a click of one of its own buttons.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    _requestBanner->setVisible(!requests.isEmpty());
    // The id selector keeps the background off the child widgets, and HexArgb writes out the alpha
    // channel that a plain name() would drop.
    _requestBanner->setStyleSheet(u"#livePresentRequestBanner { background: %1; }"_s.arg(
        KitPalette::tint(KitPalette::current().primary, 0.10).name(QColor::HexArgb)));
    for (const LiveParticipant& p : requests) {
        auto* rowWidget = new QWidget(_requestBanner);
        rowWidget->setObjectName(u"livePresentRequest"_s);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(kCockpitMargin, 4, kCockpitMargin, 4);
        row->addWidget(new AppIconView(
            AppGlyph::wavingHand, 20, [] { return KitPalette::current().primary; }, rowWidget));
        // A blank name, or one of spaces only, would leave the sentence without a subject, so a
        // general word stands in.
        const QString name = p.name.trimmed().isEmpty() ? L10n::t(u"A participant"_s) : p.name;
        auto* text = new KitText(L10n::f(u"{0} wants to present"_s, {name}), {.pixelSize = 14},
                                 &KitPalette::currentTitle, rowWidget);
        text->setMaxLines(1);
        row->addWidget(text, 1, Qt::AlignVCenter);
        // While a request is being accepted the spinner replaces both buttons, so the same request
        // can't be accepted twice or declined midway.
        if (s.acceptingPresenterRequests.contains(p.sessionId)) {
            auto* spinner = new ProgressSpinner(20, rowWidget);
            spinner->setAccessibleName(L10n::t(u"Loading"_s));
            row->addWidget(spinner);
        } else {
            auto* decline = KitButton::text(L10n::t(u"Decline"_s), rowWidget);
            decline->setObjectName(u"liveRequestDecline"_s);
            decline->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(KitPalette::current().danger.name()));
            // The participant is captured by value: the list of requests is local and ends with
            // this call, while the button lives on until the next rebuild.
            connect(decline, &QPushButton::clicked, this,
                    [this, p] { spawn(_controller->declineRequest(p)); });
            row->addWidget(decline);
            auto* accept = KitButton::filled(L10n::t(u"Make presenter"_s), rowWidget);
            accept->setObjectName(u"liveRequestAccept"_s);
            accept->setStyleSheet(
                u"QPushButton { background: %1; color: white; }"_s.arg(KitPalette::success().name()));
            connect(accept, &QPushButton::clicked, this, [this, p] { spawn(_controller->acceptRequest(p)); });
            row->addWidget(accept);
        }
        column->addWidget(rowWidget);
    }
}

// --- overlays -------------------------------------------------------------------------------------------

void LiveCockpit::_buildOverlays()
{
    QWidget* overlay = _areas.overlayArea;
    // The layer takes presses only where something of it shows (see _placeOverlays).
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    // The children of the overlay are stacked in the order they are created: chat layer,
    // participants, full-screen controls, floating buttons. They have no layout; _placeOverlays()
    // sets their geometry.
    _chatLayer = new QWidget(overlay);
    _chatLayer->setObjectName(u"liveChatLayer"_s);
    _chatLayer->setAttribute(Qt::WA_StyledBackground);
    // The filter lets a press on the layer beside the panel close the chat.
    _chatLayer->installEventFilter(this);
    // The panel knows nothing of the controller and reports back through callbacks. Each holds the
    // controller weakly, so a late call from the panel does nothing once the controller is gone.
    _chatPanel =
        new LiveChatPanel({.repository = _scope.read(liveRepositoryProvider),
                           .meetingId = _controller->args().meetingId,
                           .voiceEnabled = _scope.read(mobileFeatureProvider(u"live.voiceChat"_s)),
                           .folder = {},
                           .clock = _controller->clock(),
                           .onClose =
                               [c = QPointer<LiveWorkspaceController>(_controller)] {
                                   if (c)
                                       c->closeChat();
                               },
                           .onSent =
                               [c = QPointer<LiveWorkspaceController>(_controller)] {
                                   // After a message is sent the snapshot is fetched again. A
                                   // controller that still exists but is already disposed must not
                                   // start another request.
                                   if (c && !c->disposed())
                                       spawn(c->refreshSnapshot());
                               },
                           .onMessage =
                               [c = QPointer<LiveWorkspaceController>(_controller)](const QString& text) {
                                   if (c)
                                       c->toast(text);
                               }},
                          _chatLayer);

    _roster = new LiveRosterOverlay(_scope, _controller, overlay);

    _fullscreenControls = new QWidget(overlay);
    _fullscreenControls->setObjectName(u"liveFullscreenControls"_s);
    auto* controls = new QHBoxLayout(_fullscreenControls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* exit = new QPushButton(AppIcon::icon(AppGlyph::fullscreen, QColor(Qt::white)),
                                 L10n::t(u"Exit full screen"_s), _fullscreenControls);
    exit->setObjectName(u"liveExitFullscreen"_s);
    exit->setStyleSheet(u"QPushButton { background: rgba(0,0,0,166); color: white; border-radius: 18px; "
                        u"padding: 8px 14px; }"_s);
    connect(exit, &QPushButton::clicked, _controller, &LiveWorkspaceController::toggleDocFullscreen);
    controls->addWidget(exit);
    _fullscreenMenuButton =
        cockpitIconButton(u"liveFullscreenMenu"_s, AppGlyph::moreVert, L10n::t(u"More options"_s),
                          _fullscreenControls, [] { return QColor(Qt::white); });
    _fullscreenMenuButton->setAutoRaise(false);
    _fullscreenMenuButton->setFixedSize(36, 36);
    _fullscreenMenuButton->setStyleSheet(
        u"QToolButton { background: rgba(0,0,0,166); border-radius: 18px; }"_s);
    // Full screen hides the app bar and its menu button, so the same entries are offered here
    // through buildMenu().
    connect(_fullscreenMenuButton, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu(_fullscreenMenuButton);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(_fullscreenMenuButton->mapToGlobal(QPoint(0, _fullscreenMenuButton->height())));
    });
    controls->addWidget(_fullscreenMenuButton);

    _fabs = new QWidget(overlay);
    _fabs->setObjectName(u"liveFabs"_s);
    auto* fabs = new QVBoxLayout(_fabs);
    fabs->setContentsMargins(0, 0, 0, 0);
    fabs->setSpacing(10);
    // The in-meeting assistant's button, above the chat button.
    QPointer<LiveCockpit> self(this);
    // What the assistant may use of the cockpit. Once the cockpit is gone, ending does nothing,
    // handing over answers false and the reader is null. The two coroutines read self only before
    // their await: a capture lives in the lambda object, not in the coroutine's frame, so reading
    // it after a suspension would depend on that object still existing.
    LiveVoiceAssistant::Cockpit lent{
        .endAsked = [self]() -> QCoro::Task<> {
            if (self)
                co_await self->endSessionAsked();
        },
        .handOver = [self]() -> QCoro::Task<bool> {
            bool leave = false;
            if (self)
                leave = co_await self->assignPresenterThenLeave();
            co_return leave;
        },
        .reader = [self]() -> QWidget* {
            return self && self->meetingTab() ? self->meetingTab()->reader() : nullptr;
        },
    };
    _assistant = new LiveVoiceAssistant(_scope, _controller, std::move(lent), _screen, _fabs, this);
    fabs->addWidget(_assistant->button(), 0, Qt::AlignHCenter);
    _chatFab = cockpitIconButton(u"liveChatFab"_s, AppGlyph::chat, L10n::t(u"Chat"_s), _fabs,
                                 [] { return KitPalette::current().onPrimary; });
    _chatFab->setFixedSize(kFabSize, kFabSize);
    _chatFab->setIconSize({24, 24});
    connect(_chatFab, &QToolButton::clicked, _controller, &LiveWorkspaceController::openChat);
    fabs->addWidget(_chatFab, 0, Qt::AlignHCenter);
    // The badge is a child of the chat button outside any layout, so it can lie over the button's
    // corner and does not enlarge the column.
    _chatBadge = new KitText(
        {}, {.pixelSize = 11, .weight = QFont::Bold}, [] { return QColor(Qt::white); }, _chatFab);
    _chatBadge->setObjectName(u"liveChatBadge"_s);
    _chatBadge->setAlignment(Qt::AlignCenter);
    _chatBadge->setAttribute(Qt::WA_StyledBackground);
    // Without this a press on the badge would not reach the button beneath it, and the chat would
    // not open.
    _chatBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Sets visibility, content and colours of all that lies above the cockpit, in every phase: outside
// the live phase each part is hidden, which is how the overlays disappear when a meeting ends.
void LiveCockpit::_renderOverlays()
{
    const LiveWorkspaceState& s = _controller->state();
    const bool live = _controller->phase() == LiveWorkspacePhase::live;
    const bool full = live && s.docFullscreen;
    // The app bar and the status strip belong to the screen, so they are looked up by object name;
    // one that is not found is skipped.
    if (QWidget* bar = _screen->findChild<QWidget*>(u"liveAppBar"_s))
        bar->setVisible(!full);
    if (QWidget* strip = _screen->findChild<QWidget*>(u"liveStatusStrip"_s))
        strip->setVisible(!full);
    _areas.bottomBarArea->setVisible(!full);

    _chatLayer->setVisible(live && s.chatOpen);
    _chatPanel->setMessages(s.chatMessages);
    // Writing needs a participant session of one's own; without a snapshot, or with an empty
    // session id in it, the panel is told that chatting is off.
    _chatPanel->setCanChat(s.snapshot && !s.snapshot->participantSessionId.isEmpty());
    _chatPanel->setVoiceEnabled(_scope.read(mobileFeatureProvider(u"live.voiceChat"_s)));
    // Full screen shows the document alone: the participants overlay waits until it ends.
    _roster->setVisible(live && s.rosterOpen && !full);
    _roster->render();
    _deviceBanner->render();
    _chatLayer->setStyleSheet(u"#liveChatLayer { background: %1; } #liveChatPanel { background: %2; }"_s.arg(
        KitPalette::scrim().name(QColor::HexArgb), KitPalette::theme().scheme.surface.name()));
    _fullscreenControls->setVisible(full);

    const bool chatOn = _scope.read(mobileFeatureProvider(u"live.chat"_s));
    _chatFab->setVisible(chatOn);
    const QString badge = chatBadgeText(int(s.chatMessages.size()), s.chatSeenCount);
    _chatBadge->setText(badge);
    _chatBadge->setVisible(!badge.isEmpty());
    _chatBadge->setStyleSheet(
        u"background: %1; border-radius: 9px;"_s.arg(KitPalette::current().danger.name()));
    // Gives screen readers the badge's text on the button itself, where the focus lands.
    _chatFab->setAccessibleDescription(badge);
    _chatFab->setStyleSheet(
        u"QToolButton { background: %1; border-radius: %2px; }"_s.arg(KitPalette::current().primary.name())
            .arg(kFabSize / 2));
    const bool askOn = _scope.read(mobileFeatureProvider(u"askQuorvel"_s));
    _assistant->button()->setVisible(askOn);
    _assistant->button()->setStyleSheet(
        u"QToolButton { background: %1; border-radius: %2px; }"_s.arg(KitPalette::current().primary.name())
            .arg(_assistant->button()->width() / 2));
    // The column shows if at least one of its two buttons is switched on. The last condition also
    // takes the chat, annotating and the participants overlay into account.
    _fabs->setVisible(live && (chatOn || askOn) &&
                      floatingButtonsShown(s.chatOpen, s.annotating, s.rosterOpen));
    _participantsButton->setChecked(s.rosterOpen);
    _participantsButton->setIcon(
        AppIcon::icon(s.rosterOpen ? AppGlyph::group : AppGlyph::person, &KitPalette::currentTitle));
    // Has to come last: the geometry and the mask are worked out from the visibilities and size
    // hints set above.
    _placeOverlays();
}

void LiveCockpit::_placeOverlays()
{
    QWidget* overlay = _areas.overlayArea;
    const QRect all = overlay->rect();
    QWidget* page = _screen->findChild<QWidget*>(u"liveCockpitPage"_s);
    // The chat and the participants cover the cockpit page, not the whole screen. The page's
    // position is mapped to the screen and used as overlay geometry, which relies on the overlay
    // and the screen sharing the same origin. Without a page the whole overlay is used.
    const QRect body = page ? QRect(page->mapTo(_screen, QPoint(0, 0)), page->size()) : all;
    const bool rtl = overlay->layoutDirection() == Qt::RightToLeft;

    _chatLayer->setGeometry(body);
    _roster->setGeometry(body);
    // The panel is a child of the chat layer, so its rectangle is worked out from the size of the
    // body alone, without its offset.
    const QRect panel = chatPanelRect(body.size(), isWide(_screen), rtl);
    _chatPanel->setGeometry(panel);

    // At the top trailing corner, below the request banner when one shows (full screen keeps it), so the
    // banner's buttons stay within reach.
    const QSize controls = _fullscreenControls->sizeHint();
    // In an overlay 400 wide with controls 180 wide, x is 400 - 180 - 12 = 208 from left to right;
    // from right to left it is simply 12.
    const int controlsX = rtl ? kFullscreenInset : all.width() - controls.width() - kFullscreenInset;
    int controlsY = kFullscreenInset;
    // Adds the screen position of the banner's lower edge to the inset: a banner from y 60 with a
    // height of 48 ends at 108, so the controls start at 120.
    if (_requestBanner->isVisible())
        controlsY += _requestBanner->mapTo(_screen, QPoint(0, _requestBanner->height())).y();
    _fullscreenControls->setGeometry(controlsX, controlsY, controls.width(), controls.height());

    const QSize fabs = _fabs->sizeHint();
    const int fabsX = rtl ? kCockpitMargin + 4 : all.width() - fabs.width() - kCockpitMargin - 4;
    _fabs->setGeometry(fabsX, all.height() - fabs.height() - kFabLift, fabs.width(), fabs.height());
    _chatBadge->setGeometry(kFabSize - 22, 0, 22, 18);

    // Presses reach the overlay only where something of it shows; elsewhere the cockpit gets them.
    QRegion region;
    for (QWidget* part : {_chatLayer, static_cast<QWidget*>(_roster), _fullscreenControls, _fabs}) {
        // isVisibleTo() asks whether the part would show if the overlay did. Plain isVisible() is
        // false for every part while the overlay is hidden, so the region would stay empty and the
        // overlay could never come back.
        if (part->isVisibleTo(overlay))
            region += part->geometry();
    }
    // An empty mask would mean "no mask": an empty overlay hides instead.
    overlay->setVisible(_controller->phase() == LiveWorkspacePhase::live && !region.isEmpty());
    if (!region.isEmpty())
        overlay->setMask(region);
    overlay->raise();
    // Bottom messages stay above the overlays: a toast answering a press on a sheet must show.
    for (BottomMessageHost* messages : _screen->findChildren<BottomMessageHost*>(Qt::FindDirectChildrenOnly))
        messages->raise();
}

bool LiveCockpit::eventFilter(QObject* watched, QEvent* event)
{
    // For the overlay only a resize counts: _placeOverlays() shows and hides it itself, so
    // reacting to those events would lead back into the same method.
    if (watched == _areas.overlayArea && event->type() == QEvent::Resize)
        _placeOverlays();
    if ((watched == _requestBanner || watched == _areas.cockpitArea) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show ||
         event->type() == QEvent::Hide))
        _placeOverlays();
    if (watched == _chatLayer && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press the panel leaves unhandled travels up to the layer too, with its position in the
        // layer's coordinates. The check keeps such a press from closing the chat; one beside the
        // panel closes it and is consumed here.
        if (!_chatPanel->geometry().contains(press->position().toPoint())) {
            _controller->closeChat();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveCockpit::render()
{
    // A disposed controller can still announce a change; its state must no longer be drawn.
    if (_controller->disposed())
        return;
    _renderRequestBanner();
    // The tab is redrawn only while the meeting is live, but the overlays in every phase, since
    // they have to hide once it is not.
    if (_controller->phase() == LiveWorkspacePhase::live)
        _tab->render(barInputs());
    _renderOverlays();
}

} // namespace quorvel
