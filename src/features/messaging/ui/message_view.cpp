/*
 * Paints a chat thread as rows of message bubbles and turns mouse input on them into signals or
 * opened links. The delegate measures a message once into a cached Bubble, which holds sizes and
 * laid-out text but no colours or positions. For a given row, _place then turns that Bubble into
 * rectangles, and both painting and hit testing use them, so a tap lands on what is drawn. The
 * heights added up in _bubble and the steps down the row in _place follow the same order and must
 * change together. The view around it keeps the list at its end while the user is there, reveals
 * older rows near the top, and tells clicks, drags and long presses apart.
 */
#include "features/messaging/ui/message_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "domain/avatar_initials.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/ui/chat_avatar.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRowMarginV = Space::xxsPlus;
constexpr int kRowMarginH = Space::lg;
constexpr int kPadH = 12;
constexpr int kPadV = 8;
constexpr int kAttachmentGap = Space::sm;
constexpr int kColumnGap = Space::sm;
// Radius of the one lower corner that stays nearly square; the other three corners use Radius::xl.
constexpr int kTail = 4;
constexpr int kTextPx = FontSize::body;
constexpr int kTimePx = 11;
constexpr int kNamePx = 12;
constexpr int kChipPx = 13;
constexpr int kChipHeight = 24;
constexpr int kChipGap = Space::xs;
constexpr int kDeletedIcon = 14;
constexpr QSize kVoice{200, 40};
constexpr int kFileChipWidth = 240;
constexpr int kFileChipHeight = 48;
// Count of measured bubbles above which the whole cache is dropped; see _bubble.
constexpr int kCacheCap = 4000;
// Pixels, horizontal plus vertical, that a press may wander before it stops counting as a click or
// long press.
constexpr int kMessageViewDragSlop = 8;

// Sets size, slant and weight together, so a bold or italic base font does not carry over unless
// the caller asks for it.
QFont withPixels(QFont f, int px, bool italic = false, QFont::Weight weight = QFont::Normal)
{
    f.setPixelSize(px);
    f.setItalic(italic);
    f.setWeight(weight);
    return f;
}

// Rounded on every corner but one lower corner: the right one for own messages, the left one for
// others', whatever the layout direction.
QPainterPath bubblePath(const QRectF& r, bool tailRight)
{
    QPainterPath path;
    const double bl = tailRight ? Radius::xl : kTail;
    const double br = tailRight ? kTail : Radius::xl;
    // Runs clockwise from the top edge; each quadTo takes the sharp corner of the rectangle as its
    // control point, which rounds that corner off.
    path.moveTo(r.left() + Radius::xl, r.top());
    path.lineTo(r.right() - Radius::xl, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + Radius::xl);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + Radius::xl);
    path.quadTo(r.left(), r.top(), r.left() + Radius::xl, r.top());
    path.closeSubpath();
    return path;
}

// A quarter-turn arc: the still picture of a progress indicator in a painted row.
void paintSpinner(QPainter& p, const QRectF& r, const QColor& color)
{
    p.save();
    QPen pen(color, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise. The arc
    // starts at twelve o'clock and sweeps 270 degrees, leaving the upper left quarter open.
    p.drawArc(r, 90 * 16, -270 * 16);
    p.restore();
}

// A circle crossed by a bar: the sign of a deleted message.
void paintBlocked(QPainter& p, const QRectF& r, const QColor& color)
{
    p.save();
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    // Drawn one pixel inside, so that half of the 1.5 pixel stroke does not spill over the
    // rectangle.
    const QRectF c = r.adjusted(1, 1, -1, -1);
    p.drawEllipse(c);
    // The bar's ends nearly touch the circle: in a 14 pixel icon the circle is 12 wide, d is 4.2,
    // and the ends lie about 5.9 from the centre against a radius of 6.
    const double d = c.width() * 0.35;
    p.drawLine(QPointF(c.center().x() - d, c.center().y() + d),
               QPointF(c.center().x() + d, c.center().y() - d));
    p.restore();
}

// Two upright bars placed evenly about the middle. In an 18 pixel square they span about 3.6 to
// 7.6 and 10.4 to 14.4.
void paintPause(QPainter& p, const QRectF& r, const QColor& color)
{
    const double w = r.width() * 0.22;
    p.fillRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.15, w, r.height() * 0.7), color);
    p.fillRect(QRectF(r.right() - r.width() * 0.2 - w, r.top() + r.height() * 0.15, w, r.height() * 0.7),
               color);
}

// Five bars of a sound wave.
void paintWave(QPainter& p, const QRectF& r, const QColor& color)
{
    p.save();
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    constexpr double heights[] = {0.35, 0.7, 1.0, 0.6, 0.3};
    for (int i = 0; i < 5; ++i) {
        // Each bar stands in the middle of its own fifth of the width: for 28 pixels at 2.8, 8.4,
        // 14, 19.6 and 25.2.
        const double x = r.left() + r.width() * (i + 0.5) / 5;
        // Half the bar's height, as the line runs this far both above and below the centre.
        const double h = r.height() * heights[i] / 2;
        p.drawLine(QPointF(x, r.center().y() - h), QPointF(x, r.center().y() + h));
    }
    p.restore();
}

