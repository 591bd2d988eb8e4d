#include "worker_session.h"

#include "link_reader.h"
#include "page_tree_reader.h"

#include "core/util/address_sanitizer.h"
#include "core/util/memory_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QPainter>
#include <QPdfDocumentRenderOptions>
#include <QPdfSearchModel>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using pdfwire::Status;

// Where a PDF header may start: readers accept a little junk before it.
constexpr qsizetype kHeaderWindow = 1024;
// An image side beyond this is refused outright (the pixel cap applies below it).
constexpr int kMaxImageSide = 1'000'000;
// How long an answer waits for the client to empty the shared answer box before it takes the socket.
constexpr std::chrono::milliseconds kAnswerBoxWait{100};
// A closed document is freed once no request has come for this long; when more than this many wait,
// the oldest is freed at once.
constexpr std::chrono::milliseconds kIdleBeforeRelease{5};
constexpr size_t kClosedKeptAtMost = 2;
// Freed heap up to this much is kept for the next document (see _releaseClosed); past it, all of it goes
// back to the system and kHeapReadyBytes are made ready again.
constexpr size_t kFreeHeapKept = 16 * 1024 * 1024;
// The request box's pages (a document's bytes) go back to the system once no document has come through
// it for this long: a few packs opened in a row reuse them.
constexpr std::chrono::milliseconds kRequestBoxKept{1'000};

// Where the test command that loses memory writes, so that the compiler keeps the allocation.
void* volatile lostBlock = nullptr;

// What qpdf makes of a document's structure.
struct StructureRead {
    enum class Verdict { Readable, Unreadable, PasswordRequired, BrokenPageTree };
    Verdict verdict = Verdict::Unreadable;
    QString detail;
    std::unique_ptr<QPDF> pdf;
    std::optional<QList<QSizeF>> pageSizes;
    // False when the document was read without qpdf (`pdf` is then null until its links are asked for).
    bool readByQpdf = false;
};

// qpdf's reading of the document (throws QPDFExc).
std::unique_ptr<QPDF> readWithQpdf(const QByteArray& bytes)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("document", bytes.constData(), size_t(bytes.size()), "");
    return pdf;
}

StructureRead readStructure(const QByteArray& bytes)
{
    StructureRead read;
    // A document written in one go (one plain cross-reference table, a plain page tree) is read
    // without qpdf, in a fraction of its time; qpdf reads it later, and only for its links.
    read.pageSizes = readPlainDocument(bytes);
    if (read.pageSizes) {
        read.verdict = StructureRead::Verdict::Readable;
        return read;
    }
    read.readByQpdf = true;
    try {
        auto pdf = readWithQpdf(bytes);
        // Most page trees are plain and read in a fraction of the time qpdf takes to build their pages'
        // objects; qpdf reads the others, and finds a tree that contains itself.
        read.pageSizes = readPlainPageTree(bytes, *pdf);
        if (!read.pageSizes) {
            QPDFPageDocumentHelper(*pdf).getAllPages();
            read.pageSizes = readPageSizes(*pdf);
        }
        read.pdf = std::move(pdf);
        read.verdict = StructureRead::Verdict::Readable;
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            read.verdict = StructureRead::Verdict::PasswordRequired;
        else if (e.getErrorCode() == qpdf_e_pages)
            read.verdict = StructureRead::Verdict::BrokenPageTree;
        read.detail = QString::fromStdString(e.getMessageDetail());
    } catch (const std::exception&) {
        // Anything else: PDFium may still read it; it only has no links then.
    }
    return read;
}

// The rectangles of one match merged per line (PDFium gives one per character).
QList<QRectF> mergedByLine(const QList<QRectF>& rects)
{
    QList<QRectF> lines;
    for (const QRectF& r : rects) {
        if (!lines.isEmpty()) {
            QRectF& last = lines.last();
            const double overlap = std::min(last.bottom(), r.bottom()) - std::max(last.top(), r.top());
            const double gap = r.left() - last.right();
            if (overlap > 0.5 * std::min(last.height(), r.height()) && gap < r.height() &&
                gap > -std::max(last.width(), r.width())) {
                last = last.united(r);
                continue;
            }
        }
        lines.append(r);
    }
    return lines;
}

