#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QListView;

namespace quorvel {

class TranscriptTurnModel;

// Paints one transcript turn: the speaker in bold accent at the start, the time stamp in a monospace
// face at the end, and under them the text with the search's matches marked. The row under the pointer
// or the keyboard gets the selectable text view laid exactly over its text.
class TranscriptTurnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QRgb kSpeakerColor = 0xFF0078AE;

    TranscriptTurnDelegate(QListView* view, TranscriptTurnModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Lays the selectable text over the turn at `index` (and takes it from the one before).
    void showSelectableText(const QModelIndex& index);
    // The row whose text can be selected now; invalid when none.
    QModelIndex selectableRow() const { return _selectable; }

    // The colour of the speaker's name on the page of the appearance in use.
    static QColor speakerColor();

private:
    struct Parts;
    Parts _parts(const QRect& rect, const QModelIndex& index) const;
    int _textWidth() const;

    QListView* _view;
    TranscriptTurnModel* _model;
    QPersistentModelIndex _selectable;
    // Heights of turns by their place in the transcript, for one width and one marking.
    mutable QHash<int, int> _heights;
    mutable int _heightsWidth = -1;
    mutable int _heightsGeneration = -1;
};

} // namespace quorvel
