/*
 * Tests the access page of a document and the folder and file pickers against a test server that
 * answers with small fixed data. Each test hands the harness a function that sets up routes and
 * faults, opens a page, drives it through its widgets, and then compares the visible text and the
 * requests the server recorded. Loading is asynchronous, so the QTRY macros wait for a state
 * before the next step relies on it. Widgets are found by object name plus a dynamic property such
 * as the grant id, so those names are part of what the tests fix.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/documents/ui/doc_folder_picker_screen.h"
#include "features/documents/ui/doc_permissions_screen.h"
#include "features/documents/ui/library_file_picker_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A pattern, not a path: {kind} and {id} match any value, and handlers read them from the
// request's params. The same constant registers the route and looks up its requests.
const QString kGrants = u"/DocumentCenter/Permissions/{kind}/{id}"_s;
const QString kGrant = u"/DocumentCenter/Permissions"_s;
const QString kRevoke = u"/DocumentCenter/Permissions/Revoke"_s;
const QString kUsers = u"/api/users/active"_s;
const QString kContents = u"/DocumentCenter/Contents"_s;

// Shared by the directory and the grants, so that a grant's principal id can be matched to a
// user's name.
const QString kDaniel = u"u-daniel"_s;
const QString kSofia = u"u-sofia"_s;

// Two complete users and two edge cases: one with an empty id, who can't be granted anything, and
// one without a name, for whom the e-mail has to stand in.
QJsonArray directory()
{
    return QJsonArray{
        QJsonObject{{u"id"_s, kDaniel},
                    {u"fullName"_s, u"Daniel Okafor"_s},
                    {u"email"_s, u"daniel@northwind.example"_s}},
        QJsonObject{{u"id"_s, kSofia},
                    {u"fullName"_s, u"Sofia Lindqvist"_s},
                    {u"email"_s, u"sofia@northwind.example"_s}},
        QJsonObject{{u"id"_s, u""_s}, {u"fullName"_s, u"No id"_s}},
        QJsonObject{{u"id"_s, u"u-omar"_s}, {u"email"_s, u"omar@northwind.example"_s}},
    };
}

// Covers three cases: g1 has an exact level and a known user, g2 has a level that differs only in
// case, and g3 has an empty level and a principal missing from the directory.
QJsonArray grants()
{
    return QJsonArray{
        QJsonObject{{u"id"_s, u"g1"_s}, {u"principalId"_s, kDaniel}, {u"permissionLevel"_s, u"Edit"_s}},
        QJsonObject{{u"id"_s, u"g2"_s}, {u"principalId"_s, kSofia}, {u"permissionLevel"_s, u"edit"_s}},
        QJsonObject{{u"id"_s, u"g3"_s}, {u"principalId"_s, u"u-gone"_s}, {u"permissionLevel"_s, u""_s}},
    };
}

// The library: the root holds two folders, "Board" holds "2026" (and a file), "2026" is a leaf.
QJsonObject listing(const QString& folderId)
{
    // The child count is given by hand and not taken from the nested listing, so a new subfolder
    // under "board" also needs the number in the root listing changed.
    const auto folder = [](const QString& id, const QString& name, int children) {
        return QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"childFolderCount"_s, children}};
    };
    // The extensions are spelled differently on purpose of the checks: "Budget 2027" with "XLSX"
    // must be shown as "Budget 2027.xlsx", while "notes.txt" with ".txt" must not get its
    // extension twice.
    const auto file = [](const QString& id, const QString& name, const QString& ext, const QString& size) {
        return QJsonObject{
            {u"id"_s, id}, {u"displayName"_s, name}, {u"extension"_s, ext}, {u"sizeLabel"_s, size}};
    };
    // The root is asked for with an empty folder id.
    if (folderId.isEmpty())
        return {
            {u"folders"_s, QJsonArray{folder(u"board"_s, u"Board"_s, 1), folder(u"fin"_s, u"Finance"_s, 0)}},
            {u"files"_s, QJsonArray{file(u"f-budget"_s, u"Budget 2027"_s, u"XLSX"_s, u"410 KB"_s),
                                    file(u"f-notes"_s, u"notes.txt"_s, u".txt"_s, u""_s)}}};
    if (folderId == "board"_L1)
        return {{u"folders"_s, QJsonArray{folder(u"y2026"_s, u"2026"_s, 0)}},
                {u"files"_s, QJsonArray{file(u"f-pack"_s, u"Board pack"_s, u"pdf"_s, u"2.4 MB"_s)}}};
    // Every other id, known or made up, gets an empty folder and not an error. "y2026" and "fin"
    // rely on this, and so does the file picker test when it opens "empty".
    return {{u"folders"_s, QJsonArray()}, {u"files"_s, QJsonArray()}};
}

// Has the signature the harness expects, so a test can pass it directly or call it first and add
// faults on top.
void serveLibrary(TestOrgServer& server)
{
    server.route("GET", kContents, [](const RecordedRequest& r) {
        return TestResponse::json(listing(r.queryValue(u"folderId"_s)));
    });
}

struct Harness : PageWindow {
    MemberScope member{memberSession(u"Amira Haddad"_s)};

    explicit Harness(const std::function<void(TestOrgServer&)>& prepare)
    {
        // Routes must be in place before a page is opened, since pages send their first requests
        // on their own.
        prepare(member.server);
        showWindow(QSize(720, 620));
    }
    // The pages use the scope inside `member`, and members are destroyed before the base class.
    // Closing the pages in this body ends them while the scope is still alive.
    ~Harness() { closePages(); }
    TestOrgServer& server() { return member.server; }
    ProviderScope& scope() { return *member.scope; }
    // The id "f 1" has a space in it so that the tests can see it percent-encoded in the path and
    // unchanged in a request body.
    DocPermissionsScreen* permissions()
    {
        return open(new DocPermissionsScreen(scope(), u"File"_s, u"f 1"_s, u"Board pack"_s));
    }
};

// Rows share one object name and are told apart by their grantId property. Gives null when the
// grant isn't listed.
QWidget* rowOf(QWidget* page, const QString& grantId)
{
    for (QWidget* row : page->findChildren<QWidget*>(u"grantRow"_s)) {
        if (row->property("grantId").toString() == grantId)
            return row;
    }
    return nullptr;
}

// Expects the grant to be listed, since it goes straight through the found row to its button. Look
// the menu up again after a reload instead of keeping it, as the rows may have been rebuilt.
QMenu* menuOf(QWidget* page, const QString& grantId)
{
    return rowOf(page, grantId)->findChild<QToolButton*>(u"changeAccess"_s)->menu();
}

// The names used are "revokeGrant" and "level" followed by the level, as in "levelView".
// Triggering the action directly avoids opening the popup menu.
QAction* menuAction(QWidget* page, const QString& grantId, const QString& name)
{
    return menuOf(page, grantId)->findChild<QAction*>(name);
}

// Both steps of granting use the same sheet class, so a sheet is recognised by the object name of
// its content. A sheet without content is skipped, and null means that none matches.
KitModalSheet* openSheet(QWidget& window, const QString& contentName)
{
    for (KitModalSheet* sheet : window.findChildren<KitModalSheet*>()) {
        if (sheet->content() && sheet->content()->objectName() == contentName)
            return sheet;
    }
    return nullptr;
}

// Gives the path as text with "*" after a disabled crumb, which marks the folder being shown:
// inside "2026" the result is "Document Center", "Board", "2026*".
QStringList crumbs(QWidget* page)
{
    QStringList out;
    QList<QPushButton*> buttons = page->findChildren<QPushButton*>(u"crumb"_s);
    // Sorts by the index property so that the result follows the path and not the order in which
    // the buttons were created.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->property("index").toInt() < b->property("index").toInt();
    });
    for (QPushButton* b : buttons)
        out.append(b->text() + (b->isEnabled() ? QString() : u"*"_s));
    return out;
}

// Titles come in the order of the child widgets, and the tests compare them as ordered lists. Each
// row must have a "rowTitle" label.
QStringList rowTitles(QWidget* page, const QString& rowName)
{
    QStringList out;
    for (QAbstractButton* row : page->findChildren<QAbstractButton*>(rowName))
        out.append(row->findChild<KitText*>(u"rowTitle"_s)->text());
    return out;
}

// Finds one row by a property such as "folderId" or "userId", or gives null. QObject::property()
// takes a plain char string, hence the conversion to Latin-1.
QAbstractButton* row(QWidget* page, const QString& rowName, const QString& property, const QString& id)
{
    for (QAbstractButton* r : page->findChildren<QAbstractButton*>(rowName)) {
        if (r->property(property.toLatin1()).toString() == id)
            return r;
    }
    return nullptr;
}

} // namespace

class DocAccessAndPickersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. Language and theme are global to the
    // process and the screenshot rows change them, while the other tests compare English text.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void levelTable_data();
    void levelTable();
    void grantsWithTheDirectoryBanner();
    void noGrantsAndALoadErrorWithRetry();
    void changingALevel();
    void revokeAsksFirst();
    void grantingWalksBothSheets();
    void grantingWithNobodyLeft();
    void directoryFailsWhenAdding();
    void failedReloadAfterAChangeKeepsTheList();

    void folderPickerAtTheRoot();
    void folderPickerReturnsTheRoot();
    void movedFolderIsNeverListed();
    void leafFolderAndCrumbs();
    void filePickerFilters();
    void filePickerReturnsAFileOrNothing();
    void listingErrorOffersRetry();

    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void DocAccessAndPickersTest::levelTable_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("icon");
    QTest::newRow("View") << u"View"_s << u"Can view"_s << u"View only"_s << int(AppIcon::visibility);
    QTest::newRow("Edit") << u"Edit"_s << u"Can edit"_s << u"Edit"_s << int(AppIcon::edit);
    QTest::newRow("Delete") << u"Delete"_s << u"Can delete"_s << u"Delete"_s << int(AppIcon::deleteOutline);
    // Levels are matched exactly, so "edit" is not "Edit" and falls back to the weakest level,
    // just as the unknown "Owner" does below.
    QTest::newRow("edit in lower case reads as viewing")
        << u"edit"_s << u"Can view"_s << u"View only"_s << int(AppIcon::visibility);
    QTest::newRow("unknown") << u"Owner"_s << u"Can view"_s << u"View only"_s << int(AppIcon::visibility);
}

void DocAccessAndPickersTest::levelTable()
{
    QFETCH(QString, level);
    QFETCH(QString, subtitle);
    QFETCH(QString, label);
    QFETCH(int, icon);
    // These are static functions, so the table needs neither a page nor a server.
    QCOMPARE(DocPermissionsScreen::_levelSubtitle(level), subtitle);
    QCOMPARE(DocPermissionsScreen::_levelLabel(level), label);
    QCOMPARE(int(DocPermissionsScreen::_levelIcon(level)), icon);
    QCOMPARE(DocPermissionsScreen::levels(), (QStringList{u"View"_s, u"Edit"_s, u"Delete"_s}));
}

void DocAccessAndPickersTest::grantsWithTheDirectoryBanner()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        // Only the directory fails. The grants must still load and be listed, so the two requests
        // may not depend on each other.
        server.routeJson("GET", kUsers, QJsonObject{{u"message"_s, u"Directory offline"_s}}, 400);
    });
    auto* page = h.permissions();
    QCOMPARE(page->title(), u"Access · Board pack"_s);
    QTRY_VERIFY(page->grants().has_value());
    // The raw path shows the encoding on the wire: the id "f 1" arrives as "f%201".
    QCOMPARE(h.server().lastRequest("GET", kGrants).rawPath, "/DocumentCenter/Permissions/File/f%201"_ba);
    QCOMPARE(page->findChild<KitText*>(u"usersBannerText"_s)->text(),
             u"Couldn’t load the user directory: Request failed (400)."_s);
    // Without the directory, grants are titled with the principal ids.
    QStringList titles;
    for (QWidget* r : page->findChildren<QWidget*>(u"grantRow"_s))
        titles.append(r->findChild<KitText*>(u"rowTitle"_s)->text());
    QCOMPARE(titles, (QStringList{kDaniel, kSofia, u"u-gone"_s}));
    QVERIFY(page->addButton()->isVisible());

    // A level that differs in case only is shown as viewing, with no check in its menu.
    QCOMPARE(rowOf(page, u"g2"_s)->findChild<KitText*>(u"rowSubtitle"_s)->text(), u"Can view"_s);
    QCOMPARE(rowOf(page, u"g2"_s)->findChild<AppIconView*>(u"levelIcon"_s)->glyph(), AppIcon::visibility);
    // The "present" property marks the level a grant has now. The stored "edit" equals none of the
    // three levels exactly, so no entry may carry the mark, not even the viewing one shown in the
    // row.
    for (QAction* a : menuOf(page, u"g2"_s)->actions())
        QVERIFY(!a->property("present").toBool());
    QVERIFY(menuAction(page, u"g1"_s, u"levelEdit"_s)->property("present").toBool());
    // An empty level also reads as viewing.
    QCOMPARE(rowOf(page, u"g3"_s)->findChild<KitText*>(u"rowSubtitle"_s)->text(), u"Can view"_s);
    QCOMPARE(rowOf(page, u"g1"_s)->findChild<QToolButton*>(u"changeAccess"_s)->toolTip(), u"Change access"_s);
}

void DocAccessAndPickersTest::noGrantsAndALoadErrorWithRetry()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, QJsonArray());
        // The fault covers one request only: the first load gets the 403, and the retry reaches
        // the route's empty list.
        server.setFault("GET", kGrants, RouteFault::withStatus(403).times(1));
        server.routeJson("GET", kUsers, directory());
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->findChild<QWidget*>(u"pageError"_s));
    // A 403 has a sentence of its own, whereas other statuses in these tests, such as 400 and 404,
    // give the general "Request failed" text with the number.
    QCOMPARE(page->findChild<KitText*>(u"errorText"_s)->text(),
             u"Document Center access is restricted for your role."_s);
    // With the grants unknown, nothing can be added yet. The button comes back once the retry has
    // loaded the list, even though that list is empty.
    QVERIFY(!page->addButton()->isVisible());
    QTest::mouseClick(page->findChild<QPushButton*>(u"retry"_s), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<KitText*>(u"grantsEmpty"_s));
    QCOMPARE(page->findChild<KitText*>(u"grantsEmpty"_s)->text(),
             u"No explicit grants. Access follows the parent folder."_s);
    QVERIFY(page->addButton()->isVisible());
    QVERIFY(!page->findChild<QWidget*>(u"usersBanner"_s));
}

void DocAccessAndPickersTest::changingALevel()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        server.routeJson("GET", kUsers, directory());
        server.route("POST", kGrant, [](const RecordedRequest&) { return TestResponse::empty(204); });
        // The delay keeps the page busy long enough for the checks below to see it; an instant
        // answer could be over before the first poll.
        server.setFault("POST", kGrant, RouteFault::delayed(200ms));
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->grants().has_value());
    QCOMPARE(rowOf(page, u"g1"_s)->findChild<KitText*>(u"rowTitle"_s)->text(), u"Daniel Okafor"_s);
    // The present level sends nothing and shows nothing.
    menuAction(page, u"g1"_s, u"levelEdit"_s)->trigger();
    // A fixed wait, because the expected outcome is that nothing happens.
    QTest::qWait(50);
    QCOMPARE(h.server().requests("POST", kGrant).size(), 0);
    QVERIFY(h.messages->currentMessage().isEmpty());
    // A level differing in case only counts as another level.
    menuAction(page, u"g2"_s, u"levelView"_s)->trigger();
    QTRY_VERIFY(page->isBusy());
    // One change at a time: while the request runs, the add button and the menus of the other
    // grants are disabled too.
    QVERIFY(!page->addButton()->isEnabled());
    QVERIFY(!rowOf(page, u"g1"_s)->findChild<QToolButton*>(u"changeAccess"_s)->isEnabled());
    QTRY_VERIFY(!page->isBusy());
    // Compared byte by byte, so the order of the keys counts as well as their values. The scope
    // kind and id come from the page, the principal from the grant and the level from the chosen
    // entry.
    QCOMPARE(
        h.server().lastRequest("POST", kGrant).body,
        R"({"scopeKind":"File","scopeId":"f 1","principalKind":"User","principalId":"u-sofia","isAllow":true,"permissionLevel":"View"})"_ba);
    QCOMPARE(h.messages->currentMessage(), u"Access updated"_s);
    // One load when the page opened and one reload after the change.
    QCOMPARE(h.server().requests("GET", kGrants).size(), 2);
    QCOMPARE(h.server().requests("GET", kUsers).size(), 1); // the directory stays
}

void DocAccessAndPickersTest::revokeAsksFirst()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        server.routeJson("GET", kUsers, directory());
        server.route("POST", kRevoke, [](const RecordedRequest&) { return TestResponse::empty(204); });
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->grants().has_value());
    // Triggering the entry only opens the dialog; the request waits for the confirmation.
    menuAction(page, u"g1"_s, u"revokeGrant"_s)->trigger();
    ChoiceDialog* dialog = nullptr;
    // The assignment inside the macro repeats the lookup on each poll, and the extra parentheses
    // make its result the condition. The pointer is therefore set once the check passes.
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"revokeDialog"_s)));
    QCOMPARE(dialog->title(), u"Revoke access?"_s);
    QCOMPARE(dialog->text(), u"Daniel Okafor will lose access to this item."_s);
    dialog->findChild<QPushButton*>(u"cancel"_s)->click();
    QTest::qWait(50);
    // Cancelling must send nothing.
    QCOMPARE(h.server().requests("POST", kRevoke).size(), 0);

    menuAction(page, u"g3"_s, u"revokeGrant"_s)->trigger();
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"revokeDialog"_s)));
    // This principal isn't in the directory, so the dialog names the id instead. The text also
    // proves that the new dialog was found and not the cancelled one.
    QCOMPARE(dialog->text(), u"u-gone will lose access to this item."_s);
    dialog->findChild<QPushButton*>(u"confirmRevoke"_s)->click();
    QTRY_COMPARE(h.messages->currentMessage(), u"Access revoked"_s);
    // The grant's own id is enough here; neither the scope nor the principal is sent.
    QCOMPARE(h.server().lastRequest("POST", kRevoke).body, R"({"id":"g3"})"_ba);
    QTRY_VERIFY(!page->isBusy());
}

void DocAccessAndPickersTest::grantingWalksBothSheets()
{
    Harness h([](TestOrgServer& server) {
        // Only Daniel has a grant, which leaves Sofia and the nameless user to be offered.
        server.routeJson("GET", kGrants,
                         QJsonArray{QJsonObject{{u"id"_s, u"g1"_s},
                                                {u"principalId"_s, kDaniel},
                                                {u"permissionLevel"_s, u"View"_s}}});
        server.routeJson("GET", kUsers, directory());
        server.route("POST", kGrant, [](const RecordedRequest&) { return TestResponse::empty(204); });
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->grants().has_value());
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    KitModalSheet* users = nullptr;
    QTRY_VERIFY((users = openSheet(h.window, u"userSheet"_s)));
    // Those with a grant and those without an id are not offered; a user without a name shows the e-mail
    // twice.
    QStringList offered;
    for (QAbstractButton* r : users->findChildren<QAbstractButton*>(u"userRow"_s))
        offered.append(r->findChild<KitText*>(u"rowTitle"_s)->text() + u"|"_s +
                       r->findChild<KitText*>(u"rowSubtitle"_s)->text());
    QCOMPARE(offered, (QStringList{u"Sofia Lindqvist|sofia@northwind.example"_s,
                                   u"omar@northwind.example|omar@northwind.example"_s}));
    // Picking a user closes the first step and leads to the choice of level; nothing is sent until
    // a level is picked as well.
    row(users, u"userRow"_s, u"userId"_s, u"u-omar"_s)->click();

    KitModalSheet* levels = nullptr;
    QTRY_VERIFY((levels = openSheet(h.window, u"levelSheet"_s)));
    QStringList shown;
    for (QAbstractButton* r : levels->findChildren<QAbstractButton*>(u"levelRow"_s))
        shown.append(r->property("level").toString() +
                     (r->findChild<QWidget*>(u"checkMark"_s) ? u"✓"_s : QString()));
    // "View" carries the check mark although this user has no grant yet, so it is the level
    // suggested for a new one.
    QCOMPARE(shown, (QStringList{u"View✓"_s, u"Edit"_s, u"Delete"_s}));
    row(levels, u"levelRow"_s, u"level"_s, u"Delete"_s)->click();
    QTRY_COMPARE(h.messages->currentMessage(), u"Access granted"_s);
    // Reads single fields from the parsed body, so this check, unlike the one for changing a
    // level, does not depend on key order.
    QCOMPARE(
        QJsonDocument::fromJson(h.server().lastRequest("POST", kGrant).body).object().value(u"principalId"_s),
        QJsonValue(u"u-omar"_s));
    QCOMPARE(QJsonDocument::fromJson(h.server().lastRequest("POST", kGrant).body)
                 .object()
                 .value(u"permissionLevel"_s),
             QJsonValue(u"Delete"_s));
    // The add button is disabled while the page is busy, so a click sent too early would be lost.
    QTRY_VERIFY(!page->isBusy());

    // Dismissing a sheet ends the flow.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QTRY_VERIFY((users = openSheet(h.window, u"userSheet"_s)));
    users->dismiss();
    QTest::qWait(50);
    // The one request is the grant made above; the dismissed sheet has added none.
    QCOMPARE(h.server().requests("POST", kGrant).size(), 1);
}

void DocAccessAndPickersTest::grantingWithNobodyLeft()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        // All three users drop out: two have a grant already and the third has no id, despite the
        // e-mail. With nobody to offer, a message takes the place of an empty sheet.
        server.routeJson("GET", kUsers,
                         QJsonArray{QJsonObject{{u"id"_s, kDaniel}}, QJsonObject{{u"id"_s, kSofia}},
                                    QJsonObject{{u"id"_s, u""_s}, {u"email"_s, u"x@y"_s}}});
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->grants().has_value());
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QTRY_COMPARE(h.messages->currentMessage(), u"No more users to grant."_s);
    QVERIFY(!openSheet(h.window, u"userSheet"_s));
}

void DocAccessAndPickersTest::directoryFailsWhenAdding()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        server.routeJson("GET", kUsers, directory());
        // Two failures, used up in order: the first by the load when the page opens, the second by
        // the first click on the add button. The second click then gets the real directory.
        server.setFault("GET", kUsers, RouteFault::withStatus(404).times(2));
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->findChild<QWidget*>(u"usersBanner"_s));
    // Without a loaded directory, the add button asks for it again before it can offer anyone, so
    // a failure shows up as a message and no sheet opens.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QTRY_COMPARE(h.messages->currentMessage(), u"Couldn’t load the user directory: Request failed (404)."_s);
    QVERIFY(!openSheet(h.window, u"userSheet"_s));
    // Once the directory loads, the banner goes and names replace ids.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    KitModalSheet* users = nullptr;
    QTRY_VERIFY((users = openSheet(h.window, u"userSheet"_s)));
    QTRY_VERIFY(!page->findChild<QWidget*>(u"usersBanner"_s));
    users->dismiss();
    // Until now this row was titled with the principal id. The late directory must also rename
    // rows that are already on the page.
    QTRY_COMPARE(rowOf(page, u"g1"_s)->findChild<KitText*>(u"rowTitle"_s)->text(), u"Daniel Okafor"_s);
}

void DocAccessAndPickersTest::failedReloadAfterAChangeKeepsTheList()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kGrants, grants());
        server.routeJson("GET", kUsers, directory());
        server.route("POST", kRevoke, [&server](const RecordedRequest&) {
            // Armed inside the revoke handler so that the first load succeeds and only the reload
            // after the change fails. Setting it up front would make the page fail on opening. The
            // server belongs to the harness, so the captured reference stays valid while requests
            // are served.
            server.setFault("GET", kGrants, RouteFault::withStatus(404));
            return TestResponse::empty(204);
        });
    });
    auto* page = h.permissions();
    QTRY_VERIFY(page->grants().has_value());
    menuAction(page, u"g1"_s, u"revokeGrant"_s)->trigger();
    ChoiceDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = h.window.findChild<ChoiceDialog*>(u"revokeDialog"_s)));
    dialog->findChild<QPushButton*>(u"confirmRevoke"_s)->click();
    // The revoke itself succeeded, but the message left standing is the error of the reload.
    QTRY_COMPARE(h.messages->currentMessage(), u"Request failed (404)."_s);
    QTRY_VERIFY(!page->isBusy());
    // All three rows are still there, the revoked one included: the old list is kept until a
    // reload succeeds, and a full-page error would throw it away.
    QCOMPARE(page->findChildren<QWidget*>(u"grantRow"_s).size(), 3);
    QVERIFY(!page->findChild<QWidget*>(u"pageError"_s));
}

void DocAccessAndPickersTest::folderPickerAtTheRoot()
{
    Harness h(serveLibrary);
    // With false as the fourth argument the root can't be confirmed: the button is disabled there
    // and becomes enabled inside "Board".
    auto* page = h.open(new DocFolderPickerScreen(h.scope(), u"Move to"_s, u"Move here"_s, false, QString()));
    QCOMPARE(page->title(), u"Move to"_s);
    QTRY_COMPARE(rowTitles(page, u"folderRow"_s), (QStringList{u"Board"_s, u"Finance"_s}));
    QCOMPARE(page->confirmButton()->text(), u"Move here"_s);
    QVERIFY(!page->confirmButton()->isEnabled());
    QCOMPARE(page->destinationText(), u"Destination: Document Center"_s);
    // Files are not offered; a folder with children shows their count and a chevron.
    QVERIFY(page->findChildren<QAbstractButton*>(u"fileRow"_s).isEmpty());
    QCOMPARE(
        row(page, u"folderRow"_s, u"folderId"_s, u"board"_s)->findChild<KitText*>(u"rowSubtitle"_s)->text(),
        u"1 subfolders"_s);
    row(page, u"folderRow"_s, u"folderId"_s, u"board"_s)->click();
    QTRY_COMPARE(rowTitles(page, u"folderRow"_s), QStringList{u"2026"_s});
    QVERIFY(page->confirmButton()->isEnabled());
    QCOMPARE(page->destinationText(), u"Destination: Board"_s);
    // The folder's id is what goes to the server; its name serves only the crumbs and the
    // destination line.
    QCOMPARE(h.server().lastRequest("GET", kContents).queryValue(u"folderId"_s), u"board"_s);
}

void DocAccessAndPickersTest::folderPickerReturnsTheRoot()
{
    Harness h(serveLibrary);
    // Two levels of optional keep three outcomes apart. An empty outer one means the picker hasn't
    // returned, an empty inner one that the user left without choosing, and an inner empty string
    // that the root was chosen.
    auto result = std::make_shared<std::optional<std::optional<QString>>>();
    // The coroutine takes all it needs as parameters, because those are copied into its frame
    // while captures would stay in the lambda object. The shared pointer keeps the result slot
    // alive even if a failed check ends the test while the picker is still open.
    auto run = [](Harness* harness,
                  std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<> {
        *out = co_await DocFolderPickerScreen::choose(harness->scope(), harness->stack->widget(0),
                                                      u"Copy to"_s, u"Copy here"_s);
    };
    spawn(run(&h, result));
    DocFolderPickerScreen* page = nullptr;
    QTRY_VERIFY((page = qobject_cast<DocFolderPickerScreen*>(h.stack->top())));
    // Unlike the constructor call in the test above, choose() lets the root be confirmed here.
    QTRY_VERIFY(page->confirmButton()->isEnabled());
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(result->has_value());
    const std::optional<QString> chosen = **result;
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, QString());

    // Leaving with the back button gives nothing.
    result->reset();
    // The result was cleared first; otherwise the wait below would succeed at once on the earlier
    // answer.
    spawn(run(&h, result));
    QTRY_VERIFY((page = qobject_cast<DocFolderPickerScreen*>(h.stack->top())));
    h.stack->pop();
    QTRY_VERIFY(result->has_value());
    QVERIFY(!result->value().has_value());
}

void DocAccessAndPickersTest::movedFolderIsNeverListed()
{
    Harness h(serveLibrary);
    // The last argument is the id of the folder being moved, which must not be offered as its own
    // destination. Here it is "2026", the only child of "Board".
    auto* page = h.open(new DocFolderPickerScreen(h.scope(), u"Move to"_s, u"Move here"_s, true, u"y2026"_s));
    QTRY_COMPARE(rowTitles(page, u"folderRow"_s).size(), 2);
    page->open(u"board"_s, u"Board"_s);
    // The server does send "2026" for this folder; the picker leaves it out, and so the folder
    // looks empty.
    QTRY_VERIFY(page->findChild<EmptyState*>(u"pickerEmpty"_s));
    // The parent's count stays as the server gives it.
    page->cutTo(0);
    // Cutting the path to index 0 leads back to the root, where both folders are still listed
    // because neither is the one being moved.
    QTRY_COMPARE(rowTitles(page, u"folderRow"_s).size(), 2);
    QCOMPARE(
        row(page, u"folderRow"_s, u"folderId"_s, u"board"_s)->findChild<KitText*>(u"rowSubtitle"_s)->text(),
        u"1 subfolders"_s);
    page->open(u"board"_s, u"Board"_s);
    QTRY_VERIFY(page->findChild<EmptyState*>(u"pickerEmpty"_s));
    QVERIFY(!row(page, u"folderRow"_s, u"folderId"_s, u"y2026"_s));
}

void DocAccessAndPickersTest::leafFolderAndCrumbs()
{
    Harness h(serveLibrary);
    auto* page = h.open(new DocFolderPickerScreen(h.scope(), u"Move to"_s, u"Move here"_s, true, QString()));
    QTRY_VERIFY(row(page, u"folderRow"_s, u"folderId"_s, u"fin"_s));
    QAbstractButton* finance = row(page, u"folderRow"_s, u"folderId"_s, u"fin"_s);
    // "Finance" has no subfolders, so its row has no count line at all, rather than one reading "0
    // subfolders".
    QVERIFY(!finance->findChild<KitText*>(u"rowSubtitle"_s));
    QCOMPARE(finance->findChildren<AppIconView*>().size(), 1); // the folder icon, no chevron
    page->open(u"board"_s, u"Board"_s);
    QTRY_VERIFY(row(page, u"folderRow"_s, u"folderId"_s, u"y2026"_s));
    row(page, u"folderRow"_s, u"folderId"_s, u"y2026"_s)->click();
    QTRY_VERIFY(page->findChild<EmptyState*>(u"pickerEmpty"_s));
    QCOMPARE(page->findChild<EmptyState*>(u"pickerEmpty"_s)->message(), u"No subfolders here."_s);
    // The last crumb is the current folder and is disabled, which the "*" stands for.
    QTRY_COMPARE(crumbs(page), (QStringList{u"Document Center"_s, u"Board"_s, u"2026*"_s}));
    // The first crumb returns to the root in one step.
    QPushButton* first = nullptr;
    // Keeps the button whose index is 0, wherever it comes in the list, and carries the earlier
    // find along past the others.
    for (QPushButton* b : page->findChildren<QPushButton*>(u"crumb"_s))
        first = b->property("index").toInt() == 0 ? b : first;
    first->click();
    QTRY_COMPARE(crumbs(page), (QStringList{u"Document Center*"_s}));
    // An empty id means the root, the same convention as in the requests and in the picker's
    // result.
    QCOMPARE(page->current(), QString());
}

void DocAccessAndPickersTest::filePickerFilters()
{
    Harness h(serveLibrary);
    auto* page = h.open(new LibraryFilePickerScreen(h.scope()));
    QCOMPARE(page->title(), u"Choose a file"_s);
    QTRY_COMPARE(rowTitles(page, u"fileRow"_s), (QStringList{u"Budget 2027.xlsx"_s, u"notes.txt"_s}));
    QCOMPARE(rowTitles(page, u"folderRow"_s), (QStringList{u"Board"_s, u"Finance"_s}));
    QCOMPARE(
        row(page, u"fileRow"_s, u"fileId"_s, u"f-budget"_s)->findChild<KitText*>(u"rowSubtitle"_s)->text(),
        u"410 KB"_s);
    // An empty size label gives no subtitle, not an empty line.
    QVERIFY(!row(page, u"fileRow"_s, u"fileId"_s, u"f-notes"_s)->findChild<KitText*>(u"rowSubtitle"_s));
    QLineEdit* field = page->filterField()->field();
    // The filter is trimmed and lower-cased: "  BUD " becomes "bud", which finds "Budget
    // 2027.xlsx" whatever the case. It applies to folders too, so "Board" and "Finance" disappear.
    QTest::keyClicks(field, u"  BUD "_s);
    QCOMPARE(page->filter(), u"bud"_s);
    QTRY_COMPARE(rowTitles(page, u"fileRow"_s), QStringList{u"Budget 2027.xlsx"_s});
    QCOMPARE(rowTitles(page, u"folderRow"_s), QStringList());
    // Typed keys are added to what the field already holds, so it is cleared before each new
    // filter.
    field->clear();
    QTest::keyClicks(field, u"zzz"_s);
    QTRY_VERIFY(page->findChild<EmptyState*>(u"pickerEmpty"_s));
    // An empty result has two texts: this one when a filter hides everything, and "This folder is
    // empty." when there was nothing to list.
    QCOMPARE(page->findChild<EmptyState*>(u"pickerEmpty"_s)->message(), u"No matches."_s);
    field->clear();
    // Spaces alone are trimmed to nothing and therefore don't filter.
    QTest::keyClicks(field, u"   "_s);
    QTRY_COMPARE(rowTitles(page, u"fileRow"_s).size(), 2);
    field->clear();
    // "b" keeps "Board" visible, so a folder can be opened while a filter is active.
    QTest::keyClicks(field, u"b"_s);
    QTRY_VERIFY(row(page, u"folderRow"_s, u"folderId"_s, u"board"_s));
    row(page, u"folderRow"_s, u"folderId"_s, u"board"_s)->click();
    // A folder opens unfiltered.
    QCOMPARE(page->filter(), QString());
    QCOMPARE(field->text(), QString());
    // Checks that the title joins the display name "Board pack" with the extension "pdf".
    QTRY_COMPARE(rowTitles(page, u"fileRow"_s), QStringList{u"Board pack.pdf"_s});
    page->open(u"empty"_s, u"Empty"_s);
    QTRY_VERIFY(page->findChild<EmptyState*>(u"pickerEmpty"_s));
    QCOMPARE(page->findChild<EmptyState*>(u"pickerEmpty"_s)->message(), u"This folder is empty."_s);
}

void DocAccessAndPickersTest::filePickerReturnsAFileOrNothing()
{
    Harness h(serveLibrary);
    // The same two levels as for the folder picker: the outer one tells whether the picker has
    // returned, the inner one whether a file was chosen.
    auto result = std::make_shared<std::optional<std::optional<DocFile>>>();
    auto run = [](Harness* harness,
                  std::shared_ptr<std::optional<std::optional<DocFile>>> out) -> QCoro::Task<> {
        *out = co_await LibraryFilePickerScreen::choose(harness->scope(), harness->stack->widget(0));
    };
    spawn(run(&h, result));
    LibraryFilePickerScreen* page = nullptr;
    QTRY_VERIFY((page = qobject_cast<LibraryFilePickerScreen*>(h.stack->top())));
    QTRY_VERIFY(row(page, u"fileRow"_s, u"fileId"_s, u"f-budget"_s));
    // Clicking a file returns it at once; this picker is finished without a confirm button.
    row(page, u"fileRow"_s, u"fileId"_s, u"f-budget"_s)->click();
    QTRY_VERIFY(result->has_value());
    QVERIFY(result->value().has_value());
    QCOMPARE(result->value()->id, u"f-budget"_s);
    // The server sent "XLSX", and ext() gives it in lower case.
    QCOMPARE(result->value()->ext(), u"xlsx"_s);
    // The picker has to leave the stack by itself after the choice, so that only the first page
    // remains.
    QTRY_VERIFY(!h.stack->canPop());

    result->reset();
    spawn(run(&h, result));
    QTRY_VERIFY((page = qobject_cast<LibraryFilePickerScreen*>(h.stack->top())));
    h.stack->pop();
    QTRY_VERIFY(result->has_value());
    QVERIFY(!result->value().has_value());
}

void DocAccessAndPickersTest::listingErrorOffersRetry()
{
    Harness h([](TestOrgServer& server) {
        serveLibrary(server);
        // Only the first listing request fails, so the retry below is answered by the normal
        // route.
        server.setFault("GET", kContents, RouteFault::withStatus(404).times(1));
    });
    auto* page = h.open(new LibraryFilePickerScreen(h.scope()));
    QTRY_COMPARE(page->listing()->view(), AsyncValueWidget::View::error);
    page->listing()->retryButton()->click();
    QTRY_COMPARE(rowTitles(page, u"fileRow"_s).size(), 2);
}

void DocAccessAndPickersTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    Harness h([](TestOrgServer& server) {
        serveLibrary(server);
        // The answer depends on {kind} in the path: "File" gets the three grants and anything else
        // an empty list, which the last shot needs for its "Folder" page.
        server.route("GET", kGrants, [](const RecordedRequest& r) {
            return TestResponse::json(r.params.value(u"kind"_s) == "File"_L1 ? grants() : QJsonArray());
        });
        server.routeJson("GET", kUsers, directory());
        // The one failure puts the banner into the first access shot. The click on the add button
        // then loads the directory again, and this time the user sheet can open.
        server.setFault("GET", kUsers, RouteFault::withStatus(404).times(1));
    });
    // Waits until the language is set before any page is built, as the titles passed in below are
    // translated on the spot.
    waitTask(h.scope()
                 .read(localeControllerProvider.notifier)
                 .set(arabic ? AppLanguage::arabic : AppLanguage::english));
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    // Lets the layout settle, checks accessibility for the whole window and saves it under the
    // shot's name followed by the appearance. Callers must first wait for the content they want,
    // since the short pause doesn't wait for a load.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(80);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(name + u"_"_s + appearanceName(dark, arabic))));
    };
    auto* folders = h.open(new DocFolderPickerScreen(h.scope(), L10n::t(u"Move to"_s),
                                                     L10n::t(u"Move here"_s), false, QString()));
    QTRY_COMPARE(rowTitles(folders, u"folderRow"_s).size(), 2);
    shoot(u"doc_folder_picker_root"_s);
    folders->open(u"board"_s, u"Board"_s);
    QTRY_COMPARE(rowTitles(folders, u"folderRow"_s).size(), 1);
    shoot(u"doc_folder_picker_nested"_s);
    folders->open(u"y2026"_s, u"2026"_s);
    QTRY_VERIFY(folders->findChild<EmptyState*>(u"pickerEmpty"_s));
    shoot(u"doc_folder_picker_empty"_s);
    // Takes the picker off the stack so that the next page opens over the first one again.
    h.stack->pop();
    auto* files = h.open(new LibraryFilePickerScreen(h.scope()));
    QTRY_COMPARE(rowTitles(files, u"fileRow"_s).size(), 2);
    shoot(u"doc_file_picker"_s);
    h.stack->pop();

    auto* access = h.permissions();
    QTRY_VERIFY(access->findChild<QWidget*>(u"usersBanner"_s));
    shoot(u"doc_permissions_banner"_s);
    QTest::mouseClick(access->addButton(), Qt::LeftButton);
    KitModalSheet* users = nullptr;
    QTRY_VERIFY((users = openSheet(h.window, u"userSheet"_s)));
    shoot(u"doc_permissions_user_sheet"_s);
    // This user has no grant in the data, so the sheet is sure to list him.
    row(users, u"userRow"_s, u"userId"_s, u"u-omar"_s)->click();
    KitModalSheet* levels = nullptr;
    QTRY_VERIFY((levels = openSheet(h.window, u"levelSheet"_s)));
    shoot(u"doc_permissions_level_sheet"_s);
    // Dismissing ends the flow before anything is posted; this test registers no route for
    // granting.
    levels->dismiss();
    QTest::qWait(50);
    h.stack->pop();
    auto* empty = h.open(new DocPermissionsScreen(h.scope(), u"Folder"_s, u"fo-1"_s, u"Finance"_s));
    QTRY_VERIFY(empty->findChild<KitText*>(u"grantsEmpty"_s));
    shoot(u"doc_permissions_empty"_s);
}

QTEST_MAIN(DocAccessAndPickersTest)
#include "tst_doc_access_and_pickers.moc"
