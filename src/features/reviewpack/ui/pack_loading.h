#pragma once

#include "core/pack/pack_annotation.h"
#include "features/reviewpack/review_pack_bundle.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

class PackAnnotationStore;
class PdfDocument;
class ProviderScope;
struct ReviewPackParams;

// The pack reader's loading: the final pack, the host's loader, the live document or the meeting's
// review pack with its offline copy, opened through the resilient PDF opening; then the agenda map and
// the annotations that follow it, and the agenda map of the embedded reader's cover-page guard.
class PackLoading : public QObject {
    Q_OBJECT
public:
    // `params` are the reader's, read as each load starts; the loaded annotations go to `store`.
    PackLoading(ProviderScope& scope, PackAnnotationStore& store, const ReviewPackParams& params,
                QObject* parent = nullptr);
    ~PackLoading() override;

    // Ends the work under way and lets the opened document go.
    void stop();

    bool isLoading() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    bool isAccessDenied() const { return _accessDenied; }
    const std::optional<QString>& accessDeniedMessage() const { return _accessDeniedMessage; }
    const std::optional<ReviewPackBundle>& bundle() const { return _bundle; }
    const std::optional<QList<PackPageMarker>>& markers() const { return _markers; }
    std::shared_ptr<PdfDocument> document() const { return _doc; }
    const QByteArray& pdfBytes() const { return _pdfBytes; }
    // An opened pack is on show (not loading, not failed, not empty).
    bool showsPages() const;
    // Counts the host's pack reloads.
    int reloadGeneration() const { return _reloadGeneration; }

    QCoro::Task<> load();
    // The host's pack reload: a fresh page view, and the agenda map read afresh.
    QCoro::Task<> reloadPack();
    // Reads the agenda map for the embedded reader's cover-page guard.
    QCoro::Task<> ensureEmbeddedMarkers(bool force = false, bool refresh = false);
    // The host's agenda for the embedded reader: true when it gave markers.
    bool takeAgenda(const QList<AgendaNavItem>& agenda);
    // A page brought the PDF worker down: the pack cannot be shown ("Retry" loads it again).
    void failPage();

    // The sentence shown for a load failure.
    static QString friendlyError(std::exception_ptr error);

Q_SIGNALS:
    // The state changed: the reader shows itself again.
    void changed();
    // A document was installed (none when the bytes could not be opened); the state is in place.
    void opened(std::shared_ptr<PdfDocument> document);
    // The agenda map changed after the pack was opened.
    void markersChanged();

private:
    // Installs opened bytes; false when this load was overtaken or the reader closed.
    QCoro::Task<bool> _apply(QByteArray bytes, ReviewPackBundle bundle, QList<PackAnnotation> annotations,
                             int ticket);
    QCoro::Task<> _loadAgendaAndAnnotations(QString documentId, bool fromCache, int ticket);
    void _fail(std::exception_ptr error);

    ProviderScope& _scope;
    PackAnnotationStore& _store;
    const ReviewPackParams& _params;
    bool _loading = true;
    std::optional<QString> _error;
    bool _accessDenied = false;
    std::optional<QString> _accessDeniedMessage;
    std::optional<ReviewPackBundle> _bundle;
    QByteArray _pdfBytes;
    std::optional<QList<PackPageMarker>> _markers;
    std::shared_ptr<PdfDocument> _doc;
    // Counts loads: only the one started last installs its result.
    int _loadTicket = 0;
    int _reloadGeneration = 0;
    bool _markersLoading = false;
    bool _refreshMarkersOnApply = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
