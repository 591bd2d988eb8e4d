#pragma once

#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

class QPainter;

namespace quorvel::testing {

// The document the live workspace's snapshot names as the pack's.
inline const QString kPackDocumentId = QStringLiteral("3f2c1a9e-5b7d-4e21-9c3a-8d1f0e6b2a47");
inline const QString kPackAnnotations = QStringLiteral("/api/live-workspace/{m}/annotations");
inline const QString kPackAnnotation = QStringLiteral("/api/live-workspace/{m}/annotations/{id}");

// A PDF of `pages` A4 pages at 72 points to the inch; `drawPage` draws pages 1, 2, … in turn.
QByteArray packPdf(int pages, const std::function<void(QPainter&, int page)>& drawPage);

// What a reader opens a pack with, as the organisation's server answers: the live workspace's snapshot
// naming kPackDocumentId, the pack's PDF and its agenda map (`navigation`).
void servePack(TestOrgServer& server, QByteArray pdf, QJsonArray navigation = {});

// The pack's annotations as the organisation's server keeps them: a posted one is kept with the id
// "<prefix>-<n>" and answered, a changed one replaced (keeping its author, with the visibility its
// sharing gives), a deleted one removed; the list answers what is kept.
class FakePackAnnotations {
public:
    FakePackAnnotations(TestOrgServer& server, QString idPrefix);
    FakePackAnnotations(const FakePackAnnotations&) = delete;
    FakePackAnnotations& operator=(const FakePackAnnotations&) = delete;

    QList<QJsonObject> stored;

private:
    QString _prefix;
    int _next = 1;
};

} // namespace quorvel::testing
