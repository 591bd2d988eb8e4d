#pragma once

#include "features/reviewpack/signature_placeholder.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>

namespace quorvel {

class HttpClient;

// The signature placeholders of a meeting's documents.
class SignaturePlaceholderRepository {
public:
    explicit SignaturePlaceholderRepository(std::shared_ptr<HttpClient> http);

    // The meeting's placeholders, or one document's when `mediaId` is given. Never fails: a reader
    // without placeholder rights simply sees none.
    QCoro::Task<QList<SignaturePlaceholder>> list(QString meetingId, QString mediaId = {});

    // The root of a meeting's placeholder endpoints.
    static QString _base(const QString& meetingId);
    // The list an answer carries: a bare list, else an object's "data" list, else its "items" list.
    static QJsonArray _unwrapList(const QJsonValue& body);

private:
    QCoro::Task<QList<SignaturePlaceholder>> _fetch(QString meetingId, QString mediaId);

    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
