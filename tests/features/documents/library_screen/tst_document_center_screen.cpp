/*
 * Runs the document library screen against a demo library on a test server, from listing and
 * search to menus, dialogs, uploads and downloads. The Harness replaces the member's companies,
 * the file picker, the launcher and the reader with scripted or recording ones, so no desktop
 * dialog or outside app is needed. Tests act through the page's methods or real input events, wait
 * for the answer, then compare the member's message, the request body and the rows. Rows are
 * looked up by id again after a change, since a reload can move or remove them. Long transfers are
 * started without waiting, so that their progress dialog can be examined while they run.
 */
#include "demo_data_dir.h"
#include "demo_documents.h"

#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/documents/doc_library_model.h"
#include "features/documents/ui/doc_file_picker.h"
#include "features/documents/ui/doc_folder_picker_screen.h"
#include "features/documents/ui/doc_library_view.h"
#include "features/documents/ui/doc_preview_screen.h"
#include "features/documents/ui/doc_progress_dialog.h"
#include "features/documents/ui/document_center_screen.h"
#include "features/organisation/organisation_providers.h"
#include "features/organisation/ui/company_switcher.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/private_runtime_folder.h"
#include "support/recording_launcher.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kContents = u"/DocumentCenter/Contents"_s;
const QString kNorthwind = u"co-northwind"_s;
const QString kFleet = u"co-northwind-fleet"_s;

// Fills in only what the header, the badges and the destination chips show: the id, the full name
// and the short name.
CompanyBranding company(const QString& id, const QString& name, const QString& shortName)
{
    CompanyBranding c;
    c.companyId = id;
    c.nameEn = name;
    c.shortName = shortName;
    return c;
}

// The order counts, because tests take the first few with mid(0, n): one gives the first company
// alone and zero gives an empty list.
QList<CompanyBranding> bothCompanies()
{
    return {company(kNorthwind, u"Northwind Holdings"_s, u"NWH"_s),
            company(kFleet, u"Northwind Fleet"_s, u"Fleet"_s)};
}

// Reads one file from the demo folder for DemoDocuments. A file that cannot be opened gives an
// empty array and no error here, so the trouble would first show in the test that uses its
// contents.
QByteArray demoFile(const QString& name)
{
    QFile file(QDir(demoDataDir()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the file the test lines up, or fails as the desktop's picker can. Like the desktop's, it leaves
// the file on disk: the bytes lined up are written to a file whose path it gives.
class ScriptedPicker : public DocFilePicker {
public:
    // While this is empty the picker answers as if the member had closed the dialog without
    // choosing.
    std::optional<PickedFile> next;
    bool fail = false;
    // The extensions of the latest call, kept so that a test can compare them with
    // docUploadExtensions().
    QStringList askedFor;
    // The folder and the files in it are deleted together with the picker. The harness holds the
    // picker for the whole test, so a path handed out stays readable during an upload.
    QTemporaryDir folder;

    // Being a coroutine, it delivers the exception to whoever awaits the result and not to the
    // code that merely calls it.
    QCoro::Task<std::optional<PickedFile>> pickDocument(QWidget*, QStringList extensions) override
    {
        askedFor = extensions;
        if (fail)
            throw std::runtime_error("no file dialog here");
        if (!next)
            co_return std::nullopt;
        // The name on disk gets a prefix, so it differs from the name reported to the page. An
        // upload that took its name from the path would fail the file name checks.
        const QString path = folder.filePath(u"picked-"_s + next->name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(next->bytes.value_or(QByteArray()));
        // The file has to be closed before its path is given away, or the last bytes might still
        // be in the write buffer.
        file.close();
        // No bytes are passed along, only the path, so the page has to read the file itself.
        co_return PickedFile(next->name, std::nullopt, path);
    }
};

// Members are built in the order they are declared: the library needs the server inside member,
// and picker must come after both because its initialiser moves the pointer that the provider
// override copies first.
struct Harness : PageWindow {
    MemberScope member;
    DemoDocuments library;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<ScriptedPicker> picker;
    // Parameters the page passed on to open its reader. The reader itself is never shown; tests
    // examine these values and call the functions stored in them.
    QList<ReviewPackParams> readers;

    explicit Harness(QList<CompanyBranding> companies = bothCompanies(),
                     std::shared_ptr<ScriptedPicker> scripted = std::make_shared<ScriptedPicker>())
        : member(memberSession(u"Amira Haddad"_s),
                 {myCompaniesProvider.overrideWithValue(companies),
                  docFilePickerProvider.overrideWithValue(std::shared_ptr<DocFilePicker>(scripted))})
        , library(member.server, demoFile, demoFile)
        , picker(std::move(scripted))
    {
        // The registry is shared by the whole process and is cleared again in the destructor, so
        // that the next test does not find this launcher.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        showWindow(QSize(760, 680));
    }
    ~Harness()
    {
        // Pages are closed while the scope and the server still exist, as the members are
        // destroyed before the PageWindow base.
        closePages();
        PlatformRegistry::instance().clear();
    }
    ProviderScope& scope() { return *member.scope; }
    TestOrgServer& server() { return member.server; }

    // A library page, once its listing is shown.
    DocumentCenterScreen* open(const QString& folderId = {}, std::optional<QString> title = std::nullopt)
    {
        auto* page = new DocumentCenterScreen(scope(), folderId, title);
        // Set before the page is pushed, so that no row can be opened with the real reader.
        page->setReaderOpener([this](QWidget*, ReviewPackParams params) { readers.append(params); });
        stack->push(page);
        waitListed(page);
        return page;
    }
    // Waits both for the listing to reach its data state and for the list view to exist, since the
    // tests use the view right away. A failed wait returns from this function only; the test is
    // marked as failed but its caller carries on.
    static void waitListed(DocumentCenterScreen* page)
    {
        QTRY_VERIFY(page->listing()->view() == AsyncValueWidget::View::data && page->view());
    }
    // Counts the listing requests sent so far. Tests note the number beforehand and compare
    // afterwards to see whether a reload took place.
    int listings() const { return int(member.server.requests("GET", kContents).size()); }
};

// Reads the rows through the model, so the result follows the order shown and leaves out what the
// search has filtered away.
QStringList titles(DocumentCenterScreen* page)
{
    QStringList out;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        out.append(page->model()->data(page->model()->index(r), Qt::DisplayRole).toString());
    return out;
}

// Gives the row for an id, or -1 when none is listed, which tests also use to check that something
// has gone. A number is good only until the next reload or search.
int rowOf(DocumentCenterScreen* page, const QString& id)
{
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        if (page->model()->data(page->model()->index(r), DocLibraryModel::IdRole).toString() == id)
            return r;
    }
    return -1;
}

// Gives the text of the badge, or "-" when the row has none. The row has to exist, which is why
// headerAndBadges() checks rowOf() first.
QString badgeOf(DocumentCenterScreen* page, const QString& id)
{
    const QModelIndex index = page->model()->index(rowOf(page, id));
    if (DocBadge::Kind(index.data(DocLibraryModel::BadgeKindRole).toInt()) == DocBadge::Kind::none)
        return u"-"_s;
    return index.data(DocLibraryModel::BadgeLabelRole).toString();
}

// Types into the search field as the member does (the field reports typing, not programmatic text).
void typeSearch(DocumentCenterScreen* page, const QString& text)
{
    // Selecting the old text and pressing Backspace clears the field as an edit by the member, so
    // an empty text still reports a change, with no keys typed after it.
    QLineEdit* field = page->search()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Finds a visible dialog of the given type, whether it is a window of its own or lies inside
// another window. Hidden ones are skipped, because a closed dialog may still be waiting to be
// deleted. The result is null when none is open.
template <class Dialog> Dialog* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
        for (auto* d : w->findChildren<Dialog*>()) {
            if (d->isVisible())
                return d;
        }
    }
    return nullptr;
}

// A body that is not a JSON object gives an empty object, so comparing it with the expected fields
// simply fails.
QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Answers the open one-field prompt; "<cancel>" cancels it.
void answerPrompt(const QString& text)
{
    // The prompt opens some time after the action was chosen, so it is awaited here. The wait at
    // the end for it to close lets the caller go on with the result.
    QTRY_VERIFY(openDialog<FieldsDialog>());
    FieldsDialog* prompt = openDialog<FieldsDialog>();
    if (text == "<cancel>"_L1) {
        prompt->cancelButton()->click();
    } else {
        prompt->setText(0, text);
        prompt->okButton()->click();
    }
    QTRY_VERIFY(!openDialog<FieldsDialog>());
}

} // namespace

// Each private slot is a test, and one ending in _data supplies the rows for the slot of the same
// name. The tests share no page or server, since they build their own harness.
class DocumentCenterScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testing::usePrivateRuntimeFolder(); }
    // Runs before each row as well, which undoes the language and theme set by screenshots(). The
    // folder of opened documents is not emptied here, so the tests on save names and whole
    // transfers remove the files they save.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void headerAndBadges_data();
    void headerAndBadges();
    void searchFiltersOnTheNameOnly();
    void subtitleParts_data();
    void subtitleParts();
    void menusFollowTheFlags_data();
    void menusFollowTheFlags();
    void openingByExtension_data();
    void openingByExtension();
    void downloadSaveNames_data();
    void downloadSaveNames();
    void companySwitchReloadsWithTheNewCompany();
    void folderOpensItsOwnPage();
    void renameSendsOnlyARealChange_data();
    void renameSendsOnlyARealChange();
    void deleteAsksAndAFailedOneKeepsTheRow();
    void moveAndCopyUseThePicker();
    void moveFolderToTheRootSendsNoTarget();
    void statusIsSentEvenWhenUnchanged();
    void addSheetVariants_data();
    void addSheetVariants();
    void uploadPhases_data();
    void uploadPhases();
    void uploadRefusalsAndPickerMessages_data();
    void uploadRefusalsAndPickerMessages();
    void newVersionMayChangeTheType();
    void transfersShowPercentAndCancel_data();
    void transfersShowPercentAndCancel();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// The header appears only at the root and only with at least one company. With two or more and
