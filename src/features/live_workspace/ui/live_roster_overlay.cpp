/*
 * Fills the live cockpit's participants sheet, its reaction and device sheets and the other-device
 * banner from the controller's state. LiveRosterOverlay::render() is the way in: it refreshes the
 * style, stops while the roster is closed, joins what the tab shows into a key and calls _fill()
 * only when that key differs from the last. _fill() discards the tab's widgets and builds new
 * ones, so no pointer to them may be kept across a render. Presses go back to the controller,
 * mostly as spawned coroutines, and the changed state comes back through render().
 */
#include "features/live_workspace/ui/live_roster_overlay.h"
#include "features/live_workspace/ui/live_list_drop.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/board_classification_color.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/sound_glyph_view.h"
#include "domain/participant_min.h"
#include "features/guest/ui/invite_sheet.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_invite_picker.h"
#include "session/settings_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A small round dot, filled or only outlined.
class RosterDot : public QWidget {
public:
    RosterDot(QColor color, QWidget* parent, bool hollow = false)
        : QWidget(parent)
        , _color(color)
        , _hollow(hollow)
    {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_hollow) {
            p.setPen(QPen(_color, 1.5));
            p.setBrush(Qt::NoBrush);
            // The 1.5 px pen straddles the outline, so the ellipse is drawn 1 px inside the 10 by
            // 10 box: the stroke's outer edge then lies 0.25 px from the border and is not
            // clipped.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(rect());
    }

private:
    QColor _color;
    bool _hollow;
};

// Only an empty name falls back to the e-mail; with both empty the title is empty too.
QString rosterTitleOf(const QString& name, const QString& email)
{
    return name.isEmpty() ? email : name;
}

// A list row made of a layout of widgets: as tall as what it holds (a push button sizes itself by its
// own text otherwise, and would squeeze the layout).
class RosterRowButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        // Takes the larger of the two hints in each direction: a button hint of 80 by 24 and a
        // layout of 200 by 48 give 200 by 48.
        return layout() ? QPushButton::sizeHint().expandedTo(layout()->sizeHint()) : QPushButton::sizeHint();
    }
    // The minimum equals the hint, so a surrounding layout cannot shrink the row below its texts.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The presence dot of a row: green when connected, else muted (only outlined when `hollow`).
RosterDot* rosterPresenceDot(bool connected, bool hollow, QWidget* parent)
{
    // The colour is fixed when the dot is made. The roster's key holds dark or light, so a theme
    // switch gives it new dots at the next render while it is open.
    auto* dot = new RosterDot(connected ? QColor::fromRgba(KitPalette::kGreen) : KitPalette::mutedText(),
                              parent, hollow && !connected);
    dot->setObjectName(connected ? u"liveRosterOnline"_s : u"liveRosterOffline"_s);
    KitAccessibility::setDecorative(dot);
    return dot;
}

// The person's name (else the e-mail) over the subtitle, added to `row`; answers the subtitle, if any.
QWidget* rosterPersonTexts(const LiveWorkspaceController& controller, const LiveParticipant& person,
                           bool showOffline, QHBoxLayout* row, QWidget* owner)
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new KitText(rosterTitleOf(person.name, person.email),
                             {.pixelSize = 15, .weight = QFont::DemiBold}, &KitPalette::currentTitle, owner);
    name->setMaxLines(1);
    texts->addWidget(name);
    // Null when the person has neither a role to show nor a board identity; the name then stands
    // alone.
    QWidget* subtitle = liveRosterSubtitle(controller, person, showOffline, owner);
    if (subtitle)
        texts->addWidget(subtitle);
    // The texts take all the spare width, which pushes icons added to `row` later to its far edge.
    row->addLayout(texts, 1);
    return subtitle;
}

