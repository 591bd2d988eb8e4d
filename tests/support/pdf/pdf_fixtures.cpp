/*
 * Builds the PDF test data on the first pdfFixtures() call and keeps it for the rest of the run.
 * build() draws words and link boxes with Qt's PDF writer, then reopens the bytes in qpdf to move
 * boxes, turn a page and add annotations, destinations and an outline, noting along the way what a
 * reader should find. The result is written plain and encrypted, and some damaged copies are
 * derived from it. Files that qpdf would not write as wanted are put together by assemble(), where
 * list order decides the object numbers.
 */
#include "pdf/pdf_fixtures.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <zlib.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

// Shared by the drawn boxes and the fixtures' `linkBoxColor`, so a rendered page can be checked
// against the colour it was drawn with.
const QColor kLinkBox(0x2E, 0x7D, 0xD2);

// A link as the builder draws and annotates it: a box on the page (points, origin top-left of the
// page as drawn) and a function that fills in the annotation's action or destination.
struct LinkSpec {
    QString name;
    int page;
    QRectF box;
    // Receives the page handles because a destination refers to a page object, and those exist
    // only once the drawn file has been reopened.
    std::function<void(QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>& pages)> target;
    // The address the fixtures expect; empty when the link leads to a page or should not be
    // offered.
    QString url;
    // Counted from 1, with 0 for no target, whereas `page` counts from 0.
    int targetPage;
};

// How a page is set up after drawing: its MediaBox moved, its /Rotate.
struct PageSpec {
    QPageSize size;
    QPageLayout::Orientation orientation;
    // The new lower-left corner of the MediaBox in user space; the drawing keeps its coordinates,
    // so it appears to move the other way.
    QPointF boxOrigin;
    int rotate;
};

QPDFObjectHandle name(const char* n)
{
    return QPDFObjectHandle::newName(n);
}

QPDFObjectHandle uriAction(const QString& url)
{
    auto action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/S", name("/URI"));
    action.replaceKey("/URI", QPDFObjectHandle::newString(url.toStdString()));
    return action;
}

QPDFObjectHandle fitDestination(const QPDFObjectHandle& page)
{
    auto dest = QPDFObjectHandle::newArray();
    dest.appendItem(page);
    dest.appendItem(name("/Fit"));
    return dest;
}

// A link whose action opens `url`; a reader lists it with that address unless `offered` is false.
LinkSpec uriLink(const QString& rowName, int page, QRectF box, const QString& url, bool offered = true)
{
    return {rowName,
            page,
            box,
            [url](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>&) {
                annot.replaceKey("/A", uriAction(url));
            },
            offered ? url : QString(),
            0};
}