// Numbers, times and sizes read left to right whatever the page's direction.
QTextOption leftToRight(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

} // namespace

// The chips are both measured and painted with this font; using another one in either place would
// make the emoji overrun the count or leave a gap.
QFont MessageDelegate::emojiFont(const QFont& base, int pixelSize)
{
    QFont f = withPixels(base, pixelSize);
    // Ahead of the text fonts, some of which draw a few emoji in outline only.
    f.setFamilies(QStringList{u"Noto Color Emoji"_s} + base.families() + QStringList{base.family()});
    return f;
}

// The view is also the Qt parent, so it outlives the delegate's use of it. The sources are
// callbacks that may be left empty; each call to one is guarded by a check.
MessageDelegate::MessageDelegate(QListView* view, Sources sources)
    : QStyledItemDelegate(view)
    , _view(view)
    , _sources(std::move(sources))
{
}

// Three quarters of the free width, held between 80 and 560: 600 free pixels give 450, 800 give
// 560 rather than 600, and 100 give 80 rather than 75.
int MessageDelegate::_maxBubbleWidth() const
{
    // In a group the avatar column is taken off for own messages too, so both sides share one
    // limit.
    const int column = _sources.group ? kSenderColumn + kColumnGap : 0;
    const int available = _view->viewport()->width() - 2 * kRowMarginH - column;
    return std::max(80, std::min(available * 3 / 4, 560));
}

// The name and avatar head a run of messages from one sender: they show on the first message and
// wherever the sender's address differs from the one before. Own messages and threads of two never
// show them.
bool MessageDelegate::showsSender(const MessageListModel& model, int row) const
{
    const ChatMessage& m = model.at(row);
    if (!_sources.group || (_sources.isMine && _sources.isMine(m)))
        return false;
    const ChatMessage* previous = model.before(row);
    return !previous || previous->senderEmail != m.senderEmail;
}

