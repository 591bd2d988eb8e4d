#include "core/platform/engine_project.h"

#include <QDir>

namespace quorvel {

EngineProject EngineProject::fromDataFolder(const QString& dataFolder, const QStringList& arguments)
{
    const QDir dir(dataFolder);
    return {
        .dataFolder = dir.absolutePath(),
        .assetsPath = dir.absoluteFilePath(QStringLiteral("assets")),
        .icuDataPath = dir.absoluteFilePath(QStringLiteral("icudtl.dat")),
        .aotLibraryPath = dir.absoluteFilePath(QStringLiteral("app.so")),
        .entrypointArguments = arguments,
    };
}

} // namespace quorvel