// `filled` swaps the colours: the tone becomes the background and icon and text turn white. The
// tone is written into the style sheet as a fixed value, so a new tone needs a new button.
QPushButton* rosterButton(const QString& objectName, const QString& text, AppGlyph glyph, QColor tone,
                          bool filled, QWidget* parent)
{
    auto* b = new QPushButton(AppIcon::icon(glyph, filled ? QColor(Qt::white) : tone), text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    // The outlined style adds up to 38: 20 of content, 16 of padding and 2 of border. The filled
    // one has no border and comes to 36, so the fixed height keeps both alike.
    b->setFixedHeight(38);
    b->setStyleSheet(
        filled ? u"QPushButton { background: %1; color: white; border: none; border-radius: 18px; "
                 u"padding: 8px 14px; min-height: 20px; font-weight: 600; }"_s.arg(tone.name())
               : u"QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                 u"border-radius: 18px; padding: 8px 14px; min-height: 20px; font-weight: 600; }"_s.arg(
                     tone.name()));
    return b;
}

} // namespace

// Builds the header and an empty tab once; the people come from the render() at the end.
// `controller` is kept as a raw pointer and used without a check, so it must not be null and has
// to outlive the overlay.
LiveRosterOverlay::LiveRosterOverlay(ProviderScope& scope, LiveWorkspaceController* controller,
                                     QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _controller(controller)
{
    setObjectName(u"liveRosterOverlay"_s);
    // A QWidget subclass paints a style sheet background only with this attribute; without it the
    // dimming set in render() would not show.
    setAttribute(Qt::WA_StyledBackground);
    _sheet = new QWidget(this);
    _sheet->setObjectName(u"liveRosterSheet"_s);
    _sheet->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(_sheet);
    column->setContentsMargins(16, 12, 16, 12);
    auto* head = new QHBoxLayout;
    auto* icon = new AppIconView(AppGlyph::group, 22, &KitPalette::currentTitle, _sheet);
    KitAccessibility::setDecorative(icon);
    head->addWidget(icon);
    auto* title = new KitText(L10n::t(u"Participants"_s), {.pixelSize = 17, .weight = QFont::Bold},
                              &KitPalette::currentTitle, _sheet);
    title->setHeading(true);
    head->addWidget(title, 1);
    auto* close = new QToolButton(_sheet);
    close->setObjectName(u"liveRosterClose"_s);
    close->setIcon(AppIcon::icon(AppGlyph::close, &KitPalette::currentTitle));
    close->setToolTip(L10n::t(u"Close"_s));
    close->setAccessibleName(L10n::t(u"Close"_s));
    close->setAutoRaise(true);
    // Closing goes through the controller's state: this class never shows or hides itself.
    connect(close, &QToolButton::clicked, _controller, &LiveWorkspaceController::toggleRoster);
    head->addWidget(close);
    column->addLayout(head);
    _tab = new QWidget(_sheet);
    _tab->setObjectName(u"livePeopleTab"_s);
    // The layout installs itself on _tab. _fill() fetches it through layout() and casts it to
    // QVBoxLayout, so its type must stay the same.
    new QVBoxLayout(_tab);
    _tab->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tab, 1);
    // The reactions switch is not part of the key, so a change has to clear the key to force a
    // rebuild. A built key is never empty, so the comparison in render() then fails even if the
    // people are the same; with the roster closed, the rebuild waits until it opens.
    _scope.watch(this, mobileFeatureProvider(u"live.reactions"_s), [this](bool) {
        _key.clear();
        render();
    });
    render();
}

void LiveRosterOverlay::mousePressEvent(QMouseEvent* event)
{
    // Presses that the sheet's widgets ignore travel up to here, hence the geometry test. The
    // rosterOpen test matters because the call is a toggle: a second press arriving after the
    // close would open the roster again.
    if (!_sheet->geometry().contains(event->position().toPoint()) && _controller->state().rosterOpen)
        _controller->toggleRoster();
    // An accepted press is not passed on to the parent, so the cockpit under the dimmed layer does
    // not react to it.
    event->accept();
}

void LiveRosterOverlay::resizeEvent(QResizeEvent*)
{
    _place();
}

void LiveRosterOverlay::_place()
{
    // The share is cut down to whole pixels and the top is worked out from it, so the sheet always
    // meets the bottom edge: a height of 805 gives 579 for the sheet and 226 for its top.
    const int h = int(height() * kSheetShare);
    _sheet->setGeometry(0, height() - h, width(), h);
}

