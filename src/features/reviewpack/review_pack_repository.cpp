/*
 * Reads and writes the annotations, notes, agenda navigation and PDFs of a meeting's pack over
 * HTTP, with an offline store behind them. Live reads keep the server's last answer as a baseline
 * and fall back to it when the server cannot be reached; live writes then go into a queue instead.
 * Queued changes are laid over what a read returns, so the user's own edits show before they are
 * sent. Meeting ids that start with kDcPrefix take a separate path to the document center, which
 * uses neither baselines nor the queue.
 */
#include "features/reviewpack/review_pack_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_controller.h"
#include "core/offline/offline_store.h"
#include "core/util/async.h"
#include "core/util/json_read.h"
#include "core/util/path_seg.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kAnnotationsKind = u"annotations"_s;
const QString kNotesKind = u"notes"_s;
const QString kAgendaKind = u"agenda-nav"_s;

QString livePath(const QString& meetingId, const QString& rest)
{
    return u"/api/live-workspace/"_s + path::seg(meetingId) + rest;
}

QString dcPath(const QString& id, const QString& rest = {})
{
    return u"/DocumentCenter/Annotations/"_s + path::seg(id) + rest;
}

void addIfNotEmpty(QueryParameters& query, const QString& key, const QString& value)
{
    if (!value.isEmpty())
        query.append({key, value});
}

// The store takes "no session" as an absent value, while callers pass an empty text for it; this
// is the one place that translates between the two.
std::optional<QString> sessionKeyOf(const QString& sessionDayId)
{
    if (sessionDayId.isEmpty())
        return std::nullopt;
    return sessionDayId;
}

// Text that is not a JSON object gives an empty object, not an error.
QJsonObject objectOf(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Adds have no id from the server yet, so _queue makes one for them; the other types keep the id
// of the entry they change.
bool isAdd(OfflineChangeType type)
{
    return type == OfflineChangeType::annotationAdd || type == OfflineChangeType::noteAdd ||
           type == OfflineChangeType::commentAdd;
}

bool isDelete(OfflineChangeType type)
{
    return type == OfflineChangeType::annotationDelete || type == OfflineChangeType::noteDelete;
}

// Sorts a queued change to the annotation list or the note list, for _overlay. A comment belongs
// to neither, so it is false for both values of `annotations`.
bool belongsTo(OfflineChangeType type, bool annotations)
{
    switch (type) {
    case OfflineChangeType::annotationAdd:
    case OfflineChangeType::annotationUpdate:
    case OfflineChangeType::annotationDelete:
        return annotations;
    case OfflineChangeType::noteAdd:
    case OfflineChangeType::noteUpdate:
    case OfflineChangeType::noteDelete:
        return !annotations;
    case OfflineChangeType::commentAdd:
        return false;
    }
    return false;
}

// A baseline write: started without waiting for it, every failure ignored. It holds the store itself,
// so it may outlive the repository that started it.
QCoro::Task<> cacheBaseline(std::shared_ptr<OfflineStore> store, QString meetingId, QString kind,
                            QByteArray json)
{
    if (!store)
        co_return;
    co_await orFallback(store->putBaseline(meetingId, kind, QString::fromUtf8(json)));
}

// Replaces the pack of a meeting kept for offline reading; nothing for a meeting that is not kept.
QCoro::Task<> replaceKeptPack(std::shared_ptr<OfflineStore> store, QString meetingId, QString sessionDayId,
                              QString documentId, QByteArray bytes)
{
    // The store must not be null here; _refreshDownloadedPack checks it before calling.
    const std::optional<QString> session = sessionKeyOf(sessionDayId);
    const bool downloaded = co_await store->isMeetingDownloaded(meetingId, session);
    if (!downloaded)
        co_return;
    // The same rule as in downloadForOffline: a pack without a known document id is kept under
    // kAgendaPackId, so a refresh without an id is saved under the id that such a download used.
    const QString storedId =
        documentId.isEmpty() ? QString::fromLatin1(ReviewPackRepository::kAgendaPackId) : documentId;
    co_await store->saveDocumentBytes(bytes, storedId, u"Agenda pack.pdf"_s, meetingId, session);
}

QCoro::Task<std::optional<QJsonValue>> readBaseline(std::shared_ptr<OfflineStore> store, QString meetingId,
                                                    QString kind)
{
    // A missing store, a failing read, no stored text and text that does not parse all give none,
    // so callers have a single case for "nothing kept".
    if (!store)
        co_return std::nullopt;
    const std::optional<QString> text =
        co_await orFallback(store->getBaseline(meetingId, kind), std::optional<QString>());
    if (!text)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        co_return std::nullopt;
    co_return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Annotation and note baselines keep the document they were fetched for, so that another document of
// the same meeting never shows them.
QByteArray documentBaseline(const QString& documentArchiveId, const QJsonValue& answer)
{
    return orderedJsonObject(JsonFields{{u"documentArchiveId"_s, documentArchiveId}, {u"answer"_s, answer}});
}

// A baseline fetched for document A gives none when document B is asked for, because a meeting has
// one baseline per kind and not one per document.
std::optional<QJsonValue> answerFor(const std::optional<QJsonValue>& stored, const QString& documentArchiveId)
{
    if (!stored || !stored->isObject())
        return std::nullopt;
    const QJsonObject o = stored->toObject();
    if (o.value("documentArchiveId"_L1).toString() != documentArchiveId)
        return std::nullopt;
    return o.value("answer"_L1);
}

// Reads both a fresh answer and the agenda baseline, since that baseline is the server's body as
// it came, without the document wrapper that annotations and notes get. Any other shape gives an
// empty list.
QList<AgendaNavItem> navigationOf(const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    return json::objects(body.toObject().value("navigation"_L1), &AgendaNavItem::fromJson);
}

int countShared(const QList<PackAnnotation>& list)
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& a) { return a.isShared; }));
}

void refuseAccess(const HttpResponse& r)
{
    throw AccessDeniedException(serverMessage(r.data, kAccessDeniedMessage));
}

