#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// What the host hands the engine: where the application lives and the arguments it was started with.
struct EngineProject {
    QString dataFolder;     // the "data" folder beside the host program
    QString assetsPath;     // data/assets
    QString icuDataPath;    // data/icudtl.dat (Qt carries its own ICU; kept for the folder's layout)
    QString aotLibraryPath; // data/app.so
    QStringList entrypointArguments;

    static EngineProject fromDataFolder(const QString& dataFolder, const QStringList& arguments);
};

} // namespace quorvel
