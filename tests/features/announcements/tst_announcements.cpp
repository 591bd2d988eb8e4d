/*
 * Checks announcements from the JSON up to the screens: first the repository against a bare test
 * server, then the list and detail screens in a window with a signed-in member. The Harness routes
 * the list and the attachments to fixed answers and puts a recording launcher into the shared
 * PlatformRegistry, so files are noted instead of opened. Tests act on the widgets, wait for the
 * asynchronous work, and compare what is shown with the requests the server recorded and the files
 * the launcher received. Since the registry, language, theme and environment are shared by the
 * whole process, they are set up and reset around the tests.
 */
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/open_file.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/tap_card.h"
#include "features/announcements/announcements_repository.h"
#include "features/announcements/ui/announcement_detail_screen.h"
#include "features/announcements/ui/announcements_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/org_client.h"
#include "support/page_window.h"
#include "support/private_runtime_folder.h"
#include "support/recording_launcher.h"
#include "support/screenshots.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kList = u"/api/desktop/announcements"_s;
// A pattern with placeholders. Requests are looked up by the same pattern, while their rawPath
// holds the real path that was sent.
const QString kFile = u"/api/desktop/announcements/{id}/attachments/{index}"_s;

// Text that does not parse gives an empty object and no error, so a typo in the JSON below shows
// up as an empty list.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Gives one item for "archived" and the full list for any other status, so a test can see from the
// ids which status was asked for.
QJsonObject listJson(const QString& status)
{
    if (status == u"archived"_s)
        return object(R"({"items":[{"id":"a9","subject":"AGM minutes approved","groupLabel":"Secretariat",
            "isArchived":true,"publishedLabel":"2 Jul"}]})");
    // Mixes good and odd data. The attachments of a1 have an index as a number, as text, missing
    // and unreadable, then two files of launchable types. In a2 the group has blanks around it and
    // the message repeats the subject, a3 has no group, and the bare 5 is not an item at all.
    return object(R"({"items":[
        {"id":"a1","subject":"Board calendar 2027","groupLabel":"Board","message":"Six meetings and the Offsite.",
         "publishedLabel":"Today, 09:12","isNew":true,"attachments":[{"index":0,"fileName":"calendar.pdf"},
         {"index":"1","fileName":"cover.docx"},{"fileName":"no index.pdf"},{"index":"x","fileName":"bad.pdf"},
         {"index":2,"fileName":"setup.sh"},{"index":3,"fileName":"invite.desktop"}]},
        {"id":"a2","subject":"Office closed","groupLabel":" Board ","message":" Office closed "},
        {"id":"a3","subject":"Portal upgrade","message":"Saturday 06:00 to 08:00."},
        5
    ]})");
}

// Goes through the same parsing as the list, so the detail tests work with real parsed items
// without opening the list screen.
AnnouncementItem firstItem()
{
    return AnnouncementItem::fromJson(listJson(u"current"_s).value(u"items"_s).toArray().first().toObject());
}

// The pages live in the base class's window and use the member scope declared here. Members of a
// derived class are destroyed before its base, which is why the destructor has to close the pages
// itself.
struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    // Shared with the registry, so tests can still read what was opened through this pointer.
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

    Harness()
    {
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        member.server.route("GET", kList, [](const RecordedRequest& r) {
            return TestResponse::json(listJson(r.queryValue(u"status"_s)));
        });
        // The body names the requested index, so a saved file proves which attachment was fetched.
        member.server.route("GET", kFile, [](const RecordedRequest& r) {
            return TestResponse::bytes("bytes of " + r.params.value(u"index"_s).toUtf8(),
                                       "application/octet-stream");
        });
        showWindow(QSize(900, 900));
    }
    ~Harness()
    {
        // Comes before the registry is cleared and before the member scope goes, because open
        // pages may still use both.
        closePages();
        PlatformRegistry::instance().clear();
    }

    TestOrgServer& server() { return member.server; }
    // File names without their folder, which differs from run to run.
    QStringList openedNames() const
    {
        QStringList names;
        for (const QUrl& url : launcher->opened)
            names.append(QFileInfo(url.toLocalFile()).fileName());
        return names;
    }
};

QStringList ids(const QList<AnnouncementItem>& items)
{
    QStringList out;
    for (const AnnouncementItem& a : items)
        out.append(a.id);
    return out;
}

} // namespace

class AnnouncementsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so the folder is in place before a download is saved.
    void initTestCase()
    {
        testing::usePrivateRuntimeFolder();
        QVERIFY(_runtime.isValid());
        // Set last, so this temporary folder is the one in force. encodeName() gives the path in
        // the form the file system uses.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_runtime.path()));
    }
    // Runs before every test and row, undoing the language and theme that a screenshots() row may
    // have left.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void repositoryOutcomes_data();
    void repositoryOutcomes();
    void listGroupsSearchAndTabs();
    void refusedListShowsAccessDenied();
    void attachmentsSaveAndOpen();
    void oneDownloadPerRowAtATime();
    void launchableFilesAreNotOpened();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();

private:
    // The folder is deleted together with the test object, after the last test.
    QTemporaryDir _runtime;
};

// The expected text packs a whole result into one string: items joined by ";", each as its id, ":"
// and its attachment indexes, with "-" for an index that could not be read. A refusal becomes
// "error: " and its text.
void AnnouncementsTest::repositoryOutcomes_data()
{
    QTest::addColumn<QString>("op"); // "list" or "file"
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The numeric id 7 becomes "7". Of the attachments, 1.9 is cut to 1, the text "2" is read as
    // 2, "x" and the missing index give "-", and the bare 3 is dropped. The item "x" is dropped
    // too, which leaves 7:1,2,-,-.
    QTest::newRow("list")
        << u"list"_s << 200
        << R"({"items":[{"id":7,"attachments":[{"index":1.9},{"index":"2"},{"index":"x"},{},3]},"x"]})"_ba
        << u"7:1,2,-,-"_s;
    // An "items" that is not a list counts as an empty list, not as a failure.
    QTest::newRow("list without items") << u"list"_s << 200 << R"({"items":"no"})"_ba << u""_s;
    QTest::newRow("list 404") << u"list"_s << 404 << R"({"message":"x"})"_ba
                              << u"error: Failed to load announcements (404)."_s;
    // Here the outer value is not an object, and this is a failure even with status 200.
    QTest::newRow("list as a bare list")
        << u"list"_s << 200 << R"([])"_ba << u"error: Failed to load announcements (200)."_s;
    QTest::newRow("file") << u"file"_s << 200 << "%PDF-1.7"_ba << u"bytes=%PDF-1.7"_s;
    // An empty file is refused as well, so a 200 alone does not make a download succeed.
    QTest::newRow("file empty") << u"file"_s << 200 << QByteArray()
                                << u"error: Failed to download attachment (200)."_s;
    QTest::newRow("file 404") << u"file"_s << 404 << R"({"message":"Gone"})"_ba
                              << u"error: Failed to download attachment (404)."_s;
}

void AnnouncementsTest::repositoryOutcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestOrgServer server;
    // Only the empty-file row has a null body. All other bodies are sent as JSON, even the PDF
    // text, so the repository cannot depend on the content type.
    server.route("GET", op == u"list"_s ? kList : kFile, [&](const RecordedRequest&) {
        return body.isNull() ? TestResponse::bytes(QByteArray(), "application/pdf", status)
                             : TestResponse::bytes(body, "application/json", status);
    });
    auto http = orgClient(server);
    AnnouncementsRepository repo(http);
    QString outcome;
    try {
        if (op == u"list"_s) {
            QStringList items;
            for (const AnnouncementItem& a : waitTask(repo.list(u"archived"_s)).items) {
                QStringList indexes;
                for (const AnnouncementAttachment& f : a.attachments)
                    indexes.append(f.index ? QString::number(*f.index) : u"-"_s);
                items.append(a.id + u':' + indexes.join(u','));
            }
            outcome = items.join(u';');
            // The status given to list() must reach the server in the query.
            QCOMPARE(server.requests("GET", kList).first().queryValue(u"status"_s), u"archived"_s);
        } else {
            // The id holds a blank and a slash to check the encoding: the slash has to become %2F,
            // or it would split the path into another segment.
            outcome = u"bytes="_s + QString::fromUtf8(waitTask(repo.downloadAttachment(u"a 1/2"_s, 4)));
        }
    } catch (const ServerRefusal& e) {
        outcome = u"error: "_s + e.text();
    }
    QCOMPARE(outcome, expected);
    if (op == u"file"_s)
        QCOMPARE(server.requests("GET", kFile).first().rawPath,
                 "/api/desktop/announcements/a%201%2F2/attachments/4"_ba);
}

