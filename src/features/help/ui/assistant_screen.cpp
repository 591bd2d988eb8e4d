/*
 * Runs a typed chat: a question goes from the field through _send to the coroutine _ask, and the
 * reply, or a text describing the failure, comes back as a bubble. _append records each message in
 * _messages and draws it, so the bubbles and the history sent with a question stay in step. _busy
 * lets one question run at a time, and _alive, shared with the running coroutine, tells it whether
 * the screen still exists when the answer arrives. A separate watch on aiStatusProvider shows or
 * hides the notice above the conversation and does not block sending.
 */
#include "features/help/ui/assistant_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using help_assistant::ChatMessage;
using namespace detail_parts;

AssistantQuestionField::AssistantQuestionField(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(u"assistantField"_s);
    setPlaceholderText(L10n::t(u"Type your question…"_s));
    setAccessibleName(L10n::t(u"Type your question…"_s));
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &AssistantQuestionField::_fitLines);
    _fitLines();
}

QSize AssistantQuestionField::sizeHint() const
{
    // QPlainTextEdit's document layout reports its height in lines, not pixels, so the value can
    // be clamped as a line count. Seven lines give a field four lines high, and the scroll bar
    // takes over from there; an empty document still gets one.
    const int lines = std::clamp(int(document()->size().height()), 1, kMaxLines);
    const int height =
        lines * fontMetrics().lineSpacing() + 2 * (frameWidth() + int(document()->documentMargin()));
    return {QPlainTextEdit::sizeHint().width(), height};
}

QSize AssistantQuestionField::minimumSizeHint() const
{
    return sizeHint();
}

void AssistantQuestionField::_fitLines()
{
    setFixedHeight(sizeHint().height());
}

void AssistantQuestionField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // The frame and the font are known once the field is polished.
    _fitLines();
}

void AssistantQuestionField::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning before the base
    // class sees the key keeps the line break out of the text; with Shift held, the key goes on to
    // QPlainTextEdit.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT sendRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

AssistantScreen::AssistantScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"assistantScreen"_s);
    const KitPalette& palette = KitPalette::current();

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::lg);
    layout->setSpacing(Space::md);

    _notice = tintedBox(u"assistantNotice"_s, palette.danger, column);
    auto* noticeLine = new QHBoxLayout(_notice);
    noticeLine->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    _noticeText = plain(QString(), _notice, FontSize::label);
    _noticeText->setObjectName(u"assistantNoticeText"_s);
    noticeLine->addWidget(_noticeText, 1);
    _notice->hide();
    layout->addWidget(_notice);

    // Page 0 is the empty hint and page 1 the bubble list. _append switches by index, so the two
    // must be added in this order.
    _centre = new QStackedWidget(column);
    auto* empty = new QWidget;
    empty->setObjectName(u"assistantEmpty"_s);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* icon = new AppIconView(
        AppGlyph::smartToy, IconSize::hero, [] { return KitPalette::current().primary; }, empty);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    KitText* emptyText = muted(
        L10n::t(u"Ask the Quorvel assistant anything about\nmeetings, resolutions, surveys, or the app."_s),
        empty, FontSize::body);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    _centre->addWidget(empty);

    _list = new KitScrollArea;
    _list->setObjectName(u"assistantList"_s);
    auto* bubbles = new QWidget;
    _bubbles = new QVBoxLayout(bubbles);
    _bubbles->setContentsMargins(0, Space::md, 0, Space::md);
    _bubbles->setSpacing(Space::md);
    // This stretch stays the last item, so a few bubbles sit at the top; _append inserts in front
    // of it.
    _bubbles->addStretch(1);
    _list->setContent(bubbles);
    _centre->addWidget(_list);
    layout->addWidget(_centre, 1);

    _thinking = new QWidget(column);
    _thinking->setObjectName(u"assistantThinking"_s);
    auto* thinkingLine = new QHBoxLayout(_thinking);
    thinkingLine->setContentsMargins(0, 0, 0, 0);
    thinkingLine->addWidget(new ProgressSpinner(IconSize::small, _thinking));
    thinkingLine->addWidget(muted(L10n::t(u"Thinking…"_s), _thinking));
    thinkingLine->addStretch(1);
    _thinking->hide();
    layout->addWidget(_thinking);

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(Space::md);
    _field = new AssistantQuestionField(column);
    inputRow->addWidget(_field, 1);
    _sendButton = tonedFilled(L10n::t(u"Send"_s), palette.primary, column, AppGlyph::send);
    _sendButton->setObjectName(u"assistantSend"_s);
    _sendButton->setAccessibleName(L10n::t(u"Send"_s));
    inputRow->addWidget(_sendButton, 0, Qt::AlignBottom);
    layout->addLayout(inputRow);

    auto* page =
        new PageScaffold(L10n::t(u"Help Assistant"_s), new ContentWidthLimiter(column, ContentWidth::page));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    connect(_sendButton, &QPushButton::clicked, this, &AssistantScreen::_send);
    connect(_field, &AssistantQuestionField::sendRequested, this, &AssistantScreen::_send);
    // _showStatus writes to _notice and _noticeText, so the watch starts once both exist.
    _scope.watch(this, aiStatusProvider, &AssistantScreen::_showStatus);
}

// A pending _ask holds its own reference to the flag, so it can still read it after the members
// are gone.
AssistantScreen::~AssistantScreen()
{
    *_alive = false;
}

