/*
 * Draws the rows of the library listing and turns clicks and keys on them into two signals. The
 * delegate paints a row from the model's roles, and on a left-button release emits menuRequested
 * or opened, depending on whether the point lies in menuRect. The view's key handler emits the
 * same signals on the delegate, so listeners need to connect in one place. Positions are worked
 * out from left to right and mirrored for right-to-left layouts, and painting, sizes and hit areas
 * rest on the same constants.
 */
#include "features/documents/ui/doc_library_view.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_palette.h"
#include "features/documents/doc_library_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kStartPad = 16;
constexpr int kLeadBox = 40;

// Mirrors a rectangle within the row when the layout runs right to left, else returns it
// unchanged. In a row 400 wide starting at 0, a box at 16 that is 40 wide moves to 400 - 16 - 40 =
// 344.
QRect visual(const QStyleOptionViewItem& option, const QRect& logical)
{
    return QStyle::visualRect(option.direction, option.rect, logical);
}

void paintBadge(QPainter& p, const QStyleOptionViewItem& option, QRect logical, DocBadge::Kind kind,
                const QString& label)
{
    const QColor tone =
        kind == DocBadge::Kind::shared ? KitPalette::current().muted : KitPalette::current().primary;
    QFont font = option.font;
    font.setPixelSize(FontSize::overline);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int iconSize = 12;
    const int pad = 8;
    // Leaves 200 - 16 - 12 - 4 = 168 pixels for the label; a longer one is elided.
    const int textRoom = DocLibraryDelegate::kBadgeMaxWidth - 2 * pad - iconSize - 4;
    const QString text = metrics.elidedText(label, Qt::ElideRight, textRoom);
    // Fits the pill to its text: a label 60 pixels wide gives 16 + 12 + 4 + 60 = 92.
    const int width = std::min(DocLibraryDelegate::kBadgeMaxWidth,
                               2 * pad + iconSize + 4 + metrics.horizontalAdvance(text));
    // Narrowed before mirroring, so the pill hugs the starting edge of the text in either
    // direction. The second limit keeps it inside a narrow row.
    logical.setWidth(std::min(width, logical.width()));
    const QRect pill = visual(option, logical);
    p.setPen(Qt::NoPen);
    p.setBrush(KitPalette::tint(tone, 0.12));
    p.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    const QRect icon = visual(
        option, QRect(logical.left() + pad, logical.center().y() - iconSize / 2 + 1, iconSize, iconSize));
    AppIcon::paint(p, icon, kind == DocBadge::Kind::shared ? AppIcon::group : AppIcon::business, tone);
    const QRect textRect = visual(option, QRect(logical.left() + pad + iconSize + 4, logical.top(),
                                                logical.width() - 2 * pad - iconSize - 4, logical.height()));
    p.setFont(font);
    p.setPen(tone);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text);
}

} // namespace

// The result is already mirrored, so it must not go through visual() again. In a row covering 0 to
// 399 it covers 347 to 394, over the full row height.
QRect DocLibraryDelegate::menuRect(const QStyleOptionViewItem& option)
{
    const QRect& r = option.rect;
    return visual(option, QRect(r.right() - kMenuWidth - 4, r.top(), kMenuWidth, r.height()));
}

QSize DocLibraryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast gives null for any other model, a proxy included, and the row then gets the plain
    // height.
    const auto* library = qobject_cast<const DocLibraryModel*>(index.model());
    const bool badged = library && library->showsBadges();
    // The badge question is put to the model, not to the row, so the heights stay uniform as the
    // view requires. 320 is used when the option carries no width yet.
    return {option.rect.width() > 0 ? option.rect.width() : 320, badged ? kBadgedRowHeight : kRowHeight};
}

void DocLibraryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QPainter& p = *painter;
    // Paired with the restore at the end, so that this row's pen, font and render hint do not
    // carry over to the next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const KitPalette& palette = KitPalette::current();
    const QRect r = option.rect;
    // Focus gives the stronger tint, 0.10, even when the row is also hovered or selected; those
    // alone give 0.05.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected))
        p.fillRect(r, KitPalette::tint(palette.primary, option.state & QStyle::State_HasFocus ? 0.10 : 0.05));

    const bool folder = index.data(DocLibraryModel::IsFolderRole).toBool();
    const QString ext = index.data(DocLibraryModel::ExtRole).toString();
    const auto badgeKind = DocBadge::Kind(index.data(DocLibraryModel::BadgeKindRole).toInt());
    const bool badged = badgeKind != DocBadge::Kind::none;

    // Leading icon, centred on the text block.
    const int textTop = r.top() + 11;
    // Centred in kRowHeight rather than in the real height: the box starts (64 - 40) / 2 = 12
    // below the top, so in a badged row the icon stays beside the title.
    const QRect lead(r.left() + kStartPad, r.top() + (kRowHeight - kLeadBox) / 2, kLeadBox, kLeadBox);
    if (folder) {
        AppIcon::paint(p, visual(option, lead.adjusted(4, 4, -4, -4)), AppIcon::folder,
                       QColor::fromRgb(KitPalette::kAmber));
    } else {
        const QSizeF size(kFileIconSize * 0.8, kFileIconSize);
        const QRect box = visual(option, lead);
        // The icon is given a size but no position, so the origin is moved to its corner; the
        // inner save and restore undo that before the texts are drawn.
        p.save();
        p.translate(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2);
        FileTypeIcon::paint(p, size, FileTypeIcon::Kind::of(ext), option.font);
        p.restore();
    }

    // right() is the last pixel inside the box, hence the + 1.
    const int textLeft = lead.right() + 1 + Space::lg;
    // The text ends at r.right() - 57 and the menu area starts at r.right() - 52, so the two do
    // not touch.
    const int textWidth = r.right() - kMenuWidth - 8 - textLeft;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString title = folder ? name : fileNameWithExt(name, ext);
    QFont titleFont = option.font;
    titleFont.setPixelSize(FontSize::bodyLarge);
    titleFont.setWeight(QFont::DemiBold);
    p.setFont(titleFont);
    p.setPen(palette.title);
    const QRect titleRect(textLeft, textTop, textWidth, 22);
    p.drawText(visual(option, titleRect), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
    QFont subFont = option.font;
    subFont.setPixelSize(FontSize::label);
    p.setFont(subFont);
    p.setPen(palette.muted);
    const QRect subRect(textLeft, titleRect.bottom() + 1, textWidth, 18);
    p.drawText(visual(option, subRect), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               QFontMetrics(subFont).elidedText(index.data(DocLibraryModel::SubtitleRole).toString(),
                                                Qt::ElideRight, textWidth));
    if (badged)
        paintBadge(p, option, QRect(textLeft, subRect.bottom() + 5, textWidth, 20), badgeKind,
                   index.data(DocLibraryModel::BadgeLabelRole).toString());

    const QRect more = menuRect(option);
    // Placed by kRowHeight like the leading icon, although the area that reacts to clicks covers
    // the whole row height.
    AppIcon::paint(p, QRect(more.center().x() - 10, r.top() + (kRowHeight - 20) / 2, 20, 20),
                   AppIcon::moreVert, palette.muted);
    p.restore();
}

bool DocLibraryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The position and option.rect are both in viewport coordinates, so they can be compared
        // directly.
        const QPoint at = mouse->position().toPoint();
        if (menuRect(option).contains(at))
            Q_EMIT menuRequested(index, mouse->globalPosition().toPoint());
        else
            Q_EMIT opened(index);
        // Tells the view that the release has been handled.
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// The view is the delegate's parent and so deletes it; setItemDelegate does not take ownership.
DocLibraryView::DocLibraryView(QWidget* parent) : QListView(parent), _delegate(new DocLibraryDelegate(this))
{
    setObjectName(QStringLiteral("docListing"));
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // Every row of one listing has the same height (the pill is shown for all rows or none), so the
    // view need not measure thousands of rows.
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QRect DocLibraryView::menuRectOf(int row) const
{
    QStyleOptionViewItem option;
    // Fills in the layout direction, which menuRect needs to find the button on the correct side.
    initViewItemOption(&option);
    option.rect = visualRect(model()->index(row, 0));
    return DocLibraryDelegate::menuRect(option);
}

void DocLibraryView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // With no current row there is nothing to open, and the key goes to the base class.
    if (current.isValid()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Q_EMIT _delegate->opened(current);
            // Returns without calling the base, so QListView does not act on the same key as well.
            return;
        }
        if (event->key() == Qt::Key_Menu ||
            (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
            // There is no mouse position here, so the menu is requested at the centre of the row's
            // button, mapped from the viewport to the screen.
            Q_EMIT _delegate->menuRequested(current,
                                            viewport()->mapToGlobal(menuRectOf(current.row()).center()));
            return;
        }
    }
    QListView::keyPressEvent(event);
}

} // namespace quorvel
