/*
 * Maps media, mesh and share state to what the workspace shows: the bottom bar, the audio buttons
 * and status line, share candidates and the overlay. AudioBarInputs::of first copies the mesh's
 * state into a plain struct, and the button and status rules work from that copy, so they need no
 * running mesh. Most rules are ordered tests where the first match wins, which makes the order of
 * the checks part of the behaviour.
 */
#include "features/live_workspace/live_media_rules.h"

#include "core/l10n/l10n.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

LiveBottomBar liveBottomBarOf(const LiveBottomBarInputs& in)
{
    if (in.docFullscreen)
        return LiveBottomBar::none;
    // Until the probe has finished the audio bar stands in, so the media bar appears only once the
    // media room is known not to be unavailable.
    if (!in.hasMedia || !in.mediaProbed || in.mediaState == LiveMediaState::unavailable)
        return in.audioSwitchOn ? LiveBottomBar::audio : LiveBottomBar::none;
    return LiveBottomBar::media;
}

AudioBarInputs AudioBarInputs::of(const AudioMeetingService& mesh, bool transcriptSwitchOn)
{
    AudioBarInputs in;
    in.state = mesh.state();
    in.joined = mesh.joined();
    in.muted = mesh.isMuted();
    in.speakerOff = mesh.speakerMuted();
    in.speaking = mesh.speaking();
    in.recording = mesh.recording();
    in.permanentlyDenied = mesh.micPermanentlyDenied();
    in.failure = mesh.lastError();
    in.remotePeers = int(mesh.peers().size());
    in.transcriptSwitchOn = transcriptSwitchOn;
    return in;
}

QList<AudioBarButton> audioBarButtons(const AudioBarInputs& in)
{
    const bool joined = in.isJoined();
    const bool connecting = in.isConnecting();
    // The action starts as none and the connecting branch leaves it so, which keeps the button
    // dimmed while a join is under way.
    AudioBarButton main{.id = u"main"_s};
    if (connecting) {
        main.label = L10n::t(u"Connecting"_s);
        main.glyph = AudioBarGlyph::hourglass;
    } else if (joined) {
        main.label = in.muted ? L10n::t(u"Unmute"_s) : L10n::t(u"Mute"_s);
        main.glyph = in.muted ? AudioBarGlyph::micOff : AudioBarGlyph::mic;
        main.action = AudioBarAction::toggleMute;
        main.danger = in.muted;
        main.active = !in.muted;
    } else if (in.permanentlyDenied) {
        // Reached only when neither connecting nor joined. A permanent denial is tested before the
        // failed state, so the user is sent to the settings instead of being offered a retry.
        main.label = L10n::t(u"Settings"_s);
        main.glyph = AudioBarGlyph::settings;
        main.action = AudioBarAction::openSettings;
    } else {
        // Retry and Join differ in label only; both run the join action.
        main.label = in.state == AudioConnState::failed ? L10n::t(u"Retry"_s) : L10n::t(u"Join"_s);
        main.glyph = AudioBarGlyph::headset;
        main.action = AudioBarAction::join;
    }

    QList<AudioBarButton> buttons{main};
    // The remaining buttons stay in the bar before joining, without an action, so the layout does
    // not shift on joining. The danger mark still shows a switched-off speaker then.
    buttons.append({.id = u"speaker"_s,
                    .label = in.speakerOff ? L10n::t(u"Speaker off"_s) : L10n::t(u"Speaker"_s),
                    .glyph = in.speakerOff ? AudioBarGlyph::speakerOff : AudioBarGlyph::speaker,
                    .action = joined ? AudioBarAction::toggleSpeaker : AudioBarAction::none,
                    .active = joined && !in.speakerOff,
                    .danger = in.speakerOff});
    if (in.transcriptSwitchOn)
        buttons.append({.id = u"record"_s,
                        .label = in.recording ? L10n::t(u"Stop"_s) : L10n::t(u"Record"_s),
                        .glyph = in.recording ? AudioBarGlyph::stop : AudioBarGlyph::record,
                        .action = joined ? AudioBarAction::toggleRecording : AudioBarAction::none,
                        .danger = in.recording});
    buttons.append({.id = u"devices"_s,
                    .label = L10n::t(u"Devices"_s),
                    .glyph = AudioBarGlyph::tune,
                    .action = joined ? AudioBarAction::devices : AudioBarAction::none});
    return buttons;
}

