/*
 * Holds the rows of a chat list, measures and paints them, and reports the row the user picks.
 * ChatListModel keeps the rows and swaps them all at once; ChatListDelegate casts the index's
 * model back to it and reads the typed row, while data() serves the same content as plain text.
 * Painting code gives positions from the leading edge, and visual() mirrors them for right-to-left
 * layouts. The row heights are shared between sizeHint and paint, so the two must change together.
 */
#include "features/messaging/ui/chat_list_view.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kHeaderHeight = 36;
// Changing a height recentres the row's avatar, since (64 - 40) / 2 = 12 is computed, but the text
// lines sit at fixed offsets in _paintHit and have to be moved by hand.
constexpr int kHitHeight = 64;
constexpr int kNoHitsHeight = 48;
constexpr double kThreadRadius = Radius::xxlPlus;
constexpr double kHitRadius = Radius::xxl;
// Width of the time column in a thread row; _paintThread takes it off the title and preview.
constexpr int kTrailing = 64;

// Used by both data() and _paintThread, so the accessible text and the painted title fall back to
// the same word when the thread has no title.
QString threadTitle(const ChatThread& t)
{
    return t.title.isEmpty() ? L10n::t(u"Conversation"_s) : t.title;
}

QString hitTitle(const ChatSearchHit& h)
{
    return h.threadTitle.isEmpty() ? L10n::t(u"Conversation"_s) : h.threadTitle;
}

// Sizes are in pixels because the lines are placed at fixed pixel offsets; family and other traits
// still come from the view's font.
QFont fontOf(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// A logical rectangle (x from the leading edge) turned into the row's visual one.
QRect visual(const QStyleOptionViewItem& option, int x, int y, int w, int h)
{
    // In a row 300 wide starting at 0, x = 76 with w = 100 stays at 76 left to right and becomes
    // 300 - 76 - 100 = 124 right to left.
    const QRect logical(option.rect.left() + x, option.rect.top() + y, w, h);
    return QStyle::visualRect(option.direction, option.rect, logical);
}

// Absolute sides: the painter would otherwise mirror them again in a right-to-left view.
Qt::Alignment leading(const QStyleOptionViewItem& option)
{
    return (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

// The side opposite to leading(), absolute for the same reason; it keeps the time against the
// row's outer edge.
Qt::Alignment trailing(const QStyleOptionViewItem& option)
{
    return (option.direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
}

} // namespace

// Measures the elision with the very font it draws with, so the shortened text fits the rectangle.
// Only the layout direction is put back at the end: the font and pen stay set on the painter, and
// callers that care must save it.
void paintChatLine(QPainter& p, const QRect& rect, const QString& text, const QFont& font,
                   const QColor& color, Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // A line wholly in the other direction (an English preview in the Arabic list) reads in its own,
    // so its full stop or question mark stays at its end; it keeps the row's side.
    const Qt::LayoutDirection rowDirection = p.layoutDirection();
    p.setLayoutDirection(ComposedText::directionOf(shown, rowDirection));
    p.drawText(rect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    p.setLayoutDirection(rowDirection);
}

// A group returns early with just the radius and the group flag. Otherwise the first participant
// supplies initials, photo and presence id; with no participants, or with blank initials, the
// avatar still gets "?" to show.
ChatAvatarSpec threadAvatar(const ChatThread& t, double radius)
{
    ChatAvatarSpec spec;
    spec.radius = radius;
    spec.isGroup = t.isGroup();
    if (spec.isGroup)
        return spec;
    const ChatParticipant* first = t.participants.isEmpty() ? nullptr : &t.participants.first();
    spec.initials = first ? first->initials : QString();
    if (spec.initials.isEmpty())
        spec.initials = u"?"_s;
    spec.photoUrl = first ? first->photoUrl : QString();
    spec.online = t.otherOnline();
    if (first)
        spec.presenceUserId = first->userId;
    return spec;
}

// 99 gives "99" and 100 gives "99+", which bounds the width of the pill.
QString unreadBadgeText(int count)
{
    return count > 99 ? u"99+"_s : QString::number(count);
}

// Saves and restores the painter itself, so unlike paintChatLine it leaves no font, pen or brush
// behind. The caller sizes the pill; the text is centred in it and not elided.
void paintUnreadPill(QPainter& p, const QRect& pill, const QString& count, const QFont& font)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kChatAccent));
    p.drawRoundedRect(pill, Radius::mdPlus, Radius::mdPlus);
    p.setFont(font);
    p.setPen(KitPalette::contentOn(QColor::fromRgba(kChatAccent)));
    // "99+" is a number with a sign, not a sentence: in a right-to-left row it would read "+99".
    QTextOption centred(Qt::AlignCenter);
    centred.setTextDirection(Qt::LeftToRight);
    p.drawText(QRectF(pill), count, centred);
    p.restore();
}

// --- model ---------------------------------------------------------------------------------------------

ChatListModel::ChatListModel(QObject* parent) : QAbstractListModel(parent)
{
}

// A full reset: the view drops its current index and asks for sizes anew, so row numbers kept from
// before the call may point at other rows.
void ChatListModel::setRows(QList<ChatListRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

int ChatListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

// Builds one sentence per row for display and accessibility. A thread titled "Anna" with no
// preview and 120 unread gives "Anna, No messages yet, 99+ unread" in English; a read thread ends
// after the preview.
QVariant ChatListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const ChatListRow& r = _rows.at(index.row());
    switch (r.kind) {
    case ChatListRow::Kind::thread: {
        QString text = threadTitle(r.thread);
        text += u", "_s + (r.thread.lastMessagePreview.isEmpty() ? L10n::t(u"No messages yet"_s)
                                                                 : r.thread.lastMessagePreview);
        if (r.thread.unreadCount > 0)
            text += u", "_s + L10n::f(u"{0} unread"_s, {unreadBadgeText(r.thread.unreadCount)});
        return text;
    }
    case ChatListRow::Kind::hit:
        return hitTitle(r.hit) + u", "_s + r.hit.senderName + u": "_s + r.hit.snippet;
    case ChatListRow::Kind::header:
    case ChatListRow::Kind::noHits:
        return r.text;
    }
    return {};
}

// Headers and the "no hits" line are enabled but not selectable, which sets them apart from the
// rows that stand for a conversation.
Qt::ItemFlags ChatListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ChatListRow::Kind kind = _rows.at(index.row()).kind;
    if (kind == ChatListRow::Kind::thread || kind == ChatListRow::Kind::hit)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

// --- delegate ------------------------------------------------------------------------------------------

ChatListDelegate::ChatListDelegate(Sources sources, QObject* parent)
    : QStyledItemDelegate(parent)
    , _sources(std::move(sources))
{
}

// The height depends on the row's kind, the width is passed through. A model that is not a
// ChatListModel, such as a proxy placed in between, gets the thread height here and is not painted
// at all by paint().
QSize ChatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ChatListModel*>(index.model());
    const int width = option.rect.width();
    if (!model)
        return {width, kThreadHeight};
    switch (model->row(index.row()).kind) {
    case ChatListRow::Kind::header:
        return {width, kHeaderHeight};
    case ChatListRow::Kind::hit:
        return {width, kHitHeight};
    case ChatListRow::Kind::noHits:
        return {width, kNoHitsHeight};
    case ChatListRow::Kind::thread:
        break;
    }
    return {width, kThreadHeight};
}

void ChatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ChatListModel*>(index.model());
    if (!model)
        return;
    QPainter& p = *painter;
    // The helpers below change font, pen and brush freely, and _paintThread can return early; this
    // save and the restore at the end keep that from leaking into the next row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const KitPalette& palette = KitPalette::current();
    const ChatListRow& r = model->row(index.row());
    const bool tappable = r.kind == ChatListRow::Kind::thread || r.kind == ChatListRow::Kind::hit;
    // The view has no selection, so hover and keyboard focus are what tint a row, and only threads
    // and hits take the tint.
    if (tappable && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        p.fillRect(option.rect, KitPalette::tint(palette.primary, 0.06));
    switch (r.kind) {
    case ChatListRow::Kind::thread: {
        // The line is drawn at the top of a thread that follows another thread: for header, A, B
        // only B gets one, so none sits directly under a header.
        const bool divider = index.row() > 0 && model->row(index.row() - 1).kind == ChatListRow::Kind::thread;
        _paintThread(p, option, r.thread, divider);
        break;
    }
    case ChatListRow::Kind::hit:
        _paintHit(p, option, r.hit);
        break;
    case ChatListRow::Kind::header: {
        QFont f = fontOf(option.font, 12, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        // Upper case is applied at drawing time only; data() still returns the header as it was
        // given.
        paintChatLine(p, visual(option, Space::xl, 0, option.rect.width() - 2 * Space::xl, kHeaderHeight),
                      r.text.toUpper(), f, palette.muted, leading(option));
        break;
    }
    case ChatListRow::Kind::noHits:
        paintChatLine(p, visual(option, Space::xl, 0, option.rect.width() - 2 * Space::xl, kNoHitsHeight),
                      r.text, fontOf(option.font, 14, QFont::Normal), palette.muted, leading(option));
        break;
    }
    p.restore();
}

// Lays out a thread row in three columns: avatar, title over preview, and time over the unread
// pill. Unread rows get a bold title and time, and the time takes the accent colour.
void ChatListDelegate::_paintThread(QPainter& p, const QStyleOptionViewItem& option, const ChatThread& t,
                                    bool divider) const
{
    const KitPalette& palette = KitPalette::current();
    const bool unread = t.unreadCount > 0;
    const int width = option.rect.width();
    if (divider) {
        p.fillRect(visual(option, kDividerIndent, 0, width - kDividerIndent, 1), palette.outline);
    }
    const ChatAvatarSpec spec = threadAvatar(t, kThreadRadius);
    std::optional<QColor> dot = chat_avatar::plainDot(spec);
    // Once a user id is known, the live source alone decides: while it returns none, no dot is
    // drawn, even if plainDot gave one.
    if (spec.hasPresenceUser())
        dot = _sources.presence ? _sources.presence(*spec.presenceUserId) : std::nullopt;
    // Groups skip the photo source altogether, and an unset source simply yields a null pixmap.
    const QPixmap photo = (!spec.isGroup && _sources.photo) ? _sources.photo(spec.photoUrl) : QPixmap();
    const QRect avatar = visual(option, Space::xl, (kThreadHeight - 44) / 2, 44, 44);
    chat_avatar::paint(p, avatar.topLeft(), spec, photo, dot);

    const int textX = kDividerIndent;
    // The text ends 8 pixels before the time column, since 76 + textWidth equals trailX - 8; long
    // titles are elided there instead of running under the time.
    const int textWidth = width - textX - Space::xl - kTrailing - 8;
    paintChatLine(p, visual(option, textX, 12, textWidth, 22), threadTitle(t),
                  fontOf(option.font, 15, unread ? QFont::Bold : QFont::Medium), palette.title,
                  leading(option));
    const QString preview =
        t.lastMessagePreview.isEmpty() ? L10n::t(u"No messages yet"_s) : t.lastMessagePreview;
    paintChatLine(p, visual(option, textX, 36, textWidth, 20), preview,
                  fontOf(option.font, 13, QFont::Normal), unread ? palette.title : palette.muted,
                  leading(option));

    const int trailX = width - Space::xl - kTrailing;
    const QString time = _sources.timeLabel ? _sources.timeLabel(t.lastMessageOn) : QString();
    const QColor accent = QColor::fromRgba(kChatAccent);
    paintChatLine(p, visual(option, trailX, 12, kTrailing, 20), time,
                  fontOf(option.font, 12, unread ? QFont::Bold : QFont::Normal),
                  unread ? accent : palette.muted, trailing(option));
    if (!unread)
        return;
    // The pill; a read row keeps the same height with the empty 16 pixels in its place.
    const QString count = unreadBadgeText(t.unreadCount);
    const QFont pillFont = fontOf(option.font, 11, QFont::Bold);
    // At least as wide as it is high: a digit 7 pixels wide would need 19 and gets 20, while a
    // count 22 wide gets 34. The pill grows towards the text because its trailing edge is fixed.
    const int pillWidth = std::max(20, QFontMetrics(pillFont).horizontalAdvance(count) + 12);
    paintUnreadPill(p, visual(option, width - Space::xl - pillWidth, 36, pillWidth, 20), count, pillFont);
}

// Draws a tinted circle with a group or person icon rather than a photo, so a hit asks nothing of
// the sources. Sender and snippet share one line and are elided together.
void ChatListDelegate::_paintHit(QPainter& p, const QStyleOptionViewItem& option,
                                 const ChatSearchHit& hit) const
{
    const KitPalette& palette = KitPalette::current();
    const int width = option.rect.width();
    const QRect avatar = visual(option, Space::xl, (kHitHeight - 40) / 2, 40, 40);
    const QColor accent = QColor::fromRgba(kChatAccent);
    p.setPen(Qt::NoPen);
    p.setBrush(KitPalette::tint(accent, 0.15));
    p.drawEllipse(avatar);
    const double icon = kHitRadius;
    // kHitRadius serves as the side of the icon's square, which is shifted back by half that side
    // to centre it in the circle.
    AppIcon::paint(p, QRectF(QPointF(avatar.center()) - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                   hit.isGroup() ? AppIcon::group : AppIcon::person, accent);
    const int textX = kDividerIndent - 4;
    const int textWidth = width - textX - Space::xl;
    paintChatLine(p, visual(option, textX, 10, textWidth, 22), hitTitle(hit),
                  fontOf(option.font, 15, QFont::DemiBold), palette.title, leading(option));
    paintChatLine(p, visual(option, textX, 34, textWidth, 20), hit.senderName + u": "_s + hit.snippet,
                  fontOf(option.font, 13, QFont::Normal), palette.muted, leading(option));
}

// --- view ----------------------------------------------------------------------------------------------

ChatListView::ChatListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    // Rows are 36, 48, 64 or 68 pixels high; with uniform sizes the view would apply one row's
    // height to all of them.
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    // Passes on the row number without its kind; a listener can read the kind from
    // ChatListModel::row.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowActivated(index.row());
    });
}

// Enter, keypad Enter and Space act on the current row and stop here, so the base class does not
// handle the same key again. Without a current row, and for other keys, the base class keeps its
// usual handling.
void ChatListView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        Q_EMIT rowActivated(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace quorvel