void LiveRosterOverlay::render()
{
    const LiveWorkspaceState& s = _controller->state();
    // The scrim is written with its alpha (HexArgb); the default colour name would drop it and
    // paint the layer opaque.
    const QString style =
        u"#liveRosterOverlay { background: %1; } #liveRosterSheet { background: %2; "
        u"border-top-left-radius: 16px; border-top-right-radius: 16px; }"_s.arg(
            KitPalette::scrim().name(QColor::HexArgb), KitPalette::theme().scheme.surface.name());
    // Setting a style sheet restyles the whole subtree, so it is done only on a change. It comes
    // before the closed test, so the colours follow the theme even while the roster is closed.
    if (styleSheet() != style)
        setStyleSheet(style);
    // The key is left alone here, so reopening with nothing changed shows the tab as it was built.
    if (!s.rosterOpen)
        return;
    // The tab is rebuilt only when what it shows changed.
    QStringList key{L10n::arabic() ? u"ar"_s : u"en"_s, AppTheme::isDark() ? u"d"_s : u"l"_s,
                    s.handRaised ? u"up"_s : u"down"_s,
                    s.snapshot && s.snapshot->canHost() ? u"host"_s : QString()};
    for (const LiveParticipant& p : _controller->joinedPeople()) {
        const auto identity = _controller->boardIdentityOf(p);
        // Whatever a tile draws has to be in its entry, or a change to it would leave an old tile
        // on screen. The flags go in as digits: connected, hand down and muted add "101", followed
        // by the number of the audio indicator. Someone starting to speak thus rebuilds the tab.
        key << p.sessionId + p.name + p.email + p.role + QString::number(p.connected) +
                   QString::number(p.isHandRaised) + QString::number(p.isMuted) +
                   QString::number(int(_controller->audioIndicatorFor(p))) +
                   (identity
                        ? identity->title() + identity->classification() + identity->primaryClassificationCode
                        : QString());
    }
    // The prefix marks an entry as invited, so the same person moving from invited to joined
    // changes the key.
    for (const ParticipantMin& p : _controller->pendingInvited())
        key << u"i:"_s + p.name + p.email;
    const QString joined = key.join(u'|');
    if (joined == _key)
        return;
    _key = joined;
    _fill();
}

