#include "core/util/app_assets.h"
#include "test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

namespace {
// What a decode of the file at that height gives, as the application decodes it.
QImage decodedAt(const QString& file, int height)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.height() != height)
        reader.setScaledSize(QSize(qMax(1, size.width() * height / size.height()), height));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

void savePng(const QString& file, QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(file, "png"));
}
} // namespace

class AppAssetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppAssets::setRoot({}); }

    // Every copy shipped ready-scaled is its source decoded at that height, pixel for pixel: a copy left
    // behind by a changed source would show the old picture.
    void preparedCopiesAreTheirSourcesScaled()
    {
        int checked = 0;
        QDirIterator files(testing::testPath("SOURCE_ASSETS"), {QStringLiteral("*@*.png")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo copy(files.next());
            const QString name = copy.fileName();
            const qsizetype at = name.lastIndexOf(u'@');
            const int height = name.mid(at + 1, name.size() - at - 5).toInt();
            const QString source = copy.dir().filePath(name.left(at) + QStringLiteral(".png"));
            QVERIFY2(QFileInfo::exists(source), qPrintable(source));
            QVERIFY(height > 0);
            QCOMPARE(decodedAt(copy.filePath(), height), decodedAt(source, height));
            // The application reads the copy through libpng: the same pixels as Qt's reader gives.
            QCOMPARE(AppAssets::readWholePng(copy.filePath()), decodedAt(copy.filePath(), height));
            ++checked;
        }
        // The splash's icon has one for each screen density it is drawn at.
        QVERIFY(checked >= 3);
    }

    // A file that is not a whole PNG, or claims a size no prepared copy has, gives no image, and the
    // icon is then decoded from its source.
    void unreadableCopiesGiveNoImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto encoded = [](QSize size) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(Qt::green);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "png");
            return png;
        };
        const QByteArray small = encoded({32, 32});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a png") << QByteArray("GIF89a not a png at all");
        QTest::newRow("cut short") << small.left(small.size() / 2);
        QTest::newRow("wider than any copy") << encoded({5000, 32});
    }
    void unreadableCopiesGiveNoImage()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("assets/images")));
        const QString source = QStringLiteral("assets/images/mark.png");
        savePng(root.filePath(source), {64, 64}, Qt::red);
        QFile copy(root.filePath(AppAssets::preparedPngName(source, 32)));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        copy.close();

        QVERIFY(AppAssets::readWholePng(copy.fileName()).isNull());
        AppAssets::setRoot(root.path());
        const QPixmap pixmap = AppAssets::pngPixmap(source, 16, 32);
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QCOMPARE(pixmap.toImage().pixelColor(8, 8), QColor(Qt::red));
    }

    void readsTheCopyMadeForItsDecodeHeightAndScalesTheSourceOtherwise()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("assets/images")));
        const QString source = QStringLiteral("assets/images/mark.png");
        savePng(root.filePath(source), {64, 64}, Qt::red);
        savePng(root.filePath(AppAssets::preparedPngName(source, 32)), {32, 32}, Qt::blue);
        QCOMPARE(AppAssets::preparedPngName(source, 32), QStringLiteral("assets/images/mark@32.png"));
        AppAssets::setRoot(root.path());

        const QPixmap prepared = AppAssets::pngPixmap(source, 16, 32);
        QCOMPARE(prepared.size(), QSize(32, 32));
        QCOMPARE(prepared.devicePixelRatio(), 2.0);
        QCOMPARE(prepared.toImage().pixelColor(8, 8), QColor(Qt::blue));

        const QPixmap scaled = AppAssets::pngPixmap(source, 16, 48);
        QCOMPARE(scaled.size(), QSize(48, 48));
        QCOMPARE(scaled.toImage().pixelColor(8, 8), QColor(Qt::red));

        QVERIFY(AppAssets::pngPixmap(QStringLiteral("assets/images/missing.png"), 16, 32).isNull());
    }
};

QTEST_MAIN(AppAssetsTest)
#include "tst_app_assets.moc"
