#include "features/messaging/ui/chat_composer.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/progress_spinner.h"
#include "features/messaging/ui/chat_avatar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QToolButton* composerButton(const char* name, AppIcon::Glyph glyph, const QString& tip,
                            std::function<QColor()> color)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(AppIcon::icon(glyph, std::move(color)));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFixedSize(40, 40);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

} // namespace

ChatComposer::ChatComposer(bool group, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"chatComposer"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(4);
    if (group) {
        _mention = composerButton("composerMention", AppIcon::person, L10n::t(u"Mention"_s),
                                  [] { return KitPalette::current().muted; });
        connect(_mention, &QToolButton::clicked, this, &ChatComposer::mentionRequested);
        row->addWidget(_mention, 0, Qt::AlignBottom);
    }
    _field = new QPlainTextEdit;
    _field->setObjectName(u"composerField"_s);
    _field->setPlaceholderText(L10n::t(u"Message"_s));
    _field->setAccessibleName(L10n::t(u"Message"_s));
    _field->setTabChangesFocus(true);
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->installEventFilter(this);
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        _fitLines();
        Q_EMIT edited();
    });
    row->addWidget(_field, 1);
    _send = composerButton("composerSend", AppIcon::send, L10n::t(u"Send"_s),
                           [] { return QColor::fromRgba(kChatAccent); });
    connect(_send, &QToolButton::clicked, this, &ChatComposer::sendRequested);
    auto* spinnerHost = new QWidget;
    spinnerHost->setFixedSize(40, 40);
    auto* spinnerLayout = new QHBoxLayout(spinnerHost);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new ProgressSpinner(18);
    spinner->setObjectName(u"composerSending"_s);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _sendStack = new QStackedWidget;
    _sendStack->setFixedSize(40, 40);
    _sendStack->addWidget(_send);
    _sendStack->addWidget(spinnerHost);
    row->addWidget(_sendStack, 0, Qt::AlignBottom);
    _fitLines();
}

QString ChatComposer::text() const
{
    return _field->toPlainText();
}

void ChatComposer::setText(const QString& text)
{
    _field->setPlainText(text);
    QTextCursor cursor = _field->textCursor();
    cursor.movePosition(QTextCursor::End);
    _field->setTextCursor(cursor);
}

void ChatComposer::setSending(bool sending)
{
    _sendStack->setCurrentIndex(sending ? 1 : 0);
    _send->setEnabled(!sending);
}

void ChatComposer::insertAtCaret(const QString& text)
{
    QTextCursor cursor = _field->textCursor();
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
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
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
    for (QTextBlock block = _field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, kMaxLines);
    const int frame = 2 * (_field->frameWidth() + int(_field->document()->documentMargin()));
    // The kit's field padding comes on top of the lines.
    _field->setFixedHeight(std::max(44, lines * metrics.lineSpacing() + frame + 20));
}

} // namespace quorvel
