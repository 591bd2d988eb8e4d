/*
 * Renders a sample form page in a light English and a dark Arabic setup, saves each picture as a
 * PNG, and compares single pixels, sizes and positions with the theme that was applied. Language
 * and theme are set before SamplePage is built, because its constructor looks up its texts once
 * and ends by showing the window. The test then waits for exposure and takes one grab. All painted
 * colours are read from that image, at points mapped from the widgets' own geometry.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/content_width_limiter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Returns the widget it was given, so creating and tagging fit in one expression. Callers set the
// role before the page is shown, so the property is already there when the style first polishes
// the widget. The role text must be Latin-1.
QWidget* withRole(QWidget* w, const char* role)
{
    w->setProperty(AppThemeData::kRole, QString::fromLatin1(role));
    // Asks Qt to draw the style's background for the widget, so that a bare QWidget can show the
    // fill that the pixel checks read.
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

// A page as the screens build it: top bar, a card with a form inside the page-width limiter, and the
// bottom navigation bar. Every text goes through the lookup.
struct SamplePage {
    // Held by value, so it lives as long as the struct. The layouts make the other widgets its
    // children, and it deletes them; the raw pointers below must not be used after that.
    QWidget page;
    QWidget* topBar = nullptr;
    QLabel* title = nullptr;
    QWidget* card = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* filled = nullptr;
    QWidget* navigation = nullptr;

    SamplePage()
    {
        withRole(&page, "page");
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        topBar = withRole(new QWidget, "topBar");
        auto* bar = new QHBoxLayout(topBar);
        bar->setContentsMargins(16, 0, 16, 0);
        title = new QLabel(L10n::t(u"Meetings"_s));
        withRole(title, "topBarTitle");
        bar->addWidget(title);
        bar->addStretch();
        column->addWidget(topBar);

        auto* content = new QWidget;
        auto* body = new QVBoxLayout(content);
        body->setContentsMargins(16, 16, 16, 16);
        body->setSpacing(12);
        card = withRole(new QWidget, "card");
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(16, 16, 16, 16);
        cardColumn->setSpacing(12);
        auto* heading = new QLabel(L10n::t(u"Welcome to Quorvel"_s));
        QFont headingFont = heading->font();
        headingFont.setPixelSize(18);
        headingFont.setWeight(QFont::DemiBold);
        heading->setFont(headingFont);
        cardColumn->addWidget(heading);
        cardColumn->addWidget(new QLabel(L10n::f(u"Quorum {0} ({1})"_s, {u"5/7"_s, L10n::t(u"Voting"_s)})));
        field = new QLineEdit;
        field->setPlaceholderText(L10n::t(u"Add a note (optional)"_s));
        cardColumn->addWidget(field);
        filled = new QPushButton(L10n::t(u"Shared"_s));
        cardColumn->addWidget(filled);
        auto* text = new QPushButton(L10n::t(u"No matches"_s));
        withRole(text, "textButton");
        // The leading alignment keeps this button at its own width and at the start edge, on the
        // right in Arabic. Without it the button would fill the column as the filled one does.
        cardColumn->addWidget(text, 0, Qt::AlignLeading);
        body->addWidget(card);
        // The stretch and the bottom margin of 16 leave bare page above the navigation bar, and
        // pageSpot is read there.
        body->addStretch();
        // The stretch factor of 1 gives this part all the spare height, which pushes the
        // navigation bar to the bottom of the page.
        column->addWidget(new ContentWidthLimiter(content, ContentWidthLimiter::kFormMaxWidth), 1);

        navigation = withRole(new QWidget, "navigationBar");
        auto* items = new QHBoxLayout(navigation);
        items->setContentsMargins(8, 8, 8, 8);
        auto* group = new QButtonGroup(navigation);
        for (const QString& label : {u"Meetings"_s, u"Voting"_s, u"Shared"_s}) {
            auto* item = new QToolButton;
            item->setText(L10n::t(label));
            item->setCheckable(true);
            item->setToolButtonStyle(Qt::ToolButtonTextOnly);
            group->addButton(item);
            items->addWidget(item, 1);
        }
        // A button group is exclusive by default, so this leaves the first item as the one
        // checked.
        group->buttons().first()->setChecked(true);
        column->addWidget(navigation);

        // Lets the page hold the focus itself, so the line edit can show its unfocused border,
        // which is the one compared with inputBorder.
        page.setFocusPolicy(Qt::StrongFocus);
        page.resize(720, 560);
        page.show();
    }
};

// The point is in image pixels. Widget coordinates match them when the grab has a device pixel
// ratio of 1.
QColor pixelAt(const QImage& image, QPoint p)
{
    return image.pixelColor(p);
}

} // namespace

class ThemeScreenshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row, also after a failed one. The theme is not put back, as each row applies
    // its own.
    void cleanup() { L10n::setLanguage(AppLanguage::english); }

    void samplePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("light, English") << false << AppLanguage::english << u"theme_sample_light_en.png"_s;
        QTest::newRow("dark, Arabic") << true << AppLanguage::arabic << u"theme_sample_dark_ar.png"_s;
    }
    void samplePage()
    {
        QFETCH(bool, dark);
        QFETCH(AppLanguage, language);
        QFETCH(QString, file);
        const AppThemeData& theme = dark ? AppTheme::dark() : AppTheme::light();
        L10n::setLanguage(language);
        AppTheme::apply(theme);

        SamplePage sample;
        QVERIFY(QTest::qWaitForWindowExposed(&sample.page));
        sample.page.setFocus();
        const QImage shot = sample.page.grab().toImage();
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", QDir::tempPath());
        QDir().mkpath(folder);
        // Saved before the comparisons, so a row that fails on a colour still leaves its picture
        // to look at. The two rows use different file names and do not overwrite each other.
        QVERIFY(shot.save(folder + u'/' + file));

        const bool rtl = language == AppLanguage::arabic;
        QCOMPARE(sample.page.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(QApplication::palette().color(QPalette::Window), theme.pageBackground);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), theme.scheme.primary);

        // The title sits at the start edge: left in English, right in Arabic.
        const QRect titleRect(sample.title->mapTo(&sample.page, QPoint()), sample.title->size());
        // With a page 720 wide the middle is 360: the centre of the title must lie beyond it in
        // Arabic and not beyond it in English.
        QCOMPARE(titleRect.center().x() > sample.page.width() / 2, rtl);
        QCOMPARE(sample.title->text(), rtl ? u"الاجتماعات"_s : u"Meetings"_s);

        // Painted colours: page, top bar, card fill and border, filled button, input fill, navigation.
        const QPoint pageSpot(sample.page.width() / 2, sample.navigation->y() - 4);
        // name() gives the colour as #rrggbb, so these comparisons leave alpha out.
        QCOMPARE(pixelAt(shot, pageSpot).name(), theme.pageBackground.name());
        QCOMPARE(pixelAt(shot, QPoint(sample.page.width() / 2, 3)).name(), theme.topBarBackground.name());
        const QPoint cardOrigin = sample.card->mapTo(&sample.page, QPoint());
        // Four pixels down is past the border row but still within the card's top margin of 16, so
        // no child covers the point. Row 0, read next, is the border itself.
        QCOMPARE(pixelAt(shot, cardOrigin + QPoint(sample.card->width() / 2, 4)).name(),
                 theme.cardBackground.name());
        QCOMPARE(pixelAt(shot, cardOrigin + QPoint(sample.card->width() / 2, 0)).name(),
                 theme.cardBorder.name());
        const QPoint buttonOrigin = sample.filled->mapTo(&sample.page, QPoint());
        // Near the left end at half height, where the centred label does not reach.
        QCOMPARE(pixelAt(shot, buttonOrigin + QPoint(12, sample.filled->height() / 2)).name(),
                 theme.filledButtonBackground.name());
        QVERIFY(sample.filled->height() >= 48);
        const QPoint fieldOrigin = sample.field->mapTo(&sample.page, QPoint());
        // The placeholder begins at the start edge, so the fill is read 6 pixels from the opposite
        // one: the left in Arabic, the right in English.
        const QPoint fieldInside =
            fieldOrigin + QPoint(rtl ? 6 : sample.field->width() - 6, sample.field->height() / 2);
        QCOMPARE(pixelAt(shot, fieldInside).name(), theme.inputFill.name());
        QCOMPARE(pixelAt(shot, fieldOrigin + QPoint(sample.field->width() / 2, 0)).name(),
                 theme.inputBorder.name());
        const QPoint navOrigin = sample.navigation->mapTo(&sample.page, QPoint());
        // Inside the navigation layout's margin of 8, so no item covers the point.
        QCOMPARE(pixelAt(shot, navOrigin + QPoint(2, 2)).name(), theme.navigationBarBackground.name());
        // The form is narrower than the page and starts at the start edge.
        QVERIFY(sample.card->width() < sample.page.width() - 32);
        QCOMPARE(cardOrigin.x() + sample.card->width() / 2 > sample.page.width() / 2, rtl);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::ThemeScreenshotTest)
#include "tst_theme_screenshot.moc"
