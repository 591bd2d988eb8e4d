/*
 * Runs the PDF engine on fixture documents and on small files put together in place, and checks
 * page sizes, links, search hits, drawn pixels and the log lines that opening leaves. Bytes go in
 * through openFixture, and the answers to asynchronous calls are awaited with waitTask, so each
 * test reads as a straight sequence. One document, opened in initTestCase, is shared by many
 * tests; a test that disposes of a document opens its own. The log is shared too and is cleared
 * before each test, because the tests look for the first line of an event.
 */
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_engine.h"
#include "core/pdf/pdf_open.h"
#include "core/pdf/pdf_wire.h"
#include "pdf/pdf_fixtures.h"
#include "pdf_test_support.h"
#include "task_wait.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

using testing::pdfDiagLine;
using testing::pdfFixtures;
using testing::waitTask;

namespace {

// Compares the four edges rather than corner and size, so a shift and a growth are both held to
// the tolerance. With 1.0, a left edge of 20.8 matches 20 and one of 21.2 does not.
bool near(const QRectF& a, const QRectF& b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
           std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Each channel may be up to 23 steps off: an expected 200 accepts 177 to 223. Alpha is ignored.
bool isLinkBlue(QRgb pixel)
{
    const QColor expected = pdfFixtures().linkBoxColor;
    return std::abs(qRed(pixel) - expected.red()) < 24 && std::abs(qGreen(pixel) - expected.green()) < 24 &&
           std::abs(qBlue(pixel) - expected.blue()) < 24;
}

// Blocks until the open has ended, retry included. The result is null when the document could not
// be opened, which the tests with damaged and password-protected input rely on.
std::shared_ptr<PdfDocument> openFixture(const QByteArray& bytes)
{
    return waitTask(openPdfResilient(bytes, pdfHead(bytes), u"fixture"_s));
}

// `text` as a PDF text string in UTF-16BE after its byte-order mark, written as a hex string.
QByteArray utf16Text(const QString& text)
{
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        // High byte first, as UTF-16BE asks: U+0645 becomes 06 45. A character beyond U+FFFF is
        // two QChars in the string and so comes out as its surrogate pair.
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    // In hex form, parentheses, backslashes and NUL bytes need no escaping: "A" becomes
    // <feff0041>.
    return '<' + bytes.toHex() + '>';
}

// The fields of the line of /proc/self/maps whose range holds `address` (none when it is not mapped).
QList<QByteArray> mappingAt(quintptr address)
{
    // This listing exists on Linux; where it cannot be opened the result is empty, the same as for
    // an unmapped address.
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of zero, so a loop that asks atEnd() first could stop before
    // the first line. readAll() reads until nothing more comes.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The columns are padded with runs of spaces, which simplified() reduces to one. Field 0
        // is the range, 1 the permissions and 5 the path; memory without a path or label gives
        // five fields only.
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        // Both ends are hexadecimal without a prefix; the start belongs to the range and the end
        // does not. The empty piece after the last line break has no "-" and fails the size check.
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= address &&
            address < range[1].toULongLong(nullptr, 16))
            return fields;
    }
    return {};
}

