/*
 * Drives the real meeting detail page in a window and checks its pack card, offline copy, seat
 * card and update flow through what the user sees and what the device stores. Each test builds a
 * Harness, which registers quiet default answers on the test server, lets the test replace some of
 * them, sets up the offline store and then shows the window; open() adds the page. Anything that
 * the page reads while opening, such as routes and remembered pack versions, has to be in place
 * before that call. Language and theme are global and are reset before every test.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/offline/local_database_factory.h"
#include "core/offline/offline_store_providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meeting_changes_sheet.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "features/meetings/ui/pack_variant_screen.h"
#include "features/meetings/ui/seating_chart_view.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/reviewpack/ui/review_pack_screen.h"
#include "session/offline_controller_provider.h"
#include "session/settings_providers.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The paths below, and several more in the Harness, spell this id out. Changing it here alone
// would leave the page asking for routes that no one answers.
const QString kId = u"brd-12"_s;
const QString kUser = u"sofia.lindqvist@northwind.example"_s;
const QString kPdfPath = u"/api/meetings/brd-12/pack/review-pdf"_s;
const QString kVersionPath = u"/MeetingManagement/DeliveryStatus/brd-12/Version"_s;
const QString kAttachmentsPath = u"/MeetingManagement/api/meetings/brd-12/attachment-versions"_s;
const QString kSeatingPath = u"/api/meetings/brd-12/seating"_s;

// The defaults describe a published, reviewed meeting for an ordinary member. The fields are
// independent: changing the status alone leaves published and reviewed true, so a draft has to set
// all three.
struct Spec {
    QString status = u"Published"_s;
    bool published = true;
    bool reviewed = true;
    bool accessOnly = false;
};

// Goes through fromJson, so the page gets a meeting parsed the way a server answer would be.
// View-only access is expressed solely by the participant role; the rights come separately, as the
// grant given to open().
MeetingInvitation invitation(const Spec& s)
{
    return MeetingInvitation::fromJson(
        QJsonObject{{u"meetingId"_s, kId},
                    {u"meetingTitle"_s, u"Board of Directors — December Meeting"_s},
                    {u"meetingType"_s, u"Board"_s},
                    {u"committeeName"_s, u"Board of Directors"_s},
                    {u"organizerName"_s, u"Amira Haddad"_s},
                    {u"lifecycleStatus"_s, s.status},
                    {u"isPublished"_s, s.published},
                    {u"isReviewed"_s, s.reviewed},
                    {u"participantRole"_s, s.accessOnly ? u"Access Only"_s : u"Member"_s},
                    {u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, u"2026-12-16T09:00:00Z"_s},
                                                           {u"status"_s, u"Scheduled"_s}}}}});
}

// The page in a navigator, against the test organisation server, with the real offline store in a
// temporary folder and a private preference file.
struct Harness : PageWindow {
    // Must stay above member: members are initialised in declaration order and the scope's
    // override reads this folder's path. Destruction runs the other way, so the folder is removed
    // only after the scope that uses it.
    QTemporaryDir storeFolder;
    MemberScope member;
    // Does not own the page. It turns null by itself once the page is deleted, so it can never
    // dangle.
    QPointer<MeetingDetailScreen> page;

    explicit Harness(const std::function<void(TestOrgServer&)>& prepare = {})
        : member(memberSession(u"Sofia Lindqvist"_s, u"sofia"_s, kUser),
                 {offlineStoreFolderProvider.overrideWithValue(storeFolder.path()),
                  meetingRealtimeServiceProvider.overrideWith(
                      [](Ref&) { return std::shared_ptr<MeetingRealtimeService>(); })})
    {
        // The default factory is shared by the whole process, so only the first Harness sets it
        // and later ones reuse it.
        if (!LocalDatabaseFactory::defaultFactory())
            LocalDatabaseFactory::setDefault(std::make_shared<SqliteDatabaseFactory>());
        TestOrgServer& server = member.server;
        // From here on the defaults describe a meeting with nothing special: no approval chain, no
        // participants, no seating plan, no pack version and no attachments. A test turns on just
        // the part it is about.
        server.routeJson("GET", u"/api/meetings/brd-12/approval-status"_s, QJsonObject{}, 404);
        server.routeJson("GET", u"/MeetingManagement/api/meetings/brd-12/response-state"_s,
                         QJsonObject{{u"participants"_s, QJsonArray{}}});
        server.routeJson("GET", u"/api/meetings/brd-12/participants-min"_s, QJsonArray{});
        server.routeJson("GET", u"/api/qsign/enabled"_s, QJsonObject{{u"enabled"_s, true}});
        server.routeJson("GET", kSeatingPath, QJsonObject{}, 404);
        server.routeJson("GET", kVersionPath, QJsonObject{}, 404);
        server.routeJson("GET", kAttachmentsPath, QJsonArray{});
        server.route("GET", kPdfPath, [](const RecordedRequest&) {
            return TestResponse::bytes("%PDF-1.7 pack", "application/pdf");
        });
        server.routeJson("GET", u"/api/live-workspace/brd-12/agenda-navigation-map"_s,
                         QJsonObject{{u"navigation"_s, QJsonArray{}}});
        // Runs after the defaults, so a route set by the test replaces the one above, as the
        // seating tests rely on. The check is needed because calling an empty std::function
        // throws.
        if (prepare)
            prepare(server);
        // The store is set up for this server and user before any page exists, so the page never
        // meets a half-configured store. An exception is written to the log and the harness is
        // still built.
        try {
            waitTask(member.scope->read(offlineControllerProvider.notifier)
                         .controller()
                         .configure(server.baseUrl().toString(), kUser));
        } catch (const std::exception& e) {
            qWarning("offline store: %s", e.what());
        }

        showWindow(QSize(900, 1300));
    }

    // Pages are closed in the destructor body, before the members go, because an open page still
    // refers to the scope held by member.
    ~Harness() { closePages(); }

    TestOrgServer& server() { return member.server; }
    ProviderScope& scope() { return *member.scope; }
    OfflineStore& store() { return *scope().read(offlineStoreProvider); }
    PackVersionStore& versions() { return *scope().read(packVersionStoreProvider); }

    // Takes over the grant and keeps a pointer in page for later checks. The base call is
    // qualified because this function hides PageWindow::open by name. Use it once the test's
    // stored versions are in place.
    MeetingDetailScreen* open(const Spec& s = {}, std::optional<AdditionalAccessGrant> grant = {})
    {
        page = new MeetingDetailScreen(scope(), invitation(s), std::move(grant));
        return PageWindow::open(page.data());
    }

    // Asks the store and not the page, so a test can tell a label that changed from a copy that is
    // really stored.
    int downloads() { return int(waitTask(store().listDownloadedMeetings()).size()); }

    // Searches all the widgets of the application, so it finds the sheet wherever it is parented.
    // Hidden sheets are skipped, which lets a test treat a closed sheet as gone before it is
    // deleted. Returns null when none is visible; after a close, call it again and do not reuse
    // the old pointer.
    static MeetingChangesSheet* sheet()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* s = qobject_cast<MeetingChangesSheet*>(w); s && s->isVisible())
                return s;
        }
        return nullptr;
    }
};

// Mind the argument order: view, download, annotate, comment, offline. The initialiser below lists
// the fields differently because designated initialisers must follow the struct's own order. For
// example, grant(false, true, true, false, false) allows download and annotate.
AdditionalAccessGrant grant(bool view, bool download, bool annotate, bool comment, bool offline)
{
    return {.accessType = u"Observer"_s,
            .canView = view,
            .canAnnotate = annotate,
            .canComment = comment,
            .canDownload = download,
            .allowOffline = offline};
}

} // namespace

// The meeting page's pack card, offline copy, view-only box, seat card and pack-update banner against
// the test organisation server and the real offline store.
class MeetingDetailPackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The expected texts are
    // English, and the screenshots switch language and theme, so both have to be put back each
    // time.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void sectionsFollowTheMeetingAndGrant_data();
    void sectionsFollowTheMeetingAndGrant();
    void reviewOpensTheReader_data();
    void reviewOpensTheReader();
    void copyRowOpensTheVariant();
    void offlineCopyDownloadsFailsAndIsRemoved();
    void seatingCardOnlyWithAPlan();
    void updateBannerAndSheet();
    void applyUpdate_data();
    void applyUpdate();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// Expected results for combinations of meeting state, export switch and grant. The copies need the
// export switch and a meeting past the draft state; a completed meeting has them even with
// published and reviewed both false.
void MeetingDetailPackTest::sectionsFollowTheMeetingAndGrant_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("published");
    QTest::addColumn<bool>("reviewed");
    QTest::addColumn<bool>("exportOn");
    QTest::addColumn<bool>("accessOnly");
    QTest::addColumn<std::optional<AdditionalAccessGrant>>("grant");
    QTest::addColumn<bool>("copies");
    // The expected text lists the rights in a fixed order: View, Download, Annotate, Comment,
    // Offline.
    QTest::addColumn<QString>("granted"); // "-": no view-only box; empty: a box without the line
    QTest::addColumn<bool>("download");

    // A typed empty value is needed. The stream operator takes the type from its argument and
    // checks it against the column, so a bare std::nullopt would not fit; the full grants are
    // wrapped in std::optional for the same reason.
    const std::optional<AdditionalAccessGrant> none;
    QTest::newRow("draft, export on")
        << u"Draft"_s << false << false << true << false << none << false << u"-"_s << true;
    QTest::newRow("published, export off")
        << u"Published"_s << true << true << false << false << none << false << u"-"_s << true;
    QTest::newRow("published, export on")
        << u"Published"_s << true << true << true << false << none << true << u"-"_s << true;
    QTest::newRow("in review, export on")
        << u"InReview"_s << false << true << true << false << none << true << u"-"_s << true;
    QTest::newRow("completed, export on")
        << u"Completed"_s << false << false << true << false << none << true << u"-"_s << true;
    // Without a grant a view-only member is shown as having just the View right, and the offline
    // download is still offered.
    QTest::newRow("view-only without grant")
        << u"Published"_s << true << true << true << true << none << true << u"Granted: View"_s << true;
    // The download right is true here and offline use is false, and the button must be missing: it
    // follows the offline right, not the download right.
    QTest::newRow("view-only, offline not allowed") << u"Published"_s << true << true << true << true
                                                    << std::optional(grant(false, true, true, false, false))
                                                    << true << u"Granted: Download · Annotate"_s << false;
    QTest::newRow("view-only, every right")
        << u"Published"_s << true << true << true << true
        << std::optional(grant(true, true, true, true, true)) << true
        << u"Granted: View · Download · Annotate · Comment · Offline"_s << true;
    // The box itself still appears when nothing is granted; only its text is empty.
    QTest::newRow("view-only, no right")
        << u"Published"_s << true << true << true << true
        << std::optional(grant(false, false, false, false, false)) << true << QString() << false;
}

void MeetingDetailPackTest::sectionsFollowTheMeetingAndGrant()
{
    // These are fetched ahead of the others because the settings route has to be registered while
    // the Harness is being built.
    QFETCH(bool, exportOn);
    QFETCH(bool, accessOnly);
    QFETCH(QString, granted);
    Harness h([exportOn](TestOrgServer& server) {
        server.routeJson(
            "GET", u"/api/general-settings"_s,
            QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"meetings.packExport"_s, exportOn}}}});
    });
    QFETCH(QString, status);
    QFETCH(bool, published);
    QFETCH(bool, reviewed);
    QFETCH(std::optional<AdditionalAccessGrant>, grant);
    h.open({.status = status, .published = published, .reviewed = reviewed, .accessOnly = accessOnly}, grant);

    QVERIFY(h.button(u"reviewPackButton"_s));
    // The switch comes from the server's settings, so the test waits for its value before judging
    // the copies that depend on it.
    QTRY_COMPARE(h.scope().read(mobileFeatureProvider(u"meetings.packExport"_s)), exportOn);
    QFETCH(bool, copies);
    QTRY_COMPARE(h.shown(u"packCopies"_s) != nullptr, copies);
    if (copies) {
        QList<QString> variants;
        for (QWidget* row : h.shown(u"packCopies"_s)->findChildren<QWidget*>(u"packCopyRow"_s))
            variants.append(row->property("variant").toString());
        // The order is part of the check: original, full, then mine. copyRowOpensTheVariant picks
        // its row by this position.
        QCOMPARE(variants,
                 (QList<QString>{packVariantWord(PackVariant::original), packVariantWord(PackVariant::full),
                                 packVariantWord(PackVariant::mine)}));
    }
    // The view-only box and the response section exclude each other. A member with view-only
    // access has no answer to give, so exactly one of the two is on the page.
    QCOMPARE(h.shown(u"accessOnlySection"_s) != nullptr, granted != "-"_L1);
    QCOMPARE(h.shown(u"responseSection"_s) != nullptr, granted == "-"_L1);
    if (granted != "-"_L1)
        QCOMPARE(h.text(u"grantedRights"_s), granted);
    QFETCH(bool, download);
    // The state line is filled in after the store has been asked. Waiting for it first makes sure
    // that the button checks below look at the finished card.
    QTRY_COMPARE(h.text(u"offlineState"_s), u"Offline copy not downloaded"_s);
    QCOMPARE(h.button(u"offlineDownloadButton"_s) != nullptr, download);
    // The refusal line takes the place of the download button when a grant rules out offline use.
    QCOMPARE(h.shown(u"offlineRefusal"_s) != nullptr, !download && grant.has_value());
}

// Only the status differs between meetings here; the published flag stays true in every row.
// Completed and cancelled meetings must ask for the final pack, a published one must not.
void MeetingDetailPackTest::reviewOpensTheReader_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("links");
    QTest::addColumn<bool>("preferFinal");
    QTest::newRow("published, links on") << u"Published"_s << true << false;
    QTest::newRow("completed, links off") << u"Completed"_s << false << true;
    QTest::newRow("cancelled") << u"Cancelled"_s << true << true;
}

void MeetingDetailPackTest::reviewOpensTheReader()
{
    QFETCH(bool, links);
    Harness h([links](TestOrgServer& server) {
        server.routeJson("GET", u"/api/general-settings"_s,
                         QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"pack.pdfLinks"_s, links}}}});
    });
    QFETCH(QString, status);
    h.open({.status = status});
    // The reader receives the links setting as a parameter when it is opened. Clicking before the
    // setting has arrived could pass on an older value.
    QTRY_COMPARE(h.scope().read(mobileFeatureProvider(u"pack.pdfLinks"_s)), links);
    h.button(u"reviewPackButton"_s)->click();
    auto* reader = qobject_cast<ReviewPackScreen*>(h.stack->top());
    QVERIFY(reader);
    QCOMPARE(reader->params().meetingId, kId);
    QCOMPARE(reader->params().title, u"Board of Directors — December Meeting"_s);
    QVERIFY(reader->params().sessionDayId.isEmpty());
    QVERIFY(reader->params().canAnnotate);
    QCOMPARE(reader->params().linksEnabled, links);
    // QTEST compares with the column of that name in the current data row, so no QFETCH is needed
    // for it.
    QTEST(reader->params().preferFinal, "preferFinal");
}

void MeetingDetailPackTest::copyRowOpensTheVariant()
{
    Harness h;
    h.open();
    QTRY_VERIFY(h.shown(u"packCopies"_s));
    QList<QWidget*> rows = h.shown(u"packCopies"_s)->findChildren<QWidget*>(u"packCopyRow"_s);
    QCOMPARE(rows.size(), 3);
    // Row 2 is the member's own copy, the last of the three. The test settles for the kind of
    // screen that opens.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<PackVariantScreen*>(h.stack->top()));
}

void MeetingDetailPackTest::offlineCopyDownloadsFailsAndIsRemoved()
{
    Harness h;
    h.open();
    QTRY_COMPARE(h.text(u"offlineState"_s), u"Offline copy not downloaded"_s);
    QVERIFY(!h.button(u"offlineRemoveButton"_s));

    h.button(u"offlineDownloadButton"_s)->click();
    // Checked straight after the click, with no event loop turn in between, so the page has to
    // become busy inside the click itself. That also blocks a second download while the first is
    // running; reading the pack stays possible.
    QVERIFY(h.page->isBusy());
    QVERIFY(!h.button(u"offlineDownloadButton"_s)->isEnabled());
    QVERIFY(h.button(u"reviewPackButton"_s)->isEnabled());
    QTRY_COMPARE(h.text(u"offlineState"_s), u"Offline copy ready (1)"_s);
    QTRY_COMPARE(h.message(), u"Meeting saved for offline use"_s);
    QVERIFY(!h.page->isBusy());
    // The label and the message alone could be right without a stored copy, so the store is
    // counted too.
    QCOMPARE(h.downloads(), 1);
    QCOMPARE(h.button(u"offlineDownloadButton"_s)->text(), u"Update offline copy"_s);

    // The server cannot be reached: the card keeps what it showed.
    h.server().setFault("GET", kPdfPath, RouteFault::dropConnection());
    h.button(u"offlineDownloadButton"_s)->click();
    QTRY_VERIFY(h.message().startsWith(u"Download failed: "_s));
    // The message must be longer than its prefix, which means that some reason follows the colon.
    QVERIFY(h.message().size() > u"Download failed: "_s.size());
    QTRY_VERIFY(!h.page->isBusy());
    QCOMPARE(h.text(u"offlineState"_s), u"Offline copy ready (1)"_s);

    // "Remove" asks nothing.
    h.button(u"offlineRemoveButton"_s)->click();
    QTRY_COMPARE(h.text(u"offlineState"_s), u"Offline copy not downloaded"_s);
    QTRY_COMPARE(h.message(), u"Offline copy removed"_s);
    QCOMPARE(h.downloads(), 0);
    // With no modal window open after the removal, the click alone did the work, without a
    // confirmation.
    QVERIFY(!QApplication::activeModalWidget());
}

void MeetingDetailPackTest::seatingCardOnlyWithAPlan()
{
    // The layout and the assignments are strings that hold JSON inside the JSON answer, so they
    // are parsed a second time. Here mySeatId s2 leads to the title "Your seat · Seat 2".
    const auto plan = [](bool enabled) {
        return QJsonObject{{u"seatingEnabled"_s, enabled},
                           {u"layoutJson"_s, uR"({"shape":"round","seats":[{"id":"s1","x":500,"y":150},
                                                  {"id":"s2","x":700,"y":300}]})"_s},
                           {u"assignmentsJson"_s, u"[]"_s},
                           {u"mySeatId"_s, u"s2"_s}};
    };
    // Three cases: an enabled plan shows the card, a disabled one hides it although its layout is
    // complete, and an empty object stands for a server error, which must hide the card too.
    for (const auto& [answer, shown] :
         QList<QPair<QJsonObject, bool>>{{plan(true), true}, {plan(false), false}, {QJsonObject(), false}}) {
        Harness h([answer = answer](TestOrgServer& server) {
            if (!answer.isEmpty())
                server.routeJson("GET", kSeatingPath, answer);
            else
                server.setFault("GET", kSeatingPath, RouteFault::withStatus(500));
        });
        h.open();
        // In the two hidden cases the page has no seating from the start, so the checks would pass
        // before anything had happened. Waiting for the request, and then for a short moment
        // below, gives a wrongly shown card time to appear.
        QVERIFY(h.server().waitForRequest("GET", kSeatingPath));
        QTRY_COMPARE(h.page->seating().has_value(), shown);
        QTest::qWait(20);
        QCOMPARE(h.shown(u"seatingCard"_s) != nullptr, shown);
        if (shown)
            QCOMPARE(h.text(u"seatTitle"_s), u"Your seat · Seat 2"_s);
    }
}

void MeetingDetailPackTest::updateBannerAndSheet()
{
    Harness h([](TestOrgServer& server) {
        server.routeJson("GET", kVersionPath, QJsonObject{{u"currentVersion"_s, 4}});
    });
    // Has to come before open(): the page compares this remembered version 3 with the server's 4,
    // and that difference is the one change it reports.
    h.versions().setCached(kId, 3);
    h.open();
    // The sheet opens by itself once, after the first frame.
    QTRY_VERIFY(Harness::sheet());
    // Valid up to the click on "Later". After that the sheet is looked up afresh, because a new
    // one may have been made.
    MeetingChangesSheet* sheet = Harness::sheet();
    QCOMPARE(sheet->findChild<KitText*>(u"changesSummary"_s)->text(),
             u"1 item has been added or updated since you last viewed this meeting."_s);
    QCOMPARE(sheet->findChildren<QWidget*>(u"packChangeRow"_s).size(), 1);
    QCOMPARE(sheet->findChild<KitText*>(u"changeSubtitle"_s)->text(), u"Refresh required — version 3 → 4"_s);
    QCOMPARE(h.text(u"updateBannerLine"_s),
             u"The organiser updated this meeting since you last viewed it."_s);
    // "Later" changes nothing; the banner stays and opens the sheet again.
    sheet->findChild<QPushButton*>(u"changesLaterButton"_s)->click();
    QTRY_VERIFY(!Harness::sheet());
    // The change is still known and the remembered version is still 3, so postponing is not taken
    // as having seen the update.
    QVERIFY(h.page->changes().packChanged);
    QCOMPARE(h.versions().cached(kId), 3);
    h.button(u"updateReviewButton"_s)->click();
    QTRY_VERIFY(Harness::sheet());
    // A dismissal is no choice either.
    KitModalSheet::of(Harness::sheet())->dismiss();
    QTRY_VERIFY(!Harness::sheet());
    QVERIFY(h.shown(u"updateBanner"_s));
    QVERIFY(h.page->changes().packChanged);

    // Texts of the other rows.
    MeetingChanges many{.packChanged = true, .cachedVersion = 0, .serverVersion = 5, .attachments = {}};
    many.attachments.append({.mediaId = u"a"_s,
                             .fileName = QString(),
                             .kind = MeetingChangeKind::added,
                             .version = 1,
                             .uploadedOn = QDateTime()});
    QCOMPARE(MeetingChangesSheet::packSubtitle(many), u"Refresh required to download the latest pack."_s);
    QVERIFY(MeetingChangesSheet::attachmentSubtitle(many.attachments.first()).isEmpty());
    MeetingChangesSheet manySheet(many);
    QCOMPARE(manySheet.findChild<KitText*>(u"changesSummary"_s)->text(),
             u"2 items have been added or updated since you last viewed this meeting."_s);
    QCOMPARE(manySheet.findChildren<QWidget*>(u"attachmentChangeRow"_s)
                 .first()
                 ->findChild<KitText*>(u"changeTitle"_s)
                 ->text(),
             u"Attachment"_s);
}

// There is no row for a failing download without an offline copy, since nothing is downloaded in
// that case.
void MeetingDetailPackTest::applyUpdate_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("downloadFails");
    QTest::newRow("no offline copy: versions only") << false << false;
    QTest::newRow("offline copy: downloaded first") << true << false;
    QTest::newRow("offline copy, download fails: nothing stored") << true << true;
}

void MeetingDetailPackTest::applyUpdate()
{
    QFETCH(bool, copy);
    QFETCH(bool, downloadFails);
    // What the device remembered when the pack was asked for.
    auto cachedAtDownload = std::make_shared<QList<qint64>>();
    // The route handler is registered while the Harness is still being constructed, so it reaches
    // the object through this pointer. It is set right after construction, and no pack may be
    // requested before then.
    Harness* harness = nullptr;
    Harness h([&harness, cachedAtDownload](TestOrgServer& server) {
        server.routeJson("GET", kVersionPath, QJsonObject{{u"currentVersion"_s, 4}});
        server.routeJson("GET", kAttachmentsPath,
                         QJsonArray{QJsonObject{{u"mediaId"_s, u"m1"_s}, {u"currentVersion"_s, 2}},
                                    QJsonObject{{u"mediaId"_s, u"m2"_s}, {u"currentVersion"_s, 1}}});
        server.route("GET", kPdfPath, [&harness, cachedAtDownload](const RecordedRequest&) {
            cachedAtDownload->append(harness->versions().cached(kId));
            return TestResponse::bytes("%PDF-1.7 pack", "application/pdf");
        });
    });
    harness = &h;
    h.versions().setCached(kId, 3);
    // Against the server's list, m1 moves from 1 to 2, m2 is new, and old is no longer listed.
    // With the pack going from 3 to 4 that makes three items; old adds none.
    h.versions().setSeenAttachments(kId, {{u"m1"_s, 1}, {u"old"_s, 7}});
    if (copy) {
        waitTask(
            h.scope().read(reviewPackRepositoryProvider)->downloadForOffline(kId, std::nullopt, u"Board"_s));
        // Making the starting copy also went through the pack route and left an entry. It is
        // cleared so that only the update's own request is recorded.
        cachedAtDownload->clear();
    }
    h.open();
    QTRY_COMPARE(h.text(u"offlineState"_s),
                 copy ? u"Offline copy ready (1)"_s : u"Offline copy not downloaded"_s);
    QTRY_VERIFY(Harness::sheet());
    QCOMPARE(h.page->changes().itemCount(), 3);
    QCOMPARE(h.text(u"updateBannerLine"_s), u"3 updates since you last viewed this meeting."_s);
    // Set after the starting copy was stored, so only the update meets the error.
    if (downloadFails)
        h.server().setFault("GET", kPdfPath, RouteFault::withStatus(500));
    // The starting copy already caused a request, so the check below works with the difference and
    // not the total.
    const int pdfRequests = int(h.server().requests("GET", kPdfPath).size());
    Harness::sheet()->findChild<QPushButton*>(u"changesUpdateButton"_s)->click();
    // Success and failure both end in a message, so this wait serves all the rows; the branches
    // below tell them apart.
    QTRY_VERIFY(!h.message().isEmpty());
    QTRY_VERIFY(!h.page->isBusy());

    // Without an offline copy the update only records the new versions and must not fetch the
    // pack.
    QCOMPARE(int(h.server().requests("GET", kPdfPath).size()) - pdfRequests, copy ? 1 : 0);
    if (downloadFails) {
        QVERIFY(h.message().startsWith(u"Update failed: "_s));
        // After a failed download everything remembered is as it was, so the update is still on
        // offer. Storing the new versions here would hide the change while the device keeps the
        // old pack.
        QCOMPARE(h.versions().cached(kId), 3);
        QCOMPARE(h.versions().acknowledged(kId), 0);
        QCOMPARE(h.versions().seenAttachments(kId), (QMap<QString, qint64>{{u"m1"_s, 1}, {u"old"_s, 7}}));
        QVERIFY(h.page->changes().hasChanges());
        QVERIFY(h.shown(u"updateBanner"_s));
        return;
    }
    QCOMPARE(h.message(), u"Meeting package updated to the latest version."_s);
    // When the pack was requested the device still remembered 3. An entry of 4 would mean that the
    // version was stored before the download had succeeded.
    if (copy)
        QCOMPARE(*cachedAtDownload, QList<qint64>{3});
    QCOMPARE(h.versions().cached(kId), 4);
    QCOMPARE(h.versions().acknowledged(kId), 4);
    // The new versions are merged into the old map: m1 rises to 2, m2 is added, and old keeps its
    // 7 although the server no longer lists it.
    QCOMPARE(h.versions().seenAttachments(kId),
             (QMap<QString, qint64>{{u"m1"_s, 2}, {u"m2"_s, 1}, {u"old"_s, 7}}));
    QVERIFY(!h.page->changes().hasChanges());
    QTRY_VERIFY(!h.shown(u"updateBanner"_s));
}

void MeetingDetailPackTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Called before open() so that the page is built in the chosen language and theme. The
    // language change is awaited because it runs as a task.
    const auto appearance = [&](Harness& h) {
        waitTask(h.scope()
                     .read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    };
    // The short wait lets layout and painting settle before the window is checked for
    // accessibility and then saved. Theme and language are part of the file name, so the data rows
    // do not overwrite each other.
    const auto shoot = [&](Harness& h, const QString& name) {
        QTest::qWait(60);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(
            screenshotPath(u"meeting_pack_"_s + name + u'_' + appearanceName(dark, arabic))));
    };
    {
        Harness h;
        appearance(h);
        h.open({.status = u"Draft"_s, .published = false, .reviewed = false});
        QTRY_VERIFY(h.shown(u"offlineDownloadButton"_s));
        shoot(h, u"draft"_s);
    }
    {
        Harness h([](TestOrgServer& server) {
            server.routeJson(
                "GET", u"/api/meetings/brd-12/seating"_s,
                QJsonObject{{u"seatingEnabled"_s, true},
                            {u"roomProfileName"_s, u"Board Room 3"_s},
                            {u"layoutJson"_s, uR"({"shape":"boardroom","seats":[
                                             {"id":"s1","x":300,"y":220},{"id":"s2","x":500,"y":220},
                                             {"id":"s3","x":700,"y":220},{"id":"s4","x":500,"y":500}]})"_s},
                            {u"assignmentsJson"_s,
                             uR"([{"seatId":"s1","participantEmail":"d@x.org","name":"Daniel Okafor"}])"_s},
                            {u"mySeatId"_s, u"s2"_s}});
        });
        appearance(h);
        waitTask(
            h.scope().read(reviewPackRepositoryProvider)->downloadForOffline(kId, std::nullopt, u"Board"_s));
        h.open();
        QTRY_VERIFY(h.shown(u"seatingCard"_s));
        // The expected text goes through the translation lookup, because this test also runs in
        // Arabic, where the plain English text would never match.
        QTRY_COMPARE(h.text(u"offlineState"_s), L10n::f(u"Offline copy ready ({0})"_s, {1}));
        shoot(h, u"published_ready"_s);
    }
    {
        Harness h([](TestOrgServer& server) {
            server.routeJson("GET", kVersionPath, QJsonObject{{u"currentVersion"_s, 4}});
            server.routeJson(
                "GET", kAttachmentsPath,
                QJsonArray{QJsonObject{{u"mediaId"_s, u"m1"_s},
                                       {u"fileName"_s, u"Q4 financial statements — audited draft.pdf"_s},
                                       {u"currentVersion"_s, 2},
                                       {u"currentUploadedOn"_s, u"2026-12-12T15:40:00Z"_s}},
                           QJsonObject{{u"mediaId"_s, u"m2"_s}, {u"currentVersion"_s, 1}}});
        });
        appearance(h);
        h.versions().setCached(kId, 3);
        h.versions().setSeenAttachments(kId, {{u"m1"_s, 1}});
        // Combines both subjects in one page: view-only access without the offline right, and
        // three pending changes made up of the pack, m1 and m2.
        h.open({.status = u"Published"_s, .accessOnly = true}, grant(true, true, false, true, false));
        QTRY_VERIFY(Harness::sheet());
        shoot(h, u"view_only_changes"_s);
        // The sheet covers the page, so the banner is photographed after the sheet has been
        // dismissed; dismissing leaves the changes pending and the banner in place.
        KitModalSheet::of(Harness::sheet())->dismiss();
        QTRY_VERIFY(!Harness::sheet());
        shoot(h, u"view_only_banner"_s);
    }
}

// Unlike a guiless main, this one provides the full application object that widgets, windows and
// the sheet search need.
QTEST_MAIN(MeetingDetailPackTest)
#include "tst_meeting_detail_pack.moc"
