#pragma once

#include "core/pdf/pdf_link.h"
#include "core/pdf/pdf_search_hit.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace quorvel::pdfwire {

// What the client and the PDF worker say to each other over their socket. Every message is one frame:
// a 4-byte big-endian length, then the body written with QDataStream. A request body starts with its id
// and operation, an answer body with the id it answers, its status and a message; then both give the
// length of their arguments or payload when it travels through a shared box. An answer's payload
// starts at the next multiple of 4 bytes after that (see payloadStart), so that a page image's pixels
// lie on 4-byte boundaries and are read in place.

enum class Op : quint8 {
    Ping = 1,
    Open,       // the document's bytes as they are (no stream framing) → document id, page sizes
    Close,      // document id
    Render,     // document id, page, image size, clip → image
    Links,      // document id, page → links
    Search,     // document id, text → hits
    OpenMapped, // the document's length, its bytes passed as memory of their own (pdfdocmemory) → as Open
    // Only a worker started with test commands answers these.
    HeldCount,     // → number of documents the worker holds
    StallNextOpen, // milliseconds: the next open blocks the worker that long before it answers
    CrashNextRender,
    LoseMemory, // the worker loses a small block, which a checked build reports when the worker ends
};

// Where an answer's payload travels, written after its message: in the frame itself, in the shared
// answer box, or (a page image too large for the box) in memory of its own whose descriptor comes over
// the documents' channel (pdfdocmemory). Its length follows (0 in the frame: the rest of the body).
enum class Carrier : quint8 {
    Frame = 0,
    AnswerBox,
    OwnMemory,
};

enum class Status : quint8 {
    Ok = 0,
    NotPdf,
    Damaged,
    PasswordRequired,
    BadRequest,
};

// Renders are capped at this many pixels (a 4K screen and a little): a larger request comes back
// scaled down to fit, so that no render can take the worker's memory.
constexpr qint64 kMaxRenderPixels = 3840 * 2400;

// The largest frame either side accepts: PDFs above this are not opened.
constexpr quint32 kMaxFrameBytes = 1u << 30;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

QByteArray frame(const QByteArray& body);

// Takes one complete frame off the front of `buffer` into `body`. False while the frame is incomplete
// (the buffer then has room for all of it); `tooLarge` is set when the next frame announces more than
// kMaxFrameBytes.
bool takeFrame(QByteArray& buffer, QByteArray* body, bool* tooLarge);

// Where an answer's payload starts in its body, after a header that ends at `headerEnd`.
qsizetype payloadStart(qsizetype headerEnd);

using Link = PdfLink;
using Hit = PdfSearchHit;

// Images travel as their size and raw 32-bit pixels (no encoding on either side). readImage takes a
// payload that is just such an image (null when it is not whole) and reads the pixels in place where
// they lie on 4-byte boundaries: the image then shares the payload's bytes.
// `memory` (when given) is what the payload's bytes lie in; the image keeps it for as long as it reads them.
void writeImage(QDataStream& out, const QImage& image);
QImage readImage(const QByteArray& payload, std::shared_ptr<void> memory = {});
// The same layout written straight into memory: the head of an image of `size`, then its pixels
// follow at `out + kImageHeadBytes`, `size.width() * 4` bytes a row.
constexpr qsizetype kImageHeadBytes = 12;
qsizetype imageBytes(QSize size);
void writeImageHead(char* out, QSize size);

} // namespace quorvel::pdfwire

namespace quorvel {
QDataStream& operator<<(QDataStream& out, const PdfLink& link);
QDataStream& operator>>(QDataStream& in, PdfLink& link);
QDataStream& operator<<(QDataStream& out, const PdfSearchHit& hit);
QDataStream& operator>>(QDataStream& in, PdfSearchHit& hit);
} // namespace quorvel
