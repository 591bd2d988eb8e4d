#pragma once

#include "domain/my_signature_task.h"
#include "domain/sign_history_entry.h"
#include "domain/signature_placeholder.h"
#include "domain/signature_reopen_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class HttpClient;

// A placeholder's box in PDF points of an A4 page, origin bottom-left.
struct PlaceholderBox {
    double xPt = 0;
    double yPt = 0;
    double widthPt = 0;
    double heightPt = 0;
};

// Everything about signatures placed on meeting documents: the placeholders of a meeting, their
// signing, declining and history, re-opening a signed signature, the user's own signature tasks and
// the minutes PDF signed on placeholders. Writes succeed only on a 2xx answer; any other answer throws
// ServerRefusal with the server's message or "<action> (<status>).", so a refused signature is never
// taken as signed. Failures of the shared client itself pass through.
class SignaturePlaceholderRepository {
public:
    explicit SignaturePlaceholderRepository(std::shared_ptr<HttpClient> http);

    // The meeting's placeholders, or one document's when `mediaId` is given. Never fails: a reader
    // without placeholder rights simply sees none.
    QCoro::Task<QList<SignaturePlaceholder>> list(QString meetingId, QString mediaId = {});
    // The same listing for a screen that must tell "no boxes" from "could not ask": only a 200 answer
    // carrying a list succeeds; anything else throws ServerRefusal.
    QCoro::Task<QList<SignaturePlaceholder>> listOrFail(QString meetingId, QString mediaId = {});

    // The created placeholder, or none when the answer carries no object.
    QCoro::Task<std::optional<SignaturePlaceholder>> create(QString meetingId, QString mediaId,
                                                            int pageNumber, PlaceholderBox box, QString title,
                                                            QString assignedUserName,
                                                            QString assignedUserEmail);
    QCoro::Task<> remove(QString meetingId, QString placeholderId);
    // The reason is sent even when empty.
    QCoro::Task<> decline(QString meetingId, QString placeholderId, QString reason);
    // imageBase64: the PNG of the signature in standard base64.
    QCoro::Task<> sign(QString meetingId, QString placeholderId, QString imageBase64);
    // The lists below succeed only on a 200 answer carrying a list; anything else throws ServerRefusal.
    QCoro::Task<QList<SignHistoryEntry>> history(QString meetingId, QString placeholderId);
    QCoro::Task<> requestReopen(QString meetingId, QString placeholderId, QString reason);
    QCoro::Task<> decideReopen(QString meetingId, QString placeholderId, bool approve, QString note);

    QCoro::Task<QList<MySignatureTask>> listMyTasks();
    QCoro::Task<QList<SignatureReopenRequest>> listReopenRequests();
    // The minutes PDF: only a 200 answer with a body gives bytes.
    QCoro::Task<QByteArray> minutesPdf(QString meetingId);

    // The root of a meeting's placeholder endpoints.
    static QString _base(const QString& meetingId);
    // The list an answer carries: a bare list, else an object's "data" list, else its "items" list.
    static QJsonArray _unwrapList(const QJsonValue& body);
    // The object an answer carries: an object's "data" object, else the object itself; none otherwise.
    static std::optional<QJsonObject> _unwrapMap(const QJsonValue& body);

private:
    // A POST to one placeholder's `action` with `body`; 2xx or ServerRefusal with `failure`.
    QCoro::Task<> _post(QString meetingId, QString placeholderId, QString action, QJsonObject body,
                        QString failure);

    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
