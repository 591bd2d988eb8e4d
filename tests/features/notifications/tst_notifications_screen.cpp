/*
 * Drives the notifications screen in a real window against a test server whose answers come from
 * an Inbox the test can edit. A test fills the inbox, opens the screen through Harness, then
 * clicks or calls the screen and compares what is shown with the requests the server recorded.
 * Marks change the inbox, so a later reload reports the new state. The screen also keeps its own
 * idea of what is read, and several tests make the server refuse or delay to tell the two apart.
 * Loading is asynchronous, so tests wait for data before acting on it.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/notifications/notifications_providers.h"
#include "features/notifications/ui/notifications_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

// The unread count is asked for on this same path, so the number of GET requests recorded here
// covers both the list and the count.
const QString kList = u"/api/notifications"_s;
const QString kMarkOne = u"/api/notifications/{id}/mark-read"_s;
const QString kMarkAll = u"/api/notifications/mark-all-read"_s;

// The user's notifications on the test server, with marks that change them.
struct Inbox {
    // Held as raw JSON and not as parsed records, so a test can leave out a key and see how the
    // screen copes.
    QList<QJsonObject> items;
    // Applies to the count as well as the list, since one route answers both.
    int listStatus = 200;
    // Only 204 makes the bulk route change the items; another status is returned with the inbox
    // untouched.
    int markAllStatus = 204;
    // Ids whose single mark is answered with 409 and stays unread on the server.
    QStringList refuseMark;

    // An item without the flag counts as unread, because toBool() on a missing value is false.
    int unread() const
    {
        return int(std::count_if(items.cbegin(), items.cend(),
                                 [](const QJsonObject& i) { return !i.value(u"isRead"_s).toBool(); }));
    }
    void markRead(const QString& id)
    {
        for (QJsonObject& i : items)
            if (i.value(u"notificationId"_s).toString() == id)
                i.insert(u"isRead"_s, true);
    }
};

// The fixed time, 14:05 UTC on 1 May, is what tiles() expects to read as "1 May, 2:05 PM". An
// empty severity or title is still sent as a key; a test that wants it absent removes it
// afterwards.
QJsonObject notice(const QString& id, const QString& severity, bool read, const QString& title = u"Title"_s,
                   const QString& message = u"Message"_s, const QString& meeting = u"Board"_s)
{
    return {{u"notificationId"_s, id},
            {u"severity"_s, severity},
            {u"isRead"_s, read},
            {u"titleEn"_s, title},
            {u"messageEn"_s, message},
            {u"meetingTitle"_s, meeting},
            {u"createdOn"_s, u"2024-05-01T14:05:00Z"_s}};
}

// The route handlers capture this, so they read the inbox at the moment of each request: a change
// made after open() shows in the next answer.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    Inbox inbox;
    // Null until open() has run, so shownIds() must not be called earlier.
    NotificationsScreen* screen = nullptr;

    Harness()
    {
        member.server.route("GET", kList, [this](const RecordedRequest&) {
            QJsonArray list;
            for (const QJsonObject& i : std::as_const(inbox.items))
                list.append(i);
            return TestResponse::json(QJsonObject{{u"unreadCount"_s, inbox.unread()}, {u"items"_s, list}},
                                      inbox.listStatus);
        });
        member.server.route("POST", kMarkOne, [this](const RecordedRequest& r) {
            const QString id = r.params.value(u"id"_s);
            // The refusal comes before the mark, so a refused id is still unread in later lists
            // and counts.
            if (inbox.refuseMark.contains(id))
                return TestResponse::empty(409);
            inbox.markRead(id);
            return TestResponse::empty(204);
        });
        member.server.route("POST", kMarkAll, [this](const RecordedRequest&) {
            if (inbox.markAllStatus == 204)
                for (QJsonObject& i : inbox.items)
                    i.insert(u"isRead"_s, true);
            return TestResponse::empty(inbox.markAllStatus);
        });
        showWindow(QSize(900, 800));
    }
    // Pages are closed here, while the member scope and the inbox still exist. Members are
    // destroyed before the PageWindow base, so leaving it to the base would let the screen outlive
    // the scope it refers to.
    ~Harness() { closePages(); }

    // Fill the inbox and set faults before calling this, as the screen starts loading at once. It
    // waits for the body to appear, not for its data, so callers still have to wait for rows or
    // the count.
    void open()
    {
        screen = PageWindow::open(new NotificationsScreen(*member.scope));
        QTRY_VERIFY(shown(u"notificationsBody"_s));
    }
    // Asks the screen for its filtered list instead of looking for row widgets, so the result
    // keeps the order and follows a tab or search change immediately.
    QStringList shownIds() const
    {
        QStringList out;
        for (const NotificationItem& i : screen->shown())
            out << i.notificationId;
        return out;
    }
    // The filters() rows expect this to be empty as long as there are notifications to show.
    QString emptyText() const { return text(u"notificationsEmpty"_s); }
    TapCard* row(const QString& id) const { return shown<TapCard>(u"notification_"_s + id); }
};

} // namespace

// The notification list on the offscreen platform against the test server.
class NotificationsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Language and theme are set globally and screenshots() changes both, so each row starts again
    // from English and light.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("empty");
        QTest::newRow("all") << u"all"_s << QString() << u"a,b,c"_s << QString();
        QTest::newRow("unread") << u"unread"_s << QString() << u"a,c"_s << QString();
        // The match spans the title "Vote" and the message "Closes today", so the texts are
        // searched as one. Outer spaces and case are ignored.
        QTest::newRow("search across the joined texts")
            << u"all"_s << u"  VOTE closes "_s << u"a"_s << QString();
        QTest::newRow("search the meeting") << u"all"_s << u"audit"_s << u"b"_s << QString();
        // Both the tab and the search could explain an empty list here; the message about the
        // search must win over "You're all caught up."
        QTest::newRow("no match wins over the tab")
            << u"unread"_s << u"zzz"_s << QString() << u"No notifications match your search."_s;
        QTest::newRow("no match") << u"all"_s << u"zzz"_s << QString()
                                  << u"No notifications match your search."_s;
    }

    void filters()
    {
        QFETCH(QString, tab);
        QFETCH(QString, search);
        QFETCH(QString, ids);
        QFETCH(QString, empty);
        Harness h;
        h.inbox.items = {notice(u"a"_s, u"critical"_s, false, u"Vote"_s, u"Closes today"_s),
                         notice(u"b"_s, u"Info"_s, true, u"Pack"_s, u"Ready"_s, u"Audit committee"_s),
                         notice(u"c"_s, u"warning"_s, false, u"Review"_s, u"Due"_s)};
        h.open();
        // The filters are applied only once the three items are in, so a short result means
        // filtering and not a list still loading.
        QTRY_COMPARE(h.shownIds().size(), 3);
        h.screen->selectTab(tab);
        h.screen->setSearchText(search);
        QCOMPARE(h.shownIds().join(u','), ids);
        QTRY_COMPARE(h.emptyText(), empty);
    }

    void emptyTexts()
    {
        Harness h;
        h.open();
        QTRY_COMPARE(h.emptyText(), u"You have no notifications."_s);
        h.inbox.items = {notice(u"a"_s, u"Info"_s, true)};
        // The inbox was changed behind the screen's back, so nothing would show until it loads
        // again.
        h.screen->refresh();
        QTRY_COMPARE(h.shownIds(), QStringList({u"a"_s}));
        // The one item is read, so the unread tab is empty although the list is not, and that
        // calls for a different text from the first.
        h.screen->selectTab(u"unread"_s);
        QTRY_COMPARE(h.emptyText(), u"You're all caught up."_s);
    }

    // The icon column holds a name that tiles() maps to a glyph, and the texts column lists the
    // row's labels in order. A label with nothing to say is expected to be absent, not blank.
    void tiles_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("dot");

        // The expected accent is the light palette's, which matches the theme that init() applies.
        const QString accent = KitPalette::light().primary.name();
        QTest::newRow("critical in capitals, unread")
            << notice(u"a"_s, u"CRITICAL"_s, false, u"Vote"_s, u"Closes"_s) << u"error"_s << u"#b3261e"_s
            << QStringList({u"Vote"_s, u"Closes"_s, u"1 May, 2:05 PM"_s}) << true << true;
        QTest::newRow("warning, read")
            << notice(u"b"_s, u"Warning"_s, true, u"Due"_s, u"Soon"_s) << u"warning"_s << u"#e08600"_s
            << QStringList({u"Due"_s, u"Soon"_s, u"1 May, 2:05 PM"_s}) << false << false;
        // With no title, the message moves into the title label: it is the row's only text, and
        // tiles() finds it there in bold. The missing severity is parsed as Info and so gets the
        // plain glyph and the accent colour.
        QJsonObject noSeverity = notice(u"c"_s, QString(), false, QString(), u"Only a message"_s);
        noSeverity.remove(u"severity"_s);
        noSeverity.remove(u"createdOn"_s);
        QTest::newRow("no severity, no title, no time") << noSeverity << u"notifications"_s << accent
                                                        << QStringList({u"Only a message"_s}) << true << true;
        QTest::newRow("markup stays text")
            << notice(u"d"_s, u"info"_s, true, u"<b>x</b>"_s, QString()) << u"notifications"_s << accent
            << QStringList({u"<b>x</b>"_s, u"1 May, 2:05 PM"_s}) << false << false;
    }

    void tiles()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, icon);
        QFETCH(QString, colour);
        QFETCH(QStringList, texts);
        QFETCH(bool, bold);
        QFETCH(bool, dot);
        // Set before the screen formats a time, so that 14:05Z reads as 2:05 PM whatever the
        // machine's own zone.
        qputenv("TZ", "UTC");
        Harness h;
        h.inbox.items = {item};
        h.open();
        const QString id = item.value(u"notificationId"_s).toString();
        QTRY_VERIFY(h.row(id));
        TapCard* row = h.row(id);
        // Parsed like a server answer, so the severity checks below also cover the default that
        // replaces a missing severity.
        const NotificationItem parsed = NotificationItem::fromJson(item);
        const QMap<QString, AppIcon::Glyph> glyphs{{u"error"_s, AppIcon::info},
                                                   {u"warning"_s, AppIcon::warning},
                                                   {u"notifications"_s, AppIcon::notifications}};
        // The table value "error" stands for the info glyph; it is the red colour that sets a
        // critical notice apart.
        QCOMPARE(NotificationsScreen::severityIcon(parsed.severity), glyphs.value(icon));
        QCOMPARE(NotificationsScreen::severityColor(parsed.severity).name(), colour);
        QStringList shownTexts;
        for (KitText* t : row->findChildren<KitText*>())
            shownTexts << t->text();
        QCOMPARE(shownTexts, texts);
        QCOMPARE(row->findChild<KitText*>(u"notificationTitle"_s)->textFont().weight() == QFont::Bold, bold);
        QCOMPARE(row->findChild<QWidget*>(u"unreadDot"_s) != nullptr, dot);
    }

    void tapMarksReadAtOnceAndKeepsItOnFailure_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("server marks it") << false;
        QTest::newRow("server refuses") << true;
    }

    void tapMarksReadAtOnceAndKeepsItOnFailure()
    {
        QFETCH(bool, refused);
        Harness h;
        h.inbox.items = {notice(u"a"_s, u"Info"_s, false), notice(u"b"_s, u"Info"_s, true)};
        if (refused)
            h.inbox.refuseMark = {u"a"_s};
        h.open();
        QTRY_VERIFY(h.row(u"a"_s));
        QTRY_COMPARE(h.screen->unreadCount(), 1);
        // The starting number of GETs, taken once the unread count has arrived; the final check is
        // relative to it.
        const qsizetype counts = h.member.server.requests("GET", kList).size();
        // Parsed before the tap, so this copy says unread for good. If isRead() is true for it
        // afterwards, the answer comes from the screen's own mark.
        const NotificationItem a = NotificationItem::fromJson(h.inbox.items.first());
        QTest::mouseClick(h.row(u"a"_s), Qt::LeftButton);
        // Read on screen before the server answers.
        QVERIFY(h.screen->isRead(a));
        // The row is looked up again at each use, because it may have been rebuilt since the tap.
        QTRY_VERIFY(h.row(u"a"_s) && !h.row(u"a"_s)->findChild<QWidget*>(u"unreadDot"_s));
        QVERIFY(h.member.server.waitForRequest("POST", kMarkOne));
        // When the server accepts, the count dropping from 1 to 0 marks the end of the work. A
        // refusal has no such sign, so a short wait gives the screen time to undo the mark
        // wrongly.
        if (!refused)
            QTRY_COMPARE(h.screen->unreadCount(), 0);
        else
            QTest::qWait(50);
        QTRY_VERIFY(h.row(u"a"_s) && !h.row(u"a"_s)->findChild<QWidget*>(u"unreadDot"_s));
        // A read row ignores taps; only the count was asked for again, not the list.
        QTRY_VERIFY(h.row(u"b"_s));
        QTest::mouseClick(h.row(u"b"_s), Qt::LeftButton);
        QTRY_VERIFY(h.row(u"a"_s));
        QTest::mouseClick(h.row(u"a"_s), Qt::LeftButton);
        // Time for an unwanted second request to reach the server before they are counted.
        QTest::qWait(30);
        QCOMPARE(h.member.server.requests("POST", kMarkOne).size(), 1);
        // An accepted mark costs one more GET, for the count; a refused one costs none. Starting
        // from 2, that gives 3 or 2.
        QCOMPARE(h.member.server.requests("GET", kList).size(), counts + (refused ? 0 : 1));
    }

    void markAllRead_data()
    {
        QTest::addColumn<int>("bulkStatus");
        QTest::addColumn<QStringList>("refuse");
        QTest::addColumn<int>("oneByOne");
        QTest::addColumn<QString>("message");
        QTest::newRow("bulk") << 204 << QStringList() << 0 << u"All notifications marked as read."_s;
        // Of the three items a and c are unread and b is read, so falling back to single marks
        // takes two requests, not three.
        QTest::newRow("no bulk request: one by one")
            << 405 << QStringList() << 2 << u"All notifications marked as read."_s;
        QTest::newRow("bulk refused: one by one")
            << 400 << QStringList() << 2 << u"All notifications marked as read."_s;
        // The refusal of c does not stop the run or shorten it: both requests are sent, and only
        // the closing message differs.
        QTest::newRow("one refused") << 404 << QStringList({u"c"_s}) << 2
                                     << u"Some notifications could not be marked as read."_s;
    }

    void markAllRead()
    {
        QFETCH(int, bulkStatus);
        QFETCH(QStringList, refuse);
        QFETCH(int, oneByOne);
        QFETCH(QString, message);
        Harness h;
        h.inbox.items = {notice(u"a"_s, u"Info"_s, false), notice(u"b"_s, u"Info"_s, true),
                         notice(u"c"_s, u"warning"_s, false)};
        h.inbox.markAllStatus = bulkStatus;
        h.inbox.refuseMark = refuse;
        h.open();
        // The button depends on the unread count, so once it is there the tab label can be
        // compared without waiting.
        QTRY_VERIFY(h.button(u"markAllReadButton"_s));
        QCOMPARE(h.screen->tabs()->segment(u"unread"_s)->text(), u"Unread (2)"_s);
        // The count can come before the list: these cases mark a list on screen.
        QTRY_COMPARE(h.shownIds(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
        // Holds the bulk answer back long enough for the marking state and the spinner to be seen.
        h.member.server.setFault("POST", kMarkAll, RouteFault::delayed(150ms).times(1));
        h.click(u"markAllReadButton"_s);
        QVERIFY(h.screen->marking());
        QTRY_VERIFY(h.shown(u"markAllReadSpinner"_s));
        QTRY_COMPARE(h.message(), message);
        QVERIFY(!h.screen->marking());
        QCOMPARE(h.member.server.requests("POST", kMarkOne).size(), oneByOne);
        h.screen->selectTab(u"unread"_s);
        // Holds for the refused case too: c is still unread on the server, but the screen keeps it
        // as read.
        QCOMPARE(h.shownIds(), QStringList());
        // With a refusal the server goes on counting c as unread, so the button and the number on
        // the tab are expected to go only when nothing was refused.
        if (refuse.isEmpty()) {
            QTRY_VERIFY(!h.button(u"markAllReadButton"_s));
            QTRY_COMPARE(h.screen->tabs()->segment(u"unread"_s)->text(), u"Unread"_s);
        }
    }

    void markAllReadCoversAListThatCameMeanwhile()
    {
        Harness h;
        h.inbox.items = {notice(u"a"_s, u"Info"_s, false), notice(u"b"_s, u"Info"_s, true),
                         notice(u"c"_s, u"warning"_s, false)};
        // The count and the list share one path and the count is asked first: a second fault under
        // another pattern for the same path holds back only the list, answered as it stood before the mark.
        h.member.server.setFault("GET", kList, RouteFault::delayed(0ms).times(1));
        h.member.server.setFault("GET", u"/api/{section}"_s, RouteFault::delayed(400ms).times(1));
        // The mark must outlast the list: the list is held for 400 ms and the mark for 1200 ms, so
        // the old rows arrive while marking is still under way.
        h.member.server.setFault("POST", kMarkAll, RouteFault::delayed(1200ms).times(1));
        h.open();
        QTRY_VERIFY(h.button(u"markAllReadButton"_s));
        // The count alone has brought up the button; no rows are on screen at the time of the
        // click.
        QCOMPARE(h.shownIds(), QStringList());
        h.click(u"markAllReadButton"_s);
        QTRY_COMPARE(h.shownIds(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
        QVERIFY(h.screen->marking());
        // The reload after the mark comes late too: what is shown until then is the list above.
        h.member.server.setFault("GET", kList, RouteFault::delayed(3000ms));
        // The delays of 1200 ms and 3000 ms can add up, so the limit is well above the five
        // seconds QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(h.message(), u"All notifications marked as read."_s, 10000);
        h.screen->selectTab(u"unread"_s);
        // The rows on screen still carry a and c as unread from before the mark, so an empty tab
        // means that the mark also covers items that came after the click.
        QCOMPARE(h.shownIds(), QStringList());
    }

    void aFailedListShowsRetry()
    {
        Harness h;
        h.inbox.listStatus = 404;
        h.open();
        QAbstractButton* retry = nullptr;
        // The assignment sits inside the check so that the button is looked up again on each try
        // and kept once it exists.
        QTRY_VERIFY((retry = h.screen->body()->retryButton()) != nullptr);
        // The count shares the failing route, so there is no unread number to offer the button
        // for.
        QVERIFY(!h.button(u"markAllReadButton"_s));
        // The server has to recover before the click, or the retry would meet the same 404.
        h.inbox.listStatus = 200;
        h.inbox.items = {notice(u"a"_s, u"Info"_s, false)};
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(h.shownIds(), QStringList({u"a"_s}));
    }

    void screenshots_data() { addAppearanceRows(); }

    // Goes through the screen's main states in one run per appearance: filled, marking, empty
    // unread tab, search without a match, and failed load.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        // Part of each file name, so the runs do not overwrite one another's pictures.
        const QString look = appearanceName(dark, arabic);
        {
            Harness h;
            // Set before the screen is opened, so it is laid out in the right direction from the
            // start.
            h.window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            h.inbox.items = {
                notice(u"a"_s, u"Critical"_s, false, u"Vote closing today"_s,
                       u"A resolution from the Finance Committee closes for voting at 17:00 today."_s),
                notice(u"b"_s, u"Warning"_s, false, u"Review due tomorrow"_s,
                       u"Your review of the draft agenda is due tomorrow."_s),
                notice(u"c"_s, u"Info"_s, true, u"Board pack published"_s,
                       u"The board pack is ready to read."_s),
                notice(u"d"_s, u"Info"_s, true, QString(), u"Minutes approved and filed."_s)};
            h.open();
            QTRY_VERIFY(h.button(u"markAllReadButton"_s));
            QVERIFY(expectAccessible(h.screen));
            QVERIFY(h.window.grab().save(screenshotPath(u"notifications_all_"_s + look)));
            // Without this delay the spinner could be gone before the picture is taken.
            h.member.server.setFault("POST", kMarkAll, RouteFault::delayed(400ms).times(1));
            h.click(u"markAllReadButton"_s);
            QTRY_VERIFY(h.shown(u"markAllReadSpinner"_s));
            QVERIFY(h.window.grab().save(screenshotPath(u"notifications_marking_"_s + look)));
            // Wait for the mark to finish, so that the unread tab is empty when it is pictured.
            QTRY_VERIFY(!h.screen->marking());
            h.screen->selectTab(u"unread"_s);
            QVERIFY(h.window.grab().save(screenshotPath(u"notifications_unread_empty_"_s + look)));
            h.screen->selectTab(u"all"_s);
            // Typed into the real field, unlike filters(), which sets the text directly, so the
            // picture shows the words in the box.
            QTest::keyClicks(h.screen->searchField()->field(), u"nothing like this"_s);
            // Checks only that some text is there, because its wording depends on the language of
            // the run.
            QTRY_VERIFY(!h.emptyText().isEmpty());
            QVERIFY(h.window.grab().save(screenshotPath(u"notifications_no_match_"_s + look)));
        }
        {
            // A second harness in its own scope: the first window and server are gone before the
            // failing one starts, so its 404 meets a screen with no earlier data.
            Harness h;
            h.window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            h.inbox.listStatus = 404;
            h.open();
            QTRY_VERIFY(h.screen->body()->retryButton());
            QVERIFY(h.window.grab().save(screenshotPath(u"notifications_error_"_s + look)));
        }
    }
};

QTEST_MAIN(NotificationsScreenTest)
#include "tst_notifications_screen.moc"