// none chosen, badges name the owner; with one in focus, its own items go bare and shared ones
// stay marked.
void DocumentCenterScreenTest::headerAndBadges_data()
{
    QTest::addColumn<int>("companies");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("header"); // "-" for none
    QTest::addColumn<bool>("change");
    QTest::addColumn<QStringList>("badges"); // id=badge
    QTest::newRow("two companies, none chosen: every item badged")
        << 2 << QString() << QString() << u"All companies"_s << true
        << QStringList{u"fo-board=NWH"_s, u"fo-fleet-board=Fleet"_s, u"fo-policies=Shared"_s};
    QTest::newRow("focused company: own items bare, shared marked")
        << 2 << kNorthwind << QString() << u"Northwind Holdings"_s << true
        << QStringList{u"fo-board=-"_s, u"fo-policies=Shared"_s};
    // The member's list lacks the second company, so no short name is known for it and its folder
    // gets the general badge "Company".
    QTest::newRow("one company shows it without Change")
        << 1 << QString() << QString() << u"Northwind Holdings"_s << false
        << QStringList{u"fo-board=-"_s, u"fo-fleet-board=Company"_s, u"fo-templates=Shared"_s};
    QTest::newRow("no company: no header, no badges")
        << 0 << QString() << QString() << u"-"_s << false << QStringList{u"fo-board=-"_s, u"fo-policies=-"_s};
    // Below the root the header is gone, yet switching the company is still offered, so the change
    // column stays true.
    QTest::newRow("below the root nothing is shown")
        << 2 << QString() << u"fo-board"_s << u"-"_s << true << QStringList{u"fo-board-2026=-"_s};
}

void DocumentCenterScreenTest::headerAndBadges()
{
    QFETCH(int, companies);
    QFETCH(QString, selected);
    QFETCH(QString, folder);
    QFETCH(QString, header);
    QFETCH(bool, change);
    QFETCH(QStringList, badges);
    // Takes the first companies of the list: 2 gives both, 1 the first alone and 0 none.
    Harness h(bothCompanies().mid(0, companies));
    // The selection is made before the page opens, so the very first listing already uses it.
    if (!selected.isEmpty())
        h.scope().read(selectedCompanyProvider.notifier).set(selected);
    DocumentCenterScreen* page = h.open(folder);
    if (header == "-"_L1) {
        // Both ways of showing no header are accepted: the widget may be missing or just hidden.
        QVERIFY(!page->header() || !page->header()->isVisible());
    } else {
        QTRY_VERIFY(page->header() && page->header()->isVisible());
        QCOMPARE(qobject_cast<QAbstractButton*>(page->header())->text(), header);
        QCOMPARE(page->header()->findChild<QWidget*>(u"changeCompany"_s) != nullptr, change);
        // The header is itself the button for switching, so it is disabled when there is nothing
        // to change to.
        QCOMPARE(page->header()->isEnabled(), change);
    }
    QCOMPARE(page->companySwitchOffered(), change);
    // A pair such as "fo-board=NWH" splits at the equals sign into the row's id and the badge
    // expected on it.
    for (const QString& pair : badges) {
        const QString id = pair.section(u'=', 0, 0);
        QVERIFY2(rowOf(page, id) >= 0, qPrintable(id));
        QCOMPARE(badgeOf(page, id), pair.section(u'=', 1));
    }
}

