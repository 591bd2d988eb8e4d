/*
 * Runs the profile page in a shown window against a local test server and checks what a member
 * sees and what the page sends. A test builds a Harness, sets its routes, picker and photo
 * address, and then calls open(), so that the answers are in place before the page asks. Replies
 * arrive through the event loop, so most results are polled for with the QTRY macros. The photo
 * tests share one state, the photo address held by the Harness: the upload and delete handlers
 * change it and the photo route reads it.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/network/proxy_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/image_picker.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/user_avatar.h"
#include "features/profile/ui/board_identity_card.h"
#include "features/profile/ui/profile_photo_avatar.h"
#include "features/profile/ui/profile_tab.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// One path for three methods: GET gives the photo's address, POST uploads a file and DELETE
// removes it, so routes and recorded requests are told apart by method.
const QString kPhoto = u"/api/profile/photo"_s;

// Encodes a plain 64 by 64 picture in memory, so the tests need no image files on disk.
QByteArray png(QColor color)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it has to be filled before it is
    // saved.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picker of the tests: what the next pick gives, and how often it was opened.
class FakePicker : public ImagePicker {
public:
    enum class Next { file, cancel, unavailable };
    Next next = Next::file;
    // A real PNG by default; pickerOutcomes() swaps the bytes to get an empty or unreadable file.
    PickedFile file{u"desk.png"_s, png(Qt::darkCyan)};
    int opened = 0;

    QCoro::Task<std::optional<PickedFile>> pickImage(QWidget*) override
    {
        // Counted before the outcome is chosen, so a cancelled or failed pick counts as an opening
        // too.
        ++opened;
        // Thrown inside a coroutine, the exception reaches the caller when it awaits the task, not
        // at the call itself.
        if (next == Next::unavailable)
            throw ImagePickerUnavailable("no picker");
        if (next == Next::cancel)
            co_return std::nullopt;
        const PickedFile picked = file;
        co_return picked;
    }
};

// Builds one entry of the memberships list in the identity reply. Without a code and
// classification the two keys are still sent, as empty strings.
QJsonObject membership(const QString& committee, bool board, const QString& position, bool chair,
                       bool secretary, bool voting, const QString& code = {},
                       const QString& classification = {})
{
    return {{u"committeeName"_s, committee}, {u"isBoard"_s, board},
            {u"positionNameEn"_s, position}, {u"isChairperson"_s, chair},
            {u"isSecretary"_s, secretary},   {u"isVotingEligible"_s, voting},
            {u"classificationCode"_s, code}, {u"classificationNameEn"_s, classification}};
}

// Builds the whole identity reply. Title, classification and company are fixed, and boardCard()
// compares against them; the role flag and the memberships are what the tests vary.
QJsonObject identity(const QJsonArray& memberships, bool role = true)
{
    return {{u"hasBoardRole"_s, role},
            {u"primaryTitleEn"_s, u"Independent Director"_s},
            {u"primaryClassificationEn"_s, u"Independent"_s},
            {u"primaryClassificationCode"_s, u"INDEPENDENT"_s},
            {u"companyNameEn"_s, u"Northwind Holdings"_s},
            {u"memberships"_s, memberships}};
}

// The set-up of one test: a window with a page stack, a signed-in member with a test server, and
// the fake picker put in place of the real one.
struct Harness : PageWindow {
    // Must stay declared before member, because the initialiser of member passes this pointer on
    // and members are initialised in the order of declaration.
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    MemberScope member;
    // Null until open(); avatar() dereferences it, so it can be used only after that.
    ProfileTab* tab = nullptr;
    // The address the server gives for the photo; empty for none.
    QString photoUrl;

    explicit Harness(AuthState session = memberSession(u"Amira Haddad"_s, u"amira.h"_s,
                                                       u"amira.haddad@northwind.example"_s))
        : member(std::move(session),
                 {imagePickerProvider.overrideWithValue(std::shared_ptr<ImagePicker>(picker))})
    {
        // The handler reads photoUrl when a request arrives, not when the route is made. A test
        // can therefore change the answer while the page is open, and the next request sees it.
        member.server.route("GET", kPhoto, [this](const RecordedRequest&) {
            return photoUrl.isEmpty() ? TestResponse::json(QJsonObject{{u"message"_s, u"No photo"_s}}, 404)
                                      : TestResponse::json(QJsonObject{{u"photoUrl"_s, photoUrl}});
        });
        // The name picks the colour: p2.png comes back magenta and p1.png cyan, so a replaced
        // photo differs from the earlier one.
        member.server.route("GET", u"/media/{name}"_s, [](const RecordedRequest& r) {
            return TestResponse::bytes(
                png(r.params.value(u"name"_s).startsWith(u"p2") ? Qt::darkMagenta : Qt::darkCyan),
                "image/png");
        });
        showWindow(QSize(760, 1500));
    }

    // A test may end with a sheet still open, as uploadRefreshesTheAvatar() does, so top-level
    // sheets are deleted first. The pages are closed here and not left to the base class, whose
    // destructor runs after member and its scope are gone.
    ~Harness()
    {
        // topLevelWidgets() returns a list of its own, so deleting a sheet does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<KitModalSheet*>(w))
                delete w;
        }
        closePages();
    }

    // Sets the identity reply; the tests call it before open(). Inside Harness this name hides the
    // free function that builds the body, so a call reads h.identity(identity(...)).
    void identity(const QJsonObject& body)
    {
        member.server.routeJson("GET", u"/api/org-structure/my-identity"_s, body);
    }

    // The last step of the set-up: builds the page on the member's scope and pushes it on the
    // stack. Routes and photoUrl should be set by then.
    ProfileTab* open()
    {
        tab = new ProfileTab(*member.scope);
        stack->push(tab);
        return tab;
    }

    // Finds a widget by object name and, if given, type, skipping those that are hidden. Null
    // therefore means missing or hidden, and the tests use it for both.
    template <class T = QWidget> T* shown(const QString& name) const
    {
        for (T* w : window.findChildren<T*>(name)) {
            if (w->isVisibleTo(&window))
                return w;
        }
        return nullptr;
    }
    // Gives a null string when the text is missing or hidden. QCOMPARE treats that as equal to an
    // empty string, so an expected empty text also passes when the line is not there.
    QString text(const QString& name) const
    {
        auto* t = shown<KitText>(name);
        return t ? t->text() : QString();
    }
    ProfilePhotoAvatar* avatar() const { return tab->findChild<ProfilePhotoAvatar*>(); }
    // Gives the open sheet. One that is closed but not yet deleted is skipped, so null means that
    // no sheet is showing in this window.
    KitModalSheet* sheet() const
    {
        for (QWidget* w : window.findChildren<KitModalSheet*>()) {
            if (w->isVisible())
                return static_cast<KitModalSheet*>(w);
        }
        return nullptr;
    }
    // Waits for the sheet and clicks the row with that object name. A failed check returns from
    // this helper alone: the test is marked as failed, but its next line still runs.
    void choose(const QString& row)
    {
        QTRY_VERIFY(sheet());
        auto* r = sheet()->findChild<TapCard*>(row);
        QVERIFY2(r, qPrintable(row));
        r->click();
    }
};

} // namespace

// Server, session and window belong to the Harness of a test, so they are not shared. Language and
// theme are global to the process and outlive it.
class ProfileTabTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed one, so a row that stopped in
    // Arabic or in the dark theme does not colour the next.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void nameAndEmail_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("full name") << u"Amira Haddad"_s << u"amira.haddad@northwind.example"_s
                                   << u"Amira Haddad"_s << u"AH"_s;
        // With no full name the user name stands in for it, and amira.h gives the single initial
        // A, not AH: the dot does not split it into two names.
        QTest::newRow("user name without full name") << u""_s << u""_s << u"amira.h"_s << u"A"_s;
    }

    void nameAndEmail()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, email);
        Harness h(memberSession(fullName, u"amira.h"_s, email));
        h.open();
        // QTEST looks up the named column of the current row itself, so name and initials need no
        // QFETCH.
        QTEST(h.text(u"profileName"_s), "name");
        QCOMPARE(h.text(u"profileEmail"_s), email);
        QTEST(h.avatar()->avatar()->initials(), "initials");
    }

    // A room device is signed in without a user, so there is no name to show: the page falls back
    // to User and leaves the email line out.
    void noSessionUserIsUser()
    {
        AuthState room;
        room.status = AuthStatus::authenticated;
        room.isRoomDevice = true;
        Harness h(room);
        h.open();
        QCOMPARE(h.text(u"profileName"_s), u"User"_s);
        QVERIFY(!h.shown(u"profileEmail"_s));
    }

    void serverLine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("line");
        QTest::newRow("direct") << u"https://board.northwind.example:8443/api"_s << false
                                << u"board.northwind.example · Direct connection"_s;
        QTest::newRow("via proxy") << u"https://board.northwind.example"_s << true
                                   << u"board.northwind.example · via proxy proxy.northwind.example:3128"_s;
        QTest::newRow("not an address") << u"board"_s << false << u"board · Direct connection"_s;
    }

    void serverLine()
    {
        QFETCH(QString, address);
        QFETCH(bool, proxy);
        // Host and port are filled in for the direct rows too, which shows that the enabled flag
        // decides and not whether a proxy address is present.
        ProxyConfig config;
        config.enabled = proxy;
        config.host = u"proxy.northwind.example"_s;
        config.port = 3128;
        QTEST(ProfileTab::serverLine(address, config), "line");
    }

    void serverEntryShowsTheCurrentServer()
    {
        Harness h;
        h.open();
        // The harness points the page at a server on this machine, and its line follows the same
        // rule as serverLine(): host without port.
        QCOMPARE(h.text(u"profileServerSubtitle"_s), u"127.0.0.1 · Direct connection"_s);
    }

    void diagnosticsFollowsItsSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void diagnosticsFollowsItsSwitch()
    {
        QFETCH(bool, on);
        Harness h;
        // The dot is part of the key: profile.diagnostics is one name inside mobileFeatures, not a
        // path of two levels.
        h.member.server.routeJson(
            "GET", u"/api/general-settings"_s,
            QJsonObject{{u"mobileFeatures"_s, QJsonObject{{u"profile.diagnostics"_s, on}}}});
        h.open();
        // The entry depends on a reply that comes after the page is opened, so its absence is
        // polled for before the exact comparison below.
        if (!on)
            QTRY_VERIFY(!h.shown(u"profileDiagnostics"_s));
        QTest::qWait(0);
        QCOMPARE(h.shown(u"profileDiagnostics"_s) != nullptr, on);
        // No divider is left over for the missing entry.
        const QList<QWidget*> dividers = h.tab->findChildren<QWidget*>(u"profileEntryDivider"_s);
        // Hidden dividers are still found by name, so only the visible ones are counted. One
        // belongs to the diagnostics entry: four with it, three without.
        const auto visible = std::count_if(dividers.begin(), dividers.end(),
                                           [&h](QWidget* w) { return w->isVisibleTo(&h.window); });
        QCOMPARE(int(visible), on ? 4 : 3);
    }

    void boardCard_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("card");
        QTest::addColumn<QStringList>("committees");
        QTest::addColumn<QStringList>("badges");
        // Four flags are set in the two entries, but three badges are expected: the secretary flag
        // is set in both and gives a single badge.
        const QJsonObject chair = membership(u"Board of Directors"_s, true, u"Chair"_s, true, true, true,
                                             u"INDEPENDENT"_s, u"Independent"_s);
        const QJsonObject audit = membership(u"Audit Committee"_s, false, u"Member"_s, false, true, false);
        QTest::newRow("two memberships")
            << identity({chair, audit}) << true << QStringList{u"Board of Directors"_s, u"Audit Committee"_s}
            << QStringList{u"boardBadgeChair"_s, u"boardBadgeVoting"_s, u"boardBadgeSecretary"_s};
        // With a single membership the card shows no list, so no rows, badges or label are
        // expected although the entry has flags set.
        QTest::newRow("one membership") << identity({chair}) << true << QStringList() << QStringList();
        // The same memberships as in the first row, so it is the missing role alone that hides the
        // card.
        QTest::newRow("no board role")
            << identity({chair, audit}, false) << false << QStringList() << QStringList();
    }

    void boardCard()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, card);
        QFETCH(QStringList, committees);
        Harness h;
        h.identity(body);
        h.open();
        // Without this wait the row that expects no card could pass before the page had even asked
        // for the identity.
        QTRY_VERIFY(h.member.server.waitForRequest("GET", u"/api/org-structure/my-identity"_s));
        if (card)
            QTRY_VERIFY(h.shown(u"boardIdentityCard"_s));
        // Nothing signals that a card will not come, so a fixed pause gives a wrong one the time
        // to appear.
        QTest::qWait(50);
        QCOMPARE(h.shown(u"boardIdentityCard"_s) != nullptr, card);
        if (!card)
            return;
        QCOMPARE(h.text(u"boardTitle"_s), u"Independent Director"_s);
        QCOMPARE(h.text(u"boardCompany"_s), u"Northwind Holdings"_s);
        QStringList shownCommittees;
        QStringList badges;
        // The rows are read in the order of the widget tree and their badges are joined in one
        // list, so the expected badges run through the first membership and then the second.
        for (QWidget* row : h.tab->findChildren<QWidget*>(u"boardMembershipRow"_s)) {
            shownCommittees << row->findChild<KitText*>(u"boardMembershipCommittee"_s)->text();
            for (QWidget* child : row->findChildren<QWidget*>()) {
                // Matching by prefix picks up a badge the test does not know of as well, and the
                // comparison then fails.
                if (child->objectName().startsWith(u"boardBadge"_s))
                    badges << child->objectName();
            }
        }
        QCOMPARE(shownCommittees, committees);
        QTEST(badges, "badges");
        // The label goes with the list: it must be there when rows are expected and absent when
        // there are none.
        QCOMPARE(h.shown(u"boardMembershipsLabel"_s) != nullptr, !committees.isEmpty());
    }

    void classificationColours()
    {
        QCOMPARE(BoardIdentityCard::classificationColor(u"INDEPENDENT"_s), QColor(0x0E, 0x7C, 0x5A));
        QCOMPARE(BoardIdentityCard::classificationColor(u"EXECUTIVE"_s), QColor(0xB5, 0x62, 0x2A));
        QCOMPARE(BoardIdentityCard::classificationColor(u"NON_EXECUTIVE"_s), QColor(0x4A, 0x61, 0x78));
        // Codes are matched with their case, so the same word in small letters does not get the
        // colour of INDEPENDENT.
        QVERIFY(BoardIdentityCard::classificationColor(u"independent"_s) != QColor(0x0E, 0x7C, 0x5A));
    }

    // Follows one upload from the tap on the avatar to the new photo, and checks that the sheet
    // offers removal only once there is a photo.
    void uploadRefreshesTheAvatar()
    {
        Harness h;
        h.member.server.route("POST", kPhoto, [&h](const RecordedRequest&) {
            // The stored address changes along with the reply, so the page gets the new one
            // whether it uses this answer or asks again.
            h.photoUrl = u"/media/p2.png"_s;
            return TestResponse::json(QJsonObject{{u"photoUrl"_s, h.photoUrl}});
        });
        h.open();
        QTRY_VERIFY(h.member.server.waitForRequest("GET", kPhoto));
        QVERIFY(!h.avatar()->hasPhoto());
        QTest::mouseClick(h.avatar(), Qt::LeftButton);
        QTRY_VERIFY(h.sheet());
        QVERIFY(!h.sheet()->findChild<TapCard*>(u"photoSheetRemove"_s));
        h.choose(u"photoSheetChoose"_s);
        QTRY_COMPARE(h.messages->currentMessage(), u"Profile photo updated."_s);
        // The image is a request of its own after the address is known, so it can appear later
        // than the message.
        QTRY_VERIFY(h.avatar()->avatar()->showsPhoto());
        QVERIFY(!h.avatar()->isBusy());
        const RecordedRequest upload = h.member.server.lastRequest("POST", kPhoto);
        // The picked file travels as the part named file of a multipart form and keeps its name.
        QCOMPARE(upload.part(u"file"_s)->fileName, u"desk.png"_s);
        // With a photo the sheet offers its removal.
        QTest::mouseClick(h.avatar(), Qt::LeftButton);
        QTRY_VERIFY(h.sheet());
        QVERIFY(h.sheet()->findChild<TapCard*>(u"photoSheetRemove"_s));
    }

    void tapsWhileUploadingDoNothing()
    {
        Harness h;
        h.member.server.routeJson("POST", kPhoto, QJsonObject{{u"photoUrl"_s, u"/media/p2.png"_s}});
        // The delay holds the upload open long enough for the second tap and the 50 ms pause after
        // it; with a much shorter one the avatar could be free again by then.
        h.member.server.setFault("POST", kPhoto, RouteFault::delayed(std::chrono::milliseconds(800)));
        h.open();
        QTest::mouseClick(h.avatar(), Qt::LeftButton);
        h.choose(u"photoSheetChoose"_s);
        QTRY_VERIFY(h.avatar()->isBusy());
        // The first sheet has to be gone before the second tap, or the check after it would find
        // that sheet and not a new one.
        QTRY_VERIFY(!h.sheet());
        QTest::mouseClick(h.avatar(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(!h.sheet());
        QTRY_VERIFY(!h.avatar()->isBusy());
        // One opening in all confirms that the second tap did not reach the picker either.
        QCOMPARE(h.picker->opened, 1);
    }

    // The status matters in the last row alone, because the other three end before an upload is
    // sent. A cancelled pick is no error and stays silent.
    void pickerOutcomes_data()
    {
        // Holds a FakePicker::Next as a number; pickerOutcomes() casts it back.
        QTest::addColumn<int>("next");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << int(FakePicker::Next::cancel) << QByteArray() << 200 << QString();
        QTest::newRow("no picker") << int(FakePicker::Next::unavailable) << QByteArray() << 200
                                   << u"Could not open the image picker."_s;
        // An empty file is caught in the client, so it gets a message of its own and no request is
        // made.
        QTest::newRow("empty file") << int(FakePicker::Next::file) << ""_ba << 200
                                    << u"Could not read the selected image."_s;
        QTest::newRow("refused") << int(FakePicker::Next::file) << "not really an image"_ba << 400
                                 << u"Could not update your photo. Please try again."_s;
    }

    void pickerOutcomes()
    {
        QFETCH(int, next);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, message);
        Harness h;
        h.picker->next = FakePicker::Next(next);
        h.picker->file.bytes = bytes;
        h.member.server.routeJson("POST", kPhoto, QJsonObject{{u"message"_s, u"Unsupported image"_s}},
                                  status);
        h.open();
        h.avatar()->click();
        h.choose(u"photoSheetChoose"_s);
        QTRY_COMPARE(h.picker->opened, 1);
        if (!message.isEmpty())
            QTRY_COMPARE(h.messages->currentMessage(), message);
        // When no message is expected there is nothing to poll for. The pause lets a late one
        // arrive, so that the comparison with the empty text means something.
        QTest::qWait(50);
        QCOMPARE(h.messages->currentMessage(), message);
        QVERIFY(!h.avatar()->isBusy());
        // The client sends whatever was picked; only the server decides.
        QCOMPARE(h.member.server.requests("POST", kPhoto).size(), status == 400 ? 1 : 0);
    }

    void removingThePhoto()
    {
        Harness h;
        h.photoUrl = u"/media/p1.png"_s;
        h.member.server.route("DELETE", kPhoto, [&h](const RecordedRequest&) {
            // Clearing the address makes the photo route answer 404 from here on, as for a member
            // who never had a photo.
            h.photoUrl.clear();
            return TestResponse::empty(204);
        });
        h.open();
        // The sheet offers removal only when there is a photo, so the photo has to be loaded
        // before the tap.
        QTRY_VERIFY(h.avatar()->avatar()->showsPhoto());
        h.avatar()->click();
        h.choose(u"photoSheetRemove"_s);
        QTRY_COMPARE(h.messages->currentMessage(), u"Profile photo removed."_s);
        QTRY_VERIFY(!h.avatar()->avatar()->showsPhoto());
        QVERIFY(!h.avatar()->hasPhoto());
    }

    // One click has to be enough: if the page asked first, the member would stay signed in and the
    // wait would run out.
    void signOutDoesNotAsk()
    {
        Harness h;
        h.open();
        h.tab->signOutButton()->click();
        QTRY_VERIFY(!h.member.signedIn());
    }

    // Switches the language through the page's own control, checks a page built afterwards, and
    // switches back.
    void arabicLaysOutRightToLeft()
    {
        Harness h;
        h.open();
        auto* language = h.tab->findChild<AppSegmentedTabs*>(u"profileLanguageChoice"_s);
        QCOMPARE(language->selected(), u"en"_s);
        // A language is named in its own script whatever the current one is: the English page says
        // العربية and the Arabic page says English.
        QCOMPARE(language->segment(u"ar"_s)->text(), u"العربية"_s);
        language->segment(u"ar"_s)->click();
        QTRY_VERIFY(L10n::arabic());
        QTRY_COMPARE(qApp->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(language->selected(), u"ar"_s);
        // A second page is built after the switch, since one made earlier does not show what a new
        // page starts with.
        auto* fresh = new ProfileTab(*h.member.scope);
        h.stack->push(fresh);
        QVERIFY(fresh->isRightToLeft());
        QCOMPARE(fresh->findChild<AppSegmentedTabs*>(u"profileLanguageChoice"_s)->segment(u"en"_s)->text(),
                 u"English"_s);
        language->segment(u"en"_s)->click();
        QTRY_VERIFY(!L10n::arabic());
    }

    // The rows supply the dark and arabic columns that screenshots() fetches.
    void screenshots_data() { addAppearanceRows(); }

    // Saves two pictures for each appearance, one with initials and one with a photo, and checks
    // accessibility before each.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        for (const bool photo : {false, true}) {
            Harness h;
            h.identity(identity({membership(u"Board of Directors"_s, true, u"Vice Chair"_s, false, false,
                                            true, u"INDEPENDENT"_s, u"Independent"_s),
                                 membership(u"Audit & Risk Committee"_s, false, u"Chair"_s, true, false, true,
                                            u"NON_EXECUTIVE"_s, u"Non-executive"_s)}));
            if (photo)
                h.photoUrl = u"/media/p1.png"_s;
            // The page builds the member's language setting, which then decides the language: set it there.
            waitTask(h.member.scope->read(localeControllerProvider.notifier)
                         .set(arabic ? AppLanguage::arabic : AppLanguage::english));
            h.open();
            // Card and photo load separately, and the picture must not be taken while either is
            // still missing.
            QTRY_VERIFY(h.shown(u"boardIdentityCard"_s));
            if (photo)
                QTRY_VERIFY(h.avatar()->avatar()->showsPhoto());
            QVERIFY(expectAccessible(h.tab));
            QVERIFY(h.window.grab().save(screenshotPath(
                u"profile_"_s + (photo ? u"photo_"_s : u"initials_"_s) + appearanceName(dark, arabic))));
        }
    }
};

// This main creates the QApplication that widgets need. The moc file is included because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(ProfileTabTest)
#include "tst_profile_tab.moc"
