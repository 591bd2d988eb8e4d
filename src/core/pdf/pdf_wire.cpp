#include "core/pdf/pdf_wire.h"

#include <QtEndian>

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
    if (quint64(buffer.size()) < 4 + quint64(length))
        return false;
    *body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return true;
}

void writeImage(QDataStream& out, const QImage& image)
{
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    out << qint32(rgb.width()) << qint32(rgb.height());
    // Laid out as a byte array (its length, then the bytes), written row by row straight from the image.
    const qsizetype rowBytes = qsizetype(rgb.width()) * 4;
    out << quint32(rowBytes * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(rgb.constScanLine(y)), int(rowBytes));
}

QImage readImage(QDataStream& in)
{
    qint32 width = 0;
    qint32 height = 0;
    quint32 length = 0;
    in >> width >> height >> length;
    if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 ||
        qint64(length) != qint64(width) * height * 4 || qint64(length) > qint64(kMaxFrameBytes))
        return {};
    // Read straight into the image: no copy of the pixels in between.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int rowBytes = width * 4;
    for (int y = 0; y < height; ++y) {
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)), rowBytes) != rowBytes)
            return {};
    }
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