// Reads use only a 200 answer: an access denial is one, any other status is an error with its status.
template <class T> ServerCall<T> readCall(QString path, QueryParameters query, QString action)
{
    return {
        .path = std::move(path),
        .query = std::move(query),
        .success = Success::exactly200(),
        .refuseFor = {{403, &refuseAccess}},
        .failure = FailureText::fixed(std::move(action)),
    };
}

// The server's answer, or none when it could not be reached.
QCoro::Task<std::optional<QJsonValue>> noAnswer(std::exception_ptr)
{
    co_return std::nullopt;
}

// Shared annotations that the organisation does not allow: the drawing is then kept privately.
struct SharingRefused : std::exception {};

// Leaves _write as an exception of its own type, which createAnnotation catches to send the
// drawing again as private.
void refuseSharing(const HttpResponse&)
{
    throw SharingRefused();
}

FailureText writeFailure(const QString& action)
{
    return FailureText::serverMessageOr(action);
}

// The box values that are given, in the order servers read them.
JsonFields boxFields(std::optional<double> x, std::optional<double> y, std::optional<double> width,
                     std::optional<double> height)
{
    JsonFields box;
    const QList<std::pair<QString, std::optional<double>>> values{
        {u"x"_s, x}, {u"y"_s, y}, {u"width"_s, width}, {u"height"_s, height}};
    for (const auto& [key, value] : values) {
        // Tests whether a value is given, not whether it is zero: x 0 and y 0.5 without a size
        // give {"x": 0, "y": 0.5}.
        if (value)
            box.append({key, *value});
    }
    return box;
}

// The deletes put this into the query because their request carries no body; the other live writes
// send the same flag as a body field.
QueryParameters joinQuery()
{
    return {{u"allowWithoutJoin"_s, u"true"_s}};
}

// A write's call: any 2xx is a success, a refusal is explained by the server's message.
template <class T>
ServerCall<T> writeCall(QByteArray method, QString path, QueryParameters query, QString action)
{
    return {
        .method = std::move(method),
        .path = std::move(path),
        .query = std::move(query),
        .success = Success::any2xx(),
        .failure = writeFailure(action),
    };
}

// A delete is done when the answer is a success or says the entry is already gone.
ServerCall<> deleteCall(QByteArray method, QString path, QueryParameters query, QString action)
{
    ServerCall<> call =
        writeCall<NoResult>(std::move(method), std::move(path), std::move(query), std::move(action));
    call.valueFor = {{404, NoResult{}}, {410, NoResult{}}};
    return call;
}

} // namespace

ReviewPackRepository::ReviewPackRepository(std::shared_ptr<HttpClient> http, Offline offline)
    : _http(std::move(http))
    , _offline(std::move(offline))
{
}

// Asks the provider anew on each call, so a store that appears later is picked up. The result may
// be null, and each caller decides what that means: reads go on without it, while _queue and
// _keptPack pass on the network failure.
std::shared_ptr<OfflineStore> ReviewPackRepository::_store() const
{
    return _offline.store ? _offline.store() : nullptr;
}

// --- ids and answers -----------------------------------------------------------------------------------

std::optional<QString> ReviewPackRepository::_dcFileId(const QString& meetingId)
{
    if (!meetingId.startsWith(QLatin1StringView(kDcPrefix)))
        return std::nullopt;
    // The 3 has to equal the length of kDcPrefix; change both together.
    return meetingId.mid(3);
}

// Checks no format: any text passes unless it is empty or kEmptyGuid, which stands for "no
// document".
bool ReviewPackRepository::_isGuid(const QString& id)
{
    return !id.isEmpty() && id != QLatin1StringView(kEmptyGuid);
}

QString ReviewPackRepository::_docId(const QJsonObject& o)
{
    // The order of the keys is their priority, and an unusable value does not end the search: with
    // "id" equal to kEmptyGuid and "archiveId" equal to "abc", the result is "abc".
    for (const char* key : {"id", "documentArchiveId", "archiveId", "documentId"}) {
        const QString id = json::text(o.value(QLatin1StringView(key)));
        if (_isGuid(id))
            return id;
    }
    return {};
}

QString ReviewPackRepository::_newClientId()
{
    quint8 b[16];
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(b), 4);
    // Sets the version 4 and variant bits of a random UUID and keeps the other bits: a byte 6 of
    // 0xAB becomes 0x4B, and a byte 8 of 0xFF becomes 0xBF.
    b[6] = static_cast<quint8>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<quint8>((b[8] & 0x3F) | 0x80);
    // 16 bytes give 32 hex digits, cut into groups of 8, 4, 4, 4 and 12; with the four dashes the
    // id has 36 characters.
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 16).toHex());
    return u"%1-%2-%3-%4-%5"_s.arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20));
}

// Builds the annotation the reader shows for a change that is still queued. It works because a
// request body uses field names that PackAnnotation::fromJson also reads; only the id and the
// pending mark have to be added, and they replace any such fields in the body.
PackAnnotation ReviewPackRepository::_localFromBody(const QString& id, const QJsonObject& body)
{
    QJsonObject copy = body;
    copy.insert("annotationId"_L1, id);
    copy.insert("pendingSync"_L1, true);
    return PackAnnotation::fromJson(copy);
}

QList<PackAnnotation> ReviewPackRepository::_parseAnnotationList(const QJsonValue& body)
{
    return json::objects(body, &PackAnnotation::fromJson);
}

// None means that the write succeeded but the answer held no object to read, not that it failed.
std::optional<PackAnnotation> ReviewPackRepository::_parseSingle(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    return PackAnnotation::fromJson(body.toObject());
}

// Gives a document center entry the fields a live annotation has. The shared marks overwrite
// whatever the entry says, while the author is filled in from "authorName" only when
// "createdByName" is missing, null or empty.
QJsonObject ReviewPackRepository::_dcNormalize(QJsonObject o)
{
    o.insert("isShared"_L1, true);
    o.insert("visibility"_L1, u"shared"_s);
    const QJsonValue author = o.value("createdByName"_L1);
    const bool noAuthor = author.isUndefined() || author.isNull() || author == QJsonValue(QString());
    const QJsonValue authorName = o.value("authorName"_L1);
    if (noAuthor && !authorName.isUndefined() && !authorName.isNull())
        o.insert("createdByName"_L1, authorName);
    return o;
}

