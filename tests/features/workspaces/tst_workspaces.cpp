/*
 * Checks the workspace data layer in two ways: providers and the repository against a local
 * organisation server, and the picker's pure functions on values built in memory. Provider tests
 * make a fresh container whose HTTP client is the fixture's, set routes and selections, wait for
 * the loading provider, then read the providers derived from it. Derived values are read only
 * while a listener holds them. Time in the logo test comes from a manual clock, so its limit is
 * reached without real waiting.
 */
#include "core/errors/app_exception.h"
#include "core/network/http/http_client.h"
#include "core/state/providers.h"
#include "core/util/clock.h"
#include "domain/auth_state.h"
#include "domain/meeting_invitation.h"
#include "features/notifications/notifications_providers.h"
#include "features/organisation/organisation_providers.h"
#include "features/workspaces/workspace_picker.h"
#include "org_server/test_org_server.h"
#include "session/dio_provider.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"
#include "session/workspaces_providers.h"
#include "support/member_scope.h"
#include "support/org_client.h"
#include "support/task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace std::chrono_literals;

namespace {

const QString kMine = u"/api/workspaces/mine"_s;
const QString kCompanies = u"/api/org-structure/workspace-companies"_s;

// Anything that is not a JSON array becomes an object, and text that does not parse becomes an
// empty one, so a typing slip in a data row shows up as "{}" from the server.
QJsonValue parse(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Reads the stored name, not the label, so a display name never shows in these lists.
QStringList namesOf(const QList<WorkspaceItem>& list)
{
    QStringList names;
    for (const WorkspaceItem& w : list)
        names << w.name;
    return names;
}

QStringList idsOf(const QList<CompanyBranding>& list)
{
    QStringList ids;
    for (const CompanyBranding& c : list)
        ids << c.companyId;
    return ids;
}

// A default QDateTime is invalid, so leaving out the start gives a meeting with no sessions at
// all, which is the undated case in meetingCounts().
MeetingInvitation meeting(QStringList workspaces, bool live, QDateTime start = {})
{
    MeetingInvitation m;
    m.workspaceNames = std::move(workspaces);
    m.isLive = live;
    if (start.isValid()) {
        MeetingSession s;
        s.sessionStart = start;
        m.sessions = {s};
    }
    return m;
}

// The id may stay empty for counting and searching, but grouping looks companies up by id and
// needs it.
WorkspaceItem ws(const QString& name, const QString& displayName = {}, const QString& id = {})
{
    WorkspaceItem w;
    w.id = id;
    w.name = name;
    w.displayName = displayName;
    return w;
}

CompanyBranding companyNamed(const QString& id, const QString& nameEn)
{
    CompanyBranding c;
    c.companyId = id;
    c.nameEn = nameEn;
    return c;
}

} // namespace

// The user's workspaces, their companies, the derived company providers, logos and the unread count,
// against the test organisation server.
class WorkspacesTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

    std::unique_ptr<ManualClock> _clock;

