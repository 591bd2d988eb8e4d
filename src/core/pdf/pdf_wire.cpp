#include "core/pdf/pdf_wire.h"

#include <QtEndian>

#include <cstring>

namespace quorvel::pdfwire {

QByteArray frame(const QByteArray& body)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), out.data());
    out += body;
    return out;
}

bool takeFrame(QByteArray& buffer, QByteArray* body, bool* tooLarge)
{
    *tooLarge = false;
    if (buffer.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length > kMaxFrameBytes) {
        *tooLarge = true;
        return false;
    }
    const qsizetype end = 4 + qsizetype(length);
    if (buffer.size() < end) {
        // Room for the whole frame at once, rather than growing (and copying) it bit by bit.
        if (buffer.capacity() < end)
            buffer.reserve(end);
        return false;
    }
    // Only the smaller part is copied: a page image of many megabytes stays where it arrived, and a
    // run of small frames is taken one small copy at a time. Dropping bytes at the front of a byte
    // array moves no memory.
    if (buffer.size() - end < qsizetype(length)) {
        QByteArray rest = buffer.sliced(end);
        buffer.truncate(end);
        buffer.remove(0, 4);
        *body = std::move(buffer);
        buffer = std::move(rest);
    } else {
        *body = buffer.sliced(4, length);
        buffer.remove(0, end);
    }
    return true;
}

qsizetype payloadStart(qsizetype headerEnd)
{
    return (headerEnd + 3) & ~qsizetype(3);
}

qsizetype imageBytes(QSize size)
{
    return kImageHeadBytes + qsizetype(size.width()) * size.height() * 4;
}

void writeImageHead(char* out, QSize size)
{
    qToBigEndian(qint32(size.width()), out);
    qToBigEndian(qint32(size.height()), out + 4);
    // Laid out as a byte array: its length, then the bytes.
    qToBigEndian(quint32(qsizetype(size.width()) * size.height() * 4), out + 8);
}

void writeImage(QDataStream& out, const QImage& image)
{
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    char head[kImageHeadBytes];
    writeImageHead(head, rgb.size());
    out.writeRawData(head, int(kImageHeadBytes));
    // Written row by row straight from the image.
    const qsizetype rowBytes = qsizetype(rgb.width()) * 4;
    for (int y = 0; y < rgb.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(rgb.constScanLine(y)), int(rowBytes));
}

QImage readImage(const QByteArray& payload, std::shared_ptr<void> memory)
{
    constexpr qsizetype kHead = kImageHeadBytes;
    if (payload.size() < kHead)
        return {};
    const auto* head = reinterpret_cast<const uchar*>(payload.constData());
    const qint32 width = qFromBigEndian<qint32>(head);
    const qint32 height = qFromBigEndian<qint32>(head + 4);
    const quint32 length = qFromBigEndian<quint32>(head + 8);
    if (width <= 0 || height <= 0 || qint64(length) != qint64(width) * height * 4 ||
        qint64(length) > qint64(kMaxFrameBytes) || qint64(payload.size()) - kHead < qint64(length))
        return {};
    const uchar* pixels = head + kHead;
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (quintptr(pixels) % alignof(quint32) != 0) {
        // Pixels that do not lie on 4-byte boundaries cannot be read in place.
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels + y * rowBytes, size_t(rowBytes));
        return image;
    }
    // The image reads the pixels where they are and keeps the bytes alive: a page of tens of
    // megabytes costs the UI thread no copy.
    struct Kept {
        QByteArray bytes;
        std::shared_ptr<void> memory;
    };
    auto* kept = new Kept{payload, std::move(memory)};
    QImage image(
        pixels, width, height, rowBytes, QImage::Format_RGB32,
        [](void* held) { delete static_cast<Kept*>(held); }, kept);
    if (image.isNull())
        delete kept;
    return image;
}

} // namespace quorvel::pdfwire

namespace quorvel {

QDataStream& operator<<(QDataStream& out, const PdfLink& link)
{
    return out << link.url << qint32(link.targetPage) << link.rects;
}

QDataStream& operator>>(QDataStream& in, PdfLink& link)
{
    qint32 target = 0;
    in >> link.url >> target >> link.rects;
    link.targetPage = target;
    return in;
}

QDataStream& operator<<(QDataStream& out, const PdfSearchHit& hit)
{
    return out << qint32(hit.page) << hit.rects;
}

QDataStream& operator>>(QDataStream& in, PdfSearchHit& hit)
{
    qint32 page = 0;
    in >> page >> hit.rects;
    hit.page = page;
    return in;
}

} // namespace quorvel
