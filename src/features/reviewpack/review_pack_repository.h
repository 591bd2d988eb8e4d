#pragma once

#include "core/network/http/http_fwd.h"
#include "core/offline/offline_meeting_download.h"
#include "core/offline/offline_words.h"
#include "core/pack/agenda_nav_item.h"
#include "core/pack/pack_annotation.h"
#include "core/util/ordered_json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;
class OfflineController;
class OfflineStore;

// The pack PDF and where it came from.
struct ReviewPackPdf {
    QByteArray bytes;
    // The copy kept for offline reading, because the server could not be reached.
    bool fromCache = false;
};

// The pack reader's data: annotations and private notes of a pack document (or of a document-centre
// file, "dc:" + file id), the agenda navigation map, the document id of a meeting's agenda pack, the
// pack PDF and the copy kept for offline reading. Annotation and note writes that cannot reach the
// server wait in the offline store's queue; reads fall back to the last server answer kept there
// ("baselines") and show the queued changes on top of it.
class ReviewPackRepository {
public:
    // Reached at the time of use, so a store or controller replaced after sign-in is the one used.
    struct Offline {
        std::function<std::shared_ptr<OfflineStore>()> store;
        std::function<OfflineController*()> controller;
    };

    static constexpr const char* kDcPrefix = "dc:";
    static constexpr const char* kAgendaPackId = "agenda-pack";
    static constexpr const char* kEmptyGuid = "00000000-0000-0000-0000-000000000000";
    static constexpr std::chrono::seconds kDcReadTimeout{60};
    static constexpr std::chrono::seconds kPackSendTimeout{60};
    static constexpr std::chrono::seconds kPackReceiveTimeout{130};

    ReviewPackRepository(std::shared_ptr<HttpClient> http, Offline offline);

