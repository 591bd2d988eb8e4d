#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace quorvel {

// Draws one row of the library listing: the folder icon or the file-type icon, the title, the second
// line, the owner pill under it when the model gives one, and the "more" button at the end.
class DocLibraryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kBadgedRowHeight = 86;
    static constexpr int kMenuWidth = 48;
    static constexpr int kFileIconSize = 34;
    static constexpr int kBadgeMaxWidth = 200;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row's "more" button is, in the view's coordinates.
    static QRect menuRect(const QStyleOptionViewItem& option);

Q_SIGNALS:
    void opened(const QModelIndex& index);
    void menuRequested(const QModelIndex& index, const QPoint& globalPos);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The listing itself: a list view over the library model with the row delegate. Enter opens the
// current row; the context-menu key opens its menu.
class DocLibraryView : public QListView {
    Q_OBJECT
public:
    explicit DocLibraryView(QWidget* parent = nullptr);

    DocLibraryDelegate* rowDelegate() const { return _delegate; }
    // Where the "more" button of `row` is, in the viewport's coordinates.
    QRect menuRectOf(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DocLibraryDelegate* _delegate;
};

} // namespace quorvel
