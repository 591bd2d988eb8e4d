/*
 * Runs the page guide on a live 800 by 600 window and checks where its card lands, how its steps
 * advance and when its future finishes. PageGuide::start puts a GuideOverlay into the window and
 * returns a QFuture<void>; the tests then reach the overlay through PageGuide::current. A step's
 * index changes at once but its target is measured later, so the tests call waitForStep before
 * they read geometry. The guide on show is shared by the whole process, which is why cleanup has
 * to see it gone before the next test.
 */
#include "core/guide/app_guides.h"
#include "core/guide/guide_button.h"
#include "core/guide/guide_card.h"
#include "core/guide/guide_overlay.h"
#include "core/guide/page_guide.h"
#include "core/widgets/app_icon.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A window with one control near the top and one near the bottom.
struct Page {
    // Declared first, so destroyed last: the keys go before the window, which deletes the three
    // buttons as its children.
    QWidget window;
    QPushButton* top;
    QPushButton* bottom;
    QPushButton* hidden;
    GuideKey topKey, bottomKey, hiddenKey;

    Page()
    {
        window.resize(800, 600);
        top = new QPushButton(u"Organisation"_s, &window);
        top->setGeometry(40, 40, 200, 40);
        bottom = new QPushButton(u"Sign in"_s, &window);
        bottom->setGeometry(500, 520, 200, 40);
        hidden = new QPushButton(u"Guest"_s, &window);
        // An explicit hide survives window.show(), which shows the other two buttons with the
        // window.
        hidden->hide();
        topKey.attach(top);
        bottomKey.attach(bottom);
        hiddenKey.attach(hidden);
        window.show();
    }

    QList<GuideStep> steps() const
    {
        return {{u"Your organization"_s, u"Pick it."_s, topKey, AppIcon::business},
                {u"Sign in"_s, u"Then sign in."_s, bottomKey, AppIcon::login}};
    }
};

GuideOverlay* waitForStep(int index)
{
    // The wait below runs the event loop, in which the overlay may be deleted. The QPointer then
    // turns null and the caller gets nullptr after the timeout instead of a dangling pointer.
    QPointer<GuideOverlay> overlay = PageGuide::current();
    if (!overlay)
        return nullptr;
    // index() alone is not enough: it changes as soon as Next is pressed, before the step's target
    // is measured.
    if (!QTest::qWaitFor([&] { return overlay && overlay->index() == index && overlay->isStepShown(); },
                         2000))
        return nullptr;
    return overlay;
}

} // namespace

class PageGuideTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row. A guide left behind would make the next
    // start() return a finished future and show nothing.
    void cleanup()
    {
        if (GuideOverlay* overlay = PageGuide::current())
            overlay->close();
        QCoreApplication::processEvents();
        QTRY_VERIFY(!PageGuide::isShowing());
    }

    void cardPlacement_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRect>("card");
        const QRectF none;
        // Centred on both axes: (800 - 380) / 2 = 210 and (600 - 150) / 2 = 225.
        QTest::newRow("no target: centred") << none << QRect(210, 225, 380, 150);
        // The card is centred on the target but kept 16 from the sides: 200 - 190 = 10 becomes 16.
        // Its top is the target's bottom edge plus a gap of 14: 90 + 14 = 104.
        QTest::newRow("target in the top half: below, clamped to the start edge")
            << QRectF(100, 50, 200, 40) << QRect(16, 104, 380, 150);
        QTest::newRow("target near the bottom with more room above: above")
            << QRectF(300, 500, 100, 40) << QRect(160, 336, 380, 150);
        // Room is counted from the target's edge to the window's edge: 600 - 390 = 210 here, 209
        // in the next row. That one pixel moves the card above the target, to 351 - 14 - 150 =
        // 187.
        QTest::newRow("210 below is enough even with more above")
            << QRectF(300, 350, 100, 40) << QRect(160, 404, 380, 150);
        QTest::newRow("209 below and more above: above")
            << QRectF(300, 351, 100, 40) << QRect(160, 187, 380, 150);
        // 95 below against 5 above: neither holds the card, so the larger side is taken and the
        // card runs past the bottom edge (519 + 150 = 669).
        QTest::newRow("less than 210 below but no less than above: below")
            << QRectF(300, 5, 100, 500) << QRect(160, 519, 380, 150);
        // 595 + 14 = 609 would start the card outside the window, so its top is held at 600 - 16 =
        // 584.
        QTest::newRow("below never starts lower than 16 above the bottom")
            << QRectF(0, 0, 10, 595) << QRect(16, 584, 380, 150);
        // Centred, the card would start at 775 - 190 = 585; the limit is 800 - 380 - 16 = 404.
        QTest::newRow("target at the end edge: clamped to the end")
            << QRectF(760, 100, 30, 30) << QRect(404, 144, 380, 150);
        // 100 - 14 - 150 = -64 is raised to 0, not to the 16 kept at the sides.
        QTest::newRow("above stays on the window") << QRectF(300, 100, 100, 480) << QRect(160, 0, 380, 150);
    }

    void cardPlacement()
    {
        QFETCH(QRectF, target);
        QFETCH(QRect, card);
        const QSize screen(800, 600);
        // A null rectangle in the data stands for "no target", since the column type has no empty
        // value of its own.
        const auto rect = target.isNull() ? std::optional<QRectF>() : std::optional<QRectF>(target);
        QCOMPARE(PageGuide::cardGeometry(screen, rect, QSize(PageGuide::cardWidth(screen.width()), 150)),
                 card);
    }

    void cardWidthFollowsTheWindow()
    {
        QCOMPARE(PageGuide::cardWidth(1200), 380);
        // 412 is the narrowest window with a full-width card: 412 - 2 * 16 = 380. Below that the
        // card shrinks with the window: 300 - 32 = 268.
        QCOMPARE(PageGuide::cardWidth(412), 380);
        QCOMPARE(PageGuide::cardWidth(300), 268);
    }

    // The card sits below a control near the top and above one near the bottom; the last step's
    // button reads "Got it" and ends the guide.
    void stepsSpotlightTheirControls()
    {
        Page page;
        QFuture<void> done = PageGuide::start(page.top, page.steps());
        QVERIFY(PageGuide::isShowing());
        QVERIFY(!done.isFinished());

        GuideOverlay* overlay = waitForStep(0);
        QVERIFY(overlay);
        QCOMPARE(overlay->geometry(), page.window.rect());
        // The overlay covers the window from its origin and the button is a direct child of the
        // window, so both rectangles share coordinates without mapping.
        QCOMPARE(overlay->targetRect(), std::optional<QRectF>(QRectF(page.top->geometry())));
        // QRect::bottom() is top + height - 1, so 1 is added back to get the edge: 79 + 1 = 80.
        QCOMPARE(overlay->cardRect().top(), page.top->geometry().bottom() + 1 + PageGuide::kTargetGap);
        QCOMPARE(overlay->cardRect().width(), PageGuide::kMaxCardWidth);
        QVERIFY(!overlay->card()->backButton());
        QCOMPARE(overlay->card()->nextButton()->text(), u"Next"_s);

        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        // Until the new step is measured, the card shows centred.
        QCOMPARE(overlay->index(), 1);
        QVERIFY(!overlay->targetRect());
        QVERIFY(waitForStep(1));
        QCOMPARE(overlay->targetRect(), std::optional<QRectF>(QRectF(page.bottom->geometry())));
        QCOMPARE(overlay->cardRect().bottom() + 1, page.bottom->geometry().top() - PageGuide::kTargetGap);
        QVERIFY(overlay->card()->backButton());
        QCOMPARE(overlay->card()->nextButton()->text(), u"Got it"_s);

        QTest::mouseClick(overlay->card()->nextButton(), Qt::LeftButton);
        QVERIFY(done.isFinished());
        QVERIFY(!PageGuide::isShowing());
        // The guide counts as over at once, but the overlay widget may be deleted later by the
        // event loop, so its absence is polled for.
        QTRY_VERIFY(!page.window.findChild<GuideOverlay*>());
    }

    void backReturnsToThePreviousStep()
    {
        Page page;
        PageGuide::start(page.top, page.steps());
        GuideOverlay* overlay = waitForStep(0);
        QVERIFY(overlay);
        overlay->next();
        QVERIFY(waitForStep(1));
        QTest::mouseClick(overlay->card()->backButton(), Qt::LeftButton);
        QVERIFY(waitForStep(0));
        QCOMPARE(overlay->targetRect(), std::optional<QRectF>(QRectF(page.top->geometry())));
    }

    void tapsOnTheDimLayerGoNextButNotOnTheCard()
    {
        Page page;
        QFuture<void> done = PageGuide::start(page.top, page.steps());
        GuideOverlay* overlay = waitForStep(0);
        QVERIFY(overlay);
        // On the card outside its buttons: nothing.
        QTest::mouseClick(overlay->card(), Qt::LeftButton, {},
                          QPoint(GuideCard::kShadowMargin + 4, overlay->card()->height() / 2));
        // The index changes within the click itself, so an unwanted step would show here without
        // any waiting.
        QCOMPARE(overlay->index(), 0);
        // Inside the spotlight's hole: Next.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, page.top->geometry().center());
        QCOMPARE(overlay->index(), 1);
        QVERIFY(waitForStep(1));
        // On the last step the dim layer ends the guide.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(done.isFinished());
        QVERIFY(!PageGuide::isShowing());
    }

    void closeEndsTheGuideAtOnce()
    {
        Page page;
        QFuture<void> done = PageGuide::start(page.top, page.steps());
        GuideOverlay* overlay = waitForStep(0);
        QCOMPARE(overlay->card()->closeButton()->toolTip(), u"Close"_s);
        QTest::mouseClick(overlay->card()->closeButton(), Qt::LeftButton);
        QVERIFY(done.isFinished());
        QVERIFY(!PageGuide::isShowing());
    }

    void aSecondGuideLeavesTheFirstAlone()
    {
        Page page;
        QFuture<void> first = PageGuide::start(page.top, page.steps());
        GuideOverlay* overlay = waitForStep(0);
        QFuture<void> second =
            PageGuide::start(page.top, {{u"Other"_s, u"Another guide."_s, std::nullopt, AppIcon::info}});
        // The refused guide gets a finished future, so a caller waiting for it is not held up by
        // the guide already on show.
        QVERIFY(second.isFinished());
        QVERIFY(!first.isFinished());
        QCOMPARE(PageGuide::current(), overlay);
        QCOMPARE(overlay->stepCount(), 2);
        QCOMPARE(page.window.findChildren<GuideOverlay*>().size(), 1);
    }

    void blankTitlesAreSkipped()
    {
        Page page;
        QFuture<void> nothing =
            PageGuide::start(page.top, {{u"   "_s, u"Never shown."_s, std::nullopt, AppIcon::info},
                                        {QString(), u"Nor this."_s, std::nullopt, AppIcon::info}});
        QVERIFY(nothing.isFinished());
        QVERIFY(!PageGuide::isShowing());

        PageGuide::start(page.top, {{u" "_s, u"Skipped."_s, page.topKey, AppIcon::info},
                                    {u"Sign in"_s, u"Shown."_s, page.bottomKey, AppIcon::login}});
        GuideOverlay* overlay = waitForStep(0);
        QVERIFY(overlay);
        // Blank steps are dropped before numbering: the second step given becomes index 0, and
        // being also the last, its button reads "Got it".
        QCOMPARE(overlay->stepCount(), 1);
        QCOMPARE(overlay->card()->nextButton()->text(), u"Got it"_s);
    }

    void aTargetThatIsNotShownLeavesTheCardCentred_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("hidden control") << 0;
        QTest::newRow("no control attached") << 1;
        QTest::newRow("control without size") << 2;
    }

    void aTargetThatIsNotShownLeavesTheCardCentred()
    {
        QFETCH(int, which);
        Page page;
        GuideKey key = page.hiddenKey;
        if (which == 1)
            key = GuideKey();
        if (which == 2) {
            // Visible this time but 0 wide, so it is the size and not the visibility that rules it
            // out as a target.
            page.hidden->setGeometry(10, 10, 0, 30);
            page.hidden->show();
        }
        PageGuide::start(page.top,
                         {{u"Joining as a guest"_s, u"Use your invitation."_s, key, AppIcon::person}});
        GuideOverlay* overlay = waitForStep(0);
        QVERIFY(overlay);
        QVERIFY(!overlay->targetRect());
        const QRect card = overlay->cardRect();
        // QRect::center() rounds down: the window gives (0 + 799) / 2 = 399, and a card from 210
        // to 589 gives 399 as well.
        QCOMPARE(card.center().x(), QRect(QPoint(0, 0), page.window.size()).center().x());
    }

    void guideButtonBuildsItsStepsAtEachPress()
    {
        Page page;
        int asked = 0;
        auto* button = new GuideButton(
            [&] {
                ++asked;
                return page.steps();
            },
            &page.window);
        // A child added after its window was shown stays hidden until it is shown itself.
        button->show();
        QCOMPARE(button->toolTip(), u"Help on this page"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(PageGuide::isShowing());
        PageGuide::current()->close();
        // A second call of the callback proves that the steps of the first press are not kept.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, 2);
    }

    void meetingDetailOffersPublishOnlyToOrganisersOfUnpublishedMeetings_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("unpublished");
        QTest::addColumn<int>("steps");
        QTest::newRow("organiser of a draft") << u"organizer"_s << true << 5;
        QTest::newRow("role in any case") << u"Organizer"_s << true << 5;
        QTest::newRow("organiser of a published meeting") << u"organizer"_s << false << 4;
        QTest::newRow("participant of a draft") << u"participant"_s << true << 4;
    }

    void meetingDetailOffersPublishOnlyToOrganisersOfUnpublishedMeetings()
    {
        QFETCH(QString, role);
        QFETCH(bool, unpublished);
        QFETCH(int, steps);
        const QList<GuideStep> guide = AppGuides::meetingDetail(role, unpublished, {});
        QCOMPARE(guide.size(), steps);
        QCOMPARE(guide.first().title, u"Meeting status"_s);
        QCOMPARE(guide.last().title, u"Use it offline"_s);
        // Compares two bools: the publish step sits at index 3 exactly when there are five steps.
        // With four steps guide[3] still exists, as the last one.
        QCOMPARE(guide.size() == 5, guide[3].title == u"Publish to participants"_s);
    }
};

} // namespace quorvel

// QTEST_MAIN creates the application object that widgets need. The moc output has to follow the
// class, because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(quorvel::PageGuideTest)
#include "tst_page_guide.moc"
