/*
 * Shows one resolution with its state, tally, voters and the actions open to the user, and carries
 * those actions out. Each new value of the details provider passes through _show to _content,
 * which builds the whole page anew, and a change of settings repeats this with the last value.
 * Votes and organiser steps run as coroutines: they mark the screen busy, call the repository,
 * invalidate the affected providers on success and report the result. As the screen can be closed
 * while one is suspended, they keep their own copies and check a guarded pointer before touching
 * it again.
 */
#include "features/resolutions/ui/resolution_detail_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/resolutions/resolution_labels.h"
#include "features/resolutions/resolutions_providers.h"
#include "features/resolutions/ui/record_decision_sheet.h"
#include "features/resolutions/ui/resolution_vote_form.h"
#include "session/settings_providers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Gives a row without margins and hands its layout back through the pointer, so the caller can
// fill the row and add the widget to its own column.
QWidget* row(QWidget* parent, QHBoxLayout** layout, int spacing = 6)
{
    auto* w = new QWidget(parent);
    *layout = new QHBoxLayout(w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return w;
}

QWidget* card(QWidget* child, const QString& objectName)
{
    auto* c = new AppListCard(child);
    c->setObjectName(objectName);
    return c;
}

// A full-width button in a fixed colour: filled, or outlined in the theme's look.
QPushButton* actionButton(const QString& label, const QString& objectName, AppIcon::Glyph icon,
                          std::optional<QRgb> fill, QWidget* parent)
{
    QPushButton* b = fill ? KitButton::filled(label, parent) : KitButton::outlined(label, parent);
    b->setObjectName(objectName);
    if (fill) {
        b->setMinimumHeight(Size::controlLarge);
        // Text and icon in white, or in the dark ink on a fill too pale for white (abstain in the dark).
        const auto ink = [fill] { return KitPalette::contentOn(QColor::fromRgba(*fill)); };
        // ink captures the fill by value, since the icon is given the function itself and may ask
        // it after this call has returned.
        b->setIcon(AppIcon::icon(icon, ink));
        // The disabled colour is written with HexArgb because plain name() would drop its alpha
        // part.
        b->setStyleSheet(u"QPushButton { background: %1; color: %3; border: none; border-radius: 8px; }"
                         "QPushButton:disabled { background: %2; }"_s.arg(
                             QColor::fromRgba(*fill).name(),
                             KitPalette::tint(QColor::fromRgba(*fill), 0.4).name(QColor::HexArgb),
                             ink().name()));
    } else {
        // The outlined icon asks the palette for its colour through a function instead of holding
        // one fixed at creation.
        b->setIcon(AppIcon::icon(icon, [] { return KitPalette::current().primary; }));
    }
    return b;
}

// How a live state is presented. The summary pill and the action banner take theirs from the same
// source, so they agree on wording and colour.
struct StateLook {
    QString pill;
    QColor color;
    AppIcon::Glyph icon;
    QString banner;
};

// Maps the four states of ResolutionDetails::_liveState. The last return serves idle, and would
// also serve a state added there without a branch here. Round 1 reads plainly as live, while round
// 3 adds "round 3" to the banner.
StateLook lookOf(const ResolutionDetails& d)
{
    if (d.liveState == "live"_L1)
        return {L10n::t(u"Live"_s), QColor::fromRgba(KitPalette::kGreen), AppIcon::ballot,
                d.roundNumber == 1 ? L10n::t(u"Voting is LIVE"_s)
                                   : L10n::f(u"Voting is LIVE — round {0}"_s, {d.roundNumber})};
    if (d.liveState == "ended"_L1)
        return {L10n::t(u"Ended"_s), QColor::fromRgba(KitPalette::kPurple), AppIcon::schedule,
                L10n::t(u"Voting ended — awaiting decision"_s)};
    if (d.liveState == "recorded"_L1)
        return {L10n::t(u"Recorded"_s), QColor::fromRgba(KitPalette::kBlue), AppIcon::shieldCheck,
                L10n::f(u"Decision recorded: {0}"_s, {resolutionDecisionLabel(d.decisionLabel)})};
    return {L10n::t(u"Not started"_s), KitPalette::currentMuted(), AppIcon::schedule,
            L10n::t(u"Voting has not started yet"_s)};
}

// "-" is the placeholder ResolutionDetails::fromJson puts in for an absent label, so it does not
// count as a decision.
bool hasDecision(const QString& label)
{
    return !label.isEmpty() && label != "-"_L1;
}

} // namespace

