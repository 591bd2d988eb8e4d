/*
 * Shows one live vote as a page: the ballot, the running tally and the outcome. Changes of the
 * feed and of the resolution settings run _render, which asks mode() which of five layouts applies
 * and replaces the content when a key of the shown values has changed. cast and closeVote mark the
 * page busy, call the repository, have the owner refresh, and render again, so the result arrives
 * through the feed. Every way out goes through _done or the destructor, which between them send
 * finished exactly once; _leaveStack then closes the page, at once or when it is next on top.
 */
#include "features/live_workspace/ui/live_vote_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "features/live/live_providers.h"
#include "features/live/live_repository.h"
#include "features/live_workspace/live_vote_feed.h"
#include "session/settings_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kVoteBarHeight = 12;
constexpr int kVoteOptionHeight = 64;
constexpr int kVoteOptionGap = 10;
constexpr int kVoteStatusIcon = 28;

// The tally's bar: segments in proportion to the counts on a neutral track.
class LiveVoteTallyBar : public QWidget {
public:
    // The parts are drawn in the order given, from the leading edge on.
    LiveVoteTallyBar(QList<std::pair<int, QColor>> parts, QWidget* parent)
        : QWidget(parent)
        , _parts(std::move(parts))
    {
        setFixedHeight(kVoteBarHeight);
        setObjectName(u"liveVoteBar"_s);
    }

protected:
    // In a bar 200 wide, counts of 3, 1 and 0 give segments of 150 and 50, and the third is
    // skipped. From right to left the first segment starts at 200 - 0 - 150 = 50 and the second at
    // 200 - 150 - 50 = 0, so the order is mirrored along with the layout.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QPainterPath clip;
        clip.addRoundedRect(r, r.height() / 2, r.height() / 2);
        // Clipping rounds the two ends of the bar as a whole; the segments themselves stay plain
        // rectangles and meet without gaps.
        p.setClipPath(clip);
        p.fillRect(r, KitPalette::tint(KitPalette::current().muted, 0.2));
        int total = 0;
        for (const auto& [count, color] : _parts)
            total += count;
        // Before the first ballot only the neutral track shows, and the division by the total
        // below is never reached with zero.
        if (total <= 0)
            return;
        double x = 0;
        for (const auto& [count, color] : _parts) {
            if (count <= 0)
                continue;
            const double w = r.width() * count / total;
            const double start = layoutDirection() == Qt::RightToLeft ? r.width() - x - w : x;
            p.fillRect(QRectF(start, 0, w, r.height()), color);
            x += w;
        }
    }

private:
    QList<std::pair<int, QColor>> _parts;
};

// The form in which vote values are compared: " Approve " and "approve" are the same choice. The
// server still receives the value as the option tile holds it.
QString liveVoteValueKey(const QString& value)
{
    return value.trimmed().toLower();
}

} // namespace

// --- the option tile ----------------------------------------------------------------------------------

