/*
 * Builds the message input as two stacked pages, the writing row and the recording bar. Buttons
 * and the send shortcut only emit request signals; the owner does the work and reports its state
 * through the setters, which swap buttons for spinners and switch pages. Sending and uploading are
 * separate flags that together decide whether voice recording is available. The field's height is
 * refitted whenever its text changes, and nothing here clears the text after a send.
 */
#include "features/messaging/ui/chat_composer.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/progress_spinner.h"
#include "features/messaging/ui/chat_avatar.h"

#include <QHBoxLayout>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A paper clip, drawn in the colour of the moment like the kit's glyphs.
// The composer's own glyphs, drawn on a 24-unit square centred on the origin in the given colour.
class ComposerGlyphEngine : public QIconEngine {
public:
    using Draw = void (*)(QPainter& p, double unit);
    // The colour is a function, not a value, so it is looked up at each paint and can follow a
    // theme change.
    ComposerGlyphEngine(Draw draw, std::function<QColor()> color) : _draw(draw), _color(std::move(color)) {}
    QIconEngine* clone() const override { return new ComposerGlyphEngine(_draw, _color); }
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor c = _color();
        if (mode == QIcon::Disabled)
            c.setAlphaF(0.4);
        // Scales the 24-unit design to the icon: a 20 pixel wide icon gives u = 0.83 and a pen of
        // 1.5 pixels.
        const double u = rect.width() / 24.0;
        QPen pen(c, 1.8 * u);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // Puts the origin in the middle, which the draw functions rely on for their signed
        // coordinates and for rotating in place.
        p->translate(rect.center());
        _draw(*p, u);
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap out(size);
        // A new pixmap has undefined content, so it must be cleared before the glyph is drawn over
        // it.
        out.fill(Qt::transparent);
        QPainter p(&out);
        paint(&p, QRect(QPoint(), size), mode, state);
        return out;
    }

private:
    Draw _draw;
    std::function<QColor()> _color;
};

// Two nested loops open at the bottom, as a clip is bent, leaning to the right.
void drawComposerPaperclip(QPainter& p, double u)
{
    // The rotation is not undone here; the save and restore in the engine's `paint` contain it.
    p.rotate(45);
    QPainterPath clip;
    clip.moveTo(2.5 * u, 6 * u);
    clip.lineTo(2.5 * u, -6 * u);
    // `arcTo` first draws a straight line to the arc's start, so the side that stopped at -6 runs
    // on to -8.5. The arc then goes over the top to the left side.
    clip.arcTo(QRectF(-2.5 * u, -11 * u, 5 * u, 5 * u), 0, 180);
    clip.lineTo(-2.5 * u, 8 * u);
    clip.arcTo(QRectF(-2.5 * u, 5.5 * u, 5 * u, 5 * u), 180, 180);
    clip.moveTo(0, 5 * u);
    clip.lineTo(0, -4 * u);
    p.drawPath(clip);
}

// A microphone: the capsule, the holder's arc under it, the stand and its foot.
void drawComposerMicrophone(QPainter& p, double u)
{
    // The corner radius of 3 is half the width of 6, which makes both ends full half circles.
    p.drawRoundedRect(QRectF(-3 * u, -9 * u, 6 * u, 11 * u), 3 * u, 3 * u);
    QPainterPath holder(QPointF(-6.5 * u, -1 * u));
    // The square's centre is at y = -1, so the arc starts exactly at the path's first point and
    // reaches its lowest point at 5.5, where the stand begins.
    holder.arcTo(QRectF(-6.5 * u, -7.5 * u, 13 * u, 13 * u), 180, 180);
    p.drawPath(holder);
    p.drawLine(QPointF(0, 5.5 * u), QPointF(0, 9 * u));
    p.drawLine(QPointF(-3.5 * u, 9 * u), QPointF(3.5 * u, 9 * u));
}

QIcon composerGlyph(ComposerGlyphEngine::Draw draw)
{
    // The icon takes ownership of the engine.
    return QIcon(new ComposerGlyphEngine(draw, [] { return KitPalette::current().muted; }));
}