ResolutionDetailScreen::ResolutionDetailScreen(ProviderScope& scope, QString resolutionId,
                                               const QString& title, QString listStatus, bool pollLive,
                                               Clock* clock, QWidget* parent)
    : PageScaffold(title, new QWidget, {}, parent)
    , _scope(scope)
    , _resolutionId(std::move(resolutionId))
    , _listStatus(std::move(listStatus))
    , _pollLive(pollLive)
    , _clock(clock ? *clock : Clock::system())
{
    setObjectName(u"resolutionDetailScreen"_s);
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);
    // Created before the watches below, because their callbacks write into it.
    _body = new AsyncValueWidget(body());
    // A polling screen keeps its present content during a reload, so that it does not give way to
    // a loading state at each tick.
    _body->setKeepDataOnReload(_pollLive);
    _body->setOnRetry([this] { _scope.invalidate(resolutionDetailsProvider(_resolutionId)); });
    grid->addWidget(_body, 0, 0);

    // Settings decide which votes are locked, which buttons appear and whether voters are listed,
    // so a change rebuilds the page from the last details. Before the first details arrive there
    // is nothing to rebuild.
    scope.watch(this, resolutionSettingsProvider, [this](const AsyncValue<ResolutionSettings>&) {
        if (_last)
            _show(*_last);
    });
    scope.watch(this, resolutionDetailsProvider(_resolutionId), &ResolutionDetailScreen::_show);
    // The timer comes from the given clock, so a caller that passes its own clock also controls
    // the polling.
    if (_pollLive) {
        _timer = _clock.createTimer(this);
        connect(_timer, &ClockTimer::timeout, this, &ResolutionDetailScreen::_tick);
        _timer->start(kPollInterval);
    }
}

// Falls back to default-built settings while there is no value, so the page can be built before
// the settings have loaded.
ResolutionSettings ResolutionDetailScreen::_settings() const
{
    const AsyncValue<ResolutionSettings> settings = _scope.read(resolutionSettingsProvider);
    // The pointer refers to the value held by the local `settings`, which must stay alive until
    // the copy is returned.
    const ResolutionSettings* value = settings.valueOrNull();
    return value ? *value : ResolutionSettings();
}

void ResolutionDetailScreen::_tick()
{
    // Skips this tick while an action is running. A successful action invalidates the details
    // itself, and the timer tries again at the next interval.
    if (_busy)
        return;
    _body->markRefresh();
    _scope.invalidate(resolutionDetailsProvider(_resolutionId));
}

void ResolutionDetailScreen::_reload()
{
    _body->markRefresh();
    _scope.invalidate(resolutionDetailsProvider(_resolutionId));
    _scope.invalidate(resolutionsProvider(_listStatus));
}

// Applies the busy state to the page shown at the moment. Organiser buttons are not among those
// disabled here; _runHostAction turns a second press away by checking _busy.
void ResolutionDetailScreen::_setBusy(bool busy)
{
    _busy = busy;
    if (_busyBar)
        _busyBar->setVisible(busy);
    for (const QPointer<QPushButton>& b : std::as_const(_voteButtons)) {
        // Leaving the busy state must not unlock a cast vote, so _locked is checked as well. The
        // guarded pointers become null when a rebuilt page deletes its old buttons.
        if (b)
            b->setEnabled(!busy && !_locked);
    }
}

void ResolutionDetailScreen::_show(const AsyncValue<ResolutionDetails>& details)
{
    // Remembered before it is shown, so that a later settings change can rebuild from it.
    _last = details;
    _body->setValue(details, [this](const ResolutionDetails& d) { return _content(d); });
}

