#pragma once

#include "features/live/meeting_transcript.h"

#include <QWidget>

#include <memory>

namespace quorvel {

class TranscriptTextLayout;

// One turn's text laid over its row of the transcript list, so that it can be selected and copied:
// drag to select, double-click for the whole text, Ctrl+C copies the selection (the whole text when
// nothing is selected), Ctrl+A selects everything.
class TranscriptTextView : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptTextView(QWidget* parent = nullptr);
    ~TranscriptTextView() override;

    void setContent(const QString& text, const QList<TextMark>& marks);
    QString text() const { return _text; }
    QString selectedText() const;
    void select(qsizetype start, qsizetype length);
    void copy() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void _relayout();
    TextMark _selection() const;

    QString _text;
    QList<TextMark> _marks;
    std::unique_ptr<TranscriptTextLayout> _layout;
    int _anchor = 0;
    int _cursor = 0;
};

} // namespace quorvel
