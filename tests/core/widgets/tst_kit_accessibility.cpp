/*
 * Checks what the widget kit tells assistive tools (role, name, state and actions) and when the
 * keyboard focus ring is shown. Most tests build a widget, fetch its interface through the small
 * helpers and compare the answers before and after a change, a key or an action. Several then pass
 * the widget to the shared accessibility check, which has a test of its own with deliberately
 * faulty widgets. Language and theme are application-wide state, so they are put back after each
 * test. Tests that depend on keyboard focus first wait until their window is active.
 */
#include "core/guide/guide_button.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_focus_ring.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_dots.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Qt keeps the interface in its own cache and frees it with the object, so callers must not delete
// it. The tests hold on to the pointer while they change the widget and read the new state through
// it.
QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The object must have an accessible interface, as the result is used without a null check;
// widgets have one.
QString nameOf(QObject* object)
{
    return accessible(object)->text(QAccessible::Name);
}

// An element without an action interface gives an empty list, so a test can ask `contains` of
// inert widgets too.
QStringList actionsOf(QObject* object)
{
    QAccessibleActionInterface* actions = accessible(object)->actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

// Built anew on each call, so the labels are translated at that moment. The first string of each
// tab is the value used to look up and report it, the second is the label shown.
QList<AppTab> meetingTabs()
{
    return {{u"current"_s, L10n::t(u"Current"_s)}, {u"past"_s, L10n::t(u"Past"_s)}};
}

// A widget that shows a text but tells assistive tools nothing about it, as the kit's texts once did.
class SilentText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    // The property makes this text readable through the meta-object, but the interface Qt gives a
    // plain QWidget takes no name from it. That gap is the fault the `text` row below needs.
    QString text() const { return u"Quarterly review"_s; }
};

} // namespace

class KitAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Runs after every test and every data row, also when a check failed and returned early.
        // Without it an Arabic or dark row would carry over into tests that compare English names.
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void kitTextReadsItsWholeTextEvenWhenCut()
    {
        const QString title = u"Board of Directors — Q3 quarterly meeting with the audit and risk reports"_s;
        AppCardTitle text(title, 1);
        text.resize(120, 40);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        // Proves that the text really is cut at this width; otherwise the name check below would
        // pass without testing anything.
        QVERIFY(text.isElided());
        QCOMPARE(nameOf(&text), title);
        QCOMPARE(accessible(&text)->role(), QAccessible::StaticText);
        // The name must follow the text: one remembered from the first query would still give the
        // long title here.
        text.setText(u"Audit Committee"_s);
        QCOMPARE(nameOf(&text), u"Audit Committee"_s);

        AppSectionLabel heading(u"Meetings"_s);
        QCOMPARE(accessible(&heading)->role(), QAccessible::Heading);
        QCOMPARE(nameOf(&heading), u"Meetings"_s);
        AppPill pill(u"LIVE"_s, QColor::fromRgba(KitPalette::kRed));
        QCOMPARE(accessible(&pill)->role(), QAccessible::StaticText);
        QCOMPARE(nameOf(&pill), u"LIVE"_s);
    }

    void decorativeIconsStayOutOfTheTree()
    {
        AppInfoRow row(AppIcon::schedule, u"Today, 10:00"_s);
        QAccessibleInterface* iface = accessible(&row);
        // The row holds an icon and a text, but only the text is counted. An index of -1 below
        // confirms that the icon is left out and is not merely unnamed.
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), u"Today, 10:00"_s);
        QCOMPARE(iface->indexOfChild(accessible(row.iconView())), -1);

        // An icon given a name is a picture that assistive tools read.
        row.iconView()->setAccessibleName(u"Time"_s);
        // The same interface now answers 2, so the children have to be worked out at each query
        // and not fixed when the interface is made.
        QCOMPARE(iface->childCount(), 2);
        QCOMPARE(accessible(row.iconView())->role(), QAccessible::Graphic);
    }

    // Pictures that carry information are named by what they show now, and a named one keeps its name.
    void picturesAreNamedByWhatTheyShow()
    {
        ProgressDots dots(4, 0);
        QCOMPARE(accessible(&dots)->role(), QAccessible::Graphic);
        // The current step counts from 0 while the spoken one counts from 1: index 0 reads as step
        // 1 and index 2 as step 3.
        QCOMPARE(nameOf(&dots), u"Step 1 of 4"_s);
        dots.setCurrent(2);
        QCOMPARE(nameOf(&dots), u"Step 3 of 4"_s);

        FileTypeIcon icon(u"pdf"_s, 30);
        QCOMPARE(accessible(&icon)->role(), QAccessible::Graphic);
        // Without a name of its own the icon reads out the label it paints, so `docx` is read as
        // `W`.
        QCOMPARE(nameOf(&icon), u"PDF"_s);
        icon.setExt(u"docx"_s);
        QCOMPARE(nameOf(&icon), u"W"_s);
        // A name set by the owner wins over the painted label, although the icon still shows `W`.
        icon.setAccessibleName(u"Board pack"_s);
        QCOMPARE(nameOf(&icon), u"Board pack"_s);
    }

    void cardIsAButtonPressedByItsAction()
    {
        int taps = 0;
        auto* content = new QWidget;
        // The layout belongs to `content`, so each widget added below becomes a child of `content`
        // and needs no parent of its own.
        auto* column = new QVBoxLayout(content);
        column->addWidget(new AppCardTitle(u"Audit Committee"_s));
        column->addWidget(new KitText(u"Thu 18 Sep, 14:00"_s, {}, [] { return QColor(Qt::black); }));
        column->addWidget(new AppPill(u"Published"_s, QColor::fromRgba(KitPalette::kGreen)));
        AppListCard card(content, [&] { ++taps; });
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        QAccessibleInterface* iface = accessible(&card);
        QCOMPARE(iface->role(), QAccessible::Button);
        // The title inside the card becomes the button's name and the plain text its description.
        // The pill's `Published` is in neither of them.
        QCOMPARE(iface->text(QAccessible::Name), u"Audit Committee"_s);
        QCOMPARE(iface->text(QAccessible::Description), u"Thu 18 Sep, 14:00"_s);
        QVERIFY(iface->state().focusable);
        QVERIFY(actionsOf(&card).contains(QAccessibleActionInterface::pressAction()));
        // The action must call the tap callback at once, since the count is compared on the next
        // line without going back to the event loop.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 1);

        card.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&card, Qt::Key_Return);
        QTest::keyClick(&card, Qt::Key_Space);
        // One tap came from the action, and Return and Space add one each, which makes three.
        QCOMPARE(taps, 3);
        QVERIFY(testing::expectAccessible(&card));

        // Without a tap the card is only a frame around its content.
        AppListCard inert(new AppCardTitle(u"Notes"_s));
        // Client is the role Qt gives a plain widget, so the card no longer claims to be a button.
        // It also has no press action and cannot take focus.
        QCOMPARE(accessible(&inert)->role(), QAccessible::Client);
        QVERIFY(!actionsOf(&inert).contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!accessible(&inert)->state().focusable);
    }

    void segmentedTabReportsTheSelectionAsItsCheckedState()
    {
        // The callback needs the row that is still being constructed. It captures this pointer by
        // reference, and the pointer is filled in right after the constructor, so the callback
        // must not be called before that.
        AppSegmentedTabs* tabs = nullptr;
        AppSegmentedTabs row(meetingTabs(), u"current"_s,
                             [&](const QString& value) { tabs->setSelected(value); });
        tabs = &row;
        row.resize(400, 60);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(accessible(&row)->role(), QAccessible::PageTabList);

        // Segments are found by their value, `past`, not by the translated label that serves as
        // their name.
        QAbstractButton* past = row.segment(u"past"_s);
        QCOMPARE(accessible(past)->role(), QAccessible::PageTab);
        QCOMPARE(nameOf(past), u"Past"_s);
        QVERIFY(!accessible(past)->state().checked);
        // The click reaches the callback, which hands the value back through `setSelected`. Only
        // then are the states read: the pressed tab must be both checked and selected, and the
        // other one no longer checked.
        QTest::mouseClick(past, Qt::LeftButton);
        QVERIFY(accessible(past)->state().checked);
        QVERIFY(accessible(past)->state().selected);
        QVERIFY(!accessible(row.segment(u"current"_s))->state().checked);

        // Pressing through assistive tools reports a tap too.
        accessible(row.segment(u"current"_s))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        // The press action took the same way through the callback as the click did, so the
        // selection is back on the first tab.
        QVERIFY(accessible(row.segment(u"current"_s))->state().checked);
        QVERIFY(testing::expectAccessible(&row));
    }

    void arrowsMoveAlongTheTabsAsShownAndEnterPresses_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void arrowsMoveAlongTheTabsAsShownAndEnterPresses()
    {
        QFETCH(bool, rightToLeft);
        QStringList taps;
        AppSegmentedTabs row({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}, {u"c"_s, u"C"_s}}, u"a"_s,
                             [&](const QString& value) { taps << value; });
        // Right to left mirrors the row, so `b` lies to the left of `a` and the arrow keys have to
        // swap their meaning.
        row.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        row.resize(400, 60);
        row.show();
        // Waits for an active window, not just an exposed one: `QApplication::focusWidget()`
        // reports a widget only while its window has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&row));
        row.segment(u"a"_s)->setFocus(Qt::TabFocusReason);
        // The arrow pointing away from the first tab goes to the second.
        const Qt::Key onward = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(QApplication::focusWidget(), onward);
        QCOMPARE(QApplication::focusWidget(), row.segment(u"b"_s));
        QTest::keyClick(QApplication::focusWidget(), onward);
        QCOMPARE(QApplication::focusWidget(), row.segment(u"c"_s));
        QTest::keyClick(QApplication::focusWidget(), onward);
        // The row does not wrap: a further step onward from `c` stays on `c` instead of returning
        // to `a`.
        QCOMPARE(QApplication::focusWidget(), row.segment(u"c"_s));
        QTest::keyClick(QApplication::focusWidget(), back);
        QCOMPARE(QApplication::focusWidget(), row.segment(u"b"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The focus went a, b, c, c, b without a single tap, so arrows only move it. Return and
        // Space then report the focused `b` once each.
        QCOMPARE(taps, (QStringList{u"b"_s, u"b"_s}));
    }

    void chipIsAMenuButtonCheckedWhileItFilters()
    {
        QStringList chosen;
        AppFilterChip chip(AppIcon::flag, u"All priorities"_s, QString(), {u"High"_s, u"Low"_s},
                           [&](const QString& value) { chosen << value; });
        chip.show();
        QVERIFY(QTest::qWaitForWindowActive(&chip));
        QAccessibleInterface* iface = accessible(&chip);
        QCOMPARE(iface->role(), QAccessible::ButtonMenu);
        // With an empty value the chip reads out its placeholder and is unchecked. Setting `High`
        // below changes both the name and the checked state.
        QCOMPARE(iface->text(QAccessible::Name), u"All priorities"_s);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        QVERIFY(iface->state().hasPopup);
        chip.setValue(u"High"_s);
        QCOMPARE(iface->text(QAccessible::Name), u"High"_s);
        QVERIFY(iface->state().checked);

        // A tap on a chip sets nothing by itself: only the owner's new value does.
        chip.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&chip, Qt::Key_Return);
        // The menu has to open without blocking. With a nested event loop `keyClick` would not
        // return until the menu was closed, and there would be nothing here to check.
        QMenu* menu = chip.menu();
        QVERIFY(menu);
        QVERIFY(iface->state().checked);
        menu->close();
        // Showing the menu is the action assistive tools use on this role, and it must lead to the
        // same menu as the key.
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        // The menu is asked for again, so the test does not depend on whether a second opening
        // reuses the first menu.
        QVERIFY(chip.menu());
        chip.menu()->close();
        // Both menus were closed without a choice, so the callback must not have run.
        QVERIFY(chosen.isEmpty());
        QVERIFY(testing::expectAccessible(&chip));
    }

    void iconButtonsAreNamedByTheirTooltipInTheCurrentLanguage_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << false << u"Help on this page"_s;
        QTest::newRow("arabic") << true << u"مساعدة حول هذه الصفحة"_s;
    }

    void iconButtonsAreNamedByTheirTooltipInTheCurrentLanguage()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, name);
        // An empty expected name would match a button that has no name at all, so it is ruled out
        // first.
        QVERIFY(!name.isEmpty());
        // Set before the button is built, so that its tooltip and name come up in this language
        // from the start.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        int presses = 0;
        // Runs when the button is pressed and supplies the guide's steps. The empty list is enough
        // here because only the number of presses matters.
        GuideButton button([&] {
            ++presses;
            return QList<GuideStep>();
        });
        QCOMPARE(nameOf(&button), name);
        QCOMPARE(accessible(&button)->role(), QAccessible::Button);
        accessible(&button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(presses, 1);
        QVERIFY(testing::expectAccessible(&button));
    }

    void searchFieldIsNamedByItsHintAndShowsNoUnnamedParts()
    {
        AppSearchField search(u"Search meetings"_s, [](const QString&) {});
        search.resize(320, 60);
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        QCOMPARE(nameOf(search.field()), u"Search meetings"_s);
        QTest::keyClicks(search.field(), u"audit"_s);
        // The typed text is the field's value, not its name: after `audit` has been entered the
        // field must still say what it is for.
        QCOMPARE(nameOf(search.field()), u"Search meetings"_s);
        QVERIFY(testing::expectAccessible(&search));
    }

    void spinnerIsBusyAndMessagesAreNotifications()
    {
        ProgressSpinner spinner;
        QCOMPARE(accessible(&spinner)->role(), QAccessible::ProgressBar);
        QVERIFY(accessible(&spinner)->state().busy);
        QCOMPARE(nameOf(&spinner), u"Loading…"_s);

        // `host` is built on `page` and declared after it, so it is destroyed first, while the
        // page still exists.
        QWidget page;
        page.resize(400, 300);
        BottomMessageHost host(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        host.showMessage(u"Saved."_s);
        QAccessibleInterface* iface = accessible(&host);
        QCOMPARE(iface->role(), QAccessible::Notification);
        QCOMPARE(iface->text(QAccessible::Name), u"Saved."_s);
        // The host counts as visible only with a message on it, so this is asked after the first
        // `showMessage`.
        QVERIFY(!iface->state().invisible);
        // A newer message replaces the name that is read out.
        host.showMessage(u"Proxy settings saved."_s);
        QCOMPARE(iface->text(QAccessible::Name), u"Proxy settings saved."_s);
    }

    // The check itself finds each kind of fault it is there for.
    // A card tapped as a whole keeps the "&" of its words in its name, and is pressed by its action.
    void tapCardKeepsTheAmpersandOfItsName()
    {
        TapCard card(TapCard::Look::row);
        // Qt buttons normally treat `&` in their text as the mark of a shortcut and leave it out
        // of the accessible name. The card must keep it, or the name would read `Security
        // devices`.
        card.setText(u"Security & devices"_s);
        int taps = 0;
        connect(&card, &QAbstractButton::clicked, this, [&taps] { ++taps; });
        QCOMPARE(nameOf(&card), u"Security & devices"_s);
        QCOMPARE(accessible(&card)->role(), QAccessible::Button);
        accessible(&card)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 1);
        QVERIFY(testing::expectAccessible(&card));
    }

    void checkListsWhatAssistiveToolsWouldMiss_data()
    {
        // `kind` picks the faulty widget that the test builds, and `fault` is the ending expected
        // of the one message it causes.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::newRow("icon-only button") << u"icon"_s << u"interactive element without a name"_s;
        QTest::newRow("focusable filler") << u"filler"_s << u"a Tab stop without a role of its own"_s;
        QTest::newRow("silent text") << u"text"_s << u"shows a text that has no name"_s;
        QTest::newRow("ampersand taken for a shortcut") << u"ampersand"_s << u"drops the \"&\" of its text"_s;
    }

    void checkListsWhatAssistiveToolsWouldMiss()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        // A sound button next to the faulty widget: as exactly one offender is expected, the check
        // must also leave this one alone.
        column->addWidget(KitButton::filled(u"Retry"_s, &page));
        QWidget* offender = nullptr;
        if (kind == u"icon"_s) {
            // It gets neither a text nor a tooltip, so nothing is left from which a name could be
            // made.
            auto* button = new QToolButton(&page);
            button->setIcon(AppIcon::icon(AppIcon::close, [] { return QColor(Qt::black); }));
            offender = button;
        } else if (kind == u"ampersand"_s) {
            // A stock check box reads the `&` as a shortcut mark, so its accessible name loses the
            // character that its text contains.
            offender = new QCheckBox(u"Audit & Risk Committee"_s, &page);
        } else if (kind == u"filler"_s) {
            offender = new QWidget(&page);
            // Tab stops here, yet a plain widget has no role that tells the user what it is.
            offender->setFocusPolicy(Qt::TabFocus);
        } else {
            // Created without a parent; adding it to the layout below makes it a child of the
            // page, which then deletes it.
            offender = new SilentText;
        }
        column->addWidget(offender);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QStringList offenders = testing::accessibilityOffenders(&page);
        QCOMPARE(offenders.size(), 1);
        // Only the ending is compared, so whatever the message says in front of the fault may
        // change freely.
        QVERIFY2(offenders.first().endsWith(fault), qPrintable(offenders.first()));
        // A hidden offender is not in the way of anyone.
        offender->hide();
        // Hidden widgets are skipped, which is also why the page had to be shown before the first
        // check.
        QVERIFY(testing::accessibilityOffenders(&page).isEmpty());
    }

    // The rows come from the shared helper and must supply the `dark` and `arabic` columns fetched
    // below.
    void focusRingFollowsTheKeyboardNotTheMouse_data() { testing::addAppearanceRows(); }

    void focusRingFollowsTheKeyboardNotTheMouse()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Theme and language are set before any widget exists, so the page is built in the
        // appearance under test.
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QWidget page;
        page.setProperty(AppThemeData::kRole, u"page"_s);
        page.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        QPushButton* retry = KitButton::filled(L10n::t(u"Retry"_s), &page);
        QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), &page);
        column->addWidget(retry);
        column->addWidget(cancel);
        page.resize(320, 170);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        retry->setFocus(Qt::TabFocusReason);
        // Focus starts on the first button and moves on by a real Tab key, so the ring is tested
        // with actual keyboard use.
        QTest::keyClick(retry, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        // Asked of the class, not of the button, because the ring is a widget of its own that
        // names the control it surrounds.
        KitFocusRing* ring = KitFocusRing::showing();
        QVERIFY(ring);
        QCOMPARE(ring->widget(), cancel);
        // The two rectangles can be compared only because the ring is placed in the page's
        // coordinates, just like the button.
        QVERIFY(ring->geometry().contains(cancel->geometry()));
        const QImage image = page.grab().toImage();
        // Each appearance gets a file name of its own, so the rows do not overwrite one another's
        // picture.
        QVERIFY(
            image.save(testing::screenshotPath(u"focus_ring_"_s + testing::appearanceName(dark, arabic))));
        // The ring's colour just outside the button's top edge, in the middle.
        const QPoint above(cancel->geometry().center().x(), cancel->geometry().top() - 1);
        // The grabbed image is in device pixels, so the point is scaled first: at a ratio of 2 the
        // point (160, 90) is read at (320, 180).
        const QColor drawn = image.pixelColor(above * image.devicePixelRatio());
        const QColor ringColour = KitPalette::theme().focusRing;
        // Lightness runs from 0 to 255 and may differ by up to 39, which leaves room for blending
        // at the ring's edge: 128 against 100 passes, 128 against 80 does not.
        QVERIFY2(std::abs(drawn.lightness() - ringColour.lightness()) < 40,
                 qPrintable(drawn.name() + u" vs "_s + ringColour.name()));

        QTest::mouseClick(retry, Qt::LeftButton);
        // Sets the focus explicitly, so the result does not depend on whether the platform gives a
        // clicked button the focus.
        retry->setFocus(Qt::MouseFocusReason);
        QVERIFY(!KitFocusRing::showing());
    }

    // After a click, focus that Qt passes on by itself (the focused control hidden, a page closed) or
    // that a page sets is not ringed; the next key rings where the focus is going.
    void focusMovedAfterAClickIsNotRinged()
    {
        // The page uses plain Qt buttons, so the focus handling is installed here explicitly,
        // before any focus moves.
        KitAccessibility::install();
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* first = new QPushButton(u"First"_s, &page);
        auto* second = new QPushButton(u"Second"_s, &page);
        auto* third = new QPushButton(u"Third"_s, &page);
        column->addWidget(first);
        column->addWidget(second);
        column->addWidget(third);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        QTest::mouseClick(first, Qt::LeftButton);
        first->setFocus(Qt::MouseFocusReason);
        // Hiding the focused button makes Qt pass the focus on to the next one in the Tab order.
        // The last input was a click, so no ring may appear.
        first->hide();
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY(!KitFocusRing::showing());
        // This reason stands for focus set by code; it leaves the mouse as the last input, so
        // there is still no ring.
        third->setFocus(Qt::OtherFocusReason);
        QVERIFY(!KitFocusRing::showing());

        // The key goes to `third`, which has the focus, and moves back to `second`. From here on
        // the keyboard counts as the input in use.
        QTest::keyClick(third, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), second);
        QVERIFY(KitFocusRing::showing());
        QCOMPARE(KitFocusRing::showing()->widget(), second);
        // Once the keyboard is in use, focus passed on by hiding is ringed like a Tab.
        second->hide();
        // Qt passes the focus on as it did for `first`, but this time after a key. The ring must
        // move to `third` and not vanish with the hidden button.
        QVERIFY(KitFocusRing::showing());
        QCOMPARE(KitFocusRing::showing()->widget(), third);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::KitAccessibilityTest)
#include "tst_kit_accessibility.moc"
