/*
 * Drives the new-chat screen in a window and checks both what it shows and what it posts. The
 * harness answers the contact and create routes, so a test picks people by their row in a fixed
 * list and then reads the recorded request back. Loading must end before people are chosen,
 * because the rows come from the contact reply. The search delay runs on a manual clock, while
 * replies still need the event loop to turn.
 */
#include "chat_test_server.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/page_scaffold.h"
#include "features/messaging/ui/new_chat_screen.h"
#include "support/accessibility_check.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kContacts = u"/api/messaging/Contacts"_s;
const QString kCreate = u"/api/messaging/Thread"_s;

// An empty id leaves the userId key out altogether, while an empty e-mail is still sent as an
// empty text.
QJsonObject contact(const QString& id, const QString& name, const QString& email,
                    const QString& committee = {})
{
    QJsonObject c{{u"fullName"_s, name},
                  {u"email"_s, email},
                  {u"primaryCommitteeName"_s, committee},
                  {u"initials"_s, name.left(1)}};
    if (!id.isEmpty())
        c.insert(u"userId"_s, id);
    return c;
}

// The tests choose people by index into this list, so its order matters: row 0 has an id and an
// e-mail, row 1 only an e-mail, rows 2 and 3 only an id.
const QJsonArray kPeople{contact(u"u-2"_s, u"Omar Khalil"_s, u"omar@northwind.example"_s, u"Audit"_s),
                         contact(QString(), u"Lina Saad"_s, u"lina@northwind.example"_s),
                         contact(u"u-4"_s, u"Sami Haddad"_s, QString()),
                         contact(u"u-5"_s, u"Rana Aziz"_s, QString())};

struct Harness : PageWindow, ChatMember {
    int createStatus = 200;
    NewChatScreen* screen = nullptr;

    Harness()
    {
        member.server.route("GET", kContacts,
                            [](const RecordedRequest&) { return TestResponse::json(kPeople); });
        // The status is read when the request arrives, so a test can change createStatus at any
        // time before it starts the chat.
        member.server.route("POST", kCreate, [this](const RecordedRequest&) {
            return TestResponse::json(
                QJsonObject{{u"thread"_s, threadJson(u"t-new"_s, u"Group"_s, u"New"_s, 0, {})}},
                createStatus);
        });
        showWindow(QSize(900, 760));
    }
    // The pages close here because the bases, and member.scope with them, are destroyed only after
    // this body has run.
    ~Harness() { closePages(); }

    void open()
    {
        screen = PageWindow::open(new NewChatScreen(*member.scope));
        QTRY_VERIFY(!screen->isLoading());
    }
    // Toggles the rows in the given order; a row listed twice is switched on and then off again.
    // Call it after open(), when the results are loaded.
    void choose(const QList<int>& rows)
    {
        for (int i : rows)
            screen->toggle(screen->results().at(i));
    }
    QString pageTitle() const { return screen->findChild<PageScaffold*>()->title(); }
};

} // namespace

