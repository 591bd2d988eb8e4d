/*
 * Keeps a column of cards in step with the workspace controller's state. Each changed signal runs
 * _render, which joins the shown values into one text key and rebuilds the cards from scratch when
 * that key differs from the last one, so the methods that build a card read the state once and
 * need no update code. Clicks on votes go back to the controller, and the cards follow when its
 * state changes; whether the resolution is expanded is kept here. A resolution ballot the
 * controller does not report as cast is passed on through resolutionFormWanted.
 */
#include "features/live_workspace/ui/live_vote_banner.h"

#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_agenda_card.h"
#include "features/live_workspace/ui/live_vote_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QColor kResolutionAmber{0xB2, 0x6A, 0x00};
const QColor kNeedInfoPurple{0x6A, 0x4F, 0xB0};
const QColor kLiveVoteBlue{0x0A, 0x7F, 0xB0};

// The "#name" selector limits the background and border to the box itself, so the labels and
// buttons inside do not inherit a frame. A plain QWidget paints a style sheet background only with
// WA_StyledBackground set, and HexArgb keeps the alpha part that a plain name() would drop.
QWidget* liveTintedBox(const QString& name, const QColor& color, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
        name, KitPalette::tint(color, 0.10).name(QColor::HexArgb),
        KitPalette::tint(color, 0.40).name(QColor::HexArgb)));
    return box;
}

// Abstentions count as votes cast: 3 yes, 1 no and 1 abstain among 8 eligible voters give "5 of 8
// voted".
QString liveVotedLine(const LiveVote& vote)
{
    return L10n::f(u"{0} of {1} voted"_s,
                   {vote.yesCount + vote.noCount + vote.abstainCount, vote.eligibleVoters});
}

} // namespace

LiveVoteBanners::LiveVoteBanners(LiveWorkspaceController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
{
    setObjectName(u"liveVoteBanners"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 8, 12, 0);
    _column->setSpacing(8);
    connect(_controller, &LiveWorkspaceController::changed, this, &LiveVoteBanners::_render);
    // Changes are announced only from now on, so the state that is already there has to be drawn
    // once by hand.
    _render();
}

// Matches without regard to case, so "NeedMoreInfo" and "needmoreinfo" both read "Need info". A
// value outside the four known ones comes back as it was given, untranslated.
QString LiveVoteBanners::choiceLabel(const QString& value)
{
    const QString key = value.toLower();
    if (key == u"yes"_s)
        return L10n::t(u"Yes"_s);
    if (key == u"no"_s)
        return L10n::t(u"No"_s);
    if (key == u"abstain"_s)
        return L10n::t(u"Abstain"_s);
    if (key == u"needmoreinfo"_s)
        return L10n::t(u"Need info"_s);
    return value;
}

void LiveVoteBanners::toggleResolution()
{
    _resolutionExpanded = !_resolutionExpanded;
    // A joined key holds at least its separators, so an empty one never matches and the next
    // _render rebuilds for certain.
    _key.clear();
    _render();
}

// Whatever a card shows must be part of the key below; a value left out of it would stay stale on
// screen until some other value changed.
void LiveVoteBanners::_render()
{
    const LiveWorkspaceState& s = _controller->state();
    const std::optional<LiveVote> card = _controller->voteCardFor();
    const bool canHost = s.snapshot && s.snapshot->canHost();
    // The flags come first: in English, for a member who cannot host, with no ballot on its way
    // and the resolution collapsed, the key starts "en|-|-|-". The language belongs here because
    // the labels are translated while the cards are built.
    QStringList key{L10n::arabic() ? u"ar"_s : u"en"_s, canHost ? u"h"_s : u"-"_s,
                    s.resolutionVoting ? u"v"_s : u"-"_s, _resolutionExpanded ? u"x"_s : u"-"_s};
    // The remaining seconds are in the key, so the cards are rebuilt whenever the timer's count
    // moves.
    if (s.agendaTimer)
        key << s.agendaTimer->state + u'/' + QString::number(s.agendaTimer->remainingSeconds);
    // The slashes keep neighbouring counts apart: 1 yes and 12 no give "/1/12", which cannot be
    // mistaken for 11 yes and 2 no.
    if (card)
        key << card->id + card->status + card->resultSummary +
                   u"/%1/%2/%3/%4"_s.arg(card->yesCount)
                       .arg(card->noCount)
                       .arg(card->abstainCount)
                       .arg(card->eligibleVoters);
    if (const auto& r = s.resolution)
        key << r->id + r->subject + r->selectedChoice + r->votingDeadlineLabel +
                   u"/%1/%2/%3/%4/%5/%6/%7/%8/%9"_s.arg(r->isClosed)
                       .arg(r->canVote)
                       .arg(r->quorumRequiredCast)
                       .arg(r->quorumMet)
                       .arg(r->counts.yes)
                       .arg(r->counts.no)
                       .arg(r->counts.abstain)
                       .arg(r->counts.pending)
                       .arg(r->counts.needMoreInfo);
    const QString joined = key.join(u'|');
    if (joined == _key)
        return;
    _key = joined;
    // takeAt hands over the layout item but not its widget, so both are disposed of separately.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Until the deferred deletion runs, the old card is still a child of this widget and
            // would stay visible beneath or over the new ones.
            w->hide();
            // The rebuild can be started by a click on a button inside this very card, such as the
            // resolution header. Deleting it at once would destroy the button while its own signal
            // is still being handled.
            w->deleteLater();
        }
        delete item;
    }
    if (s.agendaTimer)
        _column->addWidget(new LiveTimerCard(*s.agendaTimer, this));
    if (card)
        _column->addWidget(_liveVoteBanner(*card, canHost));
    if (s.resolution)
        _column->addWidget(_resolutionBanner(*s.resolution));
    // With no card left the strip hides itself, so its margins take no room above the meeting.
    setVisible(_column->count() > 0);
}

