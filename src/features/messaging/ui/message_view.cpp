#include "features/messaging/ui/message_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"
#include "features/messaging/message_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRowMarginV = 3;
constexpr int kRowMarginH = 12;
constexpr int kPadH = 12;
constexpr int kPadV = 8;
constexpr int kGap = 4;
constexpr int kRadius = 16;
constexpr int kTail = 4;
constexpr int kTextPx = 14;
constexpr int kTimePx = 11;
constexpr int kCacheCap = 4000;

QFont withPixels(QFont f, int px, bool italic = false)
{
    f.setPixelSize(px);
    f.setItalic(italic);
    return f;
}

// Rounded on every corner but one lower corner, the side the bubble comes from.
QPainterPath bubblePath(const QRectF& r, bool tailRight)
{
    QPainterPath path;
    const double bl = tailRight ? kRadius : kTail;
    const double br = tailRight ? kTail : kRadius;
    path.moveTo(r.left() + kRadius, r.top());
    path.lineTo(r.right() - kRadius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + kRadius);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + kRadius);
    path.quadTo(r.left(), r.top(), r.left() + kRadius, r.top());
    path.closeSubpath();
    return path;
}

} // namespace

MessageDelegate::MessageDelegate(QListView* view, Sources sources)
    : QStyledItemDelegate(view)
    , _view(view)
    , _sources(std::move(sources))
{
}

int MessageDelegate::_maxBubbleWidth() const
{
    const int available = _view->viewport()->width() - 2 * kRowMarginH;
    return std::max(80, std::min(available * 3 / 4, 560));
}

const MessageDelegate::Bubble& MessageDelegate::_bubble(const MessageListModel& model, int row) const
{
    const ChatMessage& m = model.at(row);
    const int maxWidth = _maxBubbleWidth();
    const QString key =
        m.messageId + u'|' + QString::number(model.revision(row)) + u'|' + QString::number(maxWidth);
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        return *it;
    if (_cache.size() > kCacheCap)
        _cache.clear();
    ++_made;
    Bubble b;
    b.deleted = m.isRetracted;
    const QString text = m.isRetracted ? L10n::t(u"This message was deleted"_s) : m.text;
    b.text = std::make_shared<QTextLayout>(text, withPixels(_view->font(), kTextPx, m.isRetracted));
    const bool rtl = text.isRightToLeft();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    b.text->setTextOption(option);
    // Laid out twice: at the widest a bubble may be to find where lines break, then at the width of its
    // widest line, so that right-to-left lines end at the bubble's right padding.
    const auto layoutAt = [&](double lineWidth) {
        double top = 0;
        double wide = 0;
        b.text->beginLayout();
        for (QTextLine line = b.text->createLine(); line.isValid(); line = b.text->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, top));
            top += line.height();
            wide = std::max(wide, line.naturalTextWidth());
        }
        b.text->endLayout();
        return QSizeF(wide, top);
    };
    const QSizeF first = layoutAt(maxWidth - 2 * kPadH);
    const QSizeF fitted = layoutAt(std::ceil(first.width()));
    const double widest = fitted.width();
    const double height = fitted.height();
    b.textSize = QSizeF(widest, height);
    b.time = _sources.timeLabel ? _sources.timeLabel(m) : QString();
    if (m.isEdited && !m.isRetracted)
        b.time += L10n::t(u" · edited"_s);
    const QFontMetrics timeMetrics(withPixels(_view->font(), kTimePx));
    const int innerWidth = std::max(int(std::ceil(widest)), timeMetrics.horizontalAdvance(b.time));
    b.size = QSize(innerWidth + 2 * kPadH, int(std::ceil(height)) + kGap + timeMetrics.height() + 2 * kPadV);
    return *_cache.insert(key, b);
}

QSize MessageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (!model)
        return {};
    const Bubble& b = _bubble(*model, index.row());
    return {_view->viewport()->width(), b.size.height() + 2 * kRowMarginV};
}

void MessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (!model)
        return;
    const ChatMessage& m = model->at(index.row());
    const Bubble& b = _bubble(*model, index.row());
    const bool mine = _sources.isMine && _sources.isMine(m);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Own messages at the end side: the right in left-to-right, the left in right-to-left.
    const bool atRight = mine != rtl;
    const QRect row = option.rect;
    const int x = atRight ? row.right() - kRowMarginH - b.size.width() + 1 : row.left() + kRowMarginH;
    const QRectF bubble(x, row.top() + kRowMarginV, b.size.width(), b.size.height());

    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDark();
    const QColor fill =
        mine ? QColor(0x0A, 0x7F, 0xB0) : (dark ? QColor(0x2C, 0x33, 0x3A) : QColor(0xEE, 0xF1, 0xF4));
    const QColor ink = mine ? QColor(Qt::white) : KitPalette::current().title;
    const QColor soft = mine ? QColor(255, 255, 255, 190) : KitPalette::current().muted;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(bubblePath(bubble, atRight));
    p.setPen(b.deleted ? soft : ink);
    const double textX = bubble.left() + kPadH;
    p.save();
    p.setClipRect(bubble.adjusted(kPadH - 1, 0, -kPadH + 1, 0));
    b.text->draw(&p, QPointF(textX, bubble.top() + kPadV));
    p.restore();
    p.setFont(withPixels(option.font, kTimePx));
    p.setPen(soft);
    const QRectF timeRect(bubble.left() + kPadH, bubble.top() + kPadV + b.textSize.height() + kGap,
                          bubble.width() - 2 * kPadH, QFontMetrics(p.font()).height());
    p.drawText(timeRect, int((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter),
               b.time);
    p.restore();
}

MessageView::MessageView(QWidget* parent) : QListView(parent)
{
    setObjectName(u"conversationMessages"_s);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    _jump = new QPropertyAnimation(verticalScrollBar(), "value", this);
    _jump->setDuration(kJumpMs);
    _jump->setEasingCurve(QEasingCurve::OutCubic);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (_jump->state() != QAbstractAnimation::Running)
            loadOlderIfNeeded();
    });
}

void MessageView::setMessages(MessageListModel* model)
{
    _model = model;
    setModel(model);
}

void MessageView::jumpToBottom()
{
    QTimer::singleShot(0, this, [this] {
        if (!_model)
            return;
        executeDelayedItemsLayout();
        _jump->stop();
        _jump->setStartValue(verticalScrollBar()->value());
        _jump->setEndValue(verticalScrollBar()->maximum());
        _jump->start();
    });
}

bool MessageView::loadOlderIfNeeded()
{
    if (!_model || _prepending || _model->hiddenCount() == 0)
        return false;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() > viewport()->height())
        return false;
    _prepending = true;
    // Kept by its distance from the end, which the rows added above do not change.
    const int fromEnd = bar->maximum() - bar->value();
    _model->showMore();
    doItemsLayout();
    bar->setValue(bar->maximum() - fromEnd);
    _prepending = false;
    return true;
}

} // namespace quorvel
