/*
 * Builds the conversation's sheet and opens it in a modal panel as an awaitable question. Taps go
 * to the ConversationSheetState, whose `changed` signal runs _refresh(), which sets texts, colours
 * and visibility again from the state, so the widgets hold no conversation data of their own. New
 * turns become bubbles, and the transcript glides to its end unless the user has scrolled. When
 * the state closes, `finished` carries the result to runConversation(), which completes its task
 * and dismisses the panel. The conversation itself starts only on the sheet's first show.
 */
#include "features/assistant/ui/conversation_sheet.h"

#include "core/l10n/l10n.h"
#include "core/network/signalr/deferred.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/platform_registry.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/ui/conversation_orb.h"
#include "session/dio_provider.h"
#include "session/session_clock_provider.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;
using Phase = ConversationSheetState::Phase;

namespace {

constexpr int kConvoBadgeSide = Size::badge;
constexpr int kConvoAvatarSide = 26;
constexpr int kConvoStateMarkSide = Size::dotSmall;
constexpr int kConvoScrollMs = 200;

// The state line's mark: a small dot in the phase's colour, a turning arc while thinking.
class ConversationStateMark : public QWidget {
public:
    explicit ConversationStateMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(kConvoStateMarkSide, kConvoStateMarkSide);
        KitAccessibility::setDecorative(this);
    }
    // Hides QWidget::show(), which a call through a plain QWidget pointer would reach instead. The
    // sheet keeps the mark as a QWidget, so it casts back to this type before calling.
    void show(Phase phase, double turn)
    {
        _phase = phase;
        _turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const KitPalette& palette = KitPalette::current();
        const QColor tone = _phase == Phase::error       ? palette.danger
                            : _phase == Phase::denied    ? palette.muted
                            : _phase == Phase::listening ? QColor::fromRgba(KitPalette::kGreen)
                                                         : palette.primary;
        // Inset by one pixel because the arc's pen is 2 wide and half of it falls outside the box;
        // without the inset the arc would be clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (_phase == Phase::thinking) {
            p.setPen(QPen(tone, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(box, int(-_turn * 360 * 16), 270 * 16);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        p.drawEllipse(box);
    }

private:
    Phase _phase = Phase::speaking;
    double _turn = 0;
};

QWidget* conversationSparkleBadge(int side, QWidget* parent)
{
    auto* badge = new QWidget(parent);
    badge->setFixedSize(side, side);
    badge->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the tint's alpha, which a plain name() would drop. A radius of half the side
    // makes the badge a circle: side 26 gives 13. The background is fixed when the badge is built,
    // while the icon gets its colour through a function.
    badge->setStyleSheet(u"background: %1; border-radius: %2px;"_s
                             .arg(KitPalette::tint(KitPalette::current().primary, 0.14).name(QColor::HexArgb))
                             .arg(side / 2));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new AppIconView(
                       AppIcon::sparkle, side * 0.55, [] { return KitPalette::current().primary; }, badge),
                   0, Qt::AlignCenter);
    KitAccessibility::setDecorative(badge);
    return badge;
}

} // namespace

int ConversationSheet::sheetHeight(int windowHeight)
{
    // The minimum is applied first and the cap last, so the cap wins in a small window. A height
    // of 800 gives 528; 600 gives 396, raised to 440; 400 is raised to 440 and then cut to 368.
    const int wanted = std::max(int(std::lround(windowHeight * kHeightShare)), kMinHeight);
    return std::min(wanted, int(std::floor(windowHeight * kMaxShare)));
}

