/*
 * Serves a member's profile photo, board identity, devices, two-step verification and password
 * change. The constructor reads the seed files once and registers the routes, most of them through
 * signedIn, which finds the user by bearer token and answers 401 when there is none. A member's
 * changes go into a Member record, and later requests lay that record over the seeded data:
 * signing a device out changes its status in the list, and erasing this computer also changes the
 * answer to its next check-in. Passwords are not kept here; they are checked and changed through
 * DemoAccount.
 */
#include "demo_profile.h"

#include "demo_account.h"
#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Sets both how many codes are made and the totals reported afterwards, so the two stay equal.
constexpr int kBackupCodes = 10;
// The photo URLs handed out and the route that serves them are both built from this prefix, so
// they cannot drift apart.
constexpr auto kPhotoFiles = "/api/profile/photo/file/";

// A missing file is allowed and gives an empty object, so the seed files are optional. A file that
// exists but cannot be opened or parsed throws DataError, which leaves the DemoProfile constructor
// as well.
QJsonObject readObject(const QDir& data, const QString& name)
{
    const QString path = data.filePath(name);
    if (!QFile::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DemoServer::DataError("Cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Without this check a typing error in the file would look just like an empty file, and the
    // seeded entries would vanish without a message.
    if (error.error != QJsonParseError::NoError)
        throw DemoServer::DataError(path.toStdString() + ": " + error.errorString().toStdString());
    return doc.object();
}

TestResponse message(const QString& text, int status)
{
    return TestResponse::json(QJsonObject{{u"message"_s, text}}, status);
}

TestResponse done()
{
    return TestResponse::json(QJsonObject{{u"ok"_s, true}});
}

// The image type of a file by its first bytes; empty for anything else.
QByteArray imageType(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    return {};
}

// An hour ago, and so on: times the device lists show.
QString hoursAgo(int hours)
{
    // Seeds hold ages instead of dates, so the lists look recent whenever the demo runs: at 14:00
    // UTC, 2 gives 12:00. The LL suffix makes the multiplication 64-bit.
    return QDateTime::currentDateTimeUtc().addSecs(-3600LL * hours).toString(Qt::ISODate);
}

} // namespace

// The routes capture this object, so it must live as long as the server can call them.
DemoProfile::DemoProfile(const QDir& data, QList<DemoUser> users, TestOrgServer& server, DemoAccount& account)
    : _users(std::move(users))
    , _server(server)
    , _account(account)
{
    const QJsonObject identities = readObject(data, u"profile/identities.json"_s);
    // Keys are stored in lower case because _identity lowers the address it looks up. A key kept
    // in mixed case would never be found.
    for (auto it = identities.begin(); it != identities.end(); ++it)
        _identities.insert(it.key().toLower(), it.value());
    _devices = readObject(data, u"profile/devices.json"_s);
    QFile checkin(data.filePath(u"devices/checkin.json"_s));
    // The bytes are kept as read and sent unparsed. A check-in file that cannot be opened is not
    // an error here; the answer is then an empty object.
    _checkin = checkin.open(QIODevice::ReadOnly) ? checkin.readAll() : QByteArray("{}");

    const auto bearer = TestOrgServer::Auth::Bearer;
    // Turns an answer that takes a user and a request into a route handler. `answer` and `this`
    // are captured by value, so the handler still works after the constructor's local variables
    // are gone. The user is looked up again on each request, and `answer` runs only when one is
    // found.
    const auto signedIn = [this](auto answer) {
        return [this, answer](const RecordedRequest& request) {
            const DemoUser* user = _user(request);
            return user ? answer(*user, request) : message(u"Sign in first."_s, 401);
        };
    };

    // --- photo
    _server.route("GET", u"/api/profile/photo"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      const Member& m = _member(user);
                      if (m.photo.isEmpty())
                          return message(u"No profile photo."_s, 404);
                      // The version is part of the name, so each upload gives a new URL and a
                      // client that caches by URL loads the new picture. User "u1" with version 2
                      // gets ".../u1-2.png". The ending is fixed, also for JPEG and GIF; the real
                      // type goes out with the bytes.
                      return TestResponse::json(
                          QJsonObject{{u"photoUrl"_s, QLatin1String(kPhotoFiles) +
                                                          u"%1-%2.png"_s.arg(user.id).arg(m.photoVersion)}});
                  }),
                  bearer);
    _server.route("POST", u"/api/profile/photo"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      const std::optional<MultipartPart> file = r.part(u"file"_s);
                      // The type is judged by the content, not by the file name. This check also
                      // means that imageType finds a type when the stored photo is served later.
                      if (!file || imageType(file->body).isEmpty())
                          return message(u"The file is not a PNG, JPEG or GIF image."_s, 400);
                      Member& m = _member(user);
                      m.photo = file->body;
                      ++m.photoVersion;
                      return TestResponse::json(
                          QJsonObject{{u"photoUrl"_s, QLatin1String(kPhotoFiles) +
                                                          u"%1-%2.png"_s.arg(user.id).arg(m.photoVersion)}});
                  }),
                  bearer);
    _server.route("DELETE", u"/api/profile/photo"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      // Only the bytes are cleared. The version stays, so an upload after a delete
                      // gets a fresh number and does not reuse the URL of the removed photo.
                      _member(user).photo.clear();
                      return TestResponse::empty(204);
                  }),
                  bearer);
    _server.route(
        "GET", QLatin1String(kPhotoFiles) + u"{name}"_s,
        [this](const RecordedRequest& r) {
            const QString name = r.params.value(u"name"_s);
            // This route compares the name with each user's current photo, not just the caller's,
            // so members can load each other's pictures. A URL with an older version matches
            // nothing and gives 404.
            for (const DemoUser& user : std::as_const(_users)) {
                const Member& m = _members.value(user.id);
                if (!m.photo.isEmpty() && name == u"%1-%2.png"_s.arg(user.id).arg(m.photoVersion))
                    return TestResponse::bytes(m.photo, imageType(m.photo));
            }
            return message(u"Not found."_s, 404);
        },
        bearer);

    // --- board identities
    _server.route("GET", u"/api/org-structure/my-identity"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      return TestResponse::json(_identity(user.email));
                  }),
                  bearer);
    _server.route(
        "POST", u"/api/org-structure/identities"_s,
        [this](const RecordedRequest& r) {
            QJsonObject found;
            // Each answer is stored under the address exactly as it was sent, although the lookup
            // ignores case and outer spaces, so the client can find it by its own spelling. An
            // address sent twice gives one entry.
            for (const QJsonValue& email : r.json().toObject().value(u"emails"_s).toArray())
                found.insert(email.toString(), _identity(email.toString()));
            return TestResponse::json(QJsonObject{{u"identities"_s, found}});
        },
        bearer);

    // --- devices
    _server.route("GET", u"/api/devices/mine"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      return TestResponse::json(_myDevices(user, r));
                  }),
                  bearer);
    _server.route("POST", u"/api/devices/{id}/sign-out"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      const QString id = r.params.value(u"id"_s);
                      // These ids must agree with the ones _myDevices lists: "this-device" is
                      // built there and the others come from the "mine" list of devices.json. A
                      // seeded device with a different id would be listed but refused here and in
                      // the erase route.
                      if (id != u"this-device" && id != u"board-ipad" && id != u"home-laptop")
                          return message(u"This device is not registered to you."_s, 404);
                      _member(user).deviceStatus.insert(id, u"Signed out"_s);
                      return done();
                  }),
                  bearer);
    _server.route("POST", u"/api/devices/{id}/erase"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      const QString id = r.params.value(u"id"_s);
                      if (id != u"this-device" && id != u"board-ipad" && id != u"home-laptop")
                          return message(u"This device is not registered to you."_s, 404);
                      Member& m = _member(user);
                      m.deviceStatus.insert(id, u"Wipe pending"_s);
                      // Erasing another device changes only its status in the list. The check-in
                      // reads just this one flag, so it must not be set for the others.
                      if (id == u"this-device")
                          m.wipeThisDevice = true;
                      return done();
                  }),
                  bearer);
    // Replaces the fixed check-in: an erased device is told to wipe itself, once.
    _server.route(
        "POST", u"/api/devices/checkin"_s,
        [this](const RecordedRequest& r) {
            const DemoUser* user = _user(r);
            // exchange() returns the flag and clears it in one step, so the first check-in after
            // an erase gets the wipe request and the next one gets the fixed answer. The user is
            // tested first because _user may return null; such a request also gets the fixed
            // answer, not a 401.
            if (user && std::exchange(_member(*user).wipeThisDevice, false))
                return TestResponse::json(QJsonObject{{u"wipeRequested"_s, true}});
            return TestResponse::bytes(_checkin, "application/json; charset=utf-8");
        },
        bearer);
    _server.route("GET", u"/api/security/devices"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      return TestResponse::json(_trustedDevices(user, r));
                  }),
                  bearer);
    _server.route("DELETE", u"/api/security/devices/{id}"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      // The id is not compared with the seeded list, so an unknown one also gets
                      // 204. A repeated id does no harm, as _trustedDevices only asks whether the
                      // list contains it.
                      _member(user).revoked.append(r.params.value(u"id"_s));
                      return TestResponse::empty(204);
                  }),
                  bearer);
    _server.route("POST", u"/api/security/devices/sign-out-others"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      // One flag covers all seeded trusted devices, and no route here resets it.
                      // The row for the current computer is built separately and does not read it.
                      _member(user).othersSignedOut = true;
                      return done();
                  }),
                  bearer);

    // --- two-step verification
    _server.route("GET", u"/api/security/2fa"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      const Member& m = _member(user);
                      return TestResponse::json(QJsonObject{{u"twoFactorEnabled"_s, m.twoFactor},
                                                            {u"fallbackEmailEnabled"_s, m.emailFallback},
                                                            {u"backupCodesRemaining"_s, m.codesRemaining},
                                                            {u"backupCodesTotal"_s, m.codesTotal}});
                  }),
                  bearer);
    // Builds the handler for both routes that hand out codes. Enabling works from either state,
    // and doing it again issues a new set; regenerating needs two-step verification to be on and
    // otherwise answers 409, changing nothing.
    const auto issue = [this](bool enabling) {
        return [this, enabling](const DemoUser& user, const RecordedRequest&) {
            Member& m = _member(user);
            if (!enabling && !m.twoFactor)
                return message(u"Turn on two-step verification first."_s, 409);
            m.twoFactor = true;
            // This reply is the only place where the codes appear. The member record keeps just
            // their counts, so they cannot be shown again later.
            return TestResponse::json(
                QJsonObject{{u"backupCodes"_s, QJsonArray::fromStringList(_newCodes(m))}});
        };
    };
    _server.route("POST", u"/api/security/2fa/enable"_s, signedIn(issue(true)), bearer);
    _server.route("POST", u"/api/security/2fa/backup-codes/regenerate"_s, signedIn(issue(false)), bearer);
    _server.route("POST", u"/api/security/2fa/disable"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest&) {
                      Member& m = _member(user);
                      m.twoFactor = false;
                      // The counts are cleared too, or the status route would go on reporting
                      // codes while two-step verification is off. The email fallback setting is
                      // left as it was.
                      m.codesRemaining = m.codesTotal = 0;
                      return done();
                  }),
                  bearer);
    _server.route("POST", u"/api/security/2fa/fallback-email"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      // A missing or non-boolean "enabled" reads as false and so turns the
                      // fallback off.
                      _member(user).emailFallback = r.json().toObject().value(u"enabled"_s).toBool();
                      return done();
                  }),
                  bearer);

    // --- password
    _server.route("POST", u"/api/account/change-password"_s,
                  signedIn([this](const DemoUser& user, const RecordedRequest& r) {
                      const QJsonObject body = r.json().toObject();
                      const QString current = body.value(u"currentPassword"_s).toString();
                      const QString next = body.value(u"newPassword"_s).toString();
                      // The current password is checked first, so a wrong one gives that message
                      // even when the new password is too short as well. Nothing is changed until
                      // both checks have passed.
                      if (!_account.acceptsPassword(user, current))
                          return message(u"Your current password is incorrect."_s, 400);
                      // Counts UTF-16 units: 9 are refused, 10 are accepted.
                      if (next.size() < 10)
                          return message(u"The new password is too short."_s, 400);
                      _account.changePassword(user.id, next);
                      return TestResponse::empty(204);
                  }),
                  bearer);
}

