#pragma once

#include "core/platform/permissions.h"

namespace quorvel {

class PluginRegistrar;

// Linux desktops ask no permission for the microphone: opening the capture is the real test, so the
// request is granted. The settings page is the desktop's sound settings, or a general sound control.
class DesktopPermissions : public Permissions {
    Q_OBJECT
public:
    using Permissions::Permissions;

    QCoro::Task<PermissionStatus> requestMicrophone() override;
    QCoro::Task<bool> openAppSettings() override;
};

void RegisterPermissionsPlugin(PluginRegistrar* registrar);

} // namespace quorvel
