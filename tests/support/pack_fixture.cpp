/*
 * Paints small PDFs and scripts the server routes a pack reader calls. The routes of servePack()
 * answer from copies fixed when it is called, while the annotation routes read and change the live
 * `stored` list, which a test can also fill or inspect. Their handlers capture the
 * FakePackAnnotations object itself, so it must outlive the requests sent to them.
 */
#include "support/pack_fixture.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

QString idOf(const RecordedRequest& r)
{
    return r.path.section(u'/', -1);
}

} // namespace

QByteArray packPdf(int pages, const std::function<void(QPainter&, int page)>& drawPage)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // The painter has already opened the first page, so three pages take two newPage() calls.
        if (page > 1)
            writer.newPage();
        drawPage(painter, page);
    }
    // Ending the painter writes the closing part of the PDF; the buffer is incomplete before this.
    painter.end();
    return buffer.data();
}

void servePack(TestOrgServer& server, QByteArray pdf, QJsonArray navigation)
{
    server.route("GET", u"/api/live-workspace/{m}/snapshot"_s, [](const RecordedRequest&) {
        return TestResponse::json(
            QJsonObject{{u"syncState"_s, QJsonObject{{u"activeDocumentId"_s, kPackDocumentId}}}});
    });
    server.route("GET", u"/api/meetings/{m}/pack/review-pdf"_s,
                 [pdf = std::move(pdf)](const RecordedRequest&) {
                     return TestResponse::bytes(pdf, "application/pdf");
                 });
    const QByteArray map = QJsonDocument(QJsonObject{{u"navigation"_s, navigation}}).toJson();
    server.route("GET", u"/api/live-workspace/{m}/agenda-navigation-map"_s,
                 [map](const RecordedRequest&) { return TestResponse::bytes(map, "application/json"); });
}

FakePackAnnotations::FakePackAnnotations(TestOrgServer& server, QString idPrefix)
    : _prefix(std::move(idPrefix))
{
    server.route("GET", kPackAnnotations, [this](const RecordedRequest&) {
        QJsonArray list;
        for (const QJsonObject& o : stored)
            list.append(o);
        return TestResponse::json(list);
    });
    server.route("POST", kPackAnnotations, [this](const RecordedRequest& r) {
        QJsonObject o = QJsonDocument::fromJson(r.body).object();
        // The counter is not wound back by deletions, so an id is not handed out twice; an id sent
        // in the body is overwritten.
        o.insert(u"annotationId"_s, u"%1-%2"_s.arg(_prefix).arg(_next++));
        stored.append(o);
        return TestResponse::json(o);
    });
    server.route("PUT", kPackAnnotation, [this](const RecordedRequest& r) {
        const QString id = idOf(r);
        QJsonObject o = QJsonDocument::fromJson(r.body).object();
        o.insert(u"annotationId"_s, id);
        // A missing or non-boolean isShared reads as false and gives "private".
        o.insert(u"visibility"_s, o.value(u"isShared"_s).toBool() ? u"shared"_s : u"private"_s);
        for (QJsonObject& kept : stored) {
            if (kept.value(u"annotationId"_s).toString() == id) {
                // The author comes from the kept entry, whatever the request says. An unknown id
                // stores nothing, yet the body is still answered with 200.
                o.insert(u"createdByName"_s, kept.value(u"createdByName"_s));
                kept = o;
            }
        }
        return TestResponse::json(o);
    });
    server.route("DELETE", kPackAnnotation, [this](const RecordedRequest& r) {
        const QString id = idOf(r);
        stored.removeIf([&](const QJsonObject& o) { return o.value(u"annotationId"_s).toString() == id; });
        return TestResponse::empty(204);
    });
}

} // namespace quorvel::testing