// Returns the measured bubble, building it only when the cache has none for this exact state. The
// reference points into the cache, and a later call may clear or grow it, so use it before asking
// for another row.
const MessageDelegate::Bubble& MessageDelegate::_bubble(const MessageListModel& model, int row) const
{
    const ChatMessage& m = model.at(row);
    const int maxWidth = _maxBubbleWidth();
    const bool showSender = showsSender(model, row);
    Picture picture{.loading = false, .pixmap = {}};
    const bool wantsPicture = !m.isRetracted && m.hasAttachment() && m.isImageAttachment();
    if (wantsPicture && _sources.picture)
        picture = _sources.picture(m.attachmentUrl);
    // The picture's state is part of the key: l while loading, n when there is none, p once it is
    // there. Without it the placeholder would stay cached after the picture arrives. For that
    // reason the source is asked before the lookup.
    const QChar pictureState = picture.loading ? u'l' : picture.pixmap.isNull() ? u'n' : u'p';
    // The key has to name what changes the measured result: the revision stands for edits to the
    // message, the width for resizing, and the sender flag for a neighbour that came or went
    // above. A new input to the measuring below needs a place here unless a revision covers it.
    const QString key = m.messageId + u'|' + QString::number(model.revision(row)) + u'|' +
                        QString::number(maxWidth) + u'|' + QChar(showSender ? u's' : u'-') + pictureState;
    if (auto it = _cache.constFind(key); it != _cache.constEnd())
        return *it;
    // Entries for old widths and revisions are never removed singly, so the whole cache is emptied
    // when it grows too large; the rows in view are then measured again as they are needed.
    if (_cache.size() > kCacheCap)
        _cache.clear();
    // Counts bubbles really measured, not lookups answered from the cache.
    ++_made;
    Bubble b;
    b.deleted = m.isRetracted;
    b.showSender = showSender;
    b.sender = m.senderName;
    // Room for content between the two side paddings; a bubble at the lower limit of 80 leaves 56.
    const int innerMax = maxWidth - 2 * kPadH;

    // The order matters: voice comes first, then a picture by its loading state, and the file chip
    // takes the rest, including a picture that could not be had, so the attachment can still be
    // tapped.
    if (!b.deleted && m.hasAttachment()) {
        if (m.isVoiceAttachment()) {
            b.attachment = Attachment::voice;
            b.attachmentSize = QSize(std::min(kVoice.width(), innerMax), kVoice.height());
        } else if (wantsPicture && picture.loading) {
            b.attachment = Attachment::pictureLoading;
            b.attachmentSize = QSize(std::min(kPictureLoading.width(), innerMax), kPictureLoading.height());
        } else if (wantsPicture && !picture.pixmap.isNull()) {
            b.attachment = Attachment::picture;
            b.picture = picture.pixmap;
            const QSize box(std::min(kPictureMax.width(), innerMax), kPictureMax.height());
            // Fits the box without growing the picture. In a box of 240 by 300, a picture of 480
            // by 300 becomes 240 by 150, while one of 100 by 50 is first scaled up and then
            // bounded back to 100 by 50.
            b.attachmentSize =
                picture.pixmap.size().scaled(box, Qt::KeepAspectRatio).boundedTo(picture.pixmap.size());
            // A very narrow or flat picture still gets 40 pixels each way, as far as the box
            // allows, because this size is also its tap area: 240 by 8 becomes 240 by 40.
            if (b.attachmentSize.width() < 40 || b.attachmentSize.height() < 40)
                b.attachmentSize = b.attachmentSize.expandedTo(QSize(40, 40)).boundedTo(box);
        } else {
            b.attachment = Attachment::file;
            b.attachmentSize = QSize(std::min(kFileChipWidth, innerMax), kFileChipHeight);
        }
    }

    QString shown;
    if (b.deleted) {
        shown = L10n::t(u"This message was deleted"_s);
        // Room beside the notice for the blocked sign: 14 pixels of icon and 6 of gap.
        b.textIndent = kDeletedIcon + 6;
    } else if (!m.text.isEmpty()) {
        // The shown text can differ from the stored one, so mention runs and links are both
        // positions in the shown text. Searching m.text for links instead could underline the
        // wrong letters.
        const MentionText mentioned = mentionText(m.text, _sources.mentionNames);
        shown = mentioned.shown;
        b.mentions = mentioned.mentions;
        for (const TextLink& link : findLinks(shown)) {
            // Two ranges overlap when each starts before the other ends. A mention at 0 with
            // length 5 and a link starting at 5 only touch, so that link is kept; one starting at
            // 4 is dropped.
            const bool inMention = std::any_of(b.mentions.cbegin(), b.mentions.cend(), [&](const auto& r) {
                return link.start < r.start + r.length && r.start < link.start + link.length;
            });
            if (!inMention)
                b.links.append(link);
        }
    }
    if (!shown.isEmpty()) {
        const QFont font = withPixels(_view->font(), kTextPx, b.deleted);
        // Held by a shared pointer, so copying the Bubble into the cache copies no layout.
        b.text = std::make_shared<QTextLayout>(shown, font);
        // The deletion notice is in the app's language and follows the page, while a message
        // follows the direction of its own text, whichever way the page runs.
        b.textDirection = b.deleted ? _view->layoutDirection() : textDirOf(shown);
        const bool rtl = b.textDirection == Qt::RightToLeft;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(b.textDirection);
        // AlignAbsolute keeps Qt from swapping left and right again for right-to-left text.
        option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        b.text->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        // Bold belongs to the layout because it makes letters wider and can move line breaks.
        // Colours do not, so paint adds them when drawing.
        for (const MentionText::Run& r : std::as_const(b.mentions)) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            formats.append({int(r.start), int(r.length), bold});
        }
        b.text->setFormats(formats);
        // Laid out twice: at the widest a bubble may be to find where lines break, then at the width of
        // its widest line, so that right-to-left lines end at the bubble's right padding.
        const auto layoutAt = [&](double lineWidth) {
            double top = 0;
            double wide = 0;
            // Starting a layout discards the lines of the previous pass, which is what lets the
            // same object be laid out again.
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
        const QSizeF first = layoutAt(innerMax - b.textIndent);
        // Rounded up, as a width even a fraction below the widest line would break that line
        // again: 118.4 becomes 119.
        b.textSize = layoutAt(std::ceil(first.width()));
    }

    const QFontMetrics timeMetrics(withPixels(_view->font(), kTimePx));
    int innerWidth = int(std::ceil(b.textSize.width() + b.textIndent));
    int innerHeight = int(std::ceil(b.textSize.height()));
    // A deleted message shows neither time nor attachment, so its bubble is just the notice and
    // the padding.
    if (!b.deleted) {
        b.time = _sources.timeLabel ? _sources.timeLabel(m) : QString();
        int timeWidth = timeMetrics.horizontalAdvance(b.time);
        if (m.isEdited) {
            b.edited = L10n::t(u"edited"_s);
            timeWidth += timeMetrics.horizontalAdvance(u" · "_s) +
                         QFontMetrics(withPixels(_view->font(), kTimePx, true)).horizontalAdvance(b.edited);
        }
        // The widest part decides. A voice note without text, with a time narrower than its 200
        // pixels, gives 200 plus twice 12, a bubble of 224.
        innerWidth = std::max({innerWidth, timeWidth, b.attachmentSize.width()});
        // The gap above the time is there only when text stands over it; _place skips it in the
        // same case.
        innerHeight += (b.text ? Space::xs : 0) + timeMetrics.height();
        if (b.attachment != Attachment::none)
            innerHeight += b.attachmentSize.height() + kAttachmentGap;
    }
    b.size = QSize(innerWidth + 2 * kPadH, innerHeight + 2 * kPadV);

    // Reactions with at least one giver, in the server's order, flowed into lines as wide as a bubble.
    const QFontMetrics chipMetrics(withPixels(_view->font(), kChipPx));
    int lineWidth = 0;
    for (const auto& reaction : m.reactions()) {
        if (reaction.second.isEmpty())
            continue;
        Chip chip{reaction.first, QString::number(reaction.second.size()), 0};
        // The 16 pixels are the 8 on either side that _paintChips insets. The space before the
        // count is measured but not drawn: emoji and count are painted at opposite ends, and it
        // becomes the gap between them.
        chip.width = QFontMetrics(emojiFont(_view->font(), kChipPx)).horizontalAdvance(chip.emoji) +
                     chipMetrics.horizontalAdvance(u' ' + chip.count) + 16;
        // Starts a line for the first chip and whenever the next would pass the limit. A chip
        // wider than the limit still gets a line to itself, so none is lost.
        if (b.chipLines.isEmpty() || lineWidth + kChipGap + chip.width > maxWidth) {
            b.chipLines.append(QList<Chip>());
            lineWidth = 0;
        } else {
            lineWidth += kChipGap;
        }
        b.chipLines.last().append(chip);
        lineWidth += chip.width;
    }
    // The name's font and the 2 extra pixels must match those in _place, or the bubble would shift
    // against the row height reported here.
    const int nameHeight = b.showSender ? QFontMetrics(withPixels(_view->font(), kNamePx)).height() + 2 : 0;
    // One gap under the bubble, then 24 pixels a line with a gap between lines and none after the
    // last: two lines take 48 pixels and two gaps.
    const int chipsHeight =
        b.chipLines.isEmpty() ? 0 : kChipGap + int(b.chipLines.size()) * (kChipHeight + kChipGap) - kChipGap;
    // The full row height, which sizeHint hands to the list, so anything painted beyond it would
    // run into the next row.
    b.height = nameHeight + b.size.height() + chipsHeight + 2 * kRowMarginV;
    return *_cache.insert(key, b);
}

