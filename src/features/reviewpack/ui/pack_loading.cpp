/*
 * Fetches the bytes of a pack, opens them as a PDF and keeps the state the reader draws from:
 * document, error, agenda markers and the loading flag. load() picks the source and passes the
 * bytes to _apply(), which installs the document and emits opened(); for a meeting pack the agenda
 * and annotations are fetched after that, so the pages need not wait for them. Two checks guard
 * the waits of a load: the shared `_alive` flag for a closed reader, and the ticket for a load
 * overtaken by a later one. Load failures end in _fail(), which chooses the text to show.
 */
#include "features/reviewpack/ui/pack_loading.h"

#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_open.h"
#include "core/platform/error_hooks.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "features/live/live_providers.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/ui/pack_annotation_store.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Stands both for bytes that gave no document and for a page that failed later.
const QString kUnableToOpen = u"Unable to open the document."_s;

const QString kTag = u"pack"_s;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// The error's text without a leading "Exception: ".
QString errorText(std::exception_ptr error)
{
    // The prefix is 11 characters long, so "Exception: No pack" becomes "No pack".
    QString text = ErrorHooks::describe(error);
    if (text.startsWith(u"Exception: "_s))
        text = text.mid(11);
    return text.trimmed();
}

// The access denial inside a failure, directly or as the HTTP client's cause.
std::optional<AccessDeniedException> accessDenial(std::exception_ptr error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be
    // null, which is why the cause is tested before it is rethrown. The search goes one cause
    // deep; a cause of another type counts as no denial.
    try {
        std::rethrow_exception(error);
    } catch (const AccessDeniedException& e) {
        return e;
    } catch (const HttpClientException& e) {
        if (e.cause()) {
            try {
                std::rethrow_exception(e.cause());
            } catch (const AccessDeniedException& inner) {
                return inner;
            } catch (...) {
            }
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The answer's status of an HTTP client failure, 0 for any other error.
int failureStatus(std::exception_ptr error)
{
    // The 0 for other errors matches none of the status tests in friendlyError(), so the wording
    // decides there.
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.status();
    } catch (...) {
    }
    return 0;
}

} // namespace

QCoro::Task<> PackLoading::load()
{
    // The flag and the parameters are copied before the first wait: `_params` refers to the
    // reader's own object, which may change or vanish while this load is suspended.
    const std::shared_ptr<bool> alive = _alive;
    const ReviewPackParams p = _params;
    const std::shared_ptr<ReviewPackRepository> repo = _store.repository();
    // If a reload starts while load 1 is waiting, `_loadTicket` becomes 2; load 1 comes back
    // holding 1 and drops its result.
    const int ticket = ++_loadTicket;
    diag(kTag, u"load.start"_s,
         u"meeting=%1 session=%2 embedded=%3 preferFinal=%4 hasLoader=%5"_s.arg(
             p.meetingId, p.sessionDayId, flag(p.embedded), flag(p.preferFinal), flag(bool(p.loader))));
    // The previous document stays in `_doc` until _apply() replaces it; showsPages() is false
    // meanwhile because of this flag.
    _loading = true;
    _error.reset();
    _accessDenied = false;
    _accessDeniedMessage.reset();
    Q_EMIT changed();

    // An ended meeting shows its final pack; when there is none the review pack follows silently.
    if (p.preferFinal && !p.embedded && !p.loader) {
        // Stays empty both when there is no final pack and when the request throws, so either way
        // the load goes on below.
        std::optional<QByteArray> finalPack;
        try {
            finalPack = co_await repo->finalPackPdf(p.meetingId);
        } catch (...) {
        }
        if (!*alive)
            co_return;
        if (finalPack) {
            // The empty bundle makes _apply() fall back to the agenda in the parameters, and the
            // empty list clears the store's annotations.
            co_await _apply(*finalPack, ReviewPackBundle{}, {}, ticket);
            co_return;
        }
    }

    std::exception_ptr failure;
    QByteArray bytes;
    ReviewPackBundle bundle;
    QList<PackAnnotation> annotations;
    bool fromCache = false;
    // The host's loader goes before everything else. An embedded reader without a document id is
    // no live document and loads the meeting pack.
    const bool liveDocument = p.embedded && !p.documentId.value_or(QString()).isEmpty();
    const bool meetingPack = !p.loader && !liveDocument;
    try {
        if (p.loader) {
            bytes = co_await p.loader();
            bundle.documentId = p.documentId.value_or(QString());
            // The bytes are already here, so failing annotations are only logged and the document
            // still opens without them.
            std::exception_ptr annotationFailure;
            try {
                annotations =
                    co_await repo->getAnnotations(p.meetingId, bundle.documentId, false, p.reviewFeedback);
            } catch (...) {
                annotationFailure = std::current_exception();
            }
            if (annotationFailure)
                diag(u"anno"_s, u"load.failed"_s, errorText(annotationFailure));
        } else if (liveDocument) {
            // The live presented document; its agenda comes from the host and the cover-page guard.
            bundle.documentId = *p.documentId;
            std::shared_ptr<LiveRepository> live = _scope.read(liveRepositoryProvider);
            bytes = co_await live->downloadDocument(p.meetingId, bundle.documentId, p.sessionDayId);
            annotations =
                co_await repo->getAnnotations(p.meetingId, bundle.documentId, false, p.reviewFeedback);
        } else {
            bundle.documentId = co_await repo->_resolveDocumentArchiveId(p.meetingId, p.sessionDayId);
            const ReviewPackPdf pdf =
                co_await repo->reviewPackPdfWithSource(p.meetingId, bundle.documentId, p.sessionDayId);
            bytes = pdf.bytes;
            fromCache = pdf.fromCache;
            diag(kTag, u"pdf.ok"_s,
                 u"archive=%1 pdf=%2b cache=%3"_s
                     .arg(bundle.documentId.isEmpty() ? u"(none)"_s : bundle.documentId)
                     .arg(bytes.size())
                     .arg(flag(fromCache)));
        }
    } catch (...) {
        // Kept until after the ticket test, so that the error of an overtaken load is not shown
        // over the newer one.
        failure = std::current_exception();
    }
    // Closed meanwhile, or overtaken by a load started later: this result is nobody's.
    if (!*alive || ticket != _loadTicket)
        co_return;
    if (failure) {
        _fail(failure);
        co_return;
    }
    // Copied out first, because the bundle is moved away in the next call.
    const QString documentId = bundle.documentId;
    const bool applied = co_await _apply(std::move(bytes), std::move(bundle), std::move(annotations), ticket);
    // The meeting pack's agenda and annotations follow it; a live document's agenda comes from the host.
    if (applied && meetingPack)
        spawn(_loadAgendaAndAnnotations(documentId, fromCache, ticket));
}

// A denial, even one wrapped by the HTTP client, sets its own flag and message; other errors get
// their sentence from friendlyError(). The flag and message must be in place before changed() is
// emitted.
void PackLoading::_fail(std::exception_ptr error)
{
    diag(kTag, u"load.FAIL"_s, errorText(error));
    if (const std::optional<AccessDeniedException> denied = accessDenial(error)) {
        _accessDenied = true;
        _accessDeniedMessage = denied->message();
        _error = u"Access denied"_s;
    } else {
        _error = friendlyError(error);
    }
    _loading = false;
    Q_EMIT changed();
}

// True means this load is still the current one and its state is installed, not that a PDF opened:
// bytes that give no document also return true, with `_error` set.
QCoro::Task<bool> PackLoading::_apply(QByteArray bytes, ReviewPackBundle bundle,
                                      QList<PackAnnotation> annotations, int ticket)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString head = pdfHead(bytes);
    co_await _ensureCacheDir();
    std::shared_ptr<PdfDocument> doc = co_await openPdfResilient(bytes, head);
    // The newer load or the closed reader knows nothing of this document, so it has to be disposed
    // of here.
    if (!*alive || ticket != _loadTicket) {
        if (doc)
            doc->dispose();
        co_return false;
    }
    // Must come before the bundle is moved into `_bundle`. A bundle without an agenda uses the one
    // in the parameters.
    _markers = buildPackMarkers(bundle.agenda.isEmpty() ? _params.agenda.value_or(QList<AgendaNavItem>())
                                                        : bundle.agenda);
    _bundle = std::move(bundle);
    _pdfBytes = bytes;
    _store.setAnnotations(std::move(annotations));
    // The old document is only set aside here, because it may be disposed of only after the pages
    // have turned to the new one.
    std::shared_ptr<PdfDocument> previous = std::exchange(_doc, doc);
    // Shown in English in both languages: the engine's own failure, not a sentence of ours.
    _error = doc ? std::nullopt : std::optional<QString>(kUnableToOpen);
    _loading = false;
    // The whole state has to be in place by now, since receivers read it during the signal. They
    // may also close the reader, hence the flag test that follows.
    Q_EMIT opened(doc);
    if (!*alive)
        co_return false;
    // The old page image may still be painted in this frame.
    if (previous && previous != doc)
        QTimer::singleShot(0, [previous] { previous->dispose(); });
    // Forced, because markers set above would otherwise stop the read. The exchange uses up the
    // wish for a refresh: after reloadPack() the next such load passes true, later ones false.
    if (doc && _params.embedded && !_params.loader)
        spawn(ensureEmbeddedMarkers(true, std::exchange(_refreshMarkersOnApply, false)));
    co_return true;
}

