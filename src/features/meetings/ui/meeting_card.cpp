/*
 * Builds one card from a meeting and works out, from the same meeting, how tall that card must be.
 * The constructor stacks fixed-height lines in a column beside the date badge, while heightFor
 * adds up the same lines under the same conditions without making a widget, so a line added,
 * dropped or resized in one has to change in the other. The static predicates decide which buttons
 * a card gets and can be asked before a card exists. Later width changes go through _applyWidth,
 * which reshapes the buttons in place, and taps leave through the callbacks in _actions with the
 * card's own copy of the meeting.
 */
#include "features/meetings/ui/meeting_card.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "domain/meeting_dates.h"
#include "domain/meetings_filters.h"
#include "features/meetings/ui/pack_download_menu.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Line heights of the card; heightFor adds them up exactly as the layout stacks them.
constexpr int kTitleLine = 26;
// Taller than an info line, so heightFor adds the banner by itself and infoLineCount leaves it
// out.
constexpr int kBannerLine = 26;
constexpr int kInfoLine = 20;
constexpr int kPillLine = 24;
constexpr int kActionsLine = 54;
constexpr int kHintLine = 20;
constexpr int kLineSpacing = Space::sm;
constexpr int kBadgeWidth = 52;
constexpr int kMeetingCardBadgeHeight = 58;
// The two least widths hold in wide mode; _applyWidth takes them away in narrow mode.
constexpr int kReviewMinWidth = 150;
constexpr int kLiveMinWidth = 140;

const QColor kViewOnlyTone = QColor::fromRgba(KitPalette::kAmber);

// A meeting with no session or just one gets no sessions line. Both the height sum and the
// constructor ask here, so they agree on when the line exists.
int sessionsLineCount(const MeetingInvitation& m)
{
    return m.sessions.size() > 1 ? 1 : 0;
}

// The muted info lines (date, company, committee, type, sessions) a meeting shows.
int infoLineCount(const MeetingInvitation& m, bool hasCompanyLabel)
{
    // The leading 1 is the date line, which is there even without a date. With a company label, a
    // committee, no type and three sessions the count is 1 + 1 + 1 + 0 + 1 = 4. Each condition has
    // to match the one that guards the same line in the constructor.
    return 1 + (hasCompanyLabel ? 1 : 0) + (m.committeeName.isEmpty() ? 0 : 1) +
           (m.meetingType.isEmpty() ? 0 : 1) + sessionsLineCount(m);
}

QWidget* fixedLine(QWidget* line, int height)
{
    // Pins the line whatever its contents would ask for; otherwise a larger font or pill would
    // make the column differ from the sum in heightFor.
    line->setFixedHeight(height);
    return line;
}

