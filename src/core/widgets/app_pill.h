#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

namespace quorvel {

// A small, fully rounded label: the text in bold in its tone, on the same tone at 12% opacity. The
// screen picks the tone from the status the pill shows.
class AppPill : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    // The margin a pill takes on its start side when it follows another element on a line.
    static constexpr QMargins kAfterElement{6, 0, 0, 0};

    // `margin` is start, top, end, bottom.
    AppPill(const QString& text, const QColor& color, QMargins margin = {}, QWidget* parent = nullptr);

    QString text() const { return _text; }
    QColor color() const { return _color; }
    void setText(const QString& text);
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont _font() const;

    QString _text;
    QColor _color;
    QMargins _margin;
};

} // namespace quorvel