void LiveRosterOverlay::_fill()
{
    // The list is rebuilt as people come and go: it keeps the place the user scrolled to.
    int scrolledTo = 0;
    // Read before the teardown below, which removes the old list. With no list yet, on the first
    // fill or after the empty note, the place stays 0.
    if (auto* before = _tab->findChild<KitScrollArea*>(u"liveRosterList"_s))
        scrolledTo = before->verticalScrollBar()->value();
    QLayout* column = _tab->layout();
    // takeAt() hands the item over to the caller, and an item does not own its widget, so the two
    // are released separately. Nested layouts are emptied one level deep, which matches the button
    // rows built below; a widget nested deeper in layouts would stay behind in the tab.
    while (QLayoutItem* item = column->takeAt(0)) {
        // Not deleted on the spot: a rebuild can follow from a press on one of these buttons,
        // whose click may still be being handled.
        if (QWidget* w = item->widget())
            dropLater(w);
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget())
                    dropLater(w);
                delete inner;
            }
        }
        delete item;
    }
    auto* box = static_cast<QVBoxLayout*>(column);
    const LiveWorkspaceState& s = _controller->state();
    const QColor accent = KitPalette::current().primary;
    // The invite buttons need a snapshot that grants hosting. The key carries the same condition,
    // so gaining or losing it rebuilds the tab.
    if (s.snapshot && s.snapshot->canHost()) {
        auto* row = new QHBoxLayout;
        auto* invite = rosterButton(u"liveInviteParticipant"_s, L10n::t(u"Invite participant"_s),
                                    AppGlyph::add, accent, false, _tab);
        connect(invite, &QPushButton::clicked, this, [this] { spawn(_invite()); });
        row->addWidget(invite, 1);
        auto* guest = rosterButton(u"liveInviteGuest"_s, L10n::t(u"Invite guest"_s), AppGlyph::link, accent,
                                   false, _tab);
        connect(guest, &QPushButton::clicked, this, [this] {
            // The title, meeting id and session day are read at the press rather than when the
            // button is built, so a tab that has stood for a while still passes the current
            // values.
            spawn(showInviteSheet(_scope, window(), _controller->args().meetingTitle,
                                  {.existing = std::nullopt,
                                   .targetKind = u"demo"_s,
                                   .targetId = _controller->args().meetingId,
                                   .sessionDayId = _controller->guestInviteSessionDay()}));
        });
        row->addWidget(guest, 1);
        box->addLayout(row);
    }
    auto* actions = new QHBoxLayout;
    // Both variants share one object name and one handler. The press only asks the controller to
    // toggle; the label changes once handRaised does, since "up" or "down" in the key then
    // triggers a rebuild.
    auto* hand = s.handRaised
                     ? rosterButton(u"liveHandButton"_s, L10n::t(u"Lower hand"_s), AppGlyph::wavingHand,
                                    QColor::fromRgba(KitPalette::kAmber), true, _tab)
                     : rosterButton(u"liveHandButton"_s, L10n::t(u"Raise hand"_s), AppGlyph::wavingHand,
                                    accent, false, _tab);
    connect(hand, &QPushButton::clicked, _controller, [this] { spawn(_controller->toggleHand()); });
    actions->addWidget(hand);
    if (_scope.read(mobileFeatureProvider(u"live.reactions"_s))) {
        auto* react =
            rosterButton(u"liveReactButton"_s, L10n::t(u"React"_s), AppGlyph::sparkle, accent, false, _tab);
        connect(react, &QPushButton::clicked, this, [this] {
            // The pointer is passed as a parameter, not captured: parameters are copied into the
            // coroutine's frame, while captures live in the lambda object, which is gone once this
            // statement ends and the coroutine may still be waiting.
            spawn([](QPointer<LiveRosterOverlay> self) -> QCoro::Task<> {
                const std::optional<QString> emoji = co_await pickReaction(self->window());
                // Covers a sheet dismissed without a choice as well as an overlay destroyed while
                // the sheet was open.
                if (!emoji || !self)
                    co_return;
                co_await self->_controller->sendReaction(*emoji);
            }(this));
        });
        actions->addWidget(react);
    }
    actions->addStretch();
    box->addLayout(actions);

    const QList<LiveParticipant> joined = _controller->joinedPeople();
    const QList<ParticipantMin> pending = _controller->pendingInvited();
    // The buttons above stay; only the list is replaced by a note, centred between two stretches.
    if (joined.isEmpty() && pending.isEmpty()) {
        auto* none =
            new KitText(L10n::t(u"No participants yet."_s), {.pixelSize = 14}, &KitPalette::mutedText, _tab);
        none->setObjectName(u"liveRosterEmpty"_s);
        none->setAlignment(Qt::AlignHCenter);
        box->addStretch();
        box->addWidget(none);
        box->addStretch();
        return;
    }
    auto* scroll = new KitScrollArea(_tab);
    scroll->setObjectName(u"liveRosterList"_s);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    for (const LiveParticipant& p : joined)
        rows->addWidget(_joinedTile(p, list));
    if (!pending.isEmpty()) {
        auto* heading = new KitText(L10n::t(u"Invited · not joined yet"_s),
                                    {.pixelSize = 13, .weight = QFont::Bold}, &KitPalette::mutedText, list);
        heading->setObjectName(u"liveInvitedHeading"_s);
        heading->setHeading(true);
        rows->addWidget(heading);
        for (const ParticipantMin& p : pending)
            rows->addWidget(_invitedTile(p, list));
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    rows->addStretch();
    scroll->setContent(list);
    box->addWidget(scroll, 1);
    if (scrolledTo > 0) {
        // The range grows as the new rows are laid out: follow it until the old place is reached.
        QScrollBar* bar = scroll->verticalScrollBar();
        // The handler has to disconnect itself, but connect() returns the handle only after the
        // lambda exists; the shared slot lets the lambda find it later.
        auto reached = std::make_shared<QMetaObject::Connection>();
        *reached = connect(bar, &QScrollBar::rangeChanged, scroll, [bar, scrolledTo, reached](int, int max) {
            // For an old place of 300, a range of 120 scrolls to 120 and goes on waiting; a range
            // of 450 scrolls to 300 and ends the following. If the new list is too short ever to
            // reach 300, the view rests at its end and the connection lasts as long as the scroll
            // area.
            bar->setValue(std::min(scrolledTo, max));
            if (bar->value() >= scrolledTo)
                QObject::disconnect(*reached);
        });
    }
}

