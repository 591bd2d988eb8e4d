#pragma once

#include "core/pdf/pdf_shared_boxes.h"
#include "core/pdf/pdf_wire.h"

#include <QBuffer>
#include <QObject>
#include <QPdfDocument>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLocalSocket;
class QPDF;

namespace quorvel {

// The worker's side of one connection: reads requests, runs every QtPdf and qpdf call on this (the
// worker's only) thread, one request at a time, and writes the answers. The process ends when the
// socket closes.
class WorkerSession : public QObject {
    Q_OBJECT
public:
    // `boxes` may be null: then everything travels through the socket.
    WorkerSession(QLocalSocket* socket, bool testCommands, std::unique_ptr<PdfSharedBoxes> boxes,
                  QObject* parent = nullptr);
    ~WorkerSession() override;

private:
    struct Document {
        QByteArray bytes;
        QBuffer buffer;
        QPdfDocument pdf;
        std::unique_ptr<QPDF> structure; // null when qpdf could not read it: no links then
        std::optional<QList<QList<pdfwire::Link>>> links;
    };

    void _readRequests();
    // Frees the closed documents and gives the memory they held back to the system.
    void _releaseClosed();
    void _handle(const QByteArray& body);
    void _answer(quint64 id, pdfwire::Status status, const QString& message, const QByteArray& payload = {});

    void _open(quint64 id, QDataStream& in);
    void _render(quint64 id, QDataStream& in);
    void _links(quint64 id, QDataStream& in);
    void _search(quint64 id, QDataStream& in);
    Document* _document(quint32 docId);
    static QList<QSizeF> _pageSizes(Document& doc, const std::optional<QList<QSizeF>>& read);

    QLocalSocket* _socket;
    std::unique_ptr<PdfSharedBoxes> _boxes;
    bool _testCommands;
    QByteArray _incoming;
    std::map<quint32, std::unique_ptr<Document>> _documents;
    // Closed documents not yet freed (see kIdleBeforeRelease), oldest first.
    std::vector<std::unique_ptr<Document>> _closed;
    QTimer _idle;
    quint32 _nextId = 1;
    int _stallNextOpenMs = 0;
    bool _crashNextRender = false;
};

} // namespace quorvel
