#include "core/guide/guide_overlay.h"
#include "core/guide/page_guide.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pdf_document_view.h"
#include "core/widgets/pdf_viewer_controller.h"
#include "core/widgets/resilient_pdf_view.h"
#include "features/help/ui/guided_tour_screen.h"
#include "features/help/ui/help_hub_screen.h"
#include "features/kit_gallery/ui/kit_gallery_screen.h"
#include "features/reviewpack/ui/pdf_viewer_screen.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kWidth = 900;
constexpr int kWindowHeight = 820;

using testing::screenshotPath;

QString variantName(bool dark, bool arabic)
{
    return testing::appearanceName(dark, arabic);
}

// The brightness of the page background in a picture.
int backgroundLightness(const QImage& image)
{
    return QColor(image.pixel(image.width() - 3, image.height() - 3)).lightness();
}

// The gallery on a navigator, in one appearance, shown at the usual window size.
struct Gallery {
    KitGalleryScreen* screen = new KitGalleryScreen;
    PageStack stack{screen};

    Gallery(bool dark, bool arabic)
    {
        screen->setVariant(dark, arabic);
        stack.resize(kWidth, kWindowHeight);
        stack.show();
    }

    template <typename T = QAbstractButton> T* find(const QString& name) const
    {
        return screen->findChild<T*>(name);
    }
};

} // namespace

class KitGalleryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        if (GuideOverlay* overlay = PageGuide::current())
            overlay->close();
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void variants_data() { testing::addAppearanceRows(); }

    // Writes the whole gallery as a picture in each appearance and language.
    void variants()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        Gallery g(dark, arabic);
        KitGalleryScreen* gallery = g.screen;
        PageStack& stack = g.stack;
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(AppTheme::isDark(), dark);
        QCOMPARE(gallery->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto* tabs = gallery->findChild<AppSegmentedTabs*>(u"galleryTabs"_s);
        QCOMPARE(tabs->segment(u"past"_s)->text(), arabic ? u"السابقة"_s : u"Past"_s);
        QVERIFY(testing::expectAccessible(&stack));

        // Tall enough to show everything at once.
        stack.resize(kWidth, gallery->fullHeight(kWidth));
        QTest::qWait(20);
        QScrollBar* bar = gallery->scrollArea()->verticalScrollBar();
        for (int tries = 0; tries < 3 && bar->maximum() > 0; ++tries) {
            stack.resize(kWidth, stack.height() + bar->maximum());
            QTest::qWait(20);
        }
        QCOMPARE(bar->maximum(), 0);
        const QImage image = stack.grab().toImage();
        QVERIFY(image.height() > kWindowHeight);
        QVERIFY(image.save(screenshotPath(u"kit_gallery_"_s + variantName(dark, arabic))));
        QCOMPARE(backgroundLightness(image) < 128, dark);
    }

    void iconButtonKeepsItsIconBesideItsLabel_data() { testing::addAppearanceRows(); }

    // A button with an icon and a label shows them as one group in the middle of the button: the icon
    // at the reading start, the label after it at the kit's spacing; nothing of either is drawn
    // outside the group.
    void iconButtonKeepsItsIconBesideItsLabel()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        Gallery g(dark, arabic);
        QVERIFY(QTest::qWaitForWindowExposed(&g.stack));
        auto* button = g.find<KitPushButton>(u"galleryHelpHub"_s);
        QVERIFY(button);
        // Wider than its content, so that where the label goes shows.
        button->setFixedWidth(button->sizeHint().width() + 160);
        QTest::qWait(20);

        const KitPushButton::Face face = button->face();
        QVERIFY(!face.icon.isEmpty());
        QVERIFY(!face.label.isEmpty());
        if (arabic) {
            QCOMPARE(face.label.right() + 1 + KitPushButton::kIconLabelSpacing, face.icon.left());
        } else {
            QCOMPARE(face.icon.right() + 1 + KitPushButton::kIconLabelSpacing, face.label.left());
        }
        const QRect group = face.icon.united(face.label);
        QVERIFY(std::abs(group.left() - (button->width() - 1 - group.right())) <= 1);

        // The icon and label are drawn in the button's text colour (white on the filled button).
        const QImage image = button->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        int first = image.width(), last = -1;
        int inIcon = 0, inLabel = 0;
        // Rows through the middle, clear of the rounded corners where the page shows through.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = image.height() * 3 / 10; y < image.height() * 7 / 10; ++y) {
                if (QColor(image.pixel(x, y)).lightness() < 235)
                    continue;
                first = std::min(first, x);
                last = std::max(last, x);
                const int logicalX = int(x / ratio);
                inIcon += face.icon.adjusted(-1, 0, 1, 0).contains(logicalX, face.icon.center().y());
                inLabel += face.label.adjusted(-1, 0, 1, 0).contains(logicalX, face.label.center().y());
            }
        }
        QVERIFY(inIcon > 0);
        QVERIFY(inLabel > 0);
        QVERIFY2(first / ratio >= group.left() - 1 && last / ratio <= group.right() + 1,
                 qPrintable(u"ink from %1 to %2, group %3 to %4"_s.arg(first)
                                .arg(last)
                                .arg(group.left())
                                .arg(group.right())));
        QVERIFY(image.save(screenshotPath(u"kit_icon_button_"_s + variantName(dark, arabic))));
    }

    // The gallery's own switches change the appearance and the language.
    void switchesChangeTheVariant()
    {
        Gallery g(false, false);
        KitGalleryScreen* gallery = g.screen;
        QAbstractButton* dark = g.find(u"tab_dark"_s);
        QTest::mouseClick(dark, Qt::LeftButton);
        QTRY_VERIFY(gallery->isDark());
        QVERIFY(AppTheme::isDark());
        QAbstractButton* arabic = g.find(u"tab_ar"_s);
        QTest::mouseClick(arabic, Qt::LeftButton);
        QTRY_VERIFY(gallery->isArabic());
        QVERIFY(L10n::arabic());
        QTRY_COMPARE(gallery->layoutDirection(), Qt::RightToLeft);
    }

    // Assistive tools read the selection as a state, and the names follow a change of language.
    void switchesReportTheirStateAndNamesFollowTheLanguage()
    {
        Gallery g(false, false);
        KitGalleryScreen* gallery = g.screen;
        const auto state = [&g](const QString& tab) {
            return QAccessible::queryAccessibleInterface(g.find(u"tab_"_s + tab))->state();
        };
        QVERIFY(state(u"light"_s).checked);
        QVERIFY(!state(u"dark"_s).checked);
        QTest::mouseClick(g.find(u"tab_dark"_s), Qt::LeftButton);
        QTRY_VERIFY(gallery->isDark());
        QVERIFY(state(u"dark"_s).checked);
        QVERIFY(!state(u"light"_s).checked);

        const auto pastName = [gallery] {
            auto* tabs = gallery->findChild<AppSegmentedTabs*>(u"galleryTabs"_s);
            return QAccessible::queryAccessibleInterface(tabs->segment(u"past"_s))->text(QAccessible::Name);
        };
        QCOMPARE(pastName(), u"Past"_s);
        QTest::mouseClick(g.find(u"tab_ar"_s), Qt::LeftButton);
        QTRY_VERIFY(gallery->isArabic());
        QTRY_COMPARE(pastName(), u"السابقة"_s);
        QVERIFY(state(u"ar"_s).checked);
    }

    // Tab from the first control reaches every control in reading order, right to left in Arabic.
    void keyboardFollowsTheLayout_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("english") << false;
        QTest::newRow("arabic") << true;
    }

    void keyboardFollowsTheLayout()
    {
        QFETCH(bool, arabic);
        Gallery g(false, arabic);
        KitGalleryScreen* gallery = g.screen;
        PageStack& stack = g.stack;
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        QVERIFY(testing::expectTabOrderFollowsLayout(gallery));
        const QList<QWidget*> path = testing::tabPath(gallery);
        QVERIFY(path.size() > 10);
        // The first stop is the tab at the start of the first row: the left one, or the right one in Arabic.
        QCOMPARE(path.first()->objectName(), u"tab_light"_s);
        const QRect light = path.first()->geometry();
        const QRect dark = gallery->findChild<QWidget*>(u"tab_dark"_s)->geometry();
        QCOMPARE(light.left() > dark.left(), arabic);
    }

    // A focused button wears the theme's focus ring, in both appearances.
    void focusRingPictures_data() { testing::addAppearanceRows(); }

    void focusRingPictures()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        Gallery g(dark, arabic);
        KitGalleryScreen* gallery = g.screen;
        PageStack& stack = g.stack;
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        auto* hub = g.find(u"galleryHelpHub"_s);
        gallery->scrollArea()->ensureWidgetVisible(hub, 0, 200);
        hub->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        const QImage image = stack.grab().toImage();
        QVERIFY(image.save(screenshotPath(u"focus_ring_gallery_"_s + variantName(dark, arabic))));
        // Just outside the button's top edge lies the ring, in the theme's focus colour.
        const QPoint edge = hub->mapTo(&stack, QPoint(hub->width() / 2, -1));
        const QColor drawn = image.pixelColor(edge * image.devicePixelRatio());
        QVERIFY2(std::abs(drawn.lightness() - KitPalette::theme().focusRing.lightness()) < 40,
                 qPrintable(drawn.name()));
    }

    // Pictures of the help pages and of a running page guide over the gallery.
    void helpAndGuidePictures_data() { variants_data(); }

    void helpAndGuidePictures()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        const QString variant = variantName(dark, arabic);
        Gallery g(dark, arabic);
        PageStack& stack = g.stack;
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        QTest::mouseClick(g.find(u"guideButton"_s), Qt::LeftButton);
        GuideOverlay* overlay = PageGuide::current();
        QVERIFY(overlay);
        overlay->next();
        QTRY_VERIFY(overlay->isStepShown());
        QTest::qWait(GuideOverlay::kScrollMs + 50);
        QVERIFY(overlay->targetRect());
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"page_guide_"_s + variant)));
        QVERIFY(testing::expectAccessible(overlay));
        overlay->close();
        QCoreApplication::processEvents();

        QTest::mouseClick(g.find(u"galleryHelpHub"_s), Qt::LeftButton);
        auto* hub = qobject_cast<HelpHubScreen*>(stack.top());
        QVERIFY(hub);
        stack.resize(480, 900);
        QTest::qWait(20);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"help_hub_"_s + variant)));

        QVERIFY(testing::expectAccessible(hub));

        QTest::mouseClick(hub->topicRow(u"meetings"_s), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(testing::expectAccessible(stack.top()));
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"help_topic_"_s + variant)));
        stack.pop();

        hub->openTour();
        auto* tour = qobject_cast<GuidedTourScreen*>(stack.top());
        QVERIFY(tour);
        stack.resize(480, 720);
        QTest::qWait(20);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"tour_first_"_s + variant)));
        QVERIFY(testing::expectAccessible(tour));
        for (int page = 1; page < tour->pageCount(); ++page)
            tour->next();
        QTest::qWait(400);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"tour_last_"_s + variant)));
    }

    void screenButtonsKeepTheirIconBesideTheirLabel_data()
    {
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("startAligned");

        // As the screens draw their own outlined buttons, and a picker row with its text at the start.
        const QString outline = u"QPushButton { background: white; color: #0000ff; border: 1px solid "
                                u"#00a000; border-radius: 18px;"
                                " padding: 0px 14px; }"_s;
        const QString row =
            u"QPushButton { background: white; color: #0000ff; border: none; text-align: left;"
            " padding: 0px 14px; }"_s;
        const QString roster =
            u"QPushButton { background: transparent; color: #0000ff; border: 1px solid #00a000; "
            "border-radius: 18px; padding: 8px 14px; font-weight: 600; }"_s;
        QTest::newRow("roster, right to left") << roster << true << false;
        QTest::newRow("outlined, left to right") << outline << false << false;
        QTest::newRow("outlined, right to left") << outline << true << false;
        QTest::newRow("row, left to right") << row << false << true;
        QTest::newRow("row, right to left") << row << true << true;
    }

    // A push button of a screen (not the kit's) with an icon and a label keeps the two together in
    // both directions: the label right after the icon in reading order, the icon on the start side.
    void screenButtonsKeepTheirIconBesideTheirLabel()
    {
        QFETCH(QString, styleSheet);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, startAligned);
        AppTheme::apply(AppTheme::light());
        QWidget host;
        host.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        host.setStyleSheet(u"background: white;"_s);
        auto* button =
            new QPushButton(AppIcon::icon(AppGlyph::group, QColor(Qt::red)), u"دعوة مشارك"_s, &host);
        button->setStyleSheet(styleSheet);
        button->setIconSize(QSize(18, 18));
        button->setGeometry(0, 0, 420, 56);
        host.resize(420, 56);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The window drawn as a whole, as screenshots are: the button then paints with the window's painter.
        const QImage image = host.grab(button->geometry()).toImage();
        image.save(
            testing::screenshotPath(u"screen_button_"_s + QString::fromLatin1(QTest::currentDataTag())));
        const qreal ratio = image.devicePixelRatio();
        int iconFirst = image.width(), iconLast = -1, labelFirst = image.width(), labelLast = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c(image.pixel(x, y));
                if (c.red() > 180 && c.blue() < 120 && c.green() < 120) {
                    iconFirst = std::min(iconFirst, x);
                    iconLast = std::max(iconLast, x);
                } else if (c.blue() > 180 && c.red() < 120 && c.green() < 120 && y > 8 &&
                           y < image.height() - 8) {
                    labelFirst = std::min(labelFirst, x);
                    labelLast = std::max(labelLast, x);
                }
            }
        }
        QVERIFY(iconLast >= 0);
        QVERIFY(labelLast >= 0);
        // Logical pixels between the icon and the label, and from the start edge to the icon.
        const int gap = int((rightToLeft ? iconFirst - labelLast : labelFirst - iconLast) / ratio);
        const int fromStart = int((rightToLeft ? image.width() - 1 - iconLast : iconFirst) / ratio);
        QVERIFY2(
            gap > 0 && gap <= 12,
            qPrintable(
                u"icon %1–%2, label %3–%4"_s.arg(iconFirst).arg(iconLast).arg(labelFirst).arg(labelLast)));
        if (startAligned)
            QVERIFY2(fromStart <= 24, qPrintable(QString::number(fromStart)));
        else
            QVERIFY2(fromStart > 60, qPrintable(QString::number(fromStart)));
    }

    void pdfViewerOnTheSamplePack()
    {
        Gallery g(false, false);
        QTest::mouseClick(g.find(u"galleryPdfViewer"_s), Qt::LeftButton);
        auto* viewer = qobject_cast<PdfViewerScreen*>(g.stack.top());
        QVERIFY(viewer);
        QCOMPARE(viewer->title(), u"Board pack — December"_s);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->controller()->isReady(), 20000);
        QCOMPARE(viewer->controller()->pageCount(), 12);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->pdfView()->viewer()->pageImage(1).isNull(), 20000);
        QVERIFY(g.stack.grab().toImage().save(screenshotPath(u"gallery_pdf_viewer"_s)));
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitGalleryTest)
#include "tst_kit_gallery.moc"
