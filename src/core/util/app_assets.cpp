#include "core/util/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <png.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quorvel {

namespace {

QString& customRoot()
{
    static QString folder;
    return folder;
}

// The folder of the library this code is in; the program's folder when it cannot be told.
QString libraryFolder()
{
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    wchar_t file[MAX_PATH] = {};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&libraryFolder), &module) &&
        GetModuleFileNameW(module, file, MAX_PATH) > 0)
        return QFileInfo(QString::fromWCharArray(file)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

// Larger copies are not made for decoding whole; a file claiming more is not read.
constexpr png_uint_32 kMaxPreparedSide = 4096;

} // namespace

QImage AppAssets::readWholePng(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    if (png.width == 0 || png.height == 0 || png.width > kMaxPreparedSide || png.height > kMaxPreparedSide) {
        png_image_free(&png);
        return {};
    }
    // ARGB32 is one 0xAARRGGBB word per pixel: its bytes in memory follow the machine's order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA;
#else
    png.format = PNG_FORMAT_ARGB;
#endif
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    // One byte per component, so the row stride in components is the stride in bytes.
    if (!png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
        return {};
    return image;
}

QString AppAssets::root()
{
    if (!customRoot().isEmpty())
        return customRoot();
    static const QString folder = libraryFolder();
    return folder;
}

void AppAssets::setRoot(const QString& folder)
{
    customRoot() = folder;
}

QString AppAssets::path(const QString& assetName)
{
    return QDir(root()).filePath(assetName);
}

QString AppAssets::preparedPngName(const QString& assetName, int decodeHeight)
{
    QString name = assetName;
    if (name.endsWith(QLatin1String(".png")))
        name.chop(4);
    return name + QLatin1Char('@') + QString::number(decodeHeight) + QLatin1String(".png");
}

QPixmap AppAssets::pngPixmap(const QString& assetName, int height, int decodeHeight)
{
    // A copy made at the decode height is read as it is, straight through libpng: decoding the whole
    // image and scaling it down, or Qt's image reader looking through its format plug-ins first, costs
    // a few milliseconds of the first frame for the splash's icon.
    const QString prepared = path(preparedPngName(assetName, decodeHeight));
    QImage image;
    if (QFileInfo::exists(prepared)) {
        image = readWholePng(prepared);
        if (image.height() != decodeHeight)
            image = {};
    }
    if (image.isNull()) {
        QImageReader reader(path(assetName), "png");
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (size.isValid() && size.height() > 0 && size.height() != decodeHeight)
            reader.setScaledSize(QSize(qMax(1, size.width() * decodeHeight / size.height()), decodeHeight));
        image = reader.read();
    }
    if (image.isNull() || height <= 0)
        return {};
    const double ratio = double(image.height()) / height;
    // Moved in: converted to the screen's format in place, without a second copy.
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace quorvel
