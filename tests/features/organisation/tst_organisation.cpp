/*
 * Tests the saved list of organisations and the lookup that finds an organisation from a typed
 * address. The list tests drive an OrganizationsNotifier through a ProviderContainer whose
 * preferences and clock are replaced, so the stored text, the published list and the stamped times
 * can be compared exactly. The lookup tests run OrgRepository against a local TestOrgServer and
 * compare either the Organization found or the message of the OrgResolveException. Each test
 * builds its own harness, server or repository, so no list or request carries over between tests.
 */
#include "core/config/shared_preferences_provider.h"
#include "core/network/http/http_client_exception.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/util/clock.h"
#include "features/organisation/org_repository.h"
#include "features/organisation/org_resolve_exception.h"
#include "features/organisation/organisation_providers.h"
#include "org_server/test_org_server.h"
#include "support/task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

// Makes Organization usable as the column type in derivedNames_data. The macro specialises a Qt
// template, so it stands at global scope and takes the full name.
Q_DECLARE_METATYPE(quorvel::Organization)

namespace {

// JSON written with single quotes, which read more easily in a test table.
QString quoted(const char* text)
{
    // Swaps every single quote, so a value with an apostrophe cannot be written this way: it would
    // close its JSON string early.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime);

// Puts the addresses in exactly as given, so a test can pass unnormalized ones. A date left out is
// an invalid QDateTime, which stands for "not set".
Organization org(const QString& url, const QString& apiUrl, const QString& name = {}, QDateTime added = {},
                 QDateTime used = {})
{
    return {.url = url, .apiUrl = apiUrl, .customerName = name, .addedAt = added, .lastUsedAt = used};
}

// The notifier over a preference file of its own and a manual clock.
struct ListHarness {
    // The order of these members matters. The folder must exist before the preferences take their
    // path from it, and destruction runs backwards, so the container goes before the clock and the
    // preferences it uses.
    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences =
        std::make_shared<PreferenceStore>(folder.filePath(u"preferences.ini"_s));
    ManualClock clock{kStart.toUTC()};
    std::unique_ptr<ProviderContainer> container;

    explicit ListHarness(const std::optional<QString>& stored = std::nullopt)
    {
        // Written before the container exists, so that the first read of the list already finds
        // it. With nullopt the key stays absent, which is not the same as an empty value.
        if (stored)
            preferences->setString(QString::fromLatin1(kOrganizationsKey), *stored);
        // The container gets the address of this harness's own clock, so advancing the clock
        // changes the time the notifier stamps.
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(preferences),
                                          organizationsClockProvider.overrideWithValue(&clock)});
    }

    OrganizationsNotifier& notifier() { return container->read(organizationsProvider.notifier); }
    QList<Organization> list() { return container->read(organizationsProvider); }
    // The raw text under the key. It also feeds reloaded(), which passes it to a new harness with
    // its own folder and a clock back at kStart, so dates that match there came from the text and
    // not from the clock.
    QString stored() const
    {
        return preferences->getString(QString::fromLatin1(kOrganizationsKey)).value_or(QString());
    }
    // What a fresh start reads back from the same file.
    QList<Organization> reloaded() const { return ListHarness(stored()).list(); }
    QDateTime now() const { return clock.now().toLocalTime(); }
};

