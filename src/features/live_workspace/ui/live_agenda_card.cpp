/*
 * Shows a live meeting's agenda with the host's controls and, as a separate widget, a card for the
 * agenda timer. The agenda card renders on the controller's `changed` signal: it compares a key of
 * what it draws and rebuilds itself whole when that differs. Choices travel the other way, from a
 * row's menu through `runMenu` to a controller coroutine that is spawned and not waited for.
 * Starting a timer asks for its length first.
 */
#include "features/live_workspace/ui/live_agenda_card.h"

#include "core/l10n/l10n.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/live_workspace/live_workspace_controller.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kAgendaPillTextSize = 11;
constexpr int kTimerTextSize = 22;
constexpr int kSecondsPerMinute = 60;
// A running timer turns to the warning colour at this many seconds left.
constexpr int kTimerWarnSeconds = 60;

// Maps a menu value to the action name that the controller receives, so "pause" becomes "Pause".
// These names are not translated, unlike the menu's texts.
const QHash<QString, QString>& agendaTimerActions()
{
    static const QHash<QString, QString> actions{{u"start"_s, u"Start"_s},
                                                 {u"pause"_s, u"Pause"_s},
                                                 {u"resume"_s, u"Resume"_s},
                                                 {u"stop"_s, u"Stop"_s}};
    return actions;
}

} // namespace

// Leaves out "Make current" for the current item and "Close item" for a closed one; the timer
// entries are there whatever the timer is doing. The entry with an empty value stands for a
// separator. The current, still open item thus gets six entries: "Close item", the separator and
// four timer actions.
QList<LiveAgendaMenuEntry> liveAgendaMenuEntries(const LiveSnapshot& snapshot, const LiveAgendaItem& item)
{
    QList<LiveAgendaMenuEntry> entries;
    if (!snapshot.isCurrentAgendaItem(item.id))
        entries.append({L10n::t(u"Make current"_s), u"current"_s});
    if (!snapshot.isAgendaItemClosed(item.id))
        entries.append({L10n::t(u"Close item"_s), u"close"_s});
    entries.append({QString(), QString()});
    entries.append({L10n::t(u"Start timer"_s), u"start"_s});
    entries.append({L10n::t(u"Pause timer"_s), u"pause"_s});
    entries.append({L10n::t(u"Resume timer"_s), u"resume"_s});
    entries.append({L10n::t(u"Stop timer"_s), u"stop"_s});
    return entries;
}

// Gives at least two digits each for minutes and seconds, without hours: 125 becomes "02:05" and
// 6000 becomes "100:00". A negative rest shows as "00:00".
QString liveTimerText(int remainingSeconds)
{
    const int seconds = std::max(0, remainingSeconds);
    return u"%1:%2"_s.arg(seconds / kSecondsPerMinute, 2, 10, QChar(u'0'))
        .arg(seconds % kSecondsPerMinute, 2, 10, QChar(u'0'));
}

// The limit itself counts: a running timer warns at 60 seconds and not at 61, while one that is
// not running does not warn even at 10.
bool liveTimerWarns(const LiveTimerState& timer)
{
    return timer.running() && timer.remainingSeconds <= kTimerWarnSeconds;
}

QWidget* liveAgendaPill(const QString& text, const QColor& color, QWidget* parent)
{
    auto* pill = new AppPill(text, color, {}, parent);
    QFont font = pill->font();
    font.setPixelSize(kAgendaPillTextSize);
    pill->setFont(font);
    pill->setAccessibleName(text);
    return pill;
}

// --- the agenda card ----------------------------------------------------------------------------------