// Also covers clearing the search, the counts in folder subtitles and the text of an empty folder.
void DocumentCenterScreenTest::searchFiltersOnTheNameOnly()
{
    Harness h;
    DocumentCenterScreen* page = h.open(u"fo-board-2026-dec"_s, u"December"_s);
    const QStringList all = titles(page);
    QCOMPARE(all.size(), 3);
    // Blanks around the text and its case are ignored, so this finds the one file whose name
    // contains "minutes".
    typeSearch(page, u"  MINUTES "_s);
    QCOMPARE(page->model()->rowCount(), 1);
    QCOMPARE(page->model()->fileAt(0).id, u"fi-dec-minutes"_s);
    // The extension is drawn after the name but is not part of it.
    typeSearch(page, u"docx"_s);
    QCOMPARE(page->model()->rowCount(), 0);
    // When nothing matches, the list is hidden and a message takes its place; the text differs
    // from that of an empty folder.
    QVERIFY(!page->view()->isVisible());
    EmptyState* empty = page->emptyState();
    QVERIFY(empty);
    QCOMPARE(empty->message(), u"Nothing here matches your search."_s);
    typeSearch(page, QString());
    // Clearing the search must bring back the same rows in the same order.
    QCOMPARE(titles(page), all);
    QVERIFY(page->view()->isVisible());

    // Folder counts are the server's, not what the search leaves.
    DocumentCenterScreen* board = h.open(u"fo-board"_s, u"Board of Directors"_s);
    typeSearch(board, u"2026"_s);
    QCOMPARE(board->model()->rowCount(), 1);
    // The count comes from the listing: the folder still says two folders although the search
    // leaves it as the only row.
    QCOMPARE(board->model()->data(board->model()->index(0), DocLibraryModel::SubtitleRole).toString(),
             u"2 folders • 0 files"_s);

    // A folder without content says so, 140 pixels below the top of the listing.
    DocumentCenterScreen* emptyFolder = h.open(u"fo-new"_s, u"New"_s);
    QCOMPARE(emptyFolder->model()->rowCount(), 0);
    QTRY_VERIFY(emptyFolder->emptyState());
    QCOMPARE(emptyFolder->emptyState()->message(), u"This folder is empty."_s);
    // The position is measured from the top of the listing widget and not of the window, so the
    // height of the page's header does not matter.
    QVERIFY(emptyFolder->emptyState()->mapTo(emptyFolder->listing(), QPoint()).y() >= 140);
}

// A subtitle joins up to three parts with bullets: the size if known, the version from 2 upwards,
// and the status unless it is Draft. For example, 8 KB with version 0 and status "approved" gives
// "8 KB • Approved".
void DocumentCenterScreenTest::subtitleParts_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("first version, draft") << u"1.2 MB"_s << 1 << u"Draft"_s << u"1.2 MB"_s;
    QTest::newRow("second version") << u"1.2 MB"_s << 2 << QString() << u"1.2 MB • v2"_s;
    QTest::newRow("draft in any case hidden") << QString() << 3 << u"DRAFT"_s << u"v3"_s;
    QTest::newRow("approved in small letters") << u"8 KB"_s << 0 << u"approved"_s << u"8 KB • Approved"_s;
    QTest::newRow("nothing") << QString() << 0 << QString() << QString();
}

// Calls the function on a hand-made record, so neither page nor server is needed.
void DocumentCenterScreenTest::subtitleParts()
{
    QFETCH(QString, size);
    QFETCH(int, version);
    QFETCH(QString, status);
    QFETCH(QString, subtitle);
    DocFile file;
    file.sizeLabel = size;
    file.versionNumber = version;
    file.status = status;
    QCOMPARE(docFileSubtitle(file), subtitle);
}

// Without access flags from the server, the false values beside them are ignored and the full menu
// is offered. With flags, download, versions and activity remain, and each right adds its own
// entries: editing brings rename, move, version and status, and managing brings copy and
// permissions.
void DocumentCenterScreenTest::menusFollowTheFlags_data()
{
    QTest::addColumn<bool>("flags");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("manage");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("values");
    QTest::newRow("no flags, previewable: all eleven")
        << false << false << false << false << u"pdf"_s
        << u"preview download rename move copy version versions status activity permissions delete"_s;
    QTest::newRow("no flags, zip: ten") << false << false << false << false << u"zip"_s
                                        << u"download rename move copy version versions status activity "
                                           "permissions delete"_s;
    QTest::newRow("only delete") << true << false << true << false << u"docx"_s
                                 << u"preview download versions activity delete"_s;
    QTest::newRow("edit without manage: move, no copy")
        << true << true << false << false << u"zip"_s
        << u"download rename move version versions status activity"_s;
    QTest::newRow("manage: copy and permissions")
        << true << false << false << true << u"zip"_s << u"download copy versions activity permissions"_s;
}

void DocumentCenterScreenTest::menusFollowTheFlags()
{
    QFETCH(bool, flags);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, manage);
    QFETCH(QString, ext);
    QFETCH(QString, values);
    DocFile file;
    file.extension = ext;
    file.hasAclFlags = flags;
    file.canEdit = edit;
    file.canDelete = remove;
    file.canManagePermissions = manage;
    // The values are joined into one string, so the order of the entries is checked along with
    // their presence.
    QStringList got;
    for (const DocMenuItem& item : docFileMenu(file))
        got.append(item.value);
    QCOMPARE(got.join(u' '), values);
    QStringList folder;
    // The folder menu takes no record, so it is the same for every folder.
    for (const DocMenuItem& item : docFolderMenu())
        folder.append(item.label);
    QCOMPARE(folder, (QStringList{u"Rename"_s, u"Move"_s, u"Activity"_s, u"Permissions"_s, u"Delete"_s}));
}

// The extension decides what a tap does: PDF and presentation files go to the reader, text to the
// preview page, and a zip, which can be shown in neither, is downloaded and handed to the desktop.
void DocumentCenterScreenTest::openingByExtension_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("opens");
    QTest::newRow("pdf in the reader") << u"fo-board-2026-dec"_s << u"fi-dec-pack"_s << u"reader"_s;
    QTest::newRow("pptx in the reader") << u"fo-fleet-ops-q4"_s << u"fi-fleet-q4"_s << u"reader"_s;
    QTest::newRow("txt previewed") << u"fo-finance-budget"_s << u"fi-budget-notes"_s << u"preview"_s;
    QTest::newRow("zip downloaded and opened")
        << u"fo-finance-budget"_s << u"fi-budget-archive"_s << u"download"_s;
}

