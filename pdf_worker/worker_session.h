#pragma once

#include "core/pdf/pdf_shared_boxes.h"
#include "core/pdf/pdf_wire.h"

#include <QBuffer>
#include <QObject>
#include <QPdfDocument>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLocalSocket;
class QPDF;

namespace quorvel {

// Takes `bytes` of heap into this process's memory ahead of use and leaves them free in the heap: the
// pages a document's structures and images then land on are in place, where memory fresh from the
// system faults on every page it touches (on this kind of machine each fault costs as much as drawing a
// plain page's text).
// The default is what a plain document's structures and pages take.
constexpr size_t kHeapReadyBytes = 8 * 1024 * 1024;
void prepareHeap(size_t bytes = kHeapReadyBytes);

// The worker's side of one connection: reads requests, runs every QtPdf and qpdf call on this (the
// worker's only) thread, one request at a time, and writes the answers. The process ends when the
// socket closes.
class WorkerSession : public QObject {
    Q_OBJECT
public:
    // `boxes` may be null: then everything travels through the socket. `documents` is the channel
    // documents' memory comes over (-1: none).
    WorkerSession(QLocalSocket* socket, bool testCommands, std::unique_ptr<PdfSharedBoxes> boxes,
                  int documents, QObject* parent = nullptr);
    ~WorkerSession() override;

private:
    struct Document {
        std::shared_ptr<void> memory; // what `bytes` reads in place, when the client passed it so
        QByteArray bytes;
        QBuffer buffer;
        QPdfDocument pdf;
        std::unique_ptr<QPDF> structure; // null when qpdf could not read it: no links then
        bool structureRead = false;      // whether qpdf has read it (a plain document: once links are asked)
        std::optional<QList<QList<pdfwire::Link>>> links;
    };

    void _readRequests();
    // Frees the closed documents and gives the memory they held back to the system.
    void _releaseClosed();
    void _handle(const QByteArray& body);
    void _answer(quint64 id, pdfwire::Status status, const QString& message, const QByteArray& payload = {});
    // An answer whose payload of `length` bytes `fill` writes straight where it travels: into the shared
    // answer box when it is free, otherwise into the frame for the socket.
    void _answerWith(quint64 id, pdfwire::Status status, const QString& message, qsizetype length,
                     const std::function<void(char*)>& fill);

    void _open(quint64 id, QByteArray bytes, std::shared_ptr<void> memory = {});
    void _render(quint64 id, QDataStream& in);
    void _links(quint64 id, QDataStream& in);
    void _search(quint64 id, QDataStream& in);
    Document* _document(quint32 docId);
    static QList<QSizeF> _pageSizes(Document& doc, const std::optional<QList<QSizeF>>& read);

    QLocalSocket* _socket;
    std::unique_ptr<PdfSharedBoxes> _boxes;
    int _documentsChannel;
    bool _testCommands;
    QByteArray _incoming;
    std::map<quint32, std::unique_ptr<Document>> _documents;
    // Closed documents not yet freed (see kIdleBeforeRelease), oldest first.
    std::vector<std::unique_ptr<Document>> _closed;
    QTimer _idle;
    QTimer _requestBoxIdle;
    quint32 _nextId = 1;
    int _stallNextOpenMs = 0;
    bool _crashNextRender = false;
};

} // namespace quorvel