// One pixel of `format` (ARGB32 or its premultiplied form) laid on white, opaque.
inline quint32 onWhite(quint32 pixel, bool premultiplied)
{
    const quint32 alpha = pixel >> 24;
    if (alpha == 255)
        return pixel;
    if (alpha == 0)
        return 0xFFFFFFFFu;
    const quint32 paper = 255 - alpha;
    quint32 result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const quint32 c = (pixel >> shift) & 0xFF;
        // On white: c·a + 255·(1 − a), where a premultiplied pixel already holds c·a.
        const quint32 mixed = premultiplied ? c + paper : (c * alpha + 255 * paper + 127) / 255;
        result |= std::min<quint32>(mixed, 255) << shift;
    }
    return result;
}

// A row of ARGB32 pixels (plain or premultiplied) laid on white. A page is mostly bare paper (clear)
// and solid ink or pictures (opaque): four pixels at a time are copied or made white when all of them
// are one or the other, and only the edges of what is drawn are mixed one by one.
void rowOnWhite(const quint32* in, quint32* out, int width, bool premultiplied)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i clear = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi32(-1);
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i alpha = _mm_and_si128(pixels, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), pixels);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, clear)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), white);
        } else {
            for (int i = x; i < x + 4; ++i)
                out[i] = onWhite(in[i], premultiplied);
        }
    }
#endif
    for (; x < width; ++x)
        out[x] = onWhite(in[x], premultiplied);
}

// PDFium leaves the paper transparent: lays `image` on white while copying it, as opaque 32-bit
// pixels, to `out` (rows of width * 4 bytes) in one pass over its pixels.
void copyOntoWhite(const QImage& drawn, uchar* out)
{
    QImage image = drawn;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
        auto* row = reinterpret_cast<quint32*>(out + qsizetype(y) * width * 4);
        if (opaque) {
            for (int x = 0; x < width; ++x)
                row[x] = in[x] | 0xFF000000u;
        } else {
            rowOnWhite(in, row, width, premultiplied);
        }
    }
}

} // namespace

void prepareHeap(size_t bytes)
{
#if !defined(QUORVEL_ADDRESS_SANITIZER)
    // Freed below the trim threshold, the block stays with the heap, its pages in place.
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return;
    const memorypages::Span pages = memorypages::wholePagesIn(reinterpret_cast<uintptr_t>(block), bytes);
    if (!memorypages::populateForWriting(pages)) {
        for (size_t at = 0; at < pages.length; at += memorypages::pageBytes())
            reinterpret_cast<volatile char*>(pages.begin)[at] = 0;
    }
    std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}

