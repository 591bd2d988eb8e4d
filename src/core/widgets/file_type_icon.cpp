/*
 * Maps a file extension to a label and colour and draws them as a sheet of paper with a folded
 * corner. A name goes through extFromName, the extension through normalizedExt and the kKinds
 * table in Kind::of, and the resulting kind to paint, which calls paintLabel last. The widget
 * stores only the kind and the size. All drawing is in fractions of width and height, so it scales
 * freely.
 */
#include "core/widgets/file_type_icon.h"

#include "core/widgets/kit_accessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A longer ending is taken as part of the name: "notes.backup" has no extension.
constexpr int kMaxExtLength = 5;
constexpr int kMaxLabelLength = 4;

constexpr QRgb kSheet = 0xFFFFFFFF;
constexpr QRgb kTextLines = 0xFFDCE3EA;
constexpr QRgb kFold = 0xFFE4EAF0;
constexpr QRgb kOutline = 0xFFC5D2DE;
constexpr QRgb kOtherKind = 0xFF64748B;

// `exts` only refers to its array of strings, so rows belong in a static table such as kKinds.
struct KindRow {
    std::initializer_list<const char*> exts;
    const char* label;
    QRgb color;
};

// Entries must be lower case and without dots, because they are compared with normalizedExt's
// output. The first matching row wins.
const KindRow kKinds[] = {
    {{"doc", "docx", "docm", "dot", "dotx", "rtf", "odt"}, "W", 0xFF2B579A},
    {{"xls", "xlsx", "xlsm", "xlsb", "ods"}, "X", 0xFF217346},
    {{"csv"}, "CSV", 0xFF217346},
    {{"ppt", "pptx", "pptm", "pps", "ppsx", "odp"}, "P", 0xFFC43E1C},
    {{"pdf"}, "PDF", 0xFFD93831},
    {{"png", "jpg", "jpeg", "gif", "bmp", "webp", "heic", "tif", "tiff", "svg"}, "IMG", 0xFF3E7CB1},
    {{"txt", "md", "log"}, "TXT", 0xFF5E7486},
    {{"zip", "rar", "7z", "gz", "tar"}, "ZIP", 0xFFB58A2E},
};

// Lower-cased, every dot removed, trimmed.
QString normalizedExt(const QString& ext)
{
    // ".PDF " becomes "pdf".
    return ext.toLower().remove(u'.').trimmed();
}

// The sheet: a rectangle with rounded lower and upper-left corners and the top-right corner folded.
QPainterPath sheetPath(double w, double h)
{
    // At a width of 100 the corner radius is 12 and the fold 34. The outline runs clockwise from
    // the top left, hence the negative sweeps, and the last arc ends where the path began.
    const double r = 0.12 * w;
    const double f = 0.34 * w;
    QPainterPath path({r, 0});
    path.lineTo(w - f, 0);
    path.lineTo(w, f);
    path.lineTo(w, h - r);
    path.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(r, h);
    path.arcTo(QRectF(0, h - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(0, r);
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

void paintLabel(QPainter& painter, double w, double h, const QString& label, const QFont& baseFont)
{
    // The coloured band is the lowest 42% of the sheet, the part paint fills from 0.58 * h. Longer
    // labels get smaller type: at h = 100 the band is 42, giving 30.24 for one letter, 21.84 for
    // two or three and 17.64 for four.
    const double band = 0.42 * h;
    const qsizetype length = label.size();
    const double pixelSize = band * (length == 1 ? 0.72 : length <= 3 ? 0.52 : 0.42);
    // Shaped once at a large size and scaled down, so that fractional sizes keep their exact width.
    constexpr double kShapeSize = 100.0;
    const double scale = pixelSize / kShapeSize;
    QFont font = baseFont;
    font.setPixelSize(int(kShapeSize));
    font.setWeight(QFont::ExtraBold);
    // Divided by the scale so that the spacing is half a pixel tighter after scaling down: at
    // scale 0.2 it is set to -2.5 and drawn as -0.5.
    font.setLetterSpacing(QFont::AbsoluteSpacing, length >= 2 ? -0.5 / scale : 0.0);
    const QFontMetricsF metrics(font);
    // The cap affects only the centring: it keeps the left offset from going negative and does not
    // shrink the text.
    const double textWidth = std::min(metrics.horizontalAdvance(label) * scale, w);
    // Line height 1.0: the line box is as tall as the font size, the baseline where the font's
    // ascent puts it within that box.
    const double textHeight = pixelSize;
    // With ascent 90, descent 30 and a pixel size of 20, the baseline lies 15 below the top of the
    // box.
    const double baseline = pixelSize * metrics.ascent() / (metrics.ascent() + metrics.descent());
    QPainterPath text;
    text.addText(0, 0, font, label);
    painter.save();
    // Moved before scaling, so the offset is in sheet units and only the glyph outlines shrink.
    // The path was laid out with its baseline at the origin.
    painter.translate((w - textWidth) / 2, 0.58 * h + (band - textHeight) / 2 + baseline);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kSheet));
    painter.drawPath(text);
    painter.restore();
}

} // namespace

