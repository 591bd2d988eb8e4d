/*
 * Drives a DocumentVersionsScreen in a shown window against a test server and checks what the user
 * sees and what reaches the server. Each test builds a Harness, passing a callback that registers
 * the server's answers before the page exists, then clicks tiles and waits for the results.
 * Evidence comes from child widgets found by object name, requests recorded by the server, URLs
 * collected by a launcher that opens nothing, and files left in the opened-documents folder.
 * Launcher and message host are registered in process-wide objects, so two Harness objects must
 * not be alive at the same time.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/util/open_file.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "features/meetings/ui/document_versions_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/private_runtime_folder.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kList = u"/MeetingManagement/api/meetings/brd-12/attachment-versions"_s;
// The parts in braces match whatever stands in that path segment, so one pattern can serve the
// histories of many attachments and also count the requests for them.
const QString kHistory = u"/MeetingManagement/api/meetings/brd-12/attachments/{media}/versions"_s;
const QString kFile = u"/MeetingManagement/api/meetings/brd-12/attachments/{media}/versions/{v}/file"_s;

// Takes the place of the platform's launcher: it keeps the URLs handed to it and reports success,
// so a test can tell that a file was opened without a program being started.
class RecordingLauncher : public UrlLauncher {
public:
    QList<QUrl> opened;
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return true;
    }
};

// Builds one history entry. An empty date leaves uploadedOn out altogether, while an empty file
// name, uploader or note is still sent as an empty string. The mediaId is agenda whichever
// attachment the entry is served for.
QJsonObject version(const QString& id, int number, bool current, const QString& fileName, const QString& by,
                    const QString& note, const QString& when)
{
    QJsonObject v{{u"id"_s, id},
                  {u"mediaId"_s, u"agenda"_s},
                  {u"versionNumber"_s, number},
                  {u"isCurrent"_s, current},
                  {u"fileName"_s, fileName},
                  {u"uploadedByName"_s, by},
                  {u"changeNote"_s, note}};
    if (!when.isEmpty())
        v.insert(u"uploadedOn"_s, when);
    return v;
}

// One page with its member, launcher and window. The window is declared after the member, so it is
// destroyed earlier, and no widget outlives the scope the page was built with.
struct Harness {
    MemberScope member{memberSession(u"Sofia Lindqvist"_s)};
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    QWidget window;
    BottomMessageHost* messages = nullptr;
    QPointer<DocumentVersionsScreen> page;

    // The order matters: routes, launcher and message host are in place before the page is
    // created, so whatever it does first finds them there.
    explicit Harness(const std::function<void(TestOrgServer&)>& prepare)
    {
        prepare(member.server);
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        messages = new BottomMessageHost(&window);
        rootScaffoldMessengerKey.attach(messages);
        page = new DocumentVersionsScreen(*member.scope, u"brd-12"_s);
        column->addWidget(page);
        // The height limits how many tiles are in view at once, which the test with sixty
        // attachments depends on.
        window.resize(700, 600);
        window.show();
    }
    // The page goes first, while the launcher and message host are still registered. The messenger
    // key is then detached, because the host it points to dies with the window right after this
    // body.
    ~Harness()
    {
        delete page;
        rootScaffoldMessengerKey.attach(nullptr);
        PlatformRegistry::instance().clear();
    }

    TestOrgServer& server() { return member.server; }
    QList<QWidget*> tiles() const { return page->findChildren<QWidget*>(u"attachmentTile"_s); }
    // Gives null when no tile has this id, so tests wait for the expected number of tiles before
    // they use the result.
    QWidget* tile(const QString& mediaId) const
    {
        for (QWidget* t : tiles()) {
            if (t->property("mediaId").toString() == mediaId)
                return t;
        }
        return nullptr;
    }
    // The media id is the second-to-last part of the path: a path ending in
    // attachments/m07/versions gives m07.
    QStringList historyRequests() const
    {
        QStringList out;
        for (const RecordedRequest& r : member.server.requests("GET", kHistory))
            out.append(r.path.section(u'/', -2, -2));
        return out;
    }
    QList<QAbstractButton*> versionTiles() const
    {
        return page->findChildren<QAbstractButton*>(u"versionTile"_s);
    }
    // Tiles inside a collapsed attachment do not count, so waiting for a result also waits for the
    // expansion. Version ids may repeat between attachments; the first visible match is returned.
    QAbstractButton* versionTile(const QString& id) const
    {
        for (QAbstractButton* t : versionTiles()) {
            if (t->property("versionId").toString() == id && t->isVisibleTo(page))
                return t;
        }
        return nullptr;
    }
    // A click toggles, so calling this twice for one attachment opens and closes it again. The
    // tile must already exist.
    void expand(const QString& mediaId)
    {
        auto* header = tile(mediaId)->findChild<QAbstractButton*>(u"attachmentHeader"_s);
        QTest::mouseClick(header, Qt::LeftButton);
    }
};

// The list of one attachment with three versions, as the server answers it.
void serveAgenda(TestOrgServer& server)
{
    // The entry with an empty media id gets no tile, so two tiles come from these three entries.
    // The last one has no file name and is shown under the title Document.
    server.routeJson("GET", kList,
                     QJsonArray{QJsonObject{{u"mediaId"_s, u"agenda"_s},
                                            {u"fileName"_s, u"Agenda.docx"_s},
                                            {u"currentVersion"_s, 3}},
                                QJsonObject{{u"mediaId"_s, u""_s}, {u"fileName"_s, u"Hidden.pdf"_s}},
                                QJsonObject{{u"mediaId"_s, u"broken"_s}, {u"currentVersion"_s, 1}}});
    // Sent in the order 1, 3, 2, so the page has to sort. Version 1 lacks file name, uploader and
    // date, and version 2 lacks uploader and note, which brings out the fallbacks in title and
    // subtitle.
    server.routeJson("GET", u"/MeetingManagement/api/meetings/brd-12/attachments/agenda/versions"_s,
                     QJsonArray{version(u"v1"_s, 1, false, QString(), QString(), u"First draft"_s, QString()),
                                version(u"v3"_s, 3, true, u"run.sh"_s, u"Amira Haddad"_s, u"Final wording"_s,
                                        u"2026-12-12T15:40:00Z"_s),
                                version(u"v2"_s, 2, false, u"Agenda.docx"_s, QString(), QString(),
                                        u"2026-12-10T08:05:00Z"_s)});
    server.routeJson("GET", u"/MeetingManagement/api/meetings/brd-12/attachments/broken/versions"_s,
                     QJsonObject{}, 500);
}

} // namespace

// The document-versions page: lazy history requests, the version tiles and opening a version's file.
class DocumentVersionsScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testing::usePrivateRuntimeFolder(); }
    // Language and theme are process-wide and the screenshots change both, so every test function
    // and data row starts again from English and light.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void emptyOrFailedListShowsNoDocuments_data();
    void emptyOrFailedListShowsNoDocuments();
    void historyIsAskedForOnlyWhenTilesComeIntoView();
    void versionTiles();
    void openingAVersion_data();
    void openingAVersion();
    void oneOpeningAtATime();
    // Supplies the dark and arabic columns that screenshots() fetches.
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void DocumentVersionsScreenTest::emptyOrFailedListShowsNoDocuments_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::newRow("empty list") << 200 << QJsonValue(QJsonArray{});
    QTest::newRow("only empty media ids")
        << 200 << QJsonValue(QJsonArray{QJsonObject{{u"fileName"_s, u"x.pdf"_s}}});
    QTest::newRow("server error") << 500 << QJsonValue(QJsonObject{});
}

// All rows must end on the same text. It is looked up under the stack's current widget, not the
// whole page, so it has to be on the view that is showing.
void DocumentVersionsScreenTest::emptyOrFailedListShowsNoDocuments()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    Harness h([&](TestOrgServer& server) { server.routeJson("GET", kList, body, status); });
    auto* stack = h.page->findChild<QStackedWidget*>();
    QTRY_VERIFY(stack->currentWidget()->findChild<KitText*>(u"versionsEmpty"_s));
    QCOMPARE(stack->currentWidget()->findChild<KitText*>(u"versionsEmpty"_s)->text(),
             u"No versioned documents in this meeting."_s);
    // A failed list has not been asked for a second time by the moment the empty view shows.
    QCOMPARE(h.server().requests("GET", kList).size(), 1);
}

// Sixty attachments make a list far longer than the window. requestedHistories() tells what the
// page asked for and historyRequests() what the server received; the two counts must agree after
// each move.
void DocumentVersionsScreenTest::historyIsAskedForOnlyWhenTilesComeIntoView()
{
    QJsonArray attachments;
    for (int i = 0; i < 60; ++i)
        attachments.append(QJsonObject{{u"mediaId"_s, u"m%1"_s.arg(i, 2, 10, QChar(u'0'))},
                                       {u"fileName"_s, u"Paper %1.pdf"_s.arg(i)},
                                       {u"currentVersion"_s, 1}});
    Harness h([&](TestOrgServer& server) {
        server.routeJson("GET", kList, attachments);
        server.routeJson("GET", kHistory, QJsonArray{version(u"v1"_s, 1, true, u"x.pdf"_s, u"A"_s, {}, {})});
    });
    // All sixty tiles are found before any scrolling, so it is the history request that waits for
    // a tile to come into view, not the tile itself.
    QTRY_COMPARE(h.tiles().size(), 60);
    QTRY_VERIFY(!h.page->requestedHistories().isEmpty());
    // The wait above ends with the first request; this pause lets the others of the first view
    // start before they are counted.
    QTest::qWait(50);
    const QStringList first = h.page->requestedHistories();
    QVERIFY2(first.size() < 30, qPrintable(first.join(u',')));
    QCOMPARE(first.first(), u"m00"_s);
    // Every built tile asked once, in list order; the server saw exactly those.
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(first[i], u"m%1"_s.arg(i, 2, 10, QChar(u'0')));
    QTRY_COMPARE(h.historyRequests().size(), first.size());

    // Scrolling to the end builds the tiles that come into view, and only those.
    KitScrollArea* list = h.page->list();
    // The jump goes from top to bottom in one step, which is why the middle is never shown.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QTRY_VERIFY(h.page->requestedHistories().contains(u"m59"_s));
    QTest::qWait(50);
    const QStringList second = h.page->requestedHistories();
    // The middle of the list never came into view.
    QVERIFY(!second.contains(u"m30"_s));
    QTRY_COMPARE(h.historyRequests().size(), second.size());
    // A set as large as the list means that no id was asked for twice.
    QCOMPARE(QSet<QString>(second.begin(), second.end()).size(), second.size());

    // Collapsing and expanding asks nothing again; scrolling back neither.
    h.expand(u"m59"_s);
    // Only m59 is expanded, so the visible v1 is its own, although every attachment here has a
    // version with that id.
    QTRY_VERIFY(h.versionTile(u"v1"_s));
    // This click collapses the tile and the next one opens it again.
    h.expand(u"m59"_s);
    h.expand(u"m59"_s);
    list->verticalScrollBar()->setValue(0);
    // Nothing signals a request that is not sent, so the test gives one a fixed time to turn up.
    QTest::qWait(100);
    QCOMPARE(h.historyRequests().size(), second.size());
}

// The expected lists spell out the fallbacks. The title is the uploader, else the date, else
// empty; the subtitle holds the date and note as far as the title has not used them. Version 2
// therefore has its date as title and no subtitle at all.
void DocumentVersionsScreenTest::versionTiles()
{
    Harness h(serveAgenda);
    QTRY_COMPARE(h.tiles().size(), 2);
    QCOMPARE(h.tile(u"agenda"_s)->findChild<KitText*>(u"attachmentTitle"_s)->text(), u"Agenda.docx"_s);
    QCOMPARE(h.tile(u"agenda"_s)->findChild<KitText*>(u"attachmentSubtitle"_s)->text(), u"Current: v3"_s);
    QCOMPARE(h.tile(u"broken"_s)->findChild<KitText*>(u"attachmentTitle"_s)->text(), u"Document"_s);

    h.expand(u"agenda"_s);
    QTRY_COMPARE(h.versionTiles().size(), 3);
    QStringList ids, titles, subtitles, pills;
    for (QAbstractButton* t : h.versionTiles()) {
        ids.append(t->property("versionId").toString());
        titles.append(t->findChild<KitText*>(u"versionTitle"_s)->text());
        auto* sub = t->findChild<KitText*>(u"versionSubtitle"_s);
        // The dash records a label that does not exist, which an empty text would not tell apart.
        subtitles.append(sub ? sub->text() : u"-"_s);
        pills.append(t->findChild<QWidget*>(u"currentPill"_s) ? u"pill"_s : u"-"_s);
    }
    // Highest version first.
    QCOMPARE(ids, (QStringList{u"v3"_s, u"v2"_s, u"v1"_s}));
    // The expected dates come from the page's own formatter, so the comparison does not depend on
    // the time zone of the machine.
    const QString v3When =
        DocumentVersionsScreen::_when(QDateTime(QDate(2026, 12, 12), QTime(15, 40), Qt::UTC));
    const QString v2When =
        DocumentVersionsScreen::_when(QDateTime(QDate(2026, 12, 10), QTime(8, 5), Qt::UTC));
    QCOMPARE(titles, (QStringList{u"Amira Haddad"_s, v2When, QString()}));
    QCOMPARE(subtitles, (QStringList{v3When + u" · Final wording"_s, u"-"_s, u"First draft"_s}));
    QCOMPARE(pills, (QStringList{u"pill"_s, u"-"_s, u"-"_s}));
    // The morning of 10 December in UTC falls in December 2026 in every time zone, so this part
    // can be fixed text.
    QVERIFY(v2When.contains(u" Dec 2026, "_s));

    // A failed history request reads as no history.
    h.expand(u"broken"_s);
    QTRY_VERIFY(h.tile(u"broken"_s)->findChild<KitText*>(u"historyEmpty"_s));
    QCOMPARE(h.tile(u"broken"_s)->findChild<KitText*>(u"historyEmpty"_s)->text(), u"No version history."_s);
}

// The rows keep saving apart from opening: a file may be saved and opened, saved only, or neither.
// The message is compared as a prefix, and savedName is both the only file in the folder and the
// name in the launched URL.
void DocumentVersionsScreenTest::openingAVersion_data()
{
    QTest::addColumn<QString>("versionId");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");   // "-": none
    QTest::addColumn<QString>("savedName"); // empty: nothing saved
    QTest::addColumn<bool>("opened");

    QTest::newRow("a document opens")
        << u"v2"_s << 200 << QByteArray("PK docx bytes") << u"-"_s << u"Agenda.docx"_s << true;
    // Version 1 is served without a file name, so document_v1 takes its place. The PDF content
    // does not add an extension.
    QTest::newRow("no file name") << u"v1"_s << 200 << QByteArray("%PDF-1.7") << u"-"_s << u"document_v1"_s
                                  << true;
    QTest::newRow("not found: an error page is never saved")
        << u"v2"_s << 404 << QByteArray("<html>Not found</html>") << u"Could not open this version: "_s
        << QString() << false;
    QTest::newRow("empty file") << u"v2"_s << 200 << QByteArray()
                                << u"Could not open this version: Empty file."_s << QString() << false;
    // Version 3 is served as run.sh. Its file stays in the folder, yet nothing is launched and the
    // user gets a message.
    QTest::newRow("a program is saved, not opened")
        << u"v3"_s << 200 << QByteArray("#!/bin/sh\necho hi\n") << u"Could not open this version: "_s
        << u"run.sh"_s << false;
}

void DocumentVersionsScreenTest::openingAVersion()
{
    QFETCH(QString, versionId);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The folder's listing is compared exactly further down, so files of an earlier row have to go
    // first.
    QDir(openedDocumentsFolder()).removeRecursively();
    Harness h([&](TestOrgServer& server) {
        serveAgenda(server);
        // Status and body are copied into the handler, which runs later on; the lambda around it
        // runs inside the Harness constructor and can hold references.
        server.route("GET", kFile, [status, body](const RecordedRequest&) {
            return status == 200 ? TestResponse::bytes(body, "application/octet-stream")
                                 : TestResponse::text(body, status);
        });
    });
    QTRY_COMPARE(h.tiles().size(), 2);
    h.expand(u"agenda"_s);
    QTRY_VERIFY(h.versionTile(versionId));
    QTest::mouseClick(h.versionTile(versionId), Qt::LeftButton);
    // Checked without waiting: the click marks the version as opening at once, before any answer
    // can be handled.
    QCOMPARE(h.page->openingId(), std::optional<QString>(versionId));
    // The id is cleared after a failure as well as a success, so this wait serves every row.
    QTRY_VERIFY(!h.page->openingId());

    QFETCH(QString, message);
    if (message == "-"_L1)
        QVERIFY(h.messages->currentMessage().isEmpty());
    else
        QVERIFY2(h.messages->currentMessage().startsWith(message), qPrintable(h.messages->currentMessage()));
    QCOMPARE(h.server().requests("GET", kFile).size(), 1);
    QVERIFY(h.server()
                .requests("GET", kFile)
                .first()
                .path.endsWith(u"/agenda/versions/"_s + versionId + u"/file"_s));
    QFETCH(QString, savedName);
    const QStringList saved = QDir(openedDocumentsFolder()).entryList(QDir::Files);
    // An extra file fails this too. A folder that does not exist lists as empty, which suits the
    // rows that save nothing.
    QCOMPARE(saved, savedName.isEmpty() ? QStringList() : QStringList{savedName});
    if (!savedName.isEmpty()) {
        QFile file(QDir(openedDocumentsFolder()).filePath(savedName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }
    QFETCH(bool, opened);
    QCOMPARE(h.launcher->opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(h.launcher->opened.first().fileName(), savedName);
}

// Holds back the first file answer so that a second version can be clicked in the meantime. That
// click must be dropped, not queued.
void DocumentVersionsScreenTest::oneOpeningAtATime()
{
    Harness h([](TestOrgServer& server) {
        serveAgenda(server);
        server.route("GET", kFile, [](const RecordedRequest&) {
            return TestResponse::bytes("%PDF-1.7", "application/pdf");
        });
        // The delay applies to one request, so the later opening of version 1 is answered without
        // it.
        server.setFault("GET", kFile, RouteFault::delayed(300ms).times(1));
    });
    QTRY_COMPARE(h.tiles().size(), 2);
    h.expand(u"agenda"_s);
    QTRY_VERIFY(h.versionTile(u"v2"_s));
    QTest::mouseClick(h.versionTile(u"v2"_s), Qt::LeftButton);
    // The stack stands at 1 while its version is being opened and at 0 otherwise. The pointer is
    // read again afterwards, so the tile must not be rebuilt in between.
    auto* trailing = h.versionTile(u"v2"_s)->findChild<QStackedWidget*>(u"versionTrailing"_s);
    QCOMPARE(trailing->currentIndex(), 1);
    QTest::mouseClick(h.versionTile(u"v1"_s), Qt::LeftButton);
    QCOMPARE(h.page->openingId(), std::optional<QString>(u"v2"_s));
    QTRY_VERIFY(!h.page->openingId());
    QCOMPARE(trailing->currentIndex(), 0);
    // Still one request, although two tiles were clicked.
    QCOMPARE(h.server().requests("GET", kFile).size(), 1);
    // Once the first has ended, the second can be opened.
    QTest::mouseClick(h.versionTile(u"v1"_s), Qt::LeftButton);
    // The click sets the id before it returns, so this wait cannot pass before the opening has
    // begun.
    QTRY_VERIFY(!h.page->openingId());
    QCOMPARE(h.server().requests("GET", kFile).size(), 2);
    QCOMPARE(h.launcher->opened.size(), 2);
}

void DocumentVersionsScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h(serveAgenda);
    // The language is changed through the member's scope after the page has been built, so the
    // page has to follow the change while it is showing.
    waitTask(h.member.scope->read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QTRY_COMPARE(h.tiles().size(), 2);
    h.expand(u"agenda"_s);
    QTRY_COMPARE(h.versionTiles().size(), 3);
    QTest::qWait(50);
    QVERIFY(expectAccessible(&h.window));
    QVERIFY(h.window.grab().save(screenshotPath(u"document_versions_"_s + appearanceName(dark, arabic))));
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here.
QTEST_MAIN(DocumentVersionsScreenTest)
#include "tst_document_versions_screen.moc"