QList<PackAnnotation> ReviewPackRepository::_parseDcList(const QJsonValue& body)
{
    // Accepts a bare array as well as an object that holds the array under one of the three names.
    // Any other body turns into an empty array below, so it gives no entries and no error.
    QJsonValue list = body;
    if (body.isObject())
        list = json::value(body.toObject(), {"data", "items", "annotations"});
    QList<PackAnnotation> out;
    for (const QJsonValue& e : list.toArray()) {
        if (e.isObject())
            out.append(PackAnnotation::fromJson(_dcNormalize(e.toObject())));
    }
    return out;
}

// Unwraps an answer of the form {"data": {...}}. When the answer holds no fields at all, the
// annotation is built from the request body, so the caller still gets what was sent.
PackAnnotation ReviewPackRepository::_parseDcSingle(const QJsonValue& body, const QJsonObject& requestBody)
{
    QJsonObject o = body.toObject();
    if (o.value("data"_L1).isObject())
        o = o.value("data"_L1).toObject();
    if (!o.isEmpty())
        return PackAnnotation::fromJson(_dcNormalize(o));
    return PackAnnotation::fromJson(_dcNormalize(requestBody));
}

QList<PackAnnotation> ReviewPackRepository::_extractNotes(const QJsonValue& body)
{
    // Notes come either as {"items": [...]} or as a bare array.
    const QJsonValue items = body.toObject().value("items"_L1);
    return _parseAnnotationList(items.isArray() ? items : body);
}

// Looks for the pack's document id in three steps, from the surest to the weakest: the active
// document of the sync state, then the first listed document whose type or title reads like a
// review pack, then the first document with a usable id. An empty text means that none was found.
QString ReviewPackRepository::_agendaPackIdFromSnapshot(const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    const QJsonObject snapshot = body.toObject();
    const QJsonValue syncState = snapshot.value("syncState"_L1);
    if (syncState.isObject()) {
        const QString active = json::text(syncState.toObject().value("activeDocumentId"_L1));
        if (_isGuid(active))
            return active;
    }
    const QJsonValue assets = snapshot.value("meetingAssets"_L1);
    const QJsonValue documents = assets.toObject().value("documents"_L1);
    if (!assets.isObject() || !documents.isArray())
        return {};
    const QJsonArray list = documents.toArray();
    for (const QJsonValue& d : list) {
        if (!d.isObject())
            continue;
        const QJsonObject o = d.toObject();
        // Lower case on this side lets the lower case patterns below match any spelling: a type
        // "AgendaReview" and a title "Agenda Review" both count.
        const QString type = json::text(o.value("documentType"_L1)).toLower();
        const QString title = json::text(o.value("documentTitle"_L1)).toLower();
        const bool pack = type.contains("agendareview"_L1) || type.contains("meetingagendareviewpack"_L1) ||
                          title.contains("agenda review"_L1) || title.contains("agenda_review"_L1) ||
                          title.contains("review-pack"_L1);
        if (pack && !_docId(o).isEmpty())
            return _docId(o);
    }
    // With a document A titled "Minutes" followed by B titled "Agenda Review", the loop above
    // returns B; this one returns A only when nothing looked like a pack.
    for (const QJsonValue& d : list) {
        if (d.isObject() && !_docId(d.toObject()).isEmpty())
            return _docId(d.toObject());
    }
    return {};
}

// --- the offline queue ---------------------------------------------------------------------------------

QCoro::Task<QString> ReviewPackRepository::_queue(std::exception_ptr failure, QByteArray body,
                                                  QString meetingId, OfflineChangeType changeType,
                                                  QString entityId)
{
    // Without a store the change cannot be kept, so the caller gets the network failure that led
    // here and knows that nothing was saved.
    const std::shared_ptr<OfflineStore> store = _store();
    if (!store)
        std::rethrow_exception(failure);
    // Chosen before the await: g++ 12 evaluates both arms of a ?: inside an awaited expression.
    const QString id = isAdd(changeType) ? _newClientId() : entityId;
    // For an add, the new id is stored as both the entity id and the client's own id. Updates and
    // deletes name an existing entry and leave the client id empty.
    const QString clientEntityId = isAdd(changeType) ? id : QString();
    co_await store->enqueueChange(changeType, id, clientEntityId, meetingId, QString::fromUtf8(body));
    // Comes after the awaited enqueue, so the controller is told about a change that is already
    // stored; if storing fails, the exception leaves before this line.
    _afterQueue();
    co_return id;
}

void ReviewPackRepository::_afterQueue()
{
    OfflineController* controller = _offline.controller ? _offline.controller() : nullptr;
    if (!controller)
        return;
    // Not awaited: the write that was just queued returns to its caller without waiting for the
    // controller.
    spawn(controller->noteQueued());
}

QCoro::Task<std::optional<PackAnnotation>>
ReviewPackRepository::_queuedWrite(std::exception_ptr failure, QByteArray body, QString meetingId,
                                   OfflineChangeType changeType, QString entityId)
{
    const QString id = co_await _queue(failure, body, meetingId, changeType, entityId);
    // The caller gets an annotation just as after a successful request, but with the queue's id
    // and the pending mark.
    co_return _localFromBody(id, objectOf(body));
}

QCoro::Task<NoResult> ReviewPackRepository::_queuedDelete(std::exception_ptr failure, QByteArray body,
                                                          QString meetingId, OfflineChangeType changeType,
                                                          QString entityId)
{
    co_await _queue(failure, body, meetingId, changeType, entityId);
    // The id is of no use to a delete. The value is there because the fallback has to yield the
    // same type as the call it stands in for.
    co_return NoResult{};
}

QCoro::Task<std::optional<PackAnnotation>>
ReviewPackRepository::_write(ServerCall<std::optional<PackAnnotation>> call, JsonFields body,
                             QString meetingId, OfflineChangeType changeType, QString entityId)
{
    // Encoded once: the same bytes are sent now or put into the queue, so a queued change holds
    // exactly the request that did not get through.
    const QByteArray bytes = orderedJsonObject(body);
    call.jsonText = bytes;
    call.read = [](const HttpResponse& r) { return _parseSingle(r.data); };
    // Started outside the await: see orWhenUnreachable.
    QCoro::Task<std::optional<PackAnnotation>> written = orWhenUnreachable(
        _http->call(call), [this, bytes, meetingId, changeType, entityId](std::exception_ptr failure) {
            return _queuedWrite(failure, bytes, meetingId, changeType, entityId);
        });
    // The fallback holds `this`, so the repository has to live until the write is done.
    co_return co_await std::move(written);
}