QString extFromName(const QString& name)
{
    QString base = name.trimmed();
    // Both separators are recognised on every platform, so a dot in a folder name is never
    // mistaken for the file's.
    const qsizetype separator = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (separator >= 0)
        base = base.mid(separator + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // Covers no dot, a leading dot as in ".profile", and a trailing dot as in "name.". Only the
    // last dot counts, so "a.tar.gz" gives "gz".
    if (dot <= 0 || dot == base.size() - 1)
        return {};
    const QString ext = base.mid(dot + 1).toLower();
    if (ext.size() <= kMaxExtLength && !ext.contains(u' '))
        return ext;
    return {};
}

QString fileNameWithExt(const QString& name, const QString& ext)
{
    const QString trimmed = name.trimmed();
    const QString normalized = normalizedExt(ext);
    if (normalized.isEmpty())
        return trimmed;
    const QString suffix = u'.' + normalized;
    // Compared without regard to case, so "Report.PDF" with "pdf" stays as it is, while
    // "Report.v2" becomes "Report.v2.pdf".
    if (trimmed.toLower().endsWith(suffix))
        return trimmed;
    return trimmed + suffix;
}

FileTypeIcon::Kind FileTypeIcon::Kind::of(const QString& ext)
{
    const QString normalized = normalizedExt(ext);
    for (const KindRow& row : kKinds) {
        for (const char* known : row.exts) {
            if (normalized == QLatin1StringView(known))
                return {QColor::fromRgba(row.color), QString::fromLatin1(row.label)};
        }
    }
    // An unknown extension becomes its own label, cut to four letters: "sqlite" shows "SQLI". An
    // empty one gives an empty label.
    return {QColor::fromRgba(kOtherKind), normalized.left(kMaxLabelLength).toUpper()};
}

FileTypeIcon::FileTypeIcon(const QString& ext, double size, QWidget* parent)
    : QWidget(parent)
    , _kind(Kind::of(ext))
    , _size(size)
{
    KitAccessibility::install(staticMetaObject.className(), [](QWidget* widget) -> QAccessibleInterface* {
        // The cast relies on the factory being registered under this class's name. The label is
        // read through the icon when asked for, so it follows setExt.
        auto* icon = static_cast<FileTypeIcon*>(widget);
        return new KitGraphicAccessible(widget, [icon] { return icon->kind().label; });
    });
    // Assistive tools read the type label; a sheet without one says nothing.
    KitAccessibility::setDecorative(this, _kind.label.isEmpty());
    setFixedSize(sizeHint());
}

FileTypeIcon* FileTypeIcon::forName(const QString& name, double size, QWidget* parent)
{
    return new FileTypeIcon(extFromName(name), size, parent);
}

void FileTypeIcon::setExt(const QString& ext)
{
    Kind kind = Kind::of(ext);
    // Extensions of one row give equal kinds, so going from "doc" to "docx" repaints nothing.
    if (kind == _kind)
        return;
    _kind = std::move(kind);
    KitAccessibility::setDecorative(this, _kind.label.isEmpty());
    update();
}

QSize FileTypeIcon::sizeHint() const
{
    // Rounded up so the drawing fits: size 24 is 19.2 wide and gets 20 pixels.
    return {qCeil(0.8 * _size), qCeil(_size)};
}

// Draws from the painter's origin using only its arguments, and restores the painter's state at
// the end.
void FileTypeIcon::paint(QPainter& painter, const QSizeF& size, const Kind& kind, const QFont& baseFont)
{
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath sheet = sheetPath(w, h);
    painter.fillPath(sheet, QColor(kSheet));

    QPen linePen(QColor(kTextLines), 0.045 * h, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(linePen);
    painter.drawLine(QPointF(0.24 * w, 0.30 * h), QPointF(0.72 * w, 0.30 * h));
    painter.drawLine(QPointF(0.24 * w, 0.43 * h), QPointF(0.60 * w, 0.43 * h));

    // Clipping makes the band follow the rounded lower corners. It is undone before the outline,
    // whose outer half would otherwise be cut off.
    painter.save();
    painter.setClipPath(sheet);
    painter.fillRect(QRectF(0, 0.58 * h, w, h - 0.58 * h), kind.color);
    painter.restore();

    // Must stay equal to the fold in sheetPath, or the flap no longer meets the cut corner.
    const double f = 0.34 * w;
    QPainterPath fold({w - f, 0});
    fold.lineTo(w, f);
    fold.lineTo(w - f, f);
    fold.closeSubpath();
    painter.fillPath(fold, QColor(kFold));

    // Drawn after the fills so that they do not cover the line.
    painter.setPen(QPen(QColor(kOutline), 0.035 * w));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sheet);

    if (!kind.label.isEmpty())
        paintLabel(painter, w, h, kind.label, baseFont);
    painter.restore();
}

void FileTypeIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Uses the exact size, not the rounded widget size, to keep the proportions.
    paint(painter, QSizeF(0.8 * _size, _size), _kind, font());
}

} // namespace quorvel