// The day over the month of the first session, or a no-date sign.
QWidget* dateBadge(const MeetingInvitation& m, QWidget* parent)
{
    auto* badge = new QWidget(parent);
    badge->setObjectName(u"dateBadge"_s);
    badge->setFixedSize(kBadgeWidth, kMeetingCardBadgeHeight);
    badge->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background and the rounded corners off the badge's
    // child widgets. HexArgb writes the alpha of the tint too, which the default form of name()
    // would drop.
    badge->setStyleSheet(u"#dateBadge { background: %1; border-radius: 12px; }"_s.arg(
        KitPalette::tint(KitPalette::current().primary, 0.10).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(badge);
    column->setContentsMargins(0, Space::sm, 0, Space::sm);
    column->setSpacing(0);
    const QDateTime start = m.firstStart();
    const auto primary = [] { return KitPalette::current().primary; };
    // Without a valid start there is no day or month to print, so the icon fills the badge, whose
    // size stays the same.
    if (!start.isValid()) {
        column->addWidget(new AppIconView(AppIcon::eventNote, IconSize::large, primary, badge), 0,
                          Qt::AlignCenter);
        return badge;
    }
    auto* day = new KitText(meeting_dates::dayOfMonth(start), TextStyle::titleLargeBold, primary, badge);
    day->setAlignment(Qt::AlignHCenter);
    day->setMaxLines(1);
    auto* month = new KitText(meeting_dates::monthShort(start), TextStyle::captionSemibold, primary, badge);
    month->setAlignment(Qt::AlignHCenter);
    month->setMaxLines(1);
    column->addWidget(day);
    column->addWidget(month);
    return badge;
}

AppInfoRow* infoLine(AppIcon::Glyph icon, const QString& text, QWidget* parent)
{
    auto* row = new AppInfoRow(icon, text, std::nullopt, false, parent);
    // A long name must not wrap, as the row has room for a single line of text.
    row->label()->setMaxLines(1);
    row->setFixedHeight(kInfoLine);
    return row;
}

} // namespace

bool MeetingCard::isOrganiser(const MeetingInvitation& m)
{
    // Case does not matter, so "Organizer" and "ORGANIZER" both match; the spelling with "z" is
    // the one compared.
    return m.participantRole.toLower() == "organizer"_L1;
}

bool MeetingCard::showsLive(const MeetingInvitation& m)
{
    if (m.isAccessOnly() || !m.isPublished)
        return false;
    // When this gives false the constructor leaves _live null, so users of liveButton() have to
    // allow for that.
    return !isTerminalSessionWord(m.firstSessionWord());
}

bool MeetingCard::showsPackMenu(const MeetingInvitation& m)
{
    // One of the four is enough: a meeting that was never published still gets the menu once it is
    // terminal.
    return m.isPublished || m.isReviewed || m.isLive || meetingIsTerminal(m);
}

int MeetingCard::heightFor(const MeetingInvitation& m, bool hasCompanyLabel, bool hasExternalLabel)
{
    int lines = 0;
    int height = 0;
    // Counts the lines along with their heights, because the gaps depend on how many lines there
    // are. A company label, a committee, three sessions and an answer, with no banner or type,
    // give 26 + 4 * 20 + 24 + 54 + 20 = 204 over 8 lines, and so 7 gaps of kLineSpacing on top.
    const auto add = [&](int lineHeight) {
        height += lineHeight;
        ++lines;
    };
    add(kTitleLine);
    if (hasExternalLabel)
        add(kBannerLine);
    for (int i = 0; i < infoLineCount(m, hasCompanyLabel); ++i)
        add(kInfoLine);
    if (!m.participantResponseStatusLabel.isEmpty())
        add(kPillLine);
    add(kActionsLine);
    add(kHintLine);
    height += kLineSpacing * (lines - 1);
    // Keeps the badge from being cut off. The smallest card already has 26 + 20 + 54 + 20 = 120 of
    // lines, so this floor of 58 matters only if the line heights shrink a lot.
    const int content = std::max(height, kMeetingCardBadgeHeight);
    return content + AppListCard::kInsets.top() + AppListCard::kInsets.bottom() + AppListCard::kMargin.top() +
           AppListCard::kMargin.bottom();
}

// The tap handler goes to the base class before this class's members are initialised, so it must
// not run until construction is over.
MeetingCard::MeetingCard(ProviderScope& scope, MeetingInvitation meeting, QString companyLabel,
                         QString externalCompanyLabel, MeetingCardActions actions, bool wide, QWidget* parent)
    : AppListCard(
          new QWidget, [this] { _open(); }, kInsets, kMargin, parent)
    , _meeting(std::move(meeting))
    , _actions(std::move(actions))
    , _wide(wide)
{
    setObjectName(u"meetingCard_"_s + _meeting.meetingId);
    // Reads the member, since the parameter of the constructor has been moved from by now.
    const MeetingInvitation& m = _meeting;
    const bool organiser = isOrganiser(m);
    const bool viewOnly = m.isAccessOnly();

    QWidget* content = child();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    row->addWidget(dateBadge(m, content), 0, Qt::AlignTop);
    _column = new QWidget(content);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLineSpacing);
    row->addWidget(_column, 1);

    // 1. Title, role, status.
    auto* titleLine = new QWidget(_column);
    auto* titleRow = new QHBoxLayout(titleLine);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto* title = new AppCardTitle(m.meetingTitle, 1, titleLine);
    title->setObjectName(u"meetingTitle"_s);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    // View-only wins over organiser, so at most one role pill is made; everyone else has none and
    // _rolePill stays null.
    if (viewOnly)
        _rolePill = new AppPill(L10n::t(u"View only"_s), kViewOnlyTone, AppPill::kAfterElement, titleLine);
    else if (organiser)
        _rolePill = new AppPill(L10n::t(u"Organiser"_s), KitPalette::current().primary,
                                AppPill::kAfterElement, titleLine);
    if (_rolePill)
        titleRow->addWidget(_rolePill, 0, Qt::AlignVCenter);
    _statusPill = new AppPill(meetingStatusLabel(m.status()), meetingStatusColor(m.status()),
                              AppPill::kAfterElement, titleLine);
    titleRow->addWidget(_statusPill, 0, Qt::AlignVCenter);
    column->addWidget(fixedLine(titleLine, kTitleLine));

    // 2. Where a meeting of another company comes from.
    if (!externalCompanyLabel.isEmpty()) {
        const QString from = L10n::f(u"From {0}"_s, {externalCompanyLabel});
        auto* banner =
            new AppInfoRow(AppIcon::business, from, QColor::fromRgba(KitPalette::kPurple), true, _column);
        banner->label()->setMaxLines(1);
        _lines.append(from);
        column->addWidget(fixedLine(banner, kBannerLine));
    }

    // 3-7. When, company, committee, type, sessions.
    const QDateTime start = m.firstStart();
    // A missing start changes the text but keeps the line, which is why infoLineCount counts it
    // without a condition.
    const QString when =
        start.isValid() ? meeting_dates::cardDate(start) : L10n::t(u"No scheduled session"_s);
    // Records the text and adds the row in one step, so lineTexts() follows the order on screen.
    const auto addInfo = [&](AppIcon::Glyph icon, const QString& text) {
        _lines.append(text);
        column->addWidget(infoLine(icon, text, _column));
    };
    addInfo(AppIcon::schedule, when);
    if (!companyLabel.isEmpty())
        addInfo(AppIcon::business, companyLabel);
    if (!m.committeeName.isEmpty())
        addInfo(AppIcon::group, m.committeeName);
    if (!m.meetingType.isEmpty())
        addInfo(AppIcon::eventNote, m.meetingType);
    // Shown from two sessions up, so the wording needs no singular.
    if (sessionsLineCount(m) > 0)
        addInfo(AppIcon::calendar, L10n::f(u"{0} sessions"_s, {int(m.sessions.size())}));

    // 8. The user's answer as the server words it.
    if (!m.participantResponseStatusLabel.isEmpty()) {
        auto* answerLine = new QWidget(_column);
        auto* answerRow = new QHBoxLayout(answerLine);
        answerRow->setContentsMargins(0, 0, 0, 0);
        auto* answer =
            new AppPill(m.participantResponseStatusLabel, KitPalette::current().primary, {}, answerLine);
        answer->setObjectName(u"answerPill"_s);
        // The leading alignment and the stretch after it keep the pill at its own width instead of
        // filling the line.
        answerRow->addWidget(answer, 0, Qt::AlignLeading | Qt::AlignVCenter);
        answerRow->addStretch(1);
        _lines.append(m.participantResponseStatusLabel);
        column->addWidget(fixedLine(answerLine, kPillLine));
    }

    // 9. Quick actions; none is ever disabled.
    auto* actionsLine = new QWidget(_column);
    auto* actionsRow = new QHBoxLayout(actionsLine);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(Space::md);
    _review = KitButton::outlined(L10n::t(u"Review"_s), actionsLine);
    _review->setObjectName(u"reviewButton"_s);
    _review->setIcon(AppIcon::icon(AppIcon::book, [] { return KitPalette::current().primary; }));
    connect(_review, &QPushButton::clicked, this, &MeetingCard::_reviewTapped);
    actionsRow->addWidget(_review);
    if (showsLive(m)) {
        // An organiser reads "Start" even when the meeting is already live; for the others the
        // live flag chooses between "Join live" and "Join". The flag affects the wording here, not
        // whether the button appears.
        const QString label = organiser  ? L10n::t(u"Start"_s)
                              : m.isLive ? L10n::t(u"Join live"_s)
                                         : L10n::t(u"Join"_s);
        _live = KitButton::filled(label, actionsLine, organiser ? AppIcon::play : AppIcon::broadcast);
        _live->setObjectName(u"liveButton"_s);
        const QColor fill = organiser ? KitPalette::current().primary : QColor::fromRgba(KitPalette::kRed);
        _live->setStyleSheet(u"QPushButton { background-color: %1; color: %2; }"_s.arg(
            fill.name(), KitPalette::current().onPrimary.name()));
        connect(_live, &QPushButton::clicked, this, &MeetingCard::_liveTapped);
        actionsRow->addWidget(_live);
    }
    if (showsPackMenu(m)) {
        // The scope is used just for this menu and is not kept by the card.
        _packMenu = new PackDownloadMenu(scope, m.meetingId, m.meetingTitle, actionsLine);
        actionsRow->addWidget(_packMenu);
    }
    // Has to stay the last item of the row: _applyWidth finds it by position, at count() - 1. A
    // button added after it would have its own stretch overwritten there.
    actionsRow->addStretch(0);
    column->addWidget(fixedLine(actionsLine, kActionsLine));

    // 10. What a tap on the card does.
    _hint =
        organiser || viewOnly ? L10n::t(u"Open meeting details"_s) : L10n::t(u"Details, RSVP & delegate"_s);
    auto* hintLine = new QWidget(_column);
    auto* hintRow = new QHBoxLayout(hintLine);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(Space::xs);
    hintRow->addStretch(1);
    const auto primary = [] { return KitPalette::current().primary; };
    auto* hintText = new KitText(_hint, TextStyle::captionSemibold, primary, hintLine);
    hintText->setMaxLines(1);
    hintRow->addWidget(hintText, 0, Qt::AlignVCenter);
    hintRow->addWidget(new AppIconView(AppIcon::chevronForward, IconSize::small, primary, hintLine), 0,
                       Qt::AlignVCenter);
    column->addWidget(fixedLine(hintLine, kHintLine));
    // Takes up any spare height, so the lines stay together at the top.
    column->addStretch(1);

    // The two flags come from the very strings that decided above whether the company line and the
    // banner were added. Passing anything else would cut off the hint or leave a gap.
    setFixedHeight(heightFor(m, !companyLabel.isEmpty(), !externalCompanyLabel.isEmpty()));
    // Called directly because setWide returns early when the mode is unchanged, and _wide already
    // holds the initial mode.
    _applyWidth();
}