const DemoUser* DemoProfile::_user(const RecordedRequest& request) const
{
    return demoUserWithToken(_users, request.bearerToken());
}

QJsonObject DemoProfile::_identity(const QString& email) const
{
    // Trims and lowers the address to match the keys stored by the constructor. An unknown
    // address, or an entry that is not an object, gives "hasBoardRole" false, so callers get an
    // object in every case.
    const QJsonValue found = _identities.value(email.trimmed().toLower());
    return found.isObject() ? found.toObject() : QJsonObject{{u"hasBoardRole"_s, false}};
}

QStringList DemoProfile::_newCodes(Member& member)
{
    QStringList codes;
    // 32 characters, without I, O, 0 and 1, which are easily confused when a code is copied by
    // hand.
    static const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789"_s;
    for (int i = 0; i < kBackupCodes; ++i) {
        QString code;
        for (int c = 0; c < 8; ++c) {
            // The hyphen goes in before the fifth character, giving the form ABCD-EFGH: eight
            // random characters, nine in all.
            if (c == 4)
                code += u'-';
            // bounded(32) returns 0 to 31, so the index stays inside the alphabet. system() draws
            // from the operating system's generator, which suits codes that must not be
            // predictable.
            code += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
        }
        codes << code;
    }
    // A new set replaces the old counts instead of adding to them: with 3 of 10 left, the member
    // has 10 of 10 again.
    member.codesTotal = member.codesRemaining = kBackupCodes;
    return codes;
}

