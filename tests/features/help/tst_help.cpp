/*
 * Tests the help hub, its topic pages and the guided tour by clicking, swiping and pressing keys
 * on a real PageStack, then checking which page is on top and how deep the stack is. Each test
 * builds its own Help, whose hub stays at the bottom of the stack while topics and the tour are
 * opened above it. Language and layout direction are process-wide: both are set before the widgets
 * are built and have to be put back afterwards.
 */
#include "core/l10n/l10n.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/help/ui/guided_tour_screen.h"
#include "features/help/ui/help_hub_screen.h"
#include "features/help/ui/help_topic.h"
#include "features/help/ui/help_topic_screen.h"
#include "features/help/ui/tour_pager.h"
#include "features/help/ui/tour_step.h"
#include "support/accessibility_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The hub on a navigator, as the shell shows it.
struct Help {
    PageStack stack{new HelpHubScreen};

    Help()
    {
        stack.resize(420, 760);
        stack.show();
    }

    // The cast is unchecked and relies on index 0 being the hub, which the constructor of the
    // stack puts there and the tests never pop.
    HelpHubScreen* hub() const { return static_cast<HelpHubScreen*>(stack.widget(0)); }

    // Clicks the hub's own button, so the hub should be the page on top. Returns null if the click
    // did not bring up a tour.
    GuidedTourScreen* openTour()
    {
        QTest::mouseClick(hub()->startTourButton(), Qt::LeftButton);
        return qobject_cast<GuidedTourScreen*>(stack.top());
    }
};

// Sends a press, four moves and a release along the middle of the widget. From 300 to 100 the
// moves land at 250, 200, 150 and 100. sendEvent() delivers at once, so the effect of the drag can
// be checked as soon as this returns.
void drag(QWidget* target, int fromX, int toX)
{
    const int y = target->height() / 2;
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF local(x, y);
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, fromX + (toX - fromX) * step / 4, Qt::LeftButton);
    // On a release, Qt reports the buttons still held, hence none here, while the event's own
    // button is still the left one.
    send(QEvent::MouseButtonRelease, toX, Qt::NoButton);
}