void DocumentCenterScreenTest::openingByExtension()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, opens);
    Harness h;
    DocumentCenterScreen* page = h.open(folder);
    const DocFile record = page->model()->fileAt(rowOf(page, file));
    // A real tap on the row's text opens it.
    const QRect rect = page->view()->visualRect(page->model()->index(rowOf(page, file)));
    // The point lies 90 pixels in and 20 down from the row's corner. It depends on the layout of
    // the row and has to stay clear of its other controls if that changes.
    QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(90, 20));
    if (opens == "reader"_L1) {
        QCOMPARE(h.readers.size(), 1);
        const ReviewPackParams& reader = h.readers.first();
        // The reader works with meeting ids, so a file from the library gets the prefix "dc:" in
        // front of its own id.
        QCOMPARE(reader.meetingId, u"dc:"_s + file);
        QCOMPARE(reader.title, record.name);
        QVERIFY(reader.canAnnotate);
        QVERIFY(reader.linksEnabled);
        QVERIFY(!reader.embedded);
        QVERIFY(reader.sessionDayId.isEmpty());
        // The recording opener never loads anything, so the test runs the loader itself to see
        // that it fetches the converted PDF.
        const QByteArray pdf = waitTask(reader.loader());
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(h.server().lastRequest("GET", u"/DocumentCenter/Preview/{id}"_s).path,
                 u"/DocumentCenter/Preview/"_s + file);
        // The reader's "open original" downloads the file.
        reader.onOpenOriginal();
        // The download runs on after the callback has returned, so the launch has to be awaited.
        QTRY_COMPARE(h.launcher->opened.size(), 1);
    } else if (opens == "preview"_L1) {
        QTRY_VERIFY(qobject_cast<DocPreviewScreen*>(h.stack->currentWidget()));
        // A file shown in the preview page must not have gone to the reader as well.
        QVERIFY(h.readers.isEmpty());
    } else {
        QTRY_COMPARE(h.launcher->opened.size(), 1);
        QCOMPARE(h.launcher->opened.first().fileName(), u"Budget working files.zip"_s);
        QVERIFY(h.readers.isEmpty());
    }
}

// The extension is added unless the name ends with a dot and that extension in any case: "Graph"
// ends in "ph" but has no dot, so it becomes "Graph.ph". Slashes become underscores, which turns
// "../../x" into one plain file name inside the folder.
void DocumentCenterScreenTest::downloadSaveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("extension added") << u"Report"_s << u"pdf"_s << u"Report.pdf"_s << true << QString();
    QTest::newRow("kept in any case") << u"Budget.PDF"_s << u"pdf"_s << u"Budget.PDF"_s << true << QString();
    QTest::newRow("a name merely ending in the letters")
        << u"Graph"_s << u"ph"_s << u"Graph.ph"_s << true << QString();
    QTest::newRow("server path stays in the folder")
        << u"../../x"_s << u"pdf"_s << u".._.._x.pdf"_s << true << QString();
    // Files that the desktop could run as programs are saved but not handed to the launcher.
    for (const QString& ext : {u"exe"_s, u"sh"_s, u"desktop"_s})
        QTest::newRow(qPrintable(ext + u" saved, never opened"_s))
            << u"setup"_s << ext << u"setup."_s + ext << false << u"*"_s;
}

void DocumentCenterScreenTest::downloadSaveNames()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(QString, saved);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    Harness h;
    // Replaces the demo library's route with a tiny answer, because only the name and the opening
    // matter here.
    h.server().route("GET", u"/DocumentCenter/File/{id}"_s, [](const RecordedRequest&) {
        return TestResponse::bytes("%PDF-1.4 tiny", "application/pdf");
    });
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    // The record is made by hand and is not in the listing; the download needs only its id, name
    // and extension.
    DocFile file;
    file.id = u"f-x"_s;
    file.name = name;
    file.extension = ext;
    // Waits until the whole download is done, so the checks below can look at the disk and the
    // launcher at once.
    waitTask(page->_download(file));
    const QString path = QDir(openedDocumentsFolder()).filePath(saved);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    if (opened) {
        QCOMPARE(h.launcher->opened.size(), 1);
        QCOMPARE(h.launcher->opened.first().toLocalFile(), path);
    } else {
        // For these types the file is on disk, nothing was opened, and the message left behind is
        // neither an error nor the text of a download still running.
        QVERIFY(h.launcher->opened.isEmpty());
        QVERIFY(!h.message().startsWith(u"Download failed"_s));
        QVERIFY(!h.message().startsWith(u"Downloading"_s));
    }
    // Removed so that a later row cannot find a file it did not save.
    QFile::remove(path);
}

// A switch must send the new company with the next listing, drop the rows of other companies and
// clear the chosen workspace, which belonged to the earlier selection.
void DocumentCenterScreenTest::companySwitchReloadsWithTheNewCompany()
{
    Harness h;
    // A workspace is chosen first so that the switch has something to clear.
    h.scope().read(selectedWorkspaceProvider.notifier).set(u"Fleet Board"_s);
    DocumentCenterScreen* page = h.open();
    QVERIFY(rowOf(page, u"fo-fleet-board"_s) >= 0);
    const int before = h.listings();
    page->openCompanyPicker();
    CompanySwitcherSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = openDialog<CompanySwitcherSheet>()));
    sheet->choose(kNorthwind);
    // Waits for a new request before reading the last one; otherwise the header checked could be
    // that of the first listing.
    QTRY_VERIFY(h.listings() > before);
    QCOMPARE(h.server().lastRequest("GET", kContents).header("X-Company-Id"), QByteArray("co-northwind"));
    QCOMPARE(h.scope().read(selectedWorkspaceProvider), QString());
    QTRY_VERIFY(rowOf(page, u"fo-fleet-board"_s) < 0);
    // Shared folders stay listed whichever company is chosen.
    QVERIFY(rowOf(page, u"fo-policies"_s) >= 0);
    QCOMPARE(qobject_cast<QAbstractButton*>(page->header())->text(), u"Northwind Holdings"_s);

    // All companies clears the selection and sends none.
    page->openCompanyPicker();
    QTRY_VERIFY((sheet = openDialog<CompanySwitcherSheet>()));
    // An empty choice means all companies. The header must then be missing from the request and
    // the second company's folder has to come back.
    sheet->choose(std::nullopt);
    QTRY_VERIFY(rowOf(page, u"fo-fleet-board"_s) >= 0);
    QVERIFY(h.server().lastRequest("GET", kContents).header("X-Company-Id").isEmpty());
    QCOMPARE(h.scope().read(selectedCompanyProvider), std::nullopt);
}