QWidget* ResolutionDetailScreen::_content(const ResolutionDetails& d)
{
    // The buttons of the former page are dropped first, and _voteControls fills the list again if
    // the user can vote.
    _voteButtons.clear();
    const ResolutionSettings settings = _settings();
    // Set before the action panel is built, which reads it for the notice and the form. An
    // existing choice locks the vote when the settings forbid changes; without a choice, or with
    // changes allowed, voting stays open.
    _locked = !d.selectedChoice.isEmpty() && !settings.allowVotersToChangeVotesBeforeEnd;

    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"resolutionScroll"_s);
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    QVBoxLayout* column = page->column();
    column->addWidget(_summaryCard(d));
    column->addWidget(_tallyCard(d));
    // An anonymous vote hides the names from managers too. Otherwise a manager sees them in any
    // case, and other users see them unless the settings hide individual votes.
    const bool showVoters = !d.isAnonymous && !d.voters.isEmpty() &&
                            (d.canManageVoting || !settings.hideIndividualVotesFromVoters);
    if (showVoters)
        column->addWidget(_votersCard(d));
    column->addWidget(_actionPanel(d));
    column->addStretch(1);
    scroll->setContent(page);
    // Runs after the whole page is built, so a rebuild in the middle of an action gives the new
    // buttons and bar the current busy state.
    _setBusy(_busy);
    return scroll;
}

// Collects the facts about the resolution. The optional lines are left out entirely when they have
// nothing to say, so the card's height depends on the data.
QWidget* ResolutionDetailScreen::_summaryCard(const ResolutionDetails& d)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(new AppCardTitle(d.subject, AppCardTitle::kDetailPageLines, box));

    QHBoxLayout* pills = nullptr;
    QWidget* pillRow = row(box, &pills);
    const StateLook look = lookOf(d);
    auto* statePill = new AppPill(look.pill, look.color, {}, pillRow);
    statePill->setObjectName(u"statePill"_s);
    pills->addWidget(statePill);
    // Type 0 or an empty label adds no pill.
    if (d.votingType != 0 && !d.votingTypeLabel.isEmpty())
        pills->addWidget(new AppPill(d.votingTypeLabel, QColor::fromRgba(KitPalette::kBlue), {}, pillRow));
    // The pill appears from the second round on, since the first needs no mention.
    if (d.roundNumber > 1) {
        auto* round = new AppPill(L10n::f(u"Round {0}"_s, {d.roundNumber}),
                                  QColor::fromRgba(KitPalette::kPurple), {}, pillRow);
        round->setObjectName(u"roundPill"_s);
        pills->addWidget(round);
    }
    if (d.isAnonymous)
        pills->addWidget(new AppPill(L10n::t(u"Anonymous"_s), KitPalette::currentMuted(), {}, pillRow));
    pills->addStretch(1);
    column->addWidget(pillRow);

    column->addWidget(new AppInfoRow(AppIcon::business, d.workspaceLabel, std::nullopt, false, box));
    column->addWidget(new AppInfoRow(AppIcon::schedule, d.votingDeadlineLabel, std::nullopt, false, box));
    // A requirement of 0 means there is no quorum line. With 5 required and reached, it reads
    // "Quorum met (5 needed)".
    if (d.quorumRequiredCast > 0) {
        auto* quorum = new AppInfoRow(
            d.quorumMet ? AppIcon::shieldCheck : AppIcon::schedule,
            L10n::f(u"Quorum {0} ({1} needed)"_s,
                    {d.quorumMet ? L10n::t(u"met"_s) : L10n::t(u"not met"_s), d.quorumRequiredCast}),
            std::nullopt, false, box);
        quorum->setObjectName(u"quorumLine"_s);
        column->addWidget(quorum);
    }
    if (d.isWeighted)
        column->addWidget(new AppInfoRow(
            AppIcon::info, L10n::t(u"Weighted — the tally below counts each ballot by its weight"_s),
            std::nullopt, false, box));
    if (d.isMultiChoice)
        column->addWidget(new AppInfoRow(AppIcon::info,
                                         L10n::t(u"Multiple-choice — the option with the most weight wins"_s),
                                         std::nullopt, false, box));
    if (hasDecision(d.decisionLabel)) {
        auto* decision = new AppInfoRow(
            AppIcon::flag, L10n::f(u"Decision: {0}"_s, {resolutionDecisionLabel(d.decisionLabel)}),
            std::nullopt, true, box);
        decision->setObjectName(u"decisionLine"_s);
        column->addWidget(decision);
    }
    if (!d.notesToVoters.isEmpty()) {
        auto* notes = new QFrame(box);
        notes->setObjectName(u"notesToVoters"_s);
        // The selector names this frame alone, so the background and border do not spread to the
        // text widget inside. Both colours are tints, which is why they are written with their
        // alpha part.
        notes->setStyleSheet(
            u"#notesToVoters { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                KitPalette::tint(QColor::fromRgba(KitPalette::kBlue), 0.08).name(QColor::HexArgb),
                KitPalette::tint(QColor::fromRgba(KitPalette::kBlue), 0.3).name(QColor::HexArgb)));
        auto* inner = new QVBoxLayout(notes);
        inner->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
        inner->addWidget(new KitText(
            d.notesToVoters, TextStyle::label, [] { return KitPalette::current().title; }, notes));
        column->addWidget(notes);
    }
    return card(box, u"summaryCard"_s);
}

