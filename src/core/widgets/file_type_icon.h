#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace quorvel {

// The extension of a file name, lower-cased: what follows the last dot of the last path segment,
// when that is at most five characters without a space and the dot is neither first nor last.
// Otherwise the empty text.
QString extFromName(const QString& name);

// The trimmed name completed with "." and the extension (lower-cased, dots removed), unless the
// extension is empty or the name already ends with it in any letter case.
QString fileNameWithExt(const QString& name, const QString& ext);

// The small picture beside every file: a white sheet with a folded corner, two grey text lines and a
// coloured band with a short type label. `size` is the height; the width is 0.8 of it.
class FileTypeIcon : public QWidget {
    Q_OBJECT
public:
    // The band's colour and label for one extension.
    struct Kind {
        QColor color;
        QString label;

        // The kind of an extension in any case, with or without dots and spaces around it.
        static Kind of(const QString& ext);
        bool operator==(const Kind&) const = default;
    };

    FileTypeIcon(const QString& ext, double size, QWidget* parent = nullptr);
    // The icon for a file name's extension.
    static FileTypeIcon* forName(const QString& name, double size, QWidget* parent = nullptr);

    void setExt(const QString& ext);
    const Kind& kind() const { return _kind; }
    double iconSize() const { return _size; }

    // Draws the icon of `kind` into a drawing area of `size.width()` by `size.height()` whose top
    // left corner is the painter's origin. Item views use it to draw the icon in their rows.
    static void paint(QPainter& painter, const QSizeF& size, const Kind& kind, const QFont& baseFont);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
    double _size;
};

} // namespace quorvel