// The row is filled from left to right: dot, texts, raised hand, microphone. The order of the
// calls is the order on screen.
QWidget* LiveRosterOverlay::_joinedTile(const LiveParticipant& entry, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(u"liveRosterJoined"_s);
    const QString title = rosterTitleOf(entry.name, entry.email);
    tile->setAccessibleName(title);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 6, 4, 6);
    row->addWidget(rosterPresenceDot(entry.connected, false, tile), 0, Qt::AlignTop | Qt::AlignHCenter);
    // `showOffline` is false here: in the roster the dot alone tells that someone is not
    // connected.
    rosterPersonTexts(*_controller, entry, false, row, tile);
    QStringList states;
    if (entry.isHandRaised) {
        auto* hand = new AppIconView(
            AppGlyph::wavingHand, 20, [] { return QColor::fromRgba(KitPalette::kAmber); }, tile);
        hand->setObjectName(u"liveRosterHand"_s);
        hand->setAccessibleName(L10n::t(u"Hand raised"_s));
        row->addWidget(hand);
    }
    const auto mic = [tile, row](SoundGlyph glyph, QColor color, const QString& objectName,
                                 const QString& label) {
        auto* view = new SoundGlyphView(
            glyph, 20, [color] { return color; }, tile);
        view->setObjectName(objectName);
        view->setAccessibleName(label);
        row->addWidget(view);
    };
    // Red, green and muted tones come from the audio indicator, and each case gives its icon an
    // object name and a spoken label, so the state does not rest on colour alone.
    switch (_controller->audioIndicatorFor(entry)) {
    case LiveWorkspaceController::AudioIndicator::muted:
        mic(SoundGlyph::microphoneOff, QColor::fromRgba(KitPalette::kRed), u"liveAudioMuted"_s,
            L10n::t(u"Muted"_s));
        break;
    case LiveWorkspaceController::AudioIndicator::speaking:
        mic(SoundGlyph::speaker, QColor::fromRgba(KitPalette::kGreen), u"liveAudioSpeaking"_s,
            L10n::t(u"Speaking"_s));
        break;
    case LiveWorkspaceController::AudioIndicator::idle:
        mic(SoundGlyph::microphone, KitPalette::mutedText(), u"liveAudioIdle"_s, L10n::t(u"Microphone on"_s));
        break;
    // Without an audio state the participant's own isMuted decides: a muted person gets the
    // crossed microphone in the muted tone rather than red, anyone else no icon.
    case LiveWorkspaceController::AudioIndicator::none:
        if (entry.isMuted)
            mic(SoundGlyph::microphoneOff, KitPalette::mutedText(), u"liveRosterMuted"_s,
                L10n::t(u"Muted"_s));
        break;
    }
    return tile;
}