QWidget* LiveVoteBanners::_liveVoteBanner(const LiveVote& vote, bool canHost)
{
    const bool open = vote.isOpen();
    const QColor color =
        open ? kLiveVoteBlue : (vote.approved() ? live_vote_colors::approve : live_vote_colors::reject);
    auto* box = liveTintedBox(u"liveVoteBanner"_s, color, this);
    auto* row = new QHBoxLayout(box);
    // The text colour is worked out against the same 10% tint that liveTintedBox paints behind it.
    const auto tone = [color] { return KitPalette::textTone(color, KitPalette::tint(color, 0.10)); };
    const AppGlyph glyph =
        open ? AppGlyph::ballot : (vote.approved() ? AppGlyph::shieldCheck : AppGlyph::shieldBlocked);
    row->addWidget(new AppIconView(glyph, 24, tone, box));
    auto* texts = new QVBoxLayout;
    const QString title =
        open ? L10n::t(u"Live vote in progress"_s)
             : (vote.approved() ? L10n::t(u"Vote approved"_s) : L10n::t(u"Vote not approved"_s));
    auto* head = new KitText(title, {.pixelSize = 15, .weight = QFont::Bold}, tone, box);
    head->setObjectName(u"liveVoteBannerTitle"_s);
    texts->addWidget(head);
    const QString summary = vote.resultSummary.trimmed();
    // An open vote shows the running count. A closed one shows its result summary, unless that is
    // blank or still the word "pending"; then the count stands in for it.
    const QString second =
        !open && !summary.isEmpty() && summary.toLower() != u"pending"_s ? summary : liveVotedLine(vote);
    auto* line = new KitText(second, {.pixelSize = 13}, &KitPalette::currentTitle, box);
    line->setObjectName(u"liveVoteBannerLine"_s);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    if (open) {
        // The label differs with the role, but both lead to the same vote screen, which decides
        // itself what the member may do there.
        auto* action = KitButton::filled(canHost ? L10n::t(u"Open"_s) : L10n::t(u"Vote"_s), box);
        action->setObjectName(u"liveVoteBannerOpen"_s);
        connect(action, &QPushButton::clicked, _controller, &LiveWorkspaceController::openVoteScreenManual);
        row->addWidget(action);
    } else {
        auto* dismiss = KitButton::text(L10n::t(u"Dismiss"_s), box);
        dismiss->setObjectName(u"liveVoteBannerDismiss"_s);
        // The id is copied into the handler because the vote reference does not outlive the
        // _render call that built the banner.
        connect(dismiss, &QPushButton::clicked, this, [this, id = vote.id] { _controller->dismissVote(id); });
        row->addWidget(dismiss);
    }
    return box;
}

