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

namespace quorvel::pdfwire {

// What the client and the PDF worker say to each other over their socket. Every message is one frame:
// a 4-byte big-endian length, then the body written with QDataStream. A request body starts with its id
// and operation, an answer body with the id it answers, its status and a message.

enum class Op : quint8 {
    Ping = 1,
    Open,   // bytes → document id, page sizes
    Close,  // document id
    Render, // document id, page, image size, clip → image
    Links,  // document id, page → links
    Search, // document id, text → hits
    // Only a worker started with test commands answers these.
    HeldCount,     // → number of documents the worker holds
    StallNextOpen, // milliseconds: the next open blocks the worker that long before it answers
    CrashNextRender,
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

// Takes one complete frame off the front of `buffer` into `body`. False while the frame is incomplete;
// `tooLarge` is set when the next frame announces more than kMaxFrameBytes.
bool takeFrame(QByteArray& buffer, QByteArray* body, bool* tooLarge);

using Link = PdfLink;
using Hit = PdfSearchHit;

// Images travel as their size and raw 32-bit pixels (no encoding on either side).
void writeImage(QDataStream& out, const QImage& image);
QImage readImage(QDataStream& in);

} // namespace quorvel::pdfwire

namespace quorvel {
QDataStream& operator<<(QDataStream& out, const PdfLink& link);
QDataStream& operator>>(QDataStream& in, PdfLink& link);
QDataStream& operator<<(QDataStream& out, const PdfSearchHit& hit);
QDataStream& operator>>(QDataStream& in, PdfSearchHit& hit);
} // namespace quorvel