QCoro::Task<> ReviewPackRepository::_delete(ServerCall<> call, JsonFields body, QString meetingId,
                                            OfflineChangeType changeType, QString entityId)
{
    // This body is for the queue alone. The request itself says what to delete through its path
    // and query, which is why `call` gets no JSON here.
    const QByteArray bytes = orderedJsonObject(body);
    QCoro::Task<NoResult> deleted = orWhenUnreachable(
        _http->call(call), [this, bytes, meetingId, changeType, entityId](std::exception_ptr failure) {
            return _queuedDelete(failure, bytes, meetingId, changeType, entityId);
        });
    co_await std::move(deleted);
}

QCoro::Task<QList<PackAnnotation>> ReviewPackRepository::_overlay(QString meetingId,
                                                                  QList<PackAnnotation> list,
                                                                  bool annotations, QString documentArchiveId)
{
    const std::shared_ptr<OfflineStore> store = _store();
    if (!store)
        co_return list;
    // A queue that cannot be read counts as empty: the user then sees the list without the pending
    // edits instead of an error.
    QList<QueuedChange> changes = co_await orFallback(store->_selectChanges(), QList<QueuedChange>());
    changes.removeIf([&](const QueuedChange& c) {
        if (c.meetingId != meetingId || !belongsTo(c.changeType, annotations))
            return true;
        // Deletes pass whatever the document, since their queued body holds no document id and the
        // test below would drop them; a delete for an entry of another document finds nothing to
        // remove. With an empty document id, the changes of all the meeting's documents count.
        if (isDelete(c.changeType) || documentArchiveId.isEmpty())
            return false;
        return json::text(c.payload().value("documentArchiveId"_L1)) != documentArchiveId;
    });
    if (changes.isEmpty())
        co_return list;

    // The hash has no order of its own, so the ids are kept beside it in the order of the list. If
    // the list holds an id twice, it keeps the first position and the last content.
    QStringList order;
    QHash<QString, PackAnnotation> byId;
    for (const PackAnnotation& a : list) {
        if (!byId.contains(a.id))
            order.append(a.id);
        byId.insert(a.id, a);
    }
    // Replays the changes in the order the store gives them. For a list A, B and the changes
    // "update A", "delete B", "add C", the result is the new A followed by C.
    for (const QueuedChange& c : changes) {
        if (isDelete(c.changeType)) {
            order.removeAll(c.entityId);
            byId.remove(c.entityId);
            continue;
        }
        if (!byId.contains(c.entityId))
            order.append(c.entityId);
        // The queued body replaces the whole entry and is not merged with it, so a field that the
        // body lacks is lost from the shown entry. A change to an id that is not in the list adds
        // it at the end.
        byId.insert(c.entityId, _localFromBody(c.entityId, c.payload()));
    }
    QList<PackAnnotation> out;
    // Both containers were changed together above, so each id in `order` has its entry here.
    out.reserve(order.size());
    for (const QString& id : order)
        out.append(byId.value(id));
    co_return out;
}

// --- annotations ---------------------------------------------------------------------------------------

QCoro::Task<QList<PackAnnotation>> ReviewPackRepository::_dcAnnotations(QString fileId)
{
    // A failure here reaches the caller: no baseline is read or written, and no queued changes are
    // laid over the list.
    ServerCall<QList<PackAnnotation>> call =
        readCall<QList<PackAnnotation>>(dcPath(fileId), {}, u"Failed to load annotations"_s);
    call.receiveTimeout = kDcReadTimeout;
    call.read = [](const HttpResponse& r) { return _parseDcList(r.data); };
    int status = 0;
    // The reference to the local is valid because the call is awaited in this same coroutine,
    // before `status` goes out of scope.
    call.onAnswer = [&status](const HttpResponse& r) { status = r.status; };
    QList<PackAnnotation> list;
    try {
        list = co_await _http->call(call);
    } catch (const HttpClientException& e) {
        // A failure without any response is logged as "null", which tells it apart from a status
        // the server sent.
        const QString answered = e.response() ? QString::number(e.status()) : u"null"_s;
        diag(u"doc"_s, u"anno.get.FAIL"_s,
             u"file=%1 type=%2 status=%3"_s.arg(fileId, httpErrorKindName(e.kind()), answered));
        throw;
    }
    diag(u"doc"_s, u"anno.get"_s, u"file=%1 status=%2 count=%3"_s.arg(fileId).arg(status).arg(list.size()));
    co_return list;
}

QCoro::Task<QList<PackAnnotation>> ReviewPackRepository::_liveRead(QString meetingId,
                                                                   QString documentArchiveId, QString kind,
                                                                   ServerCall<std::optional<QJsonValue>> call,
                                                                   bool keepBaseline, bool* fromBaseline)
{
    const bool notes = kind == kNotesKind;
    const auto parse =
        notes ? &ReviewPackRepository::_extractNotes : &ReviewPackRepository::_parseAnnotationList;
    // Keeps the raw body instead of the parsed list, because the baseline stores the body; parsing
    // it later is then the same for a fresh and a stored answer.
    call.read = [](const HttpResponse& r) { return std::optional<QJsonValue>(r.data); };
    QCoro::Task<std::optional<QJsonValue>> reading = orWhenUnreachable(_http->call(call), &noAnswer);
    const std::optional<QJsonValue> answer = co_await std::move(reading);
    // None means the server could not be reached. The flag is only ever set to true here, so the
    // caller has to start it at false and keep it alive until this task ends.
    if (!answer) {
        *fromBaseline = true;
        const std::optional<QJsonValue> kept = co_await readBaseline(_store(), meetingId, kind);
        const std::optional<QJsonValue> stored = answerFor(kept, documentArchiveId);
        // With nothing kept for this document the reader gets an empty list, not the network
        // error.
        co_return stored ? parse(*stored) : QList<PackAnnotation>();
    }
    // A 200 answer of another shape is shown as an empty list but not kept, so it cannot replace a
    // good baseline. Notes may also come wrapped in "items".
    const bool expectedShape = answer->isArray() || (notes && answer->toObject().value("items"_L1).isArray());
    if (keepBaseline && expectedShape)
        spawn(cacheBaseline(_store(), meetingId, kind, documentBaseline(documentArchiveId, *answer)));
    co_return expectedShape ? parse(*answer) : QList<PackAnnotation>();
}