// Turns measured sizes into rectangles for one row. It depends on the side and page direction,
// which are not in the cache key, and so is worked out on each paint and hit test.
MessageDelegate::Placed MessageDelegate::_place(const Bubble& b, const QRect& row, bool mine, bool rtl) const
{
    Placed at;
    // Own messages at the end side: the right in left-to-right, the left in right-to-left.
    at.atRight = mine != rtl;
    // Kept free beside each message of others in a group, even where no avatar is drawn, so that a
    // run of messages lines up under its first.
    const int column = (_sources.group && !mine) ? kSenderColumn + kColumnGap : 0;
    const double top = row.top() + kRowMarginV;
    const double nameHeight =
        b.showSender ? QFontMetrics(withPixels(_view->font(), kNamePx)).height() + 2 : 0;
    // QRect::right() is the last pixel inside the row, so 1 is added to get the true edge.
    const double left = at.atRight ? row.right() + 1 - kRowMarginH - column - b.size.width()
                                   : row.left() + kRowMarginH + column;
    at.bubble = QRectF(left, top + nameHeight, b.size.width(), b.size.height());
    if (column) {
        const double x =
            at.atRight ? row.right() + 1 - kRowMarginH - kSenderColumn : row.left() + kRowMarginH;
        at.avatar = QRectF(x, at.bubble.top(), kSenderColumn, kSenderColumn);
    }
    const int maxWidth = _maxBubbleWidth();
    // The name and the chips may be wider than a short bubble: they get a box of the full bubble
    // limit that shares the bubble's outer edge.
    const double sideLeft = at.atRight ? at.bubble.right() - maxWidth : at.bubble.left();
    at.name = QRectF(sideLeft, top, maxWidth, nameHeight);
    const QSizeF attachment(b.attachmentSize);
    // The attachment follows the page's direction, while the text below follows its own, so the
    // two can start at opposite sides of one bubble.
    const double attachmentX =
        rtl ? at.bubble.right() - kPadH - attachment.width() : at.bubble.left() + kPadH;
    at.attachment = QRectF(QPointF(attachmentX, at.bubble.top() + kPadV), attachment);
    double y = at.bubble.top() + kPadV;
    if (b.attachment != Attachment::none)
        y += attachment.height() + kAttachmentGap;
    const bool textRtl = b.textDirection == Qt::RightToLeft;
    // The icon's indent is left at the page's start side. Only a deleted message has one, and its
    // text direction is the page's.
    at.text = QPointF(textRtl ? at.bubble.right() - kPadH - b.textSize.width() - (rtl ? b.textIndent : 0)
                              : at.bubble.left() + kPadH + (rtl ? 0 : b.textIndent),
                      y);
    if (b.text)
        y += b.textSize.height() + Space::xs;
    at.time = QRectF(at.bubble.left() + kPadH, y, at.bubble.width() - 2 * kPadH,
                     QFontMetrics(withPixels(_view->font(), kTimePx)).height());
    // What is left of the row height once margins, name, bubble and the gap are taken off, which
    // is the height of the chip lines.
    at.chips = QRectF(sideLeft, at.bubble.bottom() + kChipGap, maxWidth,
                      b.height - 2 * kRowMarginV - nameHeight - b.size.height() - kChipGap);
    return at;
}