// A role wins over the offline note: a "Chair" who is away still reads as the role. With no role,
// `showOffline` false and a board identity, the box holds the tag alone. Callers have to expect
// null.
QWidget* liveRosterSubtitle(const LiveWorkspaceController& controller, const LiveParticipant& entry,
                            bool showOffline, QWidget* parent)
{
    const std::optional<UserBoardIdentity> identity = controller.boardIdentityOf(entry);
    // The server names roles in English ("Chair", "Member"): those the tables know are shown in the
    // user's language, any other as it comes.
    const QString role = entry.role.isEmpty() && showOffline ? L10n::t(u"Offline"_s) : L10n::t(entry.role);
    if (role.isEmpty() && !identity)
        return nullptr;
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!role.isEmpty()) {
        auto* roleText = new KitText(role, {.pixelSize = 13}, &KitPalette::mutedText, box);
        roleText->setObjectName(u"liveRosterRole"_s);
        column->addWidget(roleText);
    }
    if (identity) {
        auto* tag = new QWidget(box);
        tag->setObjectName(u"liveBoardTag"_s);
        auto* row = new QHBoxLayout(tag);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* bank = new AppIconView(
            AppGlyph::bank, 14, [] { return KitPalette::current().primary; }, tag);
        KitAccessibility::setDecorative(bank);
        row->addWidget(bank);
        auto* title = new KitText(
            identity->title(), {.pixelSize = 12, .weight = QFont::Bold},
            [] { return KitPalette::current().primary; }, tag);
        title->setObjectName(u"liveBoardTitle"_s);
        title->setMaxLines(1);
        row->addWidget(title);
        if (!identity->classification().isEmpty()) {
            // The words come from classification() and the colour from primaryClassificationCode,
            // which is why the key in render() holds both.
            auto* pill = new AppPill(identity->classification(),
                                     boardClassificationColor(identity->primaryClassificationCode), {}, tag);
            pill->setObjectName(u"liveBoardClassification"_s);
            row->addWidget(pill);
        }
        row->addStretch(1);
        column->addWidget(tag);
    }
    return box;
}

// Connects no handler of its own, so the caller attaches the click. The loop at the end makes the
// children present by then transparent to the mouse; a child added after it would keep presses
// from reaching the button.
QPushButton* livePickerRow(const LiveWorkspaceController& controller, const LiveParticipant& person,
                           bool handOver, QWidget* parent)
{
    auto* row = new RosterRowButton(parent);
    row->setObjectName(u"livePickPerson"_s);
    row->setFlat(true);
    // A list row, not a filled button: transparent, tinted under the pointer.
    row->setProperty(AppThemeData::kRole, u"textButton"_s);
    row->setCursor(Qt::PointingHandCursor);
    const QString title = rosterTitleOf(person.name, person.email);
    row->setAccessibleName(title);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(10);
    if (handOver)
        line->addWidget(rosterPresenceDot(person.connected, true, row), 0, Qt::AlignTop);
    QStringList description;
    // In the hand-over sheet, an unconnected person without a role gets "Offline"; in the other
    // picker the same person gets no such note.
    if (QWidget* subtitle = rosterPersonTexts(controller, person, handOver && !person.connected, line, row)) {
        // The button has no text of its own, so the subtitle's pieces are gathered for screen
        // readers, texts first and pills after them, joined with commas.
        for (KitText* part : subtitle->findChildren<KitText*>())
            description << part->text();
        for (AppPill* pill : subtitle->findChildren<AppPill*>())
            description << pill->text();
    }
    row->setAccessibleDescription(description.join(u", "_s));
    // The row is one button: its texts let the presses through.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// An invited person has no presence, role or audio state to show, so a clock takes the dot's place
// and a fixed note the subtitle's.
QWidget* LiveRosterOverlay::_invitedTile(const ParticipantMin& invited, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(u"liveRosterInvited"_s);
    const QString title = rosterTitleOf(invited.name, invited.email);
    tile->setAccessibleName(title);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 6, 4, 6);
    auto* clock = new AppIconView(AppGlyph::schedule, 18, &KitPalette::mutedText, tile);
    KitAccessibility::setDecorative(clock);
    row->addWidget(clock, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new KitText(title, {.pixelSize = 15}, &KitPalette::currentTitle, tile);
    name->setMaxLines(1);
    texts->addWidget(name);
    texts->addWidget(
        new KitText(L10n::t(u"Invited · not joined"_s), {.pixelSize = 12}, &KitPalette::mutedText, tile));
    row->addLayout(texts, 1);
    return tile;
}

QCoro::Task<> LiveRosterOverlay::_invite()
{
    // Taken before the wait, since the overlay can be destroyed while the picker is open.
    QPointer<LiveRosterOverlay> self(this);
    const std::optional<LiveInvitee> picked = co_await pickInvitee(_scope, window());
    // `self` is tested first because _controller is read through it. A pick without an e-mail is
    // dropped, as the e-mail is what the invitation goes by.
    if (!self || !picked || picked->email.isEmpty())
        co_return;
    co_await _controller->inviteParticipant(picked->email, picked->name);
}

// --- reactions ------------------------------------------------------------------------------------------

QStringList liveReactionSet()
{
    // The second entry is two code points: U+FE0F asks for the emoji form of the sign before it
    // instead of the plain text form.
    return {u"\U0001F44D"_s, u"\u2764\uFE0F"_s, u"\U0001F44F"_s,
            u"\U0001F604"_s, u"\U0001F389"_s,   u"\U0001F914"_s};
}

QCoro::Task<std::optional<QString>> pickReaction(QWidget* context)
{
    auto* content = new QWidget;
    content->setObjectName(u"liveReactionSheet"_s);
    auto* column = new QVBoxLayout(content);
    auto* heading = new KitText(L10n::t(u"React"_s), {.pixelSize = 17, .weight = QFont::Bold},
                                &KitPalette::currentTitle, content);
    heading->setHeading(true);
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Shared between the buttons, which write it, and the coroutine, which reads it after the
    // sheet has closed and its content may be gone.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const QString& emoji : liveReactionSet()) {
        auto* b = new QPushButton(emoji, content);
        b->setObjectName(u"liveReaction"_s);
        b->setAccessibleName(emoji);
        b->setFlat(true);
        // The emoji on the sheet itself, tinted under the pointer, not on a filled button.
        b->setProperty(AppThemeData::kRole, u"textButton"_s);
        QFont f = b->font();
        f.setPixelSize(32);
        b->setFont(f);
        b->setMinimumSize(56, 56);
        QObject::connect(b, &QPushButton::clicked, content, [chosen, emoji, content] {
            *chosen = emoji;
            // The choice is stored before this call, because closing the sheet lets the waiting
            // coroutine go on and read it.
            if (KitModalSheet* sheet = KitModalSheet::of(content))
                sheet->dismiss();
        });
        row->addWidget(b);
    }
    row->addStretch();
    column->addLayout(row);
    QPointer<KitModalSheet> modal = KitModalSheet::open(context, content, KitSheetHeight::fitting(0.5));
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    // Still empty when the sheet was closed without a press, which the caller sees as no reaction.
    co_return *chosen;
}

