/*
 * Walks the demo data through real HTTP clients and the board, profile and security repositories.
 * init() starts a new DemoServer for each test; _as() gives a client that carries a demo user's
 * token, while _login() tries a password with a client that carries none. Clients are bound to the
 * address of the server that was running when they were made, so they are dropped before that
 * server goes.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "features/profile/board_repository.h"
#include "features/profile/profile_repository.h"
#include "features/security/security_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// What a person walking the demo from Amira's profile sees: her board card, a photo that changes,
// two-step verification with codes, her devices, and a password change that locks nobody out.
class ProfileDemoDataTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoServer> _demo;
    // Keeps the clients of a test alive until cleanup(), whatever the repositories do with theirs.
    QList<std::shared_ptr<HttpClient>> _clients;

    // A client signed in as the user of users.json at `index`, on a computer with this fingerprint.
    std::shared_ptr<HttpClient> _as(int index)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        // The token from the demo users stands in for a login, so no login request is made. The
        // index must lie within the user list.
        options.headers.append({"Authorization", "Bearer " + _demo->users().at(index).token.toUtf8()});
        // This header and the next are what twoStepAndDevices() reads back: the fingerprint tail
        // is the last six characters in upper case, here ABCDEF.
        options.headers.append({"X-Device-Fingerprint", QByteArray("c0ffee-1234-abcdef")});
        options.headers.append({"X-Device-Name", QByteArray("BOARD-PC 7")});
        _clients.append(HttpClient::create(options));
        return _clients.last();
    }

    // Sends no token, so the answer depends on the password alone. The base URL is read on each
    // call, which lets it reach a server that was restarted in the middle of a test.
    QJsonObject _login(const QString& password)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        auto client = HttpClient::create(options);
        const HttpResponse r = testing::waitTask(client->post(
            u"/api/account/login"_s,
            QJsonObject{{u"userName"_s, u"amira.haddad@northwind.example"_s}, {u"password"_s, password}}));
        return r.data.toObject();
    }

private slots:
    void init() { _demo = std::make_unique<DemoServer>(demoDataDir(), 0); }

    void cleanup()
    {
        _clients.clear();
        _demo.reset();
    }

    void boardIdentities()
    {
        BoardRepository amira(_as(0));
        const UserBoardIdentity mine = testing::waitTask(amira.myIdentity());
        QVERIFY(mine.hasBoardRole);
        QVERIFY(mine.memberships.size() >= 2);
        // Relies on the order of the memberships in the demo data: the audit committee is the
        // second.
        QCOMPARE(mine.memberships.at(1).committee(), u"Audit & Risk Committee"_s);
        // Daniel's address is sent with capitals but looked up in lower case below, because the
        // result is keyed by the lower-case address.
        const QHash<QString, UserBoardIdentity> others = testing::waitTask(
            amira.identities({u"Daniel.Okafor@northwind.example"_s, u"sofia.lindqvist@northwind.example"_s,
                              u"omar.farouk@northwind.example"_s}));
        QCOMPARE(others.value(u"daniel.okafor@northwind.example"_s).memberships.size(), 1);
        // QHash::value() gives a default identity for an absent key, so an address left out of the
        // answer reads the same as one without seats or role.
        QVERIFY(others.value(u"sofia.lindqvist@northwind.example"_s).memberships.isEmpty());
        QVERIFY(!others.value(u"omar.farouk@northwind.example"_s).hasBoardRole);
    }

    void photoIsKeptPerMember()
    {
        ProfileRepository amira(_as(0));
        ProfileRepository daniel(_as(1));
        // Having no photo is an empty address, not an error.
        QCOMPARE(testing::waitTask(amira.photoUrl()), QString());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString url = testing::waitTask(amira.uploadPhoto(png, u"me.png"_s));
        QCOMPARE(testing::waitTask(amira.photoUrl()), url);
        const std::optional<QByteArray> served = testing::waitTask(amira.photoBytes(url));
        QVERIFY(served);
        // Compares byte for byte, so the server must hand back the upload without encoding it
        // again.
        QCOMPARE(*served, png);
        // Daniel is asked while Amira's photo is in place, which shows that it is stored per user.
        QCOMPARE(testing::waitTask(daniel.photoUrl()), QString());
        try {
            testing::waitTask(amira.uploadPhoto("not an image"_ba, u"notes.txt"_s));
            QFAIL("a file that is not an image was taken");
        } catch (const ServerRefusal& e) {
            // A refused upload arrives as an exception whose text contains the HTTP status.
            QCOMPARE(e.text(), u"Photo upload failed (400)."_s);
        }
        testing::waitTask(amira.deletePhoto());
        QCOMPARE(testing::waitTask(amira.photoUrl()), QString());
    }

    void twoStepAndDevices()
    {
        SecurityRepository amira(_as(0));
        QVERIFY(!testing::waitTask(amira.twoFa()).twoFactorEnabled);
        const QStringList codes = testing::waitTask(amira.enableTwoFa());
        QCOMPARE(codes.size(), 10);
        const TwoFaSettings on = testing::waitTask(amira.twoFa());
        QVERIFY(on.twoFactorEnabled);
        // No code has been used yet, so all ten just handed out remain.
        QCOMPARE(on.backupCodesRemaining, 10);
        testing::waitTask(amira.disableTwoFa());
        QVERIFY(!testing::waitTask(amira.twoFa()).twoFactorEnabled);

        const QList<MyDevice> mine = testing::waitTask(amira.myDevices());
        // The calling computer comes first; its name and fingerprint tail are those sent by _as().
        QCOMPARE(mine.size(), 3);
        QCOMPARE(mine.first().fingerprintTail, u"ABCDEF"_s);
        QCOMPARE(mine.first().deviceName, u"BOARD-PC 7"_s);
        const QList<TrustedDevice> trusted = testing::waitTask(amira.devices());
        QCOMPARE(trusted.size(), 3);
        QVERIFY(trusted.first().isCurrent);
        QVERIFY(trusted.last().isRevoked);
        // The middle entry is chosen because the first is the current device and the last is
        // revoked already. Reading the list again expects it to keep its place.
        testing::waitTask(amira.revokeDevice(trusted.at(1).id));
        QVERIFY(testing::waitTask(amira.devices()).at(1).isRevoked);
    }

    void passwordChangeLocksNobodyOut()
    {
        SecurityRepository amira(_as(0));
        try {
            testing::waitTask(amira.changePassword(u"Wrong!2026"_s, u"Northwind#2027"_s));
            QFAIL("a wrong current password was taken");
        } catch (const ServerRefusal& e) {
            QCOMPARE(e.text(), u"Your current password is incorrect."_s);
        }
        testing::waitTask(amira.changePassword(u"Demo!2026"_s, u"Northwind#2027"_s));
        QCOMPARE(_login(u"Northwind#2027"_s).value(u"status"_s).toString(), u"Success"_s);
        // The old password must go on working next to the new one, so that a changed password does
        // not shut out the next visitor of the demo.
        QCOMPARE(_login(u"Demo!2026"_s).value(u"status"_s).toString(), u"Success"_s);
        // After a restart only the password of users.json is known.
        _clients.clear();
        // The new server is built before the assignment destroys the old one, so both exist for a
        // moment. From here on `amira` still points at the old address and must not be used.
        _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
        QVERIFY(_login(u"Northwind#2027"_s).value(u"status"_s).toString() != u"Success"_s);
        QCOMPARE(_login(u"Demo!2026"_s).value(u"status"_s).toString(), u"Success"_s);
    }
};

QTEST_MAIN(ProfileDemoDataTest)
#include "tst_profile_demo_data.moc"
