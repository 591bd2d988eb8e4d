#include "core/network/http/http_types.h"

#include <QStringList>
#include <array>
#include <optional>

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

namespace {

// A path resolved against a base address. Parsing and printing addresses is most of what a request
// costs the client besides the transfer, and each request needs its address several times (to send
// it, to key the cache, to tell whether it goes to the base host), while screens ask the same few
// addresses again and again: the last few resolutions of each thread are kept.
struct ResolvedAddress {
    QUrl base;
    QString path;
    bool relative = false;
    QUrl address;
    // Made on first use: only the cache asks for it.
    std::optional<QString> text;
};

constexpr std::size_t kResolvedAddresses = 8;

ResolvedAddress& resolved(const QUrl& base, const QString& path)
{
    thread_local std::array<ResolvedAddress, kResolvedAddresses> recent;
    thread_local std::size_t next = 0;
    for (ResolvedAddress& entry : recent) {
        if (entry.path == path && !entry.address.isEmpty() && entry.base == base)
            return entry;
    }
    ResolvedAddress& entry = recent[next];
    next = (next + 1) % kResolvedAddresses;
    QUrl target(path);
    entry.relative = target.isRelative();
    if (entry.relative) {
        // The path is appended to the base address, as a base with a path of its own ("/tenant")
        // keeps it.
        QString text = base.toString();
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        target = QUrl(text + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    }
    entry.base = base;
    entry.path = path;
    entry.address = std::move(target);
    entry.text.reset();
    return entry;
}

} // namespace

QUrl HttpRequest::address() const
{
    return resolved(baseUrl, path).address;
}

QString HttpRequest::addressText() const
{
    ResolvedAddress& entry = resolved(baseUrl, path);
    if (!entry.text)
        entry.text = entry.address.toString(QUrl::FullyEncoded);
    return *entry.text;
}

QUrl HttpRequest::url() const
{
    QUrl target = address();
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
    const ResolvedAddress& entry = resolved(baseUrl, path);
    if (entry.relative)
        return true;
    const QUrl& target = entry.address;
    const auto portOf = [](const QUrl& url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return target.scheme().compare(baseUrl.scheme(), Qt::CaseInsensitive) == 0 &&
           target.host().compare(baseUrl.host(), Qt::CaseInsensitive) == 0 &&
           portOf(target) == portOf(baseUrl);
}

} // namespace quorvel
