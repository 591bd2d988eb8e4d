/*
 * Checks which page a session may be on, first through plain calls of appRedirect over a table,
 * then through an AppRouter driven by setSession, go, push, pop and refresh. Both halves take
 * their AuthState from sessionOf, so a Kind stands for the same session in a table row and in a
 * router test. The router tests read back paths, the stack and the count of stackChanged signals,
 * and build no page. A test may call go before setSession, since a router that was given no
 * session answers as one still loading.
 */
#include "router/app_redirect.h"
#include "router/app_router.h"
#include "router/route_paths.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// restoredMember and freshMember differ in the restored flag alone, and that flag decides where a
// member leaving sign-in lands: /login leads to / for the first and to /welcome for the second.
enum class Kind { loading, failed, signedOut, restoredMember, freshMember, guest, room };

AsyncValue<AuthState> sessionOf(Kind kind)
{
    AuthState state;
    // Loading, failed and signed out return at once. The four authenticated kinds set what tells
    // them apart and then leave the switch for the shared tail, which fills in status and user.
    switch (kind) {
    case Kind::loading:
        return AsyncValue<AuthState>::loading();
    case Kind::failed:
        return AsyncValue<AuthState>::error(std::make_exception_ptr(std::runtime_error("keyring")));
    case Kind::signedOut:
        return AsyncValue<AuthState>::data(AuthState::signedOut());
    case Kind::restoredMember:
        state.restored = true;
        break;
    case Kind::freshMember:
        break;
    case Kind::guest:
        state.isGuest = true;
        state.guestMeetingId = u"m-1"_s;
        break;
    case Kind::room:
        state.isRoomDevice = true;
        state.roomProfileId = u"room-1"_s;
        // A room display restored at start still belongs on its lobby, not home.
        state.restored = true;
        break;
    }
    state.status = AuthStatus::authenticated;
    // A room display carries a profile id and no user, while a guest gets a user just as members
    // do.
    if (kind != Kind::room)
        state.user = UserSummary{u"u-1"_s, u"sara"_s, u"Sara"_s, u"sara@northwind.example"_s};
    return AsyncValue<AuthState>::data(state);
}

// Real paths with builders that return null. That is enough because nothing in these tests calls
// build; a test that shows a page needs builders that make widgets.
QList<AppRoute> emptyPages()
{
    QList<AppRoute> routes;
    for (QLatin1String path :
         {route_paths::splash, route_paths::login, route_paths::guestMeeting, route_paths::roomPairing,
          route_paths::room, route_paths::welcome, route_paths::home})
        routes << AppRoute{QString(path), [](ProviderScope&) -> QWidget* { return nullptr; }};
    return routes;
}

} // namespace

// addColumn and QFETCH need a type declared to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

