/*
 * Gathers the tappable links of a document, finds the one under a point and carries it out. load()
 * fills a map keyed by page, which linkAt() searches; follow() then picks a handler, a page
 * request or the system launcher. The coroutines share a flag that stop() clears, and they test it
 * after waiting, before touching the object again.
 */
#include "features/reviewpack/ui/pack_links.h"

#include "core/l10n/l10n.h"
#include "core/pdf/pdf_document.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/util/async.h"
#include "core/widgets/bottom_message_host.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

PackLinks::PackLinks(PackLinkHandlers handlers, QWidget* context)
    : QObject(context)
    , _handlers(std::move(handlers))
    , _context(context)
{
}

PackLinks::~PackLinks()
{
    stop();
}

void PackLinks::stop()
{
    *_alive = false;
}

annoedit::LinkHost PackLinks::host() const
{
    return {.onQuorvelLink = bool(_handlers.onQuorvelLink),
            .onVoteLink = bool(_handlers.onVoteLink),
            .linksEnabled = _handlers.linksEnabled};
}

void PackLinks::clear()
{
    _links.clear();
    _document = nullptr;
}

// Reads page by page and publishes the map only at the end, so linksChanged() announces a complete
// set.
QCoro::Task<> PackLinks::load(std::shared_ptr<PdfDocument> document)
{
    const std::shared_ptr<bool> alive = _alive;
    _document = document;
    const annoedit::LinkHost host = this->host();
    QMap<int, QList<PdfLink>> found;
    const int count = document->pageCount();
    for (int index = 0; index < count; ++index) {
        QList<PdfLink> links;
        bool failed = false;
        try {
            links = co_await document->links(index);
        } catch (...) {
            // One page that cannot be read keeps the others' links.
            failed = true;
        }
        // The flag is tested first, since the members may be gone by now. A clear() or a load() of
        // another document also ends this run, which then publishes nothing. Failed pages pass
        // this test too, before being skipped.
        if (!*alive || _document != document)
            co_return;
        if (failed)
            continue;
        QList<PdfLink> kept;
        for (const PdfLink& link : links)
            if (annoedit::isTappableLink(link, host))
                kept.append(link);
        // The document counts pages from 0, the map from 1: index 0 is stored under 1, and
        // linkAt() subtracts 1 again for pageSize().
        if (!kept.isEmpty())
            found.insert(index + 1, kept);
    }
    _links = found;
    Q_EMIT linksChanged();
}

// `at` and `size` must share one coordinate system, as each link rectangle is scaled from page
// points to `size` before the test.
std::optional<PdfLink> PackLinks::linkAt(int page, QPointF at, QSizeF size) const
{
    if (!host().any() || !_document || !_links.contains(page))
        return std::nullopt;
    const QSizeF points = _document->pageSize(page - 1);
    for (const PdfLink& link : _links.value(page))
        for (const QRectF& rect : link.rects)
            if (annoedit::linkArea(rect, points, size).contains(at))
                return link;
    return std::nullopt;
}

// The order decides: a vote link with a handler wins, then a target page, then the URL by its
// scheme. A vote link without a handler falls through to the later cases.
void PackLinks::follow(const PdfLink& link)
{
    const std::optional<QString> url = link.url.isEmpty() ? std::nullopt : std::optional<QString>(link.url);
    if (const std::optional<QString> vote = annoedit::voteIdFromLink(url); vote && _handlers.onVoteLink) {
        _handlers.onVoteLink(*vote);
        return;
    }
    if (link.targetPage > 0) {
        Q_EMIT pageRequested(link.targetPage);
        return;
    }
    if (!url)
        return;
    if (QUrl(*url).scheme().toLower() == u"quorvel"_s) {
        if (_handlers.onQuorvelLink)
            spawn(_handleQuorvelLink(*url));
        return;
    }
    if (_handlers.linksEnabled && annoedit::isExternalScheme(*url))
        spawn(_launchExternal(*url));
}

QCoro::Task<> PackLinks::_handleQuorvelLink(QString url)
{
    // The flag and the handler are copied into locals, so they outlive this object while the
    // handler runs.
    const std::shared_ptr<bool> alive = _alive;
    const auto handler = _handlers.onQuorvelLink;
    if (!handler)
        co_return;
    QWidget* context = _context;
    const bool changed = co_await handler(url, context);
    if (changed && *alive)
        Q_EMIT packChanged();
}

QCoro::Task<> PackLinks::_launchExternal(QString url)
{
    const std::shared_ptr<bool> alive = _alive;
    bool opened = false;
    try {
        if (const auto launcher = PlatformRegistry::instance().get<UrlLauncher>()) {
            const QUrl target(url);
            opened = co_await launcher->launchUrl(target);
        }
    } catch (...) {
        opened = false;
    }
    // A missing launcher, an exception and a refused launch all leave `opened` false and show the
    // same message, unless stop() has run.
    if (!opened && *alive)
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not open the link."_s));
}

} // namespace quorvel
