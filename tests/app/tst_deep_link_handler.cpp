/*
 * Feeds links into the deep-link handler and checks which page ends on top of a real router view.
 * A Harness builds the provider scope, the window and a fake link source; a test then calls
 * start(), delivers links through that source and reads the view's top page and push count. The
 * session comes from a controller that the test can move, so one link can be tried while signed
 * out, loading, as a guest or as a member. Meeting links wait for a member session, while guest
 * call links open without one. Links have to be delivered after start(), when the handler has
 * finished its init().
 */
#include "app/deep_link_handler.h"
#include "core/platform/app_links.h"
#include "core/platform/platform_registry.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest/ui/guest_join_screen.h"
#include "features/meetings/ui/meeting_link_resolver_screen.h"
#include "features/organisation/organisation_providers.h"
#include "features/organisation/organizations_notifier.h"
#include "router/app_router.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "support/member_scope.h"

#include "core/widgets/kit_text.h"

#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// Lets the data tables below carry a whole session state in a column. The macro specialises a Qt
// template, so it has to stay outside the namespaces.
Q_DECLARE_METATYPE(quorvel::AsyncValue<quorvel::AuthState>)

namespace {

// A session the test moves between states, as sign-in and sign-out would.
class MovableSession : public AuthController {
public:
    MovableSession(AsyncValue<AuthState> start, AuthServices services)
        : AuthController(std::move(services))
        , _start(std::move(start))
    {
    }
    AsyncValue<AuthState> build() override { return _start; }
    // The test's way to the controller's setState(), with no sign-in or request behind it.
    void become(AsyncValue<AuthState> session) { setState(std::move(session)); }

private:
    AsyncValue<AuthState> _start;
};

class FakeAppLinks : public AppLinks {
public:
    // The link the application was opened with; empty stands for an ordinary start.
    std::optional<QUrl> starting;
    // Counts the requests for the starting link, which shows whether a second init() asks again.
    int asked = 0;
    QCoro::Task<std::optional<QUrl>> initialLink() override
    {
        ++asked;
        co_return starting;
    }
    void deliver(const QString& link) { Q_EMIT linkReceived(QUrl(link)); }
};

// Takes a member session and only turns on the guest fields. Code that looks at authentication
// alone and not at isGuest would therefore take it for a member.
AuthState guestSession()
{
    AuthState s = memberSession(u"Visitor"_s);
    s.isGuest = true;
    s.guestMeetingId = u"g-1"_s;
    return s;
}

// The id expected from this link is the segment after /m/, "brd-2026-12".
const QString kMeetingLink = u"http://127.0.0.1:5185/m/brd-2026-12"_s;

// The application's providers on a test server, a root navigator in a window, and the app-link
// plug-in the handler listens to.
struct Harness {
    // Members are destroyed in reverse order, so the server outlives the scope whose providers
    // send requests to it, and the folder outlives the preferences file kept inside it.
    TestOrgServer server;
    QTemporaryDir folder;
    std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<SecureStore> store = std::make_shared<SecureStore>(storage);
    std::shared_ptr<FakeAppLinks> links = std::make_shared<FakeAppLinks>();
    std::shared_ptr<PreferenceStore> preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout; it dangles once the window is reset.
    RouterView* view = nullptr;

    explicit Harness(AsyncValue<AuthState> start, std::optional<QUrl> starting = std::nullopt)
    {
        // The default server address comes from the environment, so it is set before any provider
        // can read it.
        qputenv(kDefaultServerVariable, server.baseUrl().toString().toUtf8());
        // The same token is accepted by the server and written to the store, so requests made for
        // a member session carry one the server knows.
        server.acceptToken(u"member-token"_s);
        waitTask(store->writeToken(u"member-token"_s));
        links->starting = starting;
        // The registry is shared by the whole process. The fake goes in before init() runs, and
        // the destructor clears the registry for the next row.
        PlatformRegistry::instance().add(u"app_links"_s, links);
        preferences = std::make_shared<PreferenceStore>(folder.filePath(u"prefs.ini"_s));
        // A lambda can't capture a member by name, so a local copy is captured by value and keeps
        // its own share of the store.
        std::shared_ptr<SecureStore> keyring = store;
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            secureStoreProvider.overrideWithValue(store),
            authControllerProvider.overrideWith([start, keyring](Ref&) {
                // The repository service returns an empty pointer, because these tests change the
                // session through become() and not by signing in.
                return std::make_unique<MovableSession>(
                    start, AuthServices{
                               .secureStore = [keyring] { return keyring; },
                               .repository = [] { return std::shared_ptr<AuthRepository>(); },
                               .clearHttpCache = []() -> QCoro::Task<> { co_return; },
                               .clearDownloads = []() -> QCoro::Task<> { co_return; },
                               .deleteOfflineDataOnSignOut = [] { return false; },
                               .wipeOfflineData = []() -> QCoro::Task<> { co_return; },
                               .clock = nullptr,
                           });
            }),
        });
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        view = new RouterView(*scope, scope->read(routerProvider));
        column->addWidget(view);
        // Done before a test can call start(), so that code reaching the navigator through the
        // global key finds this view.
        rootNavigatorKey.attach(view);
        window->resize(480, 800);
        window->show();
    }

    ~Harness()
    {
        // The view holds a reference to the scope, so the window has to go first.
        window.reset();
        scope.reset();
        PlatformRegistry::instance().clear();
        qunsetenv(kDefaultServerVariable);
    }

    DeepLinkHandler& handler() { return *scope->read(deepLinkHandlerProvider); }
    void start() { waitTask(handler().init()); }
    void become(AuthState session)
    {
        // The cast holds because the constructor's override builds a MovableSession for this
        // provider.
        static_cast<MovableSession&>(scope->read(authControllerProvider.notifier))
            .become(AsyncValue<AuthState>::data(std::move(session)));
    }
    // Gives null while another kind of page is on top, which lets QTRY_VERIFY poll it until the
    // expected page arrives.
    template <class T> T* top() const { return qobject_cast<T*>(view->top()); }
};

} // namespace

class DeepLinkHandlerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldMeetingLinkOpensOnMemberSignIn_data()
    {
        QTest::addColumn<AsyncValue<AuthState>>("start");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("opened");
        QTest::newRow("signed out") << AsyncValue<AuthState>::data(AuthState::signedOut())
                                    << QStringList{kMeetingLink} << u"brd-2026-12"_s;
        // Also covers two link shapes: the application's own scheme with "meeting" as host, and a
        // web address with a further segment before /m/. The ids are "first" and "second", and the
        // second replaces the first.
        QTest::newRow("signed out, two links: the latest wins")
            << AsyncValue<AuthState>::data(AuthState::signedOut())
            << QStringList{u"quorvel://meeting/first"_s, u"https://org.example/portal/m/second"_s}
            << u"second"_s;
        QTest::newRow("a guest session holds it")
            << AsyncValue<AuthState>::data(guestSession()) << QStringList{kMeetingLink} << u"brd-2026-12"_s;
        // While loading there is no session value yet, and the link has to be held just as it is
        // when signed out.
        QTest::newRow("still loading")
            << AsyncValue<AuthState>::loading() << QStringList{kMeetingLink} << u"brd-2026-12"_s;
    }

    void heldMeetingLinkOpensOnMemberSignIn()
    {
        QFETCH(AsyncValue<AuthState>, start);
        QFETCH(QStringList, links);
        QFETCH(QString, opened);
        Harness h(start);
        h.start();
        for (const QString& link : links)
            h.links->deliver(link);
        // That nothing opens can't be polled for, so the event loop gets a fixed time in which a
        // wrong push would show.
        QTest::qWait(50);
        QCOMPARE(h.view->pushedCount(), 0);
        QCOMPARE(h.handler().pendingMeetingId(), std::optional(opened));

        h.become(memberSession(u"Amira Haddad"_s));
        QTRY_VERIFY(h.top<MeetingLinkResolverScreen>());
        QCOMPARE(h.top<MeetingLinkResolverScreen>()->meetingId(), opened);
        // One push in the two-link row as well: the replaced link isn't opened behind the latest
        // one.
        QCOMPARE(h.view->pushedCount(), 1);
        // The held id is used up, so a later session change has nothing left to open.
        QVERIFY(!h.handler().pendingMeetingId());
    }

    void startingLinkOfAMemberOpensAtOnce()
    {
        Harness h(AsyncValue<AuthState>::data(memberSession(u"Amira Haddad"_s)), QUrl(kMeetingLink));
        h.start();
        QTRY_VERIFY(h.top<MeetingLinkResolverScreen>());
        QCOMPARE(h.top<MeetingLinkResolverScreen>()->meetingId(), u"brd-2026-12"_s);
        // A second start changes nothing: the starting link is not asked for or opened again.
        h.start();
        QTest::qWait(50);
        QCOMPARE(h.links->asked, 1);
        QCOMPARE(h.view->pushedCount(), 1);
        // An unwritten key would not equal true, so this also shows that init() stored the flag.
        QCOMPARE(h.preferences->getBool(QString::fromLatin1(DeepLinkHandler::kDeferredCheckedKey)),
                 std::optional(true));
    }

    void linksThatNameNothingAreIgnored_data()
    {
        QTest::addColumn<QString>("link");
        // The path ends at "meeting" with no id after it.
        QTest::newRow("other host, only segment meeting") << u"https://org.example/meeting"_s;
        // By its path alone this would give the id 42; it is the file scheme that rules it out.
        QTest::newRow("file link") << u"file:///tmp/m/42"_s;
        QTest::newRow("guest host without code") << u"quorvel://join?t=Board"_s;
    }

    void linksThatNameNothingAreIgnored()
    {
        QFETCH(QString, link);
        // A member's meeting link opens at once, so with this session an empty navigator means the
        // link was rejected and not merely held.
        Harness h(AsyncValue<AuthState>::data(memberSession(u"Amira Haddad"_s)));
        h.start();
        h.links->deliver(link);
        QTest::qWait(100);
        QCOMPARE(h.view->pushedCount(), 0);
        QVERIFY(!h.handler().pendingMeetingId());
    }

    void guestCallLinkOpensTheJoinPageAtOnce_data()
    {
        QTest::addColumn<AsyncValue<AuthState>>("session");
        QTest::addColumn<bool>("savedServer");
        QTest::newRow("signed out, saved organisation")
            << AsyncValue<AuthState>::data(AuthState::signedOut()) << true;
        QTest::newRow("signed out, unknown server asks first")
            << AsyncValue<AuthState>::data(AuthState::signedOut()) << false;
        QTest::newRow("guest session") << AsyncValue<AuthState>::data(guestSession()) << true;
        QTest::newRow("member, a code they do not host")
            << AsyncValue<AuthState>::data(memberSession(u"Amira Haddad"_s)) << false;
    }

    void guestCallLinkOpensTheJoinPageAtOnce()
    {
        QFETCH(AsyncValue<AuthState>, session);
        QFETCH(bool, savedServer);
        Harness h(session);
        // The server knows no call hosted under the code, so the member row falls through to the
        // join page like the others.
        h.server.routeJson("POST", u"/api/call-invite/by-code/{code}/host"_s, QJsonObject{}, 404);
        // The unknown address carries a port, so the later check on the warning text would catch a
        // shortened address.
        const QString server =
            savedServer ? u"https://board.northwind.example"_s : u"https://elsewhere.example:8443"_s;
        // The same organisation is saved in every row; only the server named in the link differs.
        // Its apiUrl ends in a slash and the link's server does not.
        waitTask(h.scope->read(organizationsProvider.notifier)
                     .upsert(Organization{.url = u"https://board.northwind.example"_s,
                                          .apiUrl = u"https://board.northwind.example/"_s,
                                          .customerName = u"Northwind"_s,
                                          .addedAt = {},
                                          .lastUsedAt = {}}));
        h.start();
        QUrl link(u"quorvel://join"_s);
        // The server is percent-encoded because it is an address inside a query, starting
        // "https%3A%2F%2F". The handler has to decode it again, just as "Audit%20prep" has to
        // arrive as "Audit prep".
        link.setQuery(u"c=Q-7&t=Audit%20prep&h=Amira&s="_s +
                      QString::fromLatin1(QUrl::toPercentEncoding(server)));
        h.links->deliver(link.toString());
        QTRY_VERIFY(h.top<GuestJoinScreen>());
        GuestJoinScreen* join = h.top<GuestJoinScreen>();
        QCOMPARE(join->link()->code, u"Q-7"_s);
        QCOMPARE(join->link()->server, server);
        QCOMPARE(join->link()->title, u"Audit prep"_s);
        QCOMPARE(join->link()->host, u"Amira"_s);
        QCOMPARE(join->serverConfirmed(), savedServer);
        auto* warning = join->findChild<QWidget*>(u"guestJoinServerWarning"_s);
        QCOMPARE(warning != nullptr, !savedServer);
        if (warning) {
            // The whole address is named, port included, and nothing goes there until accepted.
            auto* text = join->findChild<KitText*>(u"guestJoinServer"_s);
            QVERIFY(text->text().contains(server));
            QTest::mouseClick(join->findChild<QPushButton*>(u"guestJoinUseServer"_s), Qt::LeftButton);
            QVERIFY(join->serverConfirmed());
        }
        // guestSession() is built from a member session, so the guest flag has to be checked as
        // well.
        const bool member = !session.value().isGuest && session.value().isAuthenticated();
        // The member's code is looked up once before the join page opens; for the other sessions
        // no such request is sent.
        QCOMPARE(h.server.requests("POST", u"/api/call-invite/by-code/{code}/host"_s).size(), member ? 1 : 0);
    }

    void hostedCodeResumesTheHostsCall()
    {
        Harness h(AsyncValue<AuthState>::data(memberSession(u"Amira Haddad"_s)));
        // Answers for one code and gives 404 for others, so the call page can appear only if the
        // handler passed on the exact code from the link.
        h.server.route("POST", u"/api/call-invite/by-code/{code}/host"_s, [](const RecordedRequest& r) {
            if (r.params.value(u"code"_s) != u"HOST-42"_s)
                return TestResponse::json(QJsonObject{}, 404);
            return TestResponse::json(QJsonObject{{u"linkCode"_s, u"HOST-42"_s},
                                                  {u"title"_s, u"Audit prep"_s},
                                                  {u"hostToken"_s, u"ht"_s},
                                                  {u"url"_s, u"wss://media.example"_s}});
        });
        h.start();
        h.links->deliver(u"http://127.0.0.1:5185/j/HOST-42"_s);
        QTRY_VERIFY(h.top<MeetGuestScreen>());
        QCOMPARE(h.top<MeetGuestScreen>()->resumeCode(), u"HOST-42"_s);
        // The token exists only in the server's answer, so finding it here shows that the answer
        // was handed to the page.
        QCOMPARE(h.top<MeetGuestScreen>()->presetSession()->hostToken, u"ht"_s);
    }
};

// Creates the application object that widgets need. The moc file is included because the test
// class is declared in this source file.
QTEST_MAIN(DeepLinkHandlerTest)
#include "tst_deep_link_handler.moc"