// --- own devices ----------------------------------------------------------------------------------------

void showMyDevices(LiveWorkspaceController* controller, QWidget* context, const LiveSnapshot& snapshot)
{
    // Opens the sheet and returns without waiting. The rows show the devices as they were at the
    // call and do not follow later changes.
    auto* content = new QWidget;
    content->setObjectName(u"liveDevicesSheet"_s);
    auto* column = new QVBoxLayout(content);
    auto* head = new QHBoxLayout;
    auto* icon = new AppIconView(AppGlyph::devices, 22, &KitPalette::currentTitle, content);
    KitAccessibility::setDecorative(icon);
    head->addWidget(icon);
    auto* heading = new KitText(L10n::t(u"Your devices"_s), {.pixelSize = 17, .weight = QFont::Bold},
                                &KitPalette::currentTitle, content);
    heading->setHeading(true);
    head->addWidget(heading, 1);
    column->addLayout(head);
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // The sheet may stay open longer than the controller lives, so the handlers below test this
    // pointer before they use it.
    QPointer<LiveWorkspaceController> target(controller);
    for (const LiveDevice& d : snapshot.myDevices) {
        auto* rowWidget = new QWidget(content);
        rowWidget->setObjectName(u"liveDeviceRow"_s);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 4, 0, 4);
        auto* glyph = d.isController
                          ? new AppIconView(
                                AppGlyph::cast, 22, [] { return KitPalette::current().primary; }, rowWidget)
                          : new AppIconView(AppGlyph::devices, 22, &KitPalette::mutedText, rowWidget);
        KitAccessibility::setDecorative(glyph);
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        const QString name = d.deviceName.isEmpty() ? L10n::t(u"Device"_s) : d.deviceName;
        auto* title = new KitText(name, {.pixelSize = 15, .weight = QFont::DemiBold},
                                  &KitPalette::currentTitle, rowWidget);
        title->setMaxLines(1);
        texts->addWidget(title);
        QStringList parts;
        // The two notes are independent: a device that is both reads "This device · In control",
        // one that is neither gets no subtitle.
        if (d.isThisDevice)
            parts << L10n::t(u"This device"_s);
        if (d.isController)
            parts << L10n::t(u"In control"_s);
        if (!parts.isEmpty()) {
            auto* subtitle =
                new KitText(parts.join(u" · "_s), {.pixelSize = 13}, &KitPalette::mutedText, rowWidget);
            subtitle->setObjectName(u"liveDeviceSubtitle"_s);
            texts->addWidget(subtitle);
        }
        row->addLayout(texts, 1);
        rowWidget->setAccessibleName(name);
        // The device already in control has nothing to take, so it gets no button.
        if (!d.isController) {
            auto* move = KitButton::text(
                d.isThisDevice ? L10n::t(u"Take control here"_s) : L10n::t(u"Give control"_s), rowWidget);
            move->setObjectName(u"liveDeviceControl"_s);
            // `d` is copied into the handler, since the snapshot it comes from is only borrowed
            // for this call.
            QObject::connect(move, &QPushButton::clicked, content, [target, d, content] {
                if (KitModalSheet* sheet = KitModalSheet::of(content))
                    sheet->dismiss();
                if (target)
                    spawn(target->takeControlOnDevice(d));
            });
            row->addWidget(move);
        }
        column->addWidget(rowWidget);
    }
    if (snapshot.myDevices.isEmpty()) {
        auto* none =
            new KitText(L10n::t(u"No active devices."_s), {.pixelSize = 14}, &KitPalette::mutedText, content);
        none->setObjectName(u"liveNoDevices"_s);
        column->addWidget(none);
    }
    column->addSpacing(12);
    KitModalSheet::open(context, content, KitSheetHeight::fitting(0.7));
}

