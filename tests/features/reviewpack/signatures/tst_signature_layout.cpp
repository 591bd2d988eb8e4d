/*
 * Checks the pure geometry and selection rules behind placing and signing boxes, with no server or
 * widgets involved. Stored boxes are in PDF points measured up from the bottom of the page, while
 * view rectangles, drags and taps are measured down from the top, so many expected values are the
 * result of flipping y on a 595 by 842 page. The remaining tests cover which pages and boxes a
 * signer is led to, and in what order. Most tests are table driven: a _data function supplies rows
 * to the test of the same name.
 */
#include "features/reviewpack/signature_layout.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Lets these types travel through test data columns, which hold their values as meta types. The
// macro specialises a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(quorvel::SignaturePlaceholder)
Q_DECLARE_METATYPE(quorvel::AgendaNavItem)

namespace {

// Sets only the point geometry and leaves the fractions alone, so that placeholderRect has to work
// from points.
SignaturePlaceholder points(double x, double y, double w, double h)
{
    SignaturePlaceholder p;
    p.xPt = x;
    p.yPt = y;
    p.widthPt = w;
    p.heightPt = h;
    p.pageNumber = 1;
    return p;
}

SignaturePlaceholder target(const QString& id, int page, const QString& status,
                            const QString& email = u"amira@northwind.example"_s)
{
    SignaturePlaceholder p;
    p.id = id;
    p.pageNumber = page;
    p.status = status;
    p.assignedUserEmail = email;
    return p;
}

// Joins id@page in list order, so that one string comparison checks the selection, the sorting and
// the effective page together.
QString pagesOf(const QList<SignaturePlaceholder>& list)
{
    QStringList out;
    for (const SignaturePlaceholder& p : list)
        out << u"%1@%2"_s.arg(p.id).arg(signlayout::effectivePage(p));
    return out.join(u',');
}

} // namespace

class SignatureLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void effectivePage_data()
    {
        QTest::addColumn<int>("packPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("expected");
        QTest::newRow("pack page wins") << 3 << 1 << 3;
        // Pack page 0 means there is none, so the document's own page 2 is used.
        QTest::newRow("no pack page") << 0 << 2 << 2;
    }
    void effectivePage()
    {
        QFETCH(int, packPage);
        QFETCH(int, page);
        QFETCH(int, expected);
        SignaturePlaceholder p;
        p.packPageNumber = packPage;
        p.pageNumber = page;
        QCOMPARE(signlayout::effectivePage(p), expected);
    }

    void placeholderRect_data()
    {
        QTest::addColumn<SignaturePlaceholder>("placeholder");
        QTest::addColumn<QRectF>("expected");
        // The y axis flips: a box 50 high whose bottom is 100 above the page's foot has its top at
        // 842 - 100 - 50 = 692.
        QTest::newRow("points") << points(100, 100, 140, 50) << QRectF(100, 692, 140, 50);
        // The top is worked out from the full height, 842 - 0 - 700 = 142, and only then is the
        // height cut to 842 * 0.6 = 505.2. Capping first would move the box down the page.
        QTest::newRow("tall box capped at 0.6") << points(0, 0, 100, 700) << QRectF(0, 142, 100, 842 * 0.6);
        // The top would be 842 - 842 - 1 = -1 and is held at 0, while the sides grow to 11.9 and
        // 16.84.
        QTest::newRow("tiny box grows to 0.02")
            << points(0, 842, 1, 1) << QRectF(0, 0, 595 * 0.02, 842 * 0.02);
        // Beyond 0.98 of the width the minimum width wins and runs over the edge without failing.
        QTest::newRow("right edge") << points(594, 100, 140, 50) << QRectF(595 * 0.99, 692, 595 * 0.02, 50);
        SignaturePlaceholder fractions = points(100, 100, 140, 50);
        // The pack page is set together with the fractions, which then win over the points that
        // are still filled in.
        fractions.packPageNumber = 3;
        fractions.nx = 0.5;
        fractions.ny = 0.9;
        fractions.nw = 0.8;
        fractions.nh = 0.2;
        // Starting at 0.5 leaves room for a width of 0.5, so 0.8 is cut to 297.5 points; starting
        // at 0.9 leaves a height of 0.1. Fractions count from the top, so y is not flipped.
        QTest::newRow("fractions clamped to the page")
            << fractions << QRectF(297.5, 842 * 0.9, 297.5, 842 * 0.1);
        SignaturePlaceholder noWidth = fractions;
        // A single zero size is enough to drop all the fractions, x and y included, and the result
        // is the same as in the points row.
        noWidth.nw = 0;
        QTest::newRow("no fraction width uses points") << noWidth << QRectF(100, 692, 140, 50);
    }
    void placeholderRect()
    {
        QFETCH(SignaturePlaceholder, placeholder);
        QFETCH(QRectF, expected);
        const QRectF rect = signlayout::placeholderRect(placeholder, 595, 842);
        QVERIFY2(
            qAbs(rect.x() - expected.x()) < 1e-6 && qAbs(rect.y() - expected.y()) < 1e-6 &&
                qAbs(rect.width() - expected.width()) < 1e-6 &&
                qAbs(rect.height() - expected.height()) < 1e-6,
            qPrintable(u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
    }

    void dragBox_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QList<double>>("expected");
        // A tap gives the default 140 by 50 box with its top left corner at the finger: 842 - 200
        // - 50 = 592 for the bottom edge.
        QTest::newRow("tap") << QPointF(100, 200) << QPointF(100, 200) << QList<double>{100, 592, 140, 50};
        QTest::newRow("drag") << QPointF(100, 200) << QPointF(300, 300) << QList<double>{100, 542, 200, 100};
        // The direction of the drag must not matter, so the corners are put in order before the
        // size is taken.
        QTest::newRow("drag back") << QPointF(300, 300) << QPointF(100, 200)
                                   << QList<double>{100, 542, 200, 100};
        // The 10 point width is replaced by the default 140, but the height of 200 is kept, so
        // each side is judged on its own: 842 - 200 - 200 = 442.
        QTest::newRow("thin drag") << QPointF(100, 200) << QPointF(110, 400)
                                   << QList<double>{100, 442, 140, 200};
    }
    void dragBox()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QList<double>, expected);
        const PlaceholderBox box = signlayout::placeholderBoxOfDrag(from, to, 595, 842);
        const QList<double> got{box.xPt, box.yPt, box.widthPt, box.heightPt};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9, qPrintable(QString::number(got[i], 'g', 17)));
    }

    void signatureTapBoxStaysOnThePage()
    {
        // Fractions of the page, not points. A tap in the far corner is pulled back to 1 - 0.3 =
        // 0.7 and 1 - 0.13 = 0.87 so the box still fits.
        QCOMPARE(signlayout::signatureTapBox({595, 842}, 595, 842), QRectF(0.7, 0.87, 0.3, 0.13));
        // Away from the edges the tap is the top left corner: 119 / 595 = 0.2 and 84.2 / 842 =
        // 0.1.
        QCOMPARE(signlayout::signatureTapBox({119, 84.2}, 595, 842), QRectF(0.2, 0.1, 0.3, 0.13));
    }

    void flattenKeepsStrokeBreaks()
    {
        QList<QPointF> ten;
        QList<QPointF> seven;
        for (int i = 0; i < 10; ++i)
            ten << QPointF(i / 10.0, 0.5);
        for (int i = 0; i < 7; ++i)
            seven << QPointF(0.5, i / 7.0);
        const signlayout::FlatStrokes flat = signlayout::flatten({ten, {}, seven});
        QCOMPARE(flat.points.size(), 17);
        // A break is the index where a later stroke starts. The empty stroke in the middle adds
        // none; otherwise 10 would appear twice.
        QCOMPARE(flat.breaks, QList<int>{10});
        QCOMPARE(flat.points[10].x, 0.5);
        QCOMPARE(flat.points[10].y, 0.0);
        QVERIFY(signlayout::flatten({}).points.isEmpty());
    }

    void signAllPages_data()
    {
        QTest::addColumn<QList<AgendaNavItem>>("agenda");
        QTest::addColumn<QList<int>>("expected");
        AgendaNavItem opening{1, u"Opening"_s, 1, {{u"a.pdf"_s, 1}, {u"b.pdf"_s, 4}}};
        AgendaNavItem finance{2, u"Finance"_s, 3, {{u"c.pdf"_s, 4}, {u"none.pdf"_s, 0}}};
        // Page 4 is shared by two documents and listed once, and page 0 is dropped as no page at
        // all.
        QTest::newRow("attachments") << QList<AgendaNavItem>{opening, finance} << QList<int>{1, 4};
        AgendaNavItem bare1{1, u"One"_s, 5, {}};
        AgendaNavItem bare2{2, u"Two"_s, 2, {}};
        // Items without attachments fall back to their own pages, and the result is sorted even
        // though the agenda is not.
        QTest::newRow("agenda items") << QList<AgendaNavItem>{bare1, bare2} << QList<int>{2, 5};
        AgendaNavItem single{1, u"Only"_s, 1, {{u"a.pdf"_s, 2}}};
        // The attachment's page 2 replaces the item's page 1; it is not added to it.
        QTest::newRow("one document") << QList<AgendaNavItem>{single} << QList<int>{2};
        QTest::newRow("no agenda") << QList<AgendaNavItem>{} << QList<int>{};
    }
    void signAllPages()
    {
        QFETCH(QList<AgendaNavItem>, agenda);
        QFETCH(QList<int>, expected);
        QCOMPARE(signlayout::signAllTargetPages(agenda), expected);
    }

    void targetsAreMineByPage()
    {
        // Listed out of page order, with one address in other capitals and padded with spaces, so
        // matching has to trim and ignore case. The signed box stays among the targets.
        const QList<SignaturePlaceholder> all{
            target(u"c"_s, 9, u"Pending"_s, u" Amira@Northwind.Example "_s),
            target(u"x"_s, 1, u"Pending"_s, u"omar@northwind.example"_s),
            target(u"a"_s, 2, u"Pending"_s),
            target(u"b"_s, 5, u"Signed"_s),
        };
        const QList<SignaturePlaceholder> mine = signlayout::mySignTargets(all, u"amira@northwind.example"_s);
        QCOMPARE(pagesOf(mine), u"a@2,b@5,c@9"_s);
        QCOMPARE(signlayout::signedCount(mine), 1);
        // An unknown user gets no targets, not the boxes that nobody is assigned to.
        QVERIFY(signlayout::mySignTargets(all, QString()).isEmpty());
    }

    void nextSignature_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("expected");
        QTest::newRow("after page 6") << 6 << 9;
        // The search starts after the current page, so page 9 does not offer itself again and
        // wraps round to page 2.
        QTest::newRow("from the last wraps") << 9 << 2;
        QTest::newRow("from the start") << 1 << 2;
    }
    void nextSignature()
    {
        QFETCH(int, page);
        QFETCH(int, expected);
        const QList<SignaturePlaceholder> targets{
            target(u"a"_s, 2, u"Pending"_s), target(u"b"_s, 5, u"signed"_s), target(u"c"_s, 9, u"Pending"_s)};
        QCOMPARE(signlayout::nextSignPage(targets, page), std::optional<int>(expected));
        const QList<SignaturePlaceholder> done{target(u"a"_s, 2, u"Signed"_s)};
        // With nothing left to sign there is no next page, and the wrap must not return to a
        // signed box.
        QCOMPARE(signlayout::nextSignPage(done, 1), std::nullopt);
    }

    void firstFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("expected");
        // A box asked for by id is shown even when it is already signed; the preference for
        // pending boxes applies only without a match.
        QTest::newRow("named signed target") << u"b"_s << u"b"_s;
        QTest::newRow("unknown: first pending") << u"zzz"_s << u"c"_s;
        QTest::newRow("none named") << QString() << u"c"_s;
    }
    void firstFocus()
    {
        QFETCH(QString, focus);
        QFETCH(QString, expected);
        const QList<SignaturePlaceholder> targets{target(u"b"_s, 5, u"Signed"_s),
                                                  target(u"c"_s, 9, u"Pending"_s)};
        QCOMPARE(signlayout::firstFocus(targets, focus)->id, expected);
        const QList<SignaturePlaceholder> allSigned{target(u"b"_s, 5, u"Signed"_s)};
        // With nothing pending the first target is taken, so there is a focus whenever the list is
        // not empty.
        QCOMPARE(signlayout::firstFocus(allSigned, QString())->id, u"b"_s);
        QVERIFY(!signlayout::firstFocus({}, focus));
    }
};

QTEST_GUILESS_MAIN(SignatureLayoutTest)
#include "tst_signature_layout.moc"