QWidget* ResolutionDetailScreen::_tallyCard(const ResolutionDetails& d)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppSectionLabel(L10n::t(u"Tally"_s), box));
    QHBoxLayout* cells = nullptr;
    QWidget* cellRow = row(box, &cells, 8);
    // The array order is the order on screen. Each label stays untranslated here, because it
    // serves both as the translation key and as part of the cell's object name, for example
    // tally_Yes.
    const struct {
        const char* label;
        int count;
        std::function<QColor()> color;
    } kinds[] = {
        {"Yes", d.counts.yes, [] { return QColor::fromRgba(KitPalette::kGreen); }},
        {"No", d.counts.no, [] { return QColor::fromRgba(KitPalette::kRed); }},
        {"Abstain", d.counts.abstain, KitPalette::currentMuted},
        {"More info", d.counts.needMoreInfo, [] { return QColor::fromRgba(KitPalette::kPurple); }},
        {"Pending", d.counts.pending, KitPalette::currentMuted},
    };
    for (const auto& kind : kinds) {
        auto* cell = new QWidget(cellRow);
        cell->setObjectName(u"tally_"_s + QString::fromLatin1(kind.label));
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, Space::xs, 0, Space::xs);
        KitText* number =
            new KitText(QString::number(kind.count), TextStyle::headlineLargeBold, kind.color, cell);
        number->setAlignment(Qt::AlignHCenter);
        KitText* label = new KitText(L10n::t(QString::fromLatin1(kind.label)), TextStyle::caption,
                                     KitPalette::currentMuted, cell);
        label->setAlignment(Qt::AlignHCenter);
        stack->addWidget(number);
        stack->addWidget(label);
        // The equal stretch gives each of the five cells the same share of the width, whatever the
        // length of its number or label.
        cells->addWidget(cell, 1);
    }
    column->addWidget(cellRow);
    return card(box, u"tallyCard"_s);
}

QWidget* ResolutionDetailScreen::_votersCard(const ResolutionDetails& d)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(new AppSectionLabel(L10n::t(u"Voters"_s), box));
    for (const ResolutionVoter& voter : d.voters) {
        QHBoxLayout* line = nullptr;
        QWidget* voterRow = row(box, &line, 8);
        voterRow->setObjectName(u"voterRow"_s);
        // Copied out because the colour function below can run after this call, when the voter
        // reference may no longer be valid.
        const bool voted = voter.hasVoted;
        auto* icon = new AppIconView(
            voted ? AppIcon::checkCircle : AppIcon::schedule, IconSize::medium,
            [voted] { return voted ? QColor::fromRgba(KitPalette::kGreen) : KitPalette::currentMuted(); },
            voterRow);
        line->addWidget(icon);
        // Marks the user's own row, so that it can be found among many names.
        const QString name =
            voter.isCurrentUser ? voter.fullName + u"  "_s + L10n::t(u"(you)"_s) : voter.fullName;
        line->addWidget(new KitText(
                            name, TextStyle::body, [] { return KitPalette::current().title; }, voterRow),
                        1);
        // A dash stands in for an empty choice, so the column is not left blank.
        KitText* choice = new KitText(voter.choice.isEmpty() ? u"—"_s : voter.choice,
                                      TextStyle::labelSemibold, KitPalette::currentMuted, voterRow);
        choice->setObjectName(u"voterChoice"_s);
        line->addWidget(choice);
        column->addWidget(voterRow);
    }
    return card(box, u"votersCard"_s);
}