QString audioStatusText(const AudioBarInputs& in)
{
    if (in.isConnecting())
        return L10n::t(u"Connecting audio…"_s);
    if (in.state == AudioConnState::failed) {
        // The mesh's failure texts are shown as they stand.
        const QString failure = in.failure.value_or(QString()).trimmed();
        // A missing or blank failure text falls back to the general line, so a failed state never
        // shows an empty status.
        return failure.isEmpty() ? L10n::t(u"Audio unavailable — tap to retry"_s) : failure;
    }
    if (!in.isJoined())
        return L10n::t(u"Tap Join to turn on meeting audio"_s);
    // The count adds the user to the remote peers: 3 peers and a muted user give "4 on audio · you
    // are muted" in English. Muted is tested before speaking, so a muted user is never shown as
    // speaking.
    QString text = L10n::f(u"{0} on audio"_s, {in.remotePeers + 1}) + u" · "_s;
    if (in.muted)
        text += L10n::t(u"you are muted"_s);
    else if (in.speaking)
        text += L10n::t(u"speaking"_s);
    else
        text += L10n::t(u"mic on"_s);
    if (in.speakerOff)
        text += u" · "_s + L10n::t(u"speaker off"_s);
    return text;
}

bool liveMediaAvailable(const LiveMediaController* media)
{
    // A null controller counts as no media.
    return media && media->videoAvailable();
}

bool liveCanScreenShare(bool switchOn, bool mediaAvailable, const LiveSnapshot& snapshot)
{
    return switchOn && mediaAvailable && (snapshot.canControlSync || snapshot.canHost());
}

QList<ScreenShareCandidate> liveScreenCandidates(const std::optional<LiveSnapshot>& snapshot)
{
    QList<ScreenShareCandidate> out;
    if (!snapshot)
        return out;
    QSet<QString> seen;
    for (const LiveParticipant& p : snapshot->participants) {
        if (p.sessionId == snapshot->participantSessionId)
            continue;
        const QString email = p.email.trimmed();
        if (email.isEmpty())
            continue;
        // The lower-case key serves only the comparison. The first entry's own spelling and name
        // are kept, and later ones with the same key are dropped.
        const QString key = email.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append({email, p.name});
    }
    return out;
}

bool liveShareStatusChanged(const ScreenShareStatus& before, const ScreenShareStatus& after)
{
    return before.active != after.active || before.presenterIdentity != after.presenterIdentity ||
           before.amRecipient != after.amRecipient || before.scope != after.scope;
}

LiveShareOverlay liveShareOverlayOf(const ScreenShareStatus& status, bool mediaRoomConnected)
{
    // The presenter is tested before the recipient, so whoever shares gets the presenter overlay
    // even when not listed as a recipient. The room connection matters to recipients alone.
    if (!status.active)
        return LiveShareOverlay::none;
    if (status.amPresenter)
        return LiveShareOverlay::presenter;
    if (!status.amRecipient)
        return LiveShareOverlay::privateNotice;
    return mediaRoomConnected ? LiveShareOverlay::viewer : LiveShareOverlay::joinToView;
}

bool liveTranscriptRecording(const LiveMediaController* media, const AudioMeetingService* mesh)
{
    // The pointers are checked before the token is read. When any part fails, the mesh is still
    // asked, so a connected room without transcription does not hide a mesh recording.
    if (media && media->state() == LiveMediaState::connected && media->room() && media->tokenInfo() &&
        media->tokenInfo()->transcriptEnabled)
        return true;
    return mesh && mesh->recording();
}

} // namespace quorvel