// Fetches the agenda and then the annotations, each allowed to fail on its own with only a log
// line. Nothing is installed until both are done and the ticket still holds.
QCoro::Task<> PackLoading::_loadAgendaAndAnnotations(QString documentId, bool fromCache, int ticket)
{
    const std::shared_ptr<bool> alive = _alive;
    const ReviewPackParams p = _params;
    const std::shared_ptr<ReviewPackRepository> repo = _store.repository();
    QList<AgendaNavItem> agenda;
    std::exception_ptr failure;
    try {
        // The last two arguments are opposites: a pack from the offline copy passes true and
        // false, one from the server false and true.
        agenda = co_await repo->agendaNavigation(p.meetingId, p.sessionDayId, fromCache, !fromCache);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        diag(kTag, u"nav.skip"_s, errorText(failure));
    QList<PackAnnotation> annotations;
    if (!documentId.isEmpty()) {
        // Cleared so that an agenda failure is not logged a second time as an annotation failure.
        failure = nullptr;
        try {
            annotations = co_await repo->getAnnotations(p.meetingId, documentId, fromCache, p.reviewFeedback);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            diag(kTag, u"anno.skip"_s, errorText(failure));
    }
    if (!*alive || ticket != _loadTicket)
        co_return;
    // An empty or failed agenda keeps the markers _apply() made from the parameters.
    if (!agenda.isEmpty()) {
        _bundle = ReviewPackBundle{.documentId = documentId, .agenda = agenda};
        _markers = buildPackMarkers(agenda);
    }
    // Set in any case: without a document id, or after a failure, the list is empty.
    _store.setAnnotations(annotations);
    // The bar and the pages follow the agenda map and annotations that came after the pack.
    Q_EMIT markersChanged();
}

QString PackLoading::friendlyError(std::exception_ptr error)
{
    // Reports each error passed in, also one whose own text is shown below.
    reportSilently(error);
    const QString text = errorText(error);
    // Texts with class names, type errors or addresses are not for users and get one of the fixed
    // sentences instead.
    const bool technical = text.isEmpty() || text.contains(u"HttpClientException"_s) ||
                           text.startsWith(u"type '"_s) || text.startsWith(u"Bad state"_s) ||
                           text.contains(u"://"_s);
    // A business error speaks for itself when its text is readable and under 400 characters; at
    // 400 it falls through to the fixed sentences.
    if (isBusinessError(error) && !technical && text.size() < 400)
        return text;
    // Numbers are read from the answer's status only: an address on port 5000 is no server fault.
    const int status = failureStatus(error);
    // The first match wins, so the order matters: a 404 whose text mentions "connection" still
    // reads as no longer available. Without a status only the words count, so "Socket closed"
    // leads to the connection sentence.
    const QString lower = ErrorHooks::describe(error).toLower();
    if (status == 500)
        return L10n::t(
            u"The server couldn’t open this document. If it’s an Office file it may have failed to "
            u"convert to PDF — try again, or open the original file."_s);
    if (status == 415 || lower.contains(u"not supported"_s))
        return L10n::t(u"This file can’t be displayed here. Open the original file instead."_s);
    if (status == 404)
        return L10n::t(u"This document is no longer available."_s);
    if (status == 403 || lower.contains(u"restricted"_s) || lower.contains(u"forbidden"_s))
        return L10n::t(u"You don’t have access to this document."_s);
    if (lower.contains(u"timeout"_s) || lower.contains(u"socket"_s) || lower.contains(u"connection"_s))
        return L10n::t(u"The document didn’t load. Check your connection and retry."_s);
    return L10n::t(u"We couldn’t open this document. Please retry."_s);
}

QCoro::Task<> PackLoading::reloadPack()
{
    if (!*_alive)
        co_return;
    // Has to be set before load(), whose _apply() passes it on for an embedded reader. The
    // generation rises with each reload, whether or not the load succeeds.
    _refreshMarkersOnApply = true;
    ++_reloadGeneration;
    co_await load();
}

QCoro::Task<> PackLoading::ensureEmbeddedMarkers(bool force, bool refresh)
{
    // A read under way turns away even a forced call. Without `force`, existing markers are
    // enough, and a pack from the host's loader has no agenda read at all.
    if (_markersLoading || (!force && _markers) || _params.loader)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<ReviewPackRepository> repo = _store.repository();
    const QString meetingId = _params.meetingId;
    const QString sessionDayId = _params.sessionDayId;
    _markersLoading = true;
    QList<AgendaNavItem> agenda;
    std::exception_ptr failure;
    try {
        agenda = co_await repo->agendaNavigation(meetingId, sessionDayId, false, refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag comes before any member is written, `_markersLoading` included.
    if (!*alive)
        co_return;
    _markersLoading = false;
    if (failure) {
        diag(u"anno"_s, u"coverGuard.fail"_s, errorText(failure));
        co_return;
    }
    std::optional<QList<PackPageMarker>> markers = buildPackMarkers(agenda);
    const qsizetype files = markers ? std::count_if(markers->cbegin(), markers->cend(),
                                                    [](const PackPageMarker& m) { return m.file; })
                                    : 0;
    diag(u"anno"_s, u"coverGuard.markers"_s,
         u"items=%1 pageMarkers=%2 filePages=%3"_s.arg(agenda.size())
             .arg(markers ? markers->size() : 0)
             .arg(files));
    // An agenda that gives no markers leaves the earlier ones in place and emits nothing.
    if (markers) {
        _markers = std::move(markers);
        Q_EMIT markersChanged();
    }
}

// Starts no load by itself, yet `_loading` begins as true, so showsPages() is false from the
// start. `params` is kept by reference and must outlive this object.
PackLoading::PackLoading(ProviderScope& scope, PackAnnotationStore& store, const ReviewPackParams& params,
                         QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _store(store)
    , _params(params)
{
}

PackLoading::~PackLoading()
{
    stop();
}

void PackLoading::stop()
{
    *_alive = false;
    // `_doc` is emptied before the disposal, so the destructor's stop() after an earlier one finds
    // nothing left to dispose of.
    if (std::shared_ptr<PdfDocument> doc = std::exchange(_doc, nullptr))
        doc->dispose();
}

bool PackLoading::showsPages() const
{
    // The document alone is not enough: an old one is still held while a reload runs or after it
    // failed.
    return _doc && _doc->pageCount() > 0 && !_error && !_loading;
}

bool PackLoading::takeAgenda(const QList<AgendaNavItem>& agenda)
{
    // Nothing is emitted here; the caller learns from the result whether to redraw. On false the
    // earlier markers stay.
    std::optional<QList<PackPageMarker>> markers = buildPackMarkers(agenda);
    if (!markers)
        return false;
    _markers = std::move(markers);
    return true;
}

void PackLoading::failPage()
{
    // The first error stays, so several failing pages cause one changed() only. The document is
    // kept, but showsPages() turns false through `_error`.
    if (_error)
        return;
    _error = kUnableToOpen;
    Q_EMIT changed();
}

} // namespace quorvel