// Puts the state banner on top, then the busy bar, then whatever the user may do in this state.
QWidget* ResolutionDetailScreen::_actionPanel(const ResolutionDetails& d)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::mdPlus);

    const StateLook look = lookOf(d);
    auto* banner = new QFrame(box);
    banner->setObjectName(u"stateBanner"_s);
    banner->setStyleSheet(u"#stateBanner { background: %1; border-radius: 8px; }"_s.arg(
        KitPalette::tint(look.color, 0.12).name(QColor::HexArgb)));
    auto* bannerLine = new QHBoxLayout(banner);
    bannerLine->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    // The colour functions below capture this copy and do not refer to `look`, which ends with
    // this method.
    const QColor tone = look.color;
    bannerLine->addWidget(new AppIconView(
        look.icon, IconSize::action, [tone] { return tone; }, banner));
    KitText* bannerText = new KitText(
        look.banner, TextStyle::bodyBold, [tone] { return tone; }, banner);
    bannerText->setObjectName(u"bannerText"_s);
    bannerLine->addWidget(bannerText, 1);
    column->addWidget(banner);

    auto* bar = new QProgressBar(box);
    bar->setObjectName(u"busyBar"_s);
    // An empty range from 0 to 0 makes Qt show a moving bar without a percentage, as the length of
    // a request is unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(Size::rule);
    // Starts from the current state, because the page may be rebuilt while an action is still
    // running.
    bar->setVisible(_busy);
    // _setBusy reaches the bar through this member, so it must point to that of the newest page.
    _busyBar = bar;
    column->addWidget(bar);

    _lifecycleSection(d, column, box);
    return card(box, u"actionPanel"_s);
}

// Adds controls by the permission flags of the details, not by the live state, so several can
// appear together, such as voting and ending the vote for an organiser. Without any permission, a
// message that depends on the state takes their place.
void ResolutionDetailScreen::_lifecycleSection(const ResolutionDetails& d, QVBoxLayout* column, QWidget* host)
{
    if (d.canVote)
        _voteControls(d, column, host);
    if (d.canStartVoting) {
        _hostButton(column, host, L10n::t(u"Start voting"_s), u"startVotingButton"_s, AppIcon::play,
                    KitPalette::kBlue, &ResolutionDetailScreen::_start);
        column->addWidget(new KitText(L10n::t(u"Opens the vote live for all eligible voters."_s),
                                      TextStyle::caption, KitPalette::currentMuted, host));
    }
    if (d.canEndVoting)
        _hostButton(column, host, L10n::t(u"End voting"_s), u"endVotingButton"_s, AppIcon::close,
                    KitPalette::kRed, &ResolutionDetailScreen::_end);
    if (d.canRecordDecision)
        _hostButton(column, host, L10n::t(u"Record decision"_s), u"recordDecisionButton"_s, AppIcon::flag,
                    KitPalette::kBlue, &ResolutionDetailScreen::_recordDecision);
    if (d.canVoteAgain)
        _hostButton(column, host, L10n::t(u"Start another round"_s), u"voteAgainButton"_s, AppIcon::refresh,
                    std::nullopt, &ResolutionDetailScreen::_voteAgain);
    // One permission is enough to leave out the waiting message, as the controls already show what
    // can be done.
    if (d.canVote || d.canStartVoting || d.canEndVoting || d.canRecordDecision || d.canVoteAgain)
        return;
    // The last branch stands for recorded, the one state left after idle, live and ended. Remarks,
    // when present, follow the decision after a dash.
    QString waiting;
    if (d.liveState == "idle"_L1)
        waiting =
            L10n::t(u"Voting hasn't started yet. You'll be able to vote once the organiser starts it."_s);
    else if (d.liveState == "live"_L1)
        waiting = d.selectedChoice.isEmpty()
                      ? L10n::t(u"Voting is in progress."_s)
                      : L10n::f(u"You voted: {0}"_s, {resolutionChoiceLabel(d.selectedChoice)});
    else if (d.liveState == "ended"_L1)
        waiting = L10n::t(u"Voting has ended. Awaiting the organiser's decision."_s);
    else
        waiting = d.decisionRemarks.isEmpty()
                      ? L10n::f(u"Decision: {0}"_s, {resolutionDecisionLabel(d.decisionLabel)})
                      : L10n::f(u"Decision: {0} — {1}"_s,
                                {resolutionDecisionLabel(d.decisionLabel), d.decisionRemarks});
    KitText* message = new KitText(waiting, TextStyle::body, KitPalette::currentMuted, host);
    message->setObjectName(u"waitingMessage"_s);
    column->addWidget(message);
}