ConversationSheet::ConversationSheet(std::shared_ptr<ConvoBrain> brain,
                                     ConversationSheetState::Platform platform, QWidget* parent)
    : QWidget(parent)
    , _state(new ConversationSheetState(std::move(brain), std::move(platform), this))
{
    setObjectName(u"conversationSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
    column->setSpacing(Space::md);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::mdPlus);
    header->addWidget(conversationSparkleBadge(kConvoBadgeSide, this));
    // Texts that depend on the conversation's language start empty here and are filled by the
    // _refresh() call at the end of the constructor.
    _title = bold(QString(), this, FontSize::titleSmall);
    _title->setObjectName(u"conversationTitle"_s);
    _title->setMaxLines(1);
    _title->setHeading(true);
    header->addWidget(_title, 1);
    _languageSwitch = new QWidget(this);
    _languageSwitch->setObjectName(u"conversationLanguageSwitch"_s);
    auto* pills = new QHBoxLayout(_languageSwitch);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(Space::xs);
    auto pill = [this, pills](const QString& label, const QString& name, const QString& spoken) {
        QPushButton* button = KitButton::outlined(label, _languageSwitch);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setAccessibleName(spoken);
        button->setMinimumWidth(Size::iconButton);
        pills->addWidget(button);
        return button;
    };
    _english = pill(u"EN"_s, u"conversationEnglish"_s, u"English"_s);
    _arabic = pill(u"ع"_s, u"conversationArabic"_s, u"العربية"_s);
    // The switch owns this effect. _refresh() fetches it through graphicsEffect() and casts it to
    // QGraphicsOpacityEffect, so another kind of effect must not be put in its place.
    _languageSwitch->setGraphicsEffect(new QGraphicsOpacityEffect(_languageSwitch));
    header->addWidget(_languageSwitch);
    _close = new KitIconButton(this);
    _close->setObjectName(u"conversationClose"_s);
    _close->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
    header->addWidget(_close);
    column->addLayout(header);
    column->addWidget(divider(this));

    // Centre: the welcome view until the first turn, then the transcript.
    _centre = new QStackedWidget(this);
    auto* welcome = new QWidget;
    welcome->setObjectName(u"conversationWelcome"_s);
    auto* welcomeColumn = new QVBoxLayout(welcome);
    welcomeColumn->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    welcomeColumn->setSpacing(Space::md);
    welcomeColumn->addStretch(1);
    _greeting = bold(QString(), welcome, FontSize::headline);
    _greeting->setObjectName(u"conversationGreeting"_s);
    _greeting->setAlignment(Qt::AlignHCenter);
    _greeting->setHeading(true);
    welcomeColumn->addWidget(_greeting);
    _welcomeLine = muted(QString(), welcome, FontSize::body);
    _welcomeLine->setObjectName(u"conversationWelcomeLine"_s);
    _welcomeLine->setAlignment(Qt::AlignHCenter);
    welcomeColumn->addWidget(_welcomeLine);
    _chips = new QWidget(welcome);
    _chips->setObjectName(u"conversationHints"_s);
    auto* chipColumn = new QVBoxLayout(_chips);
    chipColumn->setContentsMargins(0, Space::md, 0, 0);
    chipColumn->setSpacing(Space::sm);
    welcomeColumn->addWidget(_chips);
    welcomeColumn->addStretch(1);
    auto* welcomeScroll = new KitScrollArea;
    welcomeScroll->setContent(welcome);
    // The order of the pages matters: _refresh() selects them by number, 0 for the welcome view
    // and 1 for the transcript.
    _centre->addWidget(welcomeScroll);
    _transcript = new KitScrollArea;
    _transcript->setObjectName(u"conversationTranscript"_s);
    auto* list = new QWidget;
    _bubbles = new QVBoxLayout(list);
    _bubbles->setContentsMargins(0, Space::md, 0, Space::md);
    _bubbles->setSpacing(Space::md);
    // This stretch stays the last item of the column, so a few bubbles gather at the top;
    // _addBubble() inserts in front of it.
    _bubbles->addStretch(1);
    _transcript->setContent(list);
    _centre->addWidget(_transcript);
    column->addWidget(_centre, 1);

    // Footer.
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(Space::sm);
    stateRow->addStretch(1);
    _stateDot = new ConversationStateMark(this);
    stateRow->addWidget(_stateDot, 0, Qt::AlignVCenter);
    _stateLine = muted(QString(), this, FontSize::label);
    _stateLine->setObjectName(u"conversationStateLine"_s);
    _stateLine->setMaxLines(2);
    stateRow->addWidget(_stateLine, 0, Qt::AlignVCenter);
    stateRow->addStretch(1);
    column->addLayout(stateRow);
    _orb = new ConversationOrb(this);
    column->addWidget(_orb, 0, Qt::AlignHCenter);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(Space::md);
    controls->addStretch(1);
    _listenHint = muted(QString(), this, FontSize::caption);
    _listenHint->setObjectName(u"conversationListenHint"_s);
    _listenHint->setAlignment(Qt::AlignHCenter);
    controls->addWidget(_listenHint, 4);
    _tryAgain = KitButton::filled(L10n::t(u"Try again"_s), this, AppIcon::record);
    _tryAgain->setObjectName(u"conversationTryAgain"_s);
    controls->addWidget(_tryAgain);
    _closeButton = KitButton::outlined(L10n::t(u"Close"_s), this);
    _closeButton->setObjectName(u"conversationCloseButton"_s);
    controls->addWidget(_closeButton);
    controls->addStretch(1);
    column->addLayout(controls);

    connect(_state, &ConversationSheetState::changed, this, &ConversationSheet::_refresh);
    connect(_state, &ConversationSheetState::closed, this, &ConversationSheet::finished);
    connect(_orb, &QAbstractButton::clicked, _state, &ConversationSheetState::tapOrb);
    connect(_tryAgain, &QPushButton::clicked, _state, &ConversationSheetState::tryAgain);
    connect(_close, &QAbstractButton::clicked, _state, &ConversationSheetState::_cancel);
    connect(_closeButton, &QPushButton::clicked, _state, &ConversationSheetState::_cancel);
    connect(_english, &QPushButton::clicked, this, [this] { _state->switchLanguage(false); });
    connect(_arabic, &QPushButton::clicked, this, [this] { _state->switchLanguage(true); });
    // A new turn turns following back on even after the user has scrolled away. The zero timer
    // leaves the scroll to a later pass of the event loop instead of doing it inside the signal.
    connect(_state, &ConversationSheetState::turnAdded, this, [this] {
        _followEnd = true;
        QTimer::singleShot(0, this, &ConversationSheet::_scrollToEnd);
    });
    QScrollBar* bar = _transcript->verticalScrollBar();
    // A wrapped bubble can get its final height after the scroll has begun, which moves the
    // maximum. Following the range then carries the view to the new end.
    connect(bar, &QAbstractSlider::rangeChanged, this, [this] {
        if (_followEnd)
            _scrollToEnd();
    });
    // The bar emits actionTriggered for the user's scrolling but not for setValue(), which the
    // glide uses. The glide therefore never switches off its own following.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { _followEnd = false; });
    // The thinking mark turns with the orb's pulse.
    auto* turner = new QTimer(this);
    // 1500 / 30 is a tick every 50 ms, about 12 degrees of turn each. The timer runs for the
    // sheet's whole life but touches the mark only while thinking; in other phases _refresh()
    // alone sets it.
    turner->setInterval(ConversationOrb::kPulseMs / 30);
    connect(turner, &QTimer::timeout, this, [this] {
        if (_state->phase() == Phase::thinking)
            static_cast<ConversationStateMark*>(_stateDot)->show(Phase::thinking, _orb->pulse());
    });
    turner->start();
    _refresh();
}

