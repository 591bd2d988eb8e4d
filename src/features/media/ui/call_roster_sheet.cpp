/*
 * Builds the list of call participants from plain widgets and replaces the whole list on each
 * change signal, so no row is ever updated in place. The controller supplies the people, the local
 * identity and the microphone state, and helpers turn these into names and initials. A press on a
 * row's button goes to the panel's mute handler, while the row itself changes only when the
 * controller next reports a change. The free function at the end puts such a panel into a modal
 * sheet.
 */
#include "features/media/ui/call_roster_sheet.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/initials_circle.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/sound_glyph_view.h"
#include "core/widgets/text_style.h"
#include "features/media/call_roster_names.h"
#include "features/media/live_media_controller.h"
#include "features/media/room_data_messages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRosterAvatarSize = 36;
constexpr int kRosterIconSize = 20;

// The shown name, with "Guest" in the language in use.
QString rosterDisplayName(const RoomParticipant& participant)
{
    const QString shown = callRosterShownName(participant);
    // Only a participant with a blank name and an external identity goes through translation. For
    // anyone else the text is shown as it came, so a real name that equals a translation key is
    // not replaced.
    return participant.name.trimmed().isEmpty() && isExternalIdentity(participant.identity) ? L10n::t(shown)
                                                                                            : shown;
}

} // namespace

// The column layout must exist before the first rebuild, which adds its body to layout(). The
// controller may be null: then nothing is connected and the panel shows a count of 0 with no rows.
CallRosterPanel::CallRosterPanel(LiveMediaController* controller, CallRosterOptions options, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _options(std::move(options))
{
    setObjectName(u"callRoster"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::lg, 0, Space::xl);
    if (_controller)
        connect(_controller.data(), &LiveMediaController::changed, this, &CallRosterPanel::_rebuild);
    _rebuild();
}

void CallRosterPanel::_rebuild()
{
    // The old content goes once the event that changed the state is handled: a rebuild can come from
    // one of its own buttons.
    if (_body) {
        _body->hide();
        // Detaching takes the old body out of the column at once. With the deferred delete alone,
        // old and new content would share the column until the event loop runs.
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = new QWidget(this);
    layout()->addWidget(_body);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    const QList<std::shared_ptr<RoomParticipant>> people =
        _controller ? _controller->participants() : QList<std::shared_ptr<RoomParticipant>>();
    const QString me = _controller ? _controller->localIdentity().value_or(QString()) : QString();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
    header->setSpacing(Space::md);
    header->addWidget(new AppIconView(AppIcon::group, IconSize::action, KitPalette::currentTitle, _body));
    // This is the number of rows below, so it includes the local user whenever the controller
    // lists them.
    auto* count = new KitText(L10n::f(u"{0} in the call"_s, {int(people.size())}), TextStyle::subtitleBold,
                              KitPalette::currentTitle, _body);
    count->setObjectName(u"rosterCount"_s);
    count->setHeading(true);
    header->addWidget(count, 1);
    column->addLayout(header);

    for (const std::shared_ptr<RoomParticipant>& person : people) {
        // An empty identity of our own matches nobody, not even a participant whose identity is
        // empty too.
        const bool local = !me.isEmpty() && person->identity == me;
        const bool muted = LiveMediaController::isMicMuted(*person);
        const QString shown = rosterDisplayName(*person);
        auto* row = new QWidget(_body);
        row->setObjectName(u"rosterRow"_s);
        row->setProperty("identity", person->identity);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(Space::xxl, Space::sm, Space::xxl, Space::sm);
        line->setSpacing(Space::lg);
        auto* avatar = new InitialsCircle(callRosterInitials(shown), kRosterAvatarSize, row);
        avatar->setObjectName(u"rosterInitials"_s);
        line->addWidget(avatar);
        auto* name = new KitText(local ? shown + u"  •  "_s + L10n::t(u"You"_s) : shown, TextStyle::bodyLarge,
                                 KitPalette::currentTitle, row);
        name->setObjectName(u"rosterName"_s);
        name->setMaxLines(1);
        // The name takes all the spare width, which pushes the icon, badge and button to the
        // trailing end of the row.
        line->addWidget(name, 1);
        if (muted) {
            auto* off = new SoundGlyphView(
                SoundGlyph::microphoneOff, kRosterIconSize,
                [] { return KitPalette::textTone(KitPalette::current().danger); }, row);
            off->setObjectName(u"rosterMicOff"_s);
            off->setAccessibleName(L10n::t(u"Microphone off"_s));
            line->addWidget(off);
        }
        if (isExternalIdentity(person->identity)) {
            auto* badge =
                new AppPill(L10n::t(u"External"_s), KitPalette::textTone(QColor(0xB2, 0x6A, 0x00)), {}, row);
            badge->setObjectName(u"rosterExternal"_s);
            line->addWidget(badge);
        }
        // After a mute, the next rebuild that finds the microphone off drops this button and shows
        // the icon above instead.
        if (_options.canMute && !local && !muted) {
            auto* mute = new KitPushButton(L10n::t(u"Mute"_s), row);
            mute->setObjectName(u"rosterMute"_s);
            mute->setProperty("themeRole", u"outlinedButton"_s);
            // The lambda holds its own shared pointer, so the participant outlives its removal
            // from the controller's list for as long as the button exists.
            connect(mute, &QAbstractButton::clicked, this, [this, person] { _mute(person); });
            line->addWidget(mute);
        }
        column->addWidget(row);
    }
}

// The reference points into the clicked button's lambda. It stays valid to the last line even if
// the mute causes a rebuild at once, because the old body is deleted later and not on the spot.
void CallRosterPanel::_mute(const std::shared_ptr<RoomParticipant>& participant)
{
    if (_options.onMute)
        _options.onMute(*participant);
    else if (_controller)
        spawn(_controller->requestMute(participant->identity));
    rootScaffoldMessengerKey.showMessage(L10n::f(u"Muted {0}"_s, {rosterDisplayName(*participant)}));
}

KitModalSheet* showCallRoster(QWidget* context, LiveMediaController* controller, CallRosterOptions options)
{
    return KitModalSheet::open(context, new CallRosterPanel(controller, std::move(options)));
}

} // namespace quorvel
