/*
 * Pins down how the profile and board repositories read well-formed, odd and failing answers, and
 * how avatarInitials() shortens a name. A typical test routes a canned answer, runs the call to
 * its end with waitTask() and folds the outcome into one string, so that values and failures share
 * an expected column. Photo calls show failure by an exception or an absent value, while board
 * calls pass it to the callback set in _board() and return what they could read. Several tests
 * then check the recorded request as well.
 */
#include "core/errors/server_failure.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "domain/avatar_initials.h"
#include "features/profile/board_repository.h"
#include "features/profile/profile_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Null and empty are different here: QByteArray() gives an answer without a body, while an empty
// but non-null array is still sent as application/json.
TestResponse answer(int status, const QByteArray& body)
{
    return body.isNull() ? TestResponse::empty(status)
                         : TestResponse::bytes(body, "application/json", status);
}

// An identity in one line: role, title, classification, company, then each seat.
QString describe(const UserBoardIdentity& i)
{
    // Each flag brings its own leading blank, so a seat without flags ends at its last field: a
    // committee X with nothing else reads "X//". Passing all values to one arg() call keeps a
    // percent sign inside a value from being taken as a placeholder.
    QStringList seats;
    for (const BoardMembership& m : i.memberships)
        seats << u"%1/%2/%3%4%5%6%7"_s.arg(
            m.committee(), m.position(), m.classification(), m.isBoard ? u" board"_s : u""_s,
            m.isChairperson ? u" chair"_s : u""_s, m.isSecretary ? u" secretary"_s : u""_s,
            m.isVotingEligible ? u" voting"_s : u""_s);
    // An identity with nothing in it reads "none||||", which is the expected text for the
    // unreadable answers further down.
    return u"%1|%2|%3|%4|%5"_s.arg(i.hasBoardRole ? u"role"_s : u"none"_s, i.title(), i.classification(),
                                   i.company(), seats.join(u';'));
}

} // namespace

// _http and _server come from the fixture and are used between startOrg() in init() and stopOrg()
// in cleanup().
class ProfileRepositoriesTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

    QList<std::exception_ptr> _reported;

    BoardRepository _board()
    {
        // Failures are collected instead of thrown, so a test can count them. The callback
        // captures this, and the repositories are locals of the tests, so they are gone before
        // _reported.
        return BoardRepository(_http, [this](std::exception_ptr e) { _reported.append(e); });
    }