bool ConversationSheet::_ar()
{
    return _state->arabic();
}

void ConversationSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange() returns the old value, so only the first show passes; hiding the sheet and
    // showing it again does not start the conversation twice.
    if (std::exchange(_started, true))
        return;
    // The greeting starts once the sheet has been drawn.
    QTimer::singleShot(0, this, [this] { spawn(_state->start()); });
}

// Four phases speak the conversation's language, whereas the error text goes through L10n. An
// empty error text falls back to a general sentence, so the line is not blank. The orb uses the
// same text as its accessible name.
QString ConversationSheet::_stateText()
{
    const bool ar = _ar();
    switch (_state->phase()) {
    case Phase::speaking:
        return ar ? u"يتكلّم…"_s : u"Speaking…"_s;
    case Phase::listening:
        return ar ? u"أستمع الآن…"_s : u"Listening…"_s;
    case Phase::thinking:
        return ar ? u"أفهم طلبك…"_s : u"Understanding…"_s;
    case Phase::error:
        return L10n::t(_state->errorText().isEmpty() ? u"Something went wrong."_s : _state->errorText());
    case Phase::denied:
        return ar ? u"يحتاج إذن الميكروفون"_s : u"Microphone access needed"_s;
    }
    return {};
}

// Runs on every change of the state, input level included, so it must be cheap to repeat: the hint
// chips are rebuilt only when the language changes, and only turns not yet shown get a bubble.
void ConversationSheet::_refresh()
{
    const bool ar = _ar();
    const Phase phase = _state->phase();
    const ConvoBrain& brain = _state->brain();
    // Child widgets inherit the direction, so the header, the bubbles and the footer mirror with
    // it.
    setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
    _title->setText(brain.title(ar));
    _english->setChecked(!ar);
    _arabic->setChecked(ar);
    // The current language's pill is filled.
    const KitPalette& palette = KitPalette::current();
    for (QPushButton* pill : {_english, _arabic}) {
        pill->setStyleSheet(pill->isChecked()
                                ? u"QPushButton { background: %1; color: %2; border: 1px solid %1; }"_s.arg(
                                      palette.primary.name(), palette.onPrimary.name())
                                : QString());
    }
    const bool switchable = _state->languageSwitchEnabled();
    _languageSwitch->setEnabled(switchable);
    static_cast<QGraphicsOpacityEffect*>(_languageSwitch->graphicsEffect())
        ->setOpacity(switchable ? 1.0 : 0.5);
    _close->setToolTip(L10n::t(u"Close"_s));
    _close->setAccessibleName(L10n::t(u"Close"_s));

    _greeting->setText(brain.greeting(ar));
    _welcomeLine->setText(ar ? u"اسأل أو أعطِ أمراً — أنفّذ وأبقى معك للخطوة اللي بعدها."_s
                             : u"Ask or command — I’ll act, then stay for your next step."_s);
    // An empty optional differs from both true and false, so the first refresh builds the chips in
    // either language.
    if (_chipsArabic != ar)
        _showHints(brain.hints(ar));
    _chipsArabic = ar;

    const QList<ConversationSheetState::Turn>& turns = _state->turns();
    // With 3 turns shown and 5 in the list, this adds those at 3 and 4. It relies on turns being
    // appended only: a turn edited or removed after it was shown would leave its bubble as it was.
    for (; _shownTurns < turns.size(); ++_shownTurns)
        _addBubble(turns.at(_shownTurns));
    _centre->setCurrentIndex(turns.isEmpty() ? 0 : 1);

    static_cast<ConversationStateMark*>(_stateDot)->show(phase, _orb->pulse());
    _stateLine->setText(_stateText());
    // The phase goes first, because leaving the listening phase makes the orb ease its level to 0;
    // the state's own level, set next, then has the last word.
    _orb->setPhase(phase);
    _orb->setLevel(_state->inputLevel());
    _orb->setAccessibleName(_stateText());

    _listenHint->setText(ar ? u"اضغط الميك إذا خلّصت، أو قل «خلاص»"_s
                            : u"Tap the mic when you’re done · say “that’s all” to finish"_s);
    _listenHint->setVisible(phase == Phase::listening);
    _tryAgain->setText(L10n::t(u"Try again"_s));
    // An error offers a retry only if the state allows one, while Close is there for both an error
    // and a refused microphone.
    _tryAgain->setVisible(phase == Phase::error && _state->retryAllowed());
    _closeButton->setText(L10n::t(u"Close"_s));
    _closeButton->setVisible(phase == Phase::error || phase == Phase::denied);
}