QJsonArray DemoProfile::_myDevices(const DemoUser& user, const RecordedRequest& request)
{
    const Member& m = _member(user);
    const QString fingerprint = QString::fromUtf8(request.header("X-Device-Fingerprint"));
    const QString name = QString::fromUtf8(request.header("X-Device-Name"));
    // The first row describes the computer that is asking, taken from its request headers, so it
    // changes with the client. The tail is the last six characters in upper case: "ab12cd34ef"
    // shows as "CD34EF", and a shorter fingerprint is shown whole.
    QJsonArray list{QJsonObject{{u"id"_s, u"this-device"_s},
                                {u"deviceName"_s, name.isEmpty() ? u"This computer"_s : name},
                                {u"platform"_s, u"Windows 11"_s},
                                {u"fingerprintTail"_s, fingerprint.right(6).toUpper()},
                                {u"lastSeenUtc"_s, hoursAgo(0)},
                                {u"status"_s, m.deviceStatus.value(u"this-device"_s, u"Active"_s)}}};
    for (const QJsonValue& value : _devices.value(u"mine"_s).toArray()) {
        QJsonObject device = value.toObject();
        // The seeded age becomes a time, and the helper field is then removed so that the client
        // does not see it. A missing age reads as 0, which means now.
        device.insert(u"lastSeenUtc"_s, hoursAgo(device.value(u"hoursAgo"_s).toInt()));
        device.remove(u"hoursAgo"_s);
        const QString id = device.value(u"id"_s).toString();
        // A status set by a sign-out or erase takes precedence; without one the seeded status
        // stays.
        if (m.deviceStatus.contains(id))
            device.insert(u"status"_s, m.deviceStatus.value(id));
        list.append(device);
    }
    return list;
}