// A folder opens as a new page on the stack rather than changing the page it was opened from, so
// each level keeps its own search.
void DocumentCenterScreenTest::folderOpensItsOwnPage()
{
    Harness h;
    DocumentCenterScreen* root = h.open();
    typeSearch(root, u"board"_s);
    root->openRow(rowOf(root, u"fo-board"_s));
    DocumentCenterScreen* board = nullptr;
    // The root is a page of the same type and is current until the push, so the wait also demands
    // a different page.
    QTRY_VERIFY((board = qobject_cast<DocumentCenterScreen*>(h.stack->currentWidget())) && board != root);
    QCOMPARE(board->folderId(), u"fo-board"_s);
    QCOMPARE(board->title(), u"Board of Directors"_s);
    // The search stays with its own level.
    QVERIFY(board->search()->text().isEmpty());
    // This page was opened by the root and not by the harness, so its listing has to be awaited
    // separately.
    Harness::waitListed(board);
    QCOMPARE(titles(board), (QStringList{u"2026 Meetings"_s, u"Resolutions"_s}));
    // F5 reloads, keeping the listing shown.
    const int before = h.listings();
    QTest::keyClick(board, Qt::Key_F5);
    QTRY_VERIFY(h.listings() > before);
    // The list view must still exist after the reload was requested; a return to the loading state
    // would make the listing flicker.
    QVERIFY(board->view());
}

// A dash in the sent column means that no request may be made. This holds for an unchanged name,
// for blanks and for a cancelled prompt.
void DocumentCenterScreenTest::renameSendsOnlyARealChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // "-" for nothing
    QTest::newRow("same name") << u"Finance"_s << u"-"_s;
    QTest::newRow("blanks only") << u"   "_s << u"-"_s;
    QTest::newRow("cancelled") << u"<cancel>"_s << u"-"_s;
    QTest::newRow("trimmed") << u"  Treasury "_s << u"Treasury"_s;
}

void DocumentCenterScreenTest::renameSendsOnlyARealChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    Harness h(QList<CompanyBranding>{});
    DocumentCenterScreen* page = h.open();
    // The second argument is the value of a menu entry, so this runs the same path as choosing it
    // from the row's menu.
    page->choose(rowOf(page, u"fo-finance"_s), u"rename"_s);
    QTRY_VERIFY(openDialog<FieldsDialog>());
    // The prompt starts with the present name, which is what an unchanged answer is compared with.
    QCOMPARE(openDialog<FieldsDialog>()->text(0), u"Finance"_s);
    answerPrompt(typed);
    if (sent == "-"_L1) {
        // Nothing can be awaited when no request is expected, so a short pause gives a wrong one
        // time to arrive.
        QTest::qWait(50);
        QVERIFY(h.server().requests("POST", u"/DocumentCenter/RenameFolder"_s).isEmpty());
        return;
    }
    QTRY_COMPARE(h.message(), u"Renamed"_s);
    // The whole body is compared, so an extra field would fail as well as an untrimmed name.
    QCOMPARE(bodyOf(h.server().lastRequest("POST", u"/DocumentCenter/RenameFolder"_s)),
             (QJsonObject{{u"id"_s, u"fo-finance"_s}, {u"name"_s, sent}}));
    // The row is looked up again on every try, because the reload may move the renamed folder.
    QTRY_VERIFY(rowOf(page, u"fo-finance"_s) >= 0 &&
                page->model()->folderAt(rowOf(page, u"fo-finance"_s)).name == sent);
    QVERIFY(!page->isBusy());
}

void DocumentCenterScreenTest::deleteAsksAndAFailedOneKeepsTheRow()
{
    Harness h(QList<CompanyBranding>{});
    DocumentCenterScreen* page = h.open(u"fo-finance-budget"_s);
    // Opens the delete dialog for a row, checks its question and presses the named button, so the
    // cancelled and the confirmed attempt differ only in that.
    const auto confirm = [&](const QString& id, const QString& button) {
        page->choose(rowOf(page, id), u"delete"_s);
        ChoiceDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->window()->findChild<ChoiceDialog*>(u"deleteDialog"_s)));
        QCOMPARE(dialog->text(), u"This file will be removed."_s);
        dialog->findChild<QPushButton*>(button)->click();
    };
    confirm(u"fi-budget-notes"_s, u"cancel"_s);
    QTest::qWait(50);
    QVERIFY(h.server().requests("POST", u"/DocumentCenter/DeleteFile"_s).isEmpty());

    // From here on the server refuses the deletion with a 409, replacing the answer of the demo
    // library.
    h.server().routeJson("POST", u"/DocumentCenter/DeleteFile"_s, QJsonObject{{u"message"_s, u"Locked."_s}},
                         409);
    const int before = h.listings();
    confirm(u"fi-budget-notes"_s, u"confirmDelete"_s);
    QTRY_VERIFY(!h.server().requests("POST", u"/DocumentCenter/DeleteFile"_s).isEmpty());
    // The refusal has been handled once the page is no longer busy; only then are the message and
    // the rows worth checking.
    QTRY_VERIFY(!page->isBusy());
    QVERIFY(!h.message().isEmpty());
    QVERIFY(h.message() != u"Deleted"_s);
    // A refused deletion changes nothing on the server, so the listing is not loaded again and the
    // row stays.
    QCOMPARE(h.listings(), before);
    QVERIFY(rowOf(page, u"fi-budget-notes"_s) >= 0);
}

void DocumentCenterScreenTest::moveAndCopyUseThePicker()
{
    Harness h(QList<CompanyBranding>{});
    DocumentCenterScreen* page = h.open(u"fo-finance-budget"_s);
    // Copying comes first because the file must still be in this folder for the move; after the
    // move its row is gone.
    for (const QString& action : {u"copy"_s, u"move"_s}) {
        page->choose(rowOf(page, u"fi-budget-notes"_s), action);
        DocFolderPickerScreen* picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<DocFolderPickerScreen*>(h.stack->currentWidget())));
        QCOMPARE(picker->title(), action == "copy"_L1 ? u"Copy to"_s : u"Move to"_s);
        // The root cannot take files.
        QVERIFY(!picker->_canSelect());
        picker->open(u"fo-audit"_s, u"Audit Committee"_s);
        QVERIFY(picker->_canSelect());
        picker->confirmButton()->click();
        QTRY_COMPARE(h.message(), action == "copy"_L1 ? u"Copied"_s : u"Moved"_s);
        const QString path =
            action == "copy"_L1 ? u"/DocumentCenter/CopyFile"_s : u"/DocumentCenter/MoveFile"_s;
        QCOMPARE(bodyOf(h.server().lastRequest("POST", path)),
                 (QJsonObject{{u"id"_s, u"fi-budget-notes"_s}, {u"targetFolderId"_s, u"fo-audit"_s}}));
        // The message appears before the page has finished, and the next round should not begin
        // while it is still busy.
        QTRY_VERIFY(!page->isBusy());
    }
    QTRY_VERIFY(rowOf(page, u"fi-budget-notes"_s) < 0);
}