void MeetingCard::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    _applyWidth();
}

void MeetingCard::_applyWidth()
{
    // Reaches the actions row through the review button, which every card has. The cast relies on
    // that button's parent being laid out by a QHBoxLayout, as the constructor sets it up.
    auto* row = static_cast<QHBoxLayout*>(_review->parentWidget()->layout());
    const auto place = [&](QPushButton* button, int minimum) {
        if (!button)
            return;
        // In wide mode a button keeps its natural width, but review gets at least 150 and live at
        // least 140. In narrow mode the minimum of 0 leaves the limit to the button's own size
        // hint, and equal stretch factors share out the spare width.
        button->setMinimumWidth(_wide ? minimum : 0);
        button->setSizePolicy(_wide ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setStretchFactor(button, _wide ? 0 : 1);
    };
    place(_review, kReviewMinWidth);
    place(_live, kLiveMinWidth);
    // The trailing stretch takes the rest of a wide row.
    row->setStretch(row->count() - 1, _wide ? 1 : 0);
}

QStringList MeetingCard::lineTexts() const
{
    return _lines;
}

QString MeetingCard::hint() const
{
    return _hint;
}

void MeetingCard::_open()
{
    // A callback left empty makes the tap do nothing; calling an empty std::function would throw.
    // The callback receives a reference into this card, so the card has to outlive the call, which
    // is why the list drops cards with deleteLater().
    if (_actions.open)
        _actions.open(_meeting);
}

void MeetingCard::_reviewTapped()
{
    if (_actions.review)
        _actions.review(_meeting);
}

void MeetingCard::_liveTapped()
{
    if (_actions.live)
        _actions.live(_meeting);
}

} // namespace quorvel