VoteOptionButton::VoteOptionButton(const QString& label, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , _color(color)
{
    setObjectName(u"liveVoteOption"_s);
    setText(label);
    // The tile can be reached with Tab as well as by a click; paintEvent draws its own ring to
    // show the focus.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The label is painted by hand in paintEvent, so it is also given as the accessible name.
    setAccessibleName(label);
    setMinimumHeight(kVoteOptionHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A vertical policy of Fixed takes the height from this hint, so tiles stay 64 high, while the
// width grows from 120 to share the row.
QSize VoteOptionButton::sizeHint() const
{
    return {120, kVoteOptionHeight};
}

void VoteOptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so fill, outline, ring and text of a disabled tile all fade
    // together.
    if (!isEnabled())
        p.setOpacity(0.5);
    // The inset is half the width of the 1.5 pen. A pen is centred on its path, so without it the
    // outer half of the outline would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setBrush(KitPalette::tint(_color, 0.12));
    p.setPen(QPen(KitPalette::tint(_color, 0.55), 1.5));
    p.drawRoundedRect(r, kRadius, kRadius);
    if (hasFocus()) {
        p.setPen(QPen(KitPalette::current().primary, 2));
        p.setBrush(Qt::NoBrush);
        // The ring lies 2 inside the outline, and its radius shrinks by the same 2 to keep the
        // corners parallel.
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
    QFont f = font();
    f.setPixelSize(17);
    f.setWeight(QFont::Black);
    p.setFont(f);
    p.setPen(KitPalette::textTone(_color, KitPalette::tint(_color, 0.12)));
    p.drawText(r, Qt::AlignCenter, text());
}

// --- the page -----------------------------------------------------------------------------------------

LiveVoteScreen::LiveVoteScreen(ProviderScope& scope, QString meetingId, LiveVoteFeed* vote, bool canManage,
                               std::function<QCoro::Task<>(bool join)> onRefresh, QString subject,
                               QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _meetingId(std::move(meetingId))
    , _feed(vote)
    , _canManage(canManage)
    , _onRefresh(std::move(onRefresh))
    , _subject(std::move(subject))
    , _repository(scope.read(liveRepositoryProvider))
{
    setObjectName(u"liveVoteScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    // A click on an empty part of the page gives it the keyboard, so that Escape reaches
    // keyPressEvent; it is not a stop for Tab.
    setFocusPolicy(Qt::ClickFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(u"liveVoteAppBar"_s);
    auto* barRow = new QHBoxLayout(bar);
    _back = new QToolButton(bar);
    _back->setObjectName(u"liveVoteBack"_s);
    _back->setAutoRaise(true);
    _back->setIcon(AppIcon::icon(AppGlyph::arrowBack, &KitPalette::currentTitle));
    _back->setAccessibleName(L10n::t(u"Back"_s));
    _back->setToolTip(L10n::t(u"Back"_s));
    connect(_back, &QToolButton::clicked, this, &LiveVoteScreen::handleBack);
    barRow->addWidget(_back);
    _title = new KitText({}, {.pixelSize = 18, .weight = QFont::DemiBold}, &KitPalette::currentTitle, bar);
    _title->setObjectName(u"appBarTitle"_s);
    _title->setHeading(true);
    _title->setMaxLines(1);
    barRow->addWidget(_title, 1);
    root->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(u"liveVoteScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* columnHost = new QWidget;
    _column = new QVBoxLayout(columnHost);
    _column->setContentsMargins(16, 16, 16, 28);
    // _render inserts the content above this stretch, which keeps short content at the top of the
    // page.
    _column->addStretch();
    scroll->setWidget(new ContentWidthLimiter(columnHost, kMaxWidth));
    root->addWidget(scroll, 1);
    _messages = new BottomMessageHost(this);

    if (_feed) {
        connect(_feed, &LiveVoteFeed::changed, this, &LiveVoteScreen::_render);
        // The workspace went away: so does its vote page.
        connect(_feed, &QObject::destroyed, this, [this] { _done(std::nullopt); });
    }
    // While the settings load, or when they have no value, the defaults of ResolutionSettings
    // apply. The page is then drawn without waiting and again when real settings come in.
    _scope.watch(this, resolutionSettingsProvider, [this](const AsyncValue<ResolutionSettings>& settings) {
        const ResolutionSettings* value = settings.isLoading() ? nullptr : settings.valueOrNull();
        _settings = value ? *value : ResolutionSettings{};
        _render();
    });
    _render();
}

// A page destroyed without having gone through _done still answers with an empty id, so whoever
// waits for finished is not left waiting. The flag keeps a page that has already answered silent.
LiveVoteScreen::~LiveVoteScreen()
{
    if (!_finished) {
        _finished = true;
        Q_EMIT finished(QString());
    }
}

// Without a vote the mode falls back to result, which locks nothing. _voted covers the time
// between an accepted ballot and the feed's own record of it; without it the options would come
// back for a moment and invite a second ballot.
VotePageMode LiveVoteScreen::mode() const
{
    if (!_feed || !_feed->vote())
        return VotePageMode::result;
    const LiveVote& vote = *_feed->vote();
    return votePageModeFor(vote, _canManage, vote.hasVoted || _voted);
}

// Holds a member on the page while a ballot is still owed or the vote is being waited for.
// Managers can leave at any time, and a feed that is reconnecting releases everyone, since nobody
// should be stuck on a page that gets no news.
bool LiveVoteScreen::locked() const
{
    if (_canManage || !_feed || !_feed->vote() || _feed->reconnecting())
        return false;
    const VotePageMode m = mode();
    return m == VotePageMode::cast || m == VotePageMode::waiting;
}

// Serves the back button and the keys alike. A locked page answers with the reason instead of
// closing; otherwise it leaves with an empty id, which tells the listener that no result was
// acknowledged.
void LiveVoteScreen::handleBack()
{
    if (locked()) {
        _snack(mode() == VotePageMode::waiting ? L10n::t(u"Please wait until the vote ends."_s)
                                               : L10n::t(u"Please cast your vote to continue."_s));
        return;
    }
    _done(std::nullopt);
}

void LiveVoteScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBack();
        // Accepted even when the page is locked, so that the key does not travel on to a parent
        // widget that might act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A Yes/No vote uses the same stored values as an Approve/Reject one, so "Approve" reads "Yes"
// when yesNo is set and "Approve" otherwise. Unknown values are shown as they are.
QString LiveVoteScreen::displayForValue(const QString& value, bool yesNo)
{
    const QString key = liveVoteValueKey(value);
    if (key == u"approve"_s)
        return yesNo ? L10n::t(u"Yes"_s) : L10n::t(u"Approve"_s);
    if (key == u"reject"_s)
        return yesNo ? L10n::t(u"No"_s) : L10n::t(u"Reject"_s);
    if (key == u"abstain"_s)
        return L10n::t(u"Abstain"_s);
    return value;
}

// Abstentions and values that are not known share the neutral colour.
QColor LiveVoteScreen::colorForValue(const QString& value)
{
    const QString key = liveVoteValueKey(value);
    if (key == u"approve"_s)
        return live_vote_colors::approve;
    if (key == u"reject"_s)
        return live_vote_colors::reject;
    return live_vote_colors::other;
}

// An empty or unknown mode reads as a simple majority, so this label alone does not prove that the
// vote named one.
QString LiveVoteScreen::passRuleLabel(const QString& voteMode)
{
    const QString key = voteMode.trimmed().toLower();
    if (key == u"supermajority"_s)
        return L10n::t(u"Two-thirds majority"_s);
    if (key == u"unanimous"_s)
        return L10n::t(u"Unanimous"_s);
    return L10n::t(u"Simple majority"_s);
}

// Runs after every change of feed, settings or own state, and must be cheap and harmless when
// nothing visible has changed.
void LiveVoteScreen::_render()
{
    // A finished page can live on for a while beneath another one; its content no longer follows
    // the feed.
    if (_finished)
        return;
    // A feed that no longer has a vote leaves nothing to show, so the page closes itself.
    if (!_feed || !_feed->vote()) {
        _done(std::nullopt);
        return;
    }
    const LiveVote vote = *_feed->vote();
    const VotePageMode m = mode();
    // Set before the key is compared: the lock also depends on whether the feed is reconnecting,
    // which is not in the key, so a return below must not skip this line.
    _back->setVisible(!locked());
    // Snapshots that change nothing shown leave the page (and a note being typed) alone.
    const QString key = QStringList{vote.id,
                                    vote.status,
                                    vote.voteType,
                                    vote.voteMode,
                                    QString::number(vote.eligibleVoters),
                                    QString::number(vote.yesCount),
                                    QString::number(vote.noCount),
                                    QString::number(vote.abstainCount),
                                    vote.resultSummary,
                                    vote.isAnonymous ? u"a"_s : u"-"_s,
                                    vote.myVoteValue,
                                    _myValue,
                                    QString::number(int(m)),
                                    _busy ? u"b"_s : u"-"_s,
                                    _noteOpen ? u"n"_s : u"-"_s,
                                    _noteError,
                                    QString::number(_settings.hideIndividualVotesFromVoters) +
                                        QString::number(_settings.enableAbstainVoteOption) +
                                        QString::number(_settings.requireVoteNoteOnYes) +
                                        QString::number(_settings.requireVoteNoteOnNo) +
                                        QString::number(_settings.showLegalStatementOnVotingScreen),
                                    L10n::arabic() ? u"ar"_s : u"en"_s}
                            .join(u'|');
    // The first call builds in any case. Anything new that the page shows has to be added to the
    // key, or it will not be redrawn. The note's text is left out on purpose: with it, each
    // rebuild after typing would replace the editor.
    if (_content && key == _renderKey)
        return;
    _renderKey = key;
    _title->setText(vote.isClosed() ? L10n::t(u"Vote result"_s) : L10n::t(u"Live vote"_s));
    if (_content) {
        _column->removeWidget(_content);
        // The rebuild can come from a button inside the old content, for example the one that
        // opens the note, so deletion waits until that click has been handled.
        _content->deleteLater();
    }
    _content = new QWidget;
    _content->setObjectName(u"liveVoteContent"_s);
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(_header(vote));
    // The setting hides the split between the choices from ordinary voters while the vote runs.
    // Managers see it regardless, and the manage and result layouts below pass true instead of
    // this value.
    const bool breakdown = _canManage || !_settings.hideIndividualVotesFromVoters;
    switch (m) {
    case VotePageMode::cast: {
        if (_settings.showLegalStatementOnVotingScreen) {
            auto* legal = _statusBanner(
                live_vote_colors::accent, AppGlyph::gavel, QString(),
                L10n::t(
                    u"By casting this vote you confirm that your decision is final and will be officially recorded."_s));
            legal->setObjectName(u"liveVoteLegal"_s);
            col->addWidget(legal);
        }
        col->addWidget(new KitText(L10n::t(u"How do you vote?"_s), {.pixelSize = 16, .weight = QFont::Bold},
                                   &KitPalette::currentTitle, _content));
        col->addWidget(_options(vote));
        col->addWidget(_noteField());
        col->addWidget(_tallyCard(vote, breakdown));
        // A manager who may also vote gets the ballot and the close button on the same page.
        if (_canManage)
            col->addWidget(_closeButton());
        break;
    }
    case VotePageMode::voted: {
        // The value recorded in the feed wins; the one remembered from cast fills in until it
        // arrives. Both can be empty when only the fact of having voted is known. The banner then
        // takes the approve colour and leaves out the "You voted" line.
        const QString mine = vote.myVoteValue.isEmpty() ? _myValue : vote.myVoteValue;
        const QColor tone = mine.isEmpty() ? live_vote_colors::approve : colorForValue(mine);
        col->addWidget(_statusBanner(
            tone, AppGlyph::checkCircle, L10n::t(u"Your vote is recorded"_s),
            mine.isEmpty() ? QString()
                           : L10n::f(u"You voted: {0}"_s, {displayForValue(mine, vote.isYesNo())})));
        col->addWidget(new KitText(L10n::t(u"Waiting for the other voters…"_s), {.pixelSize = 14},
                                   &KitPalette::mutedText, _content));
        col->addWidget(_tallyCard(vote, breakdown));
        if (_canManage)
            col->addWidget(_closeButton());
        break;
    }
    case VotePageMode::waiting:
        col->addWidget(_statusBanner(
            live_vote_colors::other, AppGlyph::schedule, L10n::t(u"A vote is in progress"_s),
            L10n::t(
                u"You're not an assigned voter for this motion. Please wait — you'll return automatically when it ends."_s)));
        col->addWidget(_tallyCard(vote, breakdown));
        break;
    case VotePageMode::manage:
        col->addWidget(_statusBanner(live_vote_colors::accent, AppGlyph::shieldCheck,
                                     L10n::t(u"You're running this vote"_s),
                                     L10n::t(u"Close and record the result when everyone has voted."_s)));
        col->addWidget(_tallyCard(vote, true));
        col->addWidget(_closeButton());
        break;
    case VotePageMode::result: {
        const QString summary = vote.resultSummary.trimmed();
        // The word "pending" is a placeholder and not an outcome, so it is hidden like a blank
        // summary.
        const bool showSummary = !summary.isEmpty() && summary.toLower() != u"pending"_s;
        // Whatever approved() does not confirm is presented as not approved.
        col->addWidget(vote.approved()
                           ? _statusBanner(live_vote_colors::approve, AppGlyph::shieldCheck,
                                           L10n::t(u"Approved"_s), showSummary ? summary : QString())
                           : _statusBanner(live_vote_colors::reject, AppGlyph::shieldBlocked,
                                           L10n::t(u"Not approved"_s), showSummary ? summary : QString()));
        col->addWidget(_tallyCard(vote, true));
        auto* done = KitButton::filled(L10n::t(u"Done"_s), _content, AppGlyph::check);
        done->setObjectName(u"liveVoteDone"_s);
        // Done is the one way out that hands over the vote's id, so the listener can tell an
        // acknowledged result from leaving with Back, which sends an empty string. The id is read
        // at the time of the click.
        connect(done, &QPushButton::clicked, this, [this] {
            if (_feed && _feed->vote())
                _done(_feed->vote()->id);
        });
        col->addWidget(done);
        break;
    }
    }
    // Index 0 is above the stretch added in the constructor.
    _column->insertWidget(0, _content);
}

// The card is created without a parent; adding it to the content's layout gives it one. The other
// methods that build a part of the page work the same way.
QWidget* LiveVoteScreen::_header(const LiveVote& vote)
{
    auto* card = new KitCard(u"liveVoteHeader"_s, nullptr);
    auto* col = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    const auto accent = [] { return KitPalette::textTone(live_vote_colors::accent); };
    top->addWidget(new AppIconView(AppGlyph::ballot, 18, accent, card));
    auto* label = new KitText(L10n::t(u"LIVE VOTE"_s),
                              {.pixelSize = 12, .weight = QFont::Bold, .letterSpacing = 1}, accent, card);
    top->addWidget(label, 1);
    if (vote.isAnonymous) {
        auto* chip = new QWidget(card);
        chip->setObjectName(u"liveVoteAnonymous"_s);
        auto* chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->addWidget(new AppIconView(AppGlyph::visibilityOff, 14, accent, chip));
        chipRow->addWidget(
            new KitText(L10n::t(u"Anonymous"_s), {.pixelSize = 12, .weight = QFont::DemiBold}, accent, chip));
        top->addWidget(chip);
    }
    col->addLayout(top);
    // A blank subject falls back to the word "Motion", so the heading is never empty.
    const QString motion = _subject.trimmed().isEmpty() ? L10n::t(u"Motion"_s) : _subject.trimmed();
    auto* subject =
        new KitText(motion, {.pixelSize = 18, .weight = QFont::Bold}, &KitPalette::currentTitle, card);
    subject->setObjectName(u"liveVoteSubject"_s);
    subject->setHeading(true);
    col->addWidget(subject);
    auto* rule = new KitText(passRuleLabel(vote.voteMode), {.pixelSize = 13}, &KitPalette::mutedText, card);
    rule->setObjectName(u"liveVotePassRule"_s);
    col->addWidget(rule);
    return card;
}

// An empty title or subtitle adds no label at all: the legal note has only its text, and an
// approved result without a summary only its title. Icon and title take their colour against the
// 10% tint of the same colour.
QWidget* LiveVoteScreen::_statusBanner(const QColor& color, AppGlyph glyph, const QString& title,
                                       const QString& subtitle)
{
    auto* box = new QWidget;
    box->setObjectName(u"liveVoteStatus"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        u"#liveVoteStatus { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            KitPalette::tint(color, 0.10).name(QColor::HexArgb),
            KitPalette::tint(color, 0.40).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    const auto tone = [color] { return KitPalette::textTone(color, KitPalette::tint(color, 0.10)); };
    row->addWidget(new AppIconView(glyph, kVoteStatusIcon, tone, box), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    if (!title.isEmpty()) {
        auto* head = new KitText(title, {.pixelSize = 16, .weight = QFont::Bold}, tone, box);
        head->setObjectName(u"liveVoteStatusTitle"_s);
        texts->addWidget(head);
    }
    if (!subtitle.isEmpty()) {
        auto* sub = new KitText(subtitle, {.pixelSize = 13}, &KitPalette::currentTitle, box);
        sub->setObjectName(u"liveVoteStatusSubtitle"_s);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    return box;
}

// The count of ballots is shown to everyone; showBreakdown adds the bar and the legend, which
// would reveal how the votes are split.
QWidget* LiveVoteScreen::_tallyCard(const LiveVote& vote, bool showBreakdown)
{
    auto* card = new KitCard(u"liveVoteTally"_s, nullptr);
    auto* col = new QVBoxLayout(card);
    const int cast = vote.yesCount + vote.noCount + vote.abstainCount;
    auto* top = new QHBoxLayout;
    top->addWidget(new AppIconView(AppGlyph::group, 18, &KitPalette::currentMuted, card));
    // Without a known number of voters the "of" part is dropped: 5 ballots read "5 of 8 voted"
    // with 8 eligible, and "5 voted" with none.
    auto* count =
        new KitText(vote.eligibleVoters >= 1 ? L10n::f(u"{0} of {1} voted"_s, {cast, vote.eligibleVoters})
                                             : L10n::f(u"{0} voted"_s, {cast}),
                    {.pixelSize = 14, .weight = QFont::DemiBold}, &KitPalette::currentTitle, card);
    count->setObjectName(u"liveVoteCount"_s);
    top->addWidget(count, 1);
    col->addLayout(top);
    if (!showBreakdown)
        return card;
    // The order and colours match the legend entries below, which is how a segment is told apart.
    col->addWidget(new LiveVoteTallyBar({{vote.yesCount, live_vote_colors::approve},
                                         {vote.noCount, live_vote_colors::reject},
                                         {vote.abstainCount, live_vote_colors::other}},
                                        card));
    auto* legend = new QHBoxLayout;
    legend->setSpacing(16);
    const auto entry = [card, legend](const QString& label, int n, const QColor& color) {
        auto* item = new QWidget(card);
        item->setObjectName(u"liveVoteLegend"_s);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* dot = new QWidget(item);
        dot->setFixedSize(10, 10);
        // A radius of half the side turns the 10 by 10 square into a dot.
        dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(color.name()));
        row->addWidget(dot);
        auto* text = new KitText(label + u"  "_s, {.pixelSize = 13}, &KitPalette::currentTitle, item);
        row->addWidget(text);
        auto* number = new KitText(QString::number(n), {.pixelSize = 13, .weight = QFont::Bold},
                                   &KitPalette::currentTitle, item);
        row->addWidget(number);
        // Label and number are separate widgets, so the pair is also named as one, such as "Yes
        // 3".
        item->setAccessibleName(label + u' ' + QString::number(n));
        legend->addWidget(item);
    };
    entry(vote.isYesNo() ? L10n::t(u"Yes"_s) : L10n::t(u"Approve"_s), vote.yesCount,
          live_vote_colors::approve);
    entry(vote.isYesNo() ? L10n::t(u"No"_s) : L10n::t(u"Reject"_s), vote.noCount, live_vote_colors::reject);
    // A Yes/No vote offers no abstention, so a zero there is left out. Abstentions that were
    // recorded all the same are still listed, so that the legend adds up to the count above.
    if (!(vote.isYesNo() && vote.abstainCount == 0))
        entry(L10n::t(u"Abstain"_s), vote.abstainCount, live_vote_colors::other);
    legend->addStretch();
    col->addLayout(legend);
    return card;
}

// Each option pairs the translated label with the value that is submitted. Yes and No are
// submitted as "Approve" and "Reject", so the tally and the colours need no case of their own for
// them.
QWidget* LiveVoteScreen::_options(const LiveVote& vote)
{
    auto* box = new QWidget;
    box->setObjectName(u"liveVoteOptions"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kVoteOptionGap);
    QList<std::pair<QString, QString>> options;
    if (vote.isYesNo()) {
        options = {{L10n::t(u"Yes"_s), u"Approve"_s}, {L10n::t(u"No"_s), u"Reject"_s}};
    } else {
        options = {{L10n::t(u"Approve"_s), u"Approve"_s}, {L10n::t(u"Reject"_s), u"Reject"_s}};
        // Abstaining depends on the setting and is offered only outside Yes/No votes.
        if (_settings.enableAbstainVoteOption)
            options.append({L10n::t(u"Abstain"_s), u"Abstain"_s});
    }
    for (const auto& [label, value] : options) {
        auto* option = new VoteOptionButton(label, colorForValue(value), box);
        // The label changes with the language, so the raw value is attached to the tile for
        // telling tiles apart.
        option->setProperty("voteValue", value);
        // _busy is in the render key, so the tiles are rebuilt disabled while a ballot or a close
        // request is on its way.
        option->setEnabled(!_busy);
        connect(option, &QAbstractButton::clicked, this, [this, value = value] { spawn(cast(value)); });
        row->addWidget(option, 1);
    }
    return box;
}

// The editor starts folded away behind a button while no choice can demand a note. If either Yes
// or No demands one, it is open from the start; whether a given ballot really needs the note is
// decided in cast.
QWidget* LiveVoteScreen::_noteField()
{
    const bool mayRequire = _settings.requireVoteNoteOnYes || _settings.requireVoteNoteOnNo;
    auto* box = new QWidget;
    box->setObjectName(u"liveVoteNoteBox"_s);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    if (!mayRequire && !_noteOpen) {
        auto* open = KitButton::text(L10n::t(u"Add a note (optional)"_s), box);
        open->setObjectName(u"liveVoteAddNote"_s);
        open->setIcon(AppIcon::icon(AppGlyph::stickyNote, [] { return KitPalette::current().primary; }));
        // Opening only sets the flag; _render sees the changed key and builds the editor in place
        // of this button.
        connect(open, &QPushButton::clicked, this, [this] {
            _noteOpen = true;
            _render();
        });
        col->addWidget(open, 0, Qt::AlignLeading);
        return box;
    }
    const QString label = mayRequire ? L10n::t(u"Note (required)"_s) : L10n::t(u"Note (optional)"_s);
    auto* caption =
        new KitText(label, {.pixelSize = 13, .weight = QFont::DemiBold}, &KitPalette::currentTitle, box);
    caption->setObjectName(u"liveVoteNoteLabel"_s);
    col->addWidget(caption);
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(u"liveVoteNote"_s);
    edit->setPlaceholderText(L10n::t(u"Reason for your vote…"_s));
    edit->setAccessibleName(label);
    // Each rebuild makes a new editor, so the text typed so far is put back from _note. This
    // happens before textChanged is connected, so restoring it does not count as typing and leaves
    // the error message in place.
    edit->setPlainText(_note);
    const int line = edit->fontMetrics().lineSpacing();
    // Between two and four lines of text plus 16 for the frame: with a line spacing of 18 that is
    // 52 to 88.
    edit->setMinimumHeight(line * 2 + 16);
    edit->setMaximumHeight(line * 4 + 16);
    col->addWidget(edit);
    KitText* error = nullptr;
    if (mayRequire && !_noteError.isEmpty()) {
        error = new KitText(
            _noteError, {.pixelSize = 12}, [] { return KitPalette::current().danger; }, box);
        error->setObjectName(u"liveVoteNoteError"_s);
        col->addWidget(error);
    }
    // Typing stores the text and takes back the error. The error label is hidden directly, because
    // a _render here would swap the editor under the cursor.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, error] {
        _note = edit->toPlainText();
        if (error && !_noteError.isEmpty()) {
            _noteError.clear();
            error->hide();
        }
    });
    return box;
}

// Disabled while busy, so a close request cannot be started during a ballot or a second time.
QWidget* LiveVoteScreen::_closeButton()
{
    // "&" would mark a shortcut letter: doubled, it shows as written.
    auto* button = new QPushButton(AppIcon::icon(AppGlyph::close, QColor(Qt::white)),
                                   L10n::t(u"Close & record result"_s).replace(u'&', u"&&"_s));
    button->setAccessibleName(L10n::t(u"Close & record result"_s));
    button->setObjectName(u"liveVoteClose"_s);
    button->setMinimumHeight(44);
    button->setStyleSheet(
        u"QPushButton { background: %1; color: white; border-radius: 10px; font-weight: bold; }"
        u"QPushButton:disabled { background: %2; }"_s.arg(
            live_vote_colors::reject.name(),
            KitPalette::tint(live_vote_colors::reject, 0.5).name(QColor::HexArgb)));
    button->setEnabled(!_busy);
    connect(button, &QPushButton::clicked, this, [this] { spawn(closeVote()); });
    return button;
}

// Submits one ballot. The value is taken by value, because the coroutine outlives the click that
// started it.
QCoro::Task<> LiveVoteScreen::cast(QString value)
{
    if (_busy || !_feed || !_feed->vote())
        co_return;
    // A copy, since the feed can replace its vote while the request runs and the ballot belongs to
    // the one on screen at the click.
    const LiveVote vote = *_feed->vote();
    const QString key = liveVoteValueKey(value);
    // The demand is tied to the choice: with only requireVoteNoteOnNo set, Reject with a blank
    // note stops here, while Approve goes through. An abstention never needs a note.
    const bool noteRequired = (key == u"approve"_s && _settings.requireVoteNoteOnYes) ||
                              (key == u"reject"_s && _settings.requireVoteNoteOnNo);
    if (noteRequired && _note.trimmed().isEmpty()) {
        _noteOpen = true;
        _noteError = L10n::t(u"A note is required to submit this vote."_s);
        _render();
        co_return;
    }
    QPointer<LiveVoteScreen> self(this);
    // Set and rendered before the first wait, so the tiles are disabled by the time control
    // returns to the event loop.
    _busy = true;
    _render();
    // The page can be destroyed while the request is under way. Everything needed after that is
    // held in the coroutine's own copies, and members are touched only after a check of self.
    const std::shared_ptr<LiveRepository> repository = _repository;
    const auto onRefresh = _onRefresh;
    const QString meetingId = _meetingId;
    const QString note = _note;
    QString failure;
    try {
        co_await repository->submitLiveVote(meetingId, vote.id, value, note);
        // Recorded only once the server has accepted the ballot, so a failed one leaves the
        // options open for another try.
        if (self) {
            _voted = true;
            _myValue = value;
        }
        // Runs even if the page is gone, since the workspace behind it needs the new state too. An
        // error from the refresh is reported like a failed ballot, but _voted is already set by
        // then.
        co_await onRefresh(false);
    } catch (...) {
        // A coroutine may not wait inside a catch block, so the error is kept as text and the
        // refresh that may follow is made after it.
        failure = userErrorMessage(std::current_exception());
    }
    if (!failure.isEmpty() && failure.contains(u"already"_s, Qt::CaseInsensitive)) {
        // Maybe a ballot that did count, maybe a vote that closed meanwhile: the server's record tells.
        co_await onRefresh(false);
        // If the refreshed vote shows that this member has voted, the ballot counted and the
        // message would only mislead. In every other case it is shown.
        if (self && !(_feed && _feed->vote() && _feed->vote()->hasVoted))
            _snack(failure);
    } else if (!failure.isEmpty() && self) {
        _snack(failure);
    }
    if (self) {
        _busy = false;
        _render();
    }
}

// Asks first, then closes the vote for everyone and has the owner fetch the result.
QCoro::Task<> LiveVoteScreen::closeVote()
{
    if (_busy || !_feed || !_feed->vote())
        co_return;
    // Taken before the dialog opens, so the vote that is closed is the one the question was about,
    // even if the feed has moved on by the answer.
    const QString voteId = _feed->vote()->id;
    QPointer<LiveVoteScreen> self(this);
    auto* dialog = new ChoiceDialog(
        L10n::t(u"Close vote"_s),
        L10n::t(u"Close this vote and record the result? No further ballots will be accepted."_s),
        {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"liveVoteCloseCancel"_s},
         {L10n::t(u"Close & record"_s).replace(u'&', u"&&"_s), true, ChoiceDialog::Look::destructive,
          u"liveVoteCloseConfirm"_s}},
        this);
    dialog->setObjectName(u"liveVoteCloseDialog"_s);
    const bool yes = co_await askChoice(this, dialog);
    // The page can disappear while the dialog is open, so a yes counts only as long as the page
    // still exists.
    if (!yes || !self)
        co_return;
    _busy = true;
    _render();
    const std::shared_ptr<LiveRepository> repository = _repository;
    const auto onRefresh = _onRefresh;
    const QString meetingId = _meetingId;
    try {
        co_await repository->closeLiveVote(meetingId, voteId);
        // Brings the closed vote into the feed, whose change then turns the page to its result.
        co_await onRefresh(false);
    } catch (...) {
        // Nothing is waited for here, so the message can be shown straight from the catch block.
        if (self)
            _snack(userErrorMessage(std::current_exception()));
    }
    if (self) {
        _busy = false;
        _render();
    }
}

// The first call wins: the feed's end, a click on Done and Back can come close together, but only
// one answer is sent. The flag is set before the signal, so a listener that causes another call
// finds the page already finished. No id is sent as an empty string.
void LiveVoteScreen::_done(const std::optional<QString>& voteId)
{
    if (_finished)
        return;
    _finished = true;
    Q_EMIT finished(voteId.value_or(QString()));
    _leaveStack();
}

// A navigator closes its top page. The page is closed there only while it is that page: under a page
// pushed over it, it waits until it is on top again, so that the page above is never the one closed;
// once its navigator has let it go (the workspace's pages being removed), nothing is closed at all.
void LiveVoteScreen::_leaveStack()
{
    // Cleared on entry and set again only if the page is still covered, so each attempt starts
    // anew.
    _leaveWhenShown = false;
    auto* stack = qobject_cast<QStackedWidget*>(parentWidget());
    PageNavigator* navigator = PageNavigator::of(this);
    // The navigator found must be the very stack that holds the page, and the stack must still
    // list it. Otherwise pop would close a page of some other stack.
    if (!stack || !navigator || dynamic_cast<QWidget*>(navigator) != stack || stack->indexOf(this) < 0)
        return;
    if (stack->currentWidget() != this) {
        _leaveWhenShown = true;
        return;
    }
    // Reached only while this page is the current one, which makes it the page that pop takes
    // away.
    navigator->pop();
}

// Completes a departure that _leaveStack had to put off because another page lay on top.
void LiveVoteScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Not from inside the navigator's own change of page.
    if (_leaveWhenShown)
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, since two shows in a row can queue two timers
            // and the first may have closed the page. The timer is bound to the page and is
            // dropped if the page is destroyed first.
            if (_leaveWhenShown)
                _leaveStack();
        });
}

// A blank text shows nothing, so callers can pass an error text on without checking it.
void LiveVoteScreen::_snack(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    _messages->showMessage(trimmed);
}

} // namespace quorvel