// A folder may be moved to the root, where a file may not. The picker can therefore be confirmed
// at once, and the body leaves the target field out instead of sending it empty.
void DocumentCenterScreenTest::moveFolderToTheRootSendsNoTarget()
{
    Harness h(QList<CompanyBranding>{});
    DocumentCenterScreen* page = h.open(u"fo-board"_s);
    page->choose(rowOf(page, u"fo-board-resolutions"_s), u"move"_s);
    DocFolderPickerScreen* picker = nullptr;
    QTRY_VERIFY((picker = qobject_cast<DocFolderPickerScreen*>(h.stack->currentWidget())));
    QVERIFY(picker->_canSelect());
    picker->confirmButton()->click();
    QTRY_COMPARE(h.message(), u"Moved"_s);
    QCOMPARE(bodyOf(h.server().lastRequest("POST", u"/DocumentCenter/MoveFolder"_s)),
             (QJsonObject{{u"id"_s, u"fo-board-resolutions"_s}}));
    QTRY_VERIFY(rowOf(page, u"fo-board-resolutions"_s) < 0);
}

// Choosing the status that is already set still sends a request and shows the message; the sheet
// does not skip it as the rename prompt does with an unchanged name.
void DocumentCenterScreenTest::statusIsSentEvenWhenUnchanged()
{
    Harness h(QList<CompanyBranding>{});
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    page->choose(rowOf(page, u"fi-audit-charter"_s), u"status"_s);
    QWidget* sheet = nullptr;
    QTRY_VERIFY((sheet = page->window()->findChild<QWidget*>(u"statusSheet"_s)));
    // The sheet marks the present status, so this confirms that the file is approved before the
    // same entry is pressed again.
    QVERIFY(sheet->findChild<QWidget*>(u"statusApproved"_s)->property("current").toBool());
    QVERIFY(!sheet->findChild<QWidget*>(u"statusDraft"_s)->property("current").toBool());
    qobject_cast<QAbstractButton*>(sheet->findChild<QWidget*>(u"statusApproved"_s))->click();
    QTRY_COMPARE(h.message(), u"Status: Approved"_s);
    QCOMPARE(bodyOf(h.server().lastRequest("POST", u"/DocumentCenter/ChangeStatus"_s)),
             (QJsonObject{{u"id"_s, u"fi-audit-charter"_s}, {u"status"_s, u"Approved"_s}}));
}

// At the root a new folder needs an owner, chosen by chips: with a company in focus the choice is
// that company or shared, without one it is any company or shared. Below the root there are no
// chips and the parent is sent instead. The body is compared as text, so the order of its fields
// counts.
void DocumentCenterScreenTest::addSheetVariants_data()
{
    QTest::addColumn<int>("companies");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("chips"); // the selected chip starred
    QTest::addColumn<QString>("chip");      // tapped before "New folder", or empty
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("body");
    QTest::newRow("root without company") << 0 << QString() << QString() << QStringList() << QString()
                                          << QString() << uR"({"name":"Board papers"})"_s;
    QTest::newRow("root, focused company, shared chosen")
        << 2 << kNorthwind << QString() << QStringList{u"*Northwind Holdings"_s, u"Shared with everyone"_s}
        << u"Shared with everyone"_s << u"New folders are shared with every company."_s
        << uR"({"name":"Board papers","companyId":"00000000-0000-0000-0000-000000000000"})"_s;
    QTest::newRow("root, no focus: every company then shared")
        << 2 << QString() << QString()
        << QStringList{u"Northwind Holdings"_s, u"Northwind Fleet"_s, u"*Shared with everyone"_s}
        << u"Northwind Fleet"_s << u"New folders are saved to Northwind Fleet."_s
        << uR"({"name":"Board papers","companyId":"co-northwind-fleet"})"_s;
    QTest::newRow("below the root") << 2 << QString() << u"fo-audit"_s << QStringList() << QString()
                                    << QString()
                                    << uR"({"parentFolderId":"fo-audit","name":"Board papers"})"_s;
}

void DocumentCenterScreenTest::addSheetVariants()
{
    QFETCH(int, companies);
    QFETCH(QString, selected);
    QFETCH(QString, folder);
    QFETCH(QStringList, chips);
    QFETCH(QString, chip);
    QFETCH(QString, info);
    QFETCH(QString, body);
    Harness h(bothCompanies().mid(0, companies));
    if (!selected.isEmpty())
        h.scope().read(selectedCompanyProvider.notifier).set(selected);
    DocumentCenterScreen* page = h.open(folder);
    KitModalSheet* sheet = page->_openAddSheet();
    QVERIFY(sheet);
    QWidget* content = sheet->content();
    QStringList shown;
    QPushButton* tapped = nullptr;
    // A star marks the selected chip, so one list shows the chips, their order and the choice made
    // beforehand.
    for (auto* button : content->findChildren<QPushButton*>(u"destinationChip"_s)) {
        shown.append((button->property("selected").toBool() ? u"*"_s : QString()) + button->text());
        if (button->text() == chip)
            tapped = button;
    }
    QCOMPARE(shown, chips);
    // Uploading is offered only inside a folder, as the root takes no files.
    QCOMPARE(content->findChild<QWidget*>(u"uploadRow"_s) != nullptr, !folder.isEmpty());
    auto* newFolder = content->findChild<QAbstractButton*>(u"newFolderRow"_s);
    QVERIFY(newFolder);
    // The row is a button made up of several labels, so their texts are gathered before looking
    // for the explanation expected.
    const QStringList texts = [&] {
        QStringList all;
        for (auto* t : newFolder->findChildren<KitText*>())
            all.append(t->text());
        return all;
    }();
    QVERIFY(texts.contains(folder.isEmpty() ? u"Documents are uploaded inside folders"_s
                                            : u"Inside this folder"_s));
    // The chip is tapped before the information line is read, since that line names the
    // destination now chosen.
    if (tapped)
        tapped->click();
    auto* line = content->findChild<KitText*>(u"destinationInfo"_s);
    // Without chips there is no such line, which counts as an empty text.
    QCOMPARE(line ? line->text() : QString(), info);
    newFolder->click();
    // The blanks around the name must not reach the server; the expected bodies hold it trimmed.
    answerPrompt(u" Board papers "_s);
    QTRY_COMPARE(h.message(), u"Folder created"_s);
    QCOMPARE(QString::fromUtf8(h.server().lastRequest("POST", u"/DocumentCenter/CreateFolder"_s).body), body);
}

// A PDF is done once it is uploaded, while other types go through a second phase in which the page
// waits for the conversion. The last extension decides: "Board.v2.final.csv" is a csv.
void DocumentCenterScreenTest::uploadPhases_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("converts");
    QTest::newRow("pdf") << u"Minutes.pdf"_s << false;
    QTest::newRow("docx waits for the conversion") << u"Minutes.docx"_s << true;
    QTest::newRow("several dots, judged by the last") << u"Board.v2.final.csv"_s << true;
}