LiveMultiDeviceBanner::LiveMultiDeviceBanner(LiveWorkspaceController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
{
    setObjectName(u"liveMultiDeviceBanner"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto* icon = new AppIconView(
        AppGlyph::devices, 20, [] { return QColor::fromRgba(KitPalette::kAmberDeep); }, this);
    KitAccessibility::setDecorative(icon);
    row->addWidget(icon);
    _text = new KitText({}, {.pixelSize = 14}, &KitPalette::currentTitle, this);
    row->addWidget(_text, 1);
    _take = KitButton::text(L10n::t(u"Take control here"_s), this);
    _take->setObjectName(u"liveBannerTakeControl"_s);
    connect(_take, &QPushButton::clicked, this, [this] {
        // The coroutine gets its own guarded pointer as a parameter, so it depends on neither the
        // banner nor this lambda once started.
        spawn([](QPointer<LiveWorkspaceController> controller) -> QCoro::Task<> {
            if (controller)
                co_await controller->takeControl();
        }(_controller));
    });
    row->addWidget(_take);
    // Hidden until the first render() finds something to say.
    hide();
}

void LiveMultiDeviceBanner::render()
{
    const LiveWorkspaceState& s = _controller->state();
    // Document full screen leaves it out.
    const bool shown = s.snapshot && s.snapshot->controlledByMyOtherDevice() && !s.docFullscreen;
    // When hidden, the texts below are left as they were; the render that shows the banner again
    // sets them anew.
    setVisible(shown);
    if (!shown)
        return;
    const QString other = s.snapshot->controllingOtherDeviceName();
    _text->setText(other.isEmpty() ? L10n::t(u"You are controlling this meeting from another device."_s)
                                   : L10n::f(u"You are controlling from another device ({0})."_s, {other}));
    // Set on each visible render, so the label follows a change of language after construction.
    _take->setText(L10n::t(u"Take control here"_s));
    // No second request can be started from here while the controller is busy.
    _take->setEnabled(!s.busy);
    setStyleSheet(u"#liveMultiDeviceBanner { background: %1; }"_s.arg(
        KitPalette::tint(QColor::fromRgba(KitPalette::kAmber), 0.14).name(QColor::HexArgb)));
}

} // namespace quorvel