QCoro::Task<QList<PackAnnotation>> ReviewPackRepository::getAnnotations(QString meetingId,
                                                                        QString documentArchiveId,
                                                                        bool preferCache, bool reviewFeedback)
{
    if (const std::optional<QString> fileId = _dcFileId(meetingId))
        co_return co_await _dcAnnotations(*fileId);

    // A baseline for this document ends the read without asking the server, even when it holds an
    // empty list. Without one, the normal read follows.
    if (preferCache) {
        const std::optional<QJsonValue> kept = co_await readBaseline(_store(), meetingId, kAnnotationsKind);
        const std::optional<QJsonValue> stored = answerFor(kept, documentArchiveId);
        if (stored)
            co_return co_await _overlay(meetingId, _parseAnnotationList(*stored), true, documentArchiveId);
    }

    QueryParameters query;
    addIfNotEmpty(query, u"documentArchiveId"_s, documentArchiveId);
    query.append({u"includeAllPages"_s, u"true"_s});
    query.append({u"allowWithoutJoin"_s, u"true"_s});
    if (reviewFeedback)
        query.append({u"reviewFeedback"_s, u"true"_s});
    const ServerCall<std::optional<QJsonValue>> call = readCall<std::optional<QJsonValue>>(
        livePath(meetingId, u"/annotations"_s), query, u"Failed to load annotations"_s);
    bool fromBaseline = false;
    const QList<PackAnnotation> list =
        co_await _liveRead(meetingId, documentArchiveId, kAnnotationsKind, call, true, &fromBaseline);
    if (fromBaseline)
        diag(u"anno"_s, u"fetched.cached"_s, u"count=%1 doc=%2"_s.arg(list.size()).arg(documentArchiveId));
    else
        diag(u"anno"_s, u"fetched"_s,
             u"count=%1 shared=%2 doc=%3 meeting=%4"_s.arg(list.size())
                 .arg(countShared(list))
                 .arg(documentArchiveId, meetingId));
    // Laid over fresh answers too: a change can still be waiting in the queue although the server
    // answers again.
    co_return co_await _overlay(meetingId, list, true, documentArchiveId);
}

// Builds one body and sends it, at most twice: a shared annotation that the server refuses with
// 403 goes out again as private. The text and the box are passed into the encoded data and also
// written as fields of their own.
QCoro::Task<std::optional<PackAnnotation>> ReviewPackRepository::createAnnotation(
    QString meetingId, QString documentArchiveId, int pageNo, QString annotationType, AnnotationData data,
    bool isShared, double x, double y, double width, double height, QString noteText, bool reviewFeedback)
{
    const QString dataJson = data.encode(annotationType, noteText, x, y, width, height);
    if (const std::optional<QString> fileId = _dcFileId(meetingId)) {
        JsonFields body{{u"pageNo"_s, pageNo},
                        {u"annotationType"_s, annotationType},
                        {u"annotationDataJson"_s, dataJson}};
        body << boxFields(x, y, width, height);
        if (!noteText.isEmpty())
            body.append({u"noteText"_s, noteText});
        // This body carries no visibility, since document center entries are read back as shared,
        // and a failure goes to the caller because nothing is queued on this path.
        co_return co_await _dcWrite(dcPath(*fileId), body, u"Could not save the annotation"_s);
    }

    JsonFields body;
    if (reviewFeedback)
        body << JsonFields{{u"reviewFeedback"_s, true}, {u"packVersion"_s, 0}};
    body << JsonFields{{u"documentArchiveId"_s, documentArchiveId},
                       {u"pageNo"_s, pageNo},
                       {u"annotationType"_s, annotationType},
                       {u"annotationDataJson"_s, dataJson},
                       {u"isShared"_s, isShared},
                       {u"visibility"_s, isShared ? u"shared"_s : u"private"_s},
                       {u"allowWithoutJoin"_s, true}};
    body << boxFields(x, y, width, height);
    if (!noteText.isEmpty())
        body.append({u"noteText"_s, noteText});

    ServerCall<std::optional<PackAnnotation>> call = writeCall<std::optional<PackAnnotation>>(
        "POST", livePath(meetingId, u"/annotations"_s), {}, u"Could not save the annotation"_s);
    // Set for shared annotations alone, so a 403 for a private one is an ordinary failure with the
    // server's message. When the server cannot be reached, the annotation is queued as shared.
    if (isShared)
        call.refuseFor = {{403, &refuseSharing}};
    try {
        co_return co_await _write(call, body, meetingId, OfflineChangeType::annotationAdd, {});
    } catch (const SharingRefused&) {
        // The organisation may allow only private annotations: the drawing is kept, privately.
        diag(u"anno"_s, u"shared-denied→private"_s, u"meeting=%1 page=%2"_s.arg(meetingId).arg(pageNo));
    }
    // The second attempt stands after the handler because C++ does not allow co_await inside a
    // catch block. Both fields change together, as they say the same thing.
    setJsonField(body, u"isShared"_s, false);
    setJsonField(body, u"visibility"_s, u"private"_s);
    // Without this, a second 403 would throw SharingRefused again, now with nobody here to catch
    // it.
    call.refuseFor.clear();
    co_return co_await _write(call, body, meetingId, OfflineChangeType::annotationAdd, {});
}

