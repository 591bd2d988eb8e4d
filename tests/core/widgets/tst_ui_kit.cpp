/*
 * Checks the shared widget kit by building single widgets, sending them clicks and keys, and
 * reading back state, geometry or drawn pixels. Callbacks append to local lists or counters, which
 * shows what a widget reports and how often. Layout tests compare exact pixel positions in both
 * layout directions, and colour tests measure contrast against the palette's threshold in both
 * appearances. Layout direction and dark mode are application-wide, so they are set before the
 * widgets that depend on them are built and are put back around each test.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/access_denied_view.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_choice_chip.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/app_tab_segment.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/page_stack.h"
#include "support/text_contrast.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Lets an optional string be a test data column, as the access denied rows need. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Each entry is a value and its label. The mirroring test relies on the order: "current" is the
// first segment and "calendar" the last.
QList<AppTab> meetingTabs()
{
    return {{u"current"_s, u"Current"_s}, {u"past"_s, u"Past"_s}, {u"calendar"_s, u"Calendar"_s}};
}

bool isSelected(const QAbstractButton* segment)
{
    return segment->isChecked();
}

} // namespace

class UiKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Direction is reset before each test and dark mode after it, so a test may change either
    // without restoring it, even when it fails halfway.
    void init() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    void cleanup() { AppTheme::setDark(false); }

    void tabsReportEveryTapAlsoOnTheSelectedSegment()
    {
        QStringList changes;
        AppSegmentedTabs tabs(meetingTabs(), u"past"_s, [&](const QString& value) { changes << value; });
        tabs.resize(400, 60);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(isSelected(tabs.segment(u"past"_s)));
        QVERIFY(!isSelected(tabs.segment(u"current"_s)));

        // The first click lands on the segment that is already selected and must still be
        // reported, so the list holds two entries.
        QTest::mouseClick(tabs.segment(u"past"_s), Qt::LeftButton);
        QTest::mouseClick(tabs.segment(u"calendar"_s), Qt::LeftButton);
        QCOMPARE(changes, (QStringList{u"past"_s, u"calendar"_s}));
        // The caller keeps the selection: a tap alone does not move it.
        QVERIFY(isSelected(tabs.segment(u"past"_s)));
        tabs.setSelected(u"calendar"_s);
        QVERIFY(isSelected(tabs.segment(u"calendar"_s)));
        QVERIFY(!isSelected(tabs.segment(u"past"_s)));
    }

    void tabsWithUnknownSelectionSelectNothing()
    {
        // No tab has the value "archived". The widget must not fall back to the first tab, so all
        // three segments stay unchecked.
        AppSegmentedTabs tabs(meetingTabs(), u"archived"_s, {});
        for (const AppTab& tab : meetingTabs())
            QVERIFY(!isSelected(tabs.segment(tab.value)));
    }

    void tabsShareTheWidthAndMirrorRightToLeft()
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        AppSegmentedTabs tabs(meetingTabs(), u"current"_s, {});
        // 424 less two insets of 12 and two gaps of 8 leaves 384, which divides evenly into three
        // segments of 128. A width that left a remainder could make the equal-width check fail.
        tabs.resize(424, 60);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QRect first = tabs.segment(u"current"_s)->geometry();
        const QRect last = tabs.segment(u"calendar"_s)->geometry();
        QVERIFY(first.left() > last.left());
        QCOMPARE(first.width(), last.width());
        // Insets 12 at both ends, gaps of 8 between segments.
        QCOMPARE(first.right(), tabs.width() - 12 - 1);
        // QRect::right() is the last pixel inside, hence the extra 1. Here the first segment spans
        // 284 to 411 and the next ends at 275, and 275 + 8 + 1 = 284.
        QCOMPARE(tabs.segment(u"past"_s)->geometry().right() + 8 + 1, first.left());
    }

    void activeChipShowsTheMappedValueAndItsMenu()
    {
        QStringList chosen;
        // Maps stored values to shown labels. The lookup falls back to the value itself, so a
        // value without an entry would appear as it is.
        const QHash<QString, QString> labels{{u"InProgress"_s, u"In progress"_s},
                                             {u"Approved"_s, u"Approved ✓"_s}};
        AppFilterChip chip(
            AppIcon::flag, u"All statuses"_s, u"Approved"_s, {u"InProgress"_s, u"Approved"_s},
            [&](const QString& value) { chosen << value; },
            [&](const QString& value) { return labels.value(value, value); });
        chip.show();
        QVERIFY(chip.isActive());
        QCOMPARE(chip.shownText(), u"Approved ✓"_s);

        QTest::mouseClick(&chip, Qt::LeftButton);
        QMenu* menu = chip.menu();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // The entry that clears the filter, a separator, and one entry for each of the two
        // options. The actions carry the raw value as data, while their text is the mapped label.
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), u"All statuses"_s);
        QCOMPARE(actions[0]->data().toString(), QString());
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), u"In progress"_s);
        QCOMPARE(actions[3]->text(), u"Approved ✓"_s);
        QCOMPARE(actions[3]->data().toString(), u"Approved"_s);

        // The clearing entry hands the callback an empty string, the same value that marks a chip
        // as inactive.
        actions[0]->trigger();
        QCOMPARE(chosen, QStringList{QString()});
        // Triggering an action from code does not close its popup as a click would, so the menu is
        // closed by hand.
        menu->close();
    }

    void closingTheMenuWithoutAChoiceCallsNothing()
    {
        int calls = 0;
        AppFilterChip chip(AppIcon::flag, u"All priorities"_s, QString(), {u"High"_s},
                           [&](const QString&) { ++calls; });
        chip.show();
        QVERIFY(!chip.isActive());
        QCOMPARE(chip.shownText(), u"All priorities"_s);
        QMenu* menu = chip.openMenu();
        QVERIFY(menu->isVisible());
        menu->close();
        // Lets anything queued by the closing run first; otherwise a late callback would go
        // unnoticed by the count.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void chipWithValueOutsideItsOptionsStillLabelsIt()
    {
        // The label function is applied to the current value without requiring it to be among the
        // options, so a filter value that is no longer offered still has a readable label.
        AppFilterChip chip(AppIcon::flag, u"All"_s, u"Archived"_s, {u"Open"_s}, {},
                           [](const QString& value) { return value.toUpper(); });
        QCOMPARE(chip.shownText(), u"ARCHIVED"_s);
    }

    void emptyFilterBarTakesNoSpace()
    {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* bar = new AppFilterBar({});
        layout->addWidget(bar);
        page.show();
        // A child is normally shown along with its parent, so the bar has to keep itself hidden
        // when it has no chips.
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->height(), 0);
    }

    void filterBarHoldsChipsInOrderFromTheStart_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void filterBarHoldsChipsInOrderFromTheStart()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        auto* first = new AppFilterChip(AppIcon::flag, u"All priorities"_s, {}, {}, {});
        auto* second = new AppFilterChip(AppIcon::business, u"All workspaces"_s, {}, {}, {});
        AppFilterBar bar({first, second});
        bar.resize(600, 100);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The bar was resized to a height of 100 above and must still hold its own fixed height.
        QCOMPARE(bar.height(), AppFilterBar::kDefaultHeight);
        const QRect a = first->geometry();
        const QRect b = second->geometry();
        if (direction == Qt::LeftToRight) {
            QCOMPARE(a.left(), 12);
            // The chip's right() is its last pixel, so + 1 gives the first free column and 8 is
            // the gap. A first chip 100 wide spans 12 to 111, and the second starts at 120.
            QCOMPARE(b.left(), a.right() + 1 + 8);
        } else {
            // Mirrored, the first chip hangs from the right edge: in a viewport 600 wide its last
            // pixel is 587. The second chip then lies to its left with the same gap.
            QCOMPARE(a.right(), bar.viewport()->width() - 12 - 1);
            QCOMPARE(b.right() + 1 + 8, a.left());
        }
        // Centred vertically in the strip.
        QVERIFY(std::abs(a.center().y() - bar.viewport()->height() / 2) <= 1);
    }

    void searchFieldReportsEveryEdit()
    {
        QStringList edits;
        AppSearchField field(u"Search meetings"_s, [&](const QString& text) { edits << text; });
        field.show();
        QCOMPARE(field.field()->placeholderText(), u"Search meetings"_s);
        QTest::keyClicks(field.field(), u"Bo"_s);
        // The callback receives the whole text after each key, not just the typed letter.
        QCOMPARE(edits, (QStringList{u"B"_s, u"Bo"_s}));
        QTest::keyClick(field.field(), Qt::Key_Backspace);
        QCOMPARE(edits.last(), u"B"_s);
    }

    void enterSubmitsOnlyWithASubmitCallback_data()
    {
        QTest::addColumn<bool>("submits");
        QTest::newRow("with onSubmitted: search key, Enter submits") << true;
        QTest::newRow("without: done key, Enter does nothing") << false;
    }

    void enterSubmitsOnlyWithASubmitCallback()
    {
        QFETCH(bool, submits);
        QStringList submitted;
        int edits = 0;
        // Stays an empty function in the second row, which is how the field is told that Enter has
        // nothing to submit.
        std::function<void(const QString&)> onSubmitted;
        if (submits)
            onSubmitted = [&](const QString& text) { submitted << text; };
        AppSearchField field(
            u"Search"_s, [&](const QString&) { ++edits; }, onSubmitted);
        field.show();
        QTest::keyClicks(field.field(), u"audit"_s);
        QTest::keyClick(field.field(), Qt::Key_Return);
        // One edit for each letter of "audit". Return must not count as an edit in either row.
        QCOMPARE(edits, 5);
        QCOMPARE(submitted, submits ? QStringList{u"audit"_s} : QStringList());
        // On-screen keyboards read this hint to choose the face of their Enter key, so it has to
        // agree with whether Enter submits.
        QCOMPARE(field.field()->inputMethodQuery(Qt::ImEnterKeyType).toInt(),
                 int(submits ? Qt::EnterKeySearch : Qt::EnterKeyDone));
        QCOMPARE(field.text(), u"audit"_s);
    }

    void cardTitleCutsAfterItsLines()
    {
        const QString longTitle =
            u"Board of Directors — third quarterly meeting of the year with the audit, risk, "
            "nominations and remuneration committee reports and the annual budget review"_s;
        AppCardTitle title(longTitle, AppCardTitle::kListCardLines);
        // The title gets exactly the height it asks for at this width, so any cut comes from its
        // line limit and not from a widget that is too low.
        title.resize(220, title.heightForWidth(220));
        QCOMPARE(title.lineCount(220), 2);
        QVERIFY(title.isElided());
        // The card is as tall as the two lines it shows (taller than one, shorter than three): the lines
        // cut away take no room.
        QVERIFY(title.heightForWidth(220) > AppCardTitle(longTitle, 1).heightForWidth(220));
        QVERIFY(title.heightForWidth(220) < AppCardTitle(longTitle, 3).heightForWidth(220));

        AppCardTitle detail(longTitle, AppCardTitle::kDetailPageLines);
        detail.resize(220, detail.heightForWidth(220));
        // Proves that the same text needs more than two lines at this width, so the list card
        // above really did cut something.
        QVERIFY(detail.lineCount(220) > 2);
        QVERIFY(detail.heightForWidth(220) > title.heightForWidth(220));

        AppCardTitle shortTitle(u"Audit"_s);
        shortTitle.resize(220, shortTitle.heightForWidth(220));
        QCOMPARE(shortTitle.lineCount(220), 1);
        QVERIFY(!shortTitle.isElided());
    }

    void cardTapsOnlyWithACallback()
    {
        int taps = 0;
        AppListCard card(new QLabel(u"Audit"_s), [&] { ++taps; });
        card.resize(300, 100);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.isTappable());
        // The margin below is outside the card.
        QCOMPARE(card.cardRect().bottom(), card.height() - 12 - 1);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 1);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, card.height() - 4));
        QCOMPARE(taps, 1);

        // Without a callback the card must also stay out of the keyboard focus order, and a click
        // on it must pass without calling an empty function.
        AppListCard inert(new QLabel(u"Audit"_s));
        inert.show();
        QVERIFY(!inert.isTappable());
        QCOMPARE(inert.focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(&inert, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void infoRowColoursFollowTheAppearanceWhenDrawn()
    {
        AppInfoRow muted(AppIcon::calendar, u"Thursday"_s);
        AppInfoRow red(AppIcon::warning, u"Overdue"_s, QColor::fromRgba(KitPalette::kRed), true);
        QCOMPARE(muted.label()->color(), KitPalette::mutedText());
        // The rows already exist when the appearance changes. Their colours must be worked out
        // when asked for, because a colour stored at construction would still be the light one.
        AppTheme::setDark(true);
        QCOMPARE(muted.label()->color(), KitPalette::dark().muted);
        QCOMPARE(muted.iconView()->color(), KitPalette::dark().muted);
        // A deep tone is lightened on the dark page until it reads.
        QVERIFY(KitPalette::contrast(red.label()->color(), AppTheme::dark().cardBackground) >=
                KitPalette::kTextContrast);
        // Only the lightness may move, so red stays recognisably red. Two degrees of hue are
        // allowed for rounding.
        QVERIFY(std::abs(red.label()->color().hslHue() - QColor::fromRgba(KitPalette::kRed).hslHue()) <= 2);
        QCOMPARE(red.label()->textFont().weight(), QFont::Bold);
        QCOMPARE(muted.label()->textFont().weight(), QFont::Normal);
    }

    // Every text the kit draws reads at 4.5:1 or better on the page and on a card, in both appearances,
    // measured on the drawn pixels.
    void kitTextsReadOnTheirBackgrounds_data()
    {
        // Gives 48 rows: for each of the two appearances, seven tones on two coloured elements and
        // ten elements that choose their own colours.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QColor>("tone");
        const QList<std::pair<const char*, QColor>> tones{
            {"primary", KitPalette::light().primary},
            {"muted light", KitPalette::light().muted},
            {"muted dark", KitPalette::dark().muted},
            {"green", QColor::fromRgba(KitPalette::kGreen)},
            {"amber", QColor::fromRgba(KitPalette::kAmber)},
            {"purple", QColor::fromRgba(KitPalette::kPurple)},
            {"red", QColor::fromRgba(KitPalette::kRed)},
        };
        for (const bool dark : {false, true}) {
            const QByteArray look = dark ? "dark " : "light ";
            for (const auto& [name, tone] : tones) {
                QTest::newRow(look + "pill " + name) << dark << u"pill"_s << tone;
                QTest::newRow(look + "info row " + name) << dark << u"infoRow"_s << tone;
            }
            // These rows pass an invalid colour, since the branches that build these elements
            // never read the tone.
            for (const char* element :
                 {"mutedInfoRow", "sectionLabel", "cardTitle", "emptyState", "chipActive", "chipInactive",
                  "tabSelected", "tabUnselected", "choiceChosen", "choiceUnchosen"})
                QTest::newRow(look + element) << dark << QString::fromLatin1(element) << QColor();
        }
    }
    void kitTextsReadOnTheirBackgrounds()
    {
        QFETCH(bool, dark);
        QFETCH(QString, element);
        QFETCH(QColor, tone);
        // Must come before the theme is read and the widgets are built, because both depend on the
        // current appearance.
        AppTheme::setDark(dark);
        // Builds the element named by the row with a given text and parent. The contrast helper
        // calls it, so the measuring code needs to know nothing about the individual widgets.
        const auto make = [&](const QString& text, QWidget* parent) -> QWidget* {
            if (element == "pill"_L1)
                return new AppPill(text, tone, {}, parent);
            if (element == "infoRow"_L1)
                return new AppInfoRow(AppIcon::none, text, tone, false, parent);
            if (element == "mutedInfoRow"_L1)
                return new AppInfoRow(AppIcon::none, text, std::nullopt, false, parent);
            if (element == "sectionLabel"_L1)
                return new AppSectionLabel(text, parent);
            if (element == "cardTitle"_L1)
                return new AppCardTitle(text, 2, parent);
            if (element == "emptyState"_L1)
                return new EmptyState(AppIcon::none, text, parent);
            // The label function captures the text by value: the chip keeps that function after
            // this call returns, when the reference parameter may no longer be valid.
            if (element == "chipActive"_L1)
                return new AppFilterChip(
                    AppIcon::none, u"All"_s, u"on"_s, {u"on"_s}, [](const QString&) {},
                    [text](const QString&) { return text; }, parent);
            if (element == "chipInactive"_L1)
                return new AppFilterChip(
                    AppIcon::none, text, QString(), {u"on"_s}, [](const QString&) {}, {}, parent);
            // Both tab rows start with "tab"; the full name then decides whether the segment is
            // selected.
            if (element.startsWith("tab"_L1)) {
                auto* tab = new AppTabSegment({u"all"_s, text}, parent);
                tab->setSelected(element == "tabSelected"_L1);
                return tab;
            }
            // Reached by whatever no branch above has matched, which today means the two choice
            // rows. A new element name needs a branch of its own, or it would be measured as a
            // choice chip.
            auto* chip = new AppChoiceChip(text, parent);
            chip->setSelected(element == "choiceChosen"_L1);
            return chip;
        };
        const AppThemeData& theme = KitPalette::theme();
        for (const QColor& surface : {theme.pageBackground, theme.cardBackground}) {
            // The empty view stands its text under a large icon.
            const QSize size = element == "emptyState"_L1 ? QSize(320, 200) : QSize(160, 40);
            // A failure prints the measured ratio with two decimals and the surface, for example
            // "3.90:1 on #ffffff".
            const double ratio = testing::textContrastOn(surface, u"Approved"_s, size, make);
            QVERIFY2(ratio >= KitPalette::kTextContrast,
                     qPrintable(u"%1:1 on %2"_s.arg(ratio, 0, 'f', 2).arg(surface.name())));
        }
    }

    void readableShadesOnlyWhatDoesNotRead()
    {
        const QColor white(Qt::white);
        // Already readable: unchanged.
        QCOMPARE(KitPalette::readable(QColor::fromRgba(KitPalette::kRed), {white}).name(),
                 QColor::fromRgba(KitPalette::kRed).name());
        // Amber on white darkens, the red on the dark page lightens; both keep their hue.
        const QColor amber = KitPalette::readable(QColor::fromRgba(KitPalette::kAmber), {white});
        QVERIFY(KitPalette::contrast(amber, white) >= KitPalette::kTextContrast);
        QVERIFY(amber.lightness() < QColor::fromRgba(KitPalette::kAmber).lightness());
        QVERIFY(std::abs(amber.hslHue() - QColor::fromRgba(KitPalette::kAmber).hslHue()) <= 2);
        const QColor page(AppTheme::kDarkBackground);
        const QColor red = KitPalette::readable(QColor::fromRgba(KitPalette::kRed), {page});
        QVERIFY(KitPalette::contrast(red, page) >= KitPalette::kTextContrast);
        QVERIFY(red.lightness() > QColor::fromRgba(KitPalette::kRed).lightness());
        // White on the pale danger fill of the dark appearance gives way to the dark ink.
        QCOMPARE(KitPalette::contentOn(KitPalette::light().primary), white);
        QVERIFY(KitPalette::contrast(KitPalette::contentOn(KitPalette::dark().danger),
                                     KitPalette::dark().danger) >= KitPalette::kTextContrast);
    }

    void startSideFollowsTheLayoutDirection_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // Texts sit at the start side and a pill's margin lies on it, whatever language the text is in.
    void startSideFollowsTheLayoutDirection()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        // Returns the first and last image column holding a pixel that is neither transparent nor
        // white. On a blank image it returns the image width and -1, so first is greater than
        // last.
        const auto inkColumns = [](QWidget& widget) {
            const QImage image = widget.grab().toImage();
            int first = image.width(), last = -1;
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (qAlpha(image.pixel(x, y)) > 0 && QColor(image.pixel(x, y)) != QColor(Qt::white)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            return std::pair{first, last};
        };
        QWidget box;
        box.setAutoFillBackground(true);
        box.setPalette(QPalette(Qt::white));
        // The text is Arabic in both rows, so a widget that aligned by the text's own direction
        // would fail the left-to-right row. In a box 300 wide, all of the ink must lie on one side
        // of the middle at 150.
        auto* text = new KitText(u"لجنة التدقيق"_s, {}, [] { return QColor(Qt::black); });
        (new QVBoxLayout(&box))->addWidget(text);
        box.resize(300, 60);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto [textFirst, textLast] = inkColumns(box);
        if (direction == Qt::LeftToRight)
            QVERIFY(textLast < 150);
        else
            QVERIFY(textFirst > 150);

        AppPill pill(u"Draft"_s, QColor::fromRgba(KitPalette::kAmber), AppPill::kAfterElement);
        pill.setAutoFillBackground(true);
        pill.setPalette(QPalette(Qt::white));
        // At its preferred size the pill has no spare width, so the only empty columns are its
        // margin of 6. They lie on the left in left-to-right layout and on the right otherwise.
        pill.resize(pill.sizeHint());
        const auto [pillFirst, pillLast] = inkColumns(pill);
        if (direction == Qt::LeftToRight) {
            QCOMPARE(pillFirst, 6);
            QCOMPARE(pillLast, pill.width() - 1);
        } else {
            QCOMPARE(pillFirst, 0);
            QCOMPARE(pillLast, pill.width() - 1 - 6);
        }
    }

    // A heading set in from its sheet's edge with contents margins is drawn and measured inside them.
    void textKeepsItsContentsMargins()
    {
        KitText plain(u"Set your status"_s, {.pixelSize = 17}, [] { return QColor(Qt::black); });
        KitText inset(u"Set your status"_s, {.pixelSize = 17}, [] { return QColor(Qt::black); });
        inset.setContentsMargins(20, 0, 20, 8);
        // The side margins add 20 + 20 = 40 to the preferred width. Wrapping at 300 therefore
        // leaves 260 for the text, and the bottom margin adds 8 to the height.
        QCOMPARE(inset.sizeHint().width(), plain.sizeHint().width() + 40);
        QCOMPARE(inset.heightForWidth(300), plain.heightForWidth(260) + 8);
        inset.resize(300, inset.heightForWidth(300));
        inset.setAutoFillBackground(true);
        inset.setPalette(QPalette(Qt::white));
        const QImage drawn = inset.grab().toImage();
        int first = drawn.width();
        // The inner break leaves only the column, so the outer condition ends the search once a
        // drawn pixel has been found.
        for (int x = 0; x < drawn.width() && first == drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (QColor(drawn.pixel(x, y)) != QColor(Qt::white)) {
                    first = x;
                    break;
                }
        QVERIFY2(first >= 20, qPrintable(QString::number(first)));
    }

    void textKeepsOneLineAtItsPreferredWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // Last letters that reach past their advance, and ones that do not.
        QTest::newRow("ends in y") << u"Secretary"_s << 13 << Qt::LeftToRight;
        QTest::newRow("ends in f") << u"Chief"_s << 15 << Qt::LeftToRight;
        QTest::newRow("ends in r") << u"Board Member"_s << 13 << Qt::LeftToRight;
        // Two lines at any sufficient width, so this row checks that the line break in the text is
        // kept and no further one is added.
        QTest::newRow("two paragraphs") << u"Secretary\nDeputy"_s << 14 << Qt::LeftToRight;
        // Joined Arabic letters, whose shapes differ from the letters alone.
        QTest::newRow("arabic word right to left") << u"أنت"_s << 12 << Qt::RightToLeft;
        QTest::newRow("arabic words right to left") << u"رئيس مجلس الإدارة"_s << 13 << Qt::RightToLeft;
        QTest::newRow("english word right to left") << u"Secretary"_s << 13 << Qt::RightToLeft;
        // Small Arabic words whose joined shapes are wider than their letters' advances.
        QTest::newRow("arabic chair at 11") << u"رئيس"_s << 11 << Qt::RightToLeft;
        QTest::newRow("arabic chair at 12") << u"رئيس"_s << 12 << Qt::RightToLeft;
        QTest::newRow("arabic you at 11") << u"أنت"_s << 11 << Qt::RightToLeft;
        QTest::newRow("arabic typing at 12") << u"يكتب…"_s << 12 << Qt::RightToLeft;
    }

    void textKeepsOneLineAtItsPreferredWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(Qt::LayoutDirection, direction);
        // The cast is needed because braces do not allow an int variable to be narrowed to a
        // double. The size stays a whole number in the data rows.
        KitText label(text, {.pixelSize = double(pixelSize)}, [] { return QColor(Qt::black); });
        label.setLayoutDirection(direction);
        // Laid out at the width it asks for, it is as tall as laid out with room to spare.
        QCOMPARE(label.heightForWidth(label.sizeHint().width()), label.heightForWidth(10000));
    }

    // Contents margins keep the text off the widget's edges: the height counts them, and nothing is
    // drawn inside them.
    void textStaysInsideItsContentsMargins()
    {
        QWidget box;
        box.setAutoFillBackground(true);
        box.setPalette(QPalette(Qt::white));
        auto* text = new KitText(u"يكتب…"_s, {.pixelSize = 12}, [] { return QColor(Qt::black); });
        text->setLayoutDirection(Qt::RightToLeft);
        const int bare = text->heightForWidth(200);
        text->setContentsMargins(16, 2, 16, 4);
        // The word is short enough to stay on one line in the 168 left between the side margins,
        // so the height grows only by 2 + 4.
        QCOMPARE(text->heightForWidth(200), bare + 6);
        (new QVBoxLayout(&box))->addWidget(text);
        // Without the layout's own margins the text widget takes the full width of the box, so the
        // offsets measured below come from its contents margins alone.
        box.layout()->setContentsMargins(0, 0, 0, 0);
        box.resize(200, 40);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = text->grab().toImage();
        // A grab is in device pixels. Dividing by this ratio turns columns back into widget
        // coordinates, so the checks also hold on a scaled screen.
        const qreal ratio = image.devicePixelRatio();
        int first = image.width(), last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // Lightness runs from 0 to 255. The threshold skips the faint, nearly white pixels
                // at the smoothed edges of letters.
                if (QColor(image.pixel(x, y)).lightness() < 200) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        // Needed first: a blank image would leave first at the full width and last at -1, values
        // that the next two checks would accept.
        QVERIFY(last >= 0);
        QVERIFY(first / ratio >= 16);
        QVERIFY(last / ratio < text->width() - 16);
        // Right to left, the text starts at the right margin.
        QVERIFY(last / ratio > text->width() - 16 - 8);
    }

    // A missing message and one made only of spaces must look the same to the user, so both expect
    // an empty shown text.
    void accessDeniedShowsTheServerMessageOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("only spaces") << std::optional<QString>(u"   "_s) << QString();
        QTest::newRow("trimmed") << std::optional<QString>(u"  Board members only. "_s)
                                 << u"Board members only."_s;
    }

    void accessDeniedShowsTheServerMessageOnlyWhenThereIsOne()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, shown);
        AccessDeniedView view(message);
        QCOMPARE(view.shownMessage(), shown);
        auto* line = view.findChild<KitText*>(u"accessDeniedMessage"_s);
        // With nothing to show, the label must not exist at all; an empty one could still take up
        // room in the layout.
        QCOMPARE(line != nullptr, !shown.isEmpty());
        if (line)
            QCOMPARE(line->text(), shown);
        QCOMPARE(view.findChild<KitText*>(u"accessDeniedTitle"_s)->text(), u"Access denied"_s);
    }

    void accessDeniedBackClosesOnlyAPageAboveAnother()
    {
        PageStack stack(new AccessDeniedView);
        stack.show();
        auto* first = static_cast<AccessDeniedView*>(stack.top());
        // The only page has nothing beneath it, so Back must leave it in place instead of emptying
        // the stack.
        first->backButton()->click();
        QCOMPARE(stack.depth(), 1);

        auto* pushed = new AccessDeniedView;
        stack.push(pushed);
        QCOMPARE(stack.depth(), 2);
        pushed->backButton()->click();
        QCOMPARE(stack.depth(), 1);
        // Closing the pushed page must bring back the same first page object, not a new one.
        QCOMPARE(stack.top(), first);
    }
};

} // namespace quorvel

// Supplies main() with the application object that widgets need before they can be built. The moc
// include after it is required because the test class with Q_OBJECT is declared in a source file.
QTEST_MAIN(quorvel::UiKitTest)
#include "tst_ui_kit.moc"
