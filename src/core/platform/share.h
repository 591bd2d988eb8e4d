#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QString>

namespace quorvel {

// Handing text or a file to another application of the desktop: the text to the mail composer, a file
// to the application associated with its type.
class Share : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "share";
    using PlatformPlugin::PlatformPlugin;

    // Opens a new message with `subject` and `text`. True when the desktop accepted it.
    virtual QCoro::Task<bool> shareText(QString text, QString subject) = 0;
    // Opens the local file `path` of `mimeType`, whose subject is `subject`. True when the desktop
    // accepted it.
    virtual QCoro::Task<bool> shareFile(QString path, QString mimeType, QString subject) = 0;
};

} // namespace quorvel
