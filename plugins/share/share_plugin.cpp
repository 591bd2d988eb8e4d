/*
 * Hands content to the desktop through QDesktopServices: text as a mailto: address that mailtoUrl
 * builds, a file as an absolute file URL, with a result that says whether opening was accepted,
 * not whether anything was sent.
 */
#include "share_plugin.h"

#include "core/platform/plugin_registrar.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrlQuery>

namespace quorvel {

QUrl DesktopShare::mailtoUrl(const QString& text, const QString& subject)
{
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    // Spaces and line breaks as %20 and %0D%0A: mail programs read "+" literally.
    auto encoded = [](const QString& value) {
        QString lines = value;
        // Existing CRLF pairs shrink to LF first, or the second step would double their carriage
        // return: "a\r\nb" and "a\nb" both end as a%0D%0Ab.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        return QString::fromLatin1(QUrl::toPercentEncoding(lines));
    };
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), encoded(subject));
    query.addQueryItem(QStringLiteral("body"), encoded(text));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QCoro::Task<bool> DesktopShare::shareText(QString text, QString subject)
{
    co_return QDesktopServices::openUrl(mailtoUrl(text, subject));
}

QCoro::Task<bool> DesktopShare::shareFile(QString path, QString mimeType, QString subject)
{
    Q_UNUSED(mimeType);
    Q_UNUSED(subject);
    const QFileInfo file(path);
    // A directory or a missing file fails isFile(), so neither reaches the desktop.
    if (path.isEmpty() || !file.isFile())
        co_return false;
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void RegisterSharePlugin(PluginRegistrar* registrar)
{
    if (registrar)
        registrar->publish(std::make_shared<DesktopShare>());
}

} // namespace quorvel
