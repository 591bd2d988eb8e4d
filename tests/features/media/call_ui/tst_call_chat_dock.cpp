/*
 * Tests the dock that puts the chat panel over or beside the call view, and the badge that shows
 * the unread count. DockHarness builds a dock of a given width on a joined controller; the tests
 * then deliver lines through the fixture's room or type them into the panel's field, and compare
 * geometry, unread count and sent packets. Opening the dock marks the lines as read, so the order
 * of chatLine and setOpen decides the counts.
 */
#include "call_ui_fixture.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_text.h"
#include "features/media/ui/call_chat_dock.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The call view under the chat: a plain dark panel.
QWidget* callView()
{
    auto* view = new QLabel(u"Call"_s);
    view->setObjectName(u"callView"_s);
    view->setAlignment(Qt::AlignCenter);
    view->setAutoFillBackground(true);
    return view;
}

struct DockHarness : CallUiFixture {
    CallChatDock* dock = nullptr;

    explicit DockHarness(int width)
    {
        auto* page = new QWidget;
        dock = new CallChatDock(controller.get(), callView(), page);
        open(page);
        showWindow({width, 520});
        // No layout is put on the page here, so the dock is sized by hand once the window is
        // shown. The resize that follows fixes the height at 520 whatever the page got, and the
        // expected rectangles rely on that.
        dock->setGeometry(page->rect());
        dock->resize(width, 520);
    }
};

} // namespace

class CallChatDockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and data row, because the language is process-wide and the tests
    // compare English text.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void dockPlacesThePanelByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        // 719 and 720 lie on either side of the width from which the panel gets a column of its
        // own.
        QTest::newRow("narrow: over the call") << 719 << false;
        QTest::newRow("wide: beside it") << 720 << true;
        QTest::newRow("wider") << 1100 << true;
    }

    void dockPlacesThePanelByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        DockHarness h(width);
        // Closed: the call alone.
        QCOMPARE(h.dock->child()->geometry(), h.dock->rect());
        QVERIFY(!h.dock->panel()->isVisible());
        h.dock->setOpen(true);
        QVERIFY(h.dock->panel()->isVisible());
        if (beside) {
            // The panel is 340 wide at the right edge. At a width of 720 it starts at x 380 and
            // the call keeps 380 pixels; at 1100 the call keeps 760.
            QCOMPARE(h.dock->panel()->geometry(), QRect(width - 340, 0, 340, 520));
            QCOMPARE(h.dock->child()->geometry(), QRect(0, 0, width - 340, 520));
        } else {
            // The call keeps its full size under the panel instead of shrinking.
            QCOMPARE(h.dock->panel()->geometry(), h.dock->rect());
            QCOMPARE(h.dock->child()->geometry(), h.dock->rect());
        }
        // The test counts the close request and then closes the dock itself, so it does not rely
        // on the click to hide the panel.
        QSignalSpy closing(h.dock, &CallChatDock::closeRequested);
        QTest::mouseClick(h.dock->panel()->findChild<QToolButton*>(u"chatClose"_s), Qt::LeftButton);
        QCOMPARE(closing.size(), 1);
        h.dock->setOpen(false);
        QVERIFY(!h.dock->panel()->isVisible());
    }

    void dockWithoutAControllerShowsTheCallAlone()
    {
        QWidget window;
        auto* dock = new CallChatDock(nullptr, callView(), &window);
        window.resize(900, 400);
        dock->resize(900, 400);
        window.show();
        dock->setOpen(true);
        // Without a controller panel() is null even after setOpen(true), so a caller has to check
        // it first.
        QVERIFY(!dock->panel());
        QCOMPARE(dock->child()->geometry(), dock->rect());
    }

    void badgeCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // No unread lines give an empty text, not "0".
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << u"1"_s;
        QTest::newRow("nine") << 9 << u"9"_s;
        // From ten on the text stops growing, so 10 and 250 read the same.
        QTest::newRow("ten") << 10 << u"9+"_s;
        QTest::newRow("many") << 250 << u"9+"_s;
    }

    void badgeCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QWidget window;
        auto* icon = new QToolButton;
        icon->setIcon(AppIcon::icon(AppIcon::chat, QColor(Qt::black)));
        auto* badge = new CallChatBadge(icon, &window);
        window.show();
        badge->setCount(count);
        QCOMPARE(badge->badgeText(), text);
    }

    void openPanelReadsEveryLine()
    {
        DockHarness h(900);
        const auto colleague = h.join(u"u-2"_s, u"Omar Saleh"_s);
        h.chatLine(colleague, R"({"t":"chat","name":"Omar Saleh","text":"Can you hear me?"})");
        h.chatLine(colleague, R"({"t":"chat","name":"Omar Saleh","text":"Hello?"})");
        // Both lines came in while the dock was closed, so both count as unread.
        QCOMPARE(h.controller->unreadChat(), 2);
        h.dock->setOpen(true);
        // Opening clears the count within the call itself, so a plain compare is enough.
        QCOMPARE(h.controller->unreadChat(), 0);
        QCOMPARE(h.dock->panel()->findChildren<QWidget*>(u"chatBubbleOther"_s).size(), 2);
        // A line that arrives while the panel is open is read at once.
        h.chatLine(colleague, R"({"t":"chat","name":"Omar Saleh","text":"Still there?"})");
        QCOMPARE(h.controller->unreadChat(), 0);
        // The count is checked at once, but the new bubble may need the event loop to run first,
        // hence the compare that retries.
        QTRY_COMPARE(h.dock->panel()->findChildren<QWidget*>(u"chatBubbleOther"_s).size(), 3);
        // Closed again, lines count.
        h.dock->setOpen(false);
        h.chatLine(colleague, R"({"t":"chat","name":"Omar Saleh","text":"Bye"})");
        QCOMPARE(h.controller->unreadChat(), 1);
    }

    void typedLinesAreSentTrimmed()
    {
        DockHarness h(900);
        h.dock->setOpen(true);
        // Nothing has been said yet, so the panel shows its empty state.
        QVERIFY(h.shown(u"chatEmpty"_s));
        QLineEdit* field = h.dock->panel()->field();
        // 500 characters fit; the 501st is refused by the field.
        const QString longest(500, u'a');
        field->setFocus();
        QTest::keyClicks(field, longest + u"b"_s);
        QCOMPARE(field->text(), longest);
        field->clear();
        // Three blanks trim to nothing, so Return sends no packet.
        QTest::keyClicks(field, u"   "_s);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(h.room().sent.isEmpty());
        // The outer blanks are cut before sending: 16 typed characters become the 12 of "Good
        // morning".
        QTest::keyClicks(field, u"  Good morning  "_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(h.room().sent.size(), 1);
        QCOMPARE(h.room().sent.first().topic, u"quorvel-call-chat"_s);
        QCOMPARE(h.room().sent.first().payload,
                 R"({"t":"chat","name":"Amira Haddad","text":"Good morning"})"_ba);
        // The field is emptied after a send, ready for the next line.
        QVERIFY(field->text().isEmpty());
        QTRY_VERIFY(h.shown(u"chatBubbleMine"_s));
        QCOMPARE(h.shown(u"chatBubbleMine"_s)->findChild<KitText*>(u"chatBubbleHead"_s)->text(), u"You"_s);
        QVERIFY(h.shown(u"chatBubbleMine"_s)->width() <= CallChatPanel::kBubbleMaxWidth);
        // The send button sends too.
        QTest::keyClicks(field, u"Agreed"_s);
        QTest::mouseClick(h.dock->panel()->findChild<QToolButton*>(u"chatSend"_s), Qt::LeftButton);
        QTRY_COMPARE(h.room().sent.size(), 2);
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        // One width for each layout: 900 is saved as call_chat_wide_, 480 as call_chat_narrow_.
        for (const int width : {900, 480}) {
            DockHarness h(width);
            const auto colleague = h.join(u"u-2"_s, u"Omar Saleh"_s);
            h.chatLine(colleague,
                       R"({"t":"chat","name":"Omar Saleh","text":"The figures are on page four."})");
            // An own line next to the received one puts both kinds of bubble in the picture.
            waitTask(h.controller->sendChat(u"Thanks, I see them."_s));
            h.dock->setOpen(true);
            h.settle();
            QVERIFY(h.window.grab().save(
                screenshotPath((width > 720 ? u"call_chat_wide_"_s : u"call_chat_narrow_"_s) +
                               appearanceName(dark, arabic))));
            QVERIFY(expectAccessible(&h.window));
        }
        // The theme is process-wide and init resets only the language, so the light theme is put
        // back here.
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

QTEST_MAIN(CallChatDockTest)
#include "tst_call_chat_dock.moc"
