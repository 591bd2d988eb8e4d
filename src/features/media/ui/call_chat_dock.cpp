/*
 * Shows the chat of a running call: a panel with the lines and a text field, a dock that places
 * this panel beside or over the call view, and a badge that lays an unread count over a widget.
 * The panel follows the controller's `changed` signal only between its show and hide events, and
 * marks messages as read only in that time. Showing it through the dock is thus what starts the
 * updates. A request to close is passed outwards; the dock itself changes only through `setOpen`.
 */
#include "features/media/ui/call_chat_dock.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/media/live_media_controller.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kChatSendSize = 40;
constexpr int kChatBadgeHeight = 16;

// The colours of a bubble: this user's on the accent colour, others' on a dark grey.
QColor chatBubbleFill(bool mine)
{
    return mine ? KitPalette::current().primary : QColor(0x3A, 0x3F, 0x47);
}

// One line of the chat, headed by its sender.
class ChatBubble : public QWidget {
public:
    ChatBubble(const CallChatMessage& message, QWidget* parent) : QWidget(parent), _mine(message.mine)
    {
        setObjectName(message.mine ? u"chatBubbleMine"_s : u"chatBubbleOther"_s);
        setMaximumWidth(CallChatPanel::kBubbleMaxWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
        column->setSpacing(Space::xxs);
        const QColor fill = chatBubbleFill(_mine);
        const auto ink = [fill] { return KitPalette::contentOn(fill); };
        auto* head = new KitText(_mine ? L10n::t(u"You"_s) : message.name, TextStyle::captionBold, ink, this);
        head->setObjectName(u"chatBubbleHead"_s);
        head->setMaxLines(1);
        column->addWidget(head);
        auto* text = new KitText(message.text, TextStyle::body, ink, this);
        text->setObjectName(u"chatBubbleText"_s);
        column->addWidget(text);
        // Joins sender and text, for example "You: Hello", so a screen reader gets the bubble as
        // one item.
        setAccessibleName(head->text() + u": "_s + message.text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chatBubbleFill(_mine));
        painter.drawRoundedRect(QRectF(rect()), Radius::lg, Radius::lg);
    }

private:
    bool _mine;
};

// The red count of the chat badge.
class ChatCountPip : public QWidget {
public:
    explicit ChatCountPip(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"chatBadge"_s);
        // The pip lies over the wrapped widget, so clicks on it have to reach what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text)
    {
        _text = text;
        QFont f = font();
        f.setPixelSize(int(FontSize::badge));
        f.setBold(true);
        // The font is set on the widget as well as measured, so painting uses the same font that
        // the width was worked out with.
        setFont(f);
        setAccessibleName(text);
        // The width is never less than the height. A text that needs 13 pixels with its padding
        // gets 16 by 16, which the half-height radius draws as a circle; a wider one becomes a
        // pill.
        setFixedSize(std::max(kChatBadgeHeight, QFontMetrics(f).horizontalAdvance(text) + Space::sm * 2),
                     kChatBadgeHeight);
        // Going from "2" to "3" may leave the size as it was, so the repaint is asked for
        // explicitly.
        update();
    }
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC6, 0x28, 0x28));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

} // namespace

