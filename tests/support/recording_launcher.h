#pragma once

#include "core/platform/url_launcher.h"

#include <QList>
#include <QUrl>

namespace quorvel::testing {

// Takes the desktop's place: records every address it is asked to open and opens nothing.
class RecordingLauncher : public UrlLauncher {
public:
    QList<QUrl> opened;

    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
};

} // namespace quorvel::testing