// `string` must come with its delimiters, as (...) or <...>, and with its escapes already written;
// it goes into the file unchanged.
QByteArray uriAction(const QByteArray& string)
{
    return "/A << /S /URI /URI " + string + " >>";
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of its namesake. When initTestCase fails, no test function runs, so the tests use _doc without
// checking it.
class PdfEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The waits are one object for the whole process, which useShortPdfWaits also writes to.
        // Setting the defaults here comes before the first open, so that open already runs under
        // them.
        PdfOpenWaits::current() = PdfOpenWaits();
        _doc = openFixture(pdfFixtures().document);
        QVERIFY(_doc);
    }

    void cleanupTestCase() { _doc.reset(); }

    // Runs before each test function and each data row. Without it pdfDiagLine, which returns the
    // first match, could give a line from an earlier open.
    void init() { DiagLog::instance().clear(); }

    void pageCountsAndSizesMatchTheDrawnPages()
    {
        // The count is checked first because the loop indexes the fixture's sizes by page;
        // QCOMPARE leaves the function on a mismatch.
        QCOMPARE(_doc->pageCount(), pdfFixtures().pageSizes.size());
        for (int page = 0; page < _doc->pageCount(); ++page) {
            const QSizeF size = _doc->pageSize(page);
            const QSizeF expected = pdfFixtures().pageSizes[page];
            QVERIFY2(std::abs(size.width() - expected.width()) < 0.5 &&
                         std::abs(size.height() - expected.height()) < 0.5,
                     qPrintable(u"page %1: %2 x %3"_s.arg(page).arg(size.width()).arg(size.height())));
        }
    }

    // Two pages: the first sets its boxes and turn itself, the second sits below a node between it and
    // the root and takes what the row gives the root, the node and the page.
    void pageSizesFollowTheTreeAsWritten_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("extra"); // object 6, for a row that refers to it
        QTest::addColumn<QSizeF>("expected");
        const QByteArray none;
        QTest::newRow("own media box")
            << none << none << QByteArray("/MediaBox [0 0 612 792]") << none << QSizeF(612, 792);
        // A quarter turn swaps the sides: 612 x 792 becomes 792 x 612.
        QTest::newRow("box and turn from the root")
            << QByteArray("/MediaBox [0 0 612 792] /Rotate 90") << none << none << none << QSizeF(792, 612);
        // The crop box decides the size, not the media box: 310 - 10 by 410 - 10 is 300 x 400, and
        // a half turn keeps the sides as they are.
        QTest::newRow("crop box and turn from the node")
            << QByteArray("/MediaBox [0 0 595 842]") << QByteArray("/CropBox [10 10 310 410] /Rotate 180")
            << none << none << QSizeF(300, 400);
        // An explicit 0 on the page must win over the inherited 90; taking 0 for "not set" would
        // give 300 x 200.
        QTest::newRow("page turns back") << QByteArray("/MediaBox [0 0 200 300] /Rotate 90") << none
                                         << QByteArray("/Rotate 0") << none << QSizeF(200, 300);
        // A turn of -90 equals 270 and swaps the sides as 90 does.
        QTest::newRow("negative turn")
            << none << none << QByteArray("/MediaBox [0 0 200 300] /Rotate -90") << none << QSizeF(300, 200);
        // The crop box counts only where it overlaps the media box: x from 0 to 100 and y from 0
        // to 300, so 100 x 300.
        QTest::newRow("crop box beyond the media box")
            << none << none << QByteArray("/MediaBox [0 0 200 300] /CropBox [-50 -50 100 500]") << none
            << QSizeF(100, 300);
        // A rectangle may name its opposite corners in either order, so the sides must not come
        // out negative.
        QTest::newRow("box written backwards")
            << none << none << QByteArray("/MediaBox [400 500 0 0]") << none << QSizeF(400, 500);
        QTest::newRow("media box by reference") << none << none << QByteArray("/MediaBox 6 0 R")
                                                << QByteArray("[0 0 400 500]") << QSizeF(400, 500);
        // #42 is the hex code of "B", so the key reads /CropBox and its 300 x 300 replaces the
        // root's box.
        QTest::newRow("key with an escape")
            << QByteArray("/MediaBox [0 0 595 842]") << none << QByteArray("/Crop#42ox [0 0 300 300]") << none
            << QSizeF(300, 300);
        // A plain text search for the key would stop at the box inside the comment and give 1 x 1.
        // The reader has to pass the nested and escaped parentheses, end the comment at the line
        // break, and step over the inner dictionaries.
        QTest::newRow("strings, comments and dictionaries in between")
            << none << none
            << QByteArray("/Title (a (nested) \\) one) % a comment /MediaBox [0 0 1 1]\n"
                          "/Resources << /Font << /F1 7 0 R >> /Size [1 2] >> /Id <0a1B> "
                          "/MediaBox [0 0 250.5 350]")
            << none << QSizeF(250.5, 350);
    }

    void pageSizesFollowTheTreeAsWritten()
    {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, node);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, extra);
        QFETCH(QSizeF, expected);
        // Objects are numbered from 1 in the order of this list, and the references in the strings
        // depend on that order. Object 6 is null in the rows that do not use it.
        const QByteArray bytes = testing::assemblePdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 " + root + " >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /CropBox [0 0 100 100] /Rotate 0 >>",
            "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 " + node + " >>",
            "<< /Type /Page /Parent 4 0 R " + page + " >>",
            extra.isEmpty() ? QByteArray("null") : extra,
        });
        const std::shared_ptr<PdfDocument> doc = openFixture(bytes);
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 2);
        // The first page states its boxes and turn itself, so whatever a row gives the root must
        // not reach it.
        QCOMPARE(doc->pageSize(0), QSizeF(100, 100));
        QCOMPARE(doc->pageSize(1), expected);
    }

    // However the cross-reference is written, the pages are those a reader of the whole file finds:
    // the plain table is read at once, every other shape by qpdf.
    void pagesFollowTheCrossReferenceAsWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSizeF>("expected");
        const QByteArray plain = testing::assemblePdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        });
        QTest::newRow("one plain table") << plain << QSizeF(200, 300);
        QByteArray shortLines = plain;
        const qsizetype table = shortLines.lastIndexOf("xref\n");
        shortLines.replace(table, shortLines.size() - table, shortLines.mid(table).replace(" \n", "\n"));
        const qsizetype xrefAt = plain.lastIndexOf("xref\n");
        shortLines.replace(shortLines.lastIndexOf("startxref\n") + 10, QByteArray::number(xrefAt).size(),
                           QByteArray::number(xrefAt));
        QTest::newRow("entries with one-character line ends") << shortLines << QSizeF(200, 300);
        // A later section gives the page a new box and points back at the first.
        QByteArray updated = plain;
        // The new object starts where the old bytes end, so the length before appending is its
        // offset.
        const qsizetype pageAt = updated.size();
        updated += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] >>\nendobj\n";
        const qsizetype updateAt = updated.size();
        // "3 1" announces one entry, beginning at object 3. The offset is padded to ten digits, so
        // 612 is written 0000000612, and with the trailing space and line break an entry takes the
        // 20 bytes the format fixes.
        updated += "xref\n3 1\n" + QByteArray::number(pageAt).rightJustified(10, '0') +
                   " 00000 n \ntrailer\n<< /Size 4 /Root 1 0 R /Prev " + QByteArray::number(xrefAt) +
                   " >>\nstartxref\n" + QByteArray::number(updateAt) + "\n%%EOF\n";
        QTest::newRow("updated in a later section") << updated << QSizeF(400, 500);
    }

    void pagesFollowTheCrossReferenceAsWritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSizeF, expected);
        const std::shared_ptr<PdfDocument> doc = openFixture(bytes);
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 1);
        QCOMPARE(doc->pageSize(0), expected);
        // Drawing the page at one pixel per point shows that it can be rendered as well as
        // measured.
        QCOMPARE(waitTask(doc->render(0, expected.toSize())).size(), expected.toSize());
    }

    void linksGiveTheirTargetOverTheDrawnBox_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < pdfFixtures().links.size(); ++i)
            QTest::newRow(qPrintable(pdfFixtures().links[i].name)) << i;
    }

    void linksGiveTheirTargetOverTheDrawnBox()
    {
        QFETCH(int, index);
        const testing::PdfFixtureLink expected = pdfFixtures().links[index];
        const QList<PdfLink> links = waitTask(_doc->links(expected.page));
        // Links are matched by place, not by order or name: one rectangle within a point of the
        // drawn box is enough.
        const auto found = std::find_if(links.begin(), links.end(), [&](const PdfLink& link) {
            return std::any_of(link.rects.begin(), link.rects.end(),
                               [&](const QRectF& r) { return near(r, expected.rect, 1.0); });
        });
        // targetPage counts from 1, unlike the page indexes passed to the calls, so 0 means no
        // target page. A fixture link with neither address nor target must be missing from the
        // answer, though its drawn box is still checked below.
        const bool listed = !expected.url.isEmpty() || expected.targetPage > 0;
        // Has to come before `found` is dereferenced: for a listed link it ends the test if the
        // search reached the end.
        QCOMPARE(found != links.end(), listed);
        if (listed) {
            QCOMPARE(found->url, expected.url);
            QCOMPARE(found->targetPage, expected.targetPage);
        }

        // The rectangle lies over the box drawn for it, as PDFium draws the page (1 pixel per point).
        const QSizeF pageSize = _doc->pageSize(expected.page);
        const QImage image = waitTask(_doc->render(expected.page, pageSize.toSize()));
        const QRectF r = expected.rect;
        // Link rectangles measure y upwards from the foot of the page, while image rows run
        // downwards: on a page 842 high, y = 800 is row 42.
        const auto pixelAt = [&](double x, double y) {
            return image.pixel(int(x), int(pageSize.height() - y));
        };
        // The corners are sampled 1.5 points inside, clear of edge pixels that may be blended with
        // the paper.
        for (const QPointF& p :
             {r.center(), r.topLeft() + QPointF(1.5, 1.5), r.bottomRight() - QPointF(1.5, 1.5)})
            QVERIFY2(isLinkBlue(pixelAt(p.x(), p.y())),
                     qPrintable(u"no link box at %1,%2"_s.arg(p.x()).arg(p.y())));
        // Three points outside, the paper must not be link blue, which catches a box drawn too
        // wide. Fixture boxes therefore need more than that distance to the page's sides and to
        // each other.
        QVERIFY(!isLinkBlue(pixelAt(r.left() - 3, r.center().y())));
        QVERIFY(!isLinkBlue(pixelAt(r.right() + 3, r.center().y())));
    }

    // One link on the first page of a two-page document whose named destinations sit in a name tree
    // with two leaves; "zeta" lies outside the limits its leaf states.
    void linksListOnlyAddressesAReaderMayOpen_data()
    {
        QTest::addColumn<QByteArray>("target"); // the annotation's action or destination
        QTest::addColumn<QString>("listed");    // the link's URL, "page N", or empty when it is left out
        const QString none;
        QTest::newRow("web address") << uriAction("(https://example.org/board)")
                                     << u"https://example.org/board"_s;
        // The PDF octal escapes \351 and \240 stand for e-acute and the euro sign. Latin-1 has a
        // no-break space at 240, so this row fails if the string is read in that encoding.
        QTest::newRow("PDFDocEncoding")
            << uriAction("(https://example.org/caf\\351/\\240)") << u"https://example.org/caf\u00e9/\u20ac"_s;
        QTest::newRow("UTF-16BE with BOM")
            << uriAction(utf16Text(u"https://example.org/\u0645\u0644\u0641"_s))
            << u"https://example.org/\u0645\u0644\u0641"_s;
        QTest::newRow("mail in UTF-16BE")
            << uriAction(utf16Text(u"mailto:secretary@example.org"_s)) << u"mailto:secretary@example.org"_s;
        QTest::newRow("telephone") << uriAction("(tel:+15551234567)") << u"tel:+15551234567"_s;
        QTest::newRow("application link")
            << uriAction("(quorvel://review-room/12/status)") << u"quorvel://review-room/12/status"_s;
        QTest::newRow("NUL in the host") << uriAction("(https://exa\\000mple.org/board)") << none;
        // The _s literal keeps its full length, so the embedded NUL reaches utf16Text instead of
        // ending the string there.
        QTest::newRow("NUL in the host, UTF-16BE")
            << uriAction(utf16Text(u"https://exa\0mple.org/board"_s)) << none;
        QTest::newRow("web address without a host") << uriAction("(https:///board)") << none;
        QTest::newRow("relative address") << uriAction("(minutes/2026.pdf)") << none;
        QTest::newRow("script") << uriAction("(javascript:alert\\(1\\))") << none;
        QTest::newRow("script in UTF-16BE") << uriAction(utf16Text(u"JavaScript:alert(1)"_s)) << none;
        QTest::newRow("local file") << uriAction("(file:///etc/passwd)") << none;
        QTest::newRow("inline data") << uriAction("(data:text/html;base64,PHNjcmlwdD4=)") << none;
        // The raw literal holds PDF escapes, in which each doubled backslash is one: the address
        // reads \\server\share\minutes.pdf.
        QTest::newRow("network share") << uriAction(R"((\\\\server\\share\\minutes.pdf))") << none;
        QTest::newRow("launch action") << QByteArray("/A << /S /Launch /F (calc.exe) >>") << none;
        QTest::newRow("script action")
            << QByteArray("/A << /S /JavaScript /JS (app.alert\\(1\\)) >>") << none;
        QTest::newRow("named destination") << QByteArray("/Dest (m)") << u"page 2"_s;
        // "zeta" sorts after both leaves' upper limits, "c" and "p", so a lookup that goes by the
        // limits would enter neither leaf. Its entry points at object 4, the second page.
        QTest::newRow("named destination outside its leaf's limits")
            << QByteArray("/Dest (zeta)") << u"page 2"_s;
    }

    void linksListOnlyAddressesAReaderMayOpen()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, listed);
        const QByteArray bytes = testing::assemblePdf({
            "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 5 0 R >> >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
            "<< /Kids [6 0 R 7 0 R] >>",
            "<< /Limits [(a) (c)] /Names [(a) [3 0 R /Fit] (b) [3 0 R /Fit] (zeta) [4 0 R /Fit]] >>",
            "<< /Limits [(m) (p)] /Names [(m) [4 0 R /Fit] (p) [3 0 R /Fit]] >>",
            "<< /Type /Annot /Subtype /Link /Rect [20 20 120 40] " + target + " >>",
        });
        const std::shared_ptr<PdfDocument> doc = openFixture(bytes);
        QVERIFY(doc);
        QStringList found;
        for (const PdfLink& link : waitTask(doc->links(0)))
            found.append(link.url.isEmpty() ? u"page %1"_s.arg(link.targetPage) : link.url);
        // An empty `listed` stands for no link at all, not for a link with an empty address, so it
        // becomes an empty list.
        QCOMPARE(found, listed.isEmpty() ? QStringList() : QStringList{listed});
    }

    void linksWithRectanglesNoPageCouldHoldAreDropped()
    {
        const QList<PdfLink> links = waitTask(_doc->links(2));
        // One link must remain: leaving out an absurd rectangle may not cost the page its other
        // link.
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.value(0).url, u"https://example.org/landscape"_s);
        for (const PdfLink& link : links)
            QVERIFY(link.url != pdfFixtures().absurdLinkUrl);
    }

    void searchIgnoresCaseAndFindsArabicOnTheWords_data()
    {
        QTest::addColumn<QString>("query");
        // One entry per hit, in the order returned and counted from 0: {0, 0, 1} is two hits on
        // the first page and one on the second.
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("lower case") << u"budget"_s << QList<int>{0, 0, 1};
        QTest::newRow("upper case") << u"BUDGET"_s << QList<int>{0, 0, 1};
        QTest::newRow("arabic") << u"الميزانية"_s << QList<int>{0};
        QTest::newRow("two words") << u"budget forecast"_s << QList<int>{1};
        QTest::newRow("absent") << u"dividend"_s << QList<int>{};
        QTest::newRow("blank") << u"  "_s << QList<int>{};
    }

    void searchIgnoresCaseAndFindsArabicOnTheWords()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, pages);
        const QList<PdfSearchHit> hits = waitTask(_doc->search(query));
        QList<int> hitPages;
        for (const PdfSearchHit& hit : hits) {
            hitPages.append(hit.page);
            QVERIFY(!hit.rects.isEmpty());
            // Every rectangle lies on a drawn word that contains the query.
            for (const QRectF& rect : hit.rects) {
                // Only the query's part before the first space is looked up, so "budget forecast"
                // is checked as "budget". The centre of the hit must lie in the word's box widened
                // by 2 points on each side, which leaves room for differing glyph bounds.
                const bool onWord =
                    std::any_of(pdfFixtures().words.begin(), pdfFixtures().words.end(),
                                [&](const testing::PdfFixtureWord& w) {
                                    return w.page == hit.page &&
                                           w.text.contains(query.section(u' ', 0, 0), Qt::CaseInsensitive) &&
                                           w.rect.adjusted(-2, -2, 2, 2).contains(rect.center());
                                });
                QVERIFY2(onWord,
                         qPrintable(u"hit on page %1 at %2,%3"_s.arg(hit.page).arg(rect.x()).arg(rect.y())));
            }
        }
        QCOMPARE(hitPages, pages);
    }

    void damagedInputsGiveNothingWithinTheBounds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated") << u"truncated"_s << u"Damaged"_s;
        QTest::newRow("garbled xref") << u"garbled xref"_s << u"Damaged"_s;
        QTest::newRow("page tree loop") << u"page tree loop"_s << u"Damaged"_s;
        QTest::newRow("three bytes") << u"three bytes"_s << u"NotPdf"_s;
        QTest::newRow("html error page") << u"html error page"_s << u"NotPdf"_s;
    }

    void damagedInputsGiveNothingWithinTheBounds()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        const QByteArray bytes = pdfFixtures().damaged.value(name);
        // value() gives an empty array for an unknown name, so a misspelt row fails here instead
        // of passing as damaged input.
        QVERIFY(!bytes.isEmpty());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!openFixture(bytes));
        // Far inside the first attempt's wait: the damage is recognised, not waited out.
        QVERIFY(timer.elapsed() < PdfOpenWaits::kOpen.count() / 2);
        const QString head = pdfHead(bytes);
        // For the three bytes %PD this line reads: open.start  3b head="<3b>". The head is filled
        // in last, since a later arg() could take a "%" and digit in it for a place marker.
        QCOMPARE(pdfDiagLine(u"open.start"_s), u"open.start  %1b head=\"%2\""_s.arg(bytes.size()).arg(head));
        // Even damage recognised at once is logged as stuck and gets a reset and a second attempt;
        // open.fail follows when that fails too.
        QVERIFY(pdfDiagLine(u"open.stuck"_s).contains(u"ms %1 — reset+retry"_s.arg(kind)));
        const QString fail = pdfDiagLine(u"open.fail"_s);
        // Only the end is compared, because the time taken stands before it and differs from run
        // to run.
        QVERIFY2(fail.endsWith(u"ms %1 (%2b head=\"%3\")"_s.arg(kind).arg(bytes.size()).arg(head)),
                 qPrintable(fail));
        // The engine still works for the next document.
        QVERIFY(openFixture(pdfFixtures().document));
    }

    void threeBytesAreNamedByTheirCount()
    {
        // The head is the first five characters as text, or the byte count in angle brackets for
        // input as short as this.
        QCOMPARE(pdfHead("%PD"_ba), u"<3b>"_s);
        QCOMPARE(pdfHead("%PDF-1.7"_ba), u"%PDF-"_s);
        QCOMPARE(pdfHead({}), u"<0b>"_s);
    }

    void userPasswordFailsAsPasswordRequired()
    {
        QVERIFY(!openFixture(pdfFixtures().userPasswordCopy));
        // The space before and the bracket after pin the whole word in the log line.
        QVERIFY(pdfDiagLine(u"open.fail"_s).contains(u" PasswordRequired ("_s));
    }

    void ownerPasswordOnlyOpens()
    {
        // An owner password alone limits permissions; the file still opens with an empty user
        // password, so pages and text must be available without asking for one.
        const std::shared_ptr<PdfDocument> doc = openFixture(pdfFixtures().ownerOnlyCopy);
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), pdfFixtures().pageSizes.size());
        QVERIFY(!waitTask(doc->search(u"budget"_s)).isEmpty());
        QVERIFY(!pdfDiagLine(u"open.ok"_s).isEmpty());
    }

    void rendersAreOnWhiteAndCapped()
    {
        // Paper left blank comes back white, not transparent.
        const QImage whole = waitTask(_doc->render(2, QSize(421, 298)));
        QCOMPARE(whole.size(), QSize(421, 298));
        // This pixel is close to the lower right corner, where the page has nothing drawn.
        QCOMPARE(QColor(whole.pixel(410, 290)), QColor(Qt::white));

        // A 200-inch page at 96 dpi: the whole page is capped, a visible tile comes back as asked.
        const QSize huge(19200, 19200);
        // 200 inches at 96 dpi make 19200 pixels a side, over 368 million in all. The capped image
        // must keep the square shape, give or take a pixel of rounding.
        const QImage capped = waitTask(_doc->render(0, huge));
        QVERIFY(!capped.isNull());
        QVERIFY(qint64(capped.width()) * capped.height() <= pdfwire::kMaxRenderPixels);
        QVERIFY(std::abs(capped.width() - capped.height()) <= 1);
        // The rectangle is in pixels of the full 19200 x 19200 picture. The tile itself has only
        // 921,600 pixels, so it must not be scaled down for the size of the page around it.
        const QImage tile = waitTask(_doc->render(0, huge, QRect(1800, 2000, 1280, 720)));
        QCOMPARE(tile.size(), QSize(1280, 720));
    }

    // The worker lays each page on white as it hands it over; the result is QtPdf's own drawing of the
    // page laid on white by QPainter, whichever way the image travels (socket for small and very large
    // images, the shared box in between). Text edges give the partly transparent pixels.
    void pagesAreQtPdfsDrawingOnWhite_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QSize>("size");
        // The size chooses the route. At four bytes a pixel the rows need about 20 KB, 8.7 MB, 2
        // MB and 32.6 MB. Nothing below checks which route was taken, so a change to the size of
        // the box calls for new numbers here.
        QTest::newRow("thumbnail, through the socket") << 0 << QSize(60, 84);
        QTest::newRow("fit width, through the box") << 0 << QSize(1240, 1754);
        QTest::newRow("landscape page, through the box") << 2 << QSize(842, 595);
        QTest::newRow("larger than the box, in memory of its own") << 1 << QSize(2400, 3394);
    }

    void pagesAreQtPdfsDrawingOnWhite()
    {
        QFETCH(int, page);
        QFETCH(QSize, size);
        const QImage image = waitTask(_doc->render(page, size));
        QCOMPARE(image.size(), size);

        // The document reads from the buffer while drawing, so the buffer is declared first and
        // destroyed last. setData() has to precede open(), as it does nothing on an open buffer.
        QBuffer buffer;
        buffer.setData(pdfFixtures().document);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument local;
        local.load(&buffer);
        QPdfDocumentRenderOptions options;
        // Without this flag annotations would be missing from the reference drawing.
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        const QImage drawn = local.render(page, size, options);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        // The temporary painter ends with this statement, so `expected` is finished before it is
        // read. Black at alpha 64, for example, becomes 255 - 64 = 191 on the white ground.
        QPainter(&expected).drawImage(0, 0, drawn);

        int partlyCovered = 0;
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                const int alpha = qAlpha(drawn.pixel(x, y));
                partlyCovered += alpha > 0 && alpha < 255;
            }
        }
        // Fully covered and fully blank pixels would match even with wrong blending, so the page
        // must contain some in between for the comparison to mean anything.
        QVERIFY2(partlyCovered > 0, "the page has no partly covered pixels to lay on white");
        // Two steps are allowed for rounding, as the two sides blend separately. This compares
        // colour only, hence the separate check that the result is opaque.
        QVERIFY2(worst <= 2, qPrintable(u"a channel differs by %1"_s.arg(worst)));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
    }

    // A page too large for the answer box is read where the worker wrote it: the image holds that
    // memory (read-only here) and lets it go with its last copy.
    void aPageLargerThanTheBoxKeepsItsOwnMemory()
    {
        // A document of its own, because it is disposed of below while other tests still need
        // _doc.
        std::shared_ptr<PdfDocument> doc = openFixture(pdfFixtures().document);
        QVERIFY(doc);
        const QSize size(2400, 3394);
        QImage image = waitTask(doc->render(1, size));
        QCOMPARE(image.size(), size);
        // A deep copy made while the document is alive; the comparison below then shows whether
        // the pixels survived its end.
        const QImage copy = image.copy();
        doc->dispose();
        doc.reset();

        // constBits() matters here: bits() would make the image detach to writable memory of its
        // own, and the address would no longer be the one under test.
        const QList<QByteArray> holder = mappingAt(quintptr(image.constBits()));
        // The path is the sixth field, so this guards the index 5 below.
        QVERIFY(holder.size() >= 6);
        QVERIFY2(holder[5].contains("memfd:quorvel-pdf-memory"), holder[5].constData());
        QCOMPARE(holder[1].left(2), QByteArray("r-"));
        QVERIFY(image == copy);

        // The address is kept because the image gives it up next. `copy` has its own pixels and
        // does not keep the mapping alive.
        const quintptr was = quintptr(image.constBits());
        image = QImage();
        // Tests for the name, not for an unmapped address, since the range may already serve
        // another mapping. value(5) is empty when there is no mapping or no path.
        QVERIFY(!mappingAt(was).value(5).contains("quorvel-pdf-memory"));
    }

    void callsOnABadPageFailWithoutHarm()
    {
        // The engine's exception comes out of waitTask. One index lies above the range and one
        // below it, and the render after them shows that the document is still usable.
        QVERIFY_THROWS_EXCEPTION(PdfEngineException, waitTask(_doc->render(99, QSize(10, 10))));
        QVERIFY_THROWS_EXCEPTION(PdfEngineException, waitTask(_doc->links(-1)));
        QVERIFY(!waitTask(_doc->render(0, QSize(60, 84))).isNull());
    }

private:
    // Shared by the tests, so none of them may dispose of it; null until initTestCase has opened
    // it.
    std::shared_ptr<PdfDocument> _doc;
};

} // namespace quorvel

// The test class is declared in a source file, so its moc file has to be included after it for the
// Q_OBJECT parts to be defined.
QTEST_MAIN(quorvel::PdfEngineTest)
#include "tst_pdf_engine.moc"
