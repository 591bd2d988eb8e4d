#pragma once

#include "features/documents/search/doc_snippet.h"

#include <QList>
#include <QTextLayout>
#include <QWidget>

namespace quorvel {

// A search snippet as plain text with its matched words in bold on pale yellow, wrapped and cut with
// an ellipsis after a number of lines. The segments are laid out as text with formats: whatever the
// server wrote in them is shown as characters, never read as markup.
class SnippetText : public QWidget {
    Q_OBJECT
public:
    SnippetText(QList<DocSnippetSeg> segments, int maxLines, QWidget* parent = nullptr);

    // The whole text, highlighted parts included.
    QString text() const { return _text; }
    const QList<DocSnippetSeg>& segments() const { return _segments; }
    // Whether the text is cut at the current width.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        bool elided = false;
    };
    // The text as it fits `width`: whole, or cut with an ellipsis so that it takes at most the lines.
    Laid _fit(int width) const;
    // Lays `laid` out at `width` into `layout`; the number of lines it needs.
    int _layOut(QTextLayout& layout, const Laid& laid, int width) const;
    QList<QTextLayout::FormatRange> _formatsUpTo(qsizetype length) const;

    QList<DocSnippetSeg> _segments;
    QString _text;
    int _maxLines;
};

} // namespace quorvel