CallChatPanel::CallChatPanel(LiveMediaController* controller, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _scroll(new KitScrollArea(this))
    , _field(new QLineEdit(this))
{
    setObjectName(u"callChatPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    // The dock may lay the panel over the call view, so it has to paint its own background.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(Space::xl, Space::md, Space::md, Space::md);
    auto* title =
        new KitText(L10n::t(u"In-call chat"_s), TextStyle::subtitleBold, KitPalette::currentTitle, this);
    title->setHeading(true);
    header->addWidget(title, 1);
    auto* close = new KitIconButton(this);
    close->setObjectName(u"chatClose"_s);
    close->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().title; }));
    close->setToolTip(L10n::t(u"Close"_s));
    close->setAccessibleName(close->toolTip());
    // The panel does not hide itself: the signal goes through the dock to whoever calls `setOpen`.
    connect(close, &QAbstractButton::clicked, this, &CallChatPanel::closeRequested);
    header->addWidget(close);
    column->addLayout(header);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    _scroll->setObjectName(u"chatLines"_s);
    column->addWidget(_scroll, 1);

    auto* composer = new QHBoxLayout;
    composer->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    composer->setSpacing(Space::md);
    _field->setObjectName(u"chatField"_s);
    _field->setPlaceholderText(L10n::t(u"Type a message"_s));
    _field->setAccessibleName(_field->placeholderText());
    _field->setMaxLength(kMaxLength);
    connect(_field, &QLineEdit::returnPressed, this, &CallChatPanel::send);
    composer->addWidget(_field, 1);
    auto* sendButton = new KitIconButton(this);
    sendButton->setObjectName(u"chatSend"_s);
    sendButton->setFixedSize(kChatSendSize, kChatSendSize);
    sendButton->setIcon(AppIcon::icon(AppIcon::send, [] { return KitPalette::current().primary; }));
    sendButton->setToolTip(L10n::t(u"Send"_s));
    sendButton->setAccessibleName(sendButton->toolTip());
    connect(sendButton, &QAbstractButton::clicked, this, &CallChatPanel::send);
    composer->addWidget(sendButton);
    column->addLayout(composer);
    // Gives the scroll area its first content before the panel is ever shown.
    _rebuild();
}

void CallChatPanel::send()
{
    const QString text = _field->text().trimmed();
    // A blank text stays in the field and sends nothing.
    if (text.isEmpty() || !_controller)
        return;
    // Cleared without waiting for the send, so the user can go on typing. The text was copied
    // before.
    _field->clear();
    spawn(_controller->sendChat(text));
}

void CallChatPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!_controller)
        return;
    // Marking as read and noting the count come before the connect, so a `changed` emitted by the
    // marking does not run `_follow` yet.
    _controller->markChatRead();
    _shownCount = _controller->chatMessages().size();
    // Qt also sends show events with no hide event handled in between, such as when the window
    // system restores a window. Dropping the old connection keeps `_follow` from running twice per
    // change.
    disconnect(_listening);
    _listening = connect(_controller.data(), &LiveMediaController::changed, this, &CallChatPanel::_follow);
    _rebuild();
    _scrollToEndSoon();
}

void CallChatPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden panel must not mark new messages as read, or the unread count would never grow.
    disconnect(_listening);
}

void CallChatPanel::_follow()
{
    if (!_controller || !isVisible())
        return;
    const qsizetype count = _controller->chatMessages().size();
    if (count != _shownCount) {
        // Stored before marking as read: should that emit `changed`, the nested call finds an
        // equal count and does not mark again.
        _shownCount = count;
        _controller->markChatRead();
        // This may stand before the rebuild because it only queues the scrolling, which runs after
        // this method has returned.
        _scrollToEndSoon();
    }
    _rebuild();
}