// Ties a button to one of the organiser coroutines, given as a member pointer. Without a fill the
// button is outlined, as for starting another round.
void ResolutionDetailScreen::_hostButton(QVBoxLayout* column, QWidget* host, const QString& label,
                                         const QString& objectName, AppIcon::Glyph icon,
                                         std::optional<QRgb> fill,
                                         QCoro::Task<> (ResolutionDetailScreen::*run)())
{
    QPushButton* b = actionButton(label, objectName, icon, fill, host);
    // The click cannot wait for a coroutine, so spawn runs it on its own. The screen is the
    // connection's context, so no click is delivered after it has been destroyed.
    connect(b, &QPushButton::clicked, this, [this, run] { spawn((this->*run)()); });
    column->addWidget(b);
}

// Builds everything a voter needs, from the notices through the optional form to the buttons. When
// the vote is locked, the buttons still appear but _setBusy disables them, and the form is
// read-only.
void ResolutionDetailScreen::_voteControls(const ResolutionDetails& d, QVBoxLayout* column, QWidget* host)
{
    const ResolutionSettings settings = _settings();
    if (settings.showLegalStatementOnVotingScreen) {
        auto* legal = new AppInfoRow(
            AppIcon::info,
            L10n::t(
                u"By casting this vote you confirm that your decision is final and will be officially recorded."_s),
            std::nullopt, false, host);
        legal->setObjectName(u"legalStatement"_s);
        column->addWidget(legal);
    }
    if (!d.selectedChoice.isEmpty()) {
        auto* current = new AppInfoRow(
            AppIcon::ballot, L10n::f(u"Your current vote: {0}"_s, {resolutionChoiceLabel(d.selectedChoice)}),
            QColor::fromRgba(KitPalette::kBlue), false, host);
        current->setObjectName(u"currentVote"_s);
        column->addWidget(current);
    }
    if (_locked) {
        auto* lock = new AppInfoRow(AppIcon::lock, L10n::t(u"Your vote is locked and cannot be changed."_s),
                                    std::nullopt, false, host);
        lock->setObjectName(u"lockNotice"_s);
        column->addWidget(lock);
    }
    if (d.hasForm()) {
        column->addWidget(new AppSectionLabel(L10n::t(u"Vote form"_s), host));
        // The form is created once and takes its items and answers at that point. Later rebuilds
        // move the same widget to the new host instead of making another from the reloaded
        // details.
        if (!_form)
            _form = new ResolutionVoteForm(d.formItems, d.formAnswersJson, _locked);
        _form->setParent(host);
        // Set at each rebuild, because a form created while voting was open may have to be locked
        // after the vote.
        _form->setReadOnly(_locked);
        column->addWidget(_form);
        auto* divider = new QFrame(host);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
    } else if (_form) {
        // The member must be cleared along with the widget, since _vote asks it for the answers
        // and sends "{}" when there is no form.
        _form->deleteLater();
        _form = nullptr;
    }
    // Captures by reference, which holds because it is called only within this method. The click
    // handler runs later and therefore takes `choice` by value. That value is what the server
    // receives, while the label is for display.
    const auto voteButton = [&](const QString& choice, const QString& label, QRgb tone, AppIcon::Glyph icon) {
        QPushButton* b = actionButton(label, u"vote_"_s + choice, icon, tone, host);
        connect(b, &QPushButton::clicked, this, [this, choice] { spawn(_vote(choice)); });
        _voteButtons << b;
        return b;
    };
    QHBoxLayout* first = nullptr;
    QWidget* firstRow = row(host, &first, 8);
    first->addWidget(voteButton(u"yes"_s, L10n::t(u"Yes"_s), KitPalette::kGreen, AppIcon::check), 1);
    first->addWidget(voteButton(u"no"_s, L10n::t(u"No"_s), KitPalette::kRed, AppIcon::close), 1);
    column->addWidget(firstRow);
    QHBoxLayout* second = nullptr;
    QWidget* secondRow = row(host, &second, 8);
    // Without abstain, the button for more information fills the second row alone. The muted
    // colour is turned into a fixed QRgb here, as actionButton takes no colour function.
    if (settings.enableAbstainVoteOption)
        second->addWidget(
            voteButton(u"abstain"_s, L10n::t(u"Abstain"_s), KitPalette::currentMuted().rgba(), AppIcon::none),
            1);
    second->addWidget(
        voteButton(u"needmoreinfo"_s, L10n::t(u"Need info"_s), KitPalette::kPurple, AppIcon::help), 1);
    column->addWidget(secondRow);
}

