#include "core/network/http/http_types.h"

#include <QStringList>

namespace quorvel {

void CancelToken::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    Q_EMIT cancelled();
}

MultipartField MultipartField::text(const QString& name, const QString& value)
{
    return {.name = name, .value = value, .fileBytes = {}, .fileName = {}, .contentType = {}};
}

MultipartField MultipartField::file(const QString& name, const QByteArray& bytes, const QString& fileName,
                                    const QByteArray& contentType)
{
    return {.name = name, .value = {}, .fileBytes = bytes, .fileName = fileName, .contentType = contentType};
}

MultipartField MultipartField::fileOnDisk(const QString& name, const QString& path, const QString& fileName,
                                          const QByteArray& contentType)
{
    return {.name = name,
            .value = {},
            .fileBytes = {},
            .fileName = fileName,
            .contentType = contentType,
            .filePath = path};
}

QList<QByteArray> headerValues(const HttpHeaders& headers, QByteArrayView name)
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    }
    return values;
}

void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value)
{
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    const QList<QByteArray> values = headerValues(headers, name);
    return values.isEmpty() ? QByteArray() : values.first();
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    quorvel::setHeader(headers, name, value);
}

QUrl HttpRequest::url() const
{
    QUrl target(path);
    if (target.isRelative()) {
        // The path is appended to the base address, as a base with a path of its own ("/tenant")
        // keeps it.
        QString base = baseUrl.toString();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        target = QUrl(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    }
    if (!query.isEmpty()) {
        QStringList items;
        for (const auto& [name, value] : query)
            items << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                                         QUrl::toPercentEncoding(value));
        QString text = target.query(QUrl::FullyEncoded);
        if (!text.isEmpty())
            text += QLatin1Char('&');
        target.setQuery(text + items.join(QLatin1Char('&')), QUrl::TolerantMode);
    }
    return target;
}

bool HttpRequest::targetsBaseHost() const
{
    // A relative path is appended to the base address after a "/": it cannot name another host.
    if (QUrl(path).isRelative())
        return true;
    const QUrl target = url();
    const auto portOf = [](const QUrl& url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return target.scheme().compare(baseUrl.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(baseUrl.host(), Qt::CaseInsensitive) == 0 &&
           portOf(target) == portOf(baseUrl);
}

} // namespace quorvel
