#pragma once

#include <QPixmap>
#include <QString>

namespace quorvel {

// Files the application ships in its "assets" folder, which travels beside the application library
// (data/assets next to data/app.so).
class AppAssets {
public:
    // The file of an asset named as the application names it ("assets/images/quorvel-icon.png").
    static QString path(const QString& assetName);
    // A PNG image asset drawn `height` logical pixels high, decoded at `decodeHeight` pixels so that it
    // stays sharp on dense screens; null when the file is missing or unreadable. Read as PNG only: asking
    // which format a file has loads every image format plug-in Qt has.
    // A copy of the image already scaled to `decodeHeight` ("name@288.png" beside "name.png", made with
    // the same scaling as the decode) is read in its place.
    static QPixmap pngPixmap(const QString& assetName, int height, int decodeHeight);
    // The name of that copy: "assets/images/quorvel-icon@288.png" for "assets/images/quorvel-icon.png".
    static QString preparedPngName(const QString& assetName, int decodeHeight);
    // A PNG file decoded whole through libpng as 32-bit ARGB (the prepared copies are read so); null
    // when it cannot be read or is larger than a prepared copy is made.
    static QImage readWholePng(const QString& file);
    // The folder that holds "assets": the application library's own folder unless set.
    static QString root();
    // Points the lookup elsewhere; an empty folder goes back to the library's own.
    static void setRoot(const QString& folder);
};

} // namespace quorvel