// The new-chat screen on the offscreen platform against the test server, on a manual clock.
class NewChatScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void starts_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("one person: a direct chat, no title")
            << QList<int>{0} << u"Ignored"_s << u"New chat"_s
            << QJsonObject{{u"participantUserIds"_s, QJsonArray{u"u-2"_s}},
                           {u"participantEmails"_s, QJsonArray{u"omar@northwind.example"_s}}};
        // Lina, row 1, has no id, so only u-2 appears among the ids, while the e-mails keep the
        // order of choice with Lina before Omar.
        QTest::newRow("group with a trimmed name, in chosen order")
            << QList<int>{1, 0} << u"  Audit prep "_s << u"New group"_s
            << QJsonObject{{u"title"_s, u"Audit prep"_s},
                           {u"participantUserIds"_s, QJsonArray{u"u-2"_s}},
                           {u"participantEmails"_s,
                            QJsonArray{u"lina@northwind.example"_s, u"omar@northwind.example"_s}}};
        // Sami, row 2, has an id but no e-mail, so the two lists in the body differ in length.
        QTest::newRow("group named with spaces only: no title")
            << QList<int>{0, 2} << u"   "_s << u"New group"_s
            << QJsonObject{{u"participantUserIds"_s, QJsonArray{u"u-2"_s, u"u-4"_s}},
                           {u"participantEmails"_s, QJsonArray{u"omar@northwind.example"_s}}};
        // Both e-mails are empty; if people were matched by e-mail alone, choosing row 3 would
        // undo row 2 and no group would form.
        QTest::newRow("two without e-mail are two people")
            << QList<int>{2, 3} << QString() << u"New group"_s
            << QJsonObject{{u"participantUserIds"_s, QJsonArray{u"u-4"_s, u"u-5"_s}},
                           {u"participantEmails"_s, QJsonArray()}};
        // Row 1 goes on and off, which leaves Omar alone: the title falls back to the direct chat
        // and the typed name stays out of the body.
        QTest::newRow("chosen twice is not chosen")
            << QList<int>{0, 1, 1} << u"Kept but not sent"_s << u"New chat"_s
            << QJsonObject{{u"participantUserIds"_s, QJsonArray{u"u-2"_s}},
                           {u"participantEmails"_s, QJsonArray{u"omar@northwind.example"_s}}};
    }
    void starts()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QString, groupName);
        QFETCH(QString, title);
        QFETCH(QJsonObject, body);
        Harness h;
        h.open();
        QCOMPARE(h.member.server.lastRequest("GET", kContacts).queryValue(u"take"_s), u"40"_s);
        h.choose(chosen);
        h.screen->groupNameField()->setText(groupName);
        QCOMPARE(h.pageTitle(), title);
        // The name field is offered exactly when the choice makes a group.
        QCOMPARE(h.screen->groupNameField()->isVisibleTo(h.screen), h.screen->isGroup());
        bool done = false;
        // The pointers are parameters and not captures, because a coroutine copies its parameters
        // into its frame while captures stay in the lambda object.
        auto run = [](NewChatScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->start();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        // Pressed again while the first request runs: nothing more is sent.
        spawn(h.screen->start());
        QTRY_VERIFY(done);
        // The count is taken after the first start has finished, so it covers both presses.
        QCOMPARE(h.member.server.requests("POST", kCreate).size(), 1);
        QCOMPARE(h.member.server.lastRequest("POST", kCreate).json().toObject(), body);
    }

    void aRefusedStartStays()
    {
        Harness h;
        h.createStatus = 500;
        h.open();
        h.choose({0});
        bool done = false;
        auto run = [](NewChatScreen* s, bool* flag) -> QCoro::Task<> {
            co_await s->start();
            *flag = true;
        };
        spawn(run(h.screen, &done));
        QTRY_VERIFY(done);
        QCOMPARE(h.message(), u"Could not start the conversation."_s);
        // The choice survives the refusal, and the start is no longer marked as running, so the
        // user can press again.
        QCOMPARE(h.screen->selected().size(), 1);
        QVERIFY(!h.screen->isStarting());
        QTRY_VERIFY(h.shown(u"newChatStart"_s));
    }

    void searchesAsTyped()
    {
        Harness h;
        h.open();
        QCOMPARE(h.member.server.lastRequest("GET", kContacts).queryValue(u"query"_s), QString());
        h.screen->setSearchText(u"ab"_s);
        // The second edit comes 200 ms after the first and restarts the delay. At 499 ms nothing
        // has been sent, although 300 ms have long passed since "ab"; the request goes out at 500
        // ms, 300 ms after "abc ".
        h.clock.advance(200ms);
        h.screen->setSearchText(u"abc "_s);
        h.clock.advance(299ms);
        // Real time passes here so that a request sent too early would reach the server before the
        // count.
        QTest::qWait(30);
        QCOMPARE(h.member.server.requests("GET", kContacts).size(), 1);
        h.clock.advance(1ms);
        QTRY_COMPARE(h.member.server.requests("GET", kContacts).size(), 2);
        // As typed: not trimmed.
        QCOMPARE(h.member.server.lastRequest("GET", kContacts).queryValue(u"query"_s), u"abc "_s);
        QTRY_VERIFY(!h.screen->isLoading());
    }

    void screenshots_data() { addAppearanceRows(); }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before the screen is built; init() puts English and light
        // back before the next row.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        Harness h;
        h.open();
        // Two people make a group, which brings the name field into the picture.
        h.choose({0, 1});
        h.screen->groupNameField()->setText(u"Audit prep"_s);
        QTest::qWait(50);
        QVERIFY(expectAccessible(h.screen));
        h.window.grab().save(screenshotPath(u"new_group_"_s + appearanceName(dark, arabic)));
    }
};

QTEST_MAIN(NewChatScreenTest)
#include "tst_new_chat_screen.moc"
