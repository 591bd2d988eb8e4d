/*
 * Checks the offline status chip, bar, activity centre and downloaded meetings against a real
 * store in a temporary folder and a test server. Tests write work straight into the store, switch
 * the controller between online and offline, and read the widgets back by object name. init()
 * makes the live-workspace routes answer 503, so queued changes stay queued until a test clears
 * those faults. Syncing runs through the event loop, so checks on its outcome wait for isSyncing()
 * to turn false, while the bottom messages run on a manual clock. The appearance tests repeat for
 * the rows of addAppearanceRows() and save screenshots.
 */
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_store.h"
#include "core/offline/offline_store_providers.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/offline/offline_texts.h"
#include "features/offline/ui/offline_activity_center.h"
#include "features/offline/ui/offline_aware_shell.h"
#include "features/offline/ui/offline_bar.h"
#include "features/offline/ui/offline_meetings_screen.h"
#include "features/offline/ui/offline_status_chip.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "session/offline_controller_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kUser = u"amira.haddad@northwind.example"_s;

// A missing label and an empty one both give an empty string, so only a comparison with non-empty
// text also proves that the label exists.
QString textOf(QWidget* root, const QString& name)
{
    auto* text = root->findChild<KitText*>(name);
    return text ? text->text() : QString();
}

// Makes the stored body of a queued change unreadable, as a lost key or altered data would.
void spoilPayload(const QString& dbPath, qint64 queueId)
{
    sqlite3* db = nullptr;
    // Opened without the create flag, so a wrong path fails here and does not leave a new empty
    // database behind.
    QVERIFY(sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    // Only the payload changes. The row keeps its type and status, so it is still counted as
    // queued work though its body can't be opened.
    const QByteArray sql =
        "UPDATE offline_sync_queue SET payload_cipher = 'v1:not-a-seal' WHERE queue_id = " +
        QByteArray::number(queueId);
    // An UPDATE that matches no row also returns SQLITE_OK, so the caller must pass the id of a
    // row that exists.
    QVERIFY(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

class OfflineScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _storeFolder;
    std::unique_ptr<MemberScope> _member;
    // One clock serves the whole run. init() does not set it back, so time advanced in one test
    // stays advanced in the next.
    ManualClock _clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC)};
    std::unique_ptr<QWidget> _window;

    // Looked up on each call, because init() builds a new scope for every test and a reference
    // kept from an earlier one would dangle.
    OfflineController& _controller()
    {
        return _member->scope->read(offlineControllerProvider.notifier).controller();
    }
    OfflineStore& _store() { return *_member->scope->read(offlineStoreProvider); }

    // Writes to the store without going through the controller; a test that needs the new row in
    // the controller's counts calls noteQueued() afterwards. The returned queue id is what
    // spoilPayload() and _markAttempt() take.
    qint64 _enqueue(OfflineChangeType type, const QString& id)
    {
        return waitTask(_store().enqueueChange(type, id, id, u"m1"_s, u"{\"noteText\":\"x\"}"_s));
    }

    // A window with the bottom-message host, as the root state has one.
    QWidget* _host(QWidget* content, int width = 900, int height = 640)
    {
        // Replacing the window deletes the previous one with its children. The layout hands
        // content to the window, so callers pass a plain new widget and don't delete it.
        _window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        // The key is global, so each window attaches its own host. On the manual clock a message
        // stays until the test advances the time.
        rootScaffoldMessengerKey.attach(new BottomMessageHost(_window.get(), &_clock));
        _window->resize(width, height);
        _window->show();
        return _window.get();
    }

    // Tests call this before they build widgets or look up expected texts, so both sides of a
    // comparison use the same language.
    void _appearance(bool dark, bool arabic)
    {
        waitTask(_member->scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    }

    void _shoot(QWidget* widget, const QString& name, bool dark, bool arabic)
    {
        // Lets pending layout and paint events run before the grab. The appearance is part of the
        // file name, so the rows don't overwrite one another's pictures.
        QTest::qWait(30);
        QVERIFY(
            widget->grab().save(screenshotPath(u"offline_"_s + name + u'_' + appearanceName(dark, arabic))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first init(). A factory that is already installed is kept.
        if (!LocalDatabaseFactory::defaultFactory())
            LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
    }

    void init()
    {
        _storeFolder = std::make_unique<QTemporaryDir>();
        // The override points the store at this test's own folder, so no queued work or download
        // carries over from another test.
        _member = std::make_unique<MemberScope>(
            AuthState{}, std::vector<ProviderOverride>{
                             offlineStoreFolderProvider.overrideWithValue(_storeFolder->path())});
        // Turns an exception into an ordinary failure that shows its text. QTest does not run the
        // test body when init() has failed.
        try {
            waitTask(_controller().configure(_member->server.baseUrl().toString(), kUser));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Replays reach a server that is not there.
        _member->server.setFault("*", u"/api/live-workspace/{m}/{kind}"_s, RouteFault::withStatus(503));
        // Paths that end in an id are a separate pattern and need a fault of their own.
        _member->server.setFault("*", u"/api/live-workspace/{m}/{kind}/{id}"_s, RouteFault::withStatus(503));
        // The controller may still be syncing after configure(); the test body has to start from
        // an idle one.
        QTRY_VERIFY(!_controller().isSyncing());
    }

    void cleanup()
    {
        // The order matters: the widgets were built on the scope, so they go before it, and the
        // scope with its store goes before the folder that holds the files.
        _window.reset();
        _member.reset();
        _storeFolder.reset();
        // The theme is global, so a dark row must not leave it set for the next test.
        AppTheme::apply(AppTheme::light());
    }

    // The rows hold finished strings: the functions under test are called here, and texts() only
    // compares. QTest runs this before init(), so the rows must not touch the member scope.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Local time, so that "Mar 8, 12:00" is right in whatever zone the test runs. addDays(-1)
        // keeps the clock at 12:00 even where daylight saving shifts in between.
        const QDateTime now(QDate(2026, 3, 9), QTime(12, 0), Qt::LocalTime);
        QTest::newRow("59 s") << offlineAgo(now.addSecs(-59), now) << u"just now"_s;
        QTest::newRow("60 s") << offlineAgo(now.addSecs(-60), now) << u"1m ago"_s;
        // Units are cut, not rounded: 3599 s is 59 min 59 s and stays "59m". In the same way 82859
        // s in the next row is 23 h and 59 s and gives "23h".
        QTest::newRow("59 min") << offlineAgo(now.addSecs(-3599), now) << u"59m ago"_s;
        QTest::newRow("23 h") << offlineAgo(now.addSecs(-23 * 3600 - 59), now) << u"23h ago"_s;
        QTest::newRow("a day") << offlineAgo(now.addDays(-1), now) << u"Mar 8, 12:00"_s;
        QTest::newRow("1023 B") << offlineSizeText(1023) << u"1023 B"_s;
        // Kilobytes are rounded to whole numbers, 1536 / 1024 = 1.5 giving 2, while megabytes keep
        // one decimal: 1572864 / 1048576 = 1.5.
        QTest::newRow("1536 B") << offlineSizeText(1536) << u"2 KB"_s;
        QTest::newRow("1.5 MB") << offlineSizeText(1572864) << u"1.5 MB"_s;
        QTest::newRow("bar, nothing waiting") << offlineBarLine(0) << u"Tap to open your offline meetings"_s;
        QTest::newRow("bar, waiting") << offlineBarLine(3) << u"Working offline · 3 change(s) to sync"_s;
        OfflineGlobalStatus offline{.isOnline = false,
                                    .pendingCount = 2,
                                    .failedCount = 1,
                                    .lastSyncUtc = {},
                                    .lastOnlineUtc = now.addSecs(-300),
                                    .message = {}};
        // 300 s gives "5m ago". The next row shows which parts are left out: last online when
        // online, the failed count when it is zero, and a sync time that was not set.
        QTest::newRow("header offline")
            << offlineHeaderLine(offline, now) << u"Offline · last online 5m ago · 2 pending · 1 failed"_s;
        QTest::newRow("header online, never synced")
            << offlineHeaderLine(OfflineGlobalStatus{}, now) << u"Online · 0 pending"_s;
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void chipStates_data() { addAppearanceRows(); }

    void chipStates()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        _appearance(dark, arabic);
        auto* chip = new OfflineStatusChip(*_member->scope);
        _host(chip, 240, 48);
        // The name only labels the screenshot. For a case that is not visible, the text and colour
        // are not compared.
        struct Case {
            QString name;
            OfflineGlobalStatus status;
            bool visible;
            QString text;
            QColor color;
        };
        // Being offline outranks the counts: the last case has 4 pending and 1 failed, yet the
        // chip takes the offline colour and names just the 4. Online, a chip with nothing pending
        // or failed is hidden.
        const QList<Case> cases{
            {u"hidden"_s, {}, false, {}, {}},
            {u"pending"_s,
             {.isOnline = true,
              .pendingCount = 2,
              .failedCount = 0,
              .lastSyncUtc = {},
              .lastOnlineUtc = {},
              .message = {}},
             true,
             u"2"_s,
             offline_colors::kPending},
            {u"failed"_s,
             {.isOnline = true,
              .pendingCount = 0,
              .failedCount = 3,
              .lastSyncUtc = {},
              .lastOnlineUtc = {},
              .message = {}},
             true,
             u"3"_s,
             offline_colors::kFailed},
            {u"offline"_s,
             {.isOnline = false,
              .pendingCount = 0,
              .failedCount = 0,
              .lastSyncUtc = {},
              .lastOnlineUtc = {},
              .message = {}},
             true,
             L10n::t(u"Offline"_s),
             offline_colors::kAttention},
            {u"offline_pending"_s,
             {.isOnline = false,
              .pendingCount = 4,
              .failedCount = 1,
              .lastSyncUtc = {},
              .lastOnlineUtc = {},
              .message = {}},
             true,
             L10n::f(u"Offline · {0}"_s, {4}),
             offline_colors::kAttention},
        };
        for (const Case& c : cases) {
            // The status is set on the chip directly, which gives exact counts without having to
            // sync anything.
            chip->showStatus(c.status);
            QCOMPARE(chip->isVisible(), c.visible);
            if (!c.visible)
                continue;
            QCOMPARE(chip->visual().text, c.text);
            QCOMPARE(chip->visual().color, c.color);
            _shoot(_window.get(), u"chip_"_s + c.name, dark, arabic);
        }
        // Runs after the loop, so it checks the last case, offline with pending work.
        QVERIFY(expectAccessible(_window.get()));
    }

    void barFollowsTheOnlineState_data() { addAppearanceRows(); }

    void barFollowsTheOnlineState()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        _appearance(dark, arabic);
        auto* content = new QLabel(u"Routed page"_s);
        auto* shell = new OfflineAwareShell(*_member->scope, content, &_clock);
        _host(shell);
        QVERIFY(!shell->bar());
        QCOMPARE(rootScaffoldMessengerKey.currentState()->currentMessage(), QString());

        _controller().markOffline();
        // Checked without waiting: the bar must exist by the time markOffline() returns.
        QVERIFY(shell->bar());
        QCOMPARE(textOf(shell->bar(), u"offlineBarLine"_s), L10n::t(u"Tap to open your offline meetings"_s));
        _shoot(_window.get(), u"bar_idle"_s, dark, arabic);

        _enqueue(OfflineChangeType::noteAdd, u"c-1"_s);
        _enqueue(OfflineChangeType::annotationUpdate, u"a-1"_s);
        // The two changes went straight into the store; this call makes the controller count them,
        // and the bar's line follows.
        waitTask(_controller().noteQueued());
        QTRY_VERIFY(!_controller().isSyncing());
        QCOMPARE(textOf(shell->bar(), u"offlineBarLine"_s),
                 L10n::f(u"Working offline · {0} change(s) to sync"_s, {2}));
        QVERIFY(expectAccessible(_window.get()));
        _shoot(_window.get(), u"bar_pending"_s, dark, arabic);

        // Back: the bar goes and "Back online" shows for two seconds, once.
        _member->server.clearFaults();
        // The routes must accept changes before markOnline(), which sets off a sync. Another 503
        // would leave the changes queued and put the controller offline again.
        _member->server.routeJson("*", u"/api/live-workspace/{m}/{kind}"_s, QJsonObject{});
        _member->server.routeJson("*", u"/api/live-workspace/{m}/{kind}/{id}"_s, QJsonObject{});
        _controller().markOnline();
        // The bar goes at once, while the queued changes are still being sent.
        QVERIFY(!shell->bar());
        QCOMPARE(rootScaffoldMessengerKey.currentState()->currentMessage(), L10n::t(u"Back online"_s));
        _shoot(_window.get(), u"back_online"_s, dark, arabic);
        QTRY_VERIFY(!_controller().isSyncing());
        QCOMPARE(_controller().status().pendingCount, 0);
        // The message's time is measured on the manual clock, so this ends it without a real wait.
        _clock.advance(OfflineAwareShell::kBackOnlineFor);
        QCOMPARE(rootScaffoldMessengerKey.currentState()->currentMessage(), QString());
        // Already online, so this is no change of state and must not announce the return again.
        _controller().markOnline();
        QCOMPARE(rootScaffoldMessengerKey.currentState()->currentMessage(), QString());
    }

    void doubleReconnectRunsOnce()
    {
        // Exactly one queued change, so that the number of POST requests tells how many passes
        // ran.
        _enqueue(OfflineChangeType::noteAdd, u"c-1"_s);
        _controller().markOffline();
        auto* shell = new OfflineAwareShell(*_member->scope, new QLabel(u"Routed page"_s), &_clock);
        _host(shell);
        // A QPointer turns null when the bar is deleted, so the test can hold on to the old bar
        // while the shell has already let go of it.
        QPointer<OfflineBar> bar = shell->bar();
        QVERIFY(bar);
        // Emptied just before the click, so that the count below covers the reconnect alone.
        _member->server.clearLog();

        QTest::mouseClick(bar->reconnectButton(), Qt::LeftButton);
        // Online at once: the bar is on its way out, and a second press on it changes nothing.
        QVERIFY(_controller().status().isOnline);
        QVERIFY(bar);
        QVERIFY(bar->isBusy());
        QVERIFY(!shell->bar());
        // Called on the old bar itself, since shell->bar() no longer returns it. While that bar is
        // busy the call must not start a second pass.
        spawn(bar->reconnect());
        QTRY_VERIFY(!_controller().isSyncing());
        // The one queued note makes one POST; a second pass would have sent it again and made two.
        QCOMPARE(_member->server.requests("POST", u"/api/live-workspace/{m}/{kind}"_s).size(), 1);

        // The pass found the server still unreachable: offline again, under a new bar that is not busy.
        QVERIFY(!_controller().status().isOnline);
        QTRY_VERIFY(!bar);
        QVERIFY(shell->bar());
        QVERIFY(!shell->bar()->isBusy());
        QVERIFY(shell->bar()->reconnectButton()->isVisibleTo(shell->bar()));
    }

    void activityCentre_data() { addAppearanceRows(); }

    void activityCentre()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        _appearance(dark, arabic);
        auto* page = new QLabel(u"Routed page"_s);
        QWidget* window = _host(page, 760, 820);
        // Spawned and not awaited, because the test has to go on while the sheet is open.
        spawn(showOfflineActivityCenter(page, *_member->scope, &_clock));
        auto* sheet = window->findChild<OfflineActivitySheet*>();
        QVERIFY(sheet);
        // The object name of the list tells which view is showing, the empty one or the filled
        // one.
        QTRY_COMPARE(sheet->list()->objectName(), u"offlineActivityEmpty"_s);
        QVERIFY(!sheet->retryAllButton()->isEnabled());
        // It opens at 60 % of the window whatever its content, and its handle drags it within 40–92 %.
        KitModalSheet* modal = KitModalSheet::of(sheet);
        QCOMPARE(modal->panel()->height(), qRound(window->height() * 0.6));
        // The handle's position is worked out on each call, because the panel's top edge moves
        // with its height. The events go to the modal, so the points are in its coordinates.
        const auto drag = [&](int by) {
            const QPoint handle =
                modal->panel()->geometry().topLeft() + QPoint(modal->panel()->width() / 2, 10);
            QTest::mousePress(modal, Qt::LeftButton, {}, handle);
            QTest::mouseMove(modal, handle + QPoint(0, by));
            QTest::mouseRelease(modal, Qt::LeftButton, {}, handle + QPoint(0, by));
        };
        // Drags by the full window height, far past either limit, so the result is the limit
        // itself. At a height of 820 that is 754 upwards and 328 downwards.
        drag(-window->height());
        QCOMPARE(modal->panel()->height(), qRound(window->height() * 0.92));
        drag(window->height());
        QCOMPARE(modal->panel()->height(), qRound(window->height() * 0.4));
        // Dragging past the lower limit stops there and does not close the sheet.
        QVERIFY(modal->isVisible());
        // From 40 %, another 30 % upwards gives 70 %: at 820 that is 328 + 246 = 574. The drag
        // adds to the current height and does not jump to fixed steps.
        drag(-qRound(window->height() * 0.3));
        QCOMPARE(modal->panel()->height(), qRound(window->height() * 0.7));
        _shoot(window, u"centre_empty"_s, dark, arabic);

        // Work: a vote, three changes (one refused), and one change that no longer opens.
        waitTask(_store().upsertVote(QString(), u"For"_s, QString(), u"r1"_s, u"u-17"_s));
        _enqueue(OfflineChangeType::annotationAdd, u"a-1"_s);
        const qint64 spoiled = _enqueue(OfflineChangeType::commentAdd, u"k-1"_s);
        const qint64 refused = _enqueue(OfflineChangeType::noteUpdate, u"n-1"_s);
        // Marks the edit as refused by the server without a request, which is what gives its tile
        // the "Needs attention" pill.
        waitTask(_store()._markAttempt(refused, QueuedStatus::conflict, u"Conflict (409)"_s));
        _enqueue(OfflineChangeType::noteDelete, u"n-2"_s);
        spoilPayload(_store().scopeFolder() + u"/offline.db"_s, spoiled);
        _controller().markOffline();
        // Brings the rows written above into the controller's counts.
        waitTask(_controller().noteQueued());
        QTRY_VERIFY(!_controller().isSyncing());

        // Counted in the header, listed only when readable: the vote first, then changes newest first.
        QTRY_COMPARE(sheet->list()->findChildren<QWidget*>(u"offlineChangeTile"_s).size(), 3);
        QStringList titles;
        for (KitText* title : sheet->list()->findChildren<KitText*>(u"offlineTileTitle"_s))
            titles << title->text();
        // Four titles for five pieces of work: the vote has a tile of another name, which is why
        // three change tiles were counted, and the spoiled comment is left out.
        QCOMPARE(titles, (QStringList{L10n::f(u"Vote · {0}"_s, {u"For"_s}), L10n::t(u"Note deleted"_s),
                                      L10n::t(u"Note edited"_s), L10n::t(u"Annotation added"_s)}));
        QList<AppPill*> pills = sheet->list()->findChildren<AppPill*>(u"offlineTilePill"_s);
        // Index 2 is the third tile, "Note edited", the change marked as a conflict above.
        QCOMPARE(pills[2]->text(), L10n::t(u"Needs attention"_s));
        // One vote and four changes. The unreadable change counts here although it has no tile, so
        // the total exceeds what the list shows.
        QCOMPARE(_controller().status().pendingCount + _controller().status().failedCount, 5);
        QVERIFY(sheet->retryAllButton()->isEnabled());
        QVERIFY(expectAccessible(window));
        _shoot(window, u"centre_full"_s, dark, arabic);

        // "Retry all": one pass; the server is still away, so nothing changes but the list is read again.
        _member->server.clearLog();
        // Awaited, so the pass is over before the request log is read.
        waitTask(sheet->retryAll());
        QVERIFY(_member->server.requests().size() >= 1);

        // "Clear" asks first; "Cancel" keeps everything.
        QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
        ConfirmDialog* dialog = nullptr;
        // The assignment is part of the retried condition, so each try searches again until the
        // dialog has been created.
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog*>()));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // The dialog must be gone before "Clear" is pressed again, or the next search could find
        // this old one.
        QTRY_VERIFY(!window->findChild<ConfirmDialog*>());
        QCOMPARE(sheet->list()->findChildren<QWidget*>(u"offlineChangeTile"_s).size(), 3);
        QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
        QTRY_VERIFY((dialog = window->findChild<ConfirmDialog*>()));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<ConfirmDialog*>());
        QTRY_COMPARE(sheet->list()->objectName(), u"offlineActivityEmpty"_s);
        QTRY_VERIFY(!_controller().isSyncing());
        // Equality with a default status means online, no counts, no times and no message,
        // although the controller was marked offline earlier.
        QCOMPARE(_controller().status(), OfflineGlobalStatus{});
        QCOMPARE(textOf(sheet, u"offlineActivityHeaderLine"_s),
                 L10n::f(u"{0} · {1} pending"_s, {L10n::t(u"Online"_s), 0}));
        // Clearing removes the work but leaves the controller configured, so it can go on being
        // used.
        QVERIFY(_controller().isConfigured());
        // Closes the sheet opened by the spawned call before cleanup() deletes the window under
        // it.
        KitModalSheet::of(sheet)->dismiss();
    }

    void offlineMeetings_data() { addAppearanceRows(); }

    void offlineMeetings()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        _appearance(dark, arabic);
        auto* screen = new OfflineMeetingsScreen(*_member->scope);
        QWidget* window = _host(screen, 900, 640);
        QTRY_COMPARE(screen->body()->objectName(), u"offlineMeetingsEmpty"_s);
        _shoot(window, u"meetings_empty"_s, dark, arabic);

        const QDateTime date(QDate(2026, 12, 10), QTime(9, 30), Qt::LocalTime);
        waitTask(_store().saveDocumentBytes(QByteArray(1023, 'a'), u"d1"_s, u"Agenda pack.pdf"_s, u"m1"_s,
                                            std::nullopt));
        waitTask(_store().upsertMeetingDownload(u"d1"_s, date, u"m1"_s, u"Audit Committee — Q4 review"_s));
        waitTask(_store().saveDocumentBytes(QByteArray(1536, 'b'), u"d2"_s, u"Agenda pack.pdf"_s, u"m2"_s,
                                            std::nullopt));
        // Neither date nor title: the tile falls back to "Meeting", and its subtitle drops the
        // date part without leaving a separator in its place.
        waitTask(_store().upsertMeetingDownload(u"d2"_s, std::nullopt, u"m2"_s, QString()));
        waitTask(_store().saveDocumentBytes(QByteArray(1572864, 'c'), u"d3"_s, u"Agenda pack.pdf"_s, u"m3"_s,
                                            std::nullopt));
        waitTask(_store().upsertMeetingDownload(u"d3"_s, date, u"m3"_s, u"Board of Directors"_s));
        // The downloads were written to the store directly, so the provider has to be told to read
        // again before the screen can show them.
        _member->scope->invalidate(downloadedMeetingsProvider);
        QTRY_COMPARE(screen->body()->objectName(), u"offlineMeetingsList"_s);

        // Keyed by title, so the checks do not depend on the order of the tiles. This works
        // because the three titles differ.
        QMap<QString, QString> subtitles;
        for (QWidget* tile : screen->body()->findChildren<QWidget*>(u"offlineMeetingTile"_s))
            subtitles.insert(textOf(tile, u"offlineMeetingTitle"_s),
                             textOf(tile, u"offlineMeetingSubtitle"_s));
        // Each part keeps its own order in both directions.
        QCOMPARE(subtitles.value(u"Audit Committee — Q4 review"_s),
                 ComposedText::join({u"10 Dec 2026"_s, L10n::f(u"{0} docs"_s, {1}), u"1023 B"_s}, u" · "_s));
        QCOMPARE(subtitles.value(L10n::t(u"Meeting"_s)),
                 ComposedText::join({L10n::f(u"{0} docs"_s, {1}), u"2 KB"_s}, u" · "_s));
        QCOMPARE(subtitles.value(u"Board of Directors"_s),
                 ComposedText::join({u"10 Dec 2026"_s, L10n::f(u"{0} docs"_s, {1}), u"1.5 MB"_s}, u" · "_s));
        // The total is formatted from the summed bytes, not from the rounded parts: 1575423 bytes
        // is about 1.502 MB and shows as "1.5 MB".
        QCOMPARE(textOf(screen->body(), u"offlineMeetingsSummary"_s),
                 L10n::f(u"{0} meetings · {1}"_s, {3, offlineSizeText(1023 + 1536 + 1572864)}));
        QVERIFY(expectAccessible(window));
        _shoot(window, u"meetings_listed"_s, dark, arabic);

        // "Remove" asks nothing; the last one gone shows the empty view.
        for (int left = 3; left > 0; --left) {
            // Searched again in each round, because the list changes after a removal and earlier
            // pointers may no longer be valid.
            QList<QAbstractButton*> removes =
                screen->body()->findChildren<QAbstractButton*>(u"offlineMeetingRemove"_s);
            QCOMPARE(removes.size(), left);
            QTest::mouseClick(removes.first(), Qt::LeftButton);
            // After the last removal there is no shorter list to wait for; the empty view is
            // awaited after the loop.
            if (left > 1)
                QTRY_COMPARE(screen->body()->findChildren<QAbstractButton*>(u"offlineMeetingRemove"_s).size(),
                             left - 1);
        }
        QTRY_COMPARE(screen->body()->objectName(), u"offlineMeetingsEmpty"_s);
        // The store is asked as well, since an empty screen alone would not prove that the
        // downloads were deleted.
        QVERIFY(waitTask(_store().listDownloadedMeetings()).isEmpty());
    }

    void openingADownloadShowsItsPack()
    {
        waitTask(_store().saveDocumentBytes(QByteArray("%PDF-1.7 pack"), u"d1"_s, u"Agenda pack.pdf"_s,
                                            u"m1"_s, std::nullopt));
        waitTask(_store().upsertMeetingDownload(u"d1"_s, std::nullopt, u"m1"_s, QString()));
        auto* screen = new OfflineMeetingsScreen(*_member->scope);
        // The screen sits in a PageStack, so the reader that opens can be found as the stack's top
        // page.
        auto* stack = new PageStack(screen);
        _host(stack);
        QTRY_COMPARE(screen->body()->objectName(), u"offlineMeetingsList"_s);
        auto* tile = screen->body()->findChild<AppListCard*>();
        QVERIFY(tile);
        tile->press();
        QTRY_VERIFY(qobject_cast<ReviewPackScreen*>(stack->top()));
        auto* reader = qobject_cast<ReviewPackScreen*>(stack->top());
        QCOMPARE(reader->params().meetingId, u"m1"_s);
        // Saved without a title, so the reader gets an empty one and not the "Meeting" text that
        // the list shows in its place.
        QVERIFY(reader->params().title.isEmpty());
        QVERIFY(reader->params().sessionDayId.isEmpty());
        QVERIFY(reader->params().canAnnotate);
        QVERIFY(reader->params().linksEnabled);
        QVERIFY(!reader->params().preferFinal);
        // The pack is opened by its meeting: no document id is passed, although the download was
        // saved as "d1".
        QVERIFY(!reader->params().documentId);
    }
};

QTEST_MAIN(OfflineScreensTest)
#include "tst_offline_screens.moc"