// The width is the viewport's because a bubble chooses its own side within a full row. Measuring
// here fills the cache that paint then reads.
QSize MessageDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (!model)
        return {};
    return {_view->viewport()->width(), _bubble(*model, index.row()).height};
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
    const Placed at = _place(b, option.rect, mine, rtl);
    const KitPalette& palette = KitPalette::current();
    const QColor accent = QColor::fromRgba(kChatAccent);

    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Whether to draw the avatar depends on showSender, not on the column, which is reserved on
    // later rows of a run as well.
    if (b.showSender && !at.avatar.isNull()) {
        ChatAvatarSpec spec;
        spec.radius = kSenderColumn / 2.0;
        spec.initials = avatarInitials(m.senderName);
        spec.photoUrl = m.senderPhotoUrl;
        const QPixmap photo = _sources.photo ? _sources.photo(m.senderPhotoUrl) : QPixmap();
        chat_avatar::paint(p, at.avatar.topLeft(), spec, photo, std::nullopt);
    }
    if (b.showSender) {
        const QFont nameFont = withPixels(option.font, kNamePx, false, QFont::Bold);
        p.setFont(nameFont);
        p.setPen(accent);
        const QString name =
            QFontMetrics(nameFont).elidedText(b.sender, Qt::ElideRight, int(at.name.width()));
        p.drawText(at.name,
                   int((at.atRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop),
                   name);
    }

    const bool dark = AppTheme::isDark();
    QColor fill = mine ? accent : (dark ? QColor(0x2C, 0x33, 0x3A) : QColor(0xEE, 0xF1, 0xF4));
    // Overrides the accent for own messages too; onAccent is therefore false for a deleted one,
    // and its ink comes from the palette instead of being white on pale grey.
    if (b.deleted)
        fill = dark ? QColor(0x24, 0x29, 0x2E) : QColor(0xF5, 0xF6, 0xF8);
    const bool onAccent = mine && !b.deleted;
    const QColor ink = onAccent ? QColor(Qt::white) : palette.title;
    const QColor soft = onAccent ? QColor(255, 255, 255, 190) : palette.muted;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(bubblePath(at.bubble, mine));

    if (b.attachment != Attachment::none)
        _paintAttachment(p, m, b, at.attachment, onAccent);

    if (b.text) {
        if (b.deleted) {
            // Undoes the indent from _place. Left to right, the icon goes back 20 pixels to the
            // padding; right to left, it starts 6 past the text and its 14 pixels end at the right
            // padding.
            const double iconX = rtl ? at.text.x() + b.textSize.width() + 6 : at.text.x() - b.textIndent;
            // The sign is centred on the first line only, so it stays at the top when the notice
            // wraps.
            const double lineHeight = b.text->lineCount() ? b.text->lineAt(0).height() : kDeletedIcon;
            paintBlocked(
                p, QRectF(iconX, at.text.y() + (lineHeight - kDeletedIcon) / 2, kDeletedIcon, kDeletedIcon),
                soft);
        }
        // Passed to draw instead of being set on the layout, which is cached and knows nothing of
        // theme or side.
        QList<QTextLayout::FormatRange> colours;
        const QColor mentionColour = onAccent ? QColor(Qt::white) : accent;
        for (const MentionText::Run& r : b.mentions) {
            QTextCharFormat f;
            f.setForeground(mentionColour);
            colours.append({int(r.start), int(r.length), f});
        }
        for (const TextLink& link : b.links) {
            QTextCharFormat f;
            f.setForeground(onAccent ? QColor(Qt::white) : accent);
            f.setFontUnderline(true);
            colours.append({int(link.start), int(link.length), f});
        }
        p.setPen(b.deleted ? soft : ink);
        b.text->draw(&p, at.text, colours);
    }

    if (!b.deleted) {
        // The time, then " · " and "edited" in italics, at the end side of the bubble and in the
        // page's reading order; the time itself always reads left to right.
        const QFont timeFont = withPixels(option.font, kTimePx);
        const QFont editedFont = withPixels(option.font, kTimePx, true);
        struct Run {
            QString text;
            QFont font;
        };
        QList<Run> runs{{b.time, timeFont}};
        if (!b.edited.isEmpty())
            runs << Run{u" · "_s, timeFont} << Run{b.edited, editedFont};
        // The runs are always painted from left to right, so reversing them puts the time
        // rightmost, where a right-to-left reader starts.
        if (rtl)
            std::reverse(runs.begin(), runs.end());
        double total = 0;
        for (const Run& r : runs)
            total += QFontMetricsF(r.font).horizontalAdvance(r.text);
        double x = rtl ? at.time.left() : at.time.right() - total;
        p.setPen(soft);
        for (const Run& r : runs) {
            const double width = QFontMetricsF(r.font).horizontalAdvance(r.text);
            p.setFont(r.font);
            // One pixel of slack, because a box narrower than its text by a rounding error could
            // wrap or shift it.
            p.drawText(QRectF(x, at.time.top(), width + 1, at.time.height()), r.text,
                       leftToRight(Qt::AlignVCenter));
            x += width;
        }
    }
    _paintChips(p, b, at.chips, at.atRight, rtl);
    p.restore();
}

