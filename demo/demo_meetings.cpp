/*
 * Turns day tokens in data files into dated times, and writes small PDFs by hand. The PDF writer
 * first collects the objects in a fixed numbering, then joins them while noting byte offsets, and
 * last writes the cross-reference table from those offsets. Body text and the link rectangles over
 * it share the same two layout constants, so they move together.
 */
#include "demo_meetings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

QByteArray resolveDayTokens(QByteArray body, QDate startDay)
{
    static const QRegularExpression token(u"\\{\\{day:([+-]\\d+) (\\d\\d):(\\d\\d)\\}\\}"_s);
    const QString text = QString::fromUtf8(body);
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    // Copies the text between matches unchanged and puts a time in place of each token; `at` is
    // the end of the last token handled. A body without tokens falls through to the final copy.
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        const QDateTime when(startDay.addDays(m.captured(1).toInt()),
                             QTime(m.captured(2).toInt(), m.captured(3).toInt()));
        // A plain local time prints no offset in ISO format, so the value is first tied to the
        // offset valid on that very day, which may differ from today's across a clock change.
        out += when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out.toUtf8();
}

namespace {

// PDF strings: backslash and parentheses escaped, outside Latin-1 dropped.
QByteArray pdfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            continue;
        if (c == u'\\' || c == u'(' || c == u')')
            out += '\\';
        out += char(c.unicode());
    }
    return out;
}

constexpr int kBodyTop = 650;
constexpr int kBodyLine = 18;

// Lines of body text in the page's panel, dark on its pale fill.
QByteArray bodyText(const QStringList& lines)
{
    QByteArray out;
    int y = kBodyTop;
    for (const QString& line : lines) {
        out += "0.1 0.1 0.15 rg BT /F1 12 Tf 76 " + QByteArray::number(y) + " Td (" + pdfText(line) +
               ") Tj ET\n";
        y -= kBodyLine;
    }
    return out;
}

// Fixed notation with one decimal, since PDF numbers have no exponent form: 72 becomes 72.0.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 1);
}

} // namespace

QRectF demoBodyLineRect(int line)
{
    return {72, double(kBodyTop - kBodyLine * line - 4), 440, 16};
}

// The order of the appends is the numbering: page p is object 4 + 2p, its content 5 + 2p, and
// links come after the last content. Two pages are thus objects 4 to 7 and the first link is 8. An
// object added anywhere else shifts every reference computed here.
QByteArray demoPdf(const QList<DemoPdfPage>& pages, const QList<QStringList>& bodies,
                   const QList<DemoPdfLink>& links)
{
    // Link annotations follow the pages' objects.
    const qsizetype firstLink = 4 + 2 * pages.size();
    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its content per page.
    QList<QByteArray> objects;
    QByteArray kids;
    for (qsizetype p = 0; p < pages.size(); ++p)
        kids += QByteArray::number(4 + 2 * p) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
                   QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const DemoPdfPage& page = pages.at(p);
        // The panel is painted after heading and footer, which lie outside its 200 to 680 range,
        // and before the body text, which it would otherwise cover. A page without an entry in
        // `bodies` gets an empty panel.
        const QByteArray content = "BT /F1 22 Tf 60 760 Td (" + pdfText(page.heading) +
                                   ") Tj ET\n"
                                   "BT /F1 14 Tf 60 728 Td (" +
                                   pdfText(page.subheading) +
                                   ") Tj ET\n"
                                   "BT /F1 14 Tf 60 60 Td (" +
                                   pdfText(page.footer) +
                                   ") Tj ET\n"
                                   "0.8 0.85 0.9 rg 60 200 475 480 re f\n" +
                                   bodyText(bodies.value(p));
        QByteArray annots;
        for (qsizetype l = 0; l < links.size(); ++l)
            if (links.at(l).page == p)
                annots += QByteArray::number(firstLink + l) + " 0 R ";
        objects.append(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
            ">> /Contents " +
            QByteArray::number(5 + 2 * p) + " 0 R" +
            (annots.isEmpty() ? QByteArray() : " /Annots [" + annots.trimmed() + "]") + " >>");
        // The length counts the content's last newline too, so it must be taken from the finished
        // bytes.
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "endstream");
    }
    for (const DemoPdfLink& link : links) {
        const QRectF& r = link.rect;
        // QRectF's top is its smaller y, which is the lower edge here, so the order is left,
        // lower, right, upper as PDF wants it.
        QByteArray annot = "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + number(r.left()) + " " +
                           number(r.top()) + " " + number(r.right()) + " " + number(r.bottom()) + "] ";
        // A target inside the document wins over the url; 0 or a page past the end falls back to
        // the url. Target 2 points at object 6.
        if (link.target >= 1 && link.target <= pages.size())
            annot += "/Dest [" + QByteArray::number(4 + 2 * (link.target - 1)) + " 0 R /Fit] >>";
        else
            annot += "/A << /S /URI /URI (" + pdfText(link.url) + ") >> >>";
        objects.append(annot);
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, as the table needs the position of its first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, because the table begins with the free entry 0. Each
    // entry must be exactly 20 bytes, hence the padding to ten digits and the space before the
    // newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray demoPackPdf(const QString& meetingTitle, const QString& variant, int pages)
{
    QList<DemoPdfPage> list;
    for (int p = 0; p < pages; ++p)
        list.append({meetingTitle, u"Pack copy: "_s + variant, u"Page %1 of %2"_s.arg(p + 1).arg(pages)});
    return demoPdf(list);
}

} // namespace quorvel
