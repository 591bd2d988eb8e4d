#pragma once

#include "core/network/http/http_fwd.h"
#include "org_server/test_org_server.h"

#include <memory>

namespace quorvel {
class Clock;
}

namespace quorvel::testing {

class RequestRecorder;

// How a test's client of the test organisation server is made.
struct OrgClientOptions {
    // The app's status rules (core's StatusInterceptor, signing out into nothing); off for a test of
    // what the code makes of the bare answers.
    bool statusRules = true;
    Clock* clock = nullptr;
    // Sees each request as it leaves the client, ahead of the status rules.
    std::shared_ptr<RequestRecorder> recorder = {};
    // Sent as the bearer token of every request when not empty.
    QString bearer = {};
};

// A client pointed at `server`.
std::shared_ptr<HttpClient> orgClient(const TestOrgServer& server, const OrgClientOptions& options = {});

// A fresh test organisation server and a client pointed at it for each test function: the test object
// derives from it, calls startOrg() in init() and stopOrg() in cleanup().
class OrgServerFixture {
protected:
    void startOrg(const OrgClientOptions& options = {});
    // Lets go of the client first, so that nothing it still holds reaches the stopped server.
    void stopOrg();

    std::unique_ptr<TestOrgServer> _server;
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel::testing