void MessageDelegate::_paintAttachment(QPainter& p, const ChatMessage& m, const Bubble& b, const QRectF& area,
                                       bool onAccent) const
{
    const KitPalette& palette = KitPalette::current();
    const QColor accent = QColor::fromRgba(kChatAccent);
    const QColor ink = onAccent ? QColor(Qt::white) : palette.title;
    const QColor soft = onAccent ? QColor(255, 255, 255, 200) : palette.muted;
    const QColor panel = onAccent ? QColor(255, 255, 255, 40) : KitPalette::tint(accent, 0.08);
    const bool rtl = _view->layoutDirection() == Qt::RightToLeft;
    // A logical strip from the start edge of the area turned into the painted one.
    const auto strip = [&](double x, double width) {
        // In an area 200 wide, strip(44, 28) covers 44 to 72 from the left edge, or 128 to 156
        // when mirrored for right to left.
        return rtl ? QRectF(area.right() - x - width, area.top(), width, area.height())
                   : QRectF(area.left() + x, area.top(), width, area.height());
    };
    p.save();
    switch (b.attachment) {
    case Attachment::none:
        break;
    case Attachment::voice: {
        // The voice area is 40 high, so 2 off the top and bottom makes the 36 wide strip a circle.
        const QRectF button = strip(0, 36).adjusted(0, 2, 0, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(onAccent ? QColor(255, 255, 255, 60) : KitPalette::tint(accent, 0.15));
        p.drawEllipse(button);
        const QRectF glyph = button.adjusted(9, 9, -9, -9);
        const QColor glyphColour = onAccent ? QColor(Qt::white) : accent;
        // Fetching is asked before playing, so a note that is both shows the spinner. Neither
        // state is in the cached bubble; a change needs only a repaint, not a new measurement.
        if (_sources.fetching && _sources.fetching(m.messageId))
            paintSpinner(p, glyph, glyphColour);
        else if (_sources.playing && _sources.playing(m.messageId))
            paintPause(p, glyph, glyphColour);
        else
            AppIcon::paint(p, glyph, AppIcon::play, glyphColour);
        paintWave(p, strip(44, 28).adjusted(0, 10, 0, -10), soft);
        p.setFont(withPixels(_view->font(), 13, false, QFont::Medium));
        p.setPen(ink);
        p.drawText(
            strip(80, area.width() - 80), voiceLabel(m.attachmentDurationMs),
            leftToRight((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter));
        break;
    }
    case Attachment::pictureLoading:
        p.setPen(Qt::NoPen);
        p.setBrush(panel);
        p.drawRoundedRect(area, Radius::mdPlus, Radius::mdPlus);
        paintSpinner(p, QRectF(area.center() - QPointF(11, 11), QSizeF(22, 22)), soft);
        break;
    case Attachment::picture: {
        QPainterPath clip;
        clip.addRoundedRect(area, Radius::mdPlus, Radius::mdPlus);
        // Rounds the picture's corners; the restore at the end lifts the clip again.
        p.setClipPath(clip);
        p.drawPixmap(area, b.picture, QRectF(b.picture.rect()));
        break;
    }
    case Attachment::file: {
        p.setPen(Qt::NoPen);
        p.setBrush(panel);
        p.drawRoundedRect(area, Radius::mdPlus, Radius::mdPlus);
        AppIcon::paint(p, strip(10, 24).adjusted(0, 12, 0, -12), AppIcon::description,
                       onAccent ? QColor(Qt::white) : accent);
        AppIcon::paint(p, strip(area.width() - 30, 20).adjusted(0, 14, 0, -14), AppIcon::download, soft);
        // Leaves 42 for the icon side and 36 for the download sign: in a chip of 240 the text gets
        // 162, from 42 to 204, and the sign stands at 210 to 230.
        const QRectF lines = strip(42, area.width() - 42 - 36);
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        const QFont nameFont = withPixels(_view->font(), 13, false, QFont::DemiBold);
        const QString name = m.attachmentName.isEmpty() ? L10n::t(u"File"_s) : m.attachmentName;
        p.setFont(nameFont);
        p.setPen(ink);
        const bool sized = m.attachmentSize.has_value();
        // With a known size the name takes the upper half and the size the lower; without one the
        // name is centred in the whole chip.
        const QRectF nameRect = sized ? lines.adjusted(0, 6, 0, -lines.height() / 2) : lines;
        // Elided in the middle, which keeps both the start of the name and its extension readable.
        p.drawText(nameRect, int(side | (sized ? Qt::AlignBottom : Qt::AlignVCenter)),
                   QFontMetrics(nameFont).elidedText(name, Qt::ElideMiddle, int(lines.width())));
        if (sized) {
            p.setFont(withPixels(_view->font(), 11));
            p.setPen(soft);
            p.drawText(lines.adjusted(0, lines.height() / 2 + 2, 0, -4), fmtSize(*m.attachmentSize),
                       leftToRight(side | Qt::AlignTop));
        }
        break;
    }
    }
    p.restore();
}

void MessageDelegate::_paintChips(QPainter& p, const Bubble& b, const QRectF& area, bool atRight,
                                  bool rtl) const
{
    if (b.chipLines.isEmpty())
        return;
    const KitPalette& palette = KitPalette::current();
    const QFont font = withPixels(_view->font(), kChipPx);
    p.save();
    p.setFont(font);
    double y = area.top();
    for (const QList<Chip>& line : b.chipLines) {
        // Starts one gap below zero because the loop adds a gap for every chip, and a line has one
        // gap fewer than chips.
        double width = -kChipGap;
        for (const Chip& c : line)
            width += c.width + kChipGap;
        // Each line sits at the bubble's side and reads in the page's direction.
        double x = atRight ? area.right() - width : area.left();
        // A copy, since the cached line must keep the server's order.
        QList<Chip> ordered = line;
        if (rtl)
            std::reverse(ordered.begin(), ordered.end());
        for (const Chip& c : ordered) {
            const QRectF chip(x, y, c.width, kChipHeight);
            p.setPen(QPen(palette.outline, 1));
            p.setBrush(KitPalette::theme().cardBackground);
            p.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), kChipHeight / 2.0, kChipHeight / 2.0);
            p.setPen(palette.title);
            const QRectF inner = chip.adjusted(8, 0, -8, 0);
            p.setFont(emojiFont(_view->font(), kChipPx));
            p.drawText(inner, c.emoji, leftToRight(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter));
            p.setFont(font);
            p.drawText(inner, c.count, leftToRight(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter));
            x += c.width + kChipGap;
        }
        y += kChipHeight + kChipGap;
    }
    p.restore();
}

