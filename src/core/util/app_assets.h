#pragma once

#include <QString>

namespace quorvel {

// Files the application ships in its "assets" folder, which travels beside the application library
// (data/assets next to data/app.so).
class AppAssets {
public:
    // The file of an asset named as the application names it ("assets/images/quorvel-icon.png").
    static QString path(const QString& assetName);
    // The folder that holds "assets": the application library's own folder unless set.
    static QString root();
    // Points the lookup elsewhere; an empty folder goes back to the library's own.
    static void setRoot(const QString& folder);
};

} // namespace quorvel