    // --- annotations ---------------------------------------------------------------------------------
    QCoro::Task<QList<PackAnnotation>> getAnnotations(QString meetingId, QString documentArchiveId,
                                                      bool preferCache = false, bool reviewFeedback = false);
    // The created annotation (built from the queued body when the server could not be reached), or none
    // when the answer carried none.
    QCoro::Task<std::optional<PackAnnotation>>
    createAnnotation(QString meetingId, QString documentArchiveId, int pageNo, QString annotationType,
                     AnnotationData data, bool isShared, double x, double y, double width, double height,
                     QString noteText = {}, bool reviewFeedback = false);
    QCoro::Task<std::optional<PackAnnotation>>
    updateAnnotation(QString meetingId, QString annotationId, AnnotationData data, QString documentArchiveId,
                     int pageNo, QString annotationType, bool isShared, QString noteText,
                     std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                     std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
    QCoro::Task<> deleteAnnotation(QString meetingId, QString annotationId);

    // --- private notes -------------------------------------------------------------------------------
    QCoro::Task<QList<PackAnnotation>> getMyNotes(QString meetingId, QString documentArchiveId,
                                                  QString search = {});
    QCoro::Task<std::optional<PackAnnotation>> createMyNote(QString meetingId, QString documentArchiveId,
                                                            QString noteText, int pageNo);
    QCoro::Task<std::optional<PackAnnotation>> updateMyNote(QString meetingId, QString noteId,
                                                            QString documentArchiveId, QString noteText,
                                                            std::optional<int> pageNo);
    QCoro::Task<> deleteMyNote(QString meetingId, QString noteId);

    // --- agenda and pack -----------------------------------------------------------------------------
    // Never fails: an empty list when nothing can be read.
    QCoro::Task<QList<AgendaNavItem>> agendaNavigation(QString meetingId, QString sessionDayId = {},
                                                       bool preferCache = false, bool refresh = false);
    // The document id of the meeting's agenda pack; empty when none is found. Never fails.
    QCoro::Task<QString> resolveDocArchiveId(QString meetingId, QString sessionDayId = {});
    QCoro::Task<QString> _resolveDocumentArchiveId(QString meetingId, QString sessionDayId);
    QCoro::Task<QByteArray> fetchReviewPackPdf(QString meetingId, QString sessionDayId);
    // The pack PDF, or the offline copy when the server cannot be reached.
    QCoro::Task<ReviewPackPdf> reviewPackPdfWithSource(QString meetingId, QString documentId,
                                                       QString sessionDayId);
    // Replaces the offline copy of a downloaded meeting with fresh bytes. Never fails.
    QCoro::Task<> _refreshDownloadedPack(QString meetingId, QString sessionDayId, QString documentId,
                                         QByteArray bytes);
    QCoro::Task<QByteArray> finalPackPdf(QString meetingId);
    // Keeps the meeting's pack, agenda map, annotations and notes for offline reading.
    QCoro::Task<OfflineDownloadResult>
    downloadForOffline(QString meetingId, std::optional<QDateTime> meetingDate, QString title);

    // --- the parts of the operations -----------------------------------------------------------------
    // Queues the body (exactly the bytes the request carried) as a change of `changeType` and tells the
    // offline controller; the queued entry's id. Without an offline store the failure stands.
    QCoro::Task<QString> _queue(std::exception_ptr failure, QByteArray body, QString meetingId,
                                OfflineChangeType changeType, QString entityId);
    void _afterQueue();
    // A version-4 UUID in its 8-4-4-4-12 lower-case form.
    static QString _newClientId();
    // Queued changes of this meeting laid over a list: adds and updates by id, deletes removed. Only
    // changes whose body names `documentArchiveId` count (all of them when it is empty).
    QCoro::Task<QList<PackAnnotation>> _overlay(QString meetingId, QList<PackAnnotation> list,
                                                bool annotations, QString documentArchiveId);
    static PackAnnotation _localFromBody(const QString& id, const QJsonObject& body);
    static QList<PackAnnotation> _parseAnnotationList(const QJsonValue& body);
    static std::optional<PackAnnotation> _parseSingle(const QJsonValue& body);
    static QList<PackAnnotation> _parseDcList(const QJsonValue& body);
    static PackAnnotation _parseDcSingle(const QJsonValue& body, const QJsonObject& requestBody);
    static QJsonObject _dcNormalize(QJsonObject o);
    static QList<PackAnnotation> _extractNotes(const QJsonValue& body);
    static QString _agendaPackIdFromSnapshot(const QJsonValue& body);
    static std::optional<QString> _dcFileId(const QString& meetingId);
    static bool _isGuid(const QString& id);
    static QString _docId(const QJsonObject& o);

private:
    QCoro::Task<QList<PackAnnotation>> _dcAnnotations(QString fileId);
    // A live-workspace read of annotations or notes: the answer's list, or the baseline when the server
    // cannot be reached.
    QCoro::Task<QList<PackAnnotation>> _liveRead(QString meetingId, QString documentArchiveId, QString kind,
                                                 ServerCall<std::optional<QJsonValue>> call,
                                                 bool keepBaseline, bool* fromBaseline);
    // A write of the fields in their order: the answer's record, or, when the server cannot be reached,
    // the record of the queued body.
    QCoro::Task<std::optional<PackAnnotation>> _write(ServerCall<std::optional<PackAnnotation>> call,
                                                      JsonFields body, QString meetingId,
                                                      OfflineChangeType changeType, QString entityId);
    // A delete, queued when the server cannot be reached.
    QCoro::Task<> _delete(ServerCall<> call, JsonFields body, QString meetingId, OfflineChangeType changeType,
                          QString entityId);
    QCoro::Task<std::optional<PackAnnotation>> _queuedWrite(std::exception_ptr failure, QByteArray body,
                                                            QString meetingId, OfflineChangeType changeType,
                                                            QString entityId);
    QCoro::Task<NoResult> _queuedDelete(std::exception_ptr failure, QByteArray body, QString meetingId,
                                        OfflineChangeType changeType, QString entityId);
    // The pack from the server, and the offline copy of a downloaded meeting refreshed with it.
    QCoro::Task<ReviewPackPdf> _freshPack(QString meetingId, QString documentId, QString sessionDayId);
    // The offline copy when the server cannot be reached; without one the failure stands.
    QCoro::Task<ReviewPackPdf> _keptPack(std::exception_ptr failure, QString meetingId, QString documentId,
                                         QString sessionDayId);
    QCoro::Task<PackAnnotation> _dcWrite(QString path, JsonFields body, QString action);
    QCoro::Task<QString> _offlineDocumentId(QString meetingId, QString sessionDayId);
    std::shared_ptr<OfflineStore> _store() const;

    std::shared_ptr<HttpClient> _http;
    Offline _offline;
};

} // namespace quorvel