void DocumentCenterScreenTest::uploadPhases()
{
    QFETCH(QString, name);
    QFETCH(bool, converts);
    Harness h(QList<CompanyBranding>{});
    h.picker->next = PickedFile(name, QByteArray("%PDF-1.4 uploaded"));
    // Both answers come late enough for each phase to be seen.
    h.server().setFault("POST", u"/DocumentCenter/Upload"_s,
                        RouteFault::delayed(std::chrono::milliseconds(600)));
    // The preview request is the one that waits for the conversion, so delaying it keeps the
    // second phase on screen.
    h.server().setFault("GET", u"/DocumentCenter/Preview/{id}"_s,
                        RouteFault::delayed(std::chrono::milliseconds(1200)));
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    const int before = h.listings();
    bool done = false;
    // The coroutine takes its values as parameters because these are copied into its frame.
    // Captures would belong to the temporary lambda, which is gone before the upload ends.
    spawn([](DocumentCenterScreen* p, bool* finished) -> QCoro::Task<> {
        co_await p->_upload();
        *finished = true;
    }(page, &done));
    DocProgressDialog* dialog = nullptr;
    // The upload is still running at this point, which is why it was started without waiting for
    // it.
    QTRY_VERIFY((dialog = openDialog<DocProgressDialog>()));
    QCOMPARE(dialog->phase(), u"Uploading…"_s);
    if (converts) {
        QTRY_COMPARE(dialog->phase(), u"Converting to PDF…"_s);
        QTRY_VERIFY(h.listings() > before);
    }
    QTRY_VERIFY(done);
    QTRY_VERIFY(!openDialog<DocProgressDialog>());
    QCOMPARE(h.message(), u"Uploaded "_s + name);
    const RecordedRequest upload = h.server().lastRequest("POST", u"/DocumentCenter/Upload"_s);
    QCOMPARE(upload.queryValue(u"folderId"_s), u"fo-audit"_s);
    QCOMPARE(upload.parts.size(), 1);
    // The name is the one the picker reported, without the prefix of the file on disk.
    QCOMPARE(upload.parts.first().fileName, name);
    // A file that needs converting causes exactly one preview request and a PDF causes none.
    QCOMPARE(h.server().requests("GET", u"/DocumentCenter/Preview/{id}"_s).size(), converts ? 1 : 0);
    QTRY_VERIFY(h.listings() > before);
}

// The first column holds either a keyword that sets up a special picker or server, or a plain file
// name to be picked. A star at the end of a message means that only its beginning is compared.
void DocumentCenterScreenTest::uploadRefusalsAndPickerMessages_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("message");
    QTest::newRow("picker fails") << u"fail"_s << u"File picker error: *"_s;
    QTest::newRow("no bytes") << u"empty"_s << u"Could not read the file."_s;
    QTest::newRow("wrong type")
        << u"Notes.txt"_s << u"Only PDF and Office files (Word, Excel, PowerPoint, CSV) can be uploaded."_s;
    QTest::newRow("no dot") << u"README"_s
                            << u"Only PDF and Office files (Word, Excel, PowerPoint, CSV) can be uploaded."_s;
    // An upload answer that lists no files still counts as a success, but there is no id to
    // convert, so no preview is requested although a pptx would normally need it.
    QTest::newRow("answer without files") << u"nofiles"_s << u"Uploaded Deck.pptx"_s;
}

void DocumentCenterScreenTest::uploadRefusalsAndPickerMessages()
{
    QFETCH(QString, case_);
    QFETCH(QString, message);
    Harness h(QList<CompanyBranding>{});
    if (case_ == "fail"_L1)
        h.picker->fail = true;
    else if (case_ == "empty"_L1)
        h.picker->next = PickedFile(u"Deck.pdf"_s, QByteArray());
    else if (case_ == "nofiles"_L1) {
        h.picker->next = PickedFile(u"Deck.pptx"_s, QByteArray("pptx bytes"));
        h.server().routeJson("POST", u"/DocumentCenter/Upload"_s, QJsonArray());
    } else
        h.picker->next = PickedFile(case_, QByteArray("bytes"));
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    waitTask(page->_upload());
    // The dialog is given the same list of extensions that the refusals are about.
    QCOMPARE(h.picker->askedFor, docUploadExtensions());
    if (message.endsWith(u'*'))
        QVERIFY2(h.message().startsWith(message.chopped(1)), qPrintable(h.message()));
    else
        QCOMPARE(h.message(), message);
    QVERIFY(h.server().requests("GET", u"/DocumentCenter/Preview/{id}"_s).isEmpty());
    // The refused cases must stop before anything is sent; only the answer without files gets as
    // far as the server.
    QCOMPARE(h.server().requests("POST", u"/DocumentCenter/Upload"_s).size(), case_ == "nofiles"_L1 ? 1 : 0);
}

// A new version goes to the id of the existing file and keeps the picked file's own name, whatever
// its extension.
void DocumentCenterScreenTest::newVersionMayChangeTheType()
{
    Harness h(QList<CompanyBranding>{});
    h.picker->next = PickedFile(u"Charter rev B.docx"_s, QByteArray("docx bytes"));
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    page->choose(rowOf(page, u"fi-audit-charter"_s), u"version"_s);
    QTRY_COMPARE(h.message(), u"New version uploaded"_s);
    const RecordedRequest sent = h.server().lastRequest("POST", u"/DocumentCenter/ReplaceVersion"_s);
    QCOMPARE(sent.queryValue(u"fileId"_s), u"fi-audit-charter"_s);
    // The file is read from the last part of the form, and its bytes have to match what the picker
    // wrote to disk.
    QCOMPARE(sent.parts.last().fileName, u"Charter rev B.docx"_s);
    QCOMPARE(sent.parts.last().body, QByteArray("docx bytes"));
    QTRY_VERIFY(!page->isBusy());
}

void DocumentCenterScreenTest::transfersShowPercentAndCancel_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("download arrives whole") << u"download"_s << false;
    QTest::newRow("download cancelled halfway") << u"download"_s << true;
    QTest::newRow("upload cancelled") << u"upload"_s << true;
}

