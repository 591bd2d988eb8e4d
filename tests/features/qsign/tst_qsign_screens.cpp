/*
 * Drives the qualified signing sheet and the signing identity card against a fake server and
 * compares what they show with short text descriptions. A Harness sets up the member scope, the
 * fake organisation, the window, the message host and the URL launcher for one test. A test then
 * fills in server data, arms delays or error answers, opens the widget and waits for its requests
 * to finish. After that, describe() or _describeCard() flattens the widget tree to text for
 * comparison, and the server's request log shows what was sent and how often. The message host and
 * the launcher are registered globally, so two Harness objects must not be alive at once.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_interceptor.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "fake_organisation.h"
#include "features/qsign/qsign_providers.h"
#include "features/qsign/qsign_repository.h"
#include "features/qsign/ui/qualified_signing_sheet.h"
#include "features/qsign/ui/signing_identity_card.h"
#include "session/dio_provider.h"
#include "support/member_scope.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The closing test spells this id out in a literal request path, so the two must change together.
const QString kMeeting = u"board-dec"_s;
// These keep the {id} placeholder because the fake server's faults, routes and request log are
// addressed by route pattern. The interceptor in the closing test sees the real path instead.
const QString kLatest = u"/api/qsign/meeting/{id}/latest"_s;
const QString kStart = u"/api/qsign/meeting/{id}/start"_s;
const QString kPlaceholders = u"/api/meetings/{id}/signature-placeholders"_s;

// An argument left out is still sent, as an empty string, so the rows that omit a name test empty
// values and not absent keys.
QJsonObject placeholder(const QString& mediaId, const QString& status, const QString& name,
                        const QString& email = {})
{
    return {{u"mediaId"_s, mediaId},
            {u"status"_s, status},
            {u"assignedUserName"_s, name},
            {u"assignedUserEmail"_s, email}};
}

// As with placeholder(), unset fields travel as empty strings. The url and the status together
// decide whether a row offers Sign or shows a status pill.
QJsonObject recipient(const QString& name, const QString& status, const QString& url = {},
                      const QString& level = {}, const QString& email = {})
{
    return {{u"name"_s, name},
            {u"email"_s, email},
            {u"status"_s, status},
            {u"signingUrl"_s, url},
            {u"nafathAssuranceLevel"_s, level}};
}

// A launcher that records what it is asked to open and answers as told.
class Launcher : public UrlLauncher {
public:
    QList<QUrl> opened;
    bool accepts = true;

    // The URL is recorded before the answer is given, so a launch that is refused still counts as
    // an attempt in opened.
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        opened.append(url);
        co_return accepts;
    }
};

// Notes every answer the shared client hands on, by path.
class AnswerLog : public HttpInterceptor {
public:
    QStringList paths;
    // The path is noted and the answer passed on unchanged with next(), so adding this log doesn't
    // alter what the caller receives.
    QCoro::Task<InterceptorResult> onResponse(HttpResponse* response) override
    {
        paths.append(response->request.path);
        co_return InterceptorResult::next();
    }
};

// Turns a pill's colour into a word that expected strings can hold. Grey is looked up in the
// current palette at the time of the call. An unlisted colour comes back as its hex name, so a
// mismatch shows the actual colour in the test output.
QString colourName(QColor c)
{
    if (c == QColor::fromRgba(KitPalette::kGreen))
        return u"green"_s;
    if (c == QColor::fromRgba(KitPalette::kRed))
        return u"red"_s;
    if (c == KitPalette::current().muted)
        return u"grey"_s;
    return c.name();
}

QString pillText(const AppPill* pill)
{
    // Gives for example "[Signed green]". The text keeps the spelling the pill shows, so the
    // expected strings check the wording and the colour separately.
    return u"["_s + pill->text() + u' ' + colourName(pill->color()) + u']';
}

// A missing label and an empty one both give an empty string. Where the difference matters,
// describe() looks for the widget itself first.
QString textOf(const QWidget* row, const QString& name)
{
    const auto* t = row->findChild<KitText*>(name);
    return t ? t->text() : QString();
}

// What the sheet's body shows, one item per line in layout order.
QString describe(const QWidget* sheet)
{
    // The loading and empty views are checked before the sections, so either one hides whatever
    // list also exists. isVisible() needs the window itself to be on screen, which the Harness
    // constructor sees to.
    if (const QWidget* l = sheet->findChild<QWidget*>(u"qsignLoading"_s); l && l->isVisible())
        return u"loading"_s;
    if (const QWidget* e = sheet->findChild<QWidget*>(u"qsignEmpty"_s); e && e->isVisible())
        return u"empty"_s;
    // The body just replaced waits hidden for its deletion.
    const QWidget* list = nullptr;
    // During a rebuild two lists can share this object name. Taking the first match could describe
    // the old one, so hidden ones are passed over.
    for (const QWidget* w : sheet->findChildren<QWidget*>(u"qsignSections"_s)) {
        if (w->isVisibleTo(sheet))
            list = w;
    }
    if (!list)
        return u"nothing"_s;
    QStringList lines;
    for (int i = 0; i < list->layout()->count(); ++i) {
        const QWidget* w = list->layout()->itemAt(i)->widget();
        // Spacers and nested layouts have no widget. Widgets with a name not handled below are
        // left out of the text without an error.
        if (!w)
            continue;
        if (const auto* label = qobject_cast<const AppSectionLabel*>(w)) {
            lines.append(u"#"_s + label->text());
        } else if (w->objectName() == "qsignSendRow"_L1) {
            QString line = u"send "_s + textOf(w, u"qsignSendCount"_s);
            // The separator is added only if the signers label exists, so a row without names
            // reads "send 2 signatures" with no trailing slash.
            if (w->findChild<KitText*>(u"qsignSendSigners"_s))
                line += u" / "_s + textOf(w, u"qsignSendSigners"_s);
            if (!w->findChild<QPushButton*>(u"qsignSend"_s)->isEnabled())
                line += u" (disabled)"_s;
            lines.append(line);
        } else if (w->objectName() == "qsignDocumentRow"_L1) {
            // The unnamed lookups take the first text and the first pill inside the row, so the
            // document name has to stay the first KitText found there.
            lines.append(u"doc "_s + w->findChild<KitText*>()->text() + u' ' +
                         pillText(w->findChild<AppPill*>()));
        } else if (w->objectName() == "qsignRecipientRow"_L1) {
            QString line = w->findChild<QWidget*>(u"qsignSignedAvatar"_s) ? u"✓ "_s : u"• "_s;
            line += textOf(w, u"qsignRecipientName"_s);
            if (w->findChild<KitText*>(u"qsignAssurance"_s))
                line += u" ("_s + textOf(w, u"qsignAssurance"_s) + u')';
            // Sign and the pill are alternatives in the output: a row with a Sign button isn't
            // asked for its status.
            if (w->findChild<QPushButton*>(u"qsignSign"_s))
                line += u" Sign"_s;
            else
                line += u' ' + pillText(w->findChild<AppPill*>());
            lines.append(line);
        }
    }
    return lines.join(u'\n');
}

// Everything one test needs, built fresh for each data row. Members are destroyed in reverse
// order, so the window, with the cards and the message host parented to it, goes before the member
// scope those widgets were given.
struct Harness {
    MemberScope member{memberSession(u"Amira Haddad"_s)};
    FakeOrganisation org{member.server, u"amira@northwind.example"_s};
    std::shared_ptr<Launcher> launcher = std::make_shared<Launcher>();
    QWidget window;
    BottomMessageHost* messages;
    // A QPointer turns null when the sheet is deleted. The destructor relies on this to avoid a
    // double delete, and the closing test uses it to see that the sheet is gone.
    QPointer<KitModalSheet> modal;

    Harness()
    {
        // The launcher and the messenger are put in place before a sheet can be opened, so its
        // messages and launches reach the test's own objects.
        PlatformRegistry::instance().add(QString::fromLatin1(UrlLauncher::kPluginName), launcher);
        messages = new BottomMessageHost(&window);
        rootScaffoldMessengerKey.attach(messages);
        window.resize(720, 900);
        window.show();
    }

    ~Harness()
    {
        // A sheet still open is deleted first, while the messenger, the launcher and the scope all
        // still exist. The global registrations are undone after that, so nothing of this test
        // remains for the next one.
        if (modal)
            delete modal.data();
        rootScaffoldMessengerKey.attach(nullptr);
        PlatformRegistry::instance().clear();
    }

    // Call this before open(), since the sheet starts reading as soon as it is shown. An envelope
    // left empty stands for a meeting that has none.
    void meeting(const QJsonArray& placeholders, const QJsonObject& envelope = {})
    {
        org.addMeeting({.id = kMeeting, .signaturePlaceholders = placeholders, .qsignEnvelope = envelope});
    }

    // Returns while the reads may still be running. Tests that look at the loading state use this
    // one, the others use openLoaded().
    QualifiedSigningSheet* open()
    {
        modal = QualifiedSigningSheet::show(&window, *member.scope, kMeeting);
        return qobject_cast<QualifiedSigningSheet*>(modal->content());
    }

    QualifiedSigningSheet* openLoaded()
    {
        QualifiedSigningSheet* sheet = open();
        // A timeout only warns, as this helper returns a value and can't use the QVERIFY family.
        // The test goes on and fails at its own comparison, typically with "loading" as the actual
        // text.
        if (!QTest::qWaitFor([sheet] { return !sheet->loading(); }))
            qWarning("the sheet did not load");
        return sheet;
    }
};

// Covers three kinds of recipient: signed with an assurance level, declined although a signing
// address is present, and pending with an address but no name, where the e-mail has to stand in.
const QJsonObject kEnvelope{
    {u"exists"_s, true},
    {u"status"_s, u"InProgress"_s},
    {u"documentName"_s, u"Board minutes — December"_s},
    {u"recipients"_s, QJsonArray{recipient(u"Amira Haddad"_s, u"Signed"_s, {}, u"High"_s),
                                 recipient(u"Daniel Reed"_s, u"declined"_s, u"https://sign.example/e/2"_s),
                                 recipient({}, u"Pending"_s, u"https://sign.example/e/3"_s, {},
                                           u"sofia@northwind.example"_s)}}};

} // namespace

class QsignScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every data row, also after one that failed and returned early, so an Arabic or
    // dark row can't affect the rows that follow.
    void cleanup()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void sheetShows_data()
    {
        QTest::addColumn<QJsonArray>("placeholders");
        QTest::addColumn<QJsonObject>("envelope"); // empty: {"exists": false}
        QTest::addColumn<QString>("expected");

        // All three placeholders share d1 and so make one row. The count takes every placeholder,
        // giving 3, while the names are listed once each.
        QTest::newRow("one document, a name twice")
            << QJsonArray{placeholder(u"d1"_s, u"Pending"_s, u"Amira"_s),
                          placeholder(u"d1"_s, u"pending"_s, u"Daniel"_s),
                          placeholder(u"d1"_s, u"Pending"_s, u"Amira"_s)}
            << QJsonObject() << u"#SEND FOR SIGNING\nsend 3 signatures / Amira, Daniel"_s;
        // Only the first placeholder survives: "PENDING" matches whatever its case, Bob has signed
        // already and Carl's entry has no mediaId to send. The count of 1 also checks the singular
        // form.
        QTest::newRow("capitals count, signed and no media left out")
            << QJsonArray{placeholder(u"d1"_s, u"PENDING"_s, u"Amira"_s),
                          placeholder(u"d1"_s, u"Signed"_s, u"Bob"_s),
                          placeholder(u""_s, u"Pending"_s, u"Carl"_s)}
            << QJsonObject() << u"#SEND FOR SIGNING\nsend 1 signature / Amira"_s;
        // d2 comes first because its first placeholder does, even though d1 lies between its two
        // entries. The unnamed signer is listed by e-mail.
        QTest::newRow("groups in order of first occurrence, e-mail when no name")
            << QJsonArray{placeholder(u"d2"_s, u"Pending"_s, {}, u"x@northwind.example"_s),
                          placeholder(u"d1"_s, u"Pending"_s, u"Amira"_s),
                          placeholder(u"d2"_s, u"Pending"_s, u"Daniel"_s)}
            << QJsonObject()
            << u"#SEND FOR SIGNING\nsend 2 signatures / x@northwind.example, Daniel\nsend 1 signature / Amira"_s;
        QTest::newRow("nobody named: count without signers")
            << QJsonArray{placeholder(u"d1"_s, u"Pending"_s, {}), placeholder(u"d1"_s, u"Pending"_s, {})}
            << QJsonObject() << u"#SEND FOR SIGNING\nsend 2 signatures"_s;
        QTest::newRow("no envelope and nothing pending")
            << QJsonArray{placeholder(u"d1"_s, u"Signed"_s, u"A"_s)} << QJsonObject() << u"empty"_s;
        // The document name is there to show that exists alone decides: with false, the rest of
        // the envelope is ignored.
        QTest::newRow("envelope that does not exist")
            << QJsonArray() << QJsonObject{{u"exists"_s, false}, {u"documentName"_s, u"Old"_s}} << u"empty"_s;
        // An envelope in progress doesn't take away the send row. Daniel has an address but gets a
        // red pill because he declined, and Sofia, pending with an address, gets Sign in place of
        // a pill. Statuses are shown as received, so "declined" stays in lower case.
        QTest::newRow("both sections, send stays available")
            << QJsonArray{placeholder(u"d1"_s, u"Pending"_s, u"Amira"_s)} << kEnvelope
            << u"#SEND FOR SIGNING\nsend 1 signature / Amira\n#IN PROGRESS\n"
               u"doc Board minutes — December [InProgress grey]\n"
               u"✓ Amira Haddad (Nafath · High) [Signed green]\n"
               u"• Daniel Reed [declined red]\n"
               u"• sofia@northwind.example Sign"_s;
        // Without a document name there is no document row, so the status "Completed" appears
        // nowhere. Omar's empty status reads as Pending, and without an address he gets the pill
        // instead of Sign. Lina has an address, but "SIGNED" counts as signed in any case, so she
        // gets the tick and a green pill.
        QTest::newRow("no document name, empty status, no address")
            << QJsonArray()
            << QJsonObject{{u"exists"_s, true},
                           {u"status"_s, u"Completed"_s},
                           {u"recipients"_s, QJsonArray{recipient(u"Omar"_s, u""_s),
                                                        recipient(u"Lina"_s, u"SIGNED"_s, u"https://s/1"_s)}}}
            << u"#IN PROGRESS\n• Omar [Pending grey]\n✓ Lina [SIGNED green]"_s;
    }

    void sheetShows()
    {
        QFETCH(QJsonArray, placeholders);
        QFETCH(QJsonObject, envelope);
        QFETCH(QString, expected);
        Harness h;
        h.meeting(placeholders, envelope);
        QualifiedSigningSheet* sheet = h.openLoaded();
        QCOMPARE(describe(sheet), expected);
        QVERIFY(sheet->findChild<QPushButton*>(u"qsignRefresh"_s)->isEnabled());
    }

    void failingReadsShowTheEmptyView_data()
    {
        QTest::addColumn<int>("latestStatus");
        QTest::addColumn<int>("placeholderStatus");
        QTest::newRow("both refused") << 404 << 404;
        QTest::newRow("server errors") << 500 << 500;
    }

    void failingReadsShowTheEmptyView()
    {
        QFETCH(int, latestStatus);
        QFETCH(int, placeholderStatus);
        Harness h;
        // The meeting has data for both sections, so the empty view can only come from the failed
        // reads. The message check at the end shows that they fail quietly.
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"A"_s)}, kEnvelope);
        h.member.server.setFault("GET", kLatest, RouteFault::withStatus(latestStatus));
        h.member.server.setFault("GET", kPlaceholders, RouteFault::withStatus(placeholderStatus));
        QCOMPARE(describe(h.openLoaded()), u"empty"_s);
        QCOMPARE(h.messages->currentMessage(), QString());
    }

    void bothReadsGoOutTogether()
    {
        Harness h;
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"A"_s)}, kEnvelope);
        // The envelope answers late: the placeholders must be asked for meanwhile.
        h.member.server.setFault("GET", kLatest, RouteFault::delayed(std::chrono::milliseconds(2500)));
        QualifiedSigningSheet* sheet = h.open();
        QCOMPARE(describe(sheet), u"loading"_s);
        QVERIFY(!sheet->findChild<QPushButton*>(u"qsignRefresh"_s)->isEnabled());
        // The 2000 ms limit is below the envelope's 2500 ms delay. Were the reads made one after
        // the other, the placeholder request would not arrive in time. The loading check that
        // follows confirms that the envelope is still outstanding.
        QTRY_VERIFY_WITH_TIMEOUT(h.member.server.requests("GET", kPlaceholders).size() == 1, 2000);
        QVERIFY(sheet->loading());
        // Both results land in one update.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->loading(), 5000);
        // Two headings mean that both sections are present as soon as loading ends, with no state
        // in between that shows only one.
        QCOMPARE(describe(sheet).count(u'#'), 2);
    }

    void sendAndReload_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QString>("title");
        QTest::newRow("english") << false << u"Meeting document"_s;
        QTest::newRow("arabic") << true << u"مستند الاجتماع"_s;
    }

    void sendAndReload()
    {
        QFETCH(bool, arabic);
        QFETCH(QString, title);
        // The language is set before the Harness is built, because the title sent to the server
        // depends on it and the sheet's texts are read in it.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        Harness h;
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"Amira Haddad"_s, u"amira@northwind.example"_s),
                   placeholder(u"d1"_s, u"Pending"_s, u"Daniel Reed"_s),
                   placeholder(u"d2"_s, u"Pending"_s, u"Omar"_s)});
        // The confirmation comes before the reload, which shows the spinner until it completes.
        h.member.server.setFault("GET", kLatest,
                                 RouteFault::delayed(std::chrono::milliseconds(400)).times(1));
        QualifiedSigningSheet* sheet = h.openLoaded();
        QCOMPARE(h.member.server.requests("GET", kLatest).size(), 1);
        // The first delay was used up by the opening read, as the count of 1 confirms. This one is
        // for the reload after the send, and its 400 ms leave time to see the confirmation
        // together with the spinner.
        h.member.server.setFault("GET", kLatest,
                                 RouteFault::delayed(std::chrono::milliseconds(400)).times(1));
        const QList<QPushButton*> sends = sheet->findChildren<QPushButton*>(u"qsignSend"_s);
        QCOMPARE(sends.size(), 2);
        sends.first()->click();
        // sending() must be true right after the click, before the event loop has run again.
        QVERIFY(sheet->sending());
        QTRY_COMPARE(h.messages->currentMessage(), L10n::t(u"Sent for Nafath signing."_s));
        // The confirmation is already out while the reload is still running. sending() turns false
        // only later, so it covers the reload as well as the request.
        QCOMPARE(describe(sheet), u"loading"_s);
        QTRY_VERIFY(!sheet->sending());
        QCOMPARE(h.org.meeting(kMeeting).qsignTitle, title);
        // value(0) gives an empty request if none was recorded, so a missing POST fails the
        // comparison below instead of reading past the end of the list.
        const QJsonObject sent = h.member.server.requests("POST", kStart).value(0).json().toObject();
        QCOMPARE(sent.value("mediaId"_L1).toString(), u"d1"_s);
        // The reloaded envelope lists the two signers of d1, the document behind the first Send
        // button, and each of them can now sign.
        QVERIFY(describe(sheet).contains(u"• Amira Haddad Sign\n• Daniel Reed Sign"_s));
    }

    void failedSendKeepsTheLists()
    {
        Harness h;
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"A"_s), placeholder(u"d2"_s, u"Pending"_s, u"B"_s)});
        // The delay keeps the request open long enough to inspect the disabled buttons, and the
        // route below makes the answer a 409. The server's text "Busy" isn't shown: the message
        // expected further down is the sheet's own.
        h.member.server.setFault("POST", kStart, RouteFault::delayed(std::chrono::milliseconds(300)));
        h.member.server.routeJson("POST", kStart, QJsonObject{{u"message"_s, u"Busy"_s}}, 409);
        QualifiedSigningSheet* sheet = h.openLoaded();
        const QString before = describe(sheet);
        sheet->findChildren<QPushButton*>(u"qsignSend"_s).last()->click();
        // One send at a time: every Send is off while it runs; Refresh is not.
        QCOMPARE(describe(sheet),
                 u"#SEND FOR SIGNING\nsend 1 signature / A (disabled)\nsend 1 signature / B (disabled)"_s);
        QVERIFY(sheet->findChild<QPushButton*>(u"qsignRefresh"_s)->isEnabled());
        QTRY_COMPARE(h.messages->currentMessage(), u"Could not send for signing."_s);
        QTRY_VERIFY(!sheet->sending());
        QCOMPARE(describe(sheet), before);
        // Still one read, the one from opening: a failed send doesn't reload, so the lists come
        // back from what the sheet already had.
        QCOMPARE(h.member.server.requests("GET", kLatest).size(), 1);
    }

    void closingDuringASendSaysNothing()
    {
        Harness h;
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"A"_s)});
        auto log = std::make_shared<AnswerLog>();
        // Added to the client that the scope shares, so the log sees the answer to the send even
        // after the sheet that asked for it is gone.
        h.member.scope->read(dioProvider)->addInterceptor(log);
        QualifiedSigningSheet* sheet = h.openLoaded();
        // The sheet is closed while the server works on the request.
        h.member.server.setFault("POST", kStart, RouteFault::delayed(std::chrono::milliseconds(200)));
        sheet->findChild<QPushButton*>(u"qsignSend"_s)->click();
        h.modal->dismiss();
        // Waits for the sheet to be really deleted, not just hidden, so the answer arrives with no
        // sheet left.
        QTRY_VERIFY(!h.modal);
        // Without this wait and the extra request below, the final checks could pass just because
        // the answer had not been handled yet. They then show that no message appeared and that no
        // reload was made.
        QTRY_VERIFY(log->paths.contains(u"/api/qsign/meeting/board-dec/start"_s));
        // The send has finished once a later request through the same client has been answered.
        waitTask(h.member.scope->read(qsignRepositoryProvider)->enabled());
        QCOMPARE(h.messages->currentMessage(), QString());
        QCOMPARE(h.member.server.requests("GET", kLatest).size(), 1);
    }

    void signingPages_data()
    {
        // launcherAccepts is what the launcher answers, and opened is whether it is asked at all.
        // "no browser" has opened true with a refusal: the address is acceptable but the launch
        // fails, so a message is still expected.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("launcherAccepts");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://sign.example/e/3?t=a%20b"_s << true << true;
        // Plain http passes only for the server the client talks to. The rows below show that the
        // exception covers neither another host nor the same host on a different port.
        QTest::newRow("the organisation's own http server") << u"{own}/_demo/qsign/e/3"_s << true << true;
        QTest::newRow("plain http elsewhere") << u"http://sign.example/e/3"_s << true << false;
        QTest::newRow("own host on another port") << u"{ownOtherPort}/e/3"_s << true << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << true << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << true << false;
        QTest::newRow("custom scheme") << u"sadq://sign/e/3"_s << true << false;
        // The scheme alone isn't enough: this address is https, but its host is empty.
        QTest::newRow("https without host") << u"https:///e/3"_s << true << false;
        QTest::newRow("no browser") << u"https://sign.example/e/3"_s << false << true;
    }

    void signingPages()
    {
        QFETCH(QString, url);
        QFETCH(bool, launcherAccepts);
        QFETCH(bool, opened);
        Harness h;
        QUrl own = h.member.server.baseUrl();
        // The server's address is known only once it runs, so the data rows carry marks that are
        // replaced here. {own} has to be filled in before the port is changed, as both
        // replacements use the same QUrl. With a server on port 5000, {ownOtherPort} would get
        // 5001.
        url.replace(u"{own}"_s, own.toString(QUrl::StripTrailingSlash));
        own.setPort(own.port() + 1);
        url.replace(u"{ownOtherPort}"_s, own.toString(QUrl::StripTrailingSlash));
        h.launcher->accepts = launcherAccepts;
        h.meeting({}, QJsonObject{{u"exists"_s, true},
                                  {u"recipients"_s, QJsonArray{recipient(u"S"_s, u"Pending"_s, url)}}});
        QualifiedSigningSheet* sheet = h.openLoaded();
        sheet->findChild<QPushButton*>(u"qsignSign"_s)->click();
        if (opened) {
            QTRY_COMPARE(h.launcher->opened.size(), 1);
            // Compares the whole URL, so the query and its escaped space in the first row must
            // reach the launcher intact.
            QCOMPARE(h.launcher->opened.first(), QUrl(url));
        }
        const QString message = opened && launcherAccepts ? QString() : u"Could not open the signing page."_s;
        QTRY_COMPARE(h.messages->currentMessage(), message);
        // Checked after the message has been waited for. For a refused address this shows that the
        // launcher was never called, not just that an error appeared.
        QCOMPARE(h.launcher->opened.size(), opened ? 1 : 0);
    }

    void sheetScreenshots_data() { addAppearanceRows(); }

    void sheetScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        const QString look = appearanceName(dark, arabic);
        {
            Harness h;
            h.meeting({}, {});
            h.member.server.setFault("GET", kLatest, RouteFault::delayed(std::chrono::milliseconds(300)));
            QualifiedSigningSheet* sheet = h.open();
            // Gives the sheet 50 ms to lay itself out and paint, well inside the 300 ms delay, so
            // the picture still shows the loading state.
            QTest::qWait(50);
            QVERIFY(h.window.grab().save(screenshotPath(u"qsign_sheet_loading_"_s + look)));
            QTRY_VERIFY(!sheet->loading());
            QTest::qWait(50);
            QVERIFY(h.window.grab().save(screenshotPath(u"qsign_sheet_empty_"_s + look)));
        }
        Harness h;
        h.meeting({placeholder(u"d1"_s, u"Pending"_s, u"Amira Haddad"_s),
                   placeholder(u"d1"_s, u"Pending"_s, u"Daniel Reed"_s)},
                  kEnvelope);
        h.openLoaded();
        QTest::qWait(50);
        QVERIFY(h.window.grab().save(screenshotPath(u"qsign_sheet_sections_"_s + look)));
    }

    // --- the profile card ---------------------------------------------------------------------------

    void card_data()
    {
        // An enabled value of "404" is a marker for _routeCard(), not a body: the flag request is
        // then refused with that status. "disabled" means the card says so, while "none" means the
        // card isn't shown at all.
        QTest::addColumn<QByteArray>("enabled");  // the flag's answer
        QTest::addColumn<QByteArray>("identity"); // null: answered 404
        QTest::addColumn<QString>("expected");

        const QByteArray on = R"({"enabled":true})";
        QTest::newRow("off") << R"({"enabled":false})"_ba << QByteArray() << u"disabled"_s;
        QTest::newRow("flag refused counts as off") << "404"_ba << QByteArray() << u"disabled"_s;
        QTest::newRow("on, identity 404") << on << QByteArray() << u"none"_s;
        // "SADQ" matches in any case and adds its chip. simulated adds the Sandbox chip and the
        // suffix in the title, and the detail line joins the assurance and the formatted date with
        // a dot.
        QTest::newRow("sadq in capitals, simulated, verified")
            << on
            << R"({"provider":"SADQ","simulated":true,"nafathVerified":true,"assurance":"High","lastVerifiedOn":"2025-03-05T12:00:00","signedCount":1})"_ba
            << u"Nafath,Sadq,Sandbox | Identity verified via Nafath (Sandbox) | High · Mar 5, 2025 | 1 document(s) signed"_s;
        // Absent parts leave no trace: an empty provider adds no chip, a missing date no dot and a
        // count of 0 no line.
        QTest::newRow("empty provider, count 0")
            << on << R"({"provider":"","nafathVerified":true,"assurance":"Low","signedCount":0})"_ba
            << u"Nafath | Identity verified via Nafath | Low"_s;
        // An unknown provider adds no chip and a date that can't be read is dropped. With no
        // assurance either, the whole detail line goes, while the count stays.
        QTest::newRow("no assurance, date not a date")
            << on
            << R"({"provider":"other","nafathVerified":true,"lastVerifiedOn":"yesterday","signedCount":4})"_ba
            << u"Nafath | Identity verified via Nafath | 4 document(s) signed"_s;
        QTest::newRow("only the date")
            << on << R"({"nafathVerified":true,"lastVerifiedOn":"2024-12-01T09:00:00"})"_ba
            << u"Nafath | Identity verified via Nafath | Dec 1, 2024"_s;
        // nafathVerified outranks the rest: the assurance, date and count are all filled in, yet
        // only the unverified title appears. The provider chip doesn't depend on it.
        QTest::newRow("not verified despite assurance and date")
            << on
            << R"({"provider":"sadq","nafathVerified":false,"assurance":"High","lastVerifiedOn":"2025-03-05T12:00:00","signedCount":3})"_ba
            << u"Nafath,Sadq | Identity not verified yet"_s;
    }

    void card()
    {
        QFETCH(QByteArray, enabled);
        QFETCH(QByteArray, identity);
        QFETCH(QString, expected);
        Harness h;
        // The routes must exist before the card does, since the card fetches through the scope it
        // is given.
        _routeCard(h, enabled, identity);
        // Parented to the window, which deletes it, also when a check fails and the test returns
        // early.
        auto* card = new SigningIdentityCard(*h.member.scope, &h.window);
        card->show();
        QTRY_COMPARE(h.member.server.requests("GET", u"/api/qsign/my-identity"_s).size(),
                     expected == "disabled"_L1 ? 0 : 1);
        // Both answers are in before the card is judged: it takes no space while they load, too.
        QTRY_VERIFY(!h.member.scope->read(qsignEnabledProvider).isLoading());
        // With the flag off, the identity isn't requested, so there is no answer to wait for.
        if (expected != "disabled"_L1)
            QTRY_VERIFY(!h.member.scope->read(qsignIdentityProvider).isLoading());
        QCOMPARE(_describeCard(card), expected);
    }

    void cardFetchesAfreshOnceGone()
    {
        Harness h;
        _routeCard(h, R"({"enabled":true})", R"({"nafathVerified":true})");
        auto* card = new SigningIdentityCard(*h.member.scope, &h.window);
        QTRY_COMPARE(_describeCard(card), u"Nafath | Identity verified via Nafath"_s);
        delete card;
        // The profile is shown again later: whoever watched nothing in between is let go first.
        QCoreApplication::processEvents();
        // Routes the same paths again with a changed answer, so the text of the second card shows
        // which answer it used.
        _routeCard(h, R"({"enabled":true})", R"({"nafathVerified":false})");
        card = new SigningIdentityCard(*h.member.scope, &h.window);
        QTRY_COMPARE(_describeCard(card), u"Nafath | Identity not verified yet"_s);
        QCOMPARE(h.member.server.requests("GET", u"/api/qsign/enabled"_s).size(), 2);
        QCOMPARE(h.member.server.requests("GET", u"/api/qsign/my-identity"_s).size(), 2);
        delete card;
    }

    void cardScreenshots_data() { addAppearanceRows(); }

    void cardScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        Harness h;
        struct Shot {
            QString name;
            QByteArray enabled;
            QByteArray identity;
        };
        const QList<Shot> shots{
            {u"disabled"_s, R"({"enabled":false})", {}},
            {u"verified_sandbox"_s, R"({"enabled":true})",
             R"({"provider":"sadq","simulated":true,"nafathVerified":true,"assurance":"High","lastVerifiedOn":"2025-03-05T12:00:00","signedCount":3})"},
            {u"not_verified"_s, R"({"enabled":true})", R"({"provider":"sadq","nafathVerified":false})"},
        };
        for (const Shot& shot : shots) {
            _routeCard(h, shot.enabled, shot.identity);
            auto* card = new SigningIdentityCard(*h.member.scope, &h.window);
            // No show() is called here: the card has to make itself visible once its answers are
            // in, so this also waits for the content.
            QTRY_VERIFY(card->isVisible());
            // The height follows from the fixed width of 488, because wrapped text makes it vary.
            // heightForWidth() gives -1 for a widget without such a dependency, and the size hint
            // is used then. With 16 pixels on either side the window is 488 + 32 = 520 wide.
            const int height =
                card->heightForWidth(488) > 0 ? card->heightForWidth(488) : card->sizeHint().height();
            card->setGeometry(16, 16, 488, height);
            h.window.resize(520, height + 32);
            QTest::qWait(30);
            QVERIFY(h.window.grab().save(
                screenshotPath(u"qsign_card_"_s + shot.name + u'_' + appearanceName(dark, arabic))));
            // Both steps are needed before the next shot: the card stops watching, then the event
            // loop releases the held answers, so the next card fetches from the new routes.
            delete card;
            QCoreApplication::processEvents();
        }
    }

private:
    // Sets the two answers the card depends on, and can be called again to change them. The
    // handlers capture the bytes by value because they run later, when requests arrive.
    static void _routeCard(Harness& h, const QByteArray& enabled, const QByteArray& identity)
    {
        h.member.server.route("GET", u"/api/qsign/enabled"_s, [enabled](const RecordedRequest&) {
            return enabled == "404" ? TestResponse::empty(404)
                                    : TestResponse::bytes(enabled, "application/json", 200);
        });
        h.member.server.route("GET", u"/api/qsign/my-identity"_s, [identity](const RecordedRequest&) {
            // A null array means 404. An empty but non-null one would be sent as a 200 with no
            // body, which is why isNull() is tested and not isEmpty().
            return identity.isNull() ? TestResponse::empty(404)
                                     : TestResponse::bytes(identity, "application/json", 200);
        });
    }

    // "disabled", "none", or the chips, then the tile's lines.
    static QString _describeCard(const SigningIdentityCard* card)
    {
        // A hidden card reads as "none" whatever it contains. This also holds while it is still
        // loading, so callers have to wait for the answers or retry the comparison.
        if (!card->isVisibleTo(card->parentWidget()))
            return u"none"_s;
        if (card->findChild<QWidget*>(u"qsignDisabledCard"_s))
            return u"disabled"_s;
        QStringList chips;
        for (const char* name : {"qsignNafathChip", "qsignSadqChip", "qsignSandbox"}) {
            // A chip is listed by its accessible name, or else by its pill text. One without an
            // accessible name must therefore be an AppPill.
            if (const QWidget* chip = card->findChild<QWidget*>(QLatin1StringView(name)))
                chips.append(chip->accessibleName().isEmpty() ? qobject_cast<const AppPill*>(chip)->text()
                                                              : chip->accessibleName());
        }
        // The chips form the first part even when there are none, so the lines of the tile keep
        // their place after the separator.
        QStringList parts{chips.join(u',')};
        // This order fixes the order of the text. Lines that the card doesn't create are skipped,
        // so the verified and unverified titles can share one list.
        for (const char* name :
             {"qsignVerifiedTitle", "qsignVerifiedDetail", "qsignSignedCount", "qsignNotVerifiedTitle"}) {
            if (const auto* t = card->findChild<KitText*>(QLatin1StringView(name)))
                parts.append(t->text());
        }
        return parts.join(u" | "_s);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QsignScreensTest)
#include "tst_qsign_screens.moc"