WorkerSession::WorkerSession(QLocalSocket* socket, bool testCommands, std::unique_ptr<PdfSharedBoxes> boxes,
                             int documents, QObject* parent)
    : QObject(parent)
    , _socket(socket)
    , _boxes(std::move(boxes))
    , _documentsChannel(documents)
    , _testCommands(testCommands)
{
    _idle.setSingleShot(true);
    _idle.setInterval(kIdleBeforeRelease);
    connect(&_idle, &QTimer::timeout, this, &WorkerSession::_releaseClosed);
    _requestBoxIdle.setSingleShot(true);
    _requestBoxIdle.setInterval(kRequestBoxKept);
    connect(&_requestBoxIdle, &QTimer::timeout, this, [this] {
        if (_boxes)
            _boxes->releaseRequestBox();
    });
    connect(_socket, &QLocalSocket::readyRead, this, &WorkerSession::_readRequests);
    connect(_socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
}

WorkerSession::~WorkerSession() = default;

void WorkerSession::_releaseClosed()
{
    if (_closed.empty())
        return;
    _closed.clear();
    // A heavy document leaves hundreds of megabytes of freed heap behind, in holes the allocator keeps
    // for later (only the end of the heap goes back by itself): the worker would hold them for as long
    // as it runs. They go back now, while the worker is idle. A light one's few megabytes stay: the next
    // document reuses them, where memory fresh from the system faults on every page it touches, and
    // those faults cost more than drawing a plain page.
    const struct mallinfo2 heap = mallinfo2();
    if (heap.fordblks > kFreeHeapKept) {
        malloc_trim(0);
        prepareHeap();
    }
}

void WorkerSession::_readRequests()
{
    QByteArray body;
    bool tooLarge = false;
    // Writing an answer waits until it is sent, and that wait may read the next requests into the
    // socket's buffer without a new readyRead: keep going until the buffer is empty.
    do {
        _incoming += _socket->readAll();
        while (!tooLarge && pdfwire::takeFrame(_incoming, &body, &tooLarge))
            _handle(body);
    } while (!tooLarge && _socket->bytesAvailable() > 0);
    // Idle from now on, as far as closed documents are concerned.
    if (!_closed.empty())
        _idle.start();
    if (tooLarge) {
        // The stream cannot be resynchronised: end the connection and with it the worker.
        _socket->abort();
        QCoreApplication::quit();
    }
}

void WorkerSession::_answer(quint64 id, Status status, const QString& message, const QByteArray& payload)
{
    _answerWith(id, status, message, payload.size(),
                [&payload](char* into) { std::memcpy(into, payload.constData(), size_t(payload.size())); });
}

void WorkerSession::_answerWith(quint64 id, Status status, const QString& message, qsizetype length,
                                const std::function<void(char*)>& fill)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(pdfwire::kStreamVersion);
        out << id << quint8(status) << message;
    }
    // A large answer (a page image) goes through the shared box once the client has emptied it; one
    // too large for the box, or that finds it taken for long, in memory of its own; failing both,
    // through the socket.
    pdfwire::Carrier carrier = pdfwire::Carrier::Frame;
    if (_boxes && _boxes->put(PdfSharedBoxes::Box::Answers, length, kAnswerBoxWait, fill))
        carrier = pdfwire::Carrier::AnswerBox;
    else if (length >= PdfSharedBoxes::kSmallest && pdfdocmemory::send(_documentsChannel, length, fill))
        carrier = pdfwire::Carrier::OwnMemory;
    {
        QDataStream out(&body, QIODevice::Append);
        out.setVersion(pdfwire::kStreamVersion);
        out << quint8(carrier) << quint32(carrier == pdfwire::Carrier::Frame ? 0 : length);
    }
    if (carrier == pdfwire::Carrier::Frame) {
        const qsizetype start = pdfwire::payloadStart(body.size());
        body.resize(start, '\0');
        body.resize(start + length);
        fill(body.data() + start);
    }
    _socket->write(pdfwire::frame(body));
    // The next request may keep this thread busy; the answer must not wait for it.
    while (_socket->bytesToWrite() > 0 && _socket->state() == QLocalSocket::ConnectedState)
        _socket->waitForBytesWritten(1000);
}

WorkerSession::Document* WorkerSession::_document(quint32 docId)
{
    const auto found = _documents.find(docId);
    return found == _documents.end() ? nullptr : found->second.get();
}

void WorkerSession::_handle(const QByteArray& body)
{
    QDataStream head(body);
    head.setVersion(pdfwire::kStreamVersion);
    quint64 id = 0;
    quint8 op = 0;
    quint32 boxed = 0;
    head >> id >> op >> boxed;
    if (head.status() != QDataStream::Ok)
        return;
    QByteArray arguments;
    if (boxed > 0) {
        std::optional<QByteArray> taken =
            _boxes ? _boxes->take(PdfSharedBoxes::Box::Requests, boxed) : std::nullopt;
        if (!taken) {
            _answer(id, Status::BadRequest, u"Unreadable request."_s);
            return;
        }
        arguments = std::move(*taken);
        _requestBoxIdle.start();
    } else {
        arguments = body.mid(head.device()->pos());
    }
    QDataStream in(arguments);
    in.setVersion(pdfwire::kStreamVersion);
    switch (pdfwire::Op(op)) {
    case pdfwire::Op::Ping:
        _answer(id, Status::Ok, {});
        return;
    case pdfwire::Op::Open:
        // The document's bytes as they are: taken out of the box once, never copied again.
        _open(id, std::move(arguments));
        return;
    case pdfwire::Op::OpenMapped: {
        quint64 length = 0;
        in >> length;
        std::optional<pdfdocmemory::Mapped> mapped = pdfdocmemory::receive(_documentsChannel, length);
        if (!mapped) {
            _answer(id, Status::BadRequest, u"Unreadable request."_s);
            return;
        }
        _open(id, std::move(mapped->bytes), std::move(mapped->memory));
        return;
    }
    case pdfwire::Op::Close: {
        quint32 docId = 0;
        in >> docId;
        // Freeing a large document takes a few milliseconds that the next request (often the next
        // document's opening) need not wait for: it is done once the worker is idle.
        if (auto found = _documents.extract(docId)) {
            if (_closed.size() >= kClosedKeptAtMost)
                _closed.erase(_closed.begin());
            _closed.push_back(std::move(found.mapped()));
        }
        _answer(id, Status::Ok, {});
        return;
    }
    case pdfwire::Op::Render:
        _render(id, in);
        return;
    case pdfwire::Op::Links:
        _links(id, in);
        return;
    case pdfwire::Op::Search:
        _search(id, in);
        return;
    case pdfwire::Op::HeldCount:
    case pdfwire::Op::StallNextOpen:
    case pdfwire::Op::CrashNextRender:
    case pdfwire::Op::LoseMemory:
        break;
    }
    if (!_testCommands) {
        _answer(id, Status::BadRequest, u"Unknown request."_s);
        return;
    }
    switch (pdfwire::Op(op)) {
    case pdfwire::Op::HeldCount: {
        _releaseClosed();
        QByteArray payload;
        QDataStream(&payload, QIODevice::WriteOnly) << qint32(_documents.size());
        _answer(id, Status::Ok, {}, payload);
        return;
    }
    case pdfwire::Op::StallNextOpen: {
        qint32 ms = 0;
        in >> ms;
        _stallNextOpenMs = ms;
        _answer(id, Status::Ok, {});
        return;
    }
    case pdfwire::Op::CrashNextRender:
        _crashNextRender = true;
        _answer(id, Status::Ok, {});
        return;
    case pdfwire::Op::LoseMemory: {
        // Kept nowhere once the pointer is overwritten: a checked build's leak check finds it when the
        // worker ends.
        lostBlock = std::malloc(4096);
        lostBlock = nullptr;
        _answer(id, Status::Ok, {});
        return;
    }
    default:
        _answer(id, Status::BadRequest, u"Unknown request."_s);
        return;
    }
}