// Asks for a note, sends the vote and reports one of three results: recorded, saved offline or
// failed. Cancelling the note prompt sends nothing.
QCoro::Task<> ResolutionDetailScreen::_vote(QString choice)
{
    // Becomes null when the screen is destroyed, so it has to be checked after each co_await
    // before members are used.
    const QPointer<ResolutionDetailScreen> self(this);
    const ResolutionSettings settings = _settings();
    // Only yes and no can demand a note. With requireVoteNoteOnNo set, "no" requires one, while
    // abstain and a request for more information leave it optional.
    const bool required = (choice == "yes"_L1 && settings.requireVoteNoteOnYes) ||
                          (choice == "no"_L1 && settings.requireVoteNoteOnNo);
    PromptTextOptions options;
    options.hint = L10n::t(u"Note to organisers"_s);
    options.keyboardType = PromptKeyboard::multiline;
    options.maxLines = 3;
    options.okLabel = L10n::t(u"Submit"_s);
    options.requiredField = required;
    options.requiredMessage = L10n::t(u"A note is required to submit this vote."_s);
    const std::optional<QString> note = co_await promptText(
        this, required ? L10n::t(u"Add a note"_s) : L10n::t(u"Add a note (optional)"_s), options);
    if (!note || !self)
        co_return;
    // Collected after the prompt has closed and before the request starts, so the form is read
    // while the screen is known to exist.
    const QString answers = _form ? _form->collectAnswersJson() : u"{}"_s;
    _setBusy(true);
    // From here on the coroutine depends on its own copies. The request can finish and refresh the
    // providers even if the user leaves the screen, and the shared pointer keeps the repository
    // alive meanwhile.
    const QString id = _resolutionId;
    const QString listStatus = _listStatus;
    const ProviderScope::Weak scope = _scope.weak();
    const std::shared_ptr<ResolutionsRepository> repository = _scope.read(resolutionsRepositoryProvider);
    std::optional<VoteOutcome> outcome;
    QString failure;
    try {
        outcome = co_await repository->vote(id, choice, *note, answers);
    } catch (...) {
        // The text is kept for later, so that success and failure meet again in the shared code
        // below.
        failure = userErrorMessage(std::current_exception());
    }
    // The providers are invalidated even when the screen is gone, because the list behind it still
    // shows the old vote. The pending offline vote is refreshed for both outcomes, as a queued
    // vote adds one there.
    if (outcome) {
        if (self)
            _body->markRefresh();
        scope.invalidate(resolutionDetailsProvider(id));
        scope.invalidate(resolutionsProvider(listStatus));
        scope.invalidate(pendingOfflineVoteProvider(id));
    }
    // The message and the busy state belong to the screen, so both are skipped once it has closed.
    if (!self)
        co_return;
    const QString label = resolutionChoiceLabel(choice);
    if (!outcome)
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Vote failed: {0}"_s, {failure}));
    else if (*outcome == VoteOutcome::queued)
        rootScaffoldMessengerKey.showMessage(
            L10n::f(u"Saved offline — your {0} vote will sync when you reconnect"_s, {label}));
    else
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Vote recorded: {0}"_s, {label}));
    // Works on the buttons and bar of the page shown now, which a reload may have replaced since
    // the vote began.
    _setBusy(false);
}

// Gives true for the confirm button and false for cancel.
QCoro::Task<bool> ResolutionDetailScreen::_confirm(QString title, QString text, QString confirmLabel)
{
    auto* dialog =
        new ChoiceDialog(title, text,
                         {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancelButton"_s},
                          {confirmLabel, true, ChoiceDialog::Look::filled, u"confirmButton"_s}});
    co_return co_await askChoice(this, dialog);
}