QCoro::Task<std::optional<PackAnnotation>> ReviewPackRepository::updateAnnotation(
    QString meetingId, QString annotationId, AnnotationData data, QString documentArchiveId, int pageNo,
    QString annotationType, bool isShared, QString noteText, std::optional<double> x, std::optional<double> y,
    std::optional<double> width, std::optional<double> height)
{
    const QString dataJson = data.encode(annotationType, noteText, x, y, width, height);
    // Box values that are not given stay out of the body, and so also out of the annotation that
    // is built from it while the change is queued.
    const JsonFields box = boxFields(x, y, width, height);

    if (_dcFileId(meetingId)) {
        JsonFields body{{u"pageNo"_s, pageNo},
                        {u"annotationType"_s, annotationType},
                        {u"annotationDataJson"_s, dataJson}};
        body << box;
        if (!noteText.isEmpty())
            body.append({u"noteText"_s, noteText});
        // The annotation's id alone addresses the entry here; the file id from the meeting id
        // served only to choose this path.
        co_return co_await _dcWrite(dcPath(annotationId, u"/Update"_s), body,
                                    u"Could not update the annotation"_s);
    }

    JsonFields body{{u"documentArchiveId"_s, documentArchiveId},
                    {u"pageNo"_s, pageNo},
                    {u"annotationType"_s, annotationType},
                    {u"annotationDataJson"_s, dataJson},
                    {u"isShared"_s, isShared},
                    {u"visibility"_s, isShared ? u"shared"_s : u"private"_s},
                    {u"allowWithoutJoin"_s, true}};
    body << box;
    // Unlike in createAnnotation, the text is written even when empty, so the body states that
    // there is no text instead of saying nothing about it.
    body.append({u"noteText"_s, noteText});
    const ServerCall<std::optional<PackAnnotation>> call = writeCall<std::optional<PackAnnotation>>(
        "PUT", livePath(meetingId, u"/annotations/"_s + path::seg(annotationId)), {},
        u"Could not update the annotation"_s);
    co_return co_await _write(call, body, meetingId, OfflineChangeType::annotationUpdate, annotationId);
}

QCoro::Task<> ReviewPackRepository::deleteAnnotation(QString meetingId, QString annotationId)
{
    const QString action = u"Could not delete the annotation"_s;
    if (_dcFileId(meetingId)) {
        // Awaited directly and not through _delete, so an unreachable server is an error for the
        // caller. An entry that is already gone still counts as deleted.
        const ServerCall<> call = deleteCall("POST", dcPath(annotationId, u"/Delete"_s), {}, action);
        co_await _http->call(call);
        co_return;
    }
    const JsonFields body{{u"annotationId"_s, annotationId}, {u"allowWithoutJoin"_s, true}};
    const ServerCall<> call = deleteCall(
        "DELETE", livePath(meetingId, u"/annotations/"_s + path::seg(annotationId)), joinQuery(), action);
    co_await _delete(call, body, meetingId, OfflineChangeType::annotationDelete, annotationId);
}

QCoro::Task<PackAnnotation> ReviewPackRepository::_dcWrite(QString path, JsonFields body, QString action)
{
    const QByteArray bytes = orderedJsonObject(body);
    // The sent fields are captured by value for the case that the answer is empty, when
    // _parseDcSingle builds the annotation from them.
    const QJsonObject sentBody = objectOf(bytes);
    const ServerCall<PackAnnotation> call{
        .method = "POST",
        .path = std::move(path),
        .jsonText = bytes,
        .success = Success::any2xx(),
        .failure = writeFailure(action),
        .read = [sentBody](const HttpResponse& r) { return _parseDcSingle(r.data, sentBody); },
    };
    co_return co_await _http->call(call);
}

// --- private notes -------------------------------------------------------------------------------------

QCoro::Task<QList<PackAnnotation>> ReviewPackRepository::getMyNotes(QString meetingId,
                                                                    QString documentArchiveId, QString search)
{
    QueryParameters query;
    addIfNotEmpty(query, u"documentArchiveId"_s, documentArchiveId);
    query.append({u"includeAllPages"_s, u"true"_s});
    query.append({u"allowWithoutJoin"_s, u"true"_s});
    addIfNotEmpty(query, u"search"_s, search);
    const ServerCall<std::optional<QJsonValue>> call = readCall<std::optional<QJsonValue>>(
        livePath(meetingId, u"/my-notes"_s), query, u"Failed to load notes"_s);
    bool fromBaseline = false;
    // Only an unfiltered read may become the baseline; a search result would replace the full list
    // with a part of it.
    const QList<PackAnnotation> list =
        co_await _liveRead(meetingId, documentArchiveId, kNotesKind, call, search.isEmpty(), &fromBaseline);
    // Queued notes have not been matched against the search text, so they are not laid over a
    // search result.
    if (!search.isEmpty())
        co_return list;
    co_return co_await _overlay(meetingId, list, false, documentArchiveId);
}

QCoro::Task<std::optional<PackAnnotation>>
ReviewPackRepository::createMyNote(QString meetingId, QString documentArchiveId, QString noteText, int pageNo)
{
    const JsonFields body{{u"documentArchiveId"_s, documentArchiveId},
                          {u"annotationType"_s, u"note"_s},
                          {u"noteText"_s, noteText},
                          {u"allowWithoutJoin"_s, true},
                          {u"pageNo"_s, pageNo}};
    const ServerCall<std::optional<PackAnnotation>> call = writeCall<std::optional<PackAnnotation>>(
        "POST", livePath(meetingId, u"/my-notes"_s), {}, u"Could not save the note"_s);
    // The entity id stays empty for an add; _queue makes one if the note has to wait.
    co_return co_await _write(call, body, meetingId, OfflineChangeType::noteAdd, {});
}

QCoro::Task<std::optional<PackAnnotation>>
ReviewPackRepository::updateMyNote(QString meetingId, QString noteId, QString documentArchiveId,
                                   QString noteText, std::optional<int> pageNo)
{
    JsonFields body{{u"documentArchiveId"_s, documentArchiveId},
                    {u"annotationType"_s, u"note"_s},
                    {u"noteText"_s, noteText},
                    {u"allowWithoutJoin"_s, true}};
    // Without a page the field is left out, so the body makes no statement about the page.
    if (pageNo)
        body.append({u"pageNo"_s, *pageNo});
    const ServerCall<std::optional<PackAnnotation>> call = writeCall<std::optional<PackAnnotation>>(
        "PUT", livePath(meetingId, u"/my-notes/"_s + path::seg(noteId)), {}, u"Could not update the note"_s);
    co_return co_await _write(call, body, meetingId, OfflineChangeType::noteUpdate, noteId);
}