void WorkerSession::_open(quint64 id, QByteArray bytes, std::shared_ptr<void> memory)
{
    auto doc = std::make_unique<Document>();
    doc->memory = std::move(memory);
    doc->bytes = std::move(bytes);
    if (!doc->bytes.left(kHeaderWindow).contains("%PDF-")) {
        _answer(id, Status::NotPdf, u"No PDF header."_s);
        return;
    }

    // The structure is read first (for the page sizes, and later the links): PDFium loops forever on
    // a page tree that contains itself, which only a complete walk of the tree or qpdf's check lets by.
    StructureRead structure = readStructure(doc->bytes);
    if (structure.verdict == StructureRead::Verdict::PasswordRequired) {
        _answer(id, Status::PasswordRequired, u"The document needs a password."_s);
        return;
    }
    if (structure.verdict == StructureRead::Verdict::BrokenPageTree) {
        _answer(id, Status::Damaged, structure.detail);
        return;
    }

    if (_stallNextOpenMs > 0) {
        QThread::msleep(ulong(std::exchange(_stallNextOpenMs, 0)));
    }

    doc->buffer.setBuffer(&doc->bytes);
    doc->buffer.open(QIODevice::ReadOnly);
    doc->pdf.load(&doc->buffer);
    if (doc->pdf.error() == QPdfDocument::Error::IncorrectPassword) {
        _answer(id, Status::PasswordRequired, u"The document needs a password."_s);
        return;
    }
    if (doc->pdf.error() != QPdfDocument::Error::None || doc->pdf.pageCount() <= 0) {
        _answer(id, Status::Damaged, u"The document cannot be read."_s);
        return;
    }
    doc->structure = std::move(structure.pdf);
    doc->structureRead = structure.readByQpdf;
    const QList<QSizeF> sizes = _pageSizes(*doc, structure.pageSizes);
    const quint32 docId = _nextId++;
    _documents.emplace(docId, std::move(doc));
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(pdfwire::kStreamVersion);
        out << docId << sizes;
    }
    _answer(id, Status::Ok, {}, payload);
}

QList<QSizeF> WorkerSession::_pageSizes(Document& doc, const std::optional<QList<QSizeF>>& read)
{
    // From qpdf's reading when it agrees with PDFium on the count and on the first page; PDFium would
    // load every page to say.
    if (read && read->size() == doc.pdf.pageCount()) {
        const QSizeF first = doc.pdf.pagePointSize(0);
        if (std::abs(first.width() - read->first().width()) < 0.5 &&
            std::abs(first.height() - read->first().height()) < 0.5)
            return *read;
    }
    QList<QSizeF> sizes;
    for (int page = 0; page < doc.pdf.pageCount(); ++page)
        sizes.append(doc.pdf.pagePointSize(page));
    return sizes;
}