void DocumentCenterScreenTest::transfersShowPercentAndCancel()
{
    QFETCH(QString, transfer);
    QFETCH(bool, cancel);
    // Eight megabytes take many chunks to arrive, so progress can be seen along the way. The
    // server makes the bytes as it goes and never holds the whole file.
    constexpr qint64 kSize = 8 * 1024 * 1024;
    Harness h(QList<CompanyBranding>{});
    h.server().route("GET", u"/DocumentCenter/File/{id}"_s, [cancel](const RecordedRequest&) {
        TestResponse answer = TestResponse::streamed(
            kSize, [](qint64, qint64 length) { return QByteArray(length, 'p'); }, "application/pdf");
        // A held answer stops after 4 of its 8 megabytes, so the dialog rests at 50% until the
        // test cancels. Without the hold, the download might finish first.
        return cancel ? answer.heldAt(kSize / 2) : answer;
    });
    h.picker->next = PickedFile(u"Minutes.pdf"_s, QByteArray(1024 * 1024, 'm'));
    DocumentCenterScreen* page = h.open(u"fo-audit"_s);
    const int before = h.listings();
    DocFile file;
    file.id = u"f-big"_s;
    file.name = u"Big pack"_s;
    file.extension = u"pdf"_s;
    bool done = false;
    if (transfer == "download"_L1) {
        // The file record is passed by value, so the running download has its own copy and does
        // not depend on the test's variable.
        spawn([](DocumentCenterScreen* p, DocFile f, bool* finished) -> QCoro::Task<> {
            co_await p->_download(f);
            *finished = true;
        }(page, file, &done));
    } else {
        spawn([](DocumentCenterScreen* p, bool* finished) -> QCoro::Task<> {
            co_await p->_upload();
            *finished = true;
        }(page, &done));
    }
    DocProgressDialog* dialog = nullptr;
    // An uncancelled download may finish before its dialog is ever seen, so either outcome ends
    // the wait. The pointer can then be null, which is why only the cancelling rows go on to use
    // it.
    QTRY_VERIFY(done || (dialog = openDialog<DocProgressDialog>()));
    if (cancel) {
        QVERIFY(dialog);
        auto* button = dialog->findChild<QPushButton*>(u"progressCancel"_s);
        QVERIFY(button && button->isVisible());
        // The percentage is compared for the download alone, as the upload is not held at a known
        // point.
        if (transfer == "download"_L1) {
            QCOMPARE(dialog->phase(), u"Downloading Big pack..."_s);
            QTRY_COMPARE(dialog->percent(), u"50%"_s);
        }
        button->click();
    }
    // Awaited in all rows, because the coroutine writes to this local variable and must not
    // outlast the test.
    QTRY_VERIFY(done);
    QTRY_VERIFY(!openDialog<DocProgressDialog>());
    const QString saved = QDir(openedDocumentsFolder()).filePath(u"Big pack.pdf"_s);
    if (!cancel) {
        // A full size proves that the parts were put together completely; the file is then removed
        // so that it cannot affect another row.
        QCOMPARE(QFileInfo(saved).size(), kSize);
        QCOMPARE(h.launcher->opened.size(), 1);
        QFile::remove(saved);
        return;
    }
    QVERIFY(h.launcher->opened.isEmpty());
    // Nothing is left of the cancelled transfer, not even a partial copy.
    const QStringList left =
        QDir(openedDocumentsFolder()).entryList({u"Big pack*"_s}, QDir::Files | QDir::Hidden);
    // For the cancelled upload this holds from the start, as it saves nothing in this folder.
    QCOMPARE(left, QStringList{});
    if (transfer == "download"_L1) {
        QCOMPARE(h.message(), u"Download cancelled"_s);
    } else {
        QCOMPARE(h.message(), u"Upload cancelled"_s);
        // The server may have kept the file: the listing is loaded again.
        QTRY_VERIFY(h.listings() > before);
    }
}

// Walks through the states of the library for one combination of theme and language and saves a
// picture of each. The steps build on one another, so a sheet has to be dismissed before the next
// is opened.
void DocumentCenterScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h;
    // The language is set through the provider and awaited before the first page is built, so that
    // its texts are in that language.
    waitTask(h.scope()
                 .read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const auto shoot = [&](const QString& name) {
        // The pause lets sheets, dialogs and layouts settle and paint before the window is
        // grabbed.
        QTest::qWait(120);
        QVERIFY(h.window.grab().save(screenshotPath(name + u"_"_s + appearanceName(dark, arabic))));
    };
    DocumentCenterScreen* root = h.open();
    shoot(u"doc_library_root_all"_s);
    root->_openAddSheet();
    shoot(u"doc_library_add_sheet_root"_s);
    KitModalSheet::of(h.window.findChild<QWidget*>(u"addSheet"_s))->dismiss();
    root->openCompanyPicker();
    shoot(u"doc_library_company_picker"_s);
    // No wait is needed to find the sheet, since taking the picture has already let it open.
    openDialog<CompanySwitcherSheet>()->choose(kNorthwind);
    QTRY_COMPARE(qobject_cast<QAbstractButton*>(root->header())->text(), u"Northwind Holdings"_s);
    // The header changes as soon as the company is chosen, but the rows change only with the new
    // listing, so both are awaited.
    QTRY_VERIFY(rowOf(root, u"fo-fleet-board"_s) < 0);
    shoot(u"doc_library_root_focused"_s);
    DocumentCenterScreen* folder = h.open(u"fo-board-2026-dec"_s, u"December"_s);
    shoot(u"doc_library_folder"_s);
    folder->_openAddSheet();
    shoot(u"doc_library_add_sheet_below"_s);
    KitModalSheet::of(h.window.findChild<QWidget*>(u"addSheet"_s))->dismiss();
    folder->choose(rowOf(folder, u"fi-dec-pack"_s), u"status"_s);
    shoot(u"doc_library_status_sheet"_s);
    KitModalSheet::of(h.window.findChild<QWidget*>(u"statusSheet"_s))->dismiss();
    // A text that no file name contains, to bring up the message for a search without results.
    typeSearch(folder, u"nothing like it"_s);
    shoot(u"doc_library_no_match"_s);
    DocumentCenterScreen* empty = h.open(u"fo-board-resolutions"_s);
    Q_UNUSED(empty);
    shoot(u"doc_library_empty_or_single"_s);
    auto* progress = new DocProgressDialog(L10n::t(u"Converting to PDF…"_s), &h.window);
    progress->open();
    // The dialog is a window of its own: it is shot by itself.
    const auto shootDialog = [&](const QString& name) {
        QTest::qWait(120);
        QVERIFY(progress->grab().save(screenshotPath(name + u"_"_s + appearanceName(dark, arabic))));
    };
    shootDialog(u"doc_library_progress_converting"_s);
    progress->setPhase(L10n::t(u"Uploading…"_s));
    progress->setCancellable(true);
    // Gives a steady 42 out of 100, so the picture does not depend on the timing of a real
    // transfer.
    progress->setProgress(42, 100);
    shootDialog(u"doc_library_progress_percent"_s);
    progress->done(0);
    // Closed and deleted here and not left to its parent, so it is gone before the harness closes
    // the pages and the window.
    delete progress;
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it must be
// included after it.
QTEST_MAIN(DocumentCenterScreenTest)
#include "tst_document_center_screen.moc"