void AnnouncementsTest::listGroupsSearchAndTabs()
{
    Harness h;
    auto* list = h.push(new AnnouncementsScreen(*h.member.scope));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    // The bare 5 in the JSON is left out without harming the items around it.
    QCOMPARE(ids(list->shown()), (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
    // "Board" and " Board " are one group after trimming, and a3 adds none.
    QCOMPARE(list->groups(), QStringList{u"Board"_s});
    // The preview is left out where the message only repeats the subject.
    QCOMPARE(h.stack->top()->findChildren<KitText*>(u"announcementPreview"_s).size(), 2);
    // Counts all six attachments, including the two without a usable index.
    QCOMPARE(h.stack->top()->findChild<AppInfoRow*>(u"announcementAttachmentCount"_s)->text(),
             u"6 attachment(s)"_s);

    chooseFromMenu(list->groupChip(), u"Board"_s);
    QCOMPARE(ids(list->shown()), (QStringList{u"a1"_s, u"a2"_s}));

    // A search in lower case finds a word of the message written in capitals.
    QTest::keyClicks(list->searchField()->field(), u" offsite"_s);
    QCOMPARE(ids(list->shown()), QStringList{u"a1"_s});
    // Typed after the first word, so the field now holds " offsite nothing", which no announcement
    // contains.
    QTest::keyClicks(list->searchField()->field(), u" nothing"_s);
    QCOMPARE(list->body()->current()->findChild<EmptyState*>(u"announcementsEmpty"_s)->message(),
             u"No announcements match your search."_s);
    // Clears the search, which would otherwise still filter the archived items below.
    list->searchField()->field()->selectAll();
    QTest::keyClick(list->searchField()->field(), Qt::Key_Backspace);

    // Another status starts without loaded items: the group is cleared and stays so.
    QTest::mouseClick(list->tabs()->segment(u"archived"_s), Qt::LeftButton);
    // Checked without a wait: the group must be cleared by the tap itself, before the new items
    // arrive.
    QCOMPARE(list->group(), QString());
    QTRY_COMPARE(ids(list->shown()), QStringList{u"a9"_s});
    QCOMPARE(list->groupChip()->shownText(), u"All groups"_s);
    QCOMPARE(list->groups(), QStringList{u"Secretariat"_s});
    QCOMPARE(h.server().requests("GET", kList).last().queryValue(u"status"_s), u"archived"_s);

    // Coming back loads the first status again.
    const int loads = h.server().requests("GET", kList).size();
    QTest::mouseClick(list->tabs()->segment(u"current"_s), Qt::LeftButton);
    // One more request and no other: the earlier items are not simply reused.
    QTRY_COMPARE(h.server().requests("GET", kList).size(), loads + 1);

    // An answer without "items" stands for an empty list.
    h.server().route("GET", kList, [](const RecordedRequest&) { return TestResponse::json(QJsonObject{}); });
    list->refresh();
    QTRY_VERIFY(list->body()->current()->findChild<EmptyState*>(u"announcementsEmpty"_s));
    // With no search and no group set, the text says that there are none, rather than that none
    // match.
    QCOMPARE(list->body()->current()->findChild<EmptyState*>(u"announcementsEmpty"_s)->message(),
             u"No announcements found."_s);
    // Without groups there is nothing to choose from, so the chip is absent and groupChip() is
    // null.
    QVERIFY(!list->groupChip());
}

void AnnouncementsTest::refusedListShowsAccessDenied()
{
    Harness h;
    // Replaced before the screen is pushed, so its first load already gets the 403. That status
    // has a view of its own, apart from ordinary errors.
    h.server().routeJson("GET", kList, QJsonObject{{u"message"_s, u"Announcements are for members."_s}}, 403);
    auto* list = h.push(new AnnouncementsScreen(*h.member.scope));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::accessDenied);
}

void AnnouncementsTest::attachmentsSaveAndOpen()
{
    Harness h;
    auto* page = h.push(new AnnouncementDetailScreen(*h.member.scope, firstItem()));
    QVERIFY(page->attachmentRow(0)->isEnabled());
    QTest::mouseClick(page->attachmentRow(0), Qt::LeftButton);
    // The launcher is called only after the download is saved, so the file can be read straight
    // afterwards.
    QTRY_COMPARE(h.openedNames(), QStringList{u"calendar.pdf"_s});
    QFile saved(h.launcher->opened.first().toLocalFile());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), "bytes of 0"_ba);

    // An index written as a number in text is that number.
    QTest::mouseClick(page->attachmentRow(1), Qt::LeftButton);
    QTRY_COMPARE(h.openedNames(), (QStringList{u"calendar.pdf"_s, u"cover.docx"_s}));
    QCOMPARE(h.server().requests("GET", kFile).last().rawPath,
             "/api/desktop/announcements/a1/attachments/1"_ba);

    // No usable index: the row cannot be tapped rather than fetching attachment 0 under this name.
    for (qsizetype row : {2, 3}) {
        QVERIFY(!page->attachmentRow(row)->isEnabled());
        // Calls the method directly, past the disabled row, to show that it does nothing by itself
        // either. The count at the end proves it: two downloads and one 404 make three requests.
        page->openAttachment(row);
    }

    h.server().routeJson("GET", kFile, QJsonObject{{u"message"_s, u"Gone"_s}}, 404);
    QTest::mouseClick(page->attachmentRow(0), Qt::LeftButton);
    QTRY_COMPARE(h.message(), u"Download failed: Failed to download attachment (404)."_s);
    // A failed download must free the row again, so that the user can retry.
    QTRY_VERIFY(page->attachmentRow(0)->isEnabled());
    // The rows without an index never asked for anything.
    QCOMPARE(h.server().requests("GET", kFile).size(), 3);
}