void WorkerSession::_render(quint64 id, QDataStream& in)
{
    quint32 docId = 0;
    qint32 page = 0;
    QSize pageSize;
    QRect clip;
    in >> docId >> page >> pageSize >> clip;
    Document* doc = _document(docId);
    if (!doc || page < 0 || page >= doc->pdf.pageCount() || pageSize.isEmpty() ||
        pageSize.width() > kMaxImageSide || pageSize.height() > kMaxImageSide) {
        _answer(id, Status::BadRequest, u"No such page."_s);
        return;
    }
    if (std::exchange(_crashNextRender, false))
        std::abort();
    clip = clip.isEmpty() ? QRect(QPoint(), pageSize) : clip.intersected(QRect(QPoint(), pageSize));
    if (clip.isEmpty()) {
        _answer(id, Status::BadRequest, u"The clip lies outside the page."_s);
        return;
    }
    // A tile larger than the cap is drawn smaller; the client scales it up.
    const qint64 pixels = qint64(clip.width()) * clip.height();
    if (pixels > pdfwire::kMaxRenderPixels) {
        const double scale = std::sqrt(double(pdfwire::kMaxRenderPixels) / double(pixels));
        pageSize =
            QSize(std::max(1, int(pageSize.width() * scale)), std::max(1, int(pageSize.height() * scale)));
        clip = QRect(int(clip.x() * scale), int(clip.y() * scale), std::max(1, int(clip.width() * scale)),
                     std::max(1, int(clip.height() * scale)))
                   .intersected(QRect(QPoint(), pageSize));
    }
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    // A whole page goes without a clip: the clipped path renders slower.
    if (clip != QRect(QPoint(), pageSize)) {
        options.setScaledSize(pageSize);
        options.setScaledClipRect(clip);
    }
    QImage image = doc->pdf.render(page, clip.size(), options);
    if (image.size() != clip.size()) {
        // Not what was asked for (nothing, when PDFium could not draw): on paper of the size asked for.
        QImage paper(clip.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        if (!image.isNull())
            QPainter(&paper).drawImage(0, 0, image);
        image = std::move(paper);
    }
    _answerWith(id, Status::Ok, {}, pdfwire::imageBytes(image.size()), [&image](char* into) {
        pdfwire::writeImageHead(into, image.size());
        copyOntoWhite(image, reinterpret_cast<uchar*>(into + pdfwire::kImageHeadBytes));
    });
}

void WorkerSession::_links(quint64 id, QDataStream& in)
{
    quint32 docId = 0;
    qint32 page = 0;
    in >> docId >> page;
    Document* doc = _document(docId);
    if (!doc || page < 0 || page >= doc->pdf.pageCount()) {
        _answer(id, Status::BadRequest, u"No such page."_s);
        return;
    }
    if (!doc->structureRead) {
        doc->structureRead = true;
        try {
            doc->structure = readWithQpdf(doc->bytes);
        } catch (const std::exception&) {
            // No links then.
        }
    }
    if (!doc->links)
        doc->links = doc->structure ? readLinks(*doc->structure) : QList<QList<pdfwire::Link>>{};
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(pdfwire::kStreamVersion);
        out << doc->links->value(page);
    }
    _answer(id, Status::Ok, {}, payload);
}

void WorkerSession::_search(quint64 id, QDataStream& in)
{
    quint32 docId = 0;
    QString text;
    in >> docId >> text;
    Document* doc = _document(docId);
    if (!doc) {
        _answer(id, Status::BadRequest, u"No such document."_s);
        return;
    }
    QList<pdfwire::Hit> hits;
    if (!text.trimmed().isEmpty()) {
        QPdfSearchModel model;
        model.setDocument(&doc->pdf);
        model.setSearchString(text);
        for (int page = 0; page < doc->pdf.pageCount(); ++page) {
            for (const QPdfLink& result : model.resultsOnPage(page))
                hits.append({page, mergedByLine(result.rectangles())});
        }
    }
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(pdfwire::kStreamVersion);
        out << hits;
    }
    _answer(id, Status::Ok, {}, payload);
}

} // namespace quorvel