QToolButton* composerButton(const char* name, const QIcon& icon, const QString& tip)
{
    // Created without a parent; the layout or stack it is added to adopts it. The button shows no
    // text, so the tip also serves as its accessible name.
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    b->setAutoRaise(true);
    b->setFixedSize(Size::iconButton, Size::iconButton);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// The button in a stack with a small spinner in its place for while its work runs.
QStackedWidget* withSpinner(QToolButton* button, const char* spinnerName)
{
    auto* spinnerHost = new QWidget;
    spinnerHost->setFixedSize(Size::iconButton, Size::iconButton);
    auto* spinnerLayout = new QHBoxLayout(spinnerHost);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new ProgressSpinner(18);
    spinner->setObjectName(QString::fromLatin1(spinnerName));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    auto* stack = new QStackedWidget;
    stack->setFixedSize(Size::iconButton, Size::iconButton);
    // The order matters: index 0 is the button and index 1 the spinner, as `setSending` and
    // `setUploading` expect. The equal fixed sizes keep the row from shifting when they swap.
    stack->addWidget(button);
    stack->addWidget(spinnerHost);
    return stack;
}

} // namespace

ChatComposer::ChatComposer(bool group, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"chatComposer"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget;
    outer->addWidget(_pages);
    auto* rowPage = new QWidget;
    // Becomes page 0, and the recording bar below becomes page 1; `setRecording` and `isRecording`
    // rely on these indexes.
    _pages->addWidget(rowPage);
    auto* row = new QHBoxLayout(rowPage);
    row->setContentsMargins(Space::md, Space::sm, Space::md, Space::md);
    row->setSpacing(Space::xs);
    _attach = composerButton("composerAttach", composerGlyph(&drawComposerPaperclip), L10n::t(u"Attach"_s));
    connect(_attach, &QToolButton::clicked, this, &ChatComposer::attachRequested);
    _attachStack = withSpinner(_attach, "composerUploading");
    // Bottom alignment keeps the buttons beside the last line while the field grows upwards.
    row->addWidget(_attachStack, 0, Qt::AlignBottom);
    if (group) {
        // Created only for a group, so other code that uses `_mention` must allow for a chat
        // without it.
        _mention = composerButton("composerMention",
                                  AppIcon::icon(AppIcon::person, [] { return KitPalette::current().muted; }),
                                  L10n::t(u"Mention"_s));
        connect(_mention, &QToolButton::clicked, this, &ChatComposer::mentionRequested);
        row->addWidget(_mention, 0, Qt::AlignBottom);
    }
    _field = new QPlainTextEdit;
    _field->setObjectName(u"composerField"_s);
    _field->setPlaceholderText(L10n::t(u"Message"_s));
    _field->setAccessibleName(L10n::t(u"Message"_s));
    // Tab moves on to the next control instead of typing a tab character, so the buttons can be
    // reached from the keyboard.
    _field->setTabChangesFocus(true);
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets `eventFilter` see key presses before the field handles them.
    _field->installEventFilter(this);
    // Also runs for changes made through `setText` and `insertAtCaret`, so `edited` does not prove
    // that the user typed. The height is already refitted when the signal goes out.
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        _fitLines();
        Q_EMIT edited();
    });
    row->addWidget(_field, 1);
    _voice = composerButton("composerVoice", composerGlyph(&drawComposerMicrophone),
                            L10n::t(u"Record voice message"_s));
    connect(_voice, &QToolButton::clicked, this, &ChatComposer::voiceRequested);
    row->addWidget(_voice, 0, Qt::AlignBottom);
    _send = composerButton("composerSend",
                           AppIcon::icon(AppIcon::send, [] { return QColor::fromRgba(kChatAccent); }),
                           L10n::t(u"Send"_s));
    connect(_send, &QToolButton::clicked, this, &ChatComposer::sendRequested);
    _sendStack = withSpinner(_send, "composerSending");
    row->addWidget(_sendStack, 0, Qt::AlignBottom);

    auto* barPage = new QWidget;
    barPage->setObjectName(u"recordingBar"_s);
    _pages->addWidget(barPage);
    auto* bar = new QHBoxLayout(barPage);
    bar->setContentsMargins(Space::md, Space::sm, Space::md, Space::md);
    bar->setSpacing(Space::md);
    _voiceCancel = composerButton(
        "recordingCancel", AppIcon::icon(AppIcon::deleteOutline, [] { return KitPalette::current().muted; }),
        L10n::t(u"Cancel"_s));
    connect(_voiceCancel, &QToolButton::clicked, this, &ChatComposer::voiceCancelRequested);
    bar->addWidget(_voiceCancel);
    auto* dot = new QLabel;
    dot->setFixedSize(Size::dotSmall, Size::dotSmall);
    dot->setStyleSheet(
        u"background: %1; border-radius: 5px;"_s.arg(QColor::fromRgba(KitPalette::kRed).name()));
    bar->addWidget(dot);
    _recordingText = new QLabel;
    _recordingText->setObjectName(u"recordingText"_s);
    bar->addWidget(_recordingText, 1);
    _voiceSend = composerButton("recordingSend",
                                AppIcon::icon(AppIcon::send, [] { return QColor::fromRgba(kChatAccent); }),
                                L10n::t(u"Send"_s));
    connect(_voiceSend, &QToolButton::clicked, this, &ChatComposer::voiceSendRequested);
    _voiceSendStack = withSpinner(_voiceSend, "recordingSending");
    bar->addWidget(_voiceSendStack);
    // Shows the writing row and gives the recording label its first text. The height must then be
    // set by hand, as no text change has happened yet.
    setRecording(false);
    _fitLines();
}