// Runs one organiser step and reports it. `decision` is read for HostAction::record alone; the
// other steps ignore it.
QCoro::Task<> ResolutionDetailScreen::_runHostAction(HostAction action, QString successText,
                                                     DecisionResult decision)
{
    // Checked and set without a suspension in between, so a second press cannot slip past while
    // the first request is running.
    if (_busy)
        co_return;
    const QPointer<ResolutionDetailScreen> self(this);
    _setBusy(true);
    // As in _vote, the repository, scope and ids are held locally, so that the step and the
    // refresh can complete without the screen.
    const std::shared_ptr<ResolutionsRepository> repository = _scope.read(resolutionsRepositoryProvider);
    const ProviderScope::Weak scope = _scope.weak();
    const QString id = _resolutionId;
    const QString listStatus = _listStatus;
    // Success is told by the absence of a value, not by an empty text, so a failure with an empty
    // message still counts as one.
    std::optional<QString> failure;
    try {
        switch (action) {
        case HostAction::start:
            co_await repository->startVoting(id);
            break;
        case HostAction::end:
            co_await repository->endVoting(id);
            break;
        case HostAction::voteAgain:
            co_await repository->voteAgain(id);
            break;
        case HostAction::record:
            co_await repository->recordDecision(id, decision.decision, decision.remarks);
            break;
        }
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure) {
        if (self)
            _body->markRefresh();
        scope.invalidate(resolutionDetailsProvider(id));
        scope.invalidate(resolutionsProvider(listStatus));
    }
    if (!self)
        co_return;
    // Shows the failure if there was one, else the success text of the step.
    rootScaffoldMessengerKey.showMessage(failure.value_or(successText));
    _setBusy(false);
}

// Starts without a confirmation, unlike ending the vote or opening another round.
QCoro::Task<> ResolutionDetailScreen::_start()
{
    co_await _runHostAction(HostAction::start, L10n::t(u"Voting started."_s));
}

QCoro::Task<> ResolutionDetailScreen::_end()
{
    // Named first: g++ 12 may destroy a temporary argument of an awaited call twice.
    const QString title = L10n::t(u"End voting?"_s);
    const QString text = L10n::t(u"No more votes will be accepted. You can then record the decision."_s);
    const QString confirmLabel = L10n::t(u"End voting"_s);
    const QString successText = L10n::t(u"Voting ended."_s);
    co_await _confirmedHostAction(HostAction::end, title, text, confirmLabel, successText);
}

QCoro::Task<> ResolutionDetailScreen::_voteAgain()
{
    // The texts are named locals for the reason given in _end.
    const QString title = L10n::t(u"Start another round?"_s);
    const QString text = L10n::t(u"This clears all current ballots and re-opens voting."_s);
    const QString confirmLabel = L10n::t(u"Start another round"_s);
    const QString successText = L10n::t(u"A new voting round is open."_s);
    co_await _confirmedHostAction(HostAction::voteAgain, title, text, confirmLabel, successText);
}

// The shared path of the steps that ask first. Nothing is marked busy while the dialog is open, so
// polling goes on behind it.
QCoro::Task<> ResolutionDetailScreen::_confirmedHostAction(HostAction action, QString title, QString text,
                                                           QString confirmLabel, QString successText)
{
    const QPointer<ResolutionDetailScreen> self(this);
    const bool confirmed = co_await _confirm(title, text, confirmLabel);
    // The screen may have closed while the dialog waited, so a confirmation alone is not enough to
    // go on.
    if (!confirmed || !self)
        co_return;
    // An empty decision fills the parameter that these steps do not read. It is a named local like
    // the texts in _end.
    const DecisionResult noDecision;
    co_await _runHostAction(action, successText, noDecision);
}

// The sheet serves as the confirmation: dismissing it gives no decision and nothing is sent. The
// remarks arrive already trimmed and may be empty.
QCoro::Task<> ResolutionDetailScreen::_recordDecision()
{
    const QPointer<ResolutionDetailScreen> self(this);
    const std::optional<DecisionResult> decision = co_await askDecision(this);
    if (!decision || !self)
        co_return;
    co_await _runHostAction(HostAction::record, L10n::t(u"Decision recorded."_s), *decision);
}

} // namespace quorvel