// Tells what lies under a point given in the same coordinates as the row's rectangle. The inner
// parts are tried before the bubble itself; the name, the avatar, the chips and the empty sides of
// the row count as nothing.
MessageDelegate::Hit MessageDelegate::hitAt(const QModelIndex& index, const QRect& rowRect,
                                            QPoint point) const
{
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (!model)
        return {};
    const ChatMessage& m = model->at(index.row());
    const Bubble& b = _bubble(*model, index.row());
    const bool mine = _sources.isMine && _sources.isMine(m);
    const Placed at = _place(b, rowRect, mine, _view->layoutDirection() == Qt::RightToLeft);
    if (!at.bubble.contains(point))
        return {};
    if (b.attachment != Attachment::none && at.attachment.contains(point))
        return {.part = Hit::Part::attachment};
    if (b.text && !b.links.isEmpty()) {
        // The layout's lines start at its own origin, so the point is moved there before they are
        // compared.
        const QPointF local = QPointF(point) - at.text;
        for (int i = 0; i < b.text->lineCount(); ++i) {
            const QTextLine line = b.text->lineAt(i);
            if (!line.rect().contains(local))
                continue;
            // Asks for the character under the point, not the nearest gap between two, so the
            // right half of a link's last letter still belongs to the link.
            const int cursor = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (const TextLink& link : b.links) {
                if (cursor >= link.start && cursor < link.start + link.length)
                    return {.part = Hit::Part::link, .url = link.url};
            }
        }
    }
    return {.part = Hit::Part::bubble};
}

MessageView::MessageView(QWidget* parent) : QListView(parent)
{
    setObjectName(u"conversationMessages"_s);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    // Row heights depend on the viewport's width through the line breaks, so a resize has to lay
    // the rows out again.
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    _jump = new QPropertyAnimation(verticalScrollBar(), "value", this);
    _jump->setDuration(kJumpMs);
    _jump->setEasingCurve(QEasingCurve::OutCubic);
    // Older rows are not loaded during a jump: adding them moves the scroll value and maximum
    // while the animation is still driving the bar.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (_jump->state() != QAbstractAnimation::Running)
            loadOlderIfNeeded();
    });
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        // Remembered until the next press, so that letting go after the actions were requested
        // does not also open a link or attachment.
        _longPressed = true;
        if (_pressedRow >= 0)
            Q_EMIT actionsRequested(_pressedRow);
    });
}

void MessageView::setMessages(MessageListModel* model)
{
    _model = model;
    setModel(model);
    // A changed row may grow, for example by its first reaction, which would push the newest
    // message out of view.
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, &MessageView::_stayAtEndIfThere);
}