    // The client comes from the fixture, so this works only after startOrg(). Each call gives a
    // container with no state from another one.
    std::unique_ptr<ProviderContainer> _container()
    {
        std::vector<ProviderOverride> overrides{dioProvider.overrideWithValue(_http)};
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Listens while waiting, as a screen would, so that auto-disposed providers stay alive.
    template <class P> auto _await(ProviderContainer& c, const P& provider)
    {
        // This listener ends when the function returns. A test that reads the provider or its
        // dependants afterwards has to hold a listener of its own, as companyProviders() does.
        const auto keepAlive = c.listen(provider, [](const auto&) {});
        return testing::waitTask(c.read(provider.future));
    }

private Q_SLOTS:
    void init()
    {
        // The clock is handed over as a plain pointer, so it is made before the start and
        // destroyed only after stopOrg() in cleanup().
        _clock = std::make_unique<ManualClock>();
        startOrg({.statusRules = false, .clock = _clock.get()});
    }

    void cleanup()
    {
        stopOrg();
        _clock.reset();
    }

    // An empty error text marks a row that must succeed; in the other rows the names are not
    // looked at.
    void mine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        // " Board " is trimmed. The blank name is dropped although that entry has a display name,
        // and 7 is skipped because it is not an object. The server's order stays, so w2 comes
        // first.
        QTest::newRow("list in the server's order, blank names dropped")
            << 200 << R"([{"id":"w2","name":" Board "},{"id":"w1","name":"  ","displayName":"Shown"},7,
                   {"id":3,"name":"Audit"}])"_ba
            << QStringList{u"Board"_s, u"Audit"_s} << QString();
        // Status 200 does not make an object acceptable: the answer has to be a bare list, the
        // opposite of the survey list.
        QTest::newRow("object with 200") << 200 << R"({"items":[{"id":"w1","name":"Board"}]})"_ba
                                         << QStringList() << u"Failed to load workspaces (200)."_s;
        // The server's own message is not used, only the status.
        QTest::newRow("refused with a message") << 404 << R"({"message":"No such thing"})"_ba << QStringList()
                                                << u"Failed to load workspaces (404)."_s;
    }

    void mine()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        _server->routeJson("GET", kMine, parse(body), status);
        WorkspacesRepository repository(_http);
        // One body serves both kinds of row. A success where an error was expected fails on the
        // first check, and a refusal where a list was expected fails in the handler, as its text
        // is compared with an empty one.
        try {
            const QList<WorkspaceItem> list = testing::waitTask(repository.mine());
            QVERIFY2(error.isEmpty(), "a failure was expected");
            QCOMPARE(namesOf(list), names);
            // The last entry came with the number 3 as its id, which has to arrive as text.
            QCOMPARE(list.last().id, u"3"_s);
        } catch (const ServerRefusal& e) {
            QCOMPARE(e.text(), error);
        }
    }

    void workspaceRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lightLogo");
        QTest::addColumn<QString>("darkLogo");
        QTest::newRow("name only") << R"({"name":"Board"})"_ba << u"Board"_s << QString() << QString();
        QTest::newRow("display name wins")
            << R"({"name":"b","displayName":" The Board "})"_ba << u"The Board"_s << QString() << QString();
        // With a single logo given, the light theme falls back to the dark one instead of showing
        // none.
        QTest::newRow("only a dark logo serves both")
            << R"({"name":"b","darkLogoUrl":"/d.png"})"_ba << u"b"_s << u"/d.png"_s << u"/d.png"_s;
        QTest::newRow("each theme its own")
            << R"({"name":"b","lightLogoUrl":"/l.png","darkLogoUrl":"/d.png"})"_ba << u"b"_s << u"/l.png"_s
            << u"/d.png"_s;
    }

    void workspaceRecord()
    {
        QFETCH(QByteArray, json);
        const WorkspaceItem w = WorkspaceItem::fromJson(QJsonDocument::fromJson(json).object());
        QTEST(w.label(), "label");
        // The argument says whether the theme is dark.
        QTEST(w.logoPathFor(false), "lightLogo");
        QTEST(w.logoPathFor(true), "darkLogo");
    }

    void selectedCompanyKeepsWhatItIsGiven()
    {
        // No client is supplied because choosing a company sends no request.
        ProviderContainer c;
        SelectedCompany& company = c.read(selectedCompanyProvider.notifier);
        // Blank text means no selection. Other text is kept exactly as given, spaces included, so
        // " co-1 " is not the same id as "co-1".
        QCOMPARE(company.set(u"   "_s), std::nullopt);
        QCOMPARE(c.read(selectedCompanyProvider), std::nullopt);
        QCOMPARE(company.set(u" co-1 "_s), std::optional(u" co-1 "_s));
        QCOMPARE(c.read(selectedCompanyProvider), std::optional(u" co-1 "_s));
    }

    // An empty text in the focused or brand column means that there is no such company.
    void companyProviders_data()
    {
        QTest::addColumn<QByteArray>("companies");
        QTest::addColumn<QString>("selectedWorkspace");
        QTest::addColumn<QString>("selectedCompany");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QStringList>("companyWorkspaces");
        // w1 and w3 share co-b, so four entries make two companies; w4 has an empty company id and
        // adds none. The w2 entry checks keys with a capital first letter and a logo flag sent as
        // the text "True".
        const QByteArray two = R"({"companies":{
            "w1":{"companyId":"co-b","nameEn":"Beta"},
            "w2":{"CompanyId":"co-a","NameEn":"alpha","HasLogo":"True"},
            "w3":{"companyId":"co-b","nameEn":"Beta"},
            "w4":{"companyId":"","nameEn":"Nameless"}}})"_ba;
        // A null "companyId" must not hide the filled "CompanyId" beside it.
        const QByteArray one =
            R"({"Companies":{"w1":{"companyId":null,"CompanyId":"co-a","nameEn":"Alpha"}}})"_ba;
        // co-a comes first because "alpha" sorts before "Beta" when case is ignored; a plain
        // comparison would put the capital B first. With two companies and no selection, neither
        // is picked for the menu.
        QTest::newRow("two companies, nothing selected: none brands")
            << two << QString() << QString() << QStringList{u"co-a"_s, u"co-b"_s} << QString() << QString()
            << QStringList();
        // A single company brands the menu without being focused.
        QTest::newRow("one company brands the menu")
            << one << QString() << QString() << QStringList{u"co-a"_s} << QString() << u"co-a"_s
            << QStringList();
        // "Three" is w3, which belongs to co-b. The workspace names stay empty because they follow
        // a selected company, not a company found through a workspace.
        QTest::newRow("a selected workspace focuses its company")
            << two << u"Three"_s << QString() << QStringList{u"co-a"_s, u"co-b"_s} << u"co-b"_s << u"co-b"_s
            << QStringList();
        // Workspace Three points to co-b, but the selected co-a decides both focus and brand.
        QTest::newRow("a selected company wins over the workspace")
            << two << u"Three"_s << u"co-a"_s << QStringList{u"co-a"_s, u"co-b"_s} << u"co-a"_s << u"co-a"_s
            << QStringList{u"Two"_s};
        QTest::newRow("a company's workspaces in list order")
            << two << QString() << u"co-b"_s << QStringList{u"co-a"_s, u"co-b"_s} << u"co-b"_s << u"co-b"_s
            << QStringList{u"One"_s, u"Three"_s};
        // An id that matches no company focuses nothing, and the brand then falls back to the only
        // company there is. With two companies, as in the next row, there is no such fallback.
        QTest::newRow("unknown company id, one company")
            << one << QString() << u"co-x"_s << QStringList{u"co-a"_s} << QString() << u"co-a"_s
            << QStringList();
        QTest::newRow("unknown company id, two companies")
            << two << QString() << u"co-x"_s << QStringList{u"co-a"_s, u"co-b"_s} << QString() << QString()
            << QStringList();
    }

    void companyProviders()
    {
        QFETCH(QByteArray, companies);
        QFETCH(QString, selectedWorkspace);
        QFETCH(QString, selectedCompany);
        // The ids w1 to w4 are the keys of the company answers in the data rows; the two must stay
        // in step.
        _server->routeJson("GET", kMine,
                           QJsonArray{QJsonObject{{u"id"_s, u"w1"_s}, {u"name"_s, u"One"_s}},
                                      QJsonObject{{u"id"_s, u"w2"_s}, {u"name"_s, u"Two"_s}},
                                      QJsonObject{{u"id"_s, u"w3"_s}, {u"name"_s, u"Three"_s}},
                                      QJsonObject{{u"id"_s, u"w4"_s}, {u"name"_s, u"Four"_s}}});
        _server->routeJson("POST", kCompanies, parse(companies));
        auto c = _container();
        // Selections are made before anything loads. An empty company text is stored as no
        // selection.
        c->read(selectedWorkspaceProvider.notifier).set(selectedWorkspace);
        c->read(selectedCompanyProvider.notifier).set(selectedCompany);
        // Holds the derived provider, and with it what it depends on, after _await() has dropped
        // its own listener.
        const auto keepAlive = c->listen(myCompaniesProvider, [](const auto&) {});
        _await(*c, workspaceCompaniesProvider);
        QTEST(idsOf(c->read(myCompaniesProvider)), "mine");
        QTEST(c->read(focusedCompanyProvider).value_or(CompanyBranding()).companyId, "focused");
        QTEST(c->read(menuBrandCompanyProvider).value_or(CompanyBranding()).companyId, "brand");
        QTEST(c->read(selectedCompanyWorkspaceNamesProvider), "companyWorkspaces");
        const QList<CompanyBranding> mine = c->read(myCompaniesProvider);
        // Only the answer with two companies has the details checked here, so the size tells the
        // data sets apart.
        if (mine.size() == 2) {
            QVERIFY(mine.first().hasLogo);
            // The map's keys are workspace names in lower case, so "Three" is looked up as
            // "three".
            QCOMPARE(c->read(workspaceNameCompanyProvider).value(u"three"_s).companyId, u"co-b"_s);
            // Workspace Four may be absent from the map or present with an empty company id; both
            // mean that it has no company.
            QVERIFY(!c->read(workspaceNameCompanyProvider).contains(u"four"_s) ||
                    c->read(workspaceNameCompanyProvider).value(u"four"_s).companyId.isEmpty());
        }
    }

    void failedListMeansNoCompanies()
    {
        _server->routeJson("GET", kMine, QJsonObject{}, 500);
        auto c = _container();
        const auto keepAlive = c->listen(myCompaniesProvider, [](const auto&) {});
        // The failure reaches whoever waits for the companies, while the derived providers below
        // turn it into "none" instead of throwing.
        QVERIFY_THROWS_EXCEPTION(std::exception, _await(*c, workspaceCompaniesProvider));
        QVERIFY(c->read(myCompaniesProvider).isEmpty());
        QCOMPARE(c->read(menuBrandCompanyProvider), std::nullopt);
        // Without a workspace list there is nothing to ask about, so the company request must not
        // be sent.
        QCOMPARE(_server->requests("POST", kCompanies).size(), 0);
    }

    void logoOutlastingItsLimitStaysEmpty()
    {
        _server->route("GET", u"/logo.png"_s,
                       [](const RecordedRequest&) { return TestResponse::bytes("PNGDATA", "image/png"); });
        _server->setFault("GET", u"/logo.png"_s, RouteFault::neverAnswer());
        auto c = _container();
        // The spaces are part of the provider's key but not of the request: this entry and the one
        // for "/logo.png" further down are separate, yet both ask for the same path.
        const auto slow = c->listen(workspaceLogoProvider(u" /logo.png "_s), [](const auto&) {});
        // The clock may only be moved once the request is under way; moved earlier, the time would
        // not count against the limit.
        QVERIFY(_server->waitForRequest("GET", u"/logo.png"_s));
        // One second before the limit the logo is still loading, and the next second reaches the
        // limit exactly, which is enough to end it.
        _clock->advance(kWorkspaceLogoLimit - 1s);
        QVERIFY(c->read(workspaceLogoProvider(u" /logo.png "_s)).isLoading());
        _clock->advance(1s);
        QTRY_VERIFY(!c->read(workspaceLogoProvider(u" /logo.png "_s)).isLoading());
        // Running out of time gives "no logo" as a value, not an error.
        QCOMPARE(c->read(workspaceLogoProvider(u" /logo.png "_s)).value(), std::nullopt);

        // The outcome is kept for the run: no second request, even once the server answers.
        _server->clearFaults();
        QCOMPARE(testing::waitTask(c->read(workspaceLogoProvider(u" /logo.png "_s).future)), std::nullopt);
        QCOMPARE(_server->requests("GET", u"/logo.png"_s).size(), 1);

        // The key without spaces has no stored outcome, so it makes its own request and gets the
        // bytes now that the fault is cleared.
        const auto fast = c->listen(workspaceLogoProvider(u"/logo.png"_s), [](const auto&) {});
        QCOMPARE(testing::waitTask(c->read(workspaceLogoProvider(u"/logo.png"_s).future)),
                 std::optional(QByteArray("PNGDATA")));
        // A blank path gives no logo.
        QCOMPARE(testing::waitTask(c->read(workspaceLogoProvider(u"  "_s).future)), std::nullopt);
    }

    void logoOnAnotherHostGetsNoSignInHeader()
    {
        // A signed-in member is needed here, so the test uses a scope with its own server instead
        // of the fixture's.
        testing::MemberScope member(testing::memberSession(u"Amira Haddad"_s));
        TestOrgServer elsewhere;
        // A full address is used as it is, while the plain path below is resolved against the
        // member's server. The different bodies "X" and "Y" show which server answered.
        const QString foreign = elsewhere.url(u"/logo.png"_s).toString();
        elsewhere.route("GET", u"/logo.png"_s,
                        [](const RecordedRequest&) { return TestResponse::bytes("X", "image/png"); });
        member.server.route("GET", u"/logo.png"_s,
                            [](const RecordedRequest&) { return TestResponse::bytes("Y", "image/png"); });
        ProviderScope& scope = *member.scope;
        QCOMPARE(testing::waitTask(scope.read(workspaceLogoProvider(foreign).future)),
                 std::optional(QByteArray("X")));
        QCOMPARE(testing::waitTask(scope.read(workspaceLogoProvider(u"/logo.png"_s).future)),
                 std::optional(QByteArray("Y")));
        // The sign-in token may go only to the member's own server, so its absence here matters as
        // much as its presence in the next check.
        QVERIFY(elsewhere.lastRequest("GET", u"/logo.png"_s).header("Authorization").isEmpty());
        QCOMPARE(member.server.lastRequest("GET", u"/logo.png"_s).header("Authorization"),
                 "Bearer member-token");
    }

    // Whatever cannot be read as a count gives 0 and not an error: text, a list, or a refusal,
    // even one whose body holds a usable number.
    void unreadCount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("number") << 200 << R"({"unreadCount":7,"items":[]})"_ba << 7;
        QTest::newRow("text is no number") << 200 << R"({"unreadCount":"7"})"_ba << 0;
        QTest::newRow("list") << 200 << R"([{"unreadCount":7}])"_ba << 0;
        QTest::newRow("refused") << 404 << R"({"unreadCount":7})"_ba << 0;
    }

    void unreadCount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        _server->routeJson("GET", u"/api/notifications"_s, parse(body), status);
        auto c = _container();
        QTEST(_await(*c, unreadCountProvider), "count");
        const RecordedRequest r = _server->lastRequest("GET", u"/api/notifications"_s);
        // The count comes from its own field and not from the items, so a page of one entry is
        // enough.
        QCOMPARE(r.queryValue(u"page"_s), u"1"_s);
        QCOMPARE(r.queryValue(u"pageSize"_s), u"1"_s);
        QCOMPARE(r.queryValue(u"unreadOnly"_s), u"false"_s);
    }

    void greeting_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("expected");
        // Leading and repeated spaces are skipped before the first word is taken.
        QTest::newRow("first word of the full name") << u"  Amira  Haddad "_s << u"amira"_s << u"Amira"_s;
        // A full name of spaces only counts as none. The user name is then cut at its first space
        // in the same way.
        QTest::newRow("user name when no full name") << u" "_s << u"amira.h board"_s << u"amira.h"_s;
        QTest::newRow("neither") << QString() << QString() << QString();
    }

    void greeting()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, userName);
        const AuthState session = testing::memberSession(fullName, userName);
        QTEST(workspace_picker::greetingName(&session), "expected");
        // With no session at all the greeting name is empty, so callers may pass null.
        QCOMPARE(workspace_picker::greetingName(nullptr), QString());
    }

    void meetingCounts()
    {
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
        // Board is in the first three meetings whatever its case or spaces, which gives 3. Audit
        // is only in the first, and the blank name adds nothing. The fourth lies two days before
        // now and is left out of the total as well, so that is also 3.
        const QList<MeetingInvitation> meetings{
            meeting({u"Board"_s, u"Audit"_s}, false, now.addDays(3)), meeting({u" board "_s}, true),
            meeting({u"BOARD"_s, u"  "_s}, false),         // undated: current
            meeting({u"Board"_s}, false, now.addDays(-2)), // past: nowhere
        };
        const workspace_picker::MeetingCounts counts = workspace_picker::countCurrentMeetings(meetings, now);
        QCOMPARE(counts.total, 3);
        QCOMPARE(counts.of(ws(u"Board"_s)), 3);
        // The workspace's own name is trimmed too, not just the names in the meetings.
        QCOMPARE(counts.of(ws(u"Audit "_s)), 1);
        QCOMPARE(counts.of(ws(u"Risk"_s)), 0);
    }

    void search()
    {
        const QList<WorkspaceItem> list{ws(u"fin-board"_s, u"Finance Board"_s), ws(u"Audit"_s),
                                        ws(u"esg"_s, u"Sustainability"_s)};
        QCOMPARE(namesOf(workspace_picker::filter(list, u"  FINANCE "_s)), QStringList{u"fin-board"_s});
        QCOMPARE(namesOf(workspace_picker::filter(list, u"esg"_s)), QStringList{u"esg"_s});
        // A blank search keeps the whole list instead of matching nothing.
        QCOMPARE(workspace_picker::filter(list, u"  "_s).size(), 3);
        QVERIFY(workspace_picker::filter(list, u"zzz"_s).isEmpty());
    }

    void grouping()
    {
        const QList<WorkspaceItem> list{ws(u"One"_s, {}, u"1"_s), ws(u"Two"_s, {}, u"2"_s),
                                        ws(u"Three"_s, {}, u"3"_s), ws(u"Four"_s, {}, u"4"_s)};
        using Kind = workspace_picker::Entry::Kind;
        // Turns the entries into text, with headers marked by "# ". A header without a company is
        // the group of workspaces that have none.
        const auto lines = [](const QList<workspace_picker::Entry>& entries) {
            QStringList out;
            for (const auto& e : entries) {
                if (e.kind == Kind::workspace)
                    out << e.workspace.name;
                else
                    out << u"# "_s + (e.company ? e.company->nameEn : u"other"_s);
            }
            return out;
        };
        // An empty mapping gives the plain list, without even the "other" header.
        QCOMPARE(lines(workspace_picker::groupBySubsidiary(list, {})),
                 (QStringList{u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s}));
        const CompanyBranding zeta = companyNamed(u"z"_s, u"Zeta"_s);
        const CompanyBranding alpha = companyNamed(u"a"_s, u"alpha"_s);
        // The keys are workspace ids. Two has no entry and goes last under "other"; alpha comes
        // before Zeta although Zeta's One is first in the list. One and Four keep their list order
        // within Zeta.
        const WorkspaceCompanies mapping{{u"1"_s, zeta}, {u"3"_s, alpha}, {u"4"_s, zeta}};
        QCOMPARE(lines(workspace_picker::groupBySubsidiary(list, mapping)),
                 (QStringList{u"# alpha"_s, u"Three"_s, u"# Zeta"_s, u"One"_s, u"Four"_s, u"# other"_s,
                              u"Two"_s}));
    }

    // A seed's hash modulo 10 picks the palette entry. The colours expected here pin entries 3, 5
    // and 8, so reordering the palette would change the colours of existing workspaces and fail
    // this test.
    void avatar()
    {
        // h = 'A' = 65; 65 % 10 = 5.
        QCOMPARE(workspace_picker::avatarColor(u"A"_s), QRgb(0xFFDC2626));
        // "?" is 63: entry 3.
        QCOMPARE(workspace_picker::avatarColor(workspace_picker::avatarSeed(WorkspaceItem{})),
                 QRgb(0xFF059669));
        // Long seeds keep to 31 bits on the way and still land on the palette, the same each time:
        // both land on entry 8 (kept to 32 bits the second would give entry 6, to 64 bits entries 6 and 0).
        for (const QString& seed :
             {u"Nominations & Governance Committee of the Board"_s, u"Remuneration Committee"_s})
            QCOMPARE(workspace_picker::avatarColor(seed), QRgb(0xFF4F46E5));
        // The first letter is taken after trimming and shown as a capital. With no name to take it
        // from, "?" stands in, which is also the seed for the colour above.
        QCOMPARE(workspace_picker::avatarInitial(ws(u"x"_s, u" board"_s)), u"B"_s);
        QCOMPARE(workspace_picker::avatarInitial(WorkspaceItem{}), u"?"_s);
    }
};

QTEST_MAIN(WorkspacesTest)
#include "tst_workspaces.moc"