// Shows the notice for a settled value that reports no model; while loading or after an error it
// stays hidden. The status's own message wins over the built-in text when it has one.
void AssistantScreen::_showStatus(const AsyncValue<AiStatus>& status)
{
    const AiStatus* value = status.valueOrNull();
    const bool unavailable = !status.isLoading() && !status.hasError() && value && !value->modelAvailable;
    if (unavailable) {
        _noticeText->setText(value->statusMessage.isEmpty()
                                 ? L10n::t(u"The assistant model is not available."_s)
                                 : value->statusMessage);
    }
    _notice->setVisible(unavailable);
}

void AssistantScreen::_send()
{
    // The _busy test matters for Enter: the disabled button stops clicks, but sendRequested still
    // arrives from the field. Text of spaces alone trims to nothing and is not sent.
    const QString question = _field->toPlainText().trimmed();
    if (question.isEmpty() || _busy)
        return;
    // The history is everything said before this question.
    const QList<ChatMessage> history = _messages;
    _field->clear();
    _append({u"user"_s, question});
    _setBusy(true);
    spawn(_ask(this, question, history));
}

// Static with arguments by value, because the coroutine can outlive the screen. The question and
// history live in the coroutine's frame, and alive and repository hold shared ownership; after the
// co_await, screen may be used only once alive has been checked.
QCoro::Task<> AssistantScreen::_ask(AssistantScreen* screen, QString question, QList<ChatMessage> history)
{
    const std::shared_ptr<bool> alive = screen->_alive;
    const std::shared_ptr<AiRepository> repository = screen->_scope.read(aiRepositoryProvider);
    QString shown;
    // Any exception becomes reply text, so the code below still runs and _busy is cleared;
    // otherwise one failed question would block all later ones. An answer counts only with success
    // set and text in it; next comes the response's message, then a fixed text.
    try {
        const AiAskResponse response = co_await repository->ask(question, history);
        if (response.success && !response.answer.isEmpty())
            shown = response.answer;
        else if (!response.message.isEmpty())
            shown = response.message;
        else
            shown = L10n::t(u"No answer was returned."_s);
    } catch (...) {
        shown = L10n::f(u"Error: {0}"_s, {userErrorMessage(std::current_exception())});
    }
    if (!*alive)
        co_return;
    screen->_append({u"assistant"_s, shown});
    screen->_setBusy(false);
}

void AssistantScreen::_append(ChatMessage message)
{
    const bool mine = message.role == u"user";
    _messages.append(message);
    const KitPalette& palette = KitPalette::current();
    auto* row = new QWidget;
    row->setObjectName(mine ? u"assistantMine"_s : u"assistantReply"_s);
    // The user's questions stay on the right and the answers on the left in either language.
    row->setLayoutDirection(Qt::LeftToRight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new QWidget(row);
    bubble->setObjectName(u"assistantBubble"_s);
    bubble->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = mine ? palette.primary : KitPalette::tint(palette.muted, 0.08);
    const QString border = mine ? u"none"_s : u"1px solid "_s + palette.outline.name(QColor::HexArgb);
    bubble->setStyleSheet(u"#assistantBubble { background: %1; border: %2; border-radius: %3px; }"_s
                              .arg(fill.name(QColor::HexArgb), border)
                              .arg(Radius::xl));
    auto* inner = new QHBoxLayout(bubble);
    inner->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    KitText* text = plain(message.content, bubble, FontSize::body);
    // The row is fixed left to right, so the text needs its own direction for Arabic to read from
    // the right.
    text->setLayoutDirection(L10n::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    const QColor ink = mine ? palette.onPrimary : palette.title;
    text->setColor([ink] { return ink; });
    inner->addWidget(text);
    // In a window 1000 pixels wide a bubble can grow to about 780; the lower bound keeps bubbles
    // readable in a narrow window.
    const int widest = int((window() ? window()->width() : width()) * kBubbleShare);
    bubble->setMaximumWidth(std::max(widest, Space::xl * 10));
    if (mine) {
        line->addStretch(1);
        line->addWidget(bubble);
    } else {
        line->addWidget(bubble);
        line->addStretch(1);
    }
    // The last item is the stretch: with two bubbles the count is 3, so the new row goes in at
    // index 2, after both bubbles.
    _bubbles->insertWidget(_bubbles->count() - 1, row);
    _centre->setCurrentIndex(1);
    _scrollToEnd();
}

void AssistantScreen::_setBusy(bool busy)
{
    _busy = busy;
    _thinking->setVisible(busy);
    _sendButton->setEnabled(!busy);
    // Showing or hiding the thinking line changes the room left for the list, so the end has to be
    // found again.
    _scrollToEnd();
}

void AssistantScreen::_scrollToEnd()
{
    // The zero timer waits for the event loop, so that the layout can take in the new bubble and
    // update the bar's maximum first. With this as its context, the call is dropped if the screen
    // is destroyed before then.
    QPointer<KitScrollArea> list(_list);
    QTimer::singleShot(0, this, [list] {
        if (!list || !list->isVisible())
            return;
        QScrollBar* bar = list->verticalScrollBar();
        auto* move = new QPropertyAnimation(bar, "value", bar);
        move->setDuration(kScrollMs);
        move->setEasingCurve(QEasingCurve::OutCubic);
        move->setEndValue(bar->maximum());
        move->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace quorvel
