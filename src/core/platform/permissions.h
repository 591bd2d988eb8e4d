#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>

namespace quorvel {

// The operating system's answer to a permission request.
enum class PermissionStatus { Granted, Denied, PermanentlyDenied, Restricted, Limited };

// Permission requests and the application's own settings page in the operating system.
class Permissions : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "permissions";
    using PlatformPlugin::PlatformPlugin;

    // Asks for the microphone. Throws when the platform cannot answer.
    virtual QCoro::Task<PermissionStatus> requestMicrophone() = 0;
    // Opens the settings page where the user grants this application its permissions; false when
    // nothing could be opened.
    virtual QCoro::Task<bool> openAppSettings() = 0;
};

} // namespace quorvel