// Minutes and seconds are padded to two digits: 75 seconds gives 01:15. Minutes are not wrapped
// into hours, so 6000 seconds gives 100:00. The owner has to call this again for the time to
// advance.
void ChatComposer::setRecording(bool recording, int seconds)
{
    const auto twoDigits = [](int n) { return u"%1"_s.arg(n, 2, 10, QLatin1Char('0')); };
    _recordingText->setText(
        L10n::f(u"Recording…  {0}"_s, {twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60)}));
    _pages->setCurrentIndex(recording ? 1 : 0);
}

bool ChatComposer::isRecording() const
{
    // The visible page is itself the recording state; there is no separate flag to keep in step.
    return _pages->currentIndex() == 1;
}

QString ChatComposer::recordingText() const
{
    return _recordingText->text();
}

void ChatComposer::_enableVoice()
{
    // Looks at both flags, so a send that finishes during an upload does not enable recording too
    // early.
    _voice->setEnabled(!_sending && !_uploading);
}

QString ChatComposer::text() const
{
    return _field->toPlainText();
}

void ChatComposer::setText(const QString& text)
{
    _field->setPlainText(text);
    // Replacing the text puts the caret at the start, so it is moved to the end for the user to
    // type on.
    QTextCursor cursor = _field->textCursor();
    cursor.movePosition(QTextCursor::End);
    _field->setTextCursor(cursor);
}

void ChatComposer::setSending(bool sending)
{
    _sending = sending;
    _sendStack->setCurrentIndex(sending ? 1 : 0);
    _send->setEnabled(!sending);
    // Both pages are updated because a send can start from either the writing row or the recording
    // bar. The text field itself stays editable.
    _voiceSendStack->setCurrentIndex(sending ? 1 : 0);
    _voiceSend->setEnabled(!sending);
    _enableVoice();
}

void ChatComposer::setUploading(bool uploading)
{
    _uploading = uploading;
    _attachStack->setCurrentIndex(uploading ? 1 : 0);
    _attach->setEnabled(!uploading);
    _enableVoice();
}

void ChatComposer::insertAtCaret(const QString& text)
{
    QTextCursor cursor = _field->textCursor();
    // With a selection, the text goes in before it and the selected words are kept. With "world"
    // selected in "hello world", the position is 6, and inserting "@Ann " gives "hello @Ann world"
    // with the caret after the insertion.
    const int at = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
    cursor.clearSelection();
    cursor.setPosition(std::min(at, int(_field->toPlainText().size())));
    cursor.insertText(text);
    _field->setTextCursor(cursor);
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The main and the keypad Enter are different keys in Qt, so both are tested. Without Ctrl
        // the key goes on to the field and starts a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            // Emitted whatever the field holds and whether or not a send is running, so the
            // receiver decides what to do. Returning true keeps the field from handling the key as
            // well.
            Q_EMIT sendRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatComposer::_fitLines()
{
    const QFontMetrics metrics(_field->font());
    int lines = 0;
    // Counts lines as shown, not paragraphs: three paragraphs of which one wraps onto two lines
    // make 4. A block not laid out yet reports 0 lines and is counted as 1.
    for (QTextBlock block = _field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // Beyond `kMaxLines` the field stops growing and its vertical scroll bar takes over.
    lines = std::clamp(lines, 1, kMaxLines);
    // The frame and the document margin are each present above and below the text, hence the
    // factor of 2.
    const int frame = 2 * (_field->frameWidth() + int(_field->document()->documentMargin()));
    // The kit's field padding comes on top of the lines.
    _field->setFixedHeight(std::max(Size::control, lines * metrics.lineSpacing() + frame + Space::xxl));
}

} // namespace quorvel