QCoro::Task<> ReviewPackRepository::deleteMyNote(QString meetingId, QString noteId)
{
    // Kept for the queue; the request names the note in its path.
    const JsonFields body{{u"noteId"_s, noteId}, {u"allowWithoutJoin"_s, true}};
    const ServerCall<> call = deleteCall("DELETE", livePath(meetingId, u"/my-notes/"_s + path::seg(noteId)),
                                         joinQuery(), u"Could not delete the note"_s);
    co_await _delete(call, body, meetingId, OfflineChangeType::noteDelete, noteId);
}

// --- agenda and pack -----------------------------------------------------------------------------------

QCoro::Task<QList<AgendaNavItem>> ReviewPackRepository::agendaNavigation(QString meetingId,
                                                                         QString sessionDayId,
                                                                         bool preferCache, bool refresh)
{
    // A cached map wins over `refresh`: the flag reaches the server only when no usable map is
    // kept. Unlike an annotation baseline, an empty cached map does not count as a hit.
    if (preferCache) {
        const std::optional<QJsonValue> stored = co_await readBaseline(_store(), meetingId, kAgendaKind);
        const QList<AgendaNavItem> cached = stored ? navigationOf(*stored) : QList<AgendaNavItem>();
        if (!cached.isEmpty())
            co_return cached;
    }
    QueryParameters query;
    addIfNotEmpty(query, u"sessionDayId"_s, sessionDayId);
    if (refresh)
        query.append({u"refresh"_s, u"true"_s});
    // Whatever the server answers is read; a failure that is not the server's absence is an empty map.
    const ServerCall<std::optional<QJsonValue>> call{
        .path = livePath(meetingId, u"/agenda-navigation-map"_s),
        .query = query,
        .success = Success::anyStatus(),
        .read = [](const HttpResponse& r) { return std::optional<QJsonValue>(r.data); },
    };
    // A present value that holds JSON null, which navigationOf reads as an empty list. It differs
    // from an absent value, which means that the server was not reached and sends the code below
    // to the baseline.
    const std::optional<QJsonValue> emptyMap = QJsonValue();
    // The inner wrapper has to come first: it turns an unreachable server into none, and the outer
    // one then catches what is left. The other way round, the baseline would not be used.
    QCoro::Task<std::optional<QJsonValue>> reading =
        orFallback(orWhenUnreachable(_http->call(call), &noAnswer), emptyMap);
    const std::optional<QJsonValue> answer = co_await std::move(reading);
    if (!answer) {
        const std::optional<QJsonValue> stored = co_await readBaseline(_store(), meetingId, kAgendaKind);
        co_return stored ? navigationOf(*stored) : QList<AgendaNavItem>();
    }
    const QList<AgendaNavItem> items = navigationOf(*answer);
    // An empty list may come from an error answer, as any status is read, so it does not replace
    // the kept map.
    if (!items.isEmpty())
        spawn(cacheBaseline(_store(), meetingId, kAgendaKind, compactJson(*answer)));
    co_return items;
}

QCoro::Task<QString> ReviewPackRepository::resolveDocArchiveId(QString meetingId, QString sessionDayId)
{
    co_return co_await _resolveDocumentArchiveId(meetingId, sessionDayId);
}

// Asks the snapshot, then the bootstrap, then the offline store, and stops at the first id. An
// empty result means that no source knew one; a failing source does not reach the caller as an
// error.
QCoro::Task<QString> ReviewPackRepository::_resolveDocumentArchiveId(QString meetingId, QString sessionDayId)
{
    // Each source is asked in turn; whatever it answers is read, and a source that fails is passed over.
    QueryParameters snapshotQuery{{u"allowWithoutJoin"_s, u"true"_s}};
    addIfNotEmpty(snapshotQuery, u"sessionDayId"_s, sessionDayId);
    const ServerCall<QString> snapshot{
        .path = livePath(meetingId, u"/snapshot"_s),
        .query = snapshotQuery,
        .success = Success::anyStatus(),
        .read = [](const HttpResponse& r) { return _agendaPackIdFromSnapshot(r.data); },
    };
    const QString fromSnapshot = co_await orFallback(_http->call(snapshot), QString());
    if (!fromSnapshot.isEmpty())
        co_return fromSnapshot;

    // This POST is sent only when the snapshot gave no id.
    QueryParameters bootstrapQuery;
    addIfNotEmpty(bootstrapQuery, u"sessionDayId"_s, sessionDayId);
    const ServerCall<QString> bootstrap{
        .method = "POST",
        .path = livePath(meetingId, u"/bootstrap"_s),
        .query = bootstrapQuery,
        .success = Success::anyStatus(),
        .read =
            [](const HttpResponse& r) {
                if (!r.data.isObject())
                    return QString();
                const QJsonObject o = r.data.toObject();
                const QString selected = json::text(o.value("selectedDocumentId"_L1));
                // The document selected by the server comes first; otherwise the nested snapshot
                // is searched by the same rules as the one above.
                return _isGuid(selected) ? selected : _agendaPackIdFromSnapshot(o.value("snapshot"_L1));
            },
    };
    const QString fromBootstrap = co_await orFallback(_http->call(bootstrap), QString());
    if (!fromBootstrap.isEmpty())
        co_return fromBootstrap;

    co_return co_await orFallback(_offlineDocumentId(meetingId, sessionDayId), QString());
}

