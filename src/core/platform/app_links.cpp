/*
 * Turns outside text into a URL through successive checks, the cheap length test before parsing.
 */
#include "core/platform/app_links.h"

namespace quorvel {

namespace {
constexpr qsizetype kMaxLinkLength = 2048;
}

std::optional<QUrl> acceptedAppLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Counted in UTF-16 units after trimming: 2048 passes, 2049 does not.
    if (trimmed.isEmpty() || trimmed.size() > kMaxLinkLength)
        return std::nullopt;
    const QUrl link(trimmed, QUrl::StrictMode);
    if (!link.isValid() || link.isRelative() || link.host().isEmpty())
        return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme != QStringLiteral("quorvel") && scheme != QStringLiteral("https") &&
        scheme != QStringLiteral("http"))
        return std::nullopt;
    return link;
}

} // namespace quorvel