void MessageView::jumpToBottom()
{
    // Waits for the next turn of the event loop, so rows added in the current one are counted. The
    // pending layout is then forced, as the bar's maximum is stale until it has run.
    QTimer::singleShot(0, this, [this] {
        if (!_model)
            return;
        executeDelayedItemsLayout();
        // An earlier jump is stopped first and the new one starts from wherever the bar has got
        // to.
        _jump->stop();
        _jump->setStartValue(verticalScrollBar()->value());
        _jump->setEndValue(verticalScrollBar()->maximum());
        _jump->start();
    });
}

void MessageView::relayout()
{
    // Must come before the layout is scheduled: it judges by the present scroll position whether
    // the user is at the end.
    _stayAtEndIfThere();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void MessageView::_stayAtEndIfThere()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool heading = _jump->state() == QAbstractAnimation::Running;
    // A user who has scrolled up to read is left there. A running jump counts as being at the end,
    // although the bar has not reached it yet.
    if (!heading && bar->value() < bar->maximum())
        return;
    // Asked before the view lays the changed rows out: look again after that layout.
    QTimer::singleShot(0, this, [this] {
        executeDelayedItemsLayout();
        QScrollBar* end = verticalScrollBar();
        // A running jump is given the new end; setting the bar directly would be overwritten by
        // its next step.
        if (_jump->state() == QAbstractAnimation::Running)
            _jump->setEndValue(end->maximum());
        else
            end->setValue(end->maximum());
    });
}

// Shows more of the model's hidden older rows once the bar is within one viewport height of the
// top, and returns whether it did.
bool MessageView::loadOlderIfNeeded()
{
    if (!_model || _prepending || _model->hiddenCount() == 0)
        return false;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() > viewport()->height())
        return false;
    // Layout and setValue below change the scroll bar, whose signal calls this method again; the
    // flag stops that nested call.
    _prepending = true;
    // Kept by its distance from the end, which the rows added above do not change.
    const int fromEnd = bar->maximum() - bar->value();
    _model->showMore();
    // Laid out at once, as the next line needs the maximum that includes the new rows.
    doItemsLayout();
    // With a maximum of 1000 and a value of 100 the distance is 900. If the new rows add 600, the
    // value becomes 700 and the same messages stay in place.
    bar->setValue(bar->maximum() - fromEnd);
    _prepending = false;
    return true;
}

MessageDelegate::Hit MessageView::hitAt(QPoint viewportPoint, int* row) const
{
    const QModelIndex index = indexAt(viewportPoint);
    const auto* delegate = qobject_cast<const MessageDelegate*>(itemDelegate());
    if (!index.isValid() || !delegate)
        return {};
    // The row is filled in for any valid index, even when the point misses the bubble, so callers
    // must look at the part as well.
    if (row)
        *row = index.row();
    return delegate->hitAt(index, visualRect(index), viewportPoint);
}

void MessageView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    // Any button clears what an earlier press left behind, so a right click cannot be followed by
    // a late long press.
    _longPress.stop();
    _longPressed = false;
    _pressedRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    int row = -1;
    // The long press is armed only over a bubble; a press beside it leaves _pressedRow at -1.
    if (hitAt(event->position().toPoint(), &row).part == MessageDelegate::Hit::Part::none)
        return;
    _pressedRow = row;
    _pressedAt = event->position().toPoint();
    _longPress.start();
}

void MessageView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    // A move of 4 by 4 makes 8 and still counts as a press; 5 by 4 makes 9 and cancels it.
    // Stopping the timer also rules out a click on release.
    if (_longPress.isActive() &&
        (event->position().toPoint() - _pressedAt).manhattanLength() > kMessageViewDragSlop) {
        _longPress.stop();
        _pressedRow = -1;
    }
}

void MessageView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // Read before the timer is stopped: a timer still running means the button was neither held
    // too long nor dragged.
    const bool wasClick = _longPress.isActive() && !_longPressed;
    _longPress.stop();
    const int pressed = _pressedRow;
    _pressedRow = -1;
    if (!wasClick || event->button() != Qt::LeftButton)
        return;
    int row = -1;
    const MessageDelegate::Hit hit = hitAt(event->position().toPoint(), &row);
    // The list may have scrolled or changed under the pointer, so the release has to land on the
    // row that was pressed.
    if (row != pressed)
        return;
    if (hit.part == MessageDelegate::Hit::Part::attachment) {
        Q_EMIT attachmentActivated(row);
    } else if (hit.part == MessageDelegate::Hit::Part::link) {
        // Only web and mail addresses are ever links; nothing else is handed to the desktop.
        const QString scheme = hit.url.scheme().toLower();
        if (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s)
            QDesktopServices::openUrl(hit.url);
    }
}

// The right-click way to the same actions as a long press; outside a bubble nothing is requested.
void MessageView::contextMenuEvent(QContextMenuEvent* event)
{
    int row = -1;
    if (hitAt(event->pos(), &row).part == MessageDelegate::Hit::Part::none)
        return;
    event->accept();
    Q_EMIT actionsRequested(row);
}

} // namespace quorvel