QCoro::Task<QString> ReviewPackRepository::_offlineDocumentId(QString meetingId, QString sessionDayId)
{
    const std::shared_ptr<OfflineStore> store = _store();
    if (!store)
        co_return QString();
    const QString agendaPack = QString::fromLatin1(kAgendaPackId);
    // Brought into the store's own form, because it is compared with the session keys of the
    // listed downloads.
    const QString sessionKey = OfflineStore::normSession(sessionKeyOf(sessionDayId));
    const QList<OfflineMeetingDownload> downloads = co_await store->listDownloadedMeetings();
    for (const OfflineMeetingDownload& d : downloads) {
        // With no session day given, a download of any session of this meeting will do.
        if (d.meetingId != meetingId || (!sessionDayId.isEmpty() && d.sessionKey != sessionKey))
            continue;
        // kAgendaPackId marks a pack that was saved without a known document id, so it is no
        // answer to the question asked here.
        if (!d.documentArchiveId.isEmpty() && d.documentArchiveId != agendaPack)
            co_return d.documentArchiveId;
    }
    // Second source: the kept documents themselves, for when no download record names a real
    // document id.
    const QList<OfflineCachedDocument> documents =
        co_await store->listDocuments(meetingId, sessionKeyOf(sessionDayId));
    for (const OfflineCachedDocument& d : documents) {
        if (d.documentArchiveId != agendaPack)
            co_return d.documentArchiveId;
    }
    co_return QString();
}

QCoro::Task<QByteArray> ReviewPackRepository::fetchReviewPackPdf(QString meetingId, QString sessionDayId)
{
    QueryParameters query;
    addIfNotEmpty(query, u"sessionDayId"_s, sessionDayId);
    // Sets its own timeouts for sending and receiving, and treats a 200 answer with an empty body
    // as a failure, so a returned pack has at least one byte.
    const ServerCall<QByteArray> call{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/pack/review-pdf"_s,
        .query = query,
        .sendTimeout = kPackSendTimeout,
        .receiveTimeout = kPackReceiveTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Meeting pack is not available"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<ReviewPackPdf>
ReviewPackRepository::reviewPackPdfWithSource(QString meetingId, QString documentId, QString sessionDayId)
{
    // The kept copy stands in only when the server cannot be reached; if the server answers with a
    // refusal, the caller gets that failure and not an older pack.
    QCoro::Task<ReviewPackPdf> pack =
        orWhenUnreachable(_freshPack(meetingId, documentId, sessionDayId),
                          [this, meetingId, documentId, sessionDayId](std::exception_ptr failure) {
                              return _keptPack(failure, meetingId, documentId, sessionDayId);
                          });
    co_return co_await std::move(pack);
}

QCoro::Task<ReviewPackPdf> ReviewPackRepository::_freshPack(QString meetingId, QString documentId,
                                                            QString sessionDayId)
{
    QByteArray bytes = co_await fetchReviewPackPdf(meetingId, sessionDayId);
    // Has to stand before the return, which moves `bytes` away. It is not awaited, so the reader
    // gets the pack without waiting for the store.
    spawn(_refreshDownloadedPack(meetingId, sessionDayId, documentId, bytes));
    co_return ReviewPackPdf{.bytes = std::move(bytes), .fromCache = false};
}

QCoro::Task<ReviewPackPdf> ReviewPackRepository::_keptPack(std::exception_ptr failure, QString meetingId,
                                                           QString documentId, QString sessionDayId)
{
    const std::shared_ptr<OfflineStore> store = _store();
    if (!store)
        std::rethrow_exception(failure);
    const std::optional<QByteArray> cached =
        co_await orFallback(store->getPreferredPackBytes(meetingId, sessionKeyOf(sessionDayId), documentId),
                            std::optional<QByteArray>());
    // With no usable copy the caller gets the original network failure, which explains more than
    // an empty pack would.
    if (!cached || cached->isEmpty())
        std::rethrow_exception(failure);
    co_return ReviewPackPdf{.bytes = *cached, .fromCache = true};
}

QCoro::Task<> ReviewPackRepository::_refreshDownloadedPack(QString meetingId, QString sessionDayId,
                                                           QString documentId, QByteArray bytes)
{
    // Runs unawaited: the repository is not touched after the store has been taken.
    const std::shared_ptr<OfflineStore> store = _store();
    if (!store)
        co_return;
    co_await orFallback(replaceKeptPack(store, meetingId, sessionDayId, documentId, bytes));
}

QCoro::Task<QByteArray> ReviewPackRepository::finalPackPdf(QString meetingId)
{
    // Has no offline fallback and refreshes no kept copy: any failure goes to the caller.
    const ServerCall<QByteArray> call{
        .path = u"/MeetingManagement/"_s + path::seg(meetingId) + u"/preview-final-pack-pdf"_s,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Final pack is not available"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

QCoro::Task<OfflineDownloadResult>
ReviewPackRepository::downloadForOffline(QString meetingId, std::optional<QDateTime> meetingDate,
                                         QString title)
{
    // The id and the PDF are fetched before the store is touched, so a pack that cannot be loaded
    // leaves nothing half saved. An unknown id does not stop the download; it is replaced by
    // kAgendaPackId.
    const QString id = co_await _resolveDocumentArchiveId(meetingId, QString());
    const QString storedId = id.isEmpty() ? QString::fromLatin1(kAgendaPackId) : id;
    const QByteArray bytes = co_await fetchReviewPackPdf(meetingId, QString());
    const QString name = title.trimmed().isEmpty() ? u"Meeting"_s : title.trimmed();
    const std::shared_ptr<OfflineStore> store = _store();
    // Unlike the reads, which go on without a store, a download has no purpose without one.
    if (!store)
        throw std::runtime_error("The offline store is not available");
    const QString fileName = name + u" — agenda pack.pdf"_s;
    // The bytes are saved before the meeting is recorded as downloaded, so a failure while saving
    // them leaves no record that points to a missing pack.
    co_await store->saveDocumentBytes(bytes, storedId, fileName, meetingId, std::nullopt);
    co_await store->upsertMeetingDownload(storedId, meetingDate, meetingId, name);
    // Called for its side effect too: a non-empty navigation map becomes the baseline for offline
    // reading.
    co_await agendaNavigation(meetingId);
    // The annotations and notes are kept as a side effect of reading them; a meeting without them is
    // still kept.
    if (!id.isEmpty()) {
        // Without a document id these reads are skipped, as their baselines are kept for one
        // document. The baseline writes they start are not awaited here.
        co_await orFallback(getAnnotations(meetingId, id), QList<PackAnnotation>());
        co_await orFallback(getMyNotes(meetingId, id), QList<PackAnnotation>());
    }
    // Counts the pack alone; the annotations, notes and navigation are not documents.
    co_return OfflineDownloadResult{.documentCount = 1};
}

} // namespace quorvel