QWidget* LiveVoteBanners::_resolutionBanner(const ResolutionDetails& d)
{
    auto* box = liveTintedBox(u"liveResolutionBanner"_s, kResolutionAmber, this);
    auto* col = new QVBoxLayout(box);
    const auto amber = [] {
        return KitPalette::textTone(kResolutionAmber, KitPalette::tint(kResolutionAmber, 0.10));
    };

    QString headline = d.isClosed ? L10n::t(u"Vote closed"_s) : L10n::t(u"Vote in progress"_s);
    if (!d.subject.trimmed().isEmpty())
        headline += u"  ·  "_s + d.subject.trimmed();
    // The whole header line is one button with icon, title and tally laid out inside it. It has no
    // text of its own, so the accessible name carries the headline, and the checked state tells
    // assistive tools whether the details are open.
    auto* header = new QPushButton(box);
    header->setObjectName(u"liveResolutionHeader"_s);
    header->setFlat(true);
    header->setAccessibleName(headline);
    header->setCheckable(true);
    header->setChecked(_resolutionExpanded);
    // Removes the frame and the look of the checked, hovered and pressed states, so that the
    // header reads as part of the card.
    header->setStyleSheet(u"QPushButton, QPushButton:checked, QPushButton:hover, QPushButton:pressed { "
                          u"background: transparent; border: none; padding: 0; }"_s);
    connect(header, &QPushButton::clicked, this, &LiveVoteBanners::toggleResolution);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new AppIconView(AppGlyph::ballot, 20, amber, header));
    auto* title = new KitText(headline, {.pixelSize = 14, .weight = QFont::Black}, amber, header);
    title->setObjectName(u"liveResolutionTitle"_s);
    title->setMaxLines(1);
    line->addWidget(title, 1);
    // Yes, no and abstain in that order: 4, 1 and 0 show as "4·1·0".
    auto* tally = new KitText(u"%1·%2·%3"_s.arg(d.counts.yes).arg(d.counts.no).arg(d.counts.abstain),
                              {.pixelSize = 13}, &KitPalette::currentTitle, header);
    tally->setObjectName(u"liveResolutionTally"_s);
    line->addWidget(tally);
    const bool stillToVote = !d.isClosed && d.canVote && d.selectedChoice.isEmpty();
    // The pill reminds a member who has not chosen yet. Expanded, the vote buttons themselves are
    // in view and it is left out.
    if (!_resolutionExpanded && stillToVote) {
        auto* pill = liveAgendaPill(L10n::t(u"Vote"_s), KitPalette::textTone(kResolutionAmber), header);
        pill->setObjectName(u"liveResolutionVotePill"_s);
        line->addWidget(pill);
    }
    line->addWidget(new AppIconView(_resolutionExpanded ? AppGlyph::expandLess : AppGlyph::expandMore, 20,
                                    &KitPalette::currentMuted, header));
    header->setMinimumHeight(28);
    col->addWidget(header);
    if (!_resolutionExpanded)
        return box;

    const auto addLine = [box, col](const QString& name, const QString& text, KitText::ColorFn color) {
        auto* t = new KitText(text, {.pixelSize = 13}, std::move(color), box);
        t->setObjectName(name);
        col->addWidget(t);
    };
    // A required count of zero means there is no quorum to report. With 5 required and reached the
    // line reads "Quorum ✓ (5)".
    if (d.quorumRequiredCast > 0)
        addLine(u"liveResolutionQuorum"_s,
                L10n::f(u"Quorum {0} ({1})"_s, {d.quorumMet ? u"✓"_s : u"✗"_s, d.quorumRequiredCast}),
                &KitPalette::currentTitle);
    QStringList counts{L10n::f(u"Yes {0}"_s, {d.counts.yes}), L10n::f(u"No {0}"_s, {d.counts.no}),
                       L10n::f(u"Abstain {0}"_s, {d.counts.abstain})};
    // Requests for information are listed only when there are some, while pending is listed even
    // at zero: "Yes 4 · No 1 · Abstain 0 · Pending 3".
    if (d.counts.needMoreInfo > 0)
        counts << L10n::f(u"Info {0}"_s, {d.counts.needMoreInfo});
    counts << L10n::f(u"Pending {0}"_s, {d.counts.pending});
    addLine(u"liveResolutionCounts"_s, counts.join(u" · "_s), &KitPalette::currentTitle);
    const QString deadline = d.votingDeadlineLabel.trimmed();
    // The label arrives as ready text, and the English words "No deadline" count as having none.
    if (!deadline.isEmpty() && deadline != u"No deadline"_s)
        addLine(u"liveResolutionDeadline"_s, deadline, &KitPalette::mutedText);
    if (!d.selectedChoice.isEmpty())
        addLine(u"liveResolutionMine"_s, L10n::f(u"Your vote: {0}"_s, {choiceLabel(d.selectedChoice)}),
                [] { return KitPalette::textTone(live_vote_colors::accent); });
    // Only a closed vote or a missing right to vote removes the buttons. A member who has already
    // chosen still gets them, below the line with the present choice.
    if (d.isClosed || !d.canVote)
        return box;
    auto* grid = new QGridLayout;
    const QList<std::tuple<QString, QString, QColor>> choices{
        {u"yes"_s, L10n::t(u"Yes"_s), live_vote_colors::approve},
        {u"no"_s, L10n::t(u"No"_s), live_vote_colors::reject},
        {u"abstain"_s, L10n::t(u"Abstain"_s), KitPalette::mutedText()},
        {u"needmoreinfo"_s, L10n::t(u"Need info"_s), kNeedInfoPurple}};
    int at = 0;
    for (const auto& [value, label, color] : choices) {
        auto* button = new QPushButton(label, box);
        button->setObjectName(u"liveResolutionVote_"_s + value);
        const QColor text = KitPalette::textTone(color, KitPalette::tint(kResolutionAmber, 0.10));
        button->setStyleSheet(
            u"QPushButton { color: %1; border: 1px solid %2; border-radius: 8px; padding: 6px; "
            u"background: transparent; } QPushButton:disabled { color: %3; }"_s.arg(
                text.name(), KitPalette::tint(color, 0.5).name(QColor::HexArgb),
                KitPalette::tint(text, 0.5).name(QColor::HexArgb)));
        // The voting flag is part of the render key, so the buttons are rebuilt disabled when a
        // ballot starts and enabled again when it ends.
        button->setEnabled(!_controller->state().resolutionVoting);
        // Value and label are copied into the handler, since the loop's references are gone by the
        // time of a click.
        connect(button, &QPushButton::clicked, this,
                [this, value = value, label = label] { spawn(_vote(value, label)); });
        // Two buttons to a row: the fourth, at 3, lands in row 1, column 1.
        grid->addWidget(button, at / 2, at % 2);
        ++at;
    }
    col->addLayout(grid);
    return box;
}

// The strings are taken by value because the coroutine outlives the click handler that starts it.
QCoro::Task<> LiveVoteBanners::_vote(QString value, QString label)
{
    QPointer<LiveVoteBanners> self(this);
    // Copied before the wait: the controller may hold another resolution, or none, when the answer
    // arrives, and the signal has to name the one that was voted on.
    const std::optional<ResolutionDetails> resolution = _controller->state().resolution;
    const bool voted = co_await _controller->voteOnResolution(value, label);
    // The strip may have been destroyed during the wait, so self is checked before the signal is
    // sent.
    if (!voted && self && resolution)
        Q_EMIT resolutionFormWanted(resolution->id, resolution->subject);
}

} // namespace quorvel