LiveAgendaCard::LiveAgendaCard(LiveWorkspaceController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
{
    setObjectName(u"liveAgendaCardHost"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    connect(_controller, &LiveWorkspaceController::changed, this, &LiveAgendaCard::_render);
    // The state may already hold a meeting, so the first render does not wait for a signal.
    _render();
}

void LiveAgendaCard::_render()
{
    const LiveWorkspaceState& s = _controller->state();
    const LiveSnapshot* snapshot = s.snapshot ? &*s.snapshot : nullptr;
    const bool host = snapshot && snapshot->canHost();
    // The key joins the values that decide the card's content: host, busy, language, active item
    // and each item's fields, so an idle host's key starts with "h|-|en|". Anything newly drawn
    // from the state has to be added here, or its changes will not show. A change outside the key,
    // such as a chat message, leaves the widgets and an open row menu alone.
    QStringList keyParts{host ? u"h"_s : u"-"_s, s.busy ? u"b"_s : u"-"_s,
                         L10n::arabic() ? u"ar"_s : u"en"_s};
    if (snapshot) {
        keyParts << snapshot->activeAgendaItemId;
        for (const LiveAgendaItem& item : snapshot->agendaItems)
            keyParts << item.id + u'/' + item.title + u'/' + QString::number(item.orderNo) + u'/' +
                            QString::number(item.estimatedDurationMinutes) + u'/' +
                            snapshot->agendaStateFor(item.id);
    }
    const QString key = keyParts.join(u'|');
    if (_body && key == _key)
        return;
    _key = key;
    // Deletion is deferred because a button inside the old body may still be handling its click.
    // The pointer is cleared at once, since the return below can leave the card without a body.
    if (_body) {
        _column->removeWidget(_body);
        _body->deleteLater();
        _body = nullptr;
    }
    // Hides the whole host widget, not just its content, when there is nothing to list.
    setVisible(snapshot && !snapshot->agendaItems.isEmpty());
    if (!snapshot || snapshot->agendaItems.isEmpty())
        return;

    auto* card = new KitCard(u"liveAgendaCard"_s, this);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* title = new KitText(L10n::t(u"Agenda"_s), {.pixelSize = 16, .weight = QFont::Bold},
                              &KitPalette::currentTitle, card);
    title->setHeading(true);
    header->addWidget(title, 1);
    if (host) {
        auto* next = new QToolButton(card);
        next->setObjectName(u"liveAgendaNext"_s);
        next->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        next->setAutoRaise(true);
        next->setIcon(AppIcon::icon(AppGlyph::chevronForward, [] { return KitPalette::current().primary; }));
        next->setText(L10n::t(u"Next"_s));
        next->setAccessibleName(L10n::t(u"Next"_s));
        next->setEnabled(!s.busy);
        connect(next, &QToolButton::clicked, this, [this] { spawn(_controller->nextAgendaItem()); });
        header->addWidget(next);
    }
    column->addLayout(header);
    for (const LiveAgendaItem& item : snapshot->agendaItems)
        column->addWidget(_row(*snapshot, item, host));
    _body = card;
    _column->addWidget(card);
}

// Builds one row without a parent; adding it to the card's layout gives it one. An item can be
// both current and closed: it then keeps the highlight and the "Current" pill, with its title
// struck through.
QWidget* LiveAgendaCard::_row(const LiveSnapshot& snapshot, const LiveAgendaItem& item, bool host)
{
    const bool current = snapshot.isCurrentAgendaItem(item.id);
    const bool closed = snapshot.isAgendaItemClosed(item.id);
    const QColor accent = KitPalette::current().primary;
    auto* row = new QWidget;
    row->setObjectName(u"liveAgendaRow"_s);
    row->setProperty("agendaItemId", item.id);
    row->setAttribute(Qt::WA_StyledBackground);
    // The selector names the row, so the labels inside do not get a border too. HexArgb writes the
    // alpha channel, which the plain colour name would drop.
    if (current)
        row->setStyleSheet(
            u"#liveAgendaRow { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
                KitPalette::tint(accent, 0.08).name(QColor::HexArgb),
                KitPalette::tint(accent, 0.5).name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 4, 6);
    auto* order = new KitText(
        QString::number(item.orderNo) + u". "_s,
        {.pixelSize = 14, .weight = current ? QFont::Bold : QFont::Normal},
        current ? KitText::ColorFn([] { return KitPalette::textTone(KitPalette::current().primary); })
                : KitText::ColorFn(&KitPalette::mutedText),
        row);
    line->addWidget(order);
    auto* title = new KitText(
        item.title, {.pixelSize = 14, .weight = current ? QFont::Bold : QFont::Normal},
        closed ? KitText::ColorFn(&KitPalette::mutedText) : KitText::ColorFn(&KitPalette::currentTitle), row);
    title->setObjectName(u"liveAgendaTitle"_s);
    if (closed) {
        QFont struck = title->font();
        struck.setStrikeOut(true);
        title->setFont(struck);
    }
    line->addWidget(title, 1);
    // One marker at most: current wins over closed, and the estimate shows only for an item that
    // is neither and has a positive duration.
    if (current) {
        line->addWidget(liveAgendaPill(L10n::t(u"Current"_s), KitPalette::textTone(accent), row));
    } else if (closed) {
        line->addWidget(liveAgendaPill(L10n::t(u"Closed"_s), KitPalette::mutedText(), row));
    } else if (item.estimatedDurationMinutes > 0) {
        auto* estimate = new KitText(L10n::f(u"{0}m"_s, {item.estimatedDurationMinutes}), {.pixelSize = 12},
                                     &KitPalette::mutedText, row);
        estimate->setObjectName(u"liveAgendaEstimate"_s);
        line->addWidget(estimate);
    }
    if (host) {
        auto* more = new QToolButton(row);
        more->setObjectName(u"liveAgendaMenu"_s);
        more->setAutoRaise(true);
        more->setIcon(AppIcon::icon(AppGlyph::moreVert, &KitPalette::currentMuted));
        more->setAccessibleName(L10n::f(u"Options for {0}"_s, {item.title}));
        more->setToolTip(L10n::t(u"More options"_s));
        // The item is captured as a copy, because the snapshot it came from can be replaced while
        // the row lives. The snapshot itself is read again at the click, so the entries fit the
        // state of that moment.
        connect(more, &QToolButton::clicked, this, [this, more, item] {
            const LiveWorkspaceState& st = _controller->state();
            if (!st.snapshot)
                return;
            auto* menu = new QMenu(more);
            menu->setObjectName(u"liveAgendaRowMenu"_s);
            // Each click makes a new menu and `popup` returns at once, so the menu has to live on
            // the heap and delete itself when closed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const LiveAgendaMenuEntry& entry : liveAgendaMenuEntries(*st.snapshot, item)) {
                if (entry.value.isEmpty()) {
                    menu->addSeparator();
                    continue;
                }
                QAction* action = menu->addAction(entry.text);
                action->setData(entry.value);
                connect(action, &QAction::triggered, this,
                        [this, item, value = entry.value] { runMenu(item, value); });
            }
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        line->addWidget(more);
    }
    return row;
}

// "start" is tested before the table because it needs a length from the user; the other timer
// actions go straight to the controller with 0 seconds. An unknown value does nothing.
void LiveAgendaCard::runMenu(const LiveAgendaItem& item, const QString& value)
{
    if (value == u"current"_s)
        spawn(_controller->makeCurrent(item));
    else if (value == u"close"_s)
        spawn(_controller->closeAgendaItem(item));
    else if (value == u"start"_s)
        spawn(_startTimer(item));
    else if (agendaTimerActions().contains(value))
        spawn(_controller->agendaTimerAction(item, agendaTimerActions().value(value), 0));
}

QCoro::Task<> LiveAgendaCard::_startTimer(LiveAgendaItem item)
{
    // The card or the controller can be destroyed while the prompt is open, so both are watched
    // and checked after the wait. The item is a by-value parameter and so lives in the coroutine's
    // own frame.
    QPointer<LiveAgendaCard> self(this);
    QPointer<LiveWorkspaceController> controller(_controller);
    const int suggested = LiveWorkspaceController::timerMinutesFor(item);
    const std::optional<int> minutes = co_await promptMinutes(this, suggested);
    // Ends quietly on a cancelled prompt and on zero or negative minutes; an answer of 5 goes on
    // as 300 seconds.
    if (!self || !controller || !minutes || *minutes < 1)
        co_return;
    const QString start = u"Start"_s;
    const int seconds = *minutes * kSecondsPerMinute;
    co_await controller->agendaTimerAction(item, start, seconds);
}

// Returns nothing both for a cancelled prompt and for text that is not a whole number, such as
// "1.5" or an empty answer; " 15 " gives 15. The range is not checked here: "0" comes back as 0,
// and `_startTimer` turns it away.
QCoro::Task<std::optional<int>> LiveAgendaCard::promptMinutes(QWidget* context, int suggested)
{
    PromptTextOptions options;
    options.label = L10n::t(u"Minutes"_s);
    options.initial = QString::number(suggested);
    options.keyboardType = PromptKeyboard::number;
    options.okLabel = L10n::t(u"Start"_s);
    const QString title = L10n::t(u"Timer length"_s);
    const std::optional<QString> answer = co_await promptText(context, title, options);
    if (!answer)
        co_return std::nullopt;
    bool ok = false;
    const int minutes = answer->trimmed().toInt(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return minutes;
}

// --- the timer card -------------------------------------------------------------------------------------

LiveTimerCard::LiveTimerCard(const LiveTimerState& timer, QWidget* parent) : QWidget(parent)
{
    // The values are copied into labels once and no connection is made, so a later reading of the
    // timer needs a new card.
    setObjectName(u"liveTimerCard"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new KitCard(u"liveTimerCardFace"_s, this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout(card);
    // Decided once, so the icon, the time and the "warns" property agree.
    const bool warn = liveTimerWarns(timer);
    const auto warning = [] { return KitPalette::current().danger; };
    row->addWidget(new AppIconView(AppGlyph::schedule, 24,
                                   warn ? KitText::ColorFn(warning)
                                        : KitText::ColorFn([] { return KitPalette::current().primary; }),
                                   card));
    auto* time = new KitText(
        liveTimerText(timer.remainingSeconds), {.pixelSize = kTimerTextSize, .weight = QFont::ExtraBold},
        warn ? KitText::ColorFn(warning) : KitText::ColorFn(&KitPalette::currentTitle), card);
    time->setObjectName(u"liveTimerTime"_s);
    time->setProperty("warns", warn);
    row->addWidget(time);
    auto* caption = new KitText(timer.running() ? L10n::t(u"Agenda timer running"_s)
                                                : L10n::f(u"Agenda timer {0}"_s, {timer.state}),
                                {.pixelSize = 13}, &KitPalette::mutedText, card);
    caption->setObjectName(u"liveTimerCaption"_s);
    row->addWidget(caption, 1);
}

} // namespace quorvel