void ConversationSheet::_showHints(const QStringList& hints)
{
    // Only direct children are listed, since deleting a chip also deletes the label inside it. A
    // recursive search would return those labels too, and they would be deleted twice. The layout
    // is not a QWidget, so it survives for the new chips.
    qDeleteAll(_chips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    for (const QString& hint : hints) {
        QWidget* chip = tintedBox(u"conversationHint"_s, KitPalette::current().primary, _chips);
        auto* inner = new QHBoxLayout(chip);
        inner->setContentsMargins(Space::lg, Space::sm, Space::lg, Space::sm);
        KitText* text = plain(u"“"_s + hint + u"”"_s, chip, FontSize::label);
        text->setAlignment(Qt::AlignHCenter);
        inner->addWidget(text);
        _chips->layout()->addWidget(chip);
        _chips->layout()->setAlignment(chip, Qt::AlignHCenter);
    }
}

// Colours are taken from the palette at the moment the turn is added. Fill and ink are fixed
// together, so they keep matching each other in bubbles that are already on screen.
void ConversationSheet::_addBubble(const ConversationSheetState::Turn& turn)
{
    auto* row = new QWidget;
    row->setObjectName(turn.mine ? u"conversationMine"_s : u"conversationReply"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Space::sm);
    const KitPalette& palette = KitPalette::current();
    auto* bubble = new QWidget(row);
    bubble->setObjectName(u"conversationBubble"_s);
    bubble->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = turn.mine ? palette.primary : KitPalette::tint(palette.muted, 0.14);
    // The object name in the selector limits the background and rounding to the bubble, so the
    // text inside does not take them over.
    bubble->setStyleSheet(
        u"#conversationBubble { background: %1; border-radius: %2px; }"_s.arg(fill.name(QColor::HexArgb))
            .arg(Radius::xl));
    auto* inner = new QHBoxLayout(bubble);
    inner->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    const QColor ink = turn.mine ? palette.onPrimary : palette.title;
    KitText* text = plain(turn.text, bubble, FontSize::body);
    text->setColor([ink] { return ink; });
    inner->addWidget(text);
    // A window 1000 wide allows 660. In a narrow one the fixed lower bound wins, so a bubble can
    // then exceed the share.
    const int widest = int((window() ? window()->width() : width()) * kBubbleShare);
    bubble->setMaximumWidth(std::max(widest, Space::heroLarge));
    // The stretch pushes the user's bubble to the trailing side: right in English, left in Arabic,
    // where the row is mirrored. Replies sit on the leading side beside a badge.
    if (turn.mine) {
        line->addStretch(1);
        line->addWidget(bubble);
    } else {
        line->addWidget(conversationSparkleBadge(kConvoAvatarSide, row), 0, Qt::AlignTop);
        line->addWidget(bubble);
        line->addStretch(1);
    }
    // The count includes the closing stretch, so count - 1 is the place just before it: with two
    // bubbles the count is 3 and the new row goes in at 2. The layout also gives the row its
    // parent.
    _bubbles->insertWidget(_bubbles->count() - 1, row);
}

void ConversationSheet::_scrollToEnd()
{
    // Nothing to scroll while the welcome view is up. _followEnd is left as it is, so a later
    // range change can still bring the end into view.
    if (_centre->currentWidget() != _transcript || !_transcript->isVisible())
        return;
    QScrollBar* bar = _transcript->verticalScrollBar();
    // A glide that has stopped lingers until its deferred delete; a range change in that
    // window must start a new one, or the view stays short of the newest turn.
    if (_glide && _glide->state() == QAbstractAnimation::Running) {
        // Moving the target of a running glide keeps its start and remaining time, so several
        // range changes in a row make one movement instead of restarting it each time.
        _glide->setEndValue(bar->maximum());
        return;
    }
    _glide = new QPropertyAnimation(bar, "value", bar);
    _glide->setDuration(kConvoScrollMs);
    _glide->setEasingCurve(QEasingCurve::OutCubic);
    _glide->setStartValue(bar->value());
    _glide->setEndValue(bar->maximum());
    // The animation deletes itself once stopped, and the QPointer then reads null, so the check
    // above never meets a dangling pointer.
    _glide->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<std::any> runConversation(QWidget* context, std::shared_ptr<ConvoBrain> brain,
                                      ConversationSheetState::Platform platform)
{
    auto* sheet = new ConversationSheet(std::move(brain), std::move(platform));
    const int windowHeight = context->window()->height();
    // The panel is sized by share, so the pixel height is turned back into one: 800 gives 528 /
    // 800 = 0.66 and 400 gives 368 / 400 = 0.92. A window without height uses the plain share,
    // which avoids dividing by zero.
    const double share = windowHeight > 0
                             ? double(ConversationSheet::sheetHeight(windowHeight)) / windowHeight
                             : ConversationSheet::kHeightShare;
    const QPointer<KitModalSheet> modal =
        KitModalSheet::open(context, sheet, KitSheetHeight::draggable(share, share, share));
    Deferred<std::any> outcome;
    QObject::connect(sheet, &ConversationSheet::finished, modal, [outcome, modal](std::any result) {
        // Resolved before the panel is dismissed, because closing it leads to the empty answers
        // below and the reply's result has to be in place first.
        outcome.resolve(std::move(result));
        if (modal)
            modal->dismiss();
    });
    // Dismissed from outside (Escape, a tap beside the panel): nothing.
    QObject::connect(modal, &KitModalSheet::closed, [outcome] { outcome.resolve(std::any()); });
    // Covers a panel deleted without having been closed, for instance along with its parent;
    // otherwise the caller would wait for an answer that never comes.
    QObject::connect(modal, &QObject::destroyed, [outcome] { outcome.resolve(std::any()); });
    co_return co_await outcome;
}

QCoro::Task<std::any> runConversation(QWidget* context, ProviderScope& scope,
                                      std::shared_ptr<ConvoBrain> brain)
{
    // The scope is read only here, before the first wait, so the reference is not used again while
    // the conversation runs.
    ConversationSheetState::Platform platform{
        .recorder = PlatformRegistry::instance().get<AudioRecorder>(),
        .speaker = scope.read(askSpeakerProvider),
        .http = scope.read(dioProvider),
        .clock = scope.read(sessionClockProvider),
        .clipFolder = {},
    };
    co_return co_await runConversation(context, std::move(brain), std::move(platform));
}

} // namespace quorvel