void AnnouncementsTest::oneDownloadPerRowAtATime()
{
    Harness h;
    // Keeps the first download running for 300 ms, long enough for the further attempts to arrive
    // during it.
    h.server().setFault("GET", kFile, RouteFault::delayed(std::chrono::milliseconds(300)));
    auto* page = h.push(new AnnouncementDetailScreen(*h.member.scope, firstItem()));
    QTest::mouseClick(page->attachmentRow(0), Qt::LeftButton);
    QTest::mouseClick(page->attachmentRow(0), Qt::LeftButton);
    // The second click meets a disabled row; this call goes past the row and tests the method's
    // own guard.
    page->openAttachment(0);
    QVERIFY(page->isDownloading(0));
    QVERIFY(!page->attachmentRow(0)->isEnabled());
    // Another row downloads beside it.
    QTest::mouseClick(page->attachmentRow(1), Qt::LeftButton);
    QVERIFY(page->isDownloading(1));
    QTRY_COMPARE(h.launcher->opened.size(), 2);
    // Four attempts, but two requests: one for row 0 and one for row 1.
    QCOMPARE(h.server().requests("GET", kFile).size(), 2);
    QVERIFY(!page->isDownloading(0));
    QVERIFY(page->attachmentRow(0)->isEnabled());
}

// Rows 4 and 5 are setup.sh and invite.desktop, types that the system might run rather than show.
// They are saved and the user is told so, but the launcher is never called.
void AnnouncementsTest::launchableFilesAreNotOpened()
{
    Harness h;
    auto* page = h.push(new AnnouncementDetailScreen(*h.member.scope, firstItem()));
    for (qsizetype row : {4, 5}) {
        const QString name = page->item().attachments.at(row).fileName;
        QTest::mouseClick(page->attachmentRow(row), Qt::LeftButton);
        QTRY_VERIFY(
            h.message().startsWith(u"Download failed: \""_s + name + u"\" was saved but not opened"_s));
        // The message must be true: the file is really there, under its own name.
        QVERIFY(QFile::exists(openedDocumentsFolder() + u'/' + name));
    }
    QVERIFY(h.launcher->opened.isEmpty());
}

void AnnouncementsTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    // Set before the harness, so the screens are built in this language and theme.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    const QString look = appearanceName(dark, arabic);
    Harness h;
    auto* list = h.push(new AnnouncementsScreen(*h.member.scope));
    QTRY_COMPARE(list->body()->view(), AsyncValueWidget::View::data);
    QVERIFY(h.window.grab().save(screenshotPath(u"announcements_list_"_s + look)));
    QVERIFY(expectAccessible(&h.window));
    list->open(list->shown().first());
    // Opening an item puts the detail page on the stack at once, so there is no wait before the
    // picture.
    QVERIFY(qobject_cast<AnnouncementDetailScreen*>(h.stack->top()));
    QVERIFY(h.window.grab().save(screenshotPath(u"announcement_detail_"_s + look)));
    QVERIFY(expectAccessible(&h.window));
}

QTEST_MAIN(AnnouncementsTest)
#include "tst_announcements.moc"
