#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

namespace quorvel {

// The text of the kit's elements: wraps at word boundaries, cuts with an ellipsis after a number of
// lines, follows the widget's reading direction, and takes its colour from a function asked at every
// paint so that a change of appearance shows without rebuilding.
//
// Assistive tools read its whole text (not the elided one) as a static text, or as a heading.
class KitText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    using ColorFn = std::function<QColor()>;

    struct Style {
        // Logical pixels; fractions are kept.
        double pixelSize = 14;
        QFont::Weight weight = QFont::Normal;
        double letterSpacing = 0;
    };

    KitText(const QString& text, Style style, ColorFn color, QWidget* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    void setTextStyle(Style style);
    void setColor(ColorFn color);
    // 0: as many lines as the text needs.
    void setMaxLines(int maxLines);
    int maxLines() const { return _maxLines; }
    // Qt::AlignLeading (the start side, the default) or Qt::AlignHCenter.
    void setAlignment(Qt::Alignment alignment);
    // A heading (a page's or a section's title) rather than running text, for assistive tools.
    void setHeading(bool heading) { _heading = heading; }
    bool isHeading() const { return _heading; }

    QFont textFont() const;
    QColor color() const { return _color(); }
    // Whether the text, laid out at the current width, is cut with an ellipsis.
    bool isElided() const;
    // The number of lines the text takes at `width`, counting only the lines shown.
    int lineCount(int width) const;

    // `base` in the style's size, weight and letter spacing.
    static QFont fontFor(const QFont& base, const Style& style);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines;
    Lines _layout(double width) const;
    double _naturalWidth() const;

    QString _text;
    Style _style;
    ColorFn _color;
    int _maxLines = 0;
    Qt::Alignment _alignment = Qt::AlignLeading;
    bool _heading = false;
    mutable int _cachedWidth = -1;
    mutable int _cachedHeight = 0;
};

} // namespace quorvel
