/*
 * Checks the geometry, filter and link rules of annoedit as plain function calls, mostly fed by
 * data rows. Boxes are fractions of a page, 0 to 1, while drags and page sizes are pixels, so an
 * expected box is the start plus delta divided by page size, then held to the page. Moving keeps
 * the box size and clamps its position; resizing moves one corner and may give no result at all.
 * No state passes from one test to the next, so they can run in any order.
 */
#include "features/reviewpack/annotation_editing.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

using annoedit::Corner;

namespace {

// Compares the four edges with an absolute tolerance, so that rounding in a sum such as 0.2 +
// 50/500 does not fail a row.
bool near(const QRectF& a, const QRectF& b)
{
    const double e = 1e-9;
    return std::abs(a.left() - b.left()) < e && std::abs(a.top() - b.top()) < e &&
           std::abs(a.right() - b.right()) < e && std::abs(a.bottom() - b.bottom()) < e;
}

// Builds an annotation with just the fields that the filter and sharer rules are tested on. An
// empty visibility counts as not given and follows the shared flag: "shared" or "private".
PackAnnotation anno(const QString& author, bool shared, const QString& visibility = {})
{
    PackAnnotation a;
    a.createdByName = author;
    a.isShared = shared;
    a.visibility = visibility.isEmpty() ? (shared ? u"shared"_s : u"private"_s) : visibility;
    return a;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// the two must be renamed together.
class TestAnnotationEditingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moveKeepsTheBoxOnThePage_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QPointF>("delta");
        // The first row traced: 50/500 = 0.1 across and 100/1000 = 0.1 down, so 0.2, 0.2 becomes
        // 0.3, 0.3 with the size kept.
        QTest::addColumn<QRectF>("expected");
        // A page 500 by 1000 pixels.
        QTest::newRow("inside") << QRectF(0.2, 0.2, 0.2, 0.1) << QPointF(50, 100)
                                << QRectF(0.3, 0.3, 0.2, 0.1);
        // The left edge would go to 0.7 + 100/500 = 0.9 and the right edge to 1.1, so the box
        // stops at 1 - 0.2 = 0.8 instead of being cut narrower.
        QTest::newRow("past the right edge")
            << QRectF(0.7, 0.2, 0.2, 0.1) << QPointF(100, 0) << QRectF(0.8, 0.2, 0.2, 0.1);
        // 0.05 - 200/1000 gives -0.15, which is held at 0.
        QTest::newRow("past the top edge")
            << QRectF(0.2, 0.05, 0.2, 0.1) << QPointF(0, -200) << QRectF(0.2, 0.0, 0.2, 0.1);
        // The two axes are clamped on their own: 0.1 - 0.2 stops at 0, while 0.85 + 0.2 stops at 1
        // - 0.1 = 0.9.
        QTest::newRow("past the left and bottom")
            << QRectF(0.1, 0.85, 0.2, 0.1) << QPointF(-100, 200) << QRectF(0.0, 0.9, 0.2, 0.1);
    }
    void moveKeepsTheBoxOnThePage()
    {
        QFETCH(QRectF, box);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, expected);
        const QRectF out = annoedit::moved(box, delta, 500, 1000);
        // On failure the message prints the box that came out, since near() alone would report no
        // numbers.
        QVERIFY2(near(out, expected),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(out.x()).arg(out.y()).arg(out.width()).arg(out.height())));
    }

    void resizeMovesOneCornerWithinThePage_data()
    {
        // The corner travels through the table as an int and is cast back to Corner in the test.
        QTest::addColumn<int>("corner");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("expected"); // null: the update is ignored
        // A default QRectF has zero width and height, so isNull() is true for it and for none of
        // the expected boxes below.
        const QRectF none;
        // Box 0.2..0.4 wide and 0.2..0.4 high on a page 1000 by 1000.
        QTest::newRow("bottom right grows")
            << int(Corner::bottomRight) << QPointF(100, 50) << QRectF(QPointF(0.2, 0.2), QPointF(0.5, 0.45));
        QTest::newRow("top left shrinks")
            << int(Corner::topLeft) << QPointF(100, 100) << QRectF(QPointF(0.3, 0.3), QPointF(0.4, 0.4));
        // Right goes to 0.4 + 0.9 = 1.3 and is held at 1; top goes to 0.2 - 0.5 = -0.3 and is held
        // at 0. The left and bottom edges, which this corner does not touch, keep 0.2 and 0.4.
        QTest::newRow("top right clamps at the page")
            << int(Corner::topRight) << QPointF(900, -500) << QRectF(QPointF(0.2, 0.0), QPointF(1.0, 0.4));
        QTest::newRow("bottom left clamps at the page")
            << int(Corner::bottomLeft) << QPointF(-500, 900) << QRectF(QPointF(0.0, 0.2), QPointF(0.4, 1.0));
        // The left edge would land on 0.2 + 0.195 = 0.395, leaving a width of 0.005.
        QTest::newRow("narrower than 0.01 is ignored") << int(Corner::topLeft) << QPointF(195, 0) << none;
        // The left edge would land on 0.5, right of the fixed edge at 0.4. The box is not turned
        // over; the drag gives no result.
        QTest::newRow("across the opposite edge is ignored")
            << int(Corner::topLeft) << QPointF(300, 0) << none;
        // The limit is inclusive: 0.4 - 0.19 = 0.21 leaves a width of 0.01.
        QTest::newRow("exactly 0.01 is taken")
            << int(Corner::bottomRight) << QPointF(-190, 0) << QRectF(QPointF(0.2, 0.2), QPointF(0.21, 0.4));
    }
    void resizeMovesOneCornerWithinThePage()
    {
        QFETCH(int, corner);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, expected);
        const QRectF box(QPointF(0.2, 0.2), QPointF(0.4, 0.4));
        const std::optional<QRectF> out = annoedit::resized(box, Corner(corner), delta, 1000, 1000);
        // Whether there is a result must agree with the row first; the edges are compared only
        // when there is one, so an ignored drag never reads an empty optional.
        QCOMPARE(out.has_value(), !expected.isNull());
        if (out)
            QVERIFY(std::abs(out->left() - expected.left()) < 1e-9 &&
                    std::abs(out->right() - expected.right()) < 1e-9 &&
                    std::abs(out->top() - expected.top()) < 1e-9 &&
                    std::abs(out->bottom() - expected.bottom()) < 1e-9);
    }

    // Dragging the top left handle of a 0.2 wide box to the right in small steps never flips the box.
    void resizeStepsNeverGoBelowTheSmallestBox()
    {
        // A step is 5/1000 = 0.005, so the width falls from 0.2 to about 0.01 in some 38 steps,
        // and the drags after that are ignored.
        QRectF box(QPointF(0.2, 0.2), QPointF(0.4, 0.4));
        // Sixty steps add up to 0.3, more than the box is wide, so the limit is sure to be met. An
        // empty result keeps the last box that was taken.
        for (int step = 0; step < 60; ++step)
            if (const std::optional<QRectF> next =
                    annoedit::resized(box, Corner::topLeft, QPointF(5, 0), 1000, 1000))
                box = *next;
        // The small allowance covers the rounding that builds up over many steps of 0.005.
        QVERIFY(box.width() >= annoedit::kMinResize - 1e-12);
        // Without this upper bound the test would also pass if no step had been taken at all.
        QVERIFY(box.width() < 0.02);
        // The edge opposite the handle must not drift while the left one moves.
        QCOMPARE(box.right(), 0.4);
    }

    void frameAndBar_data()
    {
        QTest::addColumn<QRectF>("box");
        // A sized box is its own frame. Otherwise the frame is a 0.06 square around the box's top
        // left corner: 0.5 - 0.03 = 0.47.
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("sized");
        QTest::newRow("sized box") << QRectF(0.1, 0.2, 0.3, 0.1) << QRectF(0.1, 0.2, 0.3, 0.1) << true;
        QTest::newRow("a point") << QRectF(0.5, 0.5, 0, 0) << QRectF(0.47, 0.47, 0.06, 0.06) << false;
        // One side that is too small is enough: the height of 0.2 neither makes the box sized nor
        // enters the frame.
        QTest::newRow("0.004 wide is a point")
            << QRectF(0.5, 0.5, 0.004, 0.2) << QRectF(0.47, 0.47, 0.06, 0.06) << false;
        // The square sits around the start of the line, 0.2 - 0.03 = 0.17, and not around its
        // middle at 0.4.
        QTest::newRow("a flat line") << QRectF(0.2, 0.5, 0.4, 0.0) << QRectF(0.17, 0.47, 0.06, 0.06) << false;
    }
    void frameAndBar()
    {
        QFETCH(QRectF, box);
        QFETCH(QRectF, frame);
        QFETCH(bool, sized);
        QCOMPARE(annoedit::isSized(box), sized);
        QVERIFY(near(annoedit::selectionFrame(box), frame));
    }

    void barStaysOnThePage()
    {
        // The three values fit "46 less, but at least 2": 100 gives 54, while 40 would give -6 and
        // ends at 2, as does -30.
        QCOMPARE(annoedit::barTop(40), 2.0);
        QCOMPARE(annoedit::barTop(100), 54.0);
        QCOMPARE(annoedit::barTop(-30), 2.0);
    }

    // Resizing and colour are separate rules: text and pointer take a colour yet cannot be
    // resized, while note and action allow neither.
    void typesAndColours()
    {
        for (const QString& t :
             {u"highlight"_s, u"rectangle"_s, u"box"_s, u"underline"_s, u"line"_s, u"ink"_s, u"signature"_s})
            QVERIFY2(annoedit::typeResizable(t), qPrintable(t));
        for (const QString& t : {u"note"_s, u"action"_s, u"text"_s, u"pointer"_s})
            QVERIFY2(!annoedit::typeResizable(t), qPrintable(t));
        QVERIFY(!annoedit::typeSupportsColor(u"note"_s));
        QVERIFY(!annoedit::typeSupportsColor(u"action"_s));
        QVERIFY(annoedit::typeSupportsColor(u"text"_s));
        QVERIFY(annoedit::typeSupportsColor(u"pointer"_s));
    }

    void filterAndAuthorship_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("myName");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all passes private") << u"all"_s << u"Amira"_s << u"Zed"_s << false << true;
        // A private annotation counts as one's own whoever its author is, even when the user's
        // name is unknown.
        QTest::newRow("mine: private with no name") << u"mine"_s << QString() << u"Zed"_s << false << true;
        QTest::newRow("mine: own shared, trimmed") << u"mine"_s << u"Amira"_s << u" Amira "_s << true << true;
        QTest::newRow("mine: another's shared") << u"mine"_s << u"Amira"_s << u"Zed"_s << true << false;
        // Two empty names are equal, but that must not make an unsigned shared annotation "mine".
        QTest::newRow("mine: shared without a user name")
            << u"mine"_s << QString() << QString() << true << false;
        // A filter other than the words "all" and "mine" is an author's name here; blanks around
        // the annotation's author do not matter.
        QTest::newRow("author: that author's shared") << u"Zed"_s << u"Amira"_s << u"Zed "_s << true << true;
        // Filtering by author shows shared annotations only, so a private one fails even though
        // the name fits.
        QTest::newRow("author: that author's private")
            << u"Zed"_s << u"Amira"_s << u"Zed"_s << false << false;
        QTest::newRow("author: another author") << u"Zed"_s << u"Amira"_s << u"Yan"_s << true << false;
    }
    void filterAndAuthorship()
    {
        QFETCH(QString, filter);
        QFETCH(QString, myName);
        QFETCH(QString, author);
        QFETCH(bool, shared);
        QFETCH(bool, passes);
        QCOMPARE(annoedit::matchesFilter(anno(author, shared), filter, myName), passes);
    }

    void sharersAreOtherAuthorsOnceByCode()
    {
        // The list holds one case per rule: " Zed" is trimmed and merged with "Zed", Amira is the
        // user, Yan's is private and one author is empty. "bea" comes last because capitals sort
        // before small letters by character code.
        const QList<PackAnnotation> list{anno(u"Zed"_s, true),  anno(u" Zed"_s, true), anno(u"Amira"_s, true),
                                         anno(u"bea"_s, true),  anno(u"Yan"_s, false), anno(u""_s, true),
                                         anno(u"Chen "_s, true)};
        QCOMPARE(annoedit::sharers(list, u"Amira"_s), (QStringList{u"Chen"_s, u"Zed"_s, u"bea"_s}));
    }

    void voteIds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        // A fragment needs an id of this long form, as the row with "abc" shows, while a query
        // parameter also takes a short one such as "r-17".
        const QString guid = u"3f2a9c4e-1b7d-4e8a-9c3f-2d6b8e1a7f40"_s;
        QTest::newRow("query parameter") << u"https://x.example/m?openResolutionVote=r-17"_s << u"r-17"_s;
        QTest::newRow("in a fragment") << u"https://x.example/m#openResolutionVote="_s + guid << guid;
        // %20 decodes to a blank, which counts as no id, so the search goes on to the fragment.
        QTest::newRow("blank parameter, id in the fragment")
            << u"https://x.example/m?openResolutionVote=%20#openResolutionVote="_s + guid << guid;
        QTest::newRow("short id in a fragment")
            << u"https://x.example/m#openResolutionVote=abc"_s << QString();
        QTest::newRow("pattern is case-sensitive")
            << u"https://x.example/m#openresolutionvote="_s + guid << QString();
        QTest::newRow("no vote") << u"https://x.example/papers"_s << QString();
    }
    void voteIds()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        // No id is turned into an empty text, which is how the rows write "none".
        QCOMPARE(annoedit::voteIdFromLink(url).value_or(QString()), id);
    }

    void tappableLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("quorvelHost");
        QTest::addColumn<bool>("voteHost");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("tappable");
        const QString vote = u"https://x.example/m?openResolutionVote=r-1"_s;
        // The app's own scheme needs none of the three flags.
        QTest::newRow("quorvel without any host")
            << u"quorvel://room/1"_s << 0 << false << false << false << true;
        // A vote link depends on the vote host alone: it works with links disabled, and the next
        // row shows that the other host does not stand in for it.
        QTest::newRow("vote with a vote host") << vote << 0 << false << true << false << true;
        QTest::newRow("vote without links enabled") << vote << 0 << true << false << false << false;
        // A link without a URL can still lead to a page; that takes the enabled flag, and neither
        // host replaces it.
        QTest::newRow("page destination, links enabled") << QString() << 3 << false << false << true << true;
        QTest::newRow("page destination, links off") << QString() << 3 << true << true << false << false;
        QTest::newRow("https") << u"https://x.example"_s << 0 << false << false << true << true;
        // Schemes are compared without regard to case.
        QTest::newRow("upper-case MAILTO") << u"MAILTO:a@x.example"_s << 0 << false << false << true << true;
        QTest::newRow("tel") << u"tel:+15551234567"_s << 0 << false << false << true << true;
        // Every flag is on in this row and the next, so the scheme alone is what refuses them.
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << 0 << true << true << true << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << 0 << true << true << true << false;
        // An empty URL with target 0 leads nowhere, so no flag can make it tappable.
        QTest::newRow("nothing") << QString() << 0 << true << true << true << false;
    }
    void tappableLinks()
    {
        QFETCH(QString, url);
        QFETCH(int, target);
        QFETCH(bool, quorvelHost);
        QFETCH(bool, voteHost);
        QFETCH(bool, enabled);
        QFETCH(bool, tappable);
        const PdfLink link{url, target, {QRectF(10, 10, 20, 20)}};
        const annoedit::LinkHost host{quorvelHost, voteHost, enabled};
        QCOMPARE(annoedit::isTappableLink(link, host), tappable);
    }

    void linkAreaScalesFromPoints()
    {
        // A link 200 by 22 points whose bottom edge is 600 points up a page 600 by 800, shown at 300 by 400.
        const QRectF area = annoedit::linkArea(QRectF(60, 600, 200, 22), QSizeF(600, 800), QSizeF(300, 400));
        // PDF heights count from the bottom: the link's top is at 600 + 22 = 622, which is 800 -
        // 622 = 178 from the top. The scale of 300/600 = 0.5 then gives 89, and halves 60, 200 and
        // 22.
        QVERIFY(near(area, QRectF(30, 89, 100, 11)));
        // A default QSizeF is not a valid page size, so there is no scale to work with and the
        // area is null.
        QVERIFY(annoedit::linkArea(QRectF(0, 0, 1, 1), QSizeF(), QSizeF(300, 400)).isNull());
    }
};

} // namespace quorvel

// The rules need no window, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(quorvel::TestAnnotationEditingRules)
#include "tst_annotation_editing_rules.moc"
