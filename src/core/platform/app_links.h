#pragma once

#include "core/platform/platform_plugin.h"

#include <QCoroTask>
#include <QUrl>
#include <optional>

namespace quorvel {

// The link that started the program and links handed to it while it runs (a second start of the
// program hands its link to the first and ends). Only links of the forms the program opens reach the
// application: see acceptedAppLink.
class AppLinks : public PlatformPlugin {
    Q_OBJECT
public:
    static constexpr const char* kPluginName = "app_links";
    using PlatformPlugin::PlatformPlugin;

    virtual QCoro::Task<std::optional<QUrl>> initialLink() = 0;

Q_SIGNALS:
    void linkReceived(const QUrl& link);
};

// Links come from outside the program: a command line or another process. Only a well-formed absolute
// link of the program's own scheme or the web's, and of a bounded length, is taken; anything else
// (files, other schemes, options) gives none.
std::optional<QUrl> acceptedAppLink(const QString& text);

} // namespace quorvel
