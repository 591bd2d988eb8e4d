/*
 * Works the screen-share widgets as a user would, with clicks and keys on shown windows, and reads
 * back their state, geometry and pixels. The start sheet yields a scope and recipients, the source
 * picker follows a fake desktop that tests change while it is open, and the stage and full-screen
 * page are checked for layout and taps. The last test goes through the appearance rows, saves
 * pictures of the views and runs the accessibility check on them. init sets English before each
 * test because the expected texts are English.
 */
#include "core/l10n/l10n.h"
#include "core/platform/media_rooms.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "fake_desktop_sources.h"
#include "features/media/ui/presentation_stage.h"
#include "features/media/ui/screen_presenting_surface.h"
#include "features/media/ui/screen_share_sheets.h"
#include "started_task.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Encodes a picture of one colour in memory, so a single pixel tells which thumbnail a card shows.
// PNG loses nothing, so the colour comes back exactly, and the default size is the one the picker
// asks for.
QByteArray png(QColor colour, QSize size = {320, 180})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

DesktopSourceInfo source(const QString& id, const QString& name, DesktopSourceKind kind,
                         QByteArray thumbnail = {})
{
    return {id, name, kind, thumbnail};
}

// The second person has no name, so the sheet has to show the address in its place. The order
// matters as well, since one test ticks people in another order than this.
QList<ScreenShareCandidate> people()
{
    return {
        {u"omar@board.org"_s, u"Omar Said"_s}, {u"lena@board.org"_s, u""_s}, {u"sam@board.org"_s, u"Sam"_s}};
}

} // namespace

class ScreenShareViewsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { L10n::setLanguage(AppLanguage::english); }
    void sheetScopesAndTicks();
    void sheetWithNobodyToChoose();
    void sheetDismissedGivesNothing();
    void pickerListsAndFollowsTheDesktop();
    void pickerWhenListingFails();
    void pickerLeavesItselfOut();
    void stageStripFollowsTheWindowShape();
    void fullScreenTapTogglesTheExitButton();
    // The rows bring the dark and arabic columns that looks() fetches.
    void looks_data() { addAppearanceRows(); }
    void looks();
};

void ScreenShareViewsTest::sheetScopesAndTicks()
{
    ScreenShareStartSheet sheet(people());
    sheet.resize(480, 500);
    sheet.show();
    QVERIFY(sheet.everyoneRow()->isChecked());
    QVERIFY(sheet.shareButton()->isEnabled());
    // The checkboxes exist from the beginning and are only hidden while everyone is chosen, so
    // they can be found by name before they are shown.
    QVERIFY(!sheet.findChild<QCheckBox*>(u"candidate:omar@board.org"_s)->isVisible());

    QTest::mouseClick(sheet.selectedRow(), Qt::LeftButton);
    QVERIFY(sheet.selectedScope());
    // Selected with nobody ticked would share with no one, so the button stays off until the first
    // tick.
    QVERIFY(!sheet.shareButton()->isEnabled());
    auto* omar = sheet.findChild<QCheckBox*>(u"candidate:omar@board.org"_s);
    auto* lena = sheet.findChild<QCheckBox*>(u"candidate:lena@board.org"_s);
    QVERIFY(omar->isVisible());
    QCOMPARE(lena->text(), u"lena@board.org"_s);
    // Ticked against the order of people(): the choice below lists them in the order of ticking,
    // not in that of the list.
    lena->click();
    omar->click();
    QVERIFY(sheet.shareButton()->isEnabled());
    QCOMPARE(sheet.choice(), (ScreenShareChoice{u"selected"_s, {u"lena@board.org"_s, u"omar@board.org"_s}}));

    // Ticks survive the way back to everyone, and are sent with it.
    QTest::mouseClick(sheet.everyoneRow(), Qt::LeftButton);
    QTest::mouseClick(sheet.selectedRow(), Qt::LeftButton);
    QVERIFY(omar->isChecked() && lena->isChecked());
    // The line beneath a row's title answers a tap as the row does.
    KitText* everyoneLine = nullptr;
    for (KitText* text : sheet.findChildren<KitText*>()) {
        if (text->text() == u"All participants can see your screen."_s)
            everyoneLine = text;
    }
    QVERIFY(everyoneLine);
    // The click lands four pixels from the right end, so the full width of the line has to answer
    // and not just the part where its text begins.
    QTest::mouseClick(everyoneLine, Qt::LeftButton, {}, QPoint(everyoneLine->width() - 4, 4));
    QVERIFY(!sheet.selectedScope());
    QVERIFY(sheet.everyoneRow()->isChecked());
    QTest::mouseClick(sheet.selectedRow(), Qt::LeftButton);
    QVERIFY(sheet.selectedScope());
    QTest::mouseClick(sheet.everyoneRow(), Qt::LeftButton);
    std::optional<ScreenShareChoice> chosen;
    connect(&sheet, &ScreenShareStartSheet::chosen, this, [&](const ScreenShareChoice& c) { chosen = c; });
    QTest::mouseClick(sheet.shareButton(), Qt::LeftButton);
    QCOMPARE(chosen, (ScreenShareChoice{u"everyone"_s, {u"lena@board.org"_s, u"omar@board.org"_s}}));
}

