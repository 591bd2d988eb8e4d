/*
 * Checks how a file name yields its extension, how an extension is put back on a name, and how the
 * matching icon is labelled, sized and drawn. Qt Test runs each private slot and feeds it the rows
 * of the `_data` slot with the same name, so column names and types there must match the QFETCH
 * lines. The tables pin the string rules, while the two painting tests draw into an image and read
 * pixels back. The slots share no state, so their order does not matter.
 */
#include "core/widgets/file_type_icon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

class FileTypeIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensionOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::newRow("upper case extension is lowered") << u"Board Minutes.PDF"_s << u"pdf"_s;
        QTest::newRow("only the last dot counts") << u"archive.tar.gz"_s << u"gz"_s;
        QTest::newRow("a leading dot is no extension") << u".profile"_s << QString();
        QTest::newRow("a trailing dot is no extension") << u"notes."_s << QString();
        // The last dot of the whole string belongs to the folder `old.files`. A dot counts only
        // when it comes after the last separator, so `readme` has no extension.
        QTest::newRow("no dot after the last separator") << u"docs/old.files/readme"_s << QString();
        QTest::newRow("backslash separates too") << u"C:\\old.files\\readme"_s << QString();
        QTest::newRow("path with an extension") << u"docs/old.files/agenda.docx"_s << u"docx"_s;
        // Only the characters after the dot are counted: `backup` has six and is refused, `cache`
        // has five and is kept. A refused extension comes back empty, not shortened.
        QTest::newRow("six characters are too many") << u"clip.backup"_s << QString();
        QTest::newRow("five characters are enough") << u"clip.cache"_s << u"cache"_s;
        QTest::newRow("a space after the dot") << u"a.b c"_s << QString();
        QTest::newRow("spaces around the name are trimmed") << u"  report.xlsx  "_s << u"xlsx"_s;
        QTest::newRow("a dot that starts the last segment") << u"folder/.env"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void extensionOfName()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QCOMPARE(extFromName(name), ext);
    }

    void nameWithExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension added, lowered, dot removed")
            << u"Minutes"_s << u".PDF"_s << u"Minutes.pdf"_s;
        // The ending is compared without regard to case, and a match returns the name untouched
        // instead of rewriting `.PDF` as `.pdf`.
        QTest::newRow("name already ends with it, own case kept")
            << u"Minutes.PDF"_s << u"pdf"_s << u"Minutes.PDF"_s;
        QTest::newRow("empty extension gives the trimmed name")
            << u"  Minutes  "_s << QString() << u"Minutes"_s;
        QTest::newRow("extension of only dots counts as empty") << u"Minutes"_s << u".."_s << u"Minutes"_s;
        QTest::newRow("extension trimmed") << u"Budget"_s << u" xlsx "_s << u"Budget.xlsx"_s;
        QTest::newRow("a different extension is appended")
            << u"Budget.xls"_s << u"xlsx"_s << u"Budget.xls.xlsx"_s;
        // The dot is part of the comparison: `Minutespdf` ends with the letters but not with
        // `.pdf`, so the extension is still added.
        QTest::newRow("ending without the dot does not count")
            << u"Minutespdf"_s << u"pdf"_s << u"Minutespdf.pdf"_s;
    }

    void nameWithExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        QCOMPARE(fileNameWithExt(name, ext), expected);
    }

    void kindOfExtension_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("label");
        // QRgb is 0xAARRGGBB and is compared with `rgba()`, so the leading FF also requires the
        // colour to be opaque.
        QTest::addColumn<QRgb>("color");
        QTest::newRow("word") << u"docx"_s << u"W"_s << QRgb(0xFF2B579A);
        QTest::newRow("rich text is word") << u"rtf"_s << u"W"_s << QRgb(0xFF2B579A);
        QTest::newRow("excel") << u"xlsb"_s << u"X"_s << QRgb(0xFF217346);
        QTest::newRow("csv") << u"csv"_s << u"CSV"_s << QRgb(0xFF217346);
        QTest::newRow("powerpoint") << u"ppsx"_s << u"P"_s << QRgb(0xFFC43E1C);
        QTest::newRow("pdf with dot, spaces and capitals") << u" .PDF "_s << u"PDF"_s << QRgb(0xFFD93831);
        QTest::newRow("image") << u"heic"_s << u"IMG"_s << QRgb(0xFF3E7CB1);
        QTest::newRow("text") << u"md"_s << u"TXT"_s << QRgb(0xFF5E7486);
        QTest::newRow("archive") << u"7z"_s << u"ZIP"_s << QRgb(0xFFB58A2E);
        QTest::newRow("unknown is upper-cased on slate") << u"mp4"_s << u"MP4"_s << QRgb(0xFF64748B);
        // An unknown extension becomes its own label, cut and upper-cased: `abcdef` gives `ABCD`.
        QTest::newRow("unknown is cut to four characters") << u"abcdef"_s << u"ABCD"_s << QRgb(0xFF64748B);
        QTest::newRow("empty has no label") << QString() << QString() << QRgb(0xFF64748B);
    }

    void kindOfExtension()
    {
        QFETCH(QString, ext);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        const FileTypeIcon icon(ext, 34);
        QCOMPARE(icon.kind().label, label);
        QCOMPARE(icon.kind().color.rgba(), color);
    }

    void iconForNameUsesItsExtension()
    {
        // `forName` hands back a plain pointer and is given no parent, so the unique_ptr is what
        // deletes the icon.
        std::unique_ptr<FileTypeIcon> icon(FileTypeIcon::forName(u"Q3 Budget.XLSX"_s, 30));
        QCOMPARE(icon->kind().label, u"X"_s);
        // The width follows from the height at 4 to 5: 30 high gives 24 wide.
        QCOMPARE(icon->sizeHint(), QSize(24, 30));
    }

    // The sheet is white above the band, the band carries the kind's colour down to the rounded
    // corners, and the fold is grey.
    void paintsSheetBandAndFold()
    {
        // At ten times the size the image is 240 by 300 pixels, which keeps the sampled points
        // clear of blended edges.
        constexpr int scale = 10;
        const QSizeF area(24 * scale, 30 * scale);
        QImage image(area.toSize(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels; without this fill the alpha checks at the corners
        // would read garbage.
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read.
            QPainter painter(&image);
            FileTypeIcon::paint(painter, area, FileTypeIcon::Kind::of(u"pdf"_s), QApplication::font());
        }
        // Takes shares of the width and height and cuts them down to a pixel: `at(0.72, 0.15)`
        // reads x 172 and y 45.
        const auto at = [&](double x, double y) {
            return image.pixel(int(x * area.width()), int(y * area.height()));
        };
        QCOMPARE(at(0.1, 0.15), qRgba(255, 255, 255, 255));
        QCOMPARE(at(0.05, 0.62), QRgb(0xFFD93831));
        QCOMPARE(at(0.95, 0.62), QRgb(0xFFD93831));
        QCOMPARE(at(0.72, 0.15), QRgb(0xFFE4EAF0));
        // Outside the rounded corner and beyond the fold nothing is drawn.
        QCOMPARE(qAlpha(at(0.005, 0.997)), 0);
        QCOMPARE(qAlpha(at(0.97, 0.03)), 0);
        // The label is white text in the middle of the band.
        bool whiteInBand = false;
        // Where the strokes fall depends on the font, so columns 72 to 167 of row 237 are searched
        // until one fully white pixel turns up.
        for (int x = int(area.width() * 0.3); x < int(area.width() * 0.7) && !whiteInBand; ++x)
            whiteInBand = image.pixel(x, int(area.height() * 0.79)) == qRgba(255, 255, 255, 255);
        QVERIFY(whiteInBand);
    }

    void emptyExtensionDrawsNoLabel()
    {
        constexpr int scale = 10;
        const QSizeF area(24 * scale, 30 * scale);
        QImage image(area.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            FileTypeIcon::paint(painter, area, FileTypeIcon::Kind::of(QString()), QApplication::font());
        }
        // This is the row where the labelled icon shows white. Here columns 24 to 215 must all
        // have the plain band colour, so a single glyph pixel fails the test.
        for (int x = int(area.width() * 0.1); x < int(area.width() * 0.9); ++x)
            QCOMPARE(image.pixel(x, int(area.height() * 0.79)), QRgb(0xFF64748B));
    }
};

} // namespace quorvel

// Supplies the QApplication that widgets and fonts need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(quorvel::FileTypeIconTest)
#include "tst_file_type_icon.moc"
