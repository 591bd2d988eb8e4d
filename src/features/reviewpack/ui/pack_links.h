#pragma once

#include "core/pdf/pdf_link.h"
#include "features/reviewpack/annotation_editing.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class PdfDocument;

// What the host does with the links inside the pack.
struct PackLinkHandlers {
    // Review-room links ("quorvel"): true when the pack should be loaded again.
    std::function<QCoro::Task<bool>(QString url, QWidget* context)> onQuorvelLink{};
    // Resolution-vote links, with the resolution id.
    std::function<void(QString resolutionId)> onVoteLink{};
    // Web, mail and telephone links open with the desktop.
    bool linksEnabled = false;
};

// The links inside the opened pack: read page by page as a pack opens, found under a tap and followed
// (a page of the pack, a vote, a review room, or the desktop's application).
class PackLinks : public QObject {
    Q_OBJECT
public:
    // `context` is the reader, handed to the review-room handler.
    PackLinks(PackLinkHandlers handlers, QWidget* context);
    ~PackLinks() override;

    // Ends the work under way: what completes later changes nothing.
    void stop();
    void setHandlers(PackLinkHandlers handlers) { _handlers = std::move(handlers); }
    annoedit::LinkHost host() const;

    // The tappable links by page (counted from 1).
    const QMap<int, QList<PdfLink>>& links() const { return _links; }
    // Forgets the links of the pack shown before.
    void clear();
    // Reads the tappable links of `document`'s pages; a page that cannot be read keeps the others'.
    QCoro::Task<> load(std::shared_ptr<PdfDocument> document);
    // The link under `at` (page pixels of a page drawn at `size`).
    std::optional<PdfLink> linkAt(int page, QPointF at, QSizeF size) const;
    // Follows a tapped link.
    void follow(const PdfLink& link);

Q_SIGNALS:
    // A link to a page of the pack.
    void pageRequested(int page);
    // The review-room handler changed what the pack shows.
    void packChanged();
    // The links were read: the pages draw them.
    void linksChanged();

private:
    QCoro::Task<> _handleQuorvelLink(QString url);
    QCoro::Task<> _launchExternal(QString url);

    PackLinkHandlers _handlers;
    QPointer<QWidget> _context;
    std::shared_ptr<PdfDocument> _document;
    QMap<int, QList<PdfLink>> _links;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