QByteArray writePdf(QPDF& pdf, const std::function<void(QPDFWriter&)>& configure = {})
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // qpdf otherwise makes the file's /ID partly from the current time, which would differ on each
    // run.
    writer.setStaticID(true);
    if (configure)
        configure(writer);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // This constructor copies the bytes, so the result outlives qpdf's buffer.
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// Draws `text` at `topLeft` and gives back the rectangle it covers.
QRectF drawWord(QPainter& painter, const QString& text, QPointF topLeft)
{
    const QFontMetricsF metrics(painter.font());
    // The width is the text's advance and the height that of the font's full line, so the
    // rectangle is usually larger than the ink.
    const QRectF rect(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
    return rect;
}

QFont font(const QString& family, double pointSize, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// Shown size of a page in points: the box size, swapped for a quarter turn.
QSizeF shownSize(const QSizeF& box, int rotate)
{
    // 90 and 270 leave a remainder of 90 and swap the sides: 595 x 842 becomes 842 x 595.
    return rotate % 180 == 0 ? box : box.transposed();
}

// Maps a rectangle from user space of an unturned page (origin bottom-left of the box) to the page as
// shown after a clockwise turn of `rotate` degrees.
QRectF turned(const QRectF& r, const QSizeF& box, int rotate)
{
    // Input and result both measure y upwards from the bottom. With a 595 x 842 box turned by 90,
    // the rectangle from (100, 312) to (250, 342) has its corners mapped to (312, 495) and (342,
    // 345), which gives x 312, y 345, width 30 and height 150.
    const auto map = [&](QPointF p) -> QPointF {
        switch (rotate) {
        case 90:
            return {p.y(), box.width() - p.x()};
        case 180:
            return {box.width() - p.x(), box.height() - p.y()};
        case 270:
            return {box.height() - p.y(), p.x()};
        default:
            return p;
        }
    };
    // Two opposite corners are enough for quarter turns, but a turn can swap which one is smaller;
    // normalized() makes width and height positive again.
    return QRectF(map(r.topLeft()), map(r.bottomRight())).normalized();
}

QByteArray damagedXref(QByteArray bytes)
{
    // The leading newline keeps this from matching inside "startxref". When nothing is found `at`
    // is -1, the loop starts at 0 and its `i >= 1` test leaves the bytes unchanged.
    const qsizetype at = bytes.lastIndexOf("\nxref");
    const qsizetype end = bytes.lastIndexOf("%%EOF");
    for (qsizetype i = at + 1; i >= 1 && i < end; ++i) {
        // The range also takes in the trailer and the startxref offset. Line breaks and the total
        // length stay, so only the contents of these lines are lost.
        if (bytes[i] != '\n')
            bytes[i] = char('#' + (i * 7) % 40);
    }
    return bytes;
}

// A PDF of `objects` numbered from 1 (the first is the catalogue) with a plain cross-reference table.
QByteArray assemble(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte where "n 0 obj" begins; the first
        // is 9, the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table's own position, needed again after startxref below.
    const qsizetype xref = out.size();
    // The count is one more than the objects, because entry 0 heads the list of free objects: four
    // objects give "0 5".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, with the space before the newline, because readers
    // reach entry n by multiplication. Offset 9 is written as 0000000009.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A page tree whose root lists itself among its kids.
QByteArray pageTreeLoop()
{
    // Object 2 names itself as its first kid, so a walk that does not remember visited nodes never
    // reaches the real page, object 3. The stream's /Length of 8 counts "0 0 m S" and its newline.
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length 8 >>\nstream\n0 0 m S\n\nendstream",
    });
}

// A page whose content stream is 4 MiB of deflate that inflates to `inflated` zero bytes. Deflate of a
// long run of zeros repeats itself: after the first mebibyte every further one compresses to the same
// bytes, so the stream is the first chunk, the repeated chunk and a closing block with the checksum of
// the whole (Adler-32 of n zeros: 1 in the low half, n mod 65521 in the high half).
QByteArray decompressionBomb(qint64 inflated)
{
    // `inflated` must be a whole, non-zero number of these chunks: the division below drops a
    // remainder, while the checksum would still count it.
    constexpr qint64 kChunk = 1 << 20;
    const QByteArray zeros(kChunk, '\0');
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const auto deflateChunk = [&](const QByteArray& in, int flush) {
        // A single deflate() call has to take in the whole chunk, so the room is zlib's worst-case
        // bound plus some space for the flush marker.
        QByteArray out(int(compressBound(uLong(in.size()))) + 64, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        // avail_out is the room left over, so this keeps just the bytes written.
        out.truncate(out.size() - qsizetype(z.avail_out));
        return out;
    };
    // A sync flush ends on a byte boundary, which lets the chunks be joined as plain bytes. This
    // one differs from later ones because it carries the zlib header and has no earlier zeros to
    // refer back to.
    const QByteArray first = deflateChunk(zeros, Z_SYNC_FLUSH);
    const QByteArray repeated = deflateChunk(zeros, Z_SYNC_FLUSH);
    // Compressed only to check that the output has settled; the assertion on it is active in debug
    // builds alone.
    const QByteArray check = deflateChunk(zeros, Z_SYNC_FLUSH);
    QByteArray closing = deflateChunk({}, Z_FINISH);
    deflateEnd(&z);
    Q_ASSERT(repeated == check);
    Q_UNUSED(check);
    const qint64 chunks = inflated / kChunk;
    // For 4 GiB, 4294967296 % 65521 is 225, so the checksum is 0x00E10001.
    const quint32 adler = (quint32(inflated % 65521) << 16) | 1u;
    // The four bytes deflate wrote here cover just the three chunks it was fed. They are replaced
    // by the checksum of the full length, highest byte first as zlib stores it; a reader that
    // verifies it would otherwise reject the stream.
    closing.chop(4);
    for (int shift = 24; shift >= 0; shift -= 8)
        closing.append(char((adler >> shift) & 0xff));
    QByteArray stream = first;
    stream.reserve(first.size() + repeated.size() * (chunks - 1) + closing.size());
    // Starts at 1 because `first` already stands for one chunk: 4 GiB is 4096 chunks, so 4095
    // repeats follow.
    for (qint64 i = 1; i < chunks; ++i)
        stream += repeated;
    stream += closing;
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n" + stream +
            "\nendstream",
    });
}

