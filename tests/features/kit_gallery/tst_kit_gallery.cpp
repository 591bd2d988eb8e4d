#include "core/guide/guide_overlay.h"
#include "core/guide/page_guide.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/page_stack.h"
#include "features/help/ui/guided_tour_screen.h"
#include "features/help/ui/help_hub_screen.h"
#include "features/kit_gallery/ui/kit_gallery_screen.h"

#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kWidth = 900;
constexpr int kWindowHeight = 820;

QString screenshotPath(const QString& name)
{
    QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(u"quorvel-screenshots"_s);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + u".png"_s);
}

QString variantName(bool dark, bool arabic)
{
    return QString(dark ? u"dark"_s : u"light"_s) + (arabic ? u"_ar"_s : u"_en"_s);
}

// The brightness of the page background in a picture.
int backgroundLightness(const QImage& image)
{
    return QColor(image.pixel(image.width() - 3, image.height() - 3)).lightness();
}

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

    void variants_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("light english") << false << false;
        QTest::newRow("dark english") << true << false;
        QTest::newRow("light arabic") << false << true;
        QTest::newRow("dark arabic") << true << true;
    }

    // Writes the whole gallery as a picture in each appearance and language.
    void variants()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        auto* gallery = new KitGalleryScreen;
        PageStack stack(gallery);
        gallery->setVariant(dark, arabic);
        stack.resize(kWidth, kWindowHeight);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(AppTheme::isDark(), dark);
        QCOMPARE(gallery->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto* tabs = gallery->findChild<AppSegmentedTabs*>(u"galleryTabs"_s);
        QCOMPARE(tabs->segment(u"past"_s)->text(), arabic ? u"السابقة"_s : u"Past"_s);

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

    // The gallery's own switches change the appearance and the language.
    void switchesChangeTheVariant()
    {
        auto* gallery = new KitGalleryScreen;
        PageStack stack(gallery);
        gallery->setVariant(false, false);
        stack.resize(kWidth, kWindowHeight);
        stack.show();
        QAbstractButton* dark = gallery->findChild<QAbstractButton*>(u"tab_dark"_s);
        QTest::mouseClick(dark, Qt::LeftButton);
        QTRY_VERIFY(gallery->isDark());
        QVERIFY(AppTheme::isDark());
        QAbstractButton* arabic = gallery->findChild<QAbstractButton*>(u"tab_ar"_s);
        QTest::mouseClick(arabic, Qt::LeftButton);
        QTRY_VERIFY(gallery->isArabic());
        QVERIFY(L10n::arabic());
        QTRY_COMPARE(gallery->layoutDirection(), Qt::RightToLeft);
    }

    // Pictures of the help pages and of a running page guide over the gallery.
    void helpAndGuidePictures_data() { variants_data(); }

    void helpAndGuidePictures()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        const QString variant = variantName(dark, arabic);
        auto* gallery = new KitGalleryScreen;
        PageStack stack(gallery);
        gallery->setVariant(dark, arabic);
        stack.resize(kWidth, kWindowHeight);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        QTest::mouseClick(gallery->findChild<QAbstractButton*>(u"guideButton"_s), Qt::LeftButton);
        GuideOverlay* overlay = PageGuide::current();
        QVERIFY(overlay);
        overlay->next();
        QTRY_VERIFY(overlay->isStepShown());
        QTest::qWait(GuideOverlay::kScrollMs + 50);
        QVERIFY(overlay->targetRect());
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"page_guide_"_s + variant)));
        overlay->close();
        QCoreApplication::processEvents();

        QTest::mouseClick(gallery->findChild<QAbstractButton*>(u"galleryHelpHub"_s), Qt::LeftButton);
        auto* hub = qobject_cast<HelpHubScreen*>(stack.top());
        QVERIFY(hub);
        stack.resize(480, 900);
        QTest::qWait(20);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"help_hub_"_s + variant)));

        QTest::mouseClick(hub->topicRow(u"meetings"_s), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"help_topic_"_s + variant)));
        stack.pop();

        hub->openTour();
        auto* tour = qobject_cast<GuidedTourScreen*>(stack.top());
        QVERIFY(tour);
        stack.resize(480, 720);
        QTest::qWait(20);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"tour_first_"_s + variant)));
        for (int page = 1; page < tour->pageCount(); ++page)
            tour->next();
        QTest::qWait(400);
        QVERIFY(stack.grab().toImage().save(screenshotPath(u"tour_last_"_s + variant)));
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitGalleryTest)
#include "tst_kit_gallery.moc"