void ScreenShareViewsTest::sheetWithNobodyToChoose()
{
    ScreenShareStartSheet sheet({});
    sheet.resize(480, 400);
    sheet.show();
    // The second scope can be chosen even with no candidates; it then shows the note, and sharing
    // stays off because there is nobody to tick.
    QTest::mouseClick(sheet.selectedRow(), Qt::LeftButton);
    auto* none = sheet.findChild<KitText*>(u"noCandidates"_s);
    QVERIFY(none && none->isVisible());
    QCOMPARE(none->text(), u"No other participants to choose yet."_s);
    QVERIFY(!sheet.shareButton()->isEnabled());
}

void ScreenShareViewsTest::sheetDismissedGivesNothing()
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    for (const bool viaCancel : {true, false}) {
        // The outer optional tells whether the sheet has returned and the inner one what it gave.
        // A dismissed sheet sets the outer and leaves the inner empty, which a single optional
        // could not tell apart from a sheet that is still open.
        std::optional<std::optional<ScreenShareChoice>> result;
        auto done =
            started([](QWidget* w, std::optional<std::optional<ScreenShareChoice>>* out) -> QCoro::Task<> {
                *out = co_await showScreenShareStartSheet(w, people());
            }(&window, &result));
        QTRY_VERIFY(window.findChild<ScreenShareStartSheet*>());
        auto* sheet = window.findChild<ScreenShareStartSheet*>();
        // At most four fifths of the window's height.
        QVERIFY(KitModalSheet::of(sheet)->panel()->height() <= 0.8 * window.height() + 1);
        // The first pass clicks Cancel. The second sends Escape to the modal sheet around the
        // content, and both must end the waiting call in the same way.
        if (viaCancel)
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(KitModalSheet::of(sheet), Qt::Key_Escape);
        QTRY_VERIFY(*done);
        QVERIFY(result.has_value());
        QVERIFY(!result->has_value());
    }
}

void ScreenShareViewsTest::pickerListsAndFollowsTheDesktop()
{
    auto desktop = std::make_shared<FakeDesktopSources>();
    desktop->sources = {
        source(u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen, png(Qt::red)),
        source(u"window:11"_s, u""_s, DesktopSourceKind::window),
        source(u"window:12"_s, u"Board pack.pdf"_s, DesktopSourceKind::window, png(Qt::blue))};
    ScreenSourcePicker picker(desktop);
    picker.show();
    QTRY_VERIFY(!picker.isLoading());
    QCOMPARE(desktop->askedThumbnail, QSize(320, 180));
    QCOMPARE(picker.shownIds(u"Screens"_s), QStringList{u"screen:0"_s});
    QCOMPARE(picker.shownIds(u"Windows"_s), (QStringList{u"window:11"_s, u"window:12"_s}));
    QCOMPARE(picker.cardFor(u"window:11"_s)->accessibleName(), u"Untitled"_s);
    QCOMPARE(picker.cardFor(u"screen:0"_s)->size().width(), 200);
    QVERIFY(picker.refreshTimer()->isActive());
    QCOMPARE(picker.refreshTimer()->interval(), 2000);
    // A 320 by 180 picture scaled to the card's width of 200 is about 112 pixels high, so (100,
    // 56) is roughly its middle if it sits at the top of the card.
    QImage grab = picker.cardFor(u"screen:0"_s)->grab().toImage();
    QCOMPARE(grab.pixelColor(100, 56), QColor(Qt::red));

    // A window closes, another opens, one is renamed and repainted: all at the next refresh.
    desktop->sources.removeAt(1);
    // With the untitled window removed, index 1 is now window:12, so the new name and picture both
    // go to that one.
    desktop->sources[1].name = u"Minutes.docx"_s;
    desktop->sources[1].thumbnail = png(Qt::green);
    desktop->sources.append(source(u"window:13"_s, u"Agenda"_s, DesktopSourceKind::window));
    // Keeps the pointer from before the refresh, because the card of a source that is still there
    // must be updated in place and not replaced by a new widget.
    QWidget* renamed = picker.cardFor(u"window:12"_s);
    // The refresh timer runs every 2000 ms, which fits within the five seconds that the QTRY
    // macros wait by default.
    QTRY_VERIFY(desktop->refreshes > 0);
    QTRY_COMPARE(picker.shownIds(u"Windows"_s), (QStringList{u"window:12"_s, u"window:13"_s}));
    QCOMPARE(picker.cardFor(u"window:12"_s), renamed);
    QCOMPARE(renamed->accessibleName(), u"Minutes.docx"_s);
    QCOMPARE(renamed->grab().toImage().pixelColor(100, 56), QColor(Qt::green));
    // A thumbnail that cannot be decoded leaves the previous picture.
    Q_EMIT desktop->thumbnailChanged(u"window:12"_s, "not a png"_ba);
    QCOMPARE(renamed->grab().toImage().pixelColor(100, 56), QColor(Qt::green));

    QTest::mouseClick(picker.cardFor(u"window:13"_s), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.chosenId(), u"window:13"_s);
    // Choosing a source ends the refreshes as well, so the desktop is not asked again after the
    // dialog is accepted.
    QVERIFY(!picker.refreshTimer()->isActive());
}

