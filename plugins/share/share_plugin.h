#pragma once

#include "core/platform/share.h"

#include <QUrl>

namespace quorvel {

class PluginRegistrar;

// Shares through the desktop: text as a new message of the mail composer (a mailto: address with the
// subject and body), a file by opening it with the application associated with its type.
class DesktopShare : public Share {
    Q_OBJECT
public:
    using Share::Share;

    QCoro::Task<bool> shareText(QString text, QString subject) override;
    QCoro::Task<bool> shareFile(QString path, QString mimeType, QString subject) override;

    // The mail composer's address for a message with this subject and body.
    static QUrl mailtoUrl(const QString& text, const QString& subject);
};

void RegisterSharePlugin(PluginRegistrar* registrar);

} // namespace quorvel
