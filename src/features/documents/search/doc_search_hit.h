#pragma once

#include "features/documents/search/doc_snippet.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

// One match of a document search: where it lies (meeting, document, page of the merged pack) and the
// snippet around it.
struct DocSearchHit {
    QString meetingId;
    QString meetingName;
    QString documentName;
    QString sessionDayId;
    // The server's HTML: never shown as markup, only read through snippetSegments.
    QString snippetHtml;
    QString sourceKind;
    // 1-based page in the merged pack; 0 when the server names none.
    qint64 pageNo = 0;

    // The match lies in an attachment rather than in the pack itself.
    bool isAttachment() const;
    QList<DocSnippetSeg> snippetSegments() const;

    static DocSearchHit fromJson(const QJsonObject& j);
};

} // namespace quorvel