QList<QWidget*> sections(const HelpTopicScreen* screen)
{
    return screen->findChildren<QWidget*>(u"helpSection"_s);
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { L10n::setLanguage(AppLanguage::english); }

    void hubListsTheSixTopicsInOrder()
    {
        Help help;
        QVERIFY(QTest::qWaitForWindowExposed(&help.stack));
        QCOMPARE(help.hub()->title(), u"Help & Guide"_s);
        const QStringList ids{u"connect"_s,        u"meetings"_s,  u"create"_s,
                              u"review_publish"_s, u"workspace"_s, u"live"_s};
        // Starts below zero so that a first row at the very top, y = 0, still counts as further
        // down.
        int previousY = -1;
        for (const QString& id : ids) {
            QAbstractButton* row = help.hub()->topicRow(id);
            QVERIFY2(row, qPrintable(id));
            // Rows may be nested in other widgets, so positions are compared in the hub's
            // coordinates and not in each parent's.
            const int y = row->mapTo(help.hub(), QPoint(0, 0)).y();
            QVERIFY(y > previousY);
            previousY = y;
            auto* subtitle = row->findChild<KitText*>(u"helpTopicSubtitle"_s);
            QCOMPARE(subtitle->maxLines(), 2);
            // Even very narrow, a subtitle takes at most two lines.
            QVERIFY(subtitle->lineCount(60) <= 2);
        }
        QCOMPARE(help.hub()->findChild<KitText*>(u"helpFootnote"_s)->text(),
                 u"Tips never pop up on their own — open this page whenever you need a hand."_s);
    }

    void topicPageShowsItsSectionsAndBullets_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("sectionCount");
        // The number of bullets on the whole page, summed over its sections.
        QTest::addColumn<int>("bulletCount");
        QTest::newRow("meetings: the status badge has six bullets")
            << u"meetings"_s << u"Meetings"_s << 3 << 6;
        QTest::newRow("workspace: annotate has five bullets")
            << u"workspace"_s << u"Workspace & annotations"_s << 5 << 5;
        QTest::newRow("create: no bullets") << u"create"_s << u"Create a meeting"_s << 2 << 0;
    }

    void topicPageShowsItsSectionsAndBullets()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(int, sectionCount);
        QFETCH(int, bulletCount);
        Help help;
        QTest::mouseClick(help.hub()->topicRow(id), Qt::LeftButton);
        auto* topic = qobject_cast<HelpTopicScreen*>(help.stack.top());
        QVERIFY(topic);
        QCOMPARE(topic->title(), title);
        QVERIFY(topic->backButton()->isVisible());
        const QList<QWidget*> shown = sections(topic);
        QCOMPARE(shown.size(), sectionCount);
        int bullets = 0;
        for (QWidget* section : shown) {
            const int here = section->findChildren<KitText*>(u"helpBullet"_s).size();
            bullets += here;
            // A section without bullets is its title and body only.
            if (here == 0)
                QCOMPARE(section->findChildren<KitText*>().size(), 2);
        }
        // Adding up over the sections and comparing once lets the bullets sit in any section; only
        // the total is fixed.
        QCOMPARE(bullets, bulletCount);

        QTest::mouseClick(topic->backButton(), Qt::LeftButton);
        QCOMPARE(help.stack.top(), help.hub());
    }

    // Walks all eight pages, 0 to 7. Back is hidden on the first page only, and the last page
    // turns Next into Done, which closes the tour instead of moving on.
    void tourGoesFromWelcomeToDone()
    {
        Help help;
        GuidedTourScreen* tour = help.openTour();
        QVERIFY(tour);
        // Has to be listening before the last click, since the signal is sent during it.
        QSignalSpy closed(tour, &GuidedTourScreen::closed);
        QCOMPARE(tour->pageCount(), 8);
        QCOMPARE(tour->currentPage(), 0);
        // isHidden() reads the button's own state, whereas isVisible() would also be false if just
        // a parent were hidden.
        QVERIFY(tour->backButton()->isHidden());
        QCOMPARE(tour->nextButton()->text(), u"Next"_s);
        QCOMPARE(tour->pager()->page(0)->findChild<KitText*>(u"tourTitle"_s)->text(),
                 u"Welcome to Quorvel"_s);

        for (int page = 1; page < 8; ++page) {
            QTest::mouseClick(tour->nextButton(), Qt::LeftButton);
            QCOMPARE(tour->currentPage(), page);
            QVERIFY(!tour->backButton()->isHidden());
        }
        QCOMPARE(tour->nextButton()->text(), u"Done"_s);
        QCOMPARE(tour->pager()->page(7)->findChild<KitText*>(u"tourTitle"_s)->text(), u"You're set"_s);

        // Going back from page 7 to 6 must turn Done into Next again. The first click after that
        // returns to page 7 and only the second one closes the tour.
        QTest::mouseClick(tour->backButton(), Qt::LeftButton);
        QCOMPARE(tour->currentPage(), 6);
        QCOMPARE(tour->nextButton()->text(), u"Next"_s);
        QTest::mouseClick(tour->nextButton(), Qt::LeftButton);

        QTest::mouseClick(tour->nextButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(help.stack.top(), help.hub());
        QCOMPARE(help.stack.depth(), 1);
    }

    void swipingToTheLastPageOffersDone_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right: swipe left") << Qt::LeftToRight;
        QTest::newRow("right to left: swipe right") << Qt::RightToLeft;
    }

    void swipingToTheLastPageOffersDone()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // Set for the whole application before Help is built, so the tour is laid out in this
        // direction from the start.
        QGuiApplication::setLayoutDirection(direction);
        Help help;
        GuidedTourScreen* tour = help.openTour();
        QVERIFY(QTest::qWaitForWindowExposed(&help.stack));
        TourPager* pager = tour->pager();
        const int w = pager->width();
        // Each drag covers half the pager's width: with a width of 400, from 300 to 100 left to
        // right and from 100 to 300 right to left. Seven drags lead from page 0 to page 7.
        for (int page = 1; page < 8; ++page) {
            if (direction == Qt::LeftToRight)
                drag(pager, w * 3 / 4, w / 4);
            else
                drag(pager, w / 4, w * 3 / 4);
            QCOMPARE(tour->currentPage(), page);
        }
        QCOMPARE(tour->nextButton()->text(), u"Done"_s);
        // A short drag the other way does not change the page.
        drag(pager, w / 2, direction == Qt::LeftToRight ? w / 2 + 10 : w / 2 - 10);
        QCOMPARE(tour->currentPage(), 7);
        // cleanup() resets the language but not the direction, so it is put back here.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void skipAndEscapeCloseTheTour()
    {
        Help help;
        GuidedTourScreen* tour = help.openTour();
        QTest::mouseClick(tour->skipButton(), Qt::LeftButton);
        QCOMPARE(help.stack.depth(), 1);

        tour = help.openTour();
        // Moves on one page first, so that Escape is tried away from the start and the reopened
        // tour has a page it could wrongly remember.
        QTest::mouseClick(tour->nextButton(), Qt::LeftButton);
        QTest::keyClick(tour, Qt::Key_Escape);
        QCOMPARE(help.stack.depth(), 1);
        // A tour opened again starts on its first page.
        tour = help.openTour();
        QCOMPARE(tour->currentPage(), 0);
    }

    void arabicLooksUpEveryText()
    {
        // Comes before the hub is built, so its texts are looked up in Arabic from the beginning.
        L10n::setLanguage(AppLanguage::arabic);
        Help help;
        QCOMPARE(help.hub()->title(), u"المساعدة والدليل"_s);
        QCOMPARE(help.hub()->startTourButton()->text(), u"بدء الجولة"_s);
        GuidedTourScreen* tour = help.openTour();
        QCOMPARE(tour->skipButton()->text(), u"تخطٍّ"_s);
        for (int page = 1; page < 8; ++page)
            tour->next();
        QCOMPARE(tour->nextButton()->text(), u"تم"_s);
        QCOMPARE(tour->pager()->page(0)->findChild<KitText*>(u"tourTitle"_s)->text(),
                 u"مرحبًا بك في كورفيل"_s);
        // The direction is not set by this test itself; it has to follow from the language.
        QCOMPARE(tour->layoutDirection(), Qt::RightToLeft);
    }

    // The hub, a topic and the tour leave nothing unnamed for assistive tools, in either language.
    void everyHelpPageIsAccessible_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("english") << false;
        QTest::newRow("arabic") << true;
    }

    void everyHelpPageIsAccessible()
    {
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        Help help;
        // Waits for an active window and not just a visible one, because Qt gives keyboard focus
        // only to widgets in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&help.stack));
        QVERIFY(testing::expectAccessible(help.hub()));
        QVERIFY(testing::expectTabOrderFollowsLayout(help.hub()));
        QTest::mouseClick(help.hub()->topicRow(u"meetings"_s), Qt::LeftButton);
        QVERIFY(testing::expectAccessible(help.stack.top()));
        // Brings the hub back to the top, as openTour() clicks a button on it.
        help.stack.pop();
        GuidedTourScreen* tour = help.openTour();
        QVERIFY(testing::expectAccessible(tour));
        // The second page is checked as well, since the Back button is hidden on the first.
        tour->next();
        QVERIFY(testing::expectAccessible(tour));
    }

    void contentHasItsShape()
    {
        // These counts belong with the hub test's list of six topics and the tour tests' page
        // numbers 0 to 7; a new topic or step means changing them together.
        QCOMPARE(HelpTopic::all().size(), 6);
        QCOMPARE(TourStep::all().size(), 8);
        QCOMPARE(TourStep::all().last().title, u"You're set"_s);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::HelpTest)
#include "tst_help.moc"