// Built like _myDevices, but from the "trusted" list and with other field names, such as
// "lastSeenOnUtc" for "lastSeenUtc". The two lists do not share state: signing a device out there
// does not mark it revoked here.
QJsonArray DemoProfile::_trustedDevices(const DemoUser& user, const RecordedRequest& request)
{
    const Member& m = _member(user);
    const QString name = QString::fromUtf8(request.header("X-Device-Name"));
    QJsonArray list{QJsonObject{{u"id"_s, u"trusted-this"_s},
                                {u"deviceName"_s, name.isEmpty() ? u"This computer"_s : name},
                                {u"operatingSystem"_s, u"Windows 11"_s},
                                {u"appVersion"_s, u"1.0.0"_s},
                                {u"lastSeenOnUtc"_s, hoursAgo(0)},
                                {u"lastSeenIp"_s, u"127.0.0.1"_s},
                                {u"isCurrent"_s, true},
                                {u"isRevoked"_s, false}}};
    for (const QJsonValue& value : _devices.value(u"trusted"_s).toArray()) {
        QJsonObject device = value.toObject();
        device.insert(u"lastSeenOnUtc"_s, hoursAgo(device.value(u"hoursAgo"_s).toInt()));
        device.remove(u"hoursAgo"_s);
        // Revoked devices stay in the list and are only marked. False is never written here, so a
        // device that the seed already marks as revoked remains so.
        if (m.othersSignedOut || m.revoked.contains(device.value(u"id"_s).toString()))
            device.insert(u"isRevoked"_s, true);
        list.append(device);
    }
    return list;
}

} // namespace quorvel