private slots:
    void init()
    {
        startOrg();
        _reported.clear();
    }

    void cleanup()
    {
        stopOrg();
        // myIdentity() can leave Arabic set, and identitiesMergeSpellings() expects "en" in its
        // request.
        L10n::setLanguage(AppLanguage::english);
    }

    void photoUrl_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address") << 200 << R"({"photoUrl":"/media/p1.png"})"_ba << u"/media/p1.png"_s;
        QTest::newRow("404 is no photo") << 404 << R"({"message":"No photo"})"_ba << u""_s;
        // A number is not turned into text: 7 counts as no photo, the same as null.
        QTest::newRow("not text") << 200 << R"({"photoUrl":7})"_ba << u""_s;
        QTest::newRow("null") << 200 << R"({"photoUrl":null})"_ba << u""_s;
        QTest::newRow("list") << 200 << R"(["/media/p1.png"])"_ba << u""_s;
        // Only this row throws. The marker text is needed because an empty string already means
        // "no photo".
        QTest::newRow("500 fails") << 500 << QByteArray() << u"client error"_s;
    }

    void photoUrl()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Status and body are captured by copy because the route stays with the server after this
        // function has returned.
        _server->route("GET", u"/api/profile/photo"_s,
                       [=](const RecordedRequest&) { return answer(status, body); });
        ProfileRepository repo(_http);
        QString got;
        try {
            got = testing::waitTask(repo.photoUrl());
        } catch (const HttpClientException&) {
            got = u"client error"_s;
        }
        // QTEST compares with the named column of the current data row.
        QTEST(got, "expected");
    }

    void uploadPhoto_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new address") << 200 << R"({"photoUrl":"/media/p2.png"})"_ba << u"/media/p2.png"_s;
        // The refusal names the status and drops the server's own message, here "Too large".
        QTest::newRow("400") << 400 << R"({"message":"Too large"})"_ba << u"Photo upload failed (400)."_s;
        // Success depends on the address and not on the status: a 200 or 204 that brings none is
        // refused too.
        QTest::newRow("200 without address") << 200 << R"({})"_ba << u"Photo upload failed (200)."_s;
        QTest::newRow("204") << 204 << QByteArray() << u"Photo upload failed (204)."_s;
    }

    void uploadPhoto()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        _server->route("POST", u"/api/profile/photo"_s,
                       [=](const RecordedRequest&) { return answer(status, body); });
        ProfileRepository repo(_http);
        QString got;
        try {
            // The byte 0x89 is not valid UTF-8 on its own, so the body arrives unchanged only if
            // it is sent as raw bytes.
            got = testing::waitTask(repo.uploadPhoto("\x89PNG-bytes"_ba, u"me at desk.png"_s));
        } catch (const ServerRefusal& e) {
            got = e.text();
        }
        QTEST(got, "expected");
        // These checks hold for the refused rows as well, since the upload has been sent before
        // the answer is judged. It must be a single part called "file", with the blanks in its
        // name kept.
        const RecordedRequest sent = _server->lastRequest("POST", u"/api/profile/photo"_s);
        QCOMPARE(sent.parts.size(), 1);
        const std::optional<MultipartPart> file = sent.part(u"file"_s);
        QVERIFY(file);
        QCOMPARE(file->fileName, u"me at desk.png"_s);
        QCOMPARE(file->body, "\x89PNG-bytes"_ba);
    }

    void deletePhotoTakesAnyAnswer()
    {
        _server->routeJson("DELETE", u"/api/profile/photo"_s, QJsonObject{{u"message"_s, u"gone"_s}}, 404);
        ProfileRepository repo(_http);
        // A 404 must not surface here: an exception leaving waitTask() would fail the test.
        testing::waitTask(repo.deletePhoto());
        QCOMPARE(_server->requests("DELETE", u"/api/profile/photo"_s).size(), 1);
    }

    void photoBytes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        // The blanks around the path are trimmed before the request; otherwise the route would not
        // match.
        QTest::newRow("path") << u" /media/p1.png "_s << 200 << "PNGDATA"_ba << u"PNGDATA"_s << 1;
        QTest::newRow("whole address")
            << u"{base}/media/p1.png"_s << 200 << "PNGDATA"_ba << u"PNGDATA"_s << 1;
        // Nothing is left after trimming, so the call ends without asking the server.
        QTest::newRow("blank: no request") << u"   "_s << 200 << "PNGDATA"_ba << u"none"_s << 0;
        QTest::newRow("404") << u"/media/p1.png"_s << 404 << "PNGDATA"_ba << u"none"_s << 1;
        // A 200 with an empty body counts as no photo.
        QTest::newRow("empty body") << u"/media/p1.png"_s << 200 << ""_ba << u"none"_s << 1;
        // Unlike photoUrl(), a 500 does not throw here but gives no bytes.
        QTest::newRow("500") << u"/media/p1.png"_s << 500 << "PNGDATA"_ba << u"none"_s << 1;
    }

    void photoBytes()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        _server->route("GET", u"/media/p1.png"_s, [=](const RecordedRequest&) {
            return TestResponse::bytes(body, "image/png", status);
        });
        // The server's address is known only while it runs, so the data row carries a placeholder
        // that is filled in here.
        address.replace(u"{base}"_s, _server->baseUrl().toString());
        ProfileRepository repo(_http);
        const std::optional<QByteArray> bytes = testing::waitTask(repo.photoBytes(address));
        // "none" stands for an absent value. If an empty body came back as a value, it would read
        // as an empty string and fail its row.
        QTEST(bytes ? QString::fromLatin1(*bytes) : u"none"_s, "expected");
        QTEST(int(_server->requests("GET", u"/media/p1.png"_s).size()), "requests");
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words, many blanks") << u"  amira    haddad "_s << QString() << u"AH"_s;
        QTest::newRow("one word") << u"amira"_s << QString() << u"A"_s;
        // The first and the last word count: "Omar bin Khalid" gives O and K, and "bin" is
        // skipped.
        QTest::newRow("three words") << u"Omar bin Khalid"_s << QString() << u"OK"_s;
        // A name of nothing but blanks falls back to "U".
        QTest::newRow("empty") << u"   "_s << QString() << u"U"_s;
        // Given initials replace those of the name after being trimmed and put in upper case: " qz
        // " becomes "QZ".
        QTest::newRow("given wins") << u"Amira Haddad"_s << u" qz "_s << u"QZ"_s;
        QTest::newRow("blank given ignored") << u"Amira Haddad"_s << u"  "_s << u"AH"_s;
        // The first letter of each word is taken, with no blank or joining mark between them.
        QTest::newRow("Arabic name") << u"أميرة حداد"_s << QString() << u"أح"_s;
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, given);
        QTEST(avatarInitials(name, given), "expected");
    }

    void myIdentity_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("reports");

        // Mixes camelCase and PascalCase keys, texts with and without an Arabic form, and flags of
        // different types. For a flag, true and the text "TRUE" count as set, while "yes" does
        // not, so the first seat has no voting mark.
        const QByteArray full =
            R"({"hasBoardRole":true,"primaryTitleEn":"Board Member","primaryTitleAr":"عضو مجلس",
            "primaryClassificationEn":"Independent","PrimaryClassificationCode":"INDEPENDENT",
            "companyNameEn":"Northwind","memberships":[
              {"committeeName":"Board of Directors","isBoard":true,"positionNameEn":"Member","positionNameAr":"عضو",
               "isChairperson":"TRUE","isSecretary":true,"isVotingEligible":"yes"},
              {"CommitteeTypeNameEn":"Audit Committee","CommitteeTypeNameAr":"لجنة التدقيق","PositionNameAr":"رئيس",
               "ClassificationNameEn":"Non-executive","IsVotingEligible":true}]})";
        // The second seat has only an Arabic position name, and English does not fall back to it,
        // so the field between the slashes stays empty.
        QTest::newRow("english")
            << false << 200 << full
            << u"role|Board Member|Independent|Northwind|Board of Directors/Member/ board chair "
               "secretary;Audit Committee//Non-executive voting"_s
            << 0;
        // In the other direction there is a fallback: classification and company have no Arabic
        // form here and keep their English text.
        QTest::newRow("arabic") << true << 200 << full
                                << u"role|عضو مجلس|Independent|Northwind|Board of Directors/عضو/ board chair "
                                   "secretary;لجنة التدقيق/رئيس/Non-executive voting"_s
                                << 0;
        QTest::newRow("PascalCase list")
            << false << 200 << R"({"HasBoardRole":"true","Memberships":[{"CommitteeName":"X"}]})"_ba
            << u"role||||X//"_s << 0;
        // Neither spelling holds a list, which is read as having no seats and is not reported.
        QTest::newRow("memberships not a list")
            << false << 200 << R"({"memberships":{},"Memberships":"x"})"_ba << u"none||||"_s << 0;
        // One entry that is not an object spoils the whole identity: the role and the readable
        // seat "A" are dropped as well, and the failure is reported once.
        QTest::newRow("non-object membership")
            << false << 200 << R"({"hasBoardRole":true,"memberships":[{"committeeName":"A"},7]})"_ba
            << u"none||||"_s << 1;
        // The status decides: the role in the body of a 404 is ignored, and nothing is reported.
        QTest::newRow("404") << false << 404 << R"({"hasBoardRole":true})"_ba << u"none||||"_s << 0;
        QTest::newRow("list answer") << false << 200 << R"([{"hasBoardRole":true}])"_ba << u"none||||"_s << 0;
        // A server error gives an empty identity and one report instead of an exception.
        QTest::newRow("500") << false << 500 << QByteArray() << u"none||||"_s << 1;
    }

    void myIdentity()
    {
        QFETCH(bool, arabic);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Set before the call, because the language goes out as the "lang" query value checked at
        // the end, and describe() is expected to read the texts in it.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        _server->route("GET", u"/api/org-structure/my-identity"_s,
                       [=](const RecordedRequest&) { return answer(status, body); });
        BoardRepository repo = _board();
        QTEST(describe(testing::waitTask(repo.myIdentity())), "expected");
        QTEST(int(_reported.size()), "reports");
        QCOMPARE(_server->lastRequest().queryValue(u"lang"_s), arabic ? u"ar"_s : u"en"_s);
    }

    void identitiesMergeSpellings()
    {
        _server->route("POST", u"/api/org-structure/identities"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{
                {u"Identities"_s,
                 QJsonObject{{u"x@y.z"_s, QJsonObject{{u"primaryTitleEn"_s, u"ignored"_s}}}}},
                {u"identities"_s,
                 QJsonObject{{u"Omar@Northwind.example"_s, QJsonObject{{u"primaryTitleEn"_s, u"Upper"_s}}},
                             {u"omar@northwind.example"_s, QJsonObject{{u"primaryTitleEn"_s, u"Lower"_s}}},
                             {u"lina@northwind.example"_s, u"not an object"_s}}}});
        });
        BoardRepository repo = _board();
        // Four inputs become two: the first is trimmed, the blank one is dropped and the last
        // repeats the trimmed first. Addresses that differ only in case are both sent as written;
        // only the keys of the result are in lower case.
        const QHash<QString, UserBoardIdentity> got =
            testing::waitTask(repo.identities({u" Omar@Northwind.example "_s, u"omar@northwind.example"_s,
                                               u"  "_s, u"Omar@Northwind.example"_s}));
        QCOMPARE(got.keys(), QStringList{u"omar@northwind.example"_s});
        QCOMPARE(got.value(u"omar@northwind.example"_s).title(), u"Lower"_s);
        const QJsonObject sent = _server->lastRequest().json().toObject();
        QCOMPARE(sent.value(u"emails"_s).toArray(),
                 (QJsonArray{u"Omar@Northwind.example"_s, u"omar@northwind.example"_s}));
        QCOMPARE(sent.value(u"lang"_s).toString(), u"en"_s);
    }

    void identitiesWithoutAddressesAskNothing()
    {
        BoardRepository repo = _board();
        QVERIFY(testing::waitTask(repo.identities({u" "_s, QString()})).isEmpty());
        // Looks at requests of any kind, so it also rules out a post with an empty list.
        QVERIFY(_server->requests().isEmpty());
    }

    void identitiesKeepWhatWasReadBeforeAFailure()
    {
        // QJsonObject keeps its keys sorted, so a@x comes before b@x. The number in b@x's
        // memberships makes that entry fail, yet a@x stays in the result and the failure is
        // reported once.
        _server->route("POST", u"/api/org-structure/identities"_s, [](const RecordedRequest&) {
            return TestResponse::json(QJsonObject{
                {u"identities"_s, QJsonObject{{u"a@x"_s, QJsonObject{{u"hasBoardRole"_s, true}}},
                                              {u"b@x"_s, QJsonObject{{u"memberships"_s, QJsonArray{1}}}}}}});
        });
        BoardRepository repo = _board();
        const QHash<QString, UserBoardIdentity> got =
            testing::waitTask(repo.identities({u"a@x"_s, u"b@x"_s}));
        QCOMPARE(got.keys(), QStringList{u"a@x"_s});
        QCOMPARE(_reported.size(), 1);
    }
};

// Runs on a QCoreApplication without a window system, so these tests cannot create widgets.
QTEST_GUILESS_MAIN(ProfileRepositoriesTest)
#include "tst_profile_repositories.moc"