// Keeps the order of the list, so comparing names also checks the sorting.
QStringList names(const QList<Organization>& list)
{
    QStringList result;
    for (const Organization& o : list)
        result << o.displayName();
    return result;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row; the names given to addColumn must
// match those in QFETCH.
class OrganisationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizesAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no scheme") << u"board.northwind.example"_s << u"https://board.northwind.example"_s;
        QTest::newRow("spaces and slashes")
            << u"  https://board.example///  "_s << u"https://board.example"_s;
        QTest::newRow("port and scheme kept") << u"http://127.0.0.1:5185/"_s << u"http://127.0.0.1:5185"_s;
        // The text before the colon could be taken for a scheme. It has to be read as a host, with
        // https put in front and the port kept.
        QTest::newRow("host and port without scheme") << u"10.0.0.5:8443"_s << u"https://10.0.0.5:8443"_s;
        QTest::newRow("case kept") << u"Board.Example/API"_s << u"https://Board.Example/API"_s;
        QTest::newRow("empty") << u"   "_s << QString();
    }
    void normalizesAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(normalizeOrgUrl(typed), expected);
    }

    void derivedNames_data()
    {
        QTest::addColumn<Organization>("organization");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("host");
        QTest::newRow("named") << org(u"https://board.nw.example"_s, u"https://api.nw.example:8443"_s,
                                      u"Northwind"_s)
                               << u"Northwind"_s << u"api.nw.example"_s;
        QTest::newRow("unnamed") << org(u"https://board.nw.example"_s, u"https://api.nw.example"_s)
                                 << u"board.nw.example"_s << u"api.nw.example"_s;
        QTest::newRow("no host") << org(u"not an address"_s, u"nothing here"_s) << u"not an address"_s
                                 << u"nothing here"_s;
    }
    void derivedNames()
    {
        QFETCH(Organization, organization);
        QFETCH(QString, displayName);
        QFETCH(QString, host);
        QCOMPARE(organization.displayName(), displayName);
        QCOMPARE(organization.host(), host);
    }

    void loadsLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // A null QString, which the test turns into nullopt so that the key is never written. The
        // other rows give text that is not null.
        QTest::newRow("missing") << QString() << QStringList();
        QTest::newRow("not JSON") << u"{oops"_s << QStringList();
        QTest::newRow("not an array") << quoted("{'url':'https://a'}") << QStringList();
        // Three of the four elements are dropped: the number, the text and the object with an
        // empty apiUrl. The last one stays, and as its name is null it is shown by its host,
        // b.example.
        QTest::newRow("skips non-objects and empty api")
            << quoted("[1, 'x', "
                      "{'url':'https://a.example','apiUrl':'','customerName':'Gone'},{'url':'https://"
                      "b.example','apiUrl':'https://api.b.example','customerName':null}]")
            << QStringList{u"b.example"_s};
        // lastUsedAt counts before addedAt: "Used" was added in 2025 but used on 2026-02-01, so it
        // comes ahead of "Added" from 2026-01-05. A date that cannot be read, such as "yesterday",
        // counts as no date and does not drop the entry.
        QTest::newRow("newest first, undated last")
            << quoted("[{'url':'u1','apiUrl':'a1','customerName':'Undated'},{'url':'u2','apiUrl':'a2','"
                      "customerName':'Added','addedAt':'2026-01-05T10:00:00'},{'url':'u3','apiUrl':'a3','"
                      "customerName':'Used','addedAt':'2025-01-01T10:00:00','lastUsedAt':'2026-02-01T08:30:"
                      "00.250'},{'url':'u4','apiUrl':'a4','customerName':'Bad date','addedAt':'yesterday'}]")
            << QStringList{u"Used"_s, u"Added"_s, u"Undated"_s, u"Bad date"_s};
    }
    void loadsLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        ListHarness h(stored.isNull() ? std::nullopt : std::optional<QString>(stored));
        const QStringList shown = names(h.list());
        // Sizes are compared first because the sets below would hide an entry that appears twice.
        QCOMPARE(shown.size(), expected.size());
        // Entries without dates come last, in no defined order among themselves.
        const qsizetype ordered = std::min<qsizetype>(2, expected.size());
        // With four expected names the first two are compared in order and the other two as a set.
        // With one name, ordered is 1 and the set is empty.
        QCOMPARE(shown.mid(0, ordered), expected.mid(0, ordered));
        const QStringList rest = shown.mid(ordered);
        const QStringList expectedRest = expected.mid(ordered);
        QCOMPARE(QSet<QString>(rest.begin(), rest.end()),
                 QSet<QString>(expectedRest.begin(), expectedRest.end()));
    }

    void storesKeysInOrderAndDatesOnlyWhenSet()
    {
        ListHarness h;
        // The given entry has no dates. upsert stamps both from the clock and returns the entry as
        // saved.
        const Organization stored = waitTask(
            h.notifier().upsert(org(u"https://board.nw.example"_s, u"https://api.nw.example"_s, u"NW"_s)));
        QCOMPARE(stored.addedAt, h.now());
        QCOMPARE(stored.lastUsedAt, h.now());
        // Compared as text, since parsing it would lose the order of the keys. A QJsonObject sorts
        // its keys, which would put addedAt first. Dates are written with milliseconds even when
        // these are zero.
        QCOMPARE(h.stored(), quoted("[{'url':'https://board.nw.example','apiUrl':'https://"
                                    "api.nw.example','customerName':'NW','addedAt':'2026-03-02T09:00:00.000',"
                                    "'lastUsedAt':'2026-03-02T09:00:00.000'}]"));
        // Without dates both date keys are left out, while an empty customerName is still written.
        QCOMPARE(org(u"u"_s, u"a"_s).toJson(), quoted("{'url':'u','apiUrl':'a','customerName':''}").toUtf8());
        // Stored before published: the state is what a fresh start reads back.
        QCOMPARE(h.reloaded(), h.list());
    }

    void upsertRefreshesTheSameAddressPair()
    {
        ListHarness h;
        waitTask(
            h.notifier().upsert(org(u"board.nw.example"_s, u"https://api.nw.example/"_s, u"Northwind"_s)));
        const QDateTime added = h.now();
        // Five minutes apart, so that a kept addedAt and a renewed lastUsedAt have different
        // values.
        h.clock.advance(std::chrono::minutes(5));
        // The same pair written differently, with no name: one entry, name kept, used now.
        const Organization again =
            waitTask(h.notifier().upsert(org(u"https://board.nw.example/"_s, u"https://api.nw.example"_s)));
        QCOMPARE(h.list().size(), 1);
        QCOMPARE(again.customerName, u"Northwind"_s);
        QCOMPARE(again.addedAt, added);
        QCOMPARE(again.lastUsedAt, h.now());
        QCOMPARE(again.url, u"board.nw.example"_s);
        h.clock.advance(std::chrono::minutes(5));
        // A name that is not empty replaces the saved one, where the empty name above left it
        // alone.
        waitTask(h.notifier().upsert(
            org(u"https://board.nw.example"_s, u"https://api.nw.example"_s, u"NW Holdings"_s)));
        QCOMPARE(h.list().first().customerName, u"NW Holdings"_s);
        QCOMPARE(h.reloaded(), h.list());
    }

    void sharedApiBaseKeepsSeparateEntries()
    {
        ListHarness h;
        // An entry is identified by both of its addresses, so the same API address under another
        // url makes a second entry.
        waitTask(
            h.notifier().upsert(org(u"https://one.example"_s, u"https://api.shared.example"_s, u"One"_s)));
        h.clock.advance(std::chrono::minutes(1));
        waitTask(
            h.notifier().upsert(org(u"https://two.example"_s, u"https://api.shared.example"_s, u"Two"_s)));
        QCOMPARE(names(h.list()), (QStringList{u"Two"_s, u"One"_s}));

        // markUsed stamps the first in list order.
        h.clock.advance(std::chrono::minutes(1));
        // Only the API address is given, and both entries match it once it is normalized. The most
        // recently used one is first, so "Two" gets the stamp.
        waitTask(h.notifier().markUsed(u"api.shared.example/"_s));
        QCOMPARE(h.list().first().customerName, u"Two"_s);
        QCOMPARE(h.list().first().lastUsedAt, h.now());
        // "One" still has the time of its upsert, two minutes before now. Had both been stamped,
        // the two times would be equal.
        QVERIFY(h.list().last().lastUsedAt < h.now());

        // remove drops only the entry with both addresses.
        waitTask(h.notifier().remove(org(u"one.example"_s, u"https://api.shared.example"_s)));
        QCOMPARE(names(h.list()), QStringList{u"Two"_s});
        QCOMPARE(h.reloaded(), h.list());
    }

    void markUsedReordersAndUnknownChangesNothing()
    {
        ListHarness h;
        waitTask(h.notifier().upsert(org(u"https://a.example"_s, u"https://api.a.example"_s, u"A"_s)));
        h.clock.advance(std::chrono::minutes(1));
        waitTask(h.notifier().upsert(org(u"https://b.example"_s, u"https://api.b.example"_s, u"B"_s)));
        QCOMPARE(names(h.list()), (QStringList{u"B"_s, u"A"_s}));
        h.clock.advance(std::chrono::minutes(1));
        waitTask(h.notifier().markUsed(u"https://api.a.example"_s));
        QCOMPARE(names(h.list()), (QStringList{u"A"_s, u"B"_s}));
        const QString before = h.stored();
        // The clock moves on so that a stamp made by mistake would change the stored text. At the
        // same minute, stamping "A" again would write the same text and go unnoticed.
        h.clock.advance(std::chrono::minutes(1));
        waitTask(h.notifier().markUsed(u"https://api.unknown.example"_s));
        QCOMPARE(h.stored(), before);
        // Removing what is not there still stores the (unchanged) list.
        waitTask(h.notifier().remove(org(u"https://c.example"_s, u"https://api.c.example"_s)));
        QCOMPARE(names(h.list()), (QStringList{u"A"_s, u"B"_s}));
    }

    void currentOrganizationMatchesNormalizedApiBase()
    {
        const QList<Organization> saved{org(u"https://a"_s, u"https://api.a.example"_s, u"A"_s),
                                        org(u"https://b"_s, u"api.b.example/"_s, u"B"_s)};
        // The result points into the list passed in, so it is compared by address and is valid
        // only as long as that list is neither changed nor destroyed. No match gives nullptr.
        QCOMPARE(currentOrganization(saved, u"https://api.b.example"_s), &saved.at(1));
        QCOMPARE(currentOrganization(saved, u"https://api.c.example"_s), nullptr);
    }

    void discoveryAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Holds the customer name where the lookup succeeds and the exception's message where it
        // fails. The test tells the two apart by whether resolve throws.
        QTest::addColumn<QString>("expected");
        // The API address ends in a slash and organizationUrl names another host, so the test can
        // check that the slash is dropped and the reported address ignored.
        const QByteArray valid = quoted("{'success':true,'customerName':'Northwind "
                                        "Holdings','organizationApiUrl':'https://api.nw.example/"
                                        "','organizationUrl':'https://elsewhere.example'}")
                                     .toUtf8();
        QTest::newRow("valid") << 200 << valid << u"Northwind Holdings"_s;
        QTest::newRow("success false")
            << 200 << quoted("{'success':false,'customerName':'N','organizationApiUrl':'https://a'}").toUtf8()
            << QString::fromLatin1(OrgRepository::kInvalidDetails);
        // Only the JSON value true counts as success; the text "true" is refused.
        QTest::newRow("success as text")
            << 200
            << quoted("{'success':'true','customerName':'N','organizationApiUrl':'https://a'}").toUtf8()
            << QString::fromLatin1(OrgRepository::kInvalidDetails);
        QTest::newRow("empty name")
            << 200 << quoted("{'success':true,'customerName':'','organizationApiUrl':'https://a'}").toUtf8()
            << QString::fromLatin1(OrgRepository::kInvalidDetails);
        QTest::newRow("empty api")
            << 200 << quoted("{'success':true,'customerName':'N','organizationApiUrl':null}").toUtf8()
            << QString::fromLatin1(OrgRepository::kInvalidDetails);
        QTest::newRow("404") << 404 << "{}"_ba << QString::fromLatin1(OrgRepository::kNotAnOrganization);
        // 401 and 403 get no message of their own about signing in: they are reported like other
        // unexpected statuses, with the number.
        QTest::newRow("401") << 401 << "{}"_ba << OrgRepository::unexpectedResponse(401);
        QTest::newRow("403") << 403 << "{}"_ba << OrgRepository::unexpectedResponse(403);
        QTest::newRow("503") << 503 << "{}"_ba << QString::fromLatin1(OrgRepository::kUnreachable);
        // A good status with a body that is not an object is an unexpected response, not invalid
        // details. The same goes for the empty body of a 204.
        QTest::newRow("non-object") << 200 << "[1,2]"_ba << OrgRepository::unexpectedResponse(200);
        QTest::newRow("204 empty") << 204 << QByteArray() << OrgRepository::unexpectedResponse(204);
    }
    void discoveryAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TestOrgServer server;
        // The handler refers to body and status, which are declared before the server and so
        // outlive it.
        server.route("GET", u"/License/OrganizationInfo"_s, [&](const RecordedRequest&) {
            return TestResponse::bytes(body, "application/json", status);
        });
        OrgRepository repository;
        // Typed without the scheme the test server speaks would give https; type it whole, with a slash.
        const QString typed = u"  "_s + server.baseUrl().toString() + u"/ "_s;
        try {
            const Organization found = waitTask(repository.resolve(typed));
            QCOMPARE(found.customerName, expected);
            // The typed address is saved, not the one the server reports for itself.
            QCOMPARE(found.url, server.baseUrl().toString());
            QCOMPARE(found.apiUrl, u"https://api.nw.example"_s);
            // The lookup sets no dates; they are stamped when the entry is saved with upsert.
            QVERIFY(!found.addedAt.isValid());
        } catch (const OrgResolveException& e) {
            QCOMPARE(e.message(), expected);
        }
        // Placed after the try block, so the request is checked for rows that fail as well as for
        // the one that succeeds.
        const RecordedRequest request = server.lastRequest("GET", u"/License/OrganizationInfo"_s);
        QCOMPARE(request.method, "GET"_ba);
        // Nothing of a session travels to an organisation that is not chosen yet.
        for (const char* header :
             {"Authorization", "X-Device-Fingerprint", "X-Device-Name", "X-Desktop-UserId", "X-Desktop-User",
              "X-Desktop-Email", "X-Company-Id", "X-Client-Source"})
            QVERIFY2(!request.hasHeader(header), header);
        QCOMPARE(request.header("Accept"), "application/json"_ba);
    }

    void discoveryRefusesInvalidAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << u"  "_s;
        QTest::newRow("no host") << u"https://"_s;
        QTest::newRow("spaces in host") << u"board example"_s;
    }
    void discoveryRefusesInvalidAddresses()
    {
        QFETCH(QString, typed);
        OrgRepository repository;
        // This checks only the type of the exception. The address is resolved a second time to
        // read the message, and that catch block cannot be skipped unnoticed because this line
        // already requires a throw.
        QVERIFY_THROWS_EXCEPTION(OrgResolveException, waitTask(repository.resolve(typed)));
        try {
            waitTask(repository.resolve(typed));
        } catch (const OrgResolveException& e) {
            QCOMPARE(e.message(), QString::fromLatin1(OrgRepository::kInvalidAddress));
        }
    }

    void discoveryTransportFailures()
    {
        // A closed port: nobody answers.
        quint16 closedPort = 0;
        {
            // The server lives only in this block. Its port was really in use, and nobody listens
            // there once the block ends.
            TestOrgServer gone;
            closedPort = gone.port();
        }
        OrgRepository repository;
        try {
            waitTask(repository.resolve(u"http://127.0.0.1:%1"_s.arg(closedPort)));
            QFAIL("resolved a closed port");
        } catch (const OrgResolveException& e) {
            QCOMPARE(e.message(), QString::fromLatin1(OrgRepository::kUnreachable));
        }

        // A server that never answers: the 15-second wait runs on the repository's clock.
        TestOrgServer silent;
        silent.setFault("GET", u"/License/OrganizationInfo"_s, RouteFault::neverAnswer());
        ManualClock clock;
        OrgRepository timed(&clock);
        std::optional<QString> message;
        bool done = false;
        // The coroutine reaches its captures through the lambda object, so run must stay alive
        // until the task is finished. Calling an unnamed lambda here would leave the references
        // dangling after the first suspension.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await timed.resolve(silent.baseUrl().toString());
            } catch (const OrgResolveException& e) {
                message = e.message();
            }
            done = true;
        };
        // A QCoro task starts running when it is called, so the request is already on its way when
        // this returns.
        auto task = run();
        // The clock may move only after the request is out. Time that passes before the wait has
        // begun does not count towards it.
        QVERIFY(silent.waitForRequest("GET", u"/License/OrganizationInfo"_s));
        // One millisecond short of the limit, and the later step of two goes one past it. Events
        // are processed in between, so that a run that gave up too early would show in done.
        clock.advance(OrgRepository::kTimeout - std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        QVERIFY(!done);
        clock.advance(std::chrono::milliseconds(2));
        // The wait runs from when the client hears its request has gone, which can reach it just after
        // the server has recorded the request: then it started late, and ends one wait later.
        QTest::qWait(20);
        if (!done)
            clock.advance(OrgRepository::kTimeout);
        QTRY_VERIFY(done);
        QCOMPARE(message.value_or(QString()), QString::fromLatin1(OrgRepository::kTooSlow));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below for
// its meta-object to be defined.
QTEST_MAIN(OrganisationTest)
#include "tst_organisation.moc"
