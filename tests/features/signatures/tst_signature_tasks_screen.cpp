/*
 * Drives the list of signature tasks, its history sheet and the inbox of re-open requests against
 * a fake organisation whose signature desk holds the data. A test changes the desk or sets a fault
 * on the server, acts through the screen, and then compares messages, recorded requests and the
 * cards after a reload. Reloads are counted through the server's log, so the tests wait for a
 * screen to settle before the next step. Both harnesses attach their message host to one
 * process-wide key and can therefore not exist at the same time.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "features/signatures/ui/minutes_sign_screen.h"
#include "features/signatures/ui/signature_history_sheet.h"
#include "features/signatures/ui/signature_reopen_inbox_screen.h"
#include "features/signatures/ui/signature_tasks_screen.h"
#include "support/accessibility_check.h"
#include "support/fake_organisation.h"
#include "support/member_scope.h"
#include "support/screenshots.h"
#include "support/signing_test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kTasks = u"/api/meetings/my-signature-tasks"_s;
const QString kRequests = u"/api/meetings/signature-reopen-requests"_s;
// The pattern of one signing box; the tests append "/request-reopen" or "/decide-reopen" to it.
const QString kPlaceholder = u"/api/meetings/{id}/signature-placeholders/{p}"_s;

// The meeting id is derived from the task id ("t1" gives "mtg-t1"), so a test can tell from a path
// or a reader's parameters which task was used.
QJsonObject taskJson(const QString& id, const QString& status, const QString& title, const QString& document,
                     const QJsonObject& more = {})
{
    QJsonObject t{{u"id"_s, id},
                  {u"meetingId"_s, u"mtg-"_s + id},
                  {u"meetingTitle"_s, title},
                  {u"meetingDate"_s, u"2026-12-18T09:00:00Z"_s},
                  {u"mediaId"_s, u"doc-"_s + id},
                  {u"documentName"_s, document},
                  {u"pageNumber"_s, 2},
                  {u"status"_s, status}};
    // insert() replaces existing keys; this is how t5 turns the standard page 2 into page 0.
    for (auto it = more.begin(); it != more.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// Version 0, page 0 and empty texts stand for values that are not there; the inbox card must leave
// such parts out.
QJsonObject requestJson(const QString& id, const QString& name, const QString& email, const QString& reason,
                        int version = 1, int page = 3)
{
    return {{u"id"_s, id},
            {u"meetingId"_s, u"mtg-"_s + id},
            {u"meetingTitle"_s, u"Board of Directors — December"_s},
            {u"documentName"_s, u"Resolution "_s + id + u".pdf"_s},
            {u"pageNumber"_s, page},
            {u"signVersion"_s, version},
            {u"requestedByName"_s, name},
            {u"requestedByEmail"_s, email},
            {u"reopenReason"_s, reason}};
}

QString tinyPngBase64()
{
    QImage image(40, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Draws a small saw-tooth without a painter: x % 5 runs from 0 to 4, so y stays between 6 and
    // 10 in a picture 16 high.
    for (int x = 2; x < 38; ++x)
        image.setPixelColor(x, 8 + (x % 5) - 2, QColor(20, 40, 120));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(buffer.data().toBase64());
}

// The shared starting point: t1 and t5 are pending, t2 is signed, t3 declined, and t4 waits for a
// re-open decision. It returns a fresh value, so a test may change its copy freely.
FakeSignatureDesk sampleDesk()
{
    FakeSignatureDesk desk;
    desk.tasks = {taskJson(u"t1"_s, u"Pending"_s, u"Board of Directors — December"_s, u"Resolution 12.pdf"_s),
                  taskJson(u"t2"_s, u"Signed"_s, u"Audit & Risk — Q4"_s, u"Auditor letter.pdf"_s,
                           {{u"signedOn"_s, u"2026-12-10T14:30:00Z"_s}, {u"signVersion"_s, 1}}),
                  taskJson(u"t3"_s, u"Declined"_s, u"Remuneration"_s, u"Pay policy.pdf"_s),
                  taskJson(u"t4"_s, u"ReopenRequested"_s, u"Strategy Offsite"_s, u"Plan 2027.pdf"_s,
                           {{u"signVersion"_s, 1}}),
                  taskJson(u"t5"_s, u"pending"_s, u"Board of Directors — November"_s, u"Minutes.pdf"_s,
                           {{u"isMinutes"_s, true}, {u"signVersion"_s, 2}, {u"pageNumber"_s, 0}})};
    // r1 has all its details; r2 has no name, reason, version or page, which shows what a card
    // does without them.
    desk.reopenRequests = {
        requestJson(u"r1"_s, u"Omar Rahman"_s, u"omar@northwind.example"_s, u"Signed on the wrong page"_s),
        requestJson(u"r2"_s, QString(), u"lena@northwind.example"_s, QString(), 0, 0)};
    // Only t2 has a history, so asking for another task's is refused. The second entry has version
    // 0, an unknown action, no actor and an image that is not base64.
    desk.histories.insert(u"t2"_s, QJsonArray{QJsonObject{{u"version"_s, 1},
                                                          {u"action"_s, u"Signed"_s},
                                                          {u"actorName"_s, u"Amira Haddad"_s},
                                                          {u"occurredOn"_s, u"2026-12-10T14:30:00"_s},
                                                          {u"signatureImageBase64"_s, tinyPngBase64()}},
                                              QJsonObject{{u"version"_s, 0},
                                                          {u"action"_s, u"Archived"_s},
                                                          {u"note"_s, u"Kept for the record"_s},
                                                          {u"signatureImageBase64"_s, u"%%%"_s}}});
    return desk;
}

// `desk` is a reference into the organisation and has to be declared after it. Changing it later
// changes what the server answers at the next load, not what the screen already shows.
struct Harness {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeOrganisation org{member.server, u"amira@northwind.example"_s};
    FakeSignatureDesk& desk = org.signatures;
    QWidget window;
    BottomMessageHost* messages = nullptr;
    PageStack* stack = nullptr;
    QPointer<SignatureTasksScreen> screen;

    explicit Harness(FakeSignatureDesk d = sampleDesk(),
                     const std::function<void(TestOrgServer&)>& prepare = {})
    {
        // Desk and faults are in place before the screen is built further down, because its first
        // load should already meet them.
        desk = std::move(d);
        if (prepare)
            prepare(member.server);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        messages = new BottomMessageHost(&window);
        rootScaffoldMessengerKey.attach(messages);
        screen = new SignatureTasksScreen(*member.scope);
        stack = new PageStack(screen);
        column->addWidget(stack);
        window.resize(760, 720);
        window.show();
        // Returns only after the first load has settled, so a test can take its request count
        // straight away.
        QTRY_VERIFY(screen->isSettled());
    }
    ~Harness()
    {
        // Screens are deleted while scope, server and message host still exist; then the key lets
        // go of the host, which dies with the window.
        delete stack;
        rootScaffoldMessengerKey.attach(nullptr);
    }

    // Lists a task only if the filter lets it through and a card exists for it, so a card that was
    // not built shows up as a missing id.
    QStringList visibleIds() const
    {
        QStringList ids;
        for (const MySignatureTask& t : screen->visible())
            if (screen->card(t.id))
                ids.append(t.id);
        return ids;
    }
    // Returns a copy of the task as the screen holds it now; after a reload it has to be fetched
    // again. An unknown id gives a default task.
    MySignatureTask task(const QString& id) const
    {
        for (const MySignatureTask& t : screen->tasks())
            if (t.id == id)
                return t;
        return {};
    }
    // Counts task listings since the server started. Tests compare it with an earlier value,
    // because the first load is already in it.
    int loads() const { return int(member.server.requests("GET", kTasks).size()); }
    QString message() const { return messages->currentMessage(); }
};

// Fills the open text dialog and confirms it.
void answerDialog(const QString& name, const QString& text)
{
    // The dialog opens some time after the click, so the assignment sits inside the macro, which
    // evaluates it again at each try.
    FieldsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shown<FieldsDialog>(name)) != nullptr);
    // Replaces the whole text of the first field, blanks and line breaks included; trimming is
    // left to the screen.
    qobject_cast<QPlainTextEdit*>(dialog->editor(0))->setPlainText(text);
    dialog->okButton()->click();
}

// The bodies the user posted to an action on a signing box ("/request-reopen", "/decide-reopen").
QList<QJsonObject> postedBodies(const TestOrgServer& server, const QString& action)
{
    // Reads the server's record of requests, so an empty list proves that nothing was posted,
    // whatever the screen says.
    QList<QJsonObject> out;
    for (const RecordedRequest& r : server.requests("POST", kPlaceholder + action))
        out.append(r.json().toObject());
    return out;
}

// Turns the objects into text, so a failed comparison prints readable JSON. Key order is no
// concern, as QJsonObject keeps its keys sorted.
QByteArrayList compact(const QList<QJsonObject>& bodies)
{
    QByteArrayList out;
    for (const QJsonObject& body : bodies)
        out.append(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return out;
}

// Reads the actions' data, not their captions: ids such as "reopen" stay the same in both
// languages.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->data().toString());
    return texts;
}

} // namespace

class SignatureTasksScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and data row and undoes the language and theme that
    // screenshots() sets.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void tabsCountAndFilter();
    void emptyAndFailedViews_data();
    void emptyAndFailedViews();
    void cards_data();
    void cards();
    void requestReopenSendsTrimmedReasonAndReloads_data();
    void requestReopenSendsTrimmedReasonAndReloads();
    void refusedReopenShowsTheServersText();
    void historySheet();
    void historyFailure();
    void openingTasksAndComingBackReloads();
    void inboxDecisions_data();
    void inboxDecisions();
    void inboxBusyAcrossCardsAndRefusalKeepsTheCard();
    void inboxCards();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// Goes through the three tabs with the five sample tasks. t4 counts as signed while its re-open
// request waits, and t3 appears only under "all".
void SignatureTasksScreenTest::tabsCountAndFilter()
{
    Harness h;
    QCOMPARE(h.screen->tabs()->tabs().first().label, u"To sign (2)"_s);
    QCOMPARE(h.visibleIds(), (QStringList{u"t1"_s, u"t5"_s}));
    h.screen->selectTab(u"signed"_s);
    QCOMPARE(h.visibleIds(), (QStringList{u"t2"_s, u"t4"_s}));
    h.screen->selectTab(u"all"_s);
    QCOMPARE(h.visibleIds(), (QStringList{u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s, u"t5"_s}));
    // The search is trimmed and ignores case; "november" matches only the meeting title of t5.
    h.screen->setSearchText(u"  november "_s);
    QCOMPARE(h.visibleIds(), QStringList{u"t5"_s});
    // The count ignores tab and search.
    QCOMPARE(h.screen->tabs()->tabs().first().label, u"To sign (2)"_s);
    h.screen->selectTab(u"pending"_s);
    // A search without hits shows the tab's ordinary empty text, not one of its own.
    h.screen->setSearchText(u"nothing like this"_s);
    QCOMPARE(h.screen->emptyText(), u"You have no signatures to sign."_s);
    // Two requests wait: the inbox button carries the count.
    QVERIFY(h.screen->inboxButton());
    QCOMPARE(h.screen->inboxButton()->text(), u"2"_s);
    QCOMPARE(h.screen->inboxButton()->toolTip(), u"Re-open requests"_s);
}

// Status 200 means that no fault is set. The tasks decide between empty and failed; the requests
// decide only whether the inbox button is there.
void SignatureTasksScreenTest::emptyAndFailedViews_data()
{
    QTest::addColumn<int>("tasksStatus");
    QTest::addColumn<int>("requestsStatus");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<bool>("inbox");
    QTest::newRow("no tasks, pending")
        << 200 << 200 << u"pending"_s << u"You have no signatures to sign."_s << true;
    QTest::newRow("no tasks, signed")
        << 200 << 200 << u"signed"_s << u"You haven’t signed anything yet."_s << true;
    QTest::newRow("no tasks, all") << 200 << 200 << u"all"_s << u"No signature tasks are assigned to you."_s
                                   << true;
    const QString failed = u"Couldn’t load your signature tasks. Pull down to retry."_s;
    // A 404 must not read as "nothing to sign": any refusal of the list shows the failed text.
    QTest::newRow("refused tasks read as failed") << 404 << 200 << u"pending"_s << failed << true;
    QTest::newRow("server error, all tab") << 500 << 200 << u"all"_s << failed << true;
    // A failed side request takes away the inbox button but leaves the task list usable, with its
    // normal empty text.
    QTest::newRow("failed requests hide the inbox")
        << 200 << 500 << u"pending"_s << u"You have no signatures to sign."_s << false;
}

void SignatureTasksScreenTest::emptyAndFailedViews()
{
    QFETCH(int, tasksStatus);
    QFETCH(int, requestsStatus);
    QFETCH(QString, tab);
    QFETCH(QString, empty);
    QFETCH(bool, inbox);
    FakeSignatureDesk desk = sampleDesk();
    // Only the tasks go; the two re-open requests stay, which is why the inbox button is expected
    // even in rows without tasks.
    desk.tasks.clear();
    Harness h(desk, [&](TestOrgServer& server) {
        if (tasksStatus != 200)
            server.setFault("GET", kTasks, RouteFault::withStatus(tasksStatus));
        if (requestsStatus != 200)
            server.setFault("GET", kRequests, RouteFault::withStatus(requestsStatus));
    });
    h.screen->selectTab(tab);
    QTRY_COMPARE(h.screen->emptyText(), empty);
    QTRY_COMPARE(h.screen->inboxButton() != nullptr, inbox);
    // loadFailed() follows the task list alone; the row with failed requests must not set it.
    QCOMPARE(h.screen->loadFailed(), tasksStatus != 200);
    // The Refresh button loads again and a good answer replaces the failure.
    h.member.server.clearFaults();
    // The desk is filled again while the screen still shows the old answer, so the five tasks can
    // only come from the reload that Refresh starts.
    h.desk.tasks = sampleDesk().tasks;
    h.screen->refreshButton()->click();
    QTRY_COMPARE(h.screen->tasks().size(), 5);
    QTRY_VERIFY(h.screen->isSettled());
    // This matters most for the row that lost its inbox button: one reload has to fetch the
    // requests as well.
    QTRY_VERIFY(h.screen->inboxButton());
}

// Shows the rules of menu and meta line on real cards: t1 has never been signed and has no menu,
// while t5 is pending too but has version 2 and so offers its history.
void SignatureTasksScreenTest::cards_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("meta");
    const QString sep = u"  \u00B7  "_s;
    QTest::newRow("pending, never signed")
        << u"t1"_s << u"To sign"_s << QStringList{} << false << u"Page 2"_s + sep + u"18 Dec 2026"_s;
    QTest::newRow("signed") << u"t2"_s << u"Signed"_s << QStringList{u"reopen"_s, u"history"_s} << false
                            << u"Page 2"_s + sep + u"Signed 10 Dec 2026"_s;
    QTest::newRow("declined") << u"t3"_s << u"Declined"_s << QStringList{u"history"_s} << false
                              << u"Page 2"_s + sep + u"18 Dec 2026"_s;
    QTest::newRow("re-open requested") << u"t4"_s << u"Re-open requested"_s << QStringList{u"history"_s}
                                       << true << u"Page 2"_s + sep + u"18 Dec 2026"_s;
    // With page 0 the page part and the separator drop out and only the meeting date remains.
    QTest::newRow("pending again, signed before")
        << u"t5"_s << u"To sign"_s << QStringList{u"history"_s} << false << u"18 Dec 2026"_s;
}

void SignatureTasksScreenTest::cards()
{
    QFETCH(QString, id);
    QFETCH(QString, pill);
    QFETCH(QStringList, menu);
    QFETCH(bool, waiting);
    QFETCH(QString, meta);
    Harness h;
    // The other tabs would hide some of these tasks, and a hidden task has no card to look at.
    h.screen->selectTab(u"all"_s);
    QWidget* card = h.screen->card(id);
    QVERIFY(card);
    QCOMPARE(card->findChild<AppPill*>(u"signatureTaskStatus"_s)->text(), pill);
    QCOMPARE(card->findChild<QWidget*>(u"signatureTaskWaiting"_s) != nullptr, waiting);
    // The meta line is searched among the card's texts; if it is missing, the failure message
    // lists what the card did show.
    QStringList texts;
    for (KitText* text : card->findChildren<KitText*>())
        texts.append(text->text());
    QVERIFY2(texts.contains(meta), qPrintable(texts.join(u" | "_s)));
    // A task without entries gets no menu button at all, rather than a button that opens an empty
    // menu.
    QCOMPARE(h.screen->menuButton(id) != nullptr, !menu.isEmpty());
    if (!menu.isEmpty()) {
        QMenu* popup = h.screen->openMenu(h.task(id));
        QCOMPARE(menuTexts(popup), menu);
        // The popup is closed here, so that none is left open when the harness takes the screen
        // down.
        popup->close();
    }
}

// A reason is optional: typing only blanks still sends the request, with an empty string under
// "reason".
void SignatureTasksScreenTest::requestReopenSendsTrimmedReasonAndReloads_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("trimmed reason") << u"  Signed in the wrong place \n"_s << u"Signed in the wrong place"_s;
    QTest::newRow("empty reason") << u"   "_s << QString();
}

void SignatureTasksScreenTest::requestReopenSendsTrimmedReasonAndReloads()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    Harness h;
    h.screen->selectTab(u"signed"_s);
    const int before = h.loads();
    // The first entry of a signed task is "reopen", ahead of "history"; triggering the action
    // takes the same path as a click on it.
    QMenu* menu = h.screen->openMenu(h.task(u"t2"_s));
    menu->actions().first()->trigger();
    answerDialog(u"requestReopenDialog"_s, typed);
    QTRY_COMPARE(h.message(), u"Re-open request sent to the organiser."_s);
    // Compares the complete list, so this also proves that the request was sent once and carried
    // no other field.
    QCOMPARE(compact(postedBodies(h.member.server, u"/request-reopen"_s)),
             compact({QJsonObject{{u"reason"_s, sent}}}));
    // The meeting and box in the path come from the task, t2 with its meeting mtg-t2.
    QCOMPARE(h.member.server.requests("POST", kPlaceholder + u"/request-reopen"_s).first().path,
             u"/api/meetings/mtg-t2/signature-placeholders/t2/request-reopen"_s);
    // Exactly one more listing. The new status then comes from the organisation through that
    // reload.
    QTRY_COMPARE(h.loads(), before + 1);
    QTRY_COMPARE(h.task(u"t2"_s).status, u"ReopenRequested"_s);
    QTRY_VERIFY(h.screen->isSettled());
    // The card is looked up anew at each try, since a reload may replace its widget; the null
    // check covers the moment in between.
    QTRY_VERIFY(h.screen->card(u"t2"_s) &&
                h.screen->card(u"t2"_s)->findChild<QWidget*>(u"signatureTaskWaiting"_s));
}

void SignatureTasksScreenTest::refusedReopenShowsTheServersText()
{
    Harness h;
    // Replaces the organisation's answer, so the desk itself is not changed and t2 stays signed
    // there as well.
    h.member.server.route("POST", kPlaceholder + u"/request-reopen"_s, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"A request is already waiting."_s}}, 400);
    });
    const int before = h.loads();
    // Started with spawn() because requestReopen() waits for its dialog; the test has to go on in
    // order to answer it.
    spawn(h.screen->requestReopen(h.task(u"t2"_s)));
    answerDialog(u"requestReopenDialog"_s, u"Wrong page"_s);
    QTRY_COMPARE(h.message(), u"A request is already waiting."_s);
    // An event that must not happen cannot be waited for, so the test leaves 50 ms in which a
    // wrong reload would show up in the count.
    QTest::qWait(50);
    QCOMPARE(h.loads(), before);
    QCOMPARE(h.task(u"t2"_s).status, u"Signed"_s);
}

// Opens the history of t2, whose two entries differ in whatever a tile may leave out.
void SignatureTasksScreenTest::historySheet()
{
    Harness h;
    h.screen->showHistory(h.task(u"t2"_s));
    SignatureHistorySheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<SignatureHistorySheet>()) != nullptr);
    QTRY_VERIFY(!sheet->isLoading());
    // The share of the height the sheet asks for.
    QCOMPARE(KitModalSheet::of(sheet)->heightShare(), 0.6);
    const QList<QWidget*> tiles = sheet->tiles();
    QCOMPARE(tiles.size(), 2);
    QStringList headings;
    for (QWidget* tile : tiles)
        headings.append(tile->findChild<KitText*>(u"historyAction"_s)->text());
    // The version follows the action after two blanks and is left out when it is 0. "Archived" is
    // an unknown action and keeps its own text.
    QCOMPARE(headings, (QStringList{u"Signed  v1"_s, u"Archived"_s}));
    // The time in the sample has no zone and is read as local, so 14:30 is expected whatever zone
    // the machine uses.
    QCOMPARE(tiles.at(0)->findChild<KitText*>(u"historyWho"_s)->text(),
             u"Amira Haddad  \u00B7  10 Dec 2026, 14:30"_s);
    // The first step has its image and the line down; the last has neither a line nor a broken image.
    QVERIFY(tiles.at(0)->findChild<QWidget*>(u"signatureThumb"_s));
    // "%%%" is not base64; the tile leaves the picture out instead of showing a broken one.
    QVERIFY(!tiles.at(1)->findChild<QWidget*>(u"signatureThumb"_s));
    QCOMPARE(tiles.at(0)->findChild<QWidget*>(u"timelineRail"_s)->property("connector").toBool(), true);
    QCOMPARE(tiles.at(1)->findChild<QWidget*>(u"timelineRail"_s)->property("connector").toBool(), false);
    QCOMPARE(tiles.at(1)->findChild<KitText*>(u"historyNote"_s)->text(),
             u"\u201CKept for the record\u201D"_s);
    KitModalSheet::of(sheet)->dismiss();
}

// Tells two answers apart that both leave the sheet without tiles: a refusal and an empty list.
void SignatureTasksScreenTest::historyFailure()
{
    Harness h;
    // No history is kept for t1: the server refuses with 404, which is a failure, not "no history".
    h.screen->showHistory(h.task(u"t1"_s));
    SignatureHistorySheet* sheet = nullptr;
    QTRY_VERIFY((sheet = shown<SignatureHistorySheet>()) != nullptr);
    QTRY_COMPARE(sheet->message(), u"Couldn’t load the history."_s);
    KitModalSheet::of(sheet)->dismiss();
    // With an empty array the organisation now knows the task but has nothing to tell, so the
    // second sheet reads "No history yet.".
    h.desk.histories.insert(u"t1"_s, QJsonArray());
    // The first sheet has to be gone before the second is opened; otherwise shown() could return
    // the old one with its old message.
    QTRY_VERIFY(!shown<SignatureHistorySheet>());
    h.screen->showHistory(h.task(u"t1"_s));
    QTRY_VERIFY((sheet = shown<SignatureHistorySheet>()) != nullptr);
    QTRY_COMPARE(sheet->message(), u"No history yet."_s);
    KitModalSheet::of(sheet)->dismiss();
}

// A page opened from the list may change a task, so closing it reloads the list whether or not
// something was signed. The count must rise by one per visit: +1, +2, +3.
void SignatureTasksScreenTest::openingTasksAndComingBackReloads()
{
    Harness h;
    const int before = h.loads();
    h.screen->openTask(h.task(u"t1"_s));
    // An ordinary task opens the pack reader, narrowed to signing: it starts at this task's box
    // and has links switched off.
    auto* reader = qobject_cast<ReviewPackScreen*>(h.stack->top());
    QVERIFY(reader);
    QCOMPARE(reader->params().meetingId, u"mtg-t1"_s);
    QCOMPARE(reader->params().focusPlaceholderId, u"t1"_s);
    QVERIFY(reader->params().signOnly);
    QVERIFY(reader->params().canAnnotate);
    QVERIFY(!reader->params().linksEnabled);
    QVERIFY(!reader->params().documentId.has_value());
    h.stack->pop();
    QTRY_COMPARE(h.loads(), before + 1);
    // Settling between the visits keeps the reloads apart, so that each one is counted for the
    // visit that caused it.
    QTRY_VERIFY(h.screen->isSettled());
    // t5 carries isMinutes and therefore opens the screen for signing minutes instead of the pack
    // reader.
    h.screen->openTask(h.task(u"t5"_s));
    QVERIFY(qobject_cast<MinutesSignScreen*>(h.stack->top()));
    h.stack->pop();
    QTRY_COMPARE(h.loads(), before + 2);
    QTRY_VERIFY(h.screen->isSettled());
    // The inbox, too, reloads the list when it closes.
    h.screen->inboxButton()->click();
    auto* inbox = qobject_cast<SignatureReopenInboxScreen*>(h.stack->top());
    QVERIFY(inbox);
    // The inbox finishes its own load before it is closed, so the pop does not cut into a running
    // request.
    QTRY_VERIFY(!inbox->isLoading());
    h.stack->pop();
    QTRY_COMPARE(h.loads(), before + 3);
    QTRY_VERIFY(h.screen->isSettled());
}

// Opens the inbox as the first page, without the task list below it, so the recorded requests come
// from the inbox alone. Member order and teardown follow the same needs as in Harness.
struct InboxHarness {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeOrganisation org{member.server, u"amira@northwind.example"_s};
    FakeSignatureDesk& desk = org.signatures;
    QWidget window;
    BottomMessageHost* messages = nullptr;
    PageStack* stack = nullptr;
    QPointer<SignatureReopenInboxScreen> inbox;

    InboxHarness()
    {
        desk = sampleDesk();
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        messages = new BottomMessageHost(&window);
        rootScaffoldMessengerKey.attach(messages);
        inbox = new SignatureReopenInboxScreen(*member.scope);
        stack = new PageStack(inbox);
        column->addWidget(stack);
        window.resize(760, 720);
        window.show();
        QTRY_VERIFY(!inbox->isLoading());
    }
    ~InboxHarness()
    {
        delete stack;
        rootScaffoldMessengerKey.attach(nullptr);
    }
    // Null if the card or the button does not exist. It searches inside one card because the cards
    // share their button names.
    QPushButton* button(const QString& id, const QString& name) const
    {
        QWidget* card = inbox->card(id);
        return card ? card->findChild<QPushButton*>(name) : nullptr;
    }
    QString message() const { return messages->currentMessage(); }
};

// Both decisions use the same dialog and route; title, text, the value of "approve" and the
// closing message differ. Without a note an empty string is sent, not a missing key.
void SignatureTasksScreenTest::inboxDecisions_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<QString>("dialogText");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("done");
    QTest::newRow("approve with a note")
        << true << u"  Agreed, sign on page 3 "_s << u"Re-open signature"_s
        << u"This removes Omar Rahman’s current signature on “Resolution r1.pdf” and re-opens the field so they can sign again."_s
        << QJsonObject{{u"approve"_s, true}, {u"note"_s, u"Agreed, sign on page 3"_s}}
        << u"Signature re-opened. The signer can sign again."_s;
    QTest::newRow("decline without a note")
        << false << QString() << u"Decline request"_s
        << u"Keep Omar Rahman’s signature on “Resolution r1.pdf” as it is and dismiss the re-open request."_s
        << QJsonObject{{u"approve"_s, false}, {u"note"_s, QString()}} << u"Re-open request declined."_s;
}

void SignatureTasksScreenTest::inboxDecisions()
{
    QFETCH(bool, approve);
    QFETCH(QString, typed);
    QFETCH(QString, dialogTitle);
    QFETCH(QString, dialogText);
    QFETCH(QJsonObject, body);
    QFETCH(QString, done);
    InboxHarness h;
    QCOMPARE(h.inbox->requests().size(), 2);
    // The button only opens the dialog; nothing is posted until the dialog is confirmed below.
    h.button(u"r1"_s, approve ? u"reopenApprove"_s : u"reopenDecline"_s)->click();
    FieldsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shown<FieldsDialog>(u"decideReopenDialog"_s)) != nullptr);
    QCOMPARE(dialog->windowTitle(), dialogTitle);
    QStringList texts;
    for (KitText* text : dialog->findChildren<KitText*>())
        texts.append(text->text());
    // The dialog has to name signer and document, so that the user sees whose signature the
    // decision touches.
    QVERIFY2(texts.contains(dialogText), qPrintable(texts.join(u" | "_s)));
    answerDialog(u"decideReopenDialog"_s, typed);
    QTRY_COMPARE(h.message(), done);
    // One post with exactly these two fields; the typed blanks round the note are gone.
    QCOMPARE(compact(postedBodies(h.member.server, u"/decide-reopen"_s)), compact({body}));
    // The decided request leaves the list through a reload, so the test waits for its end before
    // it counts: two requests, one decided, one left.
    QTRY_VERIFY(!h.inbox->isLoading());
    QCOMPARE(h.inbox->requests().size(), 1);
    QVERIFY(!h.inbox->card(u"r1"_s));
}

// While one decision is on its way the whole inbox is locked, not just the card concerned. A
// refusal shows the server's text, unlocks it and keeps the request.
void SignatureTasksScreenTest::inboxBusyAcrossCardsAndRefusalKeepsTheCard()
{
    InboxHarness h;
    h.member.server.route("POST", kPlaceholder + u"/decide-reopen"_s, [](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"message"_s, u"The signer has signed again already."_s}},
                                  409);
    });
    // Delays the answer of the route above, which leaves time to look at the locked buttons.
    h.member.server.setFault("POST", kPlaceholder + u"/decide-reopen"_s, RouteFault::delayed(300ms));
    bool finished = false;
    // A copy, because the inbox may replace its own list while the decision is still running.
    SignatureReopenRequest first = h.inbox->requests().first();
    // Inbox, request and flag are passed as parameters, which live in the coroutine's frame;
    // captures would end with the temporary lambda.
    spawn([](SignatureReopenInboxScreen* inbox, SignatureReopenRequest request, bool* flag) -> QCoro::Task<> {
        co_await inbox->decide(request, true, QString());
        *flag = true;
    }(h.inbox, first, &finished));
    // No waiting is needed: the coroutine runs at once up to its first suspension, and the inbox
    // must already be busy by then.
    QVERIFY(h.inbox->isBusy());
    // Two cards with three buttons each; opening the document is blocked as well as deciding.
    for (const QString& id : {u"r1"_s, u"r2"_s})
        for (const QString& name : {u"reopenApprove"_s, u"reopenDecline"_s, u"reopenOpenDocument"_s})
            QVERIFY2(!h.button(id, name)->isEnabled(), qPrintable(id + u' ' + name));
    // The flag is a local variable, so the test has to stay until the coroutine has written to it.
    QTRY_VERIFY(finished);
    QCOMPARE(h.message(), u"The signer has signed again already."_s);
    QVERIFY(!h.inbox->isBusy());
    QVERIFY(h.inbox->card(u"r1"_s));
    for (const QString& id : {u"r1"_s, u"r2"_s})
        QVERIFY(h.button(id, u"reopenApprove"_s)->isEnabled());
}

// Compares a request with all details (r1) to one without (r2), then cancels a decision and opens
// the pack.
void SignatureTasksScreenTest::inboxCards()
{
    InboxHarness h;
    QStringList first;
    for (KitText* text : h.inbox->card(u"r1"_s)->findChildren<KitText*>())
        first.append(text->text());
    QVERIFY(first.contains(u"v1"_s));
    QVERIFY(first.contains(u"Requested by Omar Rahman"_s));
    QVERIFY(first.contains(u"\u201CSigned on the wrong page\u201D"_s));
    QVERIFY(first.contains(u"Page 3"_s));
    QWidget* second = h.inbox->card(u"r2"_s);
    // Parts without a value are not created at all, so searching for the widget is a stricter
    // check than looking for empty text.
    QVERIFY(!second->findChild<QWidget*>(u"reopenVersion"_s));
    QVERIFY(!second->findChild<QWidget*>(u"reopenReason"_s));
    QVERIFY(!second->findChild<QWidget*>(u"reopenPage"_s));
    QStringList texts;
    for (KitText* text : second->findChildren<KitText*>())
        texts.append(text->text());
    // The line falls back in steps: the name, then the e-mail, and "a signer" if both are missing.
    QVERIFY(texts.contains(u"Requested by lena@northwind.example"_s));
    SignatureReopenRequest anonymous;
    QCOMPARE(SignatureReopenInboxScreen::requesterLine(anonymous), u"Requested by a signer"_s);
    // Without a name the dialog says "the signer", not the e-mail.
    h.button(u"r2"_s, u"reopenDecline"_s)->click();
    FieldsDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shown<FieldsDialog>(u"decideReopenDialog"_s)) != nullptr);
    QStringList dialogTexts;
    for (KitText* text : dialog->findChildren<KitText*>())
        dialogTexts.append(text->text());
    QVERIFY(dialogTexts.contains(
        u"Keep the signer’s signature on “Resolution r2.pdf” as it is and dismiss the re-open request."_s));
    // A QPointer turns null when the dialog is deleted; a plain pointer could not show that.
    const QPointer<FieldsDialog> cancelled(dialog);
    dialog->cancelButton()->click();
    // The screen has heard the answer once it has let the dialog go.
    QTRY_VERIFY(!cancelled);
    QTRY_VERIFY(!h.inbox->isBusy());
    // Cancelling must not count as declining, although the dialog was opened from the Decline
    // button.
    QVERIFY(postedBodies(h.member.server, u"/decide-reopen"_s).isEmpty());
    // Opening the pack: the whole pack, not sign-only; coming back reloads.
    const qsizetype before = h.member.server.requests("GET", kRequests).size();
    h.button(u"r1"_s, u"reopenOpenDocument"_s)->click();
    auto* reader = qobject_cast<ReviewPackScreen*>(h.stack->top());
    QVERIFY(reader);
    QVERIFY(!reader->params().signOnly);
    QVERIFY(reader->params().focusPlaceholderId.isEmpty());
    QCOMPARE(reader->params().meetingId, u"mtg-r1"_s);
    h.stack->pop();
    QTRY_COMPARE(h.member.server.requests("GET", kRequests).size(), before + 1);
    QTRY_VERIFY(!h.inbox->isLoading());
}

// Takes pictures of the list and the inbox in a given theme and language; the two accessibility
// checks run on the settled windows first.
void SignatureTasksScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString look = appearanceName(dark, arabic);
    {
        // The inner block ends this harness before the inbox one begins: its destructor clears the
        // shared message key and would otherwise cut off the host of the second.
        Harness h;
        waitTask(h.member.scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        h.screen->selectTab(u"all"_s);
        // A short run of the event loop, so that layout and painting are done before the window is
        // grabbed.
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(u"signature_tasks_all_"_s + look)));
        h.screen->selectTab(u"pending"_s);
        QTest::qWait(30);
        QVERIFY(h.window.grab().save(screenshotPath(u"signature_tasks_pending_"_s + look)));
        QMenu* menu = h.screen->openMenu(h.task(u"t2"_s));
        QTest::qWait(30);
        // The menu is a window of its own and does not appear in a grab of the main window, so it
        // is grabbed directly; the same goes for the dialogs.
        QVERIFY(menu->grab().save(screenshotPath(u"signature_tasks_menu_"_s + look)));
        menu->close();
        h.screen->showHistory(h.task(u"t2"_s));
        QTRY_VERIFY(shown<SignatureHistorySheet>() && !shown<SignatureHistorySheet>()->isLoading());
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(screenshotPath(u"signature_tasks_history_"_s + look)));
        KitModalSheet::of(shown<SignatureHistorySheet>())->dismiss();
        spawn(h.screen->requestReopen(h.task(u"t2"_s)));
        FieldsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<FieldsDialog>(u"requestReopenDialog"_s)) != nullptr);
        QTest::qWait(30);
        QVERIFY(dialog->grab().save(screenshotPath(u"signature_tasks_reopen_dialog_"_s + look)));
        dialog->cancelButton()->click();
        // The cancelled request has to let its dialog go before the list is made to fail below.
        QTRY_VERIFY(!shown<FieldsDialog>());
        // With the desk emptied and the listing refused, the reload leaves the failed view to
        // photograph. waitTask() returns only when the reload has ended.
        h.desk.tasks.clear();
        h.member.server.setFault("GET", kTasks, RouteFault::withStatus(500));
        waitTask(h.screen->reload());
        QTest::qWait(30);
        QVERIFY(h.window.grab().save(screenshotPath(u"signature_tasks_failed_"_s + look)));
    }
    {
        InboxHarness h;
        waitTask(h.member.scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(u"signature_reopen_inbox_"_s + look)));
        h.button(u"r1"_s, u"reopenApprove"_s)->click();
        FieldsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<FieldsDialog>(u"decideReopenDialog"_s)) != nullptr);
        QTest::qWait(30);
        QVERIFY(dialog->grab().save(screenshotPath(u"signature_reopen_decide_"_s + look)));
        const QPointer<FieldsDialog> cancelled(dialog);
        dialog->cancelButton()->click();
        // Waits until the dialog is gone, so that the harness is not destroyed while the inbox
        // still expects an answer.
        QTRY_VERIFY(!cancelled);
    }
}

QTEST_MAIN(SignatureTasksScreenTest)
#include "tst_signature_tasks_screen.moc"