void CallChatPanel::_scrollToEndSoon()
{
    // The bar's maximum is right only once the new content is laid out, so the jump waits for the
    // next turn of the event loop. With `this` as context, it is dropped if the panel is deleted
    // first.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = _scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void CallChatPanel::_rebuild()
{
    // A snapshot of the fields compared with the last drawn one. On the first call both lists may
    // be empty and equal; the test of `_lines` then still lets the "No messages yet." text be
    // built.
    QList<std::tuple<QString, QString, bool, bool>> lines;
    if (_controller) {
        for (const CallChatMessage& m : _controller->chatMessages())
            lines.append({m.name, m.text, m.mine, m.sent});
    }
    // The controller changes for much more than its chat (levels, speakers): the list is drawn again
    // only when its lines changed.
    if (_lines && lines == _drawn)
        return;
    _drawn = lines;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    column->setSpacing(Space::md);
    if (lines.isEmpty()) {
        auto* empty =
            new KitText(L10n::t(u"No messages yet."_s), TextStyle::body, KitPalette::currentMuted, content);
        empty->setObjectName(u"chatEmpty"_s);
        empty->setAlignment(Qt::AlignHCenter);
        // Together with the stretch at the end this centres the text vertically. Chat lines get
        // only the end stretch and so stay at the top.
        column->addStretch(1);
        column->addWidget(empty);
    } else {
        // The controller is present here, since the lines could only have come from it. Trailing
        // and leading alignment swap sides in a right-to-left layout.
        for (const CallChatMessage& m : _controller->chatMessages())
            column->addWidget(new ChatBubble(m, content), 0, m.mine ? Qt::AlignTrailing : Qt::AlignLeading);
    }
    column->addStretch(1);
    _lines = content;
    _scroll->setContent(content);
}

CallChatDock::CallChatDock(LiveMediaController* controller, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _child(child)
{
    setObjectName(u"callChatDock"_s);
    // The dock becomes the child's parent and sets its geometry by hand, without a layout.
    _child->setParent(this);
    // Without a controller there is no panel, and the child then fills the dock even when it is
    // open.
    if (_controller) {
        _panel = new CallChatPanel(_controller, this);
        _panel->hide();
        connect(_panel, &CallChatPanel::closeRequested, this, &CallChatDock::closeRequested);
    }
    _place();
}

void CallChatDock::setOpen(bool open)
{
    _open = open;
    _place();
}

void CallChatDock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void CallChatDock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction brings no resize, yet the panel has to move to the other side.
    if (event->type() == QEvent::LayoutDirectionChange)
        _place();
}

void CallChatDock::_place()
{
    const QRect all = rect();
    if (!_open || !_panel || !_controller) {
        if (_panel)
            _panel->hide();
        _child->setGeometry(all);
        return;
    }
    if (sideBySide()) {
        // `setGeometry` takes plain coordinates that Qt does not mirror, so both cases are written
        // out: the panel is on the right in a left-to-right layout and on the left otherwise.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int rest = all.width() - kPanelWidth;
        _child->setGeometry(rtl ? QRect(kPanelWidth, 0, rest, all.height())
                                : QRect(0, 0, rest, all.height()));
        _panel->setGeometry(rtl ? QRect(0, 0, kPanelWidth, all.height())
                                : QRect(rest, 0, kPanelWidth, all.height()));
    } else {
        _child->setGeometry(all);
        _panel->setGeometry(all);
    }
    // Needed where both fill the whole dock, so that the panel covers the child. The show that
    // follows triggers the panel's `showEvent`; on a panel already visible it does nothing, so a
    // resize does not start that work again.
    _panel->raise();
    _panel->show();
}

CallChatBadge::CallChatBadge(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _badge(new ChatCountPip(this))
{
    setObjectName(u"callChatBadge"_s);
    auto* holder = new QHBoxLayout(this);
    holder->setContentsMargins(Space::xs, Space::xs, Space::xs, Space::xs);
    holder->addWidget(child);
    // The pip is not in the layout, so it takes no room from the child and is positioned by
    // `_place`.
    _badge->hide();
}

QString CallChatBadge::badgeTextFor(int count)
{
    // Zero and negative counts give no text, which hides the pip. 9 gives "9", 10 and 250 both
    // give "9+".
    if (count <= 0)
        return {};
    return count >= 10 ? u"9+"_s : QString::number(count);
}

void CallChatBadge::setCount(int count)
{
    _count = count;
    const QString text = badgeTextFor(count);
    // The cast holds because the constructor puts only a `ChatCountPip` in `_badge`. The text
    // comes before `_place`, as it sets the width that the position depends on.
    static_cast<ChatCountPip*>(_badge)->setText(text);
    _badge->setVisible(!text.isEmpty());
    _place();
}

QString CallChatBadge::badgeText() const
{
    // Asks whether the pip would show if this widget did, so the answer is right even before the
    // window is visible.
    return _badge->isVisibleTo(this) ? static_cast<ChatCountPip*>(_badge)->text() : QString();
}

void CallChatBadge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void CallChatBadge::_place()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Keeps the pip in the top trailing corner: in a widget 48 wide, a pip of 16 goes to x = 32,
    // or to 0 in a right-to-left layout.
    _badge->move(rtl ? 0 : width() - _badge->width(), 0);
    _badge->raise();
}

} // namespace quorvel