PdfFixtures build()
{
    // The position in this list is the page index used by the links, the drawing switch and the
    // box sizes below, so a page inserted in the middle shifts them all.
    const QList<PageSpec> pageSpecs{
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, {}, 0},
        {QPageSize(QPageSize::Letter), QPageLayout::Portrait, {}, 0},
        {QPageSize(QPageSize::A4), QPageLayout::Landscape, {}, 0},
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, {30, 40}, 0},
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, {}, 90},
    };
    // `toPage` counts from 1, so goToArray(3) points at pages[2].
    const auto goToArray = [](int toPage) {
        return [toPage](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>& pages) {
            annot.replaceKey("/Dest", fitDestination(pages[size_t(toPage - 1)]));
        };
    };
    // Rows are 34 points apart and 22 high, which leaves gaps of 12. The last one used, row(12),
    // runs from 608 to 630, inside the first page's height.
    const auto row = [](int i) { return QRectF(60, 200 + i * 34, 200, 22); };
    // Each entry ends up in fixtures.links, refused ones included; those have an empty address and
    // target page 0.
    QList<LinkSpec> specs{
        uriLink(u"http"_s, 0, row(0), u"http://example.org/board"_s),
        uriLink(u"https"_s, 0, row(1), u"https://example.org/papers?id=7"_s),
        uriLink(u"mailto"_s, 0, row(2), u"mailto:secretary@example.org"_s),
        uriLink(u"tel"_s, 0, row(3), u"tel:+15551234567"_s),
        uriLink(u"quorvel"_s, 0, row(4), u"quorvel://review-room/12/status"_s),
        uriLink(u"javascript"_s, 0, row(5), u"javascript:alert(1)"_s, false),
        uriLink(u"file"_s, 0, row(6), u"file:///etc/passwd"_s, false),
        uriLink(u"vote"_s, 0, row(7),
                u"https://example.org/meeting#openResolutionVote=3f2a9c4e-1b7d-4e8a-9c3f-2d6b8e1a7f40"_s),
        {u"goto array"_s, 0, row(8), goToArray(3), {}, 3},
        {u"dest name tree"_s,
         0,
         row(9),
         [](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>&) {
             annot.replaceKey("/Dest", QPDFObjectHandle::newString("section-two"));
         },
         {},
         2},
        {u"goto action root dests"_s,
         0,
         row(10),
         [](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>&) {
             auto action = QPDFObjectHandle::newDictionary();
             action.replaceKey("/S", name("/GoTo"));
             // A name object is looked up in the catalogue's /Dests dictionary, whereas the string
             // used for "section-two" goes through the name tree. Both are filled in further down.
             action.replaceKey("/D", name("/appendix"));
             annot.replaceKey("/A", action);
         },
         {},
         5},
        {u"launch"_s,
         0,
         row(11),
         [](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>&) {
             auto action = QPDFObjectHandle::newDictionary();
             action.replaceKey("/S", name("/Launch"));
             action.replaceKey("/F", QPDFObjectHandle::newString("calc.exe"));
             annot.replaceKey("/A", action);
         },
         {},
         0},
        {u"javascript action"_s,
         0,
         row(12),
         [](QPDF&, QPDFObjectHandle& annot, const std::vector<QPDFObjectHandle>&) {
             auto action = QPDFObjectHandle::newDictionary();
             action.replaceKey("/S", name("/JavaScript"));
             action.replaceKey("/JS", QPDFObjectHandle::newString("app.alert(1)"));
             annot.replaceKey("/A", action);
         },
         {},
         0},
        {u"letter page back to first"_s, 1, QRectF(72, 300, 160, 24), goToArray(1), {}, 1},
        uriLink(u"landscape page"_s, 2, QRectF(500, 100, 220, 26), u"https://example.org/landscape"_s),
        {u"moved box origin"_s, 3, QRectF(120, 420, 180, 30), goToArray(1), {}, 1},
        uriLink(u"turned page"_s, 4, QRectF(100, 500, 150, 30), u"https://example.org/turned"_s),
    };

    // Pages drawn by Qt's PDF writer.
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    QList<PdfFixtureWord> words;
    {
        // The enclosing scope destroys the painter and then the writer, which completes the PDF
        // before `drawn` is read.
        QPdfWriter writer(&drawn);
        // At 72 dots per inch one drawing unit is one point, so link boxes and recorded words need
        // no scaling.
        writer.setResolution(72);
        writer.setCreator(u"Quorvel tests"_s);
        const auto layout = [](const PageSpec& spec) {
            return QPageLayout(spec.size, spec.orientation, QMarginsF(), QPageLayout::Point);
        };
        writer.setPageLayout(layout(pageSpecs[0]));
        QPainter painter(&writer);
        for (int page = 0; page < pageSpecs.size(); ++page) {
            if (page > 0) {
                // A layout takes effect on the next page started, so it has to be set before
                // newPage().
                writer.setPageLayout(layout(pageSpecs[page]));
                writer.newPage();
            }
            const PageSpec& spec = pageSpecs[page];
            // The drawn page is shown shifted by a moved box origin; words are recorded as shown.
            const QPointF shift(-spec.boxOrigin.x(), spec.boxOrigin.y());
            // Raising the box origin lowers the drawing as seen from the top edge: with origin
            // (30, 40), a word drawn at (90, 200) is recorded at (60, 240).
            const auto record = [&](const QString& text, QPointF at) {
                const QRectF rect = drawWord(painter, text, at);
                // The shift does not account for a turn, so words on the turned page are drawn but
                // not recorded.
                if (spec.rotate == 0)
                    words.append({text, page, rect.translated(shift)});
            };
            painter.setPen(Qt::black);
            // Set anew for each page because the first page leaves a different font behind.
            painter.setFont(font(u"DejaVu Sans"_s, 20, true));
            switch (page) {
            case 0:
                record(u"Quarterly budget review"_s, {60, 70});
                painter.setFont(font(u"DejaVu Sans"_s, 14));
                record(u"BUDGET"_s, {60, 110});
                painter.setFont(font(u"Noto Naskh Arabic"_s, 18));
                record(u"الميزانية"_s, {60, 140});
                break;
            case 1:
                record(u"Budget forecast"_s, {72, 90});
                break;
            case 2:
                record(u"Risk register"_s, {80, 60});
                break;
            case 3:
                record(u"Minutes of the previous meeting"_s, {90, 200});
                break;
            default:
                record(u"Appendix"_s, {80, 80});
                break;
            }
            // Without a pen the fill ends at the box's edges; an outline would spill over them.
            painter.setPen(Qt::NoPen);
            painter.setBrush(kLinkBox);
            for (const LinkSpec& link : specs) {
                if (link.page == page)
                    painter.drawRect(link.box);
            }
            painter.setBrush(Qt::NoBrush);
        }
    }

    // Links, destinations, an outline, moved boxes and turns, added with qpdf.
    const QByteArray drawnBytes = drawn.data();
    QPDF pdf;
    // qpdf reads from this memory without copying it, so `drawnBytes` must stay alive and
    // unchanged as long as `pdf` is in use.
    pdf.processMemoryFile("drawn", drawnBytes.constData(), size_t(drawnBytes.size()));
    std::vector<QPDFObjectHandle> pages;
    for (QPDFPageObjectHelper& helper : QPDFPageDocumentHelper(pdf).getAllPages())
        pages.push_back(helper.getObjectHandle());

    PdfFixtures fixtures;
    fixtures.linkBoxColor = kLinkBox;
    fixtures.words = words;
    QList<QSizeF> boxSizes;
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageSpec& spec = pageSpecs[int(i)];
        // Read back before the box is moved. Moving it changes the corners but not the size, so
        // this size also serves for flipping the link rectangles later.
        const QPDFObjectHandle::Rectangle media = pages[i].getKey("/MediaBox").getArrayAsRectangle();
        const QSizeF box(media.urx - media.llx, media.ury - media.lly);
        boxSizes.append(box);
        if (!spec.boxOrigin.isNull()) {
            // With origin (30, 40), a box of [0 0 595 842] becomes [30 40 625 882].
            pages[i].replaceKey("/MediaBox",
                                QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                    spec.boxOrigin.x(), spec.boxOrigin.y(), spec.boxOrigin.x() + box.width(),
                                    spec.boxOrigin.y() + box.height())));
        }
        if (spec.rotate != 0)
            pages[i].replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
        fixtures.pageSizes.append(shownSize(box, spec.rotate));
    }

    // Collects one array per page, so that each page's /Annots is set once, after the last link
    // has been added.
    QMap<int, QPDFObjectHandle> annots;
    for (const LinkSpec& link : specs) {
        const PageSpec& spec = pageSpecs[link.page];
        const QSizeF box = boxSizes[link.page];
        // From the writer's top-left coordinates to user space, origin bottom-left.
        const QRectF user(link.box.left(), box.height() - link.box.bottom(), link.box.width(),
                          link.box.height());
        auto annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Type", name("/Annot"));
        annot.replaceKey("/Subtype", name("/Link"));
        // y now grows upwards, so top() is the smaller value and belongs in the lower corner:
        // row(0) on an 842-point page gives [60 620 260 642].
        annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                      user.left(), user.top(), user.right(), user.bottom())));
        // Three zeros mean no border. Left out, the PDF default is a frame one point wide, which a
        // reader may paint over the box.
        auto border = QPDFObjectHandle::newArray();
        for (int i = 0; i < 3; ++i)
            border.appendItem(QPDFObjectHandle::newInteger(0));
        annot.replaceKey("/Border", border);
        link.target(pdf, annot, pages);
        if (!annots.contains(link.page))
            annots.insert(link.page, QPDFObjectHandle::newArray());
        annots[link.page].appendItem(pdf.makeIndirectObject(annot));
        // The drawing stays where it was in user space; a moved box origin moves what is shown.
        const QRectF shown = turned(user.translated(-spec.boxOrigin), box, spec.rotate);
        // Link rectangles are measured from the bottom of the shown page, the words from its top.
        // The link on the moved page starts at user (120, 392) and is recorded at (90, 352).
        fixtures.links.append({link.name, link.page, shown, link.url, link.targetPage});
    }
    // Links whose rectangles no page could hold: a reader drops them.
    for (const QPDFObjectHandle::Rectangle& absurd :
         {QPDFObjectHandle::Rectangle(10, 10, 1e9, 40), QPDFObjectHandle::Rectangle(-5e8, 10, -5e8 + 100, 40),
          QPDFObjectHandle::Rectangle(10, 10, 10, 40)}) {
        // One rectangle is far too wide, one lies far to the left and one has no width. They are
        // not added to fixtures.links; their shared address lets a test notice one that was kept.
        auto annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Type", name("/Annot"));
        annot.replaceKey("/Subtype", name("/Link"));
        annot.replaceKey("/Rect", QPDFObjectHandle::newArray(absurd));
        annot.replaceKey("/A", uriAction(fixtures.absurdLinkUrl));
        // Relies on the landscape link having created the array for page index 2; without it the
        // map would give an uninitialised handle.
        annots[2].appendItem(pdf.makeIndirectObject(annot));
    }
    for (auto it = annots.begin(); it != annots.end(); ++it)
        pages[size_t(it.key())].replaceKey("/Annots", it.value());

    QPDFObjectHandle root = pdf.getRoot();
    // Named destinations both ways: the name tree and the older /Dests dictionary.
    auto namesArray = QPDFObjectHandle::newArray();
    // The array alternates keys and values. Further names would have to be added in sorted order,
    // since readers search the tree by it.
    namesArray.appendItem(QPDFObjectHandle::newString("section-two"));
    namesArray.appendItem(fitDestination(pages[1]));
    auto destsTree = QPDFObjectHandle::newDictionary();
    destsTree.replaceKey("/Names", namesArray);
    auto names = QPDFObjectHandle::newDictionary();
    names.replaceKey("/Dests", pdf.makeIndirectObject(destsTree));
    root.replaceKey("/Names", names);
    auto oldDests = QPDFObjectHandle::newDictionary();
    oldDests.replaceKey("/appendix", fitDestination(pages[4]));
    root.replaceKey("/Dests", pdf.makeIndirectObject(oldDests));
    // An outline with one entry.
    auto outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    auto entry = QPDFObjectHandle::newDictionary();
    entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Quarterly budget review"));
    // The parent is already an indirect object, so this stores a reference. Parent and entry point
    // at each other, which direct objects could not do.
    entry.replaceKey("/Parent", outlines);
    entry.replaceKey("/Dest", fitDestination(pages[0]));
    // Made indirect before it is linked, so that /First and /Last refer to one object.
    entry = pdf.makeIndirectObject(entry);
    outlines.replaceKey("/Type", name("/Outlines"));
    outlines.replaceKey("/First", entry);
    outlines.replaceKey("/Last", entry);
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
    root.replaceKey("/Outlines", outlines);

    fixtures.document = writePdf(pdf);
    // Encryption belongs to the writer and not to `pdf`, so the same document can be written again
    // with other settings.
    const auto encrypted = [&](const char* user) {
        return writePdf(pdf, [user](QPDFWriter& writer) {
            // The flags grant every permission, so the copies differ from the plain document in
            // needing decryption and not in what a reader may do.
            writer.setR6EncryptionParameters(user, "owner-secret", true, true, true, true, true, true,
                                             qpdf_r3p_full, true);
        });
    };
    fixtures.userPasswordCopy = encrypted(PdfFixtures::userPassword);
    fixtures.ownerOnlyCopy = encrypted("");

    // The cross-reference table and trailer stand at the end of the file, so a third of it has
    // neither.
    fixtures.damaged.insert(u"truncated"_s, fixtures.document.left(fixtures.document.size() / 3));
    fixtures.damaged.insert(u"garbled xref"_s, damagedXref(fixtures.document));
    fixtures.damaged.insert(u"page tree loop"_s, pageTreeLoop());
    fixtures.damaged.insert(u"three bytes"_s, "%PD"_ba);
    fixtures.damaged.insert(u"html error page"_s,
                            "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
                            "<body><h1>502 Bad Gateway</h1><p>The server did not answer in time.</p></body>"
                            "</html>\n"_ba);
    // Widened before the shift, because 4 << 30 does not fit an int. The size is one more than an
    // unsigned 32-bit count can hold.
    fixtures.decompressionBomb = decompressionBomb(qint64(4) << 30);
    return fixtures;
}

} // namespace

const PdfFixtures& pdfFixtures()
{
    // Initialising a local static is thread-safe, and the first caller waits for the whole build.
    // The reference stays valid until statics are destroyed at exit.
    static const PdfFixtures fixtures = build();
    return fixtures;
}

// The first object must be the catalogue, because the trailer names object 1 as /Root. The objects
// themselves are not checked, so malformed ones pass through as given.
QByteArray assemblePdf(const QList<QByteArray>& objects)
{
    return assemble(objects);
}

} // namespace quorvel::testing
