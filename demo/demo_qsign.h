#pragma once

#include "demo_user.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's qualified signing: the feature is on, each member's signing identity comes
// from qsign/identities.json (a member without one gets 404), and the envelopes of qsign/envelopes.json
// start the run. Starting a signing makes a new envelope from the document's pending signing places in
// the meeting's pack. Every signer's address is a page of this server, "/_demo/qsign/<envelope>/<id>",
// whose "Sign" button marks the signer signed, so the whole loop runs in a browser.
class DemoQsign {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;
    DemoQsign(QList<DemoUser> users, TestOrgServer& server, FileReader read);

private:
    const DemoUser* _caller(const RecordedRequest& request) const;
    QJsonObject* _envelope(const QString& envelopeId);
    TestResponse _identity(const RecordedRequest& r);
    TestResponse _latest(const RecordedRequest& r);
    TestResponse _status(const RecordedRequest& r);
    TestResponse _start(const RecordedRequest& r);
    TestResponse _page(const RecordedRequest& r);
    TestResponse _sign(const RecordedRequest& r);

    QList<DemoUser> _users;
    TestOrgServer& _server;
    FileReader _read;
    QJsonObject _identities;
    // By envelope id; the latest of each meeting by meeting id.
    QHash<QString, QJsonObject> _envelopes;
    QHash<QString, QString> _latestOf;
    int _started = 0;
};

} // namespace quorvel