// The redirect as a pure function of the session and the location, and the router that applies it on
// every navigation and every refresh.
class AppRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redirect_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected"); // empty: the location stays

        QTest::newRow("loading at the default route") << Kind::loading << u"/"_s << u"/splash"_s;
        QTest::newRow("loading on the splash page") << Kind::loading << u"/splash"_s << QString();
        QTest::newRow("loading on sign-in") << Kind::loading << u"/login"_s << u"/splash"_s;
        // Signed out, sign-in and room pairing are the pages that stay. Pairing must be among
        // them, since it is pushed over sign-in before any session exists.
        QTest::newRow("signed out from the splash page") << Kind::signedOut << u"/splash"_s << u"/login"_s;
        QTest::newRow("signed out at home") << Kind::signedOut << u"/"_s << u"/login"_s;
        QTest::newRow("signed out on sign-in") << Kind::signedOut << u"/login"_s << QString();
        QTest::newRow("signed out pairing a room") << Kind::signedOut << u"/room-pairing"_s << QString();
        QTest::newRow("signed out in a guest meeting")
            << Kind::signedOut << u"/guest-meeting"_s << u"/login"_s;
        QTest::newRow("signed out on an unknown page") << Kind::signedOut << u"/nowhere"_s << u"/login"_s;
        QTest::newRow("failed restore counts as signed out") << Kind::failed << u"/splash"_s << u"/login"_s;
        QTest::newRow("failed restore on sign-in") << Kind::failed << u"/login"_s << QString();
        QTest::newRow("room display asking for home") << Kind::room << u"/"_s << u"/room"_s;
        QTest::newRow("room display on sign-in") << Kind::room << u"/login"_s << u"/room"_s;
        QTest::newRow("room display on its lobby") << Kind::room << u"/room"_s << QString();
        QTest::newRow("guest from sign-in") << Kind::guest << u"/login"_s << u"/guest-meeting"_s;
        QTest::newRow("guest asking for home") << Kind::guest << u"/"_s << u"/guest-meeting"_s;
        QTest::newRow("guest in the meeting") << Kind::guest << u"/guest-meeting"_s << QString();
        // With restored false, the pages used before sign-in and a left guest meeting lead to
        // /welcome. Further down, /welcome and / both stay, so a member can move on from the
        // choice without being sent back to it.
        QTest::newRow("fresh member from sign-in") << Kind::freshMember << u"/login"_s << u"/welcome"_s;
        QTest::newRow("fresh member from splash") << Kind::freshMember << u"/splash"_s << u"/welcome"_s;
        QTest::newRow("fresh member from room pairing")
            << Kind::freshMember << u"/room-pairing"_s << u"/welcome"_s;
        QTest::newRow("fresh member left in the guest meeting")
            << Kind::freshMember << u"/guest-meeting"_s << u"/welcome"_s;
        QTest::newRow("restored member from splash") << Kind::restoredMember << u"/splash"_s << u"/"_s;
        QTest::newRow("restored member from sign-in") << Kind::restoredMember << u"/login"_s << u"/"_s;
        QTest::newRow("member on the workspace choice") << Kind::freshMember << u"/welcome"_s << QString();
        QTest::newRow("restored member on the workspace choice")
            << Kind::restoredMember << u"/welcome"_s << QString();
        QTest::newRow("member at home") << Kind::freshMember << u"/"_s << QString();
        // An unknown path stays for a member, which leaves the view free to show its not-found
        // page. Signed out, the same path leads to /login.
        QTest::newRow("member on an unknown page") << Kind::restoredMember << u"/nowhere"_s << QString();
        QTest::newRow("member asking for the room lobby") << Kind::freshMember << u"/room"_s << QString();
    }

    void redirect()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const std::optional<QString> target = appRedirect(sessionOf(kind), location);
        // No redirect comes back as nullopt and becomes the empty string, which matches the rows
        // whose expected column is QString().
        QCOMPARE(target.value_or(QString()), expected);
    }

    void startsOnTheDefaultRouteAndFollowsTheSession()
    {
        AppRouter router(emptyPages());
        QCOMPARE(router.location(), QString());
        router.go(u"/"_s);
        QCOMPARE(router.stack(), QStringList{u"/splash"_s});

        // The spy starts after the first go, so the count of 2 at the end covers the two session
        // changes and not the move to /splash.
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        router.setSession(sessionOf(Kind::restoredMember));
        QCOMPARE(router.stack(), QStringList{u"/"_s});
        router.setSession(sessionOf(Kind::signedOut));
        QCOMPARE(router.stack(), QStringList{u"/login"_s});
        QCOMPARE(changes.count(), 2);
    }

    void roomPairingIsPushedOverSignInAndPopsBack()
    {
        AppRouter router(emptyPages());
        router.setSession(sessionOf(Kind::signedOut));
        router.go(u"/"_s);
        QCOMPARE(router.stack(), QStringList{u"/login"_s});
        router.push(u"/room-pairing"_s);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(router.stack(), (QStringList{u"/login"_s, u"/room-pairing"_s}));
        QVERIFY(router.canPop());
        router.pop();
        QCOMPARE(router.stack(), QStringList{u"/login"_s});
        QVERIFY(!router.canPop());
        // A pop with one page left does nothing, so the stack cannot become empty this way.
        router.pop();
        QCOMPARE(router.stack(), QStringList{u"/login"_s});
    }

    void pushingWhereTheSessionDoesNotBelongReplacesTheStack()
    {
        AppRouter router(emptyPages());
        router.setSession(sessionOf(Kind::signedOut));
        router.go(u"/login"_s);
        // The push to / is redirected to /login, and the result replaces the stack: one /login
        // remains, not /login twice.
        router.push(u"/"_s);
        QCOMPARE(router.stack(), QStringList{u"/login"_s});

        // A room display signing in from the pairing page lands on its lobby alone.
        router.push(u"/room-pairing"_s);
        // The session changes while the stack holds /login and /room-pairing. Both go, so there is
        // no way back from the lobby to pairing.
        router.setSession(sessionOf(Kind::room));
        QCOMPARE(router.stack(), QStringList{u"/room"_s});
    }

    void refreshKeepsAMemberWhereTheyAre()
    {
        AppRouter router(emptyPages());
        router.setSession(sessionOf(Kind::freshMember));
        router.go(u"/login"_s);
        QCOMPARE(router.location(), u"/welcome"_s);
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        router.refresh(); // as a change of language does
        QCOMPARE(router.location(), u"/welcome"_s);
        // The redirect still runs on refresh but finds /welcome fitting, so the stack is unchanged
        // and no signal goes out.
        QCOMPARE(changes.count(), 0);
        router.go(u"/"_s);
        QCOMPARE(router.location(), u"/"_s);
    }

    void guestSessionEndingReturnsToSignIn()
    {
        AppRouter router(emptyPages());
        router.setSession(sessionOf(Kind::guest));
        router.go(u"/"_s);
        QCOMPARE(router.location(), u"/guest-meeting"_s);
        router.setSession(sessionOf(Kind::signedOut));
        QCOMPARE(router.location(), u"/login"_s);
    }

    void routesAreLookedUpByPath()
    {
        AppRouter router(emptyPages());
        QVERIFY(router.routeFor(u"/room-pairing"_s));
        QCOMPARE(router.routeFor(u"/room-pairing"_s)->path, u"/room-pairing"_s);
        // /rooms begins with the registered /room, so this also shows that a lookup matches the
        // whole path and not a prefix.
        QVERIFY(!router.routeFor(u"/rooms"_s));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp and not
// in a header.
QTEST_MAIN(AppRouterTest)
#include "tst_app_router.moc"