void ScreenShareViewsTest::pickerWhenListingFails()
{
    auto desktop = std::make_shared<FakeDesktopSources>();
    desktop->failListing = true;
    ScreenSourcePicker picker(desktop);
    picker.show();
    QTRY_VERIFY(!picker.isLoading());
    // A failed listing ends the loading and starts no refreshes. The picker still listens to the
    // desktop, as the source added below must replace the note with a section.
    QVERIFY(!picker.refreshTimer()->isActive());
    auto* none = picker.findChild<KitText*>(u"noSources"_s);
    QVERIFY(none && none->isVisible());
    QCOMPARE(none->text(), u"No screens or windows to share."_s);
    // Only screens: no "Windows" section.
    Q_EMIT desktop->sourceAdded(source(u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen));
    // No event loop runs between the signal and this check, so the note must already be gone from
    // the picker's children; hiding it or only calling deleteLater would not do.
    QVERIFY(!picker.findChild<KitText*>(u"noSources"_s));
    QVERIFY(picker.findChild<KitText*>(u"section:Screens"_s));
    QVERIFY(!picker.findChild<KitText*>(u"section:Windows"_s));
    QTest::mouseClick(picker.findChild<QPushButton*>(u"pickerCancel"_s), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QVERIFY(!picker.chosenId());
}

// The picker's own window ("Choose what to share") shows on the desktop once it opens; it is no source
// to share and is left out when a refresh finds it.
void ScreenShareViewsTest::pickerLeavesItselfOut()
{
    auto desktop = std::make_shared<FakeDesktopSources>();
    desktop->sources = {source(u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen),
                        source(u"window:12"_s, u"Board pack.pdf"_s, DesktopSourceKind::window)};
    ScreenSourcePicker picker(desktop);
    picker.show();
    QTRY_VERIFY(!picker.isLoading());
    // internalWinId gives 0 until the native window exists and, unlike winId, does not create it.
    // A 0 would make the id built below match no window.
    QVERIFY(picker.internalWinId() != 0);
    const QString own = u"window:"_s + QString::number(picker.internalWinId());
    desktop->sources.append(source(own, u"Choose what to share"_s, DesktopSourceKind::window));
    desktop->sources.append(source(u"window:13"_s, u"Agenda"_s, DesktopSourceKind::window));
    // window:13 was added after the picker's own window, so once it shows, a refresh has read the
    // entire list. The missing entry was then left out and is not merely late.
    QTRY_COMPARE(picker.shownIds(u"Windows"_s), (QStringList{u"window:12"_s, u"window:13"_s}));
    QVERIFY(!picker.cardFor(own));
}

void ScreenShareViewsTest::stageStripFollowsTheWindowShape()
{
    const auto tile = [](const std::shared_ptr<RoomParticipant>&, QWidget* parent) -> QWidget* {
        auto* label = new QLabel(u"tile"_s, parent);
        return label;
    };
    QList<std::shared_ptr<RoomParticipant>> two{std::make_shared<RoomParticipant>(),
                                                std::make_shared<RoomParticipant>()};
    // With no participants there is no strip at all, and an empty title falls back to the word
    // Presentation in the bar.
    PresentationStage empty(nullptr, {}, tile, u""_s);
    empty.resize(800, 500);
    empty.show();
    QVERIFY(!empty.strip());
    QCOMPARE(empty.surface()->barText(), u"Presentation is presenting"_s);
    QCOMPARE(empty.fullScreenButton()->toolTip(), u"Full screen"_s);
    // The surface leaves a margin of 6 pixels on each side: 800 - 2 × 6 is 788 and 500 - 2 × 6 is
    // 488.
    QCOMPARE(empty.surface()->geometry(), QRect(6, 6, 788, 488));

    PresentationStage stage(nullptr, two, tile, u"Quarterly review"_s);
    stage.resize(800, 500);
    stage.show();
    QTRY_COMPARE(stage.tiles().first()->size(), QSize(86, 60));
    // QRect::bottom() is top + height - 1, so a strip that ends 8 pixels above the edge of a stage
    // 500 high has its bottom at 491.
    QCOMPARE(stage.strip()->geometry().bottom(), 500 - 8 - 1);
    // The same stage is made taller than wide and has to give its existing tiles the larger size,
    // without being built again.
    stage.resize(400, 700);
    QTRY_COMPARE(stage.tiles().first()->size(), QSize(110, 78));
    QCOMPARE(stage.strip()->height(), 78);
}

void ScreenShareViewsTest::fullScreenTapTogglesTheExitButton()
{
    FullscreenPresentation page(nullptr, u""_s);
    page.resize(800, 500);
    page.show();
    QVERIFY(page.exitButton()->isVisible());
    QCOMPARE(page.exitButton()->toolTip(), u"Exit full screen"_s);
    // The first tap goes to the page and hides the button, the second goes to the surface inside
    // it and brings it back, so both widgets must pass taps to the same toggle.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!page.exitButton()->isVisible());
    QTest::mouseClick(page.surface(), Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(page.exitButton()->isVisible());
    QTest::mouseClick(page.exitButton(), Qt::LeftButton);
    QCOMPARE(page.result(), int(QDialog::Accepted));
}

void ScreenShareViewsTest::looks()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Theme and language are set for the whole program and before the views are built, so each
    // view is created with them. The layout direction is given to each view separately below.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const Qt::LayoutDirection direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
    const QString look = appearanceName(dark, arabic);

    for (const bool selected : {false, true}) {
        ScreenShareStartSheet sheet(people());
        sheet.setLayoutDirection(direction);
        sheet.resize(480, 460);
        sheet.show();
        if (selected) {
            QTest::mouseClick(sheet.selectedRow(), Qt::LeftButton);
            sheet.findChild<QCheckBox*>(u"candidate:omar@board.org"_s)->click();
        }
        // The file name carries the scope and the look, so no row overwrites the picture of
        // another.
        QVERIFY(sheet.grab().save(
            screenshotPath(u"screen_share_sheet_"_s + (selected ? u"selected_"_s : u"everyone_"_s) + look)));
        QVERIFY(expectAccessible(&sheet));
    }

    auto desktop = std::make_shared<FakeDesktopSources>();
    desktop->sources = {
        source(u"screen:0"_s, u"Screen 1"_s, DesktopSourceKind::screen, png(QColor(0x2E, 0x7D, 0x32))),
        source(u"window:11"_s, u""_s, DesktopSourceKind::window),
        source(u"window:12"_s, u"Board pack — Q3 financial statements.pdf"_s, DesktopSourceKind::window,
               png(QColor(0x15, 0x65, 0xC0)))};
    ScreenSourcePicker picker(desktop);
    picker.setLayoutDirection(direction);
    picker.show();
    QTRY_VERIFY(!picker.isLoading());
    QVERIFY(picker.grab().save(screenshotPath(u"screen_source_picker_"_s + look)));
    QVERIFY(expectAccessible(&picker));
    picker.reject();

    PresentationStage stage(
        nullptr, {std::make_shared<RoomParticipant>()},
        [](const std::shared_ptr<RoomParticipant>&, QWidget* parent) -> QWidget* {
            auto* label = new QLabel(u"A"_s, parent);
            label->setStyleSheet(u"background: #3C4A5C; color: white;"_s);
            label->setAlignment(Qt::AlignCenter);
            return label;
        },
        u"Presentation"_s);
    stage.setLayoutDirection(direction);
    stage.resize(800, 480);
    stage.show();
    QVERIFY(stage.grab().save(screenshotPath(u"presentation_stage_landscape_"_s + look)));
    stage.resize(420, 700);
    // The same stage is grabbed again in the tall shape, so one row covers both strip layouts.
    QVERIFY(stage.grab().save(screenshotPath(u"presentation_stage_portrait_"_s + look)));
    QVERIFY(expectAccessible(&stage));

    FullscreenPresentation page(nullptr, u""_s);
    page.setLayoutDirection(direction);
    page.resize(800, 500);
    page.show();
    QVERIFY(page.grab().save(screenshotPath(u"fullscreen_presentation_"_s + look)));
    QVERIFY(expectAccessible(&page));
    page.reject();

    // init resets only the language, so without this a dark row would leave its theme to whatever
    // runs next.
    AppTheme::apply(AppTheme::light());
    L10n::setLanguage(AppLanguage::english);
}

QTEST_MAIN(ScreenShareViewsTest)
#include "tst_screen_share_views.moc"
